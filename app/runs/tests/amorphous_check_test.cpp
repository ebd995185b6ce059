/*
 * Tests how patterns are judged amorphous or crystalline, from the single count up to a pass over
 * a whole archive. The first tests feed hand-made profiles and number rows to the counting and the
 * verdict, then run the full check on synthetic patterns. The later ones store such patterns in an
 * archive, run the record step over it and read back the flags file, the log and the items left in
 * the records. The settings from Prefs() steer the verdict, so tests set them before the call they
 * concern.
 */
#include "app/runs/amorphous_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/core/data_archive.h"
#include "app/core/numeric_value.h"
#include "app/core/record_walk.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/tests/pattern_fixtures.h"
#include "pattern/archive_exports.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class AmorphousCheckTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        out_ = Folder("out");
        set_ = Folder("out/PXRD");
        LogInto(out_);
        SetReportFolder(set_.string());
        run_.combinationFolder[0] = set_.string();
    }
    // A pattern whose processed profile is flat at 0.1 with the given values at points, and
    // whose background search left those peaks.
    static void BackgroundWith(Pattern& p, const std::vector<std::pair<int, float>>& peaks) {
        // Points are 1-based, so point 51 is written at index 50, while Peaks holds the point
        // number itself. With no peaks given the item is left out altogether, which is a different
        // case from an empty array.
        std::vector<float> values(200, 0.1f);
        std::vector<float> at;
        for (auto [point, value] : peaks) {
            values[static_cast<std::size_t>(point - 1)] = value;
            at.push_back(static_cast<float>(point));
        }
        p.profile(FloatArray(values));
        p.ProcessedProfile(FloatArray(values));
        if (!at.empty()) p.item("Peaks", FloatArray(at));
    }
    fs::path out_;
    fs::path set_;
};

TEST_F(AmorphousCheckTest, BackgroundPeaksBelowPoint51AreNeverCounted) {
    Pattern p;
    // The 0.9 values at points 10 and 50 must stay out of the highest value as well as the count,
    // hence 0.12 is expected. Point 51 is the first that counts.
    BackgroundWith(p, {{10, 0.9f}, {50, 0.9f}, {51, 0.06f}, {120, 0.04f}, {150, 0.12f}});
    const BackgroundPeaks found = CountBackgroundPeaks(p);
    EXPECT_EQ(found.count, 2);  // 51 and 150; 120 is below ZTpeakThresh
    EXPECT_FLOAT_EQ(found.highest, 0.12f);

    Pattern none;
    BackgroundWith(none, {});
    EXPECT_EQ(CountBackgroundPeaks(none).count, 1);
    // With no Peaks item the count follows the setting, MinPks - 1: it was 1 before and becomes 2
    // here, while the highest value stays 0.
    Prefs().MinPks = 3;
    EXPECT_EQ(CountBackgroundPeaks(none).count, 2);
    EXPECT_EQ(CountBackgroundPeaks(none).highest, 0.0f);
}

TEST_F(AmorphousCheckTest, VerdictFollowsCountHeightAndFourier) {
    struct Case {
        std::int16_t minPks;
        std::int16_t fourier;
        std::int32_t count;
        float highest;
        float percentage;
        double amount;
        bool amorphous;
        std::int32_t countAfter;
    };
    // The rows fit a peak limit that does not move with MinPks: count 1 is flagged at MinPks 2,
    // but count 2 at MinPks 3 is not unless the Fourier term is on. That term needs both a
    // percentage above 95 and an amount below 120. In the 0.16 row the count of 1 is raised to 3
    // before the verdict, so the sample passes as crystalline.
    const Case cases[] = {
        {2, 0, 1, 0.0f, 10.0f, 500.0, true, 1},    // no peaks: MinPks - 1
        {3, 0, 2, 0.0f, 99.0f, 50.0, false, 2},    // MinPks 3: only Fourier could flag
        {3, 1, 2, 0.0f, 99.0f, 50.0, true, 2},
        {2, 0, 0, 0.0f, 0.0f, 500.0, true, 0},
        {2, 0, 1, 0.16f, 50.0f, 500.0, false, 3},  // the height lifts the count to MinPks + 1
        {2, 0, 2, 0.15f, 50.0f, 500.0, false, 2},  // not above 0.15
        {2, 0, 3, 0.9f, 50.0f, 500.0, false, 3},   // above MinPks: no lift
        {2, 1, 30, 0.0f, 96.0f, 100.0, true, 30},  // Fourier term with many peaks
        {2, 1, 30, 0.0f, 95.0f, 100.0, false, 30}, // exactly the cut-off
        {2, 1, 30, 0.0f, 96.0f, 120.0, false, 30}, // not below the indicator value
        {2, 0, 30, 0.0f, 96.0f, 100.0, false, 30}, // Fourier off
    };
    for (const Case& c : cases) {
        Prefs().MinPks = c.minPks;
        Prefs().ZTuseFourierMethod = c.fourier;
        // The judgement may raise the count through its reference, so it gets a copy, which is
        // then compared with countAfter.
        std::int32_t count = c.count;
        EXPECT_EQ(JudgedAmorphous(count, c.highest, c.percentage, c.amount), c.amorphous)
            << c.minPks << " " << c.count << " " << c.percentage;
        EXPECT_EQ(count, c.countAfter);
    }
}

