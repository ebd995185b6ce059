// The single-sample match: rank correlations against scipy over the common range (whole and
// limited), the peak tests, the outcome's layout, the offset fit and the early ends.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "app/matching/peak_matching.h"
#include "app/matching/single_match.h"
#include "app/matching/tests/matching_test_support.h"

namespace trov::app::test {
namespace {

// Runs the single-sample match on small databases built in the test's home folder and checks each
// outcome against values computed another way. CommonPoints and Series work out which points a
// reference shares with the sample, and CompareWithScipy hands those points to scipy and calls
// MatchPeaks itself for the peak tests. Tests on real patterns skip when the real data folder is
// absent, while the others use made-up peaks whose positions are known. What a run tells the user
// is read back from prompter_.
class SingleMatch : public MatchingTest {
protected:
    // A database of every real pattern under its file name.
    std::unique_ptr<DataArchive> RealDatabase() {
        // The pairs only borrow the patterns, which RealPatterns() keeps owning, so its list must
        // outlive the building of the database.
        std::vector<std::pair<std::string, const Pattern*>> records;
        for (const auto& r : RealPatterns()) records.emplace_back(r.file, r.pattern.get());
        return MakeDatabase(Home() / "real.par", records);
    }
    const Pattern& Real(const std::string& file) {
        for (const auto& r : RealPatterns())
            if (r.file == file) return *r.pattern;
        // A misspelt file name ends the test with the name in the error instead of handing back a
        // wrong pattern.
        throw std::runtime_error("no " + file);
    }
};

// Both first values are zero-based indexes of the same x, one into each series; count points
// follow from there in both.
struct Window {
    std::int32_t first1 = 0, first2 = 0, count = 0;
};

// The points both series cover at 50 points per x unit, narrowed to from .. to where those lie
// inside: the points the rank correlation compares.
std::optional<Window> CommonPoints(float s1, float e1, std::int32_t n1, float s2, float e2, std::int32_t n2,
                                   bool limits, float from, float to) {
    // The overlap runs from the later start to the earlier end.
    float lo = std::max(s1, s2), hi = std::min(e1, e2);
    if (limits) {
        // Each limit counts only strictly inside the overlap, and the upper one is tested against
        // a start that may already be raised. For an overlap of 10 to 40, limits 5 and 20 give 10
        // to 20, while 30 and 20 give 30 to 40.
        if (lo < from && from < hi) lo = from;
        if (lo < to && to < hi) hi = to;
    }
    // Ranges that are apart or only touch have no common points.
    if (!(lo < hi)) return std::nullopt;
    // Counted from the decimals the singles stand for (59.98, not 59.9799995), a count within the
    // rounding of double precision of a whole number taken as it.
    const auto held = [](float v) {
        // The shortest text that reads back as the same single fits easily in 32 characters.
        // Reading it as a double turns 59.9799995 into 59.98.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        double d = 0;
        std::from_chars(text, end, d);
        return d;
    };
    const auto whole = [](double v) {
        const double r = std::round(v);
        // The tolerance grows with the value but is at least 1e-9, so 1499.9999999998 becomes 1500
        // while 1499.4 is cut to 1499.
        return static_cast<std::int32_t>(std::fabs(v - r) <= 1e-9 * std::max(1.0, std::fabs(v)) ? r : std::trunc(v));
    };
    Window w;
    // A range of 10 to 40 gives 30 * 50 - 1 = 1499 points, two fewer than the 1501 a series from
    // 10 to 40 holds with both ends.
    w.count = whole((held(hi) - held(lo)) * 50.0 - 1.0);
    // A series starting at 3 with a common start of 10 gives index 7 * 50 = 350.
    w.first1 = whole((held(lo) - held(s1)) * 50.0);
    w.first2 = whole((held(lo) - held(s2)) * 50.0);
    // Keeps the window inside both series, since CompareWithScipy builds its slices from these
    // numbers without another check.
    w.count = std::min({w.count, n1 - w.first1, n2 - w.first2});
    // A correlation needs at least two points; this also drops a count that came out zero or
    // negative.
    if (w.count < 2) return std::nullopt;
    return w;
}

// Takes the processed profile when it is an array of at least the given length, otherwise the raw
// profile. The array test has to come first, because count() is asked of the array.
std::vector<float> Series(const Pattern& p, std::size_t minimum) {
    const Variant proc = p.ProcessedProfile();
    if (proc.deref().isArray() && static_cast<std::size_t>(proc.deref().array()->count()) >= minimum)
        return ToFloats(proc);
    return ToFloats(p.profile());
}

// The reference points into the list passed in, so that list must outlive it.
const MatchResult& RecordNamed(const MatchResults& records, const std::string& name) {
    for (const MatchResult& r : records)
        if (r.recordName == name) return r;
    throw std::runtime_error("no record " + name);
}

// Runs the match and compares every reference's correlations with scipy's over the points the
// library compares; the peak tests with MatchPeaks.
void CompareWithScipy(const SingleMatchOutcome& out, const Pattern& sample, DataArchive& db, bool limits, float from,
                      float to, const fs::path& work) {
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    // The least length of a processed profile differs between the two variants of the match, 5
    // points with limits and 10 without.
    const std::size_t minimum = limits ? 5 : 10;
    const std::vector<float> s = Series(sample, minimum);
    // Items are numbered from 1 to count().
    for (std::int32_t i = 1; i <= db.count(); ++i) {
        auto ref = db.GetPattern(i);
        const std::vector<float> r = Series(*ref, minimum);
        const auto w = CommonPoints(ref->StartAngle(), ref->EndAngle(), static_cast<std::int32_t>(r.size()),
                                    sample.StartAngle(), sample.EndAngle(), static_cast<std::int32_t>(s.size()),
                                    limits, from, to);
        // Looked up by name because the outcome is ordered by rank, not by position in the
        // database.
        const MatchResult& got = RecordNamed(out.records, db.itemName(i));
        float prob, corr;
        std::int16_t n;
        MatchPeaks(sample, 1, *ref, static_cast<std::int16_t>(i), prob, corr, n);
        // Compared exactly, with the sample as first pattern, because any difference would mean
        // other inputs and not rounding.
        EXPECT_EQ(got.kolSmir, prob) << db.itemName(i);
        EXPECT_EQ(got.paraPeaks, corr) << db.itemName(i);
        EXPECT_EQ(got.peaksMatched, n) << db.itemName(i);
        // Without common points the match reports 0, and there is nothing to send to scipy.
        if (!w) {
            EXPECT_EQ(got.spearman, 0.0f) << db.itemName(i);
            continue;
        }
        // The reference was the first series given to CommonPoints, so first1 belongs to it and
        // first2 to the sample.
        pairs.emplace_back(db.itemName(i), std::vector<float>(r.begin() + w->first1, r.begin() + w->first1 + w->count),
                           std::vector<float>(s.begin() + w->first2, s.begin() + w->first2 + w->count));
    }
    // Keeps the test from passing with hardly any reference compared.
    ASSERT_GE(pairs.size(), 3u);
    const auto scipy = ScipyCorrelations(pairs, work);
    // The skip leaves only this function, so callers make this call their last step.
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";
    for (const auto& [name, a, b] : pairs) {
        const MatchResult& got = RecordNamed(out.records, name);
        EXPECT_NEAR(got.spearman, scipy.at(name).first, 1e-5) << name;
        EXPECT_NEAR(got.parametric, scipy.at(name).second, 1e-5) << name;
    }
}

TEST_F(SingleMatch, CorrelationsEqualScipysOverTheCommonRange) {
    if (!HaveRealData()) GTEST_SKIP() << "no real data folder";
    auto db = RealDatabase();
    const Pattern& sample = Real("Cu3Au-1.raw");
    SingleMatchInput in;
    in.sampleIndex = 1;
    in.rankWeights.spearman = in.rankWeights.parametric = 0.5f;
    const SingleMatchOutcome out = RunSingleMatch(in, sample, *db);
    ASSERT_TRUE(out.shown);
    EXPECT_EQ(out.haveResults, true);
    EXPECT_EQ(out.status, "Results (larger Ranks are better):");
    EXPECT_EQ(out.table.layout, ResultLayout::Match);
    ASSERT_EQ(out.table.rows.size(), static_cast<std::size_t>(db->count()));
    // Largest rank first; the identical pattern matches itself best.
    EXPECT_EQ(out.table.Id(0), "Cu3Au-1.raw");
    // Column 2 holds the rank, and each row is compared with the one above it.
    for (std::size_t k = 1; k < out.table.rows.size(); ++k)
        EXPECT_GE(*out.table.rows[k - 1][2].Number(), *out.table.rows[k][2].Number());
    CompareWithScipy(out, sample, *db, false, 0, 0, Home());
}

TEST_F(SingleMatch, ALimitedRangeIsTakenInStoredUnitsOfTheScaleFactor) {
    if (!HaveRealData()) GTEST_SKIP() << "no real data folder";
    auto db = RealDatabase();
    Pattern sample;
    // Works on a copy, because the scale factor set next would otherwise change the pattern shared
    // by other tests.
    sample.Copy(Real("BT86.raw"));  // 3 .. 40.016
    sample.item("Scale Factor", Variant::R4(2.0f));
    SingleMatchInput in;
    in.limitRange = true;
    in.minRangeText = "5";
    in.maxRangeText = "20";
    const SingleMatchOutcome out = RunSingleMatch(in, sample, *db);
    ASSERT_TRUE(out.shown);
    // An unset text means the limits were accepted and the boxes stay as typed.
    EXPECT_FALSE(out.minRangeText);
    // Typed 5 and 20 times the factor 2 are 10 and 40 in stored units, and 40 still lies below the
    // sample's end at 40.016.
    CompareWithScipy(out, sample, *db, true, 10.0f, 40.0f, Home());
}

TEST_F(SingleMatch, LimitsOutsideTheSampleOrOutOfOrderUseItsWholeRange) {
    if (!HaveRealData()) GTEST_SKIP() << "no real data folder";
    auto db = RealDatabase();
    const Pattern& sample = Real("Cu3Au-2.raw");  // 22 .. 100.02
    SingleMatchInput whole;
    const SingleMatchOutcome plain = RunSingleMatch(whole, sample, *db);
    // The first pair is out of order; in the second, 10 lies before the sample's start at 22
    // although 50 is inside.
    for (auto [lo, hi] : {std::pair<const char*, const char*>{"40", "30"}, {"10", "50"}}) {
        SingleMatchInput in;
        in.limitRange = true;
        in.minRangeText = lo;
        in.maxRangeText = hi;
        const SingleMatchOutcome out = RunSingleMatch(in, sample, *db);
        EXPECT_FALSE(out.minRangeText);
        for (const MatchResult& r : plain.records) {
            const MatchResult& got = RecordNamed(out.records, r.recordName);
            // Over the sample's own range, with the range variant's smaller least length.
            if (r.spearman != 0.0f) EXPECT_NEAR(got.spearman, r.spearman, 1e-6) << lo << " " << hi;
        }
    }
    // The fall back to the whole range happens without a message.
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(SingleMatch, ALimitThatIsNoNumberPutsTheBoxesBackToTheSamplesRange) {
    auto s = PeakPatternOf(10.0f, 1001, {{{15.0f, 1.0f, 0.1f}}}, 1);
    s->item("Scale Factor", Variant::R4(2.0f));
    auto db = MakeDatabase(Home() / "one.par", {{"a", s.get()}});
    SingleMatchInput in;
    in.limitRange = true;
    in.minRangeText = "ten";
    const SingleMatchOutcome out = RunSingleMatch(in, *s, *db);
    // The 1001 points run from 10 to 30, and divided by the scale factor 2 the boxes get 5 and 15.
    // The match itself still goes ahead.
    EXPECT_EQ(out.minRangeText, "5");
    EXPECT_EQ(out.maxRangeText, "15");
    EXPECT_TRUE(out.shown);
}

TEST_F(SingleMatch, EarlyEnds) {
    auto s = PeakPatternOf(10.0f, 1001, {{{15.0f, 1.0f, 0.1f}}}, 1);
    auto empty = MakeDatabase(Home() / "empty.par", {});
    // With no records the run ends before any result, and the status keeps its opening text.
    SingleMatchOutcome out = RunSingleMatch({}, *s, *empty);
    EXPECT_FALSE(out.shown);
    EXPECT_FALSE(out.haveResults);
    EXPECT_EQ(out.status, "Matching...");

    auto db = MakeDatabase(Home() / "one.par", {{"a", s.get()}});
    Pattern backwards;
    backwards.Copy(*s);
    // The start of 35 now lies beyond the end at 30.
    backwards.StartAngle(35.0f);
    out = RunSingleMatch({}, backwards, *db);
    EXPECT_FALSE(out.shown);
    EXPECT_EQ(prompter_->messages().back(), "Problem with test pattern.");

    Pattern onePoint;
    onePoint.profile(Singles({1.0f}));
    onePoint.StartAngle(10.0f);
    onePoint.EndAngle(10.0f);
    out = RunSingleMatch({}, onePoint, *db);
    EXPECT_FALSE(out.shown);
    EXPECT_EQ(out.haveResults, false);
    EXPECT_EQ(out.status, "Error during Match process.");

    // Two points pass the first check; the plain match then has no profile to compare.
    Pattern twoPoints;
    // Points at 10 and 10.02 are a valid range, so the list is shown, but its one row has rank 0.
    twoPoints.profile(Singles({1.0f, 2.0f}));
    twoPoints.StartAngle(10.0f);
    twoPoints.EndAngle(10.02f);
    out = RunSingleMatch({}, twoPoints, *db);
    EXPECT_TRUE(out.shown);
    EXPECT_FALSE(out.haveResults);
    EXPECT_EQ(prompter_->messages().back(), "Sorry, there was no profile information in the sample profile");
    ASSERT_EQ(out.table.rows.size(), 1u);
    EXPECT_EQ(out.table.Cell(0, 2, '.'), "0.0000");
}

TEST_F(SingleMatch, AZeroMaximumShiftUnticksTheOffsetsOfTheMixturePage) {
    auto s = PeakPatternOf(10.0f, 1001, {{{15.0f, 1.0f, 0.1f}}}, 1);
    auto db = MakeDatabase(Home() / "one.par", {{"a", s.get()}});
    SingleMatchInput in;
    in.maxShiftText = "0";
    EXPECT_TRUE(RunSingleMatch(in, *s, *db).untickQuantOffsets);
    in.maxShiftText = "wide";
    EXPECT_FALSE(RunSingleMatch(in, *s, *db).untickQuantOffsets);
    // Set last, because the earlier runs need the resolution the fixture starts with.
    Prefs().patRes = 0.0f;
    in.maxShiftText = "0.1";
    EXPECT_FALSE(RunSingleMatch(in, *s, *db).untickQuantOffsets);
}

TEST_F(SingleMatch, OffsetsAreFittedStoredAndShown) {
    auto s = PeakPatternOf(10.0f, 1501, {{{15.0f, 1.0f, 0.1f}, {22.0f, 0.6f, 0.1f}, {30.0f, 0.8f, 0.15f}}}, 1);
    auto shifted = PeakPatternOf(10.0f, 1501, {{{15.1f, 1.0f, 0.1f}, {22.1f, 0.6f, 0.1f}, {30.1f, 0.8f, 0.15f}}}, 2);
    // Holds the sample's points as raw profile only, with an offset from earlier that must
    // survive.
    Pattern rawOnly;
    rawOnly.profile(s->profile());
    rawOnly.StartAngle(10.0f);
    rawOnly.EndAngle(40.0f);
    rawOnly.item("Offset", Variant::Str("9, 9"));
    auto db = MakeDatabase(Home() / "offsets.par", {{"same", s.get()}, {"shifted", shifted.get()}, {"raw", &rawOnly}});
    SingleMatchInput in;
    in.refineOffsets = true;
    in.rankWeights.spearman = in.rankWeights.parametric = 0.5f;
    // Run before the fit, which writes its offsets into the same database.
    const SingleMatchOutcome plain = RunSingleMatch({}, *s, *db);
    const SingleMatchOutcome out = RunSingleMatch(in, *s, *db);
    ASSERT_TRUE(out.shown);
    EXPECT_EQ(out.table.layout, ResultLayout::OffsetMatch);
    EXPECT_EQ(out.table.headers.at(7), "Offset used");
    for (const char* name : {"same", "shifted"}) {
        const MatchResult& r = RecordNamed(out.records, name);
        // Read again from the database, so the check covers the stored record and not only the
        // outcome.
        auto stored = db->GetPattern(db->ItemIndex(name));
        const std::string offset = stored->item("Offset").deref().bstr().str();
        // Two numbers rounded to two decimals, shortest form, joined by ", ".
        EXPECT_EQ(offset, r.offsetUsed) << name;
        const std::size_t comma = offset.find(", ");
        ASSERT_NE(comma, std::string::npos);
        for (const std::string& part : {offset.substr(0, comma), offset.substr(comma + 2)}) {
            // A value of two decimals times 100 is a whole number: 0.12 gives 12.
            const double v = std::stod(part);
            EXPECT_NEAR(v * 100.0, std::round(v * 100.0), 1e-3) << part;
        }
    }
    // The fit moves the shifted reference onto the sample.
    EXPECT_GT(RecordNamed(out.records, "shifted").parametric, RecordNamed(plain.records, "shifted").parametric + 0.1f);
    // A reference equal to the sample must not be spoilt by the fit.
    EXPECT_GT(RecordNamed(out.records, "same").parametric, 0.99f);
    // Without a processed profile: no fit, correlations 0, its "Offset" kept.
    const MatchResult& raw = RecordNamed(out.records, "raw");
    EXPECT_EQ(raw.spearman, 0.0f);
    EXPECT_EQ(raw.offsetUsed, "");
    EXPECT_EQ(db->GetPattern(db->ItemIndex("raw"))->item("Offset").deref().bstr().str(), "9, 9");
}

}  // namespace
}  // namespace trov::app::test
