#include "pattern/wavelet_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "pattern/numerics.h"
#include "pattern/processing_exports.h"
#include "pattern/processing_grid.h"
#include "pattern/profile_exports.h"
#include "pattern/tests/processing_fixtures.h"
#include "pattern/tests/python_tool.h"
#include "pattern/wvlt/lib/wxfrm_t.h"

using namespace trov::pattern;
using namespace trov::pattern::testing;
using namespace trov::pattern::wvlt;

namespace {

std::vector<float> RandomSeries(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-50, 50);
    std::vector<float> x(n);
    for (float& v : x) v = u(gen);
    return x;
}

}  // namespace

TEST(Daubechies20, MeetsItsDefinition) {
    const auto& h = Daubechies20();
    EXPECT_NEAR(h[0], 0.026670057901, 1e-12);
    EXPECT_NEAR(h[19], -0.000013264203, 1e-12);
    EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), std::sqrt(2.0), 1e-13);
    // Orthonormal to its even shifts.
    for (int shift = 0; shift < 20; shift += 2) {
        double dot = 0;
        for (int k = 0; k + shift < 20; ++k) dot += h[k] * h[k + shift];
        EXPECT_NEAR(dot, shift == 0 ? 1.0 : 0.0, 1e-13) << shift;
    }
    // Ten vanishing moments of the high-pass filter.
    for (int p = 0; p < 10; ++p) {
        double moment = 0;
        for (int k = 0; k < 20; ++k) moment += (k % 2 ? -1.0 : 1.0) * std::pow(k, p) * h[k];
        EXPECT_NEAR(moment / std::pow(19.0, p), 0.0, 1e-12) << p;
    }
}

TEST(WaveletTransform, AnalysisThenSynthesisReproducesTheSeries) {
    for (std::int32_t n : {2, 4, 16, 64, 1024, 8192}) {
        const std::vector<float> x = RandomSeries(static_cast<std::size_t>(n), static_cast<unsigned>(n));
        std::vector<float> w(x.size()), back(x.size());
        TransformSingle(x.data(), n, Direction::Analysis, Daubechies20Filter(), w.data());
        TransformSingle(w.data(), n, Direction::Synthesis, Daubechies20Filter(), back.data());
        for (std::int32_t i = 0; i < n; ++i) ASSERT_NEAR(back[i], x[i], 1e-5 * 50) << n << " at " << i;
        // In place, the same.
        std::vector<float> same = x;
        TransformSingle(same.data(), n, Direction::Analysis, Daubechies20Filter(), same.data());
        EXPECT_EQ(same, w);
    }
    // Unit-size values give the stated absolute 1e-5.
    std::vector<float> unit(512);
    for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<float>(std::sin(0.05 * i) + 0.3 * std::cos(1.7 * i));
    std::vector<float> w(unit.size());
    TransformSingle(unit.data(), 512, Direction::Analysis, Daubechies20Filter(), w.data());
    TransformSingle(w.data(), 512, Direction::Synthesis, Daubechies20Filter(), w.data());
    for (std::size_t i = 0; i < unit.size(); ++i) EXPECT_NEAR(w[i], unit[i], 1e-5);
    float odd[6] = {};
    EXPECT_THROW(TransformSingle(odd, 6, Direction::Analysis, Daubechies20Filter(), odd), NumericError);
}