TEST_F(AmorphousCheckTest, FlatLineAndHumpAreFlaggedCrystallineIsNot) {
    // The fixed seed repeats the same noise on each run, so the limits below do not depend on
    // chance.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    Pattern flat;
    flat.StartAngle(5.0f);
    flat.EndAngle(45.0f);
    flat.profile(FloatArray(std::vector<float>(2000, 100.0f)));
    flat.fileName("/data/flat.raw");
    Pattern hump;
    FillPattern(hump, 5.0, 45.0, 2000, {{22.0, 400.0, 4.0}});
    std::vector<float> humpValues = DiffractionProfile(5.0, 45.0, 2000, {{22.0, 400.0, 4.0}});
    for (float& v : humpValues) v += noise(random);
    hump.profile(FloatArray(humpValues));
    hump.fileName("/data/hump.raw");
    Pattern sharp;
    std::vector<Peak> peaks;
    // Twelve narrow peaks at 8, 11 and so on up to 41, all inside the range of 5 to 45, with a
    // third value of 0.05 against the hump's 4.0.
    for (int k = 0; k < 12; ++k) peaks.push_back({8.0 + 3.0 * k, 2000.0 + 300.0 * k, 0.05});
    FillPattern(sharp, 5.0, 45.0, 2000, peaks);

    {
        // No background peak at all: the count is MinPks - 1.
        std::int16_t crystalline = 0, count = 0;
        float indicator = 0.0f;
        // The return value is 0 for flagged and crystalline patterns alike; the verdict, the
        // indicator and the count come back through the reference arguments.
        EXPECT_EQ(checkAmorphousContent(flat, crystalline, indicator, count), 0);
        EXPECT_EQ(crystalline, 0);
        EXPECT_LE(count, 1);
        EXPECT_GE(indicator, 0.0f);
        EXPECT_LE(indicator, 100.0f);
    }
    {
        // The model takes in the hump: nothing stands above its background.
        std::int16_t crystalline = 0, count = 0;
        float indicator = 0.0f;
        EXPECT_EQ(checkAmorphousContent(hump, crystalline, indicator, count), 0);
        EXPECT_EQ(crystalline, 0);
        EXPECT_LE(count, 1);
        EXPECT_GT(indicator, 95.0f);
        // The peaks were sought in the profile above the background, kept whole beside it.
        EXPECT_TRUE(hump.exists("tempProfile"));
        EXPECT_EQ(Floats(hump.ProcessedProfile()), Floats(hump.item("Background Profile")));
        // The Fourier term flags it as well.
        Pattern again;
        // A fresh pattern with the same noisy values is needed because the first check left its
        // own items, such as tempProfile, in hump.
        FillPattern(again, 5.0, 45.0, 2000, {{22.0, 400.0, 4.0}});
        again.profile(FloatArray(humpValues));
        again.fileName("/data/hump.raw");
        Prefs().ZTuseFourierMethod = 1;
        // With a cut-off of 0 an indicator above 0 is enough, so the Fourier term rests on the
        // amount being below 120.
        Prefs().ZTamorphCutoff = 0.0f;
        crystalline = 0;
        EXPECT_EQ(checkAmorphousContent(again, crystalline, indicator, count), 0);
        EXPECT_EQ(crystalline, 0);
        EXPECT_GT(indicator, 0.0f);
        // The fallback of 999 makes a missing item fail this check instead of passing as a low
        // amount.
        EXPECT_LT(NumericValue(again.item("Fourier Amount")).value_or(999), 120.0);
        // Both settings go back before the sharp pattern is checked, since the lowered cut-off
        // would otherwise apply to it too.
        Prefs().ZTuseFourierMethod = 0;
        Prefs().ZTamorphCutoff = 95.0f;
    }
    std::int16_t crystalline = 0, count = 0;
    float indicator = 0.0f;
    EXPECT_EQ(checkAmorphousContent(sharp, crystalline, indicator, count), 0);
    EXPECT_EQ(crystalline, 1);
    EXPECT_EQ(indicator, 0.0f);
    EXPECT_GE(count, 2);
    // Only flagged patterns get a line in the report. The flat one must be named there, and the
    // sharp one, which is given no file name in this test, must not appear.
    const std::string report = ReadFile(ReportPartFile(4));
    EXPECT_NE(report.find("Sample flat.raw has only "), std::string::npos);
    EXPECT_NE(report.find(" - Probably amorphous."), std::string::npos);
    EXPECT_EQ(report.find("sample.raw"), std::string::npos);
}

