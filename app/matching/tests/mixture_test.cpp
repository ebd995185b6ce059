// The quantitative mixture analysis: a real two-phase mixture, the screening and its
// exclusions, the sample's record, failures, shares and deviations, weight fractions.

#include <cmath>

#include "app/matching/mixture_analysis.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/matching/weight_fractions.h"

namespace trov::app::test {
namespace {

// Runs the quantitative analysis on small databases built per test and reads back both the
// returned outcome and the records left in the archive. Real patterns mixed in known proportions
// go through the real decompositions, which must find those proportions again; synthetic patterns
// go through a scripted decomposition that leaves chosen shares, so the arithmetic behind it can
// be checked by hand. The session object carries the excluded names from one run to the next, so
// runs inside a test depend on their order. The weight step is checked first as bare arithmetic,
// then on records and archive together. The count below is (100 - 22) * 50 + 1 = 3901.
constexpr std::int32_t kPoints = 3901;  // 22 .. 100 at 0.02

// A real pattern's processed profile over 22 .. 100, scaled to a largest value of 1.
std::vector<float> Component(const std::string& file) {
    // The first pattern with this file name is used. It must start at or below 22, reach 100 and
    // be sampled at 50 points per unit, because the cut below counts points and does not
    // interpolate.
    for (const auto& r : RealPatterns()) {
        if (r.file != file) continue;
        const std::vector<float> y = ToFloats(r.pattern->ProcessedProfile());
        // Zero-based offset of the point at 22: a pattern that starts at 20 gives (22 - 20) * 50 =
        // 100.
        const auto first = static_cast<std::size_t>(std::lround((22.0f - r.pattern->StartAngle()) * 50.0f));
        std::vector<float> out(y.begin() + first, y.begin() + first + kPoints);
        // With every component at the same height, the factors used for mixing are directly the
        // shares the analysis should report.
        const float top = *std::max_element(out.begin(), out.end());
        for (float& v : out) v /= top;
        return out;
    }
    // An exception ends the test at once, where an empty profile would only fail later in the
    // mixing loop.
    throw std::runtime_error("no " + file);
}

// Raw and processed profile get the same values, so the analysis works on exactly the numbers that
// were mixed, with no background or smoothing step in between. The peak search comes last, when
// profile and range are in place.
std::unique_ptr<Pattern> Phase(const std::vector<float>& y, const std::string& file) {
    auto p = std::make_unique<Pattern>();
    p->profile(Singles(y));
    p->ProcessedProfile(Singles(y));
    p->StartAngle(22.0f);
    p->EndAngle(100.0f);
    p->fileName(file);
    p->item("Scale Factor", Variant::I2(1));
    p->item("maxIntensity", Variant::I2(1));
    // An explicit 0 lets the tests tell "not ignored" from "never set", which IgnoreOf() reports
    // as -1.
    p->item("Ignore", Variant::I2(0));
    std::int16_t mode = 0;
    p->PeakSearch(0.05f, mode);
    return p;
}

// Reads the share as the number the result text shows. A missing record throws, so a check for
// share 0 cannot pass merely because the record was left out.
float Share(const QuantOutcome& out, const std::string& name) {
    for (const MatchResult& r : out.records)
        if (r.recordName == name) return static_cast<float>(std::stod(r.scaleText));
    throw std::runtime_error("no " + name);
}

// Looks at the record in the archive, not at the pattern the fixture holds, since the analysis
// leaves its marks there. A null item gives -1.
std::int16_t IgnoreOf(DataArchive& db, const std::string& name) {
    const Variant v = db.GetPattern(db.ItemIndex(name))->item("Ignore");
    return v.deref().isNull() ? -1 : static_cast<std::int16_t>(v.deref().toDouble());
}

// The mixture is made by a call from each test and not in SetUp(), so every test has to call
// MakeMixture() before it touches sample_ or db_; both are null until then.
class Mixture : public MatchingTest {
protected:
    // A (Cu3Au), B (a second real pattern), C (an unrelated powder pattern) and the sample
    // 0.75 A + 0.25 B with a little noise, all four in one database.
    void MakeMixture() {
        // The skip returns from this helper alone. Each test must therefore ask IsSkipped()
        // straight afterwards and return, or it would go on with null pointers.
        if (!HaveRealData()) GTEST_SKIP() << "no real data folder";
        const auto a = Component("Cu3Au-1.raw"), b = Component("xy_text.txt"), c = Component("1517474.cif");
        // The fixed seed gives the same noise on each run; its deviation of 0.002 is small against
        // component peaks of height 1.
        std::mt19937 random(5);
        std::normal_distribution<float> noise(0.0f, 0.002f);
        std::vector<float> mix(kPoints);
        // The factors add up to 1, so the percentages expected later are simply 75 and 25.
        for (std::int32_t k = 0; k < kPoints; ++k) mix[k] = 0.75f * a[k] + 0.25f * b[k] + noise(random);
        phases_.push_back(Phase(a, "A.raw"));
        phases_.push_back(Phase(b, "B.raw"));
        phases_.push_back(Phase(c, "C.raw"));
        // The sample carries a full path as its file name while its record is called plain
        // mix.raw.
        sample_ = Phase(mix, "C:\\data\\mix.raw");
        // The order matters: mix.raw is the fourth record, which is the sampleIndex that Input()
        // gives, counted from 1.
        db_ = MakeDatabase(Home() / "mix.par", {{"A.raw", phases_[0].get()},
                                                 {"B.raw", phases_[1].get()},
                                                 {"C.raw", phases_[2].get()},
                                                 {"mix.raw", sample_.get()}});
    }
    QuantInput Input() const {
        QuantInput in;
        in.sampleIndex = 4;
        // Both correlations count equally in the ranking; the other weights stay at their
        // defaults.
        in.rankWeights.spearman = in.rankWeights.parametric = 0.5f;
        in.exclude = false;
        // The options are read when Input() is called, so a test that changes a preference does so
        // first.
        in.options = CurrentMatchingOptions();
        return in;
    }
    std::vector<std::unique_ptr<Pattern>> phases_;
    std::unique_ptr<Pattern> sample_;
    std::unique_ptr<DataArchive> db_;
    // Remembers which records a run excluded, so that the next run can take back those marks and
    // no others.
    QuantSession session_;
};

TEST_F(Mixture, ThreeQuartersAndAQuarterAreFoundByBothDecompositions) {
    MakeMixture();
    if (IsSkipped()) return;
    // Both rounds use the same archive and session, so the second also shows that what the first
    // left in the records does not disturb a new analysis.
    for (std::int16_t regression : {1, 0}) {
        Prefs().ZTuseQuantRegression = regression;
        int checks = 0;
        QuantInput in = Input();
        // The callback receives an outcome that is already marked as shown, and it has to come
        // exactly once per run; the counter starts at 0 in each round.
        in.missingPhaseCheck = [&](const QuantOutcome& o) {
            ++checks;
            EXPECT_TRUE(o.shown);
        };
        const QuantOutcome out = RunQuantitativeAnalysis(in, *sample_, *db_, session_);
        ASSERT_TRUE(out.shown) << regression;
        EXPECT_EQ(out.status, "Analysis Results:");
        EXPECT_FALSE(out.weightLayout);  // the phases have no cell data
        EXPECT_EQ(out.table.layout, ResultLayout::Quantitative);
        // One percentage point of tolerance covers the noise and the overlap of the phases, while
        // the unrelated C must stay below that same point.
        EXPECT_NEAR(Share(out, "A.raw"), 75.0f, 1.0f) << regression;
        EXPECT_NEAR(Share(out, "B.raw"), 25.0f, 1.0f) << regression;
        EXPECT_LT(Share(out, "C.raw"), 1.0f) << regression;
        // The sample lies in the database too and would explain itself perfectly. Its own share
        // must be 0, or nothing would be left for A and B.
        EXPECT_EQ(Share(out, "mix.raw"), 0.0f);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(IgnoreOf(*db_, "mix.raw"), 0);
        // Largest share first.
        EXPECT_EQ(out.table.Id(0), "A.raw");
    }
    // Under this edition the same analysis still gives a result, but the missing-phase callback
    // must not be called at all.
    SetEdition("TROV-1D VCD", "TROV-1D VCD");
    int checks = 0;
    QuantInput in = Input();
    in.missingPhaseCheck = [&](const QuantOutcome&) { ++checks; };
    EXPECT_TRUE(RunQuantitativeAnalysis(in, *sample_, *db_, session_).shown);
    EXPECT_EQ(checks, 0);
}

// Two runs share one session: the first excludes by threshold, the second must undo just that and
// respect a mark set by hand in between.
TEST_F(Mixture, ExclusionsLastOneAnalysisAndMarksOfTheUserStay) {
    MakeMixture();
    if (IsSkipped()) return;
    QuantInput in = Input();
    // A record is excluded only when it fails all four tests. B passes the first with 0.56 against
    // 0.45, so it stays whatever its other three values are.
    in.exclude = true;
    // C lies below all four (Spearman about 0.36, Parametric 0.24, peak tests 0 and 0.30), B not
    // (Spearman about 0.56).
    in.thresholdTexts = {"0.45", "0.3", "0.2", "0.4"};
    const QuantOutcome first = RunQuantitativeAnalysis(in, *sample_, *db_, session_);

    ASSERT_TRUE(first.shown);
    EXPECT_EQ(IgnoreOf(*db_, "C.raw"), 1);
    EXPECT_EQ(IgnoreOf(*db_, "A.raw"), 0);
    // The excluded record still appears in the outcome, with share 0; Share() would throw if it
    // were gone.
    EXPECT_EQ(Share(first, "C.raw"), 0.0f);
    EXPECT_EQ(session_.excluded, std::vector<std::string>{"C.raw"});

    // The user marks B; a second run without exclusions clears only what the first one set.
    auto b = db_->GetPattern(db_->ItemIndex("B.raw"));
    // The mark is set on the pattern fetched from the archive and then written back under the same
    // name, so that the next run finds it there.
    b->item("Ignore", Variant::I2(1));
    db_->UpdatePattern(*b, "B.raw");
    in.exclude = false;
    const QuantOutcome second = RunQuantitativeAnalysis(in, *sample_, *db_, session_);
    ASSERT_TRUE(second.shown);
    // C was listed in the session and is cleared; B was not listed, so its mark stays and it takes
    // no share.
    EXPECT_EQ(IgnoreOf(*db_, "C.raw"), 0);
    EXPECT_EQ(IgnoreOf(*db_, "B.raw"), 1);
    EXPECT_EQ(Share(second, "B.raw"), 0.0f);
    EXPECT_TRUE(session_.excluded.empty());
}

TEST_F(Mixture, AFailedDecompositionLeavesTheSamplesRecordAsItWas) {
    MakeMixture();
    if (IsSkipped()) return;
    // Taken before the run, as the reference for the comparison after it.
    const std::vector<float> stored = ToFloats(db_->GetPattern(4)->ProcessedProfile());
    // The window's sample differs from its record: the record is never written from it.
    Pattern edited;
    edited.Copy(*sample_);
    std::vector<float> y = ToFloats(edited.ProcessedProfile());
    // Index 100 lies at 22 + 100 / 50 = 24. The jump of 5 is far above the largest component
    // height of 1, so a record written from the edited sample could not go unnoticed.
    y[100] += 5.0f;
    edited.ProcessedProfile(Singles(y));
    QuantInput in = Input();
    // Any decomposition can be put in through this member; 1 reports a failure, where Leaves()
    // returns 0 for success.
    in.decompose = [](Pattern&, std::int32_t, DataArchive&, float&, float&, std::int32_t, std::int16_t, float, float,
                      std::int16_t, std::int16_t) { return 1; };
    const QuantOutcome out = RunQuantitativeAnalysis(in, edited, *db_, session_);
    EXPECT_FALSE(out.shown);
    // Status and message are compared in full, including the blank at the end.
    EXPECT_EQ(out.status, "Error - analysis failed! ");
    EXPECT_EQ(prompter_->messages().back(), "Sorry, the analysis could not be completed due to a calculation error. ");
    EXPECT_EQ(IgnoreOf(*db_, "mix.raw"), 0);
    // Exact equality of all points is meant here: the record must not have been rewritten at all.
    EXPECT_EQ(ToFloats(db_->GetPattern(4)->ProcessedProfile()), stored);

    // The library's own failure: nothing to decompose into.
    auto alone = MakeDatabase(Home() / "alone.par", {{"mix.raw", sample_.get()}});
    // No decomposition is set in this input, so the real one runs and has to fail on a database
    // that holds nothing but the sample.
    const QuantOutcome real = RunQuantitativeAnalysis(Input(), *sample_, *alone, session_);
    EXPECT_FALSE(real.shown);
    EXPECT_EQ(IgnoreOf(*alone, "mix.raw"), 0);
}

// A decomposition that leaves the given shares and deviations in the records and notes the range.
Decomposition Leaves(std::vector<std::pair<std::string, std::string>> items, float* from = nullptr,
                     float* to = nullptr) {
    // The list is copied into the returned function, but from and to are kept as pointers, so the
    // variables behind them must live until the last run with it.
    return [items, from, to](Pattern& sample, std::int32_t, DataArchive& db, float& f, float& t, std::int32_t,
                             std::int16_t, float, float, std::int16_t, std::int16_t) {
        // Both ends at 0 ask for the whole sample. The ends are references, so the caller gets the
        // range filled in as well: 5 and 60 for a sample over 5 .. 60.
        if (f == 0.0f && t == 0.0f) {
            f = sample.StartAngle();
            t = sample.EndAngle();
        }
        if (from) *from = f;
        if (to) *to = t;
        for (std::int32_t i = 1; i <= db.count(); ++i) {
            auto p = db.GetPattern(i);
            // Records count from 1 and the list from 0, so record 1 takes items[0]. The list needs
            // an entry for each record; an empty one suits only runs that end before the
            // decomposition or have no records.
            const auto& [share, deviation] = items[static_cast<std::size_t>(i - 1)];
            // Both values are stored as text, which is why the tests can also try exponents and
            // negative numbers.
            p->item("SVDresult", Variant::Str(BStr(share)));
            p->item("Deviation", Variant::Str(BStr(deviation)));
            db.UpdatePattern(*p, db.itemName(i));
        }
        return 0;
    };
}

// Three patterns with one peak each, at 10, 15 and 20, serve as records and, one of them, as the
// sample. The correlations are real; the shares come from Leaves().
class Shares : public MatchingTest {
protected:
    void SetUp() override {
        MatchingTest::SetUp();
        for (int k = 0; k < 3; ++k) {
            // 2751 points at 50 per unit from 5 end at 5 + 2750 / 50 = 60. The loop index also
            // seeds the noise, so the three differ in more than the peak.
            patterns_.push_back(PeakPatternOf(5.0f, 2751, {{{10.0f + 5.0f * k, 1.0f, 0.1f}}}, static_cast<unsigned>(k)));
            patterns_.back()->fileName("r" + std::to_string(k) + ".raw");
            patterns_.back()->item("Scale Factor", Variant::I2(1));
            patterns_.back()->item("Ignore", Variant::I2(0));
        }
        db_ = MakeDatabase(Home() / "shares.par",
                           {{"r0.raw", patterns_[0].get()}, {"r1.raw", patterns_[1].get()}, {"r2.raw", patterns_[2].get()}});
    }
    // Sample index, weights and options keep the defaults of QuantInput; a test sets only what it
    // is about.
    QuantInput Input(Decomposition d) const {
        QuantInput in;
        in.decompose = std::move(d);
        in.exclude = false;
        return in;
    }
    std::vector<std::unique_ptr<Pattern>> patterns_;
    std::unique_ptr<DataArchive> db_;
    QuantSession session_;
};

// Returns a reference into the outcome, which therefore has to outlive it. An unknown name throws.
const MatchResult& Named(const QuantOutcome& out, const std::string& name) {
    for (const MatchResult& r : out.records)
        if (r.recordName == name) return r;
    throw std::runtime_error("no " + name);
}

TEST_F(Shares, SharesBecomePercentagesWithPropagatedDeviations) {
    // The shares add up to 0.4, so 0.3 becomes 75 % and 0.1 becomes 25 %. Both have a relative
    // deviation of a tenth, and the expected 7.506 and 2.502 lie just above a tenth of the
    // percentages.
    const auto leaves = Leaves({{"0.3", "0.03"}, {"0.1", "0.01"}, {"0", "0"}});
    QuantOutcome out = RunQuantitativeAnalysis(Input(leaves), *patterns_[2], *db_, session_);
    ASSERT_TRUE(out.shown);
    EXPECT_NEAR(std::stod(Named(out, "r0.raw").scaleText), 75.0, 1e-4);
    EXPECT_NEAR(std::stod(Named(out, "r1.raw").scaleText), 25.0, 1e-4);
    EXPECT_NEAR(std::stod(Named(out, "r0.raw").stdDevText), 7.506, 5e-4);
    EXPECT_NEAR(std::stod(Named(out, "r1.raw").stdDevText), 2.502, 5e-4);
    EXPECT_EQ(Named(out, "r2.raw").scaleText, "0");
    SetEdition("TROV-1D VCD", "TROV-1D VCD");
    out = RunQuantitativeAnalysis(Input(leaves), *patterns_[2], *db_, session_);
    // In this edition the deviations are the square roots of the ones above: 7.506 gives 2.740 and
    // 2.502 gives 1.582. The percentages are not concerned.
    EXPECT_NEAR(std::stod(Named(out, "r0.raw").stdDevText), 2.740, 5e-4);
    EXPECT_NEAR(std::stod(Named(out, "r1.raw").stdDevText), 1.582, 5e-4);
}

TEST_F(Shares, SharesAreReadAsNumbersAndNegativeOnesCountAsZero) {
    // The total is 2 + 0.0005 + 0 = 2.0005. If -0.5 were added as it stands, the total would be
    // 1.5005 and r0 would show about 133 %.
    const auto leaves = Leaves({{"2", "0.2"}, {"5E-04", "0"}, {"-0.5", "0.1"}});
    const QuantOutcome out = RunQuantitativeAnalysis(Input(leaves), *patterns_[2], *db_, session_);
    EXPECT_NEAR(std::stod(Named(out, "r0.raw").scaleText), 100.0 * 2.0 / 2.0005, 1e-3);
    EXPECT_NEAR(std::stod(Named(out, "r1.raw").scaleText), 100.0 * 0.0005 / 2.0005, 1e-4);
    EXPECT_EQ(Named(out, "r2.raw").scaleText, "0");
}

TEST_F(Shares, ThresholdsRangesAndTheOffsetTolerance) {
    // -1 is no end that a run could hand over here, so a decomposition that was never called would
    // show.
    float from = -1, to = -1;
    QuantInput in = Input(Leaves({{"1", "0"}, {"0", "0"}, {"0", "0"}}, &from, &to));
    // Sample 5 .. 60, scale factor 1.
    in.limitRange = true;
    in.minRangeText = "10";
    in.maxRangeText = "50";
    QuantOutcome out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
    EXPECT_EQ(from, 10.0f);
    EXPECT_EQ(to, 50.0f);
    // Ends in reverse order and a lower end before the sample's start at 5 are both refused: the
    // whole sample is used, and the texts in the window are left alone.
    for (auto [lo, hi] : {std::pair<const char*, const char*>{"50", "10"}, {"2", "50"}}) {
        in.minRangeText = lo;
        in.maxRangeText = hi;
        out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
        EXPECT_EQ(from, 5.0f);
        EXPECT_EQ(to, 60.0f);
        EXPECT_FALSE(out.minRangeText);
    }
    // A text that is no number also resets the window's fields, both of them, although the upper
    // one still holds a valid 50.
    in.minRangeText = "low";
    out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
    EXPECT_EQ(out.minRangeText, "5");
    EXPECT_EQ(out.maxRangeText, "60");

    // A threshold that is no number unticks the exclusion; nothing is excluded.
    in = Input(Leaves({{"1", "0"}, {"1", "0"}, {"1", "0"}}));
    in.exclude = true;
    in.thresholdTexts = {"0.2", "x", "5", "-3"};
    out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
    EXPECT_TRUE(out.untickInclude);
    for (const char* name : {"r0.raw", "r1.raw", "r2.raw"}) EXPECT_EQ(IgnoreOf(*db_, name), 0);
    // 5 acts as 1: everything below it in all four tests is excluded, the sample itself too.
    in.thresholdTexts = {"5", "5", "5", "5"};
    out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
    EXPECT_EQ(IgnoreOf(*db_, "r1.raw"), 1);
    // -3 acts as -1: nothing lies below it.
    in.thresholdTexts = {"-3", "-3", "-3", "-3"};
    // Session and marks are reset by hand, so that the zeros checked below can only come from the
    // thresholds and not from the clean-up of the run before.
    session_.excluded.clear();
    for (const char* name : {"r0.raw", "r1.raw", "r2.raw"}) {
        auto p = db_->GetPattern(db_->ItemIndex(name));
        p->item("Ignore", Variant::I2(0));
        db_->UpdatePattern(*p, name);
    }
    out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
    for (const char* name : {"r0.raw", "r1.raw", "r2.raw"}) EXPECT_EQ(IgnoreOf(*db_, name), 0);

    // A tolerance of 0 makes the run ask for the offset box to be unticked, while a text that is
    // no number does not.
    in.fitOffsets = true;
    in.offsetToleranceText = "0";
    EXPECT_TRUE(RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_).untickOffsets);
    in.offsetToleranceText = "some";
    EXPECT_FALSE(RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_).untickOffsets);
}

