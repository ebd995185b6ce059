/*
 * Runs the preprocessing of single patterns and of dataset patterns on made-up peaks and checks
 * what it leaves behind: the items of the pattern, its raw and processed profiles, the shared
 * preferences and the log files. The fixture gives each test loaded preferences and logs in its
 * own home folder, and small helpers reduce the long argument lists to the choices under test.
 * Where a result is hard to state in numbers, a second pattern is treated another way and the two
 * are compared. State items are read as text, which keeps "False" apart from an absent item.
 */
#include "app/core/preprocess_pattern.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "core_test_support.h"
#include "pattern_fixtures.h"

using namespace trov;
using namespace trov::app;
using test::FloatArray;
using test::Floats;

namespace {

// The first number of a peak is its position in degrees; all three lie inside the range 5 to 40
// that Raw() fills.
const std::vector<test::Peak> kPeaks = {{10.0, 1000.0, 0.08}, {20.0, 800.0, 0.08}, {30.0, 600.0, 0.08}};

// Walks the top-level names by index until an empty name marks the end. The set drops the order,
// so patterns filled in a different sequence still compare equal.
std::set<std::string> ItemNames(const Pattern& p) {
    std::set<std::string> names;
    for (std::int32_t i = 1;; ++i) {
        const std::string name = p.GetIndItem("", i);
        if (name.empty()) break;
        names.insert(name);
    }
    return names;
}

// Expects a string item or none: a missing one reads as "(absent)", which cannot be mistaken for
// the stored words "True" and "False".
std::string Text(const Pattern& p, const char* item) {
    const Variant v = p.item(item);
    return v.isNull() ? std::string("(absent)") : v.bstr().str();
}

// Tests fill this by position, so the order of the fields matters. With keep at 1 the raw profile
// stays as it was; with 0 it may be replaced by the normalised one.
struct Choice {
    bool subtract, background, smooth, peaks;
    std::int16_t keep;
};

class Preprocess : public test::CoreTest {
protected:
    // The base class goes first, as the log paths are built from Home(). Preferences are loaded
    // before each test because several tests write to the shared Prefs().
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        SetRunLogFile(RunLogFileIn(Home().string()));
        SetErrorLogFile(ErrorLogFileIn(Home().string()));
    }
    // The jump tolerance written by the call is dropped here; tests that look at it call
    // PreprocessPattern themselves.
    static void Run(Pattern& p, const Choice& c) {
        float jump = 0.0f;
        PreprocessPattern(c.subtract, p, 0.2f, c.background, c.smooth, c.peaks, c.keep, 1.0f, jump);
    }
    // 3501 points from 5 to 40 degrees make a step of 35 / 3500 = 0.01 degrees.
    static void Raw(Pattern& p) { test::FillPattern(p, 5.0, 40.0, 3501, kPeaks); }
};

}  // namespace

TEST_F(Preprocess, ARerunLeavesExactlyTheItemsOfTheSecondRun) {
    Prefs().ZTremoveRamanSpikes = true;  // a first run on Raman data leaves a spiked profile too
    Prefs().ZTdataType = 1;
    Prefs().ZTuseRamanBGsub = 1;
    const Choice first{true, true, true, true, 0};
    Pattern twice;
    Raw(twice);
    Run(twice, first);
    for (const char* item : {"Spiked Profile", "Peaks", "Derivative", "Noise Level", "BGScale MaxInt"})
        EXPECT_TRUE(twice.exists(item)) << item;
    EXPECT_EQ(Text(twice, "Background Subtracted"), "True");

    // The second run must not produce the Raman items itself, or leftovers of the first run would
    // go unnoticed.
    Prefs().ZTremoveRamanSpikes = false;
    Prefs().ZTdataType = 0;
    const Choice second{false, false, false, true, 1};
    Run(twice, second);
    // The yardstick is a fresh pattern that has seen only the second run.
    Pattern once;
    Raw(once);
    Run(once, second);

    // Without this check two empty sets would pass as equal.
    ASSERT_FALSE(ItemNames(once).empty());
    EXPECT_EQ(ItemNames(twice), ItemNames(once));
    for (const char* item : {"Spiked Profile", "Noise Level", "BGScale MaxInt", "Background Profile"})
        EXPECT_FALSE(twice.exists(item)) << item;
    EXPECT_EQ(Text(twice, "Background Subtracted"), "False");
    EXPECT_EQ(Text(twice, "Smoothed"), "False");
    EXPECT_EQ(Text(twice, "Peak Searched"), "True");
}