// Adds a real archive, samples.par in the data set's folder, to the fixture. Fill writes sharp
// records for true and flat ones for false, and keeps their streams in the same order, so record j
// has its stream at index j - 1.
class AmorphousStepTest : public AmorphousCheckTest {
protected:
    void Fill(DataArchive& db, const std::vector<std::pair<std::string, bool>>& records) {
        // An ASSERT that fails here leaves Fill only; the calling test goes on to its next
        // statement.
        ASSERT_EQ(db.NewFile((set_ / "samples.par").string()), 0);
        for (const auto& [name, crystalline] : records) {
            Pattern p;
            if (crystalline) {
                std::vector<Peak> peaks;
                for (int k = 0; k < 12; ++k) peaks.push_back({8.0 + 3.0 * k, 2000.0 + 300.0 * k, 0.05});
                FillPattern(p, 5.0, 45.0, 2000, peaks);
            } else {
                p.StartAngle(5.0f);
                p.EndAngle(45.0f);
                p.profile(FloatArray(std::vector<float>(2000, 100.0f)));
            }
            p.fileName("/data/" + name);
            ASSERT_EQ(db.AddPattern(p, name), 0);
            streams_.emplace_back();
            ASSERT_EQ(pattern::PatternRecordBytes(p.mHandle(), streams_.back()), 0);
        }
    }
    std::vector<std::string> streams_;  // each record's stream as stored
    static std::int16_t Crystalline(const DataArchive& db, int j) {
        // The fallback of -1 tells a record without the item apart from one marked 0 or 1.
        return static_cast<std::int16_t>(NumericValue(db.GetPattern(j)->item("crystalline")).value_or(-1));
    }
};

TEST_F(AmorphousStepTest, FlaggedRecordsAreListedInTheFlagsFile) {
    run_.processingOptions[0].amorphousCheck = 1;
    DataArchive db;
    Fill(db, {{"a.raw", false}, {"b.raw", true}, {"c.raw", false}});
    AppendTextLine(AmorphousFlagsFile(set_.string()), 0, "0");  // the reference pass's line
    const auto flagged = RunAmorphousRecordStep(db, run_, 0, true);
    EXPECT_EQ(flagged, (std::vector<std::int32_t>{1, 3}));
    // The file holds the number of flagged records and then their 1-based positions. The earlier 0
    // line is gone once this pass has flagged something.
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "2\r\n1\r\n3\r\n");
    EXPECT_NE(ReadFile(RunLogFile()).find("2 samples were flagged as possibly non-crystalline."), std::string::npos);
    EXPECT_EQ(Crystalline(db, 1), 0);
    EXPECT_EQ(Crystalline(db, 2), 1);
    EXPECT_EQ(Crystalline(db, 3), 0);
    EXPECT_TRUE(db.GetPattern(1)->exists("amorphIndicator"));
    EXPECT_FALSE(db.GetPattern(2)->exists("amorphIndicator"));
    EXPECT_EQ(db.itemName(1), "a.raw");
    EXPECT_EQ(db.itemName(3), "c.raw");
    // The stored record keeps its own processing: the test worked on a scratch copy.
    EXPECT_FALSE(db.GetPattern(1)->exists("tempProfile"));

    // With false as the last argument the step adds a single 0 below the lines already there.
    RunAmorphousRecordStep(db, run_, 0, false);
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "2\r\n1\r\n3\r\n0\r\n");
}

TEST_F(AmorphousStepTest, WithoutTheCheckEveryRecordIsCrystalline) {
    DataArchive db;
    Fill(db, {{"a.raw", false}, {"b.raw", true}});
    RunAmorphousRecordStep(db, run_, 0, false);
    RunAmorphousRecordStep(db, run_, 0, true);
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n0\r\n");
    // The flat a.raw would be flagged with the check on; with it off the record is still marked 1,
    // so the item is present either way.
    EXPECT_EQ(Crystalline(db, 1), 1);
    EXPECT_EQ(Crystalline(db, 2), 1);
}

TEST_F(AmorphousStepTest, NoFlaggedRecord) {
    run_.processingOptions[0].amorphousCheck = 1;
    DataArchive db;
    Fill(db, {{"b.raw", true}});
    RunAmorphousRecordStep(db, run_, 0, true);
    // With nothing flagged the count of 0 stands alone, and the log gets a sentence of its own
    // instead of a number.
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n");
    EXPECT_NE(ReadFile(RunLogFile()).find("No non-crystalline samples detected."), std::string::npos);
}

