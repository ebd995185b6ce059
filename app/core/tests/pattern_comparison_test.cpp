/*
 * Tests the calculations that compare patterns or prepare them for quantification: rank
 * correlation, the Kolmogorov-Smirnov test, peak pairing, weight fraction inputs, absorption and
 * the sendpats run. The fixture supplies two synthetic patterns on the same grid with no peak in
 * common, so a pattern against itself gives the perfect score and against the other a lower one.
 * Several methods return one value and hand the others back through reference arguments, and the
 * tests check both.
 */
#include <gtest/gtest.h>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "core_test_support.h"
#include "pattern_fixtures.h"

using namespace trov;
using namespace trov::app;
namespace fs = std::filesystem;

namespace {

Variant Peaks(std::initializer_list<std::int32_t> indices) {
    const std::vector<std::int32_t> v(indices);
    return Variant::Array(SafeArray::FromValues(VT_I4, v.data(), static_cast<std::int32_t>(v.size())));
}

// The map must hold an array, since its pointer is used unchecked. When there are no peaks to pair
// it is null, which the tests check with isNull instead.
std::vector<std::int16_t> Map(const Variant& map) {
    const SafeArray* a = map.array();
    return std::vector<std::int16_t>(a->data<std::int16_t>(), a->data<std::int16_t>() + a->count());
}

class PatternComparison : public trov::app::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Tests change Prefs() and do not restore it, one of them leaving DataResolution at 0, so
        // the preferences are loaded again before each test.
        LoadPreferences();
        SetRunLogFile(RunLogFileIn(Home().string()));
        SetErrorLogFile(ErrorLogFileIn(Home().string()));
        // 3501 points from 5 to 40 make a step of 35 / 3500 = 0.01.
        trov::app::test::FillPattern(a_, 5.0, 40.0, 3501, {{10.0, 1000.0, 0.08}, {20.0, 500.0, 0.08}});
        trov::app::test::FillPattern(b_, 5.0, 40.0, 3501, {{15.0, 900.0, 0.08}, {30.0, 700.0, 0.08}});
        a_.Interpolate();
        b_.Interpolate();
    }
    Pattern a_, b_;
};

}  // namespace

TEST_F(PatternComparison, SpearmanOfAPatternWithItself) {
    Pattern same;
    same.Copy(a_);
    Variant pearson;
    EXPECT_FLOAT_EQ(a_.spearman(same, pearson), 1.0f);
    ASSERT_EQ(pearson.vt(), VT_R4);
    EXPECT_FLOAT_EQ(pearson.r4(), 1.0f);
    EXPECT_FLOAT_EQ(a_.spearman(same), 1.0f);
    EXPECT_LT(a_.spearman(b_), 1.0f);
    EXPECT_FLOAT_EQ(a_.Spearman_nice(same.mHandle()), 1.0f);
    // A handle of 0 names no pattern and gives 0 instead of failing.
    EXPECT_EQ(a_.Spearman_nice(0, pearson), 0.0f);

    // The range from 8 to 25 takes in both peaks of a_, at 10 and 20.
    float shift = 0.0f, from = 8.0f, to = 25.0f;
    Variant rangePearson;
    EXPECT_FLOAT_EQ(a_.Spearman_range(same, shift, from, to, rangePearson), 1.0f);
    EXPECT_EQ(rangePearson.vt(), VT_R4);
    Variant shiftedPearson;
    EXPECT_FLOAT_EQ(a_.Spearman2(same, shift, shiftedPearson), 1.0f);
    EXPECT_FLOAT_EQ(a_.Spearman2(same, shift), 1.0f);
}

TEST_F(PatternComparison, KolmogorovSmirnovOfTwoRanges) {
    // Starting from -5, a value none of these statistics can take, shows that the call really
    // wrote its results.
    float d = -5, probability = -5, pearson = -5;
    a_.KolSmir_OnePeak(a_, 100, 200, 100, 200, d, probability, pearson);
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_FLOAT_EQ(probability, 1.0f);
    a_.KolSmir_OnePeak(b_, 200, 300, 400, 500, d, probability, pearson);
    EXPECT_GT(d, 0.0f);
}