TEST(WaveletTransform, LevelsAgreeWithPyWavelets) {
    if (!PythonHas("numpy, pywt")) GTEST_SKIP() << "PyWavelets (python3-pywt) not available under " TROV_PYTHON;
    const std::int32_t n = 256;
    std::vector<float> x(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(100 * std::exp(-0.5 * std::pow((i - 90) / 6.0, 2)) + 0.05 * i + std::sin(0.7 * i));
    std::vector<float> w(x.size());
    TransformSingle(x.data(), n, Direction::Analysis, Daubechies20Filter(), w.data());
    // Our step puts the low-pass window at 2i - 2 and the high-pass one at 2i - 16; PyWavelets'
    // periodization puts both at 2i - 9. So each of our steps equals PyWavelets' step on the
    // input turned by 7 places, with the details turned back and of opposite sign.
    const std::string script =
        "import numpy as np, pywt, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "a = np.array(" + PyList(x.data(), x.size()) + ")\n"
        "details = []\n"
        "while len(a) >= 2:\n"
        "    cA, cD = pywt.dwt(np.roll(a, -7), 'db10', mode='periodization')\n"
        "    details.insert(0, -np.roll(cD, 7))\n"
        "    a = cA\n"
        "out = [a[0]] + [v for d in details for v in d]\n"
        "print(' '.join(repr(float(v)) for v in out))\n";
    const auto ref = RunPython(script);
    ASSERT_TRUE(ref.has_value());
    ASSERT_EQ(ref->size(), static_cast<std::size_t>(n));
    // Every level, coarse to fine, in the layout [smooth, level 1, level 2 ...].
    for (std::int32_t i = 0; i < n; ++i) EXPECT_NEAR(w[i], (*ref)[i], 2e-4 * (1 + std::abs((*ref)[i]))) << i;
}

TEST(SureThreshold, PicksTheSmallestMinimiserOfTheRisk) {
    const float a[] = {1, 1, 1, 1, 10};
    EXPECT_EQ(SureThreshold(a, 5), 1.0f);
    const float b[] = {0, 0, 1, 2, 3};
    EXPECT_EQ(SureThreshold(b, 5), 0.0f);
    const float one[] = {0.5f};
    EXPECT_EQ(SureThreshold(one, 1), 0.5f);  // risk 0.25 - 1 beats the risk 1 at t = 0
    const float zeros[] = {0, 0, 0};
    EXPECT_EQ(SureThreshold(zeros, 3), 0.0f);  // starting risk -3 cannot be beaten
}

TEST(NoiseLevel, UsesTheLowerMedianOfTheFinestLevelAndTheScale) {
    // 1024 values: the finest level holds 512, the 256th smallest absolute value is taken and
    // the scale is (1024 / 8) * 0.75 = 96 per unit factor.
    std::vector<float> c(1024, 0.0f);
    for (int i = 0; i < 512; ++i) c[512 + i] = (i % 2 ? -1.0f : 1.0f) * static_cast<float>(i + 1);
    const float level = NoiseLevelFromFinest(c.data(), 1024, 0.75f);
    EXPECT_NEAR(level, 256 / 0.6745 * 96, 1e-2);
    for (int i = 512; i < 1024; ++i) EXPECT_GE(c[i], 0.0f);  // replaced by absolute values
}

TEST(SureSmooth, PadsAThousandPointsAndStoresTheNoiseLevel) {
    RecordFixture f;
    std::mt19937 gen(1);
    std::normal_distribution<float> noise(0, 2);
    std::vector<float> truth = GaussianProfile(1000, 10, 500, 400, 12), y = truth;
    for (float& v : y) v += noise(gen);
    f.SetProfile(y, 5, 25);
    SureSmooth_Pattern(f.handle(), 1.0f);
    const PatternItem* level = f.Item("Noise Level");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Type(), ItemType::Float);
    // The estimate is 96 times the usual one (sigma = 2): about 192.
    EXPECT_NEAR(level->FloatValue(), 96 * 2, 96 * 2 * 0.2);
    const std::vector<float> smooth = f.FloatArray("Processed Profile");
    ASSERT_EQ(smooth.size(), 1000u);
    double before = 0, after = 0;
    for (int i = 0; i < 1000; ++i) {
        before += std::pow(y[i] - truth[i], 2);
        after += std::pow(smooth[i] - truth[i], 2);
    }
    EXPECT_LT(after, before);
}

TEST(SureSmooth, ZeroProfileAndZeroFactorStoreNoNoiseAndKeepTheProfile) {
    struct Case { std::vector<float> y; float factor; } cases[] = {
        {std::vector<float>(300, 0.0f), 1.0f},
        {GaussianProfile(300, 1, 50, 100, 5), 0.0f},
    };
    for (const Case& k : cases) {
        RecordFixture f;
        f.SetProfile(k.y, 5, 10);
        f.SetItemArray("Processed Profile", k.y);
        SureSmooth_Pattern(f.handle(), k.factor);
        ASSERT_NE(f.Item("Noise Level"), nullptr);
        EXPECT_EQ(f.Item("Noise Level")->FloatValue(), 0.0f);
        EXPECT_EQ(f.FloatArray("Processed Profile"), k.y);
    }
}

TEST(SureSmooth, NegativeOrInvalidFactorSmoothsAsOne) {
    std::vector<float> y = GaussianProfile(500, 3, 80, 200, 8);
    std::mt19937 gen(9);
    std::normal_distribution<float> noise(0, 1);
    for (float& v : y) v += noise(gen);
    std::vector<float> reference;
    for (float factor : {1.0f, -3.0f, std::nanf("")}) {
        RecordFixture f;
        f.SetProfile(y, 5, 15);
        SureSmooth_Pattern(f.handle(), factor);
        const std::vector<float> out = f.FloatArray("Processed Profile");
        ASSERT_EQ(out.size(), y.size());
        if (reference.empty()) reference = out;
        EXPECT_EQ(out, reference) << factor;
    }
}

TEST(SureSmooth, ShortOrMissingProfilesAndHandleZero) {
    SureSmooth_Pattern(0, 1.0f);  // nothing to do, no fault
    RecordFixture empty;
    SureSmooth_Pattern(empty.handle(), 1.0f);
    EXPECT_EQ(empty.Item("Noise Level"), nullptr);
    for (std::size_t n : {1u, 2u, 3u, 5u}) {
        RecordFixture f;
        f.SetProfile(std::vector<float>(n, 4.0f), 1, 2);
        SureSmooth_Pattern(f.handle(), 1.0f);
        EXPECT_NE(f.Item("Noise Level"), nullptr) << n;
    }
}