TEST_F(Shares, WithoutOffsetsNegativeCorrelationsShowAsZeroAndOffsetsAreZero) {
    QuantInput in = Input(Leaves({{"1", "0"}, {"0", "0"}, {"0", "0"}}));
    Pattern inverted;
    inverted.Copy(*patterns_[0]);
    std::vector<float> y = ToFloats(inverted.ProcessedProfile());
    // Peaks become dips, so the sample runs against the r0 record it was made from. The negative
    // correlations must be shown as 0.
    for (float& v : y) v = 1.0f - v;
    inverted.ProcessedProfile(Singles(y));
    const QuantOutcome out = RunQuantitativeAnalysis(in, inverted, *db_, session_);
    EXPECT_EQ(Named(out, "r0.raw").spearman, 0.0f);
    EXPECT_EQ(Named(out, "r0.raw").parametric, 0.0f);
    EXPECT_EQ(db_->GetPattern(1)->item("Offset").deref().toDouble(), 0.0);
}

TEST_F(Shares, FittedOffsetsAreStoredInSamplingSteps) {
    Prefs().offset_a0 = 0.4f;
    Prefs().offset_a1 = 0.0f;
    QuantInput in = Input(Leaves({{"1", "0"}, {"0", "0"}, {"0", "0"}}));
    in.fitOffsets = true;
    const QuantOutcome out = RunQuantitativeAnalysis(in, *patterns_[0], *db_, session_);
    ASSERT_TRUE(out.shown);
    for (std::int32_t i = 1; i <= 3; ++i) {
        const MatchResult& r = Named(out, db_->itemName(i));
        const double offset = db_->GetPattern(i)->item("Offset").deref().toDouble();
        // The text holds the coefficients separated by a comma and a blank; the part before the
        // first separator is a0.
        const double a0 = std::stod(r.offsetUsed.substr(0, r.offsetUsed.find(", ")));
        // The record keeps whole sampling steps of 0.02, while the text keeps x units: an a0 of
        // 0.1 is stored as 5.
        EXPECT_EQ(offset, std::nearbyint(a0 / 0.02)) << r.offsetUsed;
    }
}

