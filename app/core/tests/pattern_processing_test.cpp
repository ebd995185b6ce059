/*
 * Runs the processing steps of a Pattern on synthetic profiles and short hand-written arrays, then
 * checks the items and profiles they leave behind. Many steps work on the processed profile, which
 * Interpolate makes from the raw one, so those tests call it right after FillPattern. The fixture
 * loads the preferences and sends both logs to the test's home folder, where RunLog and ErrorLog
 * read them back. The last two tests call RemoveBackground directly, without a Pattern.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/core/live_options.h"
#include "app/core/pattern.h"
#include "app/core/raman_background.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "core_test_support.h"
#include "pattern_fixtures.h"

using namespace trov;
using namespace trov::app;
using test::FloatArray;
using test::Floats;

namespace {

class PatternProcessing : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        SetRunLogFile(RunLogFileIn(Home().string()));
        SetErrorLogFile(ErrorLogFileIn(Home().string()));
    }
    std::string RunLog() const { return test::ReadFile(Home() / "TROVlog.txt"); }
    std::string ErrorLog() const { return test::ReadFile(Home() / "errorlog.txt"); }
};

void ExpectFloats(const Variant& v, const std::vector<float>& expected) {
    const std::vector<float> values = Floats(v);
    // Keeps the loop inside both vectors. In a helper the ASSERT leaves the helper alone, and the
    // calling test goes on.
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << "point " << i;
}

std::vector<float> Reversed(std::vector<float> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

}  // namespace

TEST_F(PatternProcessing, MakeDsTurnsTheRangeIntoDSpacings) {
    Pattern p;
    test::FillPattern(p, 5.0, 90.0, 4251, {{30.0, 500.0, 0.1}});
    p.item("Wavelength", Variant::R4(1.54056f));
    const std::vector<float> raw = Floats(p.profile());
    EXPECT_TRUE(p.make_ds().isEmpty());
    EXPECT_EQ(p.item("StartAngle_raw").r4(), 5.0f);
    EXPECT_EQ(p.item("EndAngle_raw").r4(), 90.0f);
    // d = wavelength / (2 sin theta), with theta half the 2-theta angle. The largest angle gives
    // the smallest d, so 90 degrees becomes the start at about 1.089 and 5 degrees the end at
    // about 17.66. The points are reversed to match, without being resampled.
    EXPECT_NEAR(p.StartAngle(), 1.54056 / (2 * std::sin(45.0 * M_PI / 180)), 1e-5);
    EXPECT_NEAR(p.EndAngle(), 1.54056 / (2 * std::sin(2.5 * M_PI / 180)), 1e-4);
    EXPECT_EQ(Floats(p.profile()), Reversed(raw));
    EXPECT_TRUE(p.ProcessedProfile().isArray());
    // The d-spacings of the kept 2-theta range stay what they were.
    EXPECT_FLOAT_EQ(p.Start_d(), p.EndAngle());
}

// The x ranges where a pattern's data were not measured go with the points they hold: a peak at
// each end of a gap (2-theta 30 and 50 of 5 .. 90) stands at the ends of the range after it.
TEST_F(PatternProcessing, MakeDsTakesTheUnmeasuredRangesAlong) {
    Pattern p;
    test::FillPattern(p, 5.0, 90.0, 4251, {{30.0, 500.0, 0.1}, {50.0, 800.0, 0.1}});
    p.item("Wavelength", Variant::R4(1.54056f));
    p.item("Unmeasured Ranges", FloatArray({30.0f, 50.0f}));
    ASSERT_TRUE(p.make_ds().isEmpty());
    const std::vector<float> y = Floats(p.profile());
    const std::vector<float> gap = Floats(p.item("Unmeasured Ranges"));
    ASSERT_EQ(gap.size(), 2u);
    // The points stay evenly spaced after the reversal, so a range end is found by its place in
    // the profile: 30 degrees was element 1250 and becomes 4250 - 1250 = 3000, 50 degrees goes
    // from 2250 to 2000.
    const double step = (p.EndAngle() - p.StartAngle()) / static_cast<double>(y.size() - 1);
    // The profile's place nearest x, from its own start on.
    const auto place = [&](double x) { return static_cast<std::size_t>(std::lround((x - p.StartAngle()) / step)); };
    // The highest of the 41 points around a place; it needs 20 points on either side to stay
    // inside the profile.
    const auto highest = [&](std::size_t around) {
        return static_cast<std::size_t>(std::max_element(y.begin() + static_cast<std::ptrdiff_t>(around - 20),
                                                         y.begin() + static_cast<std::ptrdiff_t>(around + 21)) -
                                        y.begin());
    };
    // Asserted before place is used, since an x before the start would give a negative number that
    // wraps in the unsigned index.
    ASSERT_LT(gap[0], gap[1]);
    ASSERT_GT(gap[0], p.StartAngle());
    ASSERT_LT(gap[1], p.EndAngle());
    EXPECT_EQ(highest(place(gap[0])), place(gap[0]));  // 50 degrees
    EXPECT_EQ(highest(place(gap[1])), place(gap[1]));  // 30 degrees
    // The heights tell the two peaks apart: about 900 at 50 degrees and 604 at 30 degrees,
    // background included. Range ends that kept their old order would fail here.
    EXPECT_GT(y[place(gap[0])], 700.0f);
    EXPECT_GT(y[place(gap[1])], 400.0f);
    EXPECT_LT(y[place(gap[1])], 700.0f);
}

TEST_F(PatternProcessing, MakeDsThatFailsLeavesThePatternAsItWas) {
    Pattern p;
    test::FillPattern(p, 0.0, 90.0, 100, {});
    p.item("Wavelength", Variant::R4(1.54056f));
    const std::vector<float> raw = Floats(p.profile());
    EXPECT_THROW(p.make_ds(), ConversionError);  // 2-theta 0 has no d-spacing
    // Neither the kept angles nor the new ones may be stored before both ends are known to have a
    // d-spacing.
    EXPECT_FALSE(p.exists("StartAngle_raw"));
    EXPECT_FALSE(p.exists("EndAngle_raw"));
    EXPECT_EQ(p.StartAngle(), 0.0f);
    EXPECT_EQ(Floats(p.profile()), raw);
}

TEST_F(PatternProcessing, NormaliseCopiesANormalisedProfile) {
    Pattern p;
    p.profile(FloatArray({1, 4, 2}));
    // The largest value, 4, is scaled to the given 1, and with no processed profile present the
    // result goes into both.
    p.Normalise(1.0f);
    EXPECT_EQ(Floats(p.profile()), (std::vector<float>{0.25f, 1.0f, 0.5f}));
    EXPECT_EQ(Floats(p.ProcessedProfile()), (std::vector<float>{0.25f, 1.0f, 0.5f}));
    // With a processed profile only that one changes.
    p.ProcessedProfile(FloatArray({2, 8}));
    p.profile(FloatArray({1, 4, 2}));
    p.Normalise(2.0f);
    EXPECT_EQ(Floats(p.ProcessedProfile()), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(Floats(p.profile()), (std::vector<float>{1, 4, 2}));
}

TEST_F(PatternProcessing, NormaliseSaveZeroesPointsWithoutWrittenDecimals) {
    Pattern p;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.profile(FloatArray({7, 7}));
    // Scaled by the maximum 10. The values -2 and 1e-5 are written without decimals and become 0,
    // as does the NaN, while 1.5e-5 has a decimal and stays. 1 and -1 are kept although they have
    // none.
    p.ProcessedProfile(FloatArray({10, -20, -15, 5, 0, 1e-4f, 1.5e-4f, nan, -10, 3.3f}));
    p.Normalise_Save(1.0f);
    ExpectFloats(p.ProcessedProfile(), {1, 0, -1.5f, 0.5f, 0, 0, 1.5e-5f, 0, -1, 0.33f});
    EXPECT_EQ(Floats(p.profile()), (std::vector<float>{7, 7}));  // untouched

    SetSystemDecimalSeparator(",");
    Pattern q;
    q.ProcessedProfile(FloatArray({4, 1, -8}));
    // Decimals are recognised under a comma too: 1 and 0.25 stay, -2 becomes 0.
    q.Normalise_Save(1.0f);
    EXPECT_EQ(Floats(q.ProcessedProfile()), (std::vector<float>{1, 0.25f, 0}));

    Pattern r;
    r.profile(FloatArray({2, 4}));
    // Without a processed profile the raw one is scaled and copied, as Normalise does.
    r.Normalise_Save(1.0f);
    EXPECT_EQ(Floats(r.profile()), (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(Floats(r.ProcessedProfile()), (std::vector<float>{0.5f, 1}));
}

TEST_F(PatternProcessing, RamanDespikeKeepsTheSpikedProfile) {
    std::vector<float> spiky(50, 1.0f);
    spiky[20] = 100.0f;
    Pattern p;
    p.profile(FloatArray(spiky));
    p.Raman_despike();
    // There was no processed profile to keep, so no item is made, and the despiked profile is
    // copied into the processed one.
    EXPECT_FALSE(p.exists("Spiked Profile"));
    EXPECT_EQ(Floats(p.profile())[20], 1.0f);
    EXPECT_EQ(Floats(p.ProcessedProfile()), Floats(p.profile()));

    Pattern q;
    q.profile(FloatArray(spiky));
    // Deliberately unlike the raw profile: the item must hold this earlier processed profile,
    // which itself stays in place while the raw one loses its spike.
    q.ProcessedProfile(FloatArray({3, 2, 1}));
    q.Raman_despike();
    EXPECT_EQ(Floats(q.item("Spiked Profile")), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(Floats(q.ProcessedProfile()), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(Floats(q.profile())[20], 1.0f);
}

TEST_F(PatternProcessing, PeakSearchSetsTheModeAndFindsPeaks) {
    Pattern p;
    test::FillPattern(p, 5.0, 40.0, 3501, {{10.0, 1000.0, 0.08}, {20.0, 800.0, 0.08}, {30.0, 600.0, 0.08}});
    p.Interpolate();
    // Starts at a value the search does not set, so the 1 must come from the call, which writes
    // through the reference.
    std::int16_t mode = 7;
    p.PeakSearch(0.2f, mode);
    EXPECT_EQ(mode, 1);
    ASSERT_TRUE(p.peaks().isArray());
    // At least one for each of the three peaks put in; further finds are tolerated.
    EXPECT_GE(p.peaks().array()->count(), 3);
}

TEST_F(PatternProcessing, BackgroundModelTakesTheSettingForAZeroTolerance) {
    Pattern p;
    test::FillPattern(p, 5.0, 40.0, 3501, {{10.0, 1000.0, 0.08}, {25.0, 700.0, 0.08}});
    p.Interpolate();
    // Passed by reference: 0 asks for the setting, and the 0.01 taken from it is written back. A
    // tolerance that is not 0, like the 0.5 below, is left alone.
    float jump = 0.0f;
    p.BackgroundModel(true, jump);
    EXPECT_FLOAT_EQ(jump, 0.01f);
    EXPECT_TRUE(p.item("Background Profile").isArray());
    float given = 0.5f;
    p.BackgroundModel(false, given);
    EXPECT_EQ(given, 0.5f);
}

TEST_F(PatternProcessing, AmorphousModelAnswersAPercentage) {
    Pattern p;
    // The second peak is 4 degrees wide against 0.08 for the first, and so plays the broad
    // amorphous hump.
    test::FillPattern(p, 5.0, 40.0, 3501, {{10.0, 1000.0, 0.08}, {22.0, 150.0, 4.0}});
    p.Interpolate();
    const Variant share = p.AmorphousModel(false);
    ASSERT_EQ(share.vt(), VT_R4);
    EXPECT_GT(share.r4(), 0.0f);
    EXPECT_LE(share.r4(), 100.0f);
}

TEST_F(PatternProcessing, SureSmoothReadsTheOptionsFactor) {
    Pattern p;
    test::FillPattern(p, 5.0, 40.0, 3501, {{10.0, 1000.0, 0.08}});
    p.Interpolate();
    StoredLiveOptions options;
    // A factor that cannot be read makes the call without argument do nothing, which the missing
    // noise level shows.
    options.SetSmoothFactorText("not a number");
    SetLiveOptions(&options);
    const Variant before = p.ProcessedProfile();
    p.SureSmooth();
    EXPECT_FALSE(p.exists("Noise Level"));
    options.SetSmoothFactorText("1");
    p.SureSmooth();
    EXPECT_TRUE(p.exists("Noise Level"));
    // The options object is local, so the pointer to it must go before the test ends. The call
    // below brings its own factor and needs no options.
    SetLiveOptions(nullptr);
    float factor = 2.0f;
    p.SureSmooth(factor);
    EXPECT_EQ(factor, 2.0f);
}

TEST_F(PatternProcessing, RamanBackgroundIsTakenOffTheProcessedProfile) {
    Pattern p;
    test::FillPattern(p, 5.0, 35.0, 3001, {{10.0, 400.0, 0.2}, {20.0, 300.0, 0.3}});
    p.Interpolate();
    p.BackgroundRaman();
    // Despite its name the item holds the processed profile minus its background; the processed
    // profile itself stays as it was, so the removal can be repeated on it here.
    const std::vector<float> subtracted = Floats(p.item("Background Profile"));
    const std::vector<float> processed = Floats(p.ProcessedProfile());
    ASSERT_EQ(subtracted.size(), processed.size());
    std::vector<float> background(processed.size());
    // 80 and -0.64 must be the values BackgroundRaman works with, because the difference is
    // compared exactly.
    ASSERT_EQ(RemoveBackground(static_cast<std::int32_t>(processed.size()), processed.data(), background.data(), 80,
                               -0.64f),
              0);
    for (std::size_t i = 0; i < processed.size(); ++i) {
        ASSERT_EQ(subtracted[i], processed[i] - background[i]);
        // Holds because the background does not rise above the data it was made from.
        ASSERT_GE(subtracted[i], 0.0f);
    }
    // The peaks stand on a baseline near 0: a point between them is small, the peak tops are not.
    const Variant pp = p.ProcessedProfile();
    // AngleToIndex counts from 1 and the vector from 0: with a step of 0.01, 15 degrees is index
    // 1001 and element 1000.
    EXPECT_LT(subtracted[static_cast<std::size_t>(p.AngleToIndex(15.0f, pp) - 1)], 5.0f);
    EXPECT_GT(subtracted[static_cast<std::size_t>(p.AngleToIndex(10.0f, pp) - 1)], 350.0f);
    EXPECT_EQ(p.item("Background Profile").array()->lowerBound(), 1);
    EXPECT_EQ(RunLog(), "");
}

TEST_F(PatternProcessing, RamanBackgroundFailuresAreLogged) {
    Pattern p;
    p.fileName("spectrum.spc");
    p.BackgroundRaman();  // no processed profile
    // An infinite point stops the removal; this failure has to be logged with the same line as the
    // missing profile before it.
    p.ProcessedProfile(FloatArray({1, std::numeric_limits<float>::infinity(), 2}));
    p.BackgroundRaman();  // the removal answers 3
    EXPECT_FALSE(p.exists("Background Profile"));
    const std::string line = "Failed to remove Raman background for pattern spectrum.spc";
    EXPECT_EQ(RunLog(), line + "\r\n" + line + "\r\n");
    const std::string errors = ErrorLog();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4);  // two dated entries
    EXPECT_NE(errors.find(line), std::string::npos);
}

TEST_F(PatternProcessing, ResultItemsReplaceTheProcessedProfile) {
    Pattern p;
    p.item("Fourier Transform", FloatArray({9, 8}));
    p.item("Derivative", FloatArray({1, -1}));
    p.FourierProc();
    EXPECT_EQ(Floats(p.ProcessedProfile()), (std::vector<float>{9, 8}));
    // Emptied first, so the values found after the next call can only come from the Derivative
    // item.
    p.ProcessedProfile(Variant::Null());
    p.Derivative(1);
    EXPECT_EQ(Floats(p.ProcessedProfile()), (std::vector<float>{1, -1}));

    Pattern q;
    test::FillPattern(q, 5.0, 40.0, 3501, {{10.0, 1000.0, 0.08}});
    q.Interpolate();
    q.Derivative(1);
    EXPECT_EQ(Floats(q.ProcessedProfile()), Floats(q.item("Derivative")));
    q.Fourier();
    EXPECT_TRUE(q.item("Fourier Transform").isArray());
    EXPECT_TRUE(q.exists("Fourier Amount"));
}

TEST_F(PatternProcessing, DampPatternDampsTheGivenPoints) {
    Pattern p;
    p.ProcessedProfile(FloatArray({1, 2, 3, 4, 5, 6}));
    // The bounds count from 1 and both belong to the range, so 3 and 4 hit the third and fourth
    // values.
    std::int16_t first = 3, last = 4;
    float value = 0.0f;
    p.DampPattern(first, last, value);
    EXPECT_EQ(Floats(p.ProcessedProfile()), (std::vector<float>{1, 2, 3, 0, 0, 6}));
}

TEST(RamanBackground, FollowsTheBaselineUnderPeaks) {
    const std::int32_t n = 2000;
    std::vector<float> spectrum(n), baseline(n);
    std::uint32_t seed = 12345;
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = i / static_cast<double>(n);
        baseline[static_cast<std::size_t>(i)] = static_cast<float>(50.0 + 30.0 * x + 20.0 * x * x);
        double y = baseline[static_cast<std::size_t>(i)];
        // Each peak is 0.005 * 2000 = 10 points wide and 200 high, far above the noise, on a
        // baseline that rises from 50 towards 100.
        for (double c : {0.2, 0.45, 0.7}) y += 200.0 * std::exp(-0.5 * std::pow((x - c) / 0.005, 2));
        // A fixed seed and wrapping 32-bit arithmetic give the same noise on every run. The upper
        // 24 bits divided by 2^24 lie in [0, 1), which the next line shifts and stretches to [-1,
        // 1).
        seed = seed * 1664525u + 1013904223u;
        y += ((seed >> 8) / 16777216.0 - 0.5) * 2.0;  // noise of +-1
        spectrum[static_cast<std::size_t>(i)] = static_cast<float>(y);
    }
    std::vector<float> background(n);
    ASSERT_EQ(RemoveBackground(n, spectrum.data(), background.data(), 80, -0.64f), 0);
    double worst = 0.0;
    // The outer 100 points on each side are left out of the comparison.
    for (std::int32_t i = 100; i < n - 100; ++i) {
        ASSERT_LE(background[static_cast<std::size_t>(i)], spectrum[static_cast<std::size_t>(i)]);
        worst = std::max<double>(worst, std::fabs(background[static_cast<std::size_t>(i)] - baseline[static_cast<std::size_t>(i)]));
    }
    EXPECT_LT(worst, 4.0);  // within a few noise widths, peaks of 200 removed
}

TEST(RamanBackground, RefusesWhatItCannotWorkOn) {
    float in[3] = {1, 2, 3}, out[3] = {};
    // The status tells the causes apart: 1 for no points or no input, 2 for a 0 as fourth
    // argument, 3 for a value that is not finite.
    EXPECT_EQ(RemoveBackground(0, in, out, 80, -0.64f), 1);
    EXPECT_EQ(RemoveBackground(3, nullptr, out, 80, -0.64f), 1);
    EXPECT_EQ(RemoveBackground(3, in, out, 0, -0.64f), 2);
    in[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(RemoveBackground(3, in, out, 80, -0.64f), 3);
    float one = 5.0f, result = 0.0f;
    // A single point is accepted although it has no neighbours, and is its own background.
    EXPECT_EQ(RemoveBackground(1, &one, &result, 80, 0.0f), 0);
    EXPECT_EQ(result, 5.0f);
}