// One sample's counting noise scanned at the grid's step and at 0.05, the coarse scan read onto
// the grid first as processing does. The reading hides the scan's finest noise; smoothed as
// patterns are before they are compared, its noise is judged where the scan holds it and smoothed
// as much as the fine scan's. The plain smoothing judges it on the grid, as before.
TEST(SureSmooth, AScanCoarserThanTheGridHasItsNoiseJudgedAtItsOwnStepBeforeComparing) {
    const auto truth = [](double x) {
        return 100 + 1800 * std::exp(-0.5 * std::pow((x - 20) / 0.07, 2)) +
               1500 * std::exp(-0.5 * std::pow((x - 45) / 0.07, 2));
    };
    struct Smoothed { float level; double left; };
    const auto smooth = [&](double step, unsigned seed, void (*smoothing)(PatternHandle, float)) {
        std::mt19937 gen(seed);
        std::normal_distribution<float> noise(0, 10);
        const int n = static_cast<int>(std::lround(55 / step)) + 1;
        std::vector<float> y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(truth(5 + i * step)) + noise(gen);
        RecordFixture f;
        f.SetProfile(y, 5, 60);
        Interpolate_Pattern(f.handle());
        smoothing(f.handle(), 1.0f);
        const std::vector<float> out = f.FloatArray("Processed Profile");
        // What noise is left between the peaks, 30 to 40.
        double sum = 0;
        int count = 0;
        for (int r = 1250; r <= 1750 && r < static_cast<int>(out.size()); ++r, ++count)
            sum += std::pow(out[static_cast<std::size_t>(r)] - truth(5 + r / 50.0), 2);
        return Smoothed{f.Item("Noise Level") ? f.Item("Noise Level")->FloatValue() : 0.0f, std::sqrt(sum / count)};
    };
    double fineLeft = 0, coarseLeft = 0, plainLeft = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        const Smoothed fine = smooth(0.02, seed, SureSmoothScan_Pattern);
        const Smoothed coarse = smooth(0.05, seed + 10, SureSmoothScan_Pattern);
        const Smoothed plain = smooth(0.05, seed + 10, SureSmooth_Pattern);
        // A scan on the grid is smoothed alike either way.
        EXPECT_EQ(smooth(0.02, seed, SureSmooth_Pattern).left, fine.left);
        ASSERT_GT(fine.level, 0.0f);
        // The coarse scan's points hold the same noise: it is judged no lower.
        EXPECT_GT(coarse.level, 0.9f * fine.level) << seed;
        EXPECT_LT(plain.level, 0.5f * fine.level) << seed;
        fineLeft += fine.left;
        coarseLeft += coarse.left;
        plainLeft += plain.left;
    }
    // Of noise 10, the fine scans keep about 1.5; the coarse ones no more than half as much
    // again, where the plain smoothing leaves nearly all of it.
    EXPECT_LT(coarseLeft, 1.5 * fineLeft);
    EXPECT_GT(plainLeft, 4 * fineLeft);
}

// A copy of a profile without its first k points (k = 1 to 40, 100, 250) is smoothed as the
// profile is: the transform's blocks stand at whole multiples of their length from x = 0, so the
// copy's points meet the same coefficients, and away from the cut (past the filter's reach and a
// coarse block) every point keeps its value within 20 counts (1.3 % of the tallest peak; 31 to 40
// when the blocks stood from each copy's first point).
TEST(SureSmooth, ACopyWithoutItsFirstPointsIsSmoothedAsTheProfileIs) {
    std::mt19937 gen(4);
    const int n = 2751;  // 5 to 60 at 0.02
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = 5 + 0.02 * i;
        const double mean = 60 + 1500 * std::exp(-0.5 * std::pow((x - 20) / 0.1, 2)) +
                            900 * std::exp(-0.5 * std::pow((x - 41.3) / 0.1, 2));
        y[static_cast<std::size_t>(i)] = static_cast<float>(std::poisson_distribution<int>(mean)(gen));
    }
    const auto smoothed = [](const std::vector<float>& profile, double start, bool anchored = true) {
        RecordFixture f;
        f.SetProfile(profile, static_cast<float>(start), 60.0f);
        if (anchored) StoreFloat(f.record(), kGridAnchorItem, 1.0f);
        SureSmooth_Pattern(f.handle(), 1.0f);
        return f.FloatArray("Processed Profile");
    };
    const std::vector<float> whole = smoothed(y, 5);
    ASSERT_EQ(whole.size(), y.size());
    // A record without the mark, as a database written before holds, keeps its blocks from its
    // first point wherever it starts.
    EXPECT_EQ(smoothed(y, 5, false), smoothed(y, 0, false));
    EXPECT_NE(smoothed(y, 5, false), whole);
    std::vector<int> cuts;
    for (int k = 1; k <= 40; ++k) cuts.push_back(k);
    cuts.push_back(100);
    cuts.push_back(250);
    for (const int k : cuts) {
        const std::vector<float> copy = smoothed(std::vector<float>(y.begin() + k, y.end()), 5 + 0.02 * k);
        ASSERT_EQ(copy.size(), y.size() - static_cast<std::size_t>(k)) << k;
        double worst = 0;
        for (int i = k + 300; i < n; ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(copy[static_cast<std::size_t>(i - k)]) - whole[static_cast<std::size_t>(i)]));
        EXPECT_LT(worst, 20.0) << k;
    }
}