TEST_F(Shares, EarlyEnds) {
    // An empty database ends the run without any message, and the status stays at the text of the
    // running search.
    auto empty = MakeDatabase(Home() / "empty.par", {});
    QuantOutcome out = RunQuantitativeAnalysis(Input(Leaves({})), *patterns_[0], *empty, session_);
    EXPECT_FALSE(out.shown);
    EXPECT_EQ(out.status, "Matching...");
    EXPECT_TRUE(prompter_->messages().empty());

    Pattern backwards;
    backwards.Copy(*patterns_[0]);
    // The start at 70 now lies behind the end at 60. The run must stop before the decomposition,
    // which the null share in the first record confirms.
    backwards.StartAngle(70.0f);
    out = RunQuantitativeAnalysis(Input(Leaves({})), backwards, *db_, session_);
    EXPECT_FALSE(out.shown);
    EXPECT_EQ(prompter_->messages().back(), "Problem with test pattern.");
    EXPECT_TRUE(db_->GetPattern(1)->item("SVDresult").deref().isNull());
}

TEST(WeightFractions, SharesOverMassAbsorptionNormalised) {
    // Each entry is share, deviation and mass absorption. 0.75 / 50 = 0.015 and 0.25 / 100 =
    // 0.0025 add up to 0.0175, so the weights are 85.714 % and 14.286 %. The deviations are
    // divided by the same numbers: 0.0015 / 0.0175 = 8.571 %.
    const std::vector<WeightFraction> w = WeightFractionsOf({{0.75f, 0.075f, 50.0f}, {0.25f, 0.025f, 100.0f}});
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(100.0f * w[0].weight, 85.714f, 5e-4f);
    EXPECT_NEAR(100.0f * w[1].weight, 14.286f, 5e-4f);
    EXPECT_NEAR(100.0f * w[0].deviation, 8.571f, 5e-4f);
    EXPECT_NEAR(100.0f * w[1].deviation, 1.429f, 5e-4f);
}