TEST_F(PatternComparison, WeightFractionsNeedThreePositiveNumbers) {
    Pattern p;
    EXPECT_FALSE(p.checkWT());
    p.item("cell_vol", Variant::R4(113.0f));
    p.item("form_mass", Variant::R4(60.1f));
    p.item("absCoeff", Variant::R4(97.0f));  // another item than "abscoeff"
    EXPECT_FALSE(p.checkWT());
    // A number held as text counts as well.
    p.item("abscoeff", Variant::Str(BStr("97.5")));
    EXPECT_TRUE(p.checkWT());
    p.item("cell_vol", Variant::R4(0.0f));
    EXPECT_FALSE(p.checkWT());
    // Text that is not a number makes the check false; it does not throw.
    p.item("cell_vol", Variant::Str(BStr("big")));
    EXPECT_FALSE(p.checkWT());
}

TEST_F(PatternComparison, ChiSquareAnswersTheExportsValue) {
    Variant values = trov::app::test::FloatArray({0.1f, -0.2f, 0.05f, 0.0f, 0.3f, -0.1f, 0.2f, 0.1f, -0.05f, 0.0f, 0.1f});
    std::int32_t n = 11;
    float probability = -1.0f;
    // The return value is -1 even when the calculation succeeds; the result to use is the
    // probability, which starts at -1 and must have been set.
    EXPECT_EQ(a_.ch_sq_0(values, n, probability), -1.0f);
    EXPECT_GE(probability, 0.0f);
}

