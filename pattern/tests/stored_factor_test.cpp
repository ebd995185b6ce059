// A scan stored as its file gives it (0.02 degree steps, "Scale Factor" 1) and a survey copy of it
// (every fifth line, stored divided by 10 at 0.2 degree grid steps, "Scale Factor" 0.1) meet at
// one x in every measure of two patterns: their score, rank correlation, Kendall's tau,
// full-profile distance, offset fit and a mixture's shares are those of the copy read onto the
// scan's x. numpy/scipy's measures of the copy interpolated onto the scan's x are the oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "pattern/offset_fit.h"
#include "pattern/pattern_handles.h"
#include "pattern/processing_grid.h"
#include "pattern/quant_svd.h"
#include "pattern/similarity.h"
#include "pattern/similarity_exports.h"
#include "pattern/stored_factor.h"
#include "pattern/tests/similarity_fixtures.h"

namespace trov::pattern {
namespace stored_factor_test {

using test::TestPattern;

constexpr float kFirst = 5.0f, kLast = 45.0f;
constexpr std::int32_t kPoints = 2001;  // 5 .. 45 at 0.02

// Counts of a scan at 0.02 degrees: twelve peaks of sigma 0.1 on a background (60 unless given),
// Poisson noise; the peak positions come from the seed.
std::vector<float> Scan(unsigned seed, unsigned noiseSeed, double background = 60) {
    std::mt19937 peaks(seed), noise(noiseSeed);
    std::uniform_real_distribution<double> at(kFirst + 1, kLast - 1), height(200, 2000);
    std::vector<std::pair<double, double>> list(12);
    for (auto& p : list) p = {at(peaks), height(peaks)};
    std::vector<float> y(kPoints);
    for (std::int32_t k = 0; k < kPoints; ++k) {
        const double x = kFirst + k * 0.02;
        double mean = background;
        for (const auto& [c, h] : list) mean += h * std::exp(-0.5 * (x - c) * (x - c) / 0.01);
        y[k] = static_cast<float>(std::poisson_distribution<int>(mean)(noise));
    }
    return y;
}

// The copy as the loading stores a 0.1 degree survey of the range: every tenth point of the scan
// (the survey's points at the 0.2 degree grid), x divided by 10.
std::vector<float> Survey(const std::vector<float>& scan) {
    std::vector<float> y;
    for (std::size_t k = 0; k < scan.size(); k += 10) y.push_back(scan[k]);
    return y;
}

void Store(TestPattern& p, float start, float end, const std::vector<float>& y, float factor) {
    p.SetRange(start, end);
    p.SetSeries("Processed Profile", y);
    p.Set("Scale Factor", Variant::R4(factor));
}

std::string Numbers(const std::vector<float>& v) { return testing::PyList(v.data(), v.size()); }

// numpy/scipy's measures of the survey interpolated onto the scan's x from x0 to x1 (file x).
std::optional<std::vector<double>> Oracle(const std::vector<float>& scan, const std::vector<float>& survey, double x0,
                                          double x1) {
    std::ostringstream script;
    script << "import numpy as np\nfrom scipy import stats\n"
           << "s = np.array(" << Numbers(scan) << ")\nc = np.array(" << Numbers(survey) << ")\n"
           << "xs = 5 + 0.02 * np.arange(len(s))\nxc = 5 + 0.2 * np.arange(len(c))\n"
           << "keep = (xs >= " << x0 - 1e-9 << ") & (xs <= " << x1 + 1e-9 << ")\n"
           << "a = np.interp(xs, xc, c)[keep].astype(np.float32).astype(float)\nb = s[keep]\n"
           << "m = np.maximum(a, b) > 0\n"
           << "print(np.corrcoef(a, b)[0, 1], stats.spearmanr(a, b)[0], stats.kendalltau(a, b)[0],"
           << " np.mean(np.abs(a - b)[m]))\n";
    return testing::RunPython(script.str());
}

class PairsAtOneX : public ::testing::Test {
protected:
    void SetUp() override {
        scan_ = Scan(7, 70);
        survey_ = Survey(Scan(7, 71));  // the same sample, scanned again quickly
        Store(scanRecord_, kFirst, kLast, scan_, 1.0f);
        Store(surveyRecord_, kFirst / 10, kLast / 10, survey_, 0.1f);
    }
    std::vector<float> scan_, survey_;
    TestPattern scanRecord_, surveyRecord_;
};

TEST_F(PairsAtOneX, ReadsAScaleFactorAsThePowerOfTenItStandsFor) {
    struct Case { double item, factor; };
    for (const Case& c : {Case{1, 1}, Case{0.1f, 0.1}, Case{0.01f, 0.01}, Case{10, 10}, Case{0, 1}, Case{-0.1, 1},
                          Case{0.25, 1}, Case{NAN, 1}})
        EXPECT_DOUBLE_EQ(pattern::StoredFactor(c.item), c.factor) << c.item;
}

// Scores of the pair, either way round and over a limited range (the limits in the first
// pattern's stored x), against numpy's of the copy interpolated onto the scan's x.
TEST_F(PairsAtOneX, APairOfTwoFactorsScoresAsTheCopyReadOntoTheScansX) {
    if (!test::HasScipy()) GTEST_SKIP() << "numpy and scipy are needed under " TROV_PYTHON;
    struct Case { bool surveyFirst; float from, to; double x0, x1; };
    for (const Case& c : {Case{true, 0, 0, 5, 45}, Case{false, 0, 0, 5, 45}, Case{true, 1.0f, 3.0f, 10, 30},
                          Case{false, 10.0f, 30.0f, 10, 30}}) {
        SCOPED_TRACE(::testing::Message() << (c.surveyFirst ? "survey first" : "scan first") << " " << c.x0);
        const auto want = Oracle(scan_, survey_, c.x0, c.x1);
        ASSERT_TRUE(want && want->size() == 4);
        const PatternHandle first = c.surveyFirst ? surveyRecord_.h : scanRecord_.h;
        const PatternHandle second = c.surveyFirst ? scanRecord_.h : surveyRecord_.h;
        float pearson = 0;
        const float rs = c.from == 0 ? Spearman_Match(first, second, &pearson)
                                     : Spearman_Match_range(first, second, 0, &pearson, c.from, c.to);
        EXPECT_NEAR(pearson, (*want)[0], 2e-3);
        EXPECT_NEAR(rs, (*want)[1], 2e-3);
        EXPECT_GT(pearson, 0.9);
        if (c.from == 0) {
            EXPECT_NEAR(Kendall_Match(first, second, nullptr), (*want)[2], 2e-3);
            const PatternSeries a = ComparisonSeries(*RecordOf(first), kRangeMinPoints);
            const PatternSeries b = ComparisonSeries(*RecordOf(second), kRangeMinPoints);
            EXPECT_NEAR(FullProfileDistance(a, b, 0, 0, 1e9f), (*want)[3], 1e-3 * (*want)[3]);
        }
    }
}

// The copy stored at 0.1 fits against the scan as the same copy stored at the scan's factor (its
// points read onto the scan's grid); the fitted offsets stand in the first pattern's stored x.
TEST_F(PairsAtOneX, AnOffsetFitOfTwoFactorsIsTheFitAtOneFactor) {
    // The copy of a scan shifted by 0.06 degrees.
    std::vector<float> shifted(kPoints);
    for (std::int32_t k = 0; k < kPoints; ++k) shifted[k] = scan_[std::min(kPoints - 1, k + 3)];
    const std::vector<float> copy = Survey(shifted);
    OffsetPattern scan, atTenth, atOne;
    scan.y = scan_;
    scan.start = kFirst;
    scan.end = kLast;
    atTenth.y = copy;
    atTenth.start = kFirst / 10;
    atTenth.end = kLast / 10;
    atTenth.factor = 0.1;
    atOne.y = PlaceAtFactor(copy.data(), static_cast<std::int32_t>(copy.size()), 0.1, 1.0);
    atOne.start = kFirst;
    atOne.end = kLast;
    std::vector<OffsetPattern> two{scan, atTenth}, one{scan, atOne};
    const OffsetMatrix m2 = MatchAllOffsets(two, 0.2f, 0.0f, 0.5f, 0.5f, kOffsetSinHalf);
    const OffsetMatrix m1 = MatchAllOffsets(one, 0.2f, 0.0f, 0.5f, 0.5f, kOffsetSinHalf);
    EXPECT_FLOAT_EQ(m2.value[1], m1.value[1]);
    EXPECT_GT(m1.value[1], 0.5f);
    EXPECT_FLOAT_EQ(m2.a0[1], m1.a0[1]);   // the scan's row: its own x
    EXPECT_NEAR(m2.a0[2], m1.a0[2] / 10, 1e-6);  // the copy's row: its x, divided by 10
    EXPECT_NE(m1.a0[1], 0.0f);
    // The single pair's fit, either way round.
    const auto series = [](const OffsetPattern& p) {
        return FitSeries{p.y.data(), static_cast<std::int32_t>(p.y.size()), p.start, p.end, nullptr, {}, p.factor};
    };
    for (bool surveyFirst : {true, false}) {
        const FitSeries a = series(surveyFirst ? atTenth : scan), b = series(surveyFirst ? scan : atTenth);
        const FitSeries a1 = series(surveyFirst ? atOne : scan), b1 = series(surveyFirst ? scan : atOne);
        const OffsetFitResult r2 = OffsetFit(a, b, 0.2f, 0.0f, 0.5f, 0.5f, kOffsetSinHalf);
        const OffsetFitResult r1 = OffsetFit(a1, b1, 0.2f * (surveyFirst ? 10 : 1), 0.0f, 0.5f, 0.5f, kOffsetSinHalf);
        EXPECT_FLOAT_EQ(r2.value, r1.value) << surveyFirst;
        EXPECT_NEAR(r2.a0 * (surveyFirst ? 10 : 1), r1.a0, 1e-5) << surveyFirst;
    }
}

// A mixture's survey copy, stored at 0.1, against references stored at 1: the shares it was mixed
// with, as when the references are stored at its factor.
TEST_F(PairsAtOneX, AMixturesSharesDoNotDependOnItsReferencesFactors) {
    // Profiles as processing leaves them, scaled to about 1 at their highest peaks.
    std::vector<float> a = Scan(7, 80, 0.5), b = Scan(8, 81, 0.5);
    for (float& v : a) v /= 2000;
    for (float& v : b) v /= 2000;
    std::vector<float> mix(kPoints);
    for (std::int32_t k = 0; k < kPoints; ++k) mix[k] = 0.6f * a[k] + 0.4f * b[k];
    QuantPattern sample;
    sample.series = Survey(mix);
    sample.start = kFirst / 10;
    sample.end = kLast / 10;
    sample.factor = 0.1;
    std::vector<QuantPattern> fine(2), coarse(2);
    for (std::size_t r = 0; r < 2; ++r) {
        const std::vector<float>& y = r == 0 ? a : b;
        fine[r].series = y;
        fine[r].start = kFirst;
        fine[r].end = kLast;
        coarse[r].series = Survey(y);
        coarse[r].start = kFirst / 10;
        coarse[r].end = kLast / 10;
        coarse[r].factor = 0.1;
    }
    ReferenceList atOne(fine), atTenth(coarse);
    SvdSettings settings;
    settings.peakFraction = 0.0f;
    const SvdOutcome two = RunSvdAnalysis(sample, sample.start, sample.end, atOne, settings);
    const SvdOutcome one = RunSvdAnalysis(sample, sample.start, sample.end, atTenth, settings);
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_FLOAT_EQ(two.scale[r], one.scale[r]) << r;
        EXPECT_NEAR(two.scale[r], r == 0 ? 0.6 : 0.4, 0.05) << r;
    }
}

// A pattern without points against one stored with another factor: the comparison is the empty
// one, as when both stand at one factor, whichever comes first and whatever the variant; the
// record exports give it too.
TEST_F(PairsAtOneX, AComparisonWithASeriesWithoutPointsOfAnotherFactorIsTheEmptyOne) {
    const PatternSeries scan = ComparisonSeries(*RecordOf(scanRecord_.h), kRangeMinPoints);
    const PatternSeries survey = ComparisonSeries(*RecordOf(surveyRecord_.h), kRangeMinPoints);
    ASSERT_GT(scan.count, 0);
    ASSERT_DOUBLE_EQ(survey.factor, 0.1);
    const float one = 1.0f;
    struct Case { const char* what; const float* y; std::int32_t count; double factor; };
    for (const Case& c : {Case{"no array", nullptr, 0, 1.0}, Case{"no points", &one, 0, 1.0},
                          Case{"no array at 0.01", nullptr, 0, 0.01}, Case{"no points at 10", &one, 0, 10.0},
                          Case{"no points at no factor", &one, 0, NAN}}) {
        PatternSeries empty;
        empty.y = c.y;
        empty.count = c.count;
        empty.start = kFirst;
        empty.end = kLast;
        empty.factor = c.factor;
        for (const PatternSeries& other : {scan, survey}) {
            if (other.factor == c.factor) continue;
            for (const bool emptyFirst : {true, false}) {
                SCOPED_TRACE(::testing::Message() << c.what << " against factor " << other.factor
                                                  << (emptyFirst ? ", first" : ", second"));
                const PatternSeries& a = emptyFirst ? empty : other;
                const PatternSeries& b = emptyFirst ? other : empty;
                for (const SpearmanVariant v : {SpearmanVariant::Plain, SpearmanVariant::Shifted, SpearmanVariant::Range}) {
                    const SpearmanResult r = SpearmanMatch(a, b, v, 2.0f, 0.0f, 1e9f);
                    EXPECT_EQ(r.rs, 0.0f);
                    EXPECT_EQ(r.pearson, 0.0f);
                }
                EXPECT_EQ(FullProfileDistance(a, b, 2.0f, 0.0f, 1e9f), 0.0f);
            }
        }
    }
    // A record without a profile, given the survey's factor or none.
    for (const float factor : {0.0f, 0.01f}) {
        TestPattern bare;
        bare.SetRange(kFirst, kLast);
        if (factor > 0.0f) bare.Set("Scale Factor", Variant::R4(factor));
        for (const bool bareFirst : {true, false}) {
            const PatternHandle first = bareFirst ? bare.h : surveyRecord_.h;
            const PatternHandle second = bareFirst ? surveyRecord_.h : bare.h;
            float pearson = -2.0f;
            EXPECT_EQ(Spearman_Match(first, second, &pearson), 0.0f) << factor << bareFirst;
            EXPECT_EQ(pearson, 0.0f);
            EXPECT_EQ(Spearman_Match_range(first, second, 0, &pearson, 0.0f, 1e9f), 0.0f) << factor << bareFirst;
            EXPECT_EQ(pearson, 0.0f);
        }
    }
}

// Factors whose ratio is no finite number above 0 place no point anywhere; a finite ratio still
// places the series.
TEST(PlaceAtFactor, FactorsWithoutAFiniteRatioPlaceNoPoint) {
    const std::vector<float> y = {1, 2, 3, 4, 5};
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double from, to; std::size_t points; };
    for (const Case& c : {Case{inf, 1.0, 0}, Case{1.0, inf, 0}, Case{inf, inf, 0}, Case{NAN, 1.0, 0},
                          Case{1e300, 1e-300, 0}, Case{1e-300, 1e300, 0}, Case{0.1, 1.0, 41}, Case{1.0, 0.1, 1}}) {
        const std::vector<float> placed = PlaceAtFactor(y.data(), static_cast<std::int32_t>(y.size()), c.from, c.to);
        EXPECT_EQ(placed.size(), c.points) << c.from << " onto " << c.to;
        const SeriesAtFactor read = ReadAtFactor(y.data(), static_cast<std::int32_t>(y.size()), 5.0f, 5.08f, c.from, c.to);
        EXPECT_EQ(read.y.size(), c.points) << c.from << " onto " << c.to;
    }
}

}  // namespace stored_factor_test
}  // namespace trov::pattern