TEST_F(Preprocess, FullRunRecordsItsSteps) {
    Pattern p;
    Raw(p);
    Run(p, {true, true, true, true, 0});
    EXPECT_EQ(Text(p, "Background Subtracted"), "True");
    EXPECT_EQ(Text(p, "Smoothed"), "True");
    EXPECT_EQ(Text(p, "Peak Searched"), "True");
    EXPECT_FALSE(p.exists("Background Profile"));
    EXPECT_TRUE(p.peaks().isArray());
    // The factor keeps the intensity that was scaled to 1, so the original height can still be
    // worked out from the normalised profile.
    EXPECT_EQ(p.item("ScaledFactor").r4(), p.item("maxIntensity").r4());
    const std::vector<float> processed = Floats(p.ProcessedProfile());
    ASSERT_FALSE(processed.empty());
    EXPECT_FLOAT_EQ(*std::max_element(processed.begin(), processed.end()), 1.0f);
    EXPECT_GT(p.item("BGScale MaxInt").r4(), 0.0f);
    EXPECT_LE(p.item("BGScale MaxInt").r4(), 1.0f);
}

// The three state items are written as a group: with background, smoothing and peak search all off
// none appears, while one active step brings all three, the others as "False". The subtract flag
// alone does not count as a step.
TEST_F(Preprocess, NoOptionalStepLeavesTheStateItemsAbsent) {
    Pattern kept;
    Raw(kept);
    const std::vector<float> raw = Floats(kept.profile());
    Run(kept, {true, false, false, false, 1});
    for (const char* item : {"Background Subtracted", "Smoothed", "Peak Searched"}) EXPECT_FALSE(kept.exists(item));
    EXPECT_EQ(Floats(kept.profile()), raw);

    Pattern normalised;
    Raw(normalised);
    Run(normalised, {true, false, false, false, 0});
    const std::vector<float> profile = Floats(normalised.profile());
    EXPECT_FLOAT_EQ(*std::max_element(profile.begin(), profile.end()), 1.0f);
}

// Highest and lowest intensity are both 100, so there is no background to take off and the step is
// dropped. Alone, it leaves a run without steps and no state items; together with smoothing it is
// recorded as "False".
TEST_F(Preprocess, FlatPatternDropsTheBackgroundStep) {
    Pattern flat;
    flat.StartAngle(5.0f);
    flat.EndAngle(40.0f);
    flat.profile(FloatArray(std::vector<float>(3501, 100.0f)));
    flat.item("maxIntensity", Variant::R4(100.0f));
    flat.item("minIntensity", Variant::R4(100.0f));
    flat.item("avgIntensity", Variant::R4(100.0f));
    Run(flat, {true, true, false, false, 0});
    for (const char* item : {"Background Subtracted", "Smoothed", "Peak Searched"}) EXPECT_FALSE(flat.exists(item));
    Run(flat, {true, true, true, false, 0});
    EXPECT_EQ(Text(flat, "Background Subtracted"), "False");
    EXPECT_EQ(Text(flat, "Smoothed"), "True");
    EXPECT_EQ(Text(flat, "Peak Searched"), "False");
}

TEST_F(Preprocess, NonLinearOffsetRangeIsRestored) {
    Pattern p;
    Raw(p);
    // The old range comes back only if the flag is 1 and the old angles are there; the flag is
    // then cleared, still as an I2, so that a later run does not restore again.
    p.item("NLOffset", Variant::I2(1));
    p.item("Start Angle Old", Variant::R4(5.0f));
    p.item("End Angle Old", Variant::R4(50.0f));
    p.StartAngle(5.3f);
    p.EndAngle(50.2f);
    Run(p, {false, false, true, false, 0});
    EXPECT_EQ(p.StartAngle(), 5.0f);
    EXPECT_EQ(p.EndAngle(), 50.0f);
    EXPECT_EQ(p.item("NLOffset").vt(), VT_I2);
    EXPECT_EQ(p.item("NLOffset").i2(), 0);

    Pattern q;
    Raw(q);
    q.item("NLOffset", Variant::I2(0));
    // Old angles that differ from the range would show at once if they were used despite the flag
    // being 0.
    q.item("Start Angle Old", Variant::R4(1.0f));
    q.item("End Angle Old", Variant::R4(2.0f));
    Run(q, {false, false, true, false, 0});
    EXPECT_EQ(q.StartAngle(), 5.0f);
    EXPECT_EQ(q.EndAngle(), 40.0f);

    Pattern r;  // shifted, but the old range was never kept
    Raw(r);
    r.item("NLOffset", Variant::I2(1));
    Run(r, {false, false, true, false, 0});
    EXPECT_EQ(r.StartAngle(), 5.0f);
    // Nothing was restored, so the flag stays set.
    EXPECT_EQ(r.item("NLOffset").i2(), 1);
}