TEST_F(AmorphousStepTest, RewritesKeepPlacesAndRecordsOfOneNameKeepTheirItems) {
    DataArchive db;
    // Records 1 and 4 share the name a.raw, so a rewrite that looked records up by name would
    // reach the wrong one.
    Fill(db, {{"a.raw", false}, {"b.raw", false}, {"c.raw", false}, {"a.raw", false}});
    auto grown = db.GetPattern(2);
    // The added array takes 80,000 bytes against 8,000 for the 2000-point profile, so the
    // rewritten record is much larger than the stored one and must still stay second.
    grown->item("big", FloatArray(std::vector<float>(20000, 1.0f)));
    ASSERT_EQ(UpdatePatternAt(db, 2, *grown), 0);
    auto second = db.GetPattern(4);
    second->item("who", Variant::I2(4));
    ASSERT_EQ(UpdatePatternAt(db, 4, *second), 0);
    EXPECT_EQ(RecordNames(db), (std::vector<std::string>{"a.raw", "b.raw", "c.raw", "a.raw"}));
    EXPECT_TRUE(db.GetPattern(2)->exists("big"));
    EXPECT_FALSE(db.GetPattern(1)->exists("who"));
    EXPECT_TRUE(db.GetPattern(4)->exists("who"));
    // The step rewrites records to store the crystalline item, and record 4 must come through that
    // with its own extra item intact.
    RunAmorphousRecordStep(db, run_, 0, true);
    EXPECT_TRUE(db.GetPattern(4)->exists("who"));
    EXPECT_EQ(Crystalline(db, 4), 1);
}

// Checks prepared ahead from the stored streams (as the loading makes them on its threads) leave
// the database, the logs and the files exactly as the step that reads every record itself:
// rewritten at once in place, left to the step, a record sharing its name with an earlier one,
// and records with no prepared check beside them.
TEST_F(AmorphousStepTest, PreparedChecksLeaveTheSameFilesAsTheStepAlone) {
    run_.processingOptions[0].amorphousCheck = 1;
    const std::vector<std::pair<std::string, bool>> records = {
        {"a.raw", false}, {"b.raw", true}, {"c.raw", true}, {"a.raw", true}, {"d.raw", false}, {"e.raw", true}};
    auto pass = [&](bool ahead) {
        // Both passes must start from an empty folder, and streams_ is cleared because Fill
        // appends to it; old entries would shift the index used below.
        fs::remove_all(out_);
        Folder("out/PXRD");
        DataArchive db;
        streams_.clear();
        Fill(db, records);
        PreparedRecordChecks prepared;
        if (ahead) {
            const StoredLiveOptions options = LiveOptionsNow();
            // Record 1 gets no prepared check, so the step must read it itself. Of the others, 2,
            // 4 and 6 are rewritten at once and 3 and 5 are left for the step to write.
            for (std::int32_t j = 2; j <= 6; ++j) {
                PreparedRecordCheck c = PrepareRecordCheck(streams_[static_cast<std::size_t>(j - 1)], true, options);
                EXPECT_TRUE(c.ready) << j;
                if (j % 2 == 0)
                    c.written = pattern::ArchiveRewriteRecordBytes(db.GetHandle(), j, c.updated) == 0;
                prepared.emplace(j, std::move(c));
            }
        }
        const auto flagged = RunAmorphousRecordStep(db, run_, 0, true, 3, &prepared);
        EXPECT_EQ(flagged, (std::vector<std::int32_t>{1, 5}));
        // The step takes out the entries it uses, so none may be left over; in the pass without
        // preparation the map is empty from the start.
        EXPECT_TRUE(prepared.empty());
        // The archive is flushed and closed before its file is read, so that the comparison sees
        // the complete contents on disk.
        db.Flush();
        db.CloseArchive();
        std::vector<std::string> kept;
        // Name and contents are joined so that a difference in either shows. Directory order is
        // unspecified, hence the sort; the log is added after it and so stays last.
        for (const auto& entry : fs::directory_iterator(set_)) kept.push_back(entry.path().filename().string() + ReadFile(entry.path()));
        std::sort(kept.begin(), kept.end());
        kept.push_back(ReadFile(RunLogFile()));
        return kept;
    };
    const auto alone = pass(false);
    const auto ahead = pass(true);
    ASSERT_EQ(alone.size(), ahead.size());
    // The log is one entry, so this asks for at least three files in the folder and keeps the
    // comparison from passing on next to nothing.
    EXPECT_GT(alone.size(), 3u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole binary files; the first 40
    // characters show which file differs.
    for (std::size_t k = 0; k < alone.size(); ++k) EXPECT_TRUE(alone[k] == ahead[k]) << alone[k].substr(0, 40);
}

}  // namespace
}  // namespace trov::app::test