// The bands of steps that share a factor: the steps people measure one kind of x at fall in one.
TEST(ProcessingGrid, StepsOfOneKindOfXShareAFactor) {
    struct Case { double step, factor; } cases[] = {
        {0.01, 10}, {0.02, 10}, {0.05, 1}, {0.1, 1}, {0.2, 1}, {0.25, 1},  // powder (a run keeps 10 at the file's x)
        {0.5, 0.1}, {0.964, 0.1}, {1, 0.1}, {1.928, 0.1}, {2.4, 0.1}, {3.857, 0.1}, {4, 0.1},  // Raman, FTIR
        {8, 0.01}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_NEAR(trov::pattern::FactorForStep(c.step), c.factor, c.factor * 1e-9) << c.step;
    EXPECT_EQ(trov::pattern::GridIndex(5.02), 251);
    EXPECT_EQ(trov::pattern::FramePlace(5.02, 4096), 251);
    EXPECT_EQ(trov::pattern::FramePlace(100.0, 4096), 5000 - 4096);
    EXPECT_EQ(trov::pattern::FramePlace(-0.02, 8), 7);
    EXPECT_EQ(trov::pattern::WindowPhase(52000, 2500), 2000);
    EXPECT_EQ(trov::pattern::WindowPhase(-500, 2500), 2000);
}