TEST_F(Preprocess, StrictBackgroundWritesTheJumpTolerance) {
    Prefs().ZTdoStrictBG = 1;
    Pattern p;
    Raw(p);
    float jump = 0.0f;
    PreprocessPattern(true, p, 0.2f, true, false, false, 0, 1.0f, jump);
    EXPECT_FLOAT_EQ(jump, 1.01f);
    EXPECT_EQ(Prefs().ZTdataType, 0);

    Prefs().ZTuseRamanBGsubforPowder = 1;
    Pattern q;
    Raw(q);
    // Set back to 0 so that a value from the first call cannot pass for one of the second; the
    // Raman route leaves the argument alone.
    jump = 0.0f;
    PreprocessPattern(true, q, 0.2f, true, false, false, 0, 1.0f, jump);
    // The switch is made in the shared preferences and outlasts the call.
    EXPECT_EQ(Prefs().ZTdataType, 1);
    EXPECT_EQ(Prefs().ZTuseRamanBGsub, 1);
    EXPECT_EQ(Text(q, "Background Subtracted"), "True");  // the Raman background
    EXPECT_EQ(jump, 0.0f);
}

TEST_F(Preprocess, FailedBackgroundKeepsTheInterpolatedProfile) {
    Prefs().ZTdataType = 1;
    Prefs().ZTuseRamanBGsub = 1;
    Pattern p;
    Raw(p);
    std::vector<float> raw = Floats(p.profile());
    // Point 100, counted from 0, lies at 5 + 100 * 0.01 = 6 degrees. One infinite value is enough
    // to make the background step fail.
    raw[100] = std::numeric_limits<float>::infinity();  // the Raman background refuses it
    p.profile(FloatArray(raw));
    Pattern reference;
    // Copied before the run, so that the reference gets the interpolation and nothing else.
    reference.Copy(p);
    Run(p, {false, true, false, false, 1});
    EXPECT_EQ(Text(p, "Background Subtracted"), "False");
    reference.Interpolate();
    EXPECT_EQ(Floats(p.ProcessedProfile()), Floats(reference.ProcessedProfile()));
    EXPECT_NE(test::ReadFile(Home() / "TROVlog.txt").find("Failed to remove Raman background"), std::string::npos);
}

TEST_F(Preprocess, MissingMaxIntensityLeavesNoScaledFactor) {
    Pattern p;
    Raw(p);
    // A factor left from earlier must go when there is no maximum to compute a new one from, or it
    // would describe a different scaling.
    p.item("ScaledFactor", Variant::R4(3.0f));
    p.RemoveItem("maxIntensity");
    Run(p, {false, false, true, false, 0});
    EXPECT_FALSE(p.exists("ScaledFactor"));
}

TEST_F(Preprocess, PatternWithoutProfileRaisesNothing) {
    Pattern p;
    float jump = 0.0f;
    EXPECT_NO_THROW(PreprocessPattern(true, p, 0.2f, true, true, true, 0, 1.0f, jump));
    EXPECT_EQ(Text(p, "Smoothed"), "True");
}

namespace {

class DatasetPreprocess : public Preprocess {
protected:
    // Only the arguments that the tests vary are open; the others are fixed in the call. They go
    // by position, and many are plain numbers that convert silently, so a change of order would
    // still compile.
    static void RunDataset(Pattern& p, std::int16_t peakMode, std::int16_t doMask = 0, const MaskedRanges& ranges = {},
                           std::int16_t doDerivative = 0, std::int16_t doFourier = 0) {
        PreprocessDatasetPattern(p, peakMode, 0.2f, 1, 0.0f, true, 0, 0, 1, 1.0f, 1, doMask, ranges, doDerivative, 1,
                                 doFourier);
    }
};

}  // namespace