class WeightStepTest : public MatchingTest {
protected:
    // Two phases with shares 0.75 and 0.25 and a third record without share.
    void Make(float mustar0, float density1, bool formMass) {
        // The parameters each spoil one datum: the first record's mustar, the second's density, or
        // the second's form_mass.
        for (int k = 0; k < 3; ++k) {
            auto p = std::make_unique<Pattern>();
            p->item("Ignore", Variant::I2(0));
            p->item("cell_vol", Variant::R4(100.0f));
            if (formMass || k != 1) p->item("form_mass", Variant::R4(50.0f));
            // For consistent data abscoeff / Density equals mustar: 500 / 10 = 50 for the first
            // record and 1000 / 10 = 100 for the second.
            p->item("abscoeff", Variant::R4(k == 0 ? 500.0f : 1000.0f));
            p->item("Density", Variant::R4(k == 1 ? density1 : 10.0f));
            p->item("mustar", Variant::R4(k == 0 ? mustar0 : 100.0f));
            patterns_.push_back(std::move(p));
        }
        // The counter gives each call its own file, w0.par, w1.par and so on, because one test
        // calls Make() several times.
        db_ = MakeDatabase(Home() / ("w" + std::to_string(made_++) + ".par"),
                           {{"a", patterns_[0].get()}, {"b", patterns_[1].get()}, {"c", patterns_[2].get()}});
        // A later call fills the list from index 0 again; without this it would store the patterns
        // of the first call once more.
        patterns_.clear();
        // The results get no names, so only their position ties them to the records a, b and c.
        records_.assign(3, MatchResult{});
        records_[0].scaleText = "0.75";
        records_[0].stdDevText = "0.075";
        records_[1].scaleText = "0.25";
        records_[1].stdDevText = "0.025";
        records_[2].scaleText = "0";
    }
    std::vector<std::unique_ptr<Pattern>> patterns_;
    std::unique_ptr<DataArchive> db_;
    MatchResults records_;
    int made_ = 0;
};