TEST_F(PatternComparison, AbsorptionCoefficientOfQuartz) {
    if (!fs::exists(Prefs().dbpath)) GTEST_SKIP() << "element table not found: " << Prefs().dbpath;
    float radiation = 0, z = 3, density = 0, a = 4.913f, b = 4.913f, c = 5.405f, alpha = 90, beta = 90, gamma = 120;
    float volume = 0, mass = 0;
    std::string formula = "Si O2 |";
    // Density, volume and mass are filled in by the call. The hexagonal cell gives 4.913 * 4.913 *
    // 5.405 * sin 120 = 113.0, and three formula units of 60.08 in it give a density of 2.65.
    const float mu = a_.calc_absCoeff(radiation, z, density, a, b, c, alpha, beta, gamma, formula, volume, mass);
    EXPECT_NEAR(density, 2.65f, 0.01f);
    EXPECT_NEAR(volume, 113.0f, 0.1f);
    EXPECT_NEAR(mass, 60.08f, 0.05f);
    EXPECT_NEAR(mu / density, 35.0f, 2.0f);  // mass absorption of quartz for copper K-alpha, cm2/g
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(PatternComparison, PeaksPairGreedilyWithinTheTolerance) {
    // At 4 points per unit the positions are exact: index k stands at k / 4 + start.
    Prefs().DataResolution = 4.0f;
    Pattern self, other;
    self.StartAngle(10.0f);
    other.StartAngle(10.0f);
    std::int16_t matched = -1, unmatched = -1;
    Variant map;

    self.peaks(Peaks({8}));            // 12.0
    other.peaks(Peaks({9, 10, 7}));    // 12.25 (pairs), 12.5 (exactly the tolerance), 11.75 (as near as the first)
    self.GetCorrespondingPeaks(other, 0.5f, matched, unmatched, map);
    // The map has an entry for each of the other pattern's three peaks, -1 meaning unpaired. The
    // counts concern this pattern's peaks: its single one is paired, so unmatched is 0 despite the
    // two -1 entries.
    EXPECT_EQ(Map(map), (std::vector<std::int16_t>{1, -1, -1}));
    EXPECT_EQ(map.array()->lowerBound(), 1);
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(unmatched, 0);

    other.peaks(Peaks({10}));  // 12.5: exactly the tolerance away does not pair
    self.GetCorrespondingPeaks(other, 0.5f, matched, unmatched, map);
    EXPECT_EQ(Map(map), (std::vector<std::int16_t>{-1}));
    EXPECT_EQ(unmatched, 1);

    // Two peaks of this pattern nearest the same one: the first takes it, the second the next free one.
    self.peaks(Peaks({8, 9}));     // 12.0, 12.25
    other.peaks(Peaks({9, 11}));   // 12.25, 12.75
    // The peak at 12.25 coincides with one of the other pattern, but 12.0 came first and took it.
    // Pairs are not revised, so it gets 12.75, which is 0.5 away and within 0.6.
    self.GetCorrespondingPeaks(other, 0.6f, matched, unmatched, map);
    EXPECT_EQ(Map(map), (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(matched, 2);
    other.peaks(Peaks({9, 13}));   // 12.25, 13.25: the second is too far for 12.25
    self.GetCorrespondingPeaks(other, 0.6f, matched, unmatched, map);
    EXPECT_EQ(Map(map), (std::vector<std::int16_t>{1, -1}));
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(unmatched, 1);

    Pattern none;
    self.GetCorrespondingPeaks(none, 0.5f, matched, unmatched, map);
    // With no peaks on the other side nothing is counted, not even this pattern's two peaks as
    // unmatched.
    EXPECT_TRUE(map.isNull());
    EXPECT_EQ(matched, 0);
    EXPECT_EQ(unmatched, 0);

    // Positions are indices divided by the resolution, so 0 has to be reported as an error.
    Prefs().DataResolution = 0.0f;
    EXPECT_THROW(self.GetCorrespondingPeaks(other, 0.5f, matched, unmatched, map), ConversionError);
}

TEST_F(PatternComparison, SendpatsTakesTheSampleRangeAndTheRunLog) {
    DataArchive db;
    ASSERT_EQ(db.NewFile((Home() / "mixture.par").string()), 0);
    Pattern sample;
    // The sample is a mixture of 0.6 of a_ and 0.4 of b_: 600 of 1000 and 300 of 500, 360 of 900
    // and 280 of 700.
    trov::app::test::FillPattern(sample, 5.0, 40.0, 3501,
                      {{10.0, 600.0, 0.08}, {20.0, 300.0, 0.08}, {15.0, 360.0, 0.08}, {30.0, 280.0, 0.08}});
    sample.Interpolate();
    ASSERT_EQ(db.AddPattern(sample, "sample"), 0);
    ASSERT_EQ(db.AddPattern(a_, "A"), 0);
    ASSERT_EQ(db.AddPattern(b_, "B"), 0);

    Prefs().ZTuseQuantRegression = 0;
    // A range of 0 to 0 asks for the sample's own, which is written back as 5 to 40.
    float from = 0.0f, to = 0.0f;
    std::string log = "own.log";
    const std::int32_t code = a_.sendpats(sample, 1, db, from, to, 6, 0, 1e-5f, 0.1f, 1, 0, log);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(from, 5.0f);
    EXPECT_EQ(to, 40.0f);
    EXPECT_EQ(log, "own.log");
    // Patterns are numbered from 1 in the order they were added, so 2 is A. The result is stored
    // with the archive's pattern.
    auto reference = db.GetPattern(2);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->exists("SVDresult"));

    Prefs().ZTuseQuantRegression = 1;
    Prefs().AutoRegressWriteLog = 1;
    // The first call overwrote both ends, so they are set again. A range that is given stays as it
    // is.
    from = 8.0f;
    to = 35.0f;
    a_.sendpats(sample, 1, db, from, to, 6, 0, 1e-5f, 0.1f, 1, 0, log);
    // With regression and its log switched on, the caller's own.log is replaced by the path of the
    // run log.
    EXPECT_EQ(log, RunLogFile());
    EXPECT_EQ(from, 8.0f);
    EXPECT_EQ(to, 35.0f);
}