// Mode 2 fills the peaks but leaves no record, mode 1 searches and records it, and mode 0 removes
// the peaks and records "False". One pattern goes through all three, so each run also has to
// replace the state of the one before.
TEST_F(DatasetPreprocess, PeakModeTwoSearchesWithoutRecording) {
    Pattern p;
    Raw(p);
    RunDataset(p, 2);
    EXPECT_TRUE(p.peaks().isArray());
    EXPECT_FALSE(p.exists("Peak Searched"));
    EXPECT_EQ(Text(p, "Background Subtracted"), "True");
    EXPECT_EQ(Text(p, "Smoothed"), "True");
    RunDataset(p, 1);
    EXPECT_EQ(Text(p, "Peak Searched"), "True");
    RunDataset(p, 0);
    EXPECT_EQ(Text(p, "Peak Searched"), "False");
    EXPECT_FALSE(p.exists("Peaks"));
}

TEST_F(DatasetPreprocess, MaskedRangesAreDampedWithinThePattern) {
    Pattern p;
    test::FillPattern(p, 5.0, 15.0, 1001, {{8.0, 500.0, 0.1}, {12.0, 500.0, 0.1}});
    p.item("Scale Factor", Variant::R4(1.0f));
    // The braces zero the entries that are not filled in, and a first number of 0 marks an entry
    // as unused.
    MaskedRanges ranges{};
    ranges[0] = {1.0f, 10.0f, 20.0f};   // runs past the end
    // If this entry were applied, it would wipe out the peak at 8 that the last check looks for.
    ranges[1] = {0.0f, 5.0f, 9.0f};     // not used
    ranges[2] = {1.0f, 100.0f, 120.0f};  // wholly outside
    RunDataset(p, 0, 1, ranges);
    const std::vector<float> processed = Floats(p.ProcessedProfile());
    const std::int32_t n = static_cast<std::int32_t>(processed.size());
    // The range 10 to 20 is cut off at the pattern's end of 15, so the zeros have to run from the
    // index of 10 degrees to the last point.
    const std::int32_t a = p.AngleToIndex(10.0f, p.ProcessedProfile());
    // The library damps the points a .. n - 1 counted from 0, up to the end.
    for (std::int32_t i = a; i <= n - 1; ++i) ASSERT_EQ(processed[static_cast<std::size_t>(i)], 0.0f) << i;
    EXPECT_GT(*std::max_element(processed.begin(), processed.begin() + a - 1), 0.5f);  // the peak at 8 stays
}

// With both flags set only the derivative is computed, and it becomes the processed profile. The
// second pattern shows that the Fourier flag works when it is alone.
TEST_F(DatasetPreprocess, DerivativeWinsOverFourier) {
    Pattern p;
    Raw(p);
    RunDataset(p, 0, 0, {}, 1, 1);
    EXPECT_FALSE(p.exists("Fourier Transform"));
    EXPECT_EQ(Floats(p.ProcessedProfile()), Floats(p.item("Derivative")));
    Pattern q;
    Raw(q);
    RunDataset(q, 0, 0, {}, 0, 1);
    EXPECT_EQ(Floats(q.ProcessedProfile()), Floats(q.item("Fourier Transform")));
}

TEST_F(DatasetPreprocess, FailureStopsAndIsLogged) {
    Pattern p;  // no profile: the masking step has nothing to work on
    p.fileName("empty.raw");
    MaskedRanges ranges{};
    ranges[0] = {1.0f, 10.0f, 20.0f};
    // The derivative is asked for so that its absence afterwards proves that the failed masking
    // ended the run.
    RunDataset(p, 1, 1, ranges, 1);
    // Comparing the whole file also proves that the failure is logged once and that nothing else
    // was written.
    EXPECT_EQ(test::ReadFile(Home() / "TROVlog.txt"), "Error processing pattern empty.raw\r\n");
    EXPECT_NE(test::ReadFile(Home() / "errorlog.txt").find("Error processing pattern empty.raw"), std::string::npos);
    EXPECT_EQ(Text(p, "Peak Searched"), "True");  // steps before the failure stay done
    EXPECT_FALSE(p.exists("Derivative"));
}