TEST_F(WeightStepTest, WeightFractionsFromAbsorptionCoefficients) {
    Make(50.0f, 10.0f, true);
    ASSERT_EQ(ApplyWeightFractions(records_, *db_), WeightStep::Computed);
    EXPECT_NEAR(records_[0].weightPercent, 85.714, 5e-4);
    EXPECT_NEAR(records_[1].weightPercent, 14.286, 5e-4);
    EXPECT_EQ(records_[2].weightPercent, 0.0);
    // The deviation text is replaced by that of the weight percentage, while the share text keeps
    // its value.
    EXPECT_NEAR(std::stod(records_[0].stdDevText), 8.571, 5e-4);
    EXPECT_NEAR(std::stod(records_[1].stdDevText), 1.429, 5e-4);
    EXPECT_EQ(records_[0].scaleText, "0.75");
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(WeightStepTest, WeightFractionsAreLeftOutWhenADatumIsMissingOrWrong) {
    // 500 / 10 gives 50, but the record says 52: the contradiction stops the step and is the one
    // case here that warns the user.
    Make(52.0f, 10.0f, true);
    EXPECT_EQ(ApplyWeightFractions(records_, *db_), WeightStep::NotComputed);
    EXPECT_EQ(prompter_->messages().back(), kAbsorptionWarning);
    // A density of 0 and, further down, a missing form_mass stop the step silently, so the message
    // count is still 1 after all three.
    Make(50.0f, 0.0f, true);
    EXPECT_EQ(ApplyWeightFractions(records_, *db_), WeightStep::NotComputed);
    Make(50.0f, 10.0f, false);
    EXPECT_EQ(ApplyWeightFractions(records_, *db_), WeightStep::NotComputed);
    EXPECT_EQ(prompter_->messages().size(), 1u);
    // Nothing to weigh: every weight 0, computed all the same.
    Make(50.0f, 10.0f, true);
    // With all shares at 0 there is no sum to divide by. The step must give zeros and still count
    // as done.
    for (MatchResult& r : records_) r.scaleText = "0";
    EXPECT_EQ(ApplyWeightFractions(records_, *db_), WeightStep::Computed);
    EXPECT_EQ(records_[0].weightPercent, 0.0);
}

}  // namespace
}  // namespace trov::app::test
