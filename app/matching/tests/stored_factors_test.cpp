// A scan stored as its file gives it ("Scale Factor" 1, 0.02 degree steps) and a survey of the
// same sample stored divided by 10 ("Scale Factor" 0.1, 0.2 degree grid): the peak tests and the
// difference plot take the pair at one x, as they take two scans stored with one factor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "app/core/patterns_at_one_x.h"
#include "app/matching/peak_matching.h"
#include "app/matching/residual.h"
#include "app/matching/tests/matching_test_support.h"

namespace trov::app::test {
namespace stored_factors_test {

using Peaks = std::vector<std::array<float, 3>>;

const Peaks kSample = {{{9.3f, 1.0f, 0.1f}, {14.1f, 0.6f, 0.1f}, {18.7f, 0.8f, 0.12f}, {23.2f, 0.4f, 0.1f},
                        {27.9f, 0.9f, 0.1f}, {33.4f, 0.5f, 0.15f}, {38.8f, 0.7f, 0.1f}}};
const Peaks kOther = {{{7.1f, 0.7f, 0.1f}, {12.5f, 1.0f, 0.1f}, {21.0f, 0.5f, 0.12f}, {30.6f, 0.8f, 0.1f},
                       {36.2f, 0.6f, 0.1f}, {42.0f, 0.9f, 0.1f}}};

// The profile of a scan from 5 to 45 at 0.02 degrees.
std::vector<float> Counts(const Peaks& peaks, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<float> y(2001);
    for (std::size_t k = 0; k < y.size(); ++k) {
        const float x = 5.0f + static_cast<float>(k) * 0.02f;
        float v = 0.05f;
        for (const auto& p : peaks) v += p[1] * std::exp(-0.5f * (x - p[0]) * (x - p[0]) / (p[2] * p[2]));
        y[k] = v + noise(random);
    }
    return y;
}

// The scan as stored (factor 1), or its survey: every tenth point stored divided by 10.
std::unique_ptr<Pattern> Stored(const std::vector<float>& scan, bool survey, bool processed = true) {
    std::vector<float> y;
    for (std::size_t k = 0; k < scan.size(); k += survey ? 10 : 1) y.push_back(scan[k]);
    auto p = std::make_unique<Pattern>();
    p->profile(Singles(y));
    p->StartAngle(survey ? 0.5f : 5.0f);
    p->EndAngle(survey ? 4.5f : 45.0f);
    p->item("Scale Factor", Variant::R4(survey ? 0.1f : 1.0f));
    if (processed) {
        float jump = 0.0f;
        PreprocessPattern(false, *p, 0.05f, false, false, true, 0, 1.0f, jump);
    }
    return p;
}

class StoredFactors : public MatchingTest {};

TEST_F(StoredFactors, APatternsFactorIsThePowerOfTenOfItsScaleFactor) {
    Pattern p;
    EXPECT_EQ(StoredFactor(p), 1.0);
    struct Case { Variant item; double factor; };
    for (const Case& c : {Case{Variant::R4(0.1f), 0.1}, Case{Variant::R8(0.01), 0.01}, Case{Variant::I2(1), 1.0},
                          Case{Variant::R4(0.25f), 1.0}, Case{Variant::Str("x"), 1.0}}) {
        p.item("Scale Factor", c.item);
        EXPECT_EQ(StoredFactor(p), c.factor);
    }
}

// The survey against its own sample's scan is tested as a second scan of that sample is, and
// stands apart from another sample's scan; either way round.
TEST_F(StoredFactors, ThePeakTestsTakeASurveyAtTheScansX) {
    const auto scan = Stored(Counts(kSample, 1), false), again = Stored(Counts(kSample, 2), false);
    const auto survey = Stored(Counts(kSample, 3), true), other = Stored(Counts(kOther, 4), false);
    float p0 = 0, c0 = 0;
    std::int16_t n0 = 0;
    MatchPeaks(*scan, 1, *again, 2, p0, c0, n0);
    ASSERT_GE(n0, 5);
    for (const bool surveyFirst : {true, false}) {
        SCOPED_TRACE(surveyFirst ? "survey first" : "scan first");
        float p = 0, c = 0, po = 0, co = 0;
        std::int16_t n = 0, no = 0;
        if (surveyFirst) MatchPeaks(*survey, 1, *scan, 2, p, c, n);
        else MatchPeaks(*scan, 1, *survey, 2, p, c, n);
        MatchPeaks(*survey, 1, *other, 2, po, co, no);
        EXPECT_GE(n, n0 - 1);
        EXPECT_NEAR(c, c0, 0.15f);
        EXPECT_GT(c, co + 0.2f);
    }
}

// The difference of a scan and its survey, at the scan's x: numpy's difference of the scan and
// the survey interpolated onto the scan's x.
TEST_F(StoredFactors, TheDifferenceOfTwoFactorsStandsAtTheFirstPatternsX) {
    if (!HavePythonModule("numpy")) GTEST_SKIP() << "numpy is needed";
    const std::vector<float> counts = Counts(kSample, 5), copy = Counts(kSample, 6);
    const auto scan = Stored(counts, false, false), survey = Stored(copy, true, false);
    const std::optional<DifferenceData> d = PatternDifference(*scan, *survey, 0.5f);
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->start, 5.0f);
    EXPECT_FLOAT_EQ(d->end, 45.0f);
    ASSERT_EQ(d->values.size(), counts.size());
    TempFolder dir;
    const fs::path input = dir.path() / "in.txt", script = dir.path() / "d.py";
    {
        std::ofstream out(input);
        out.precision(9);
        for (std::size_t k = 0; k < counts.size(); ++k) out << counts[k] << ' ' << (k % 10 == 0 ? copy[k] : 0) << '\n';
        std::ofstream(script) << "import sys, numpy as np\n"
                                 "v = np.loadtxt(sys.argv[1], dtype=np.float32)\n"
                                 "xs = 5 + 0.02 * np.arange(len(v))\n"
                                 "c = v[::10, 1]\n"
                                 "d = v[:, 0].astype(float) - 0.5 * np.interp(xs, xs[::10], c.astype(float))\n"
                                 "print(' '.join(repr(float(x)) for x in d))\n";
    }
    std::istringstream numbers(RunPython(script, input));
    std::vector<double> want;
    for (double v; numbers >> v;) want.push_back(v);
    ASSERT_EQ(want.size(), d->values.size());
    for (std::size_t k = 0; k < want.size(); ++k) ASSERT_NEAR(d->values[k], want[k], 1e-5) << k;
}

}  // namespace stored_factors_test
}  // namespace trov::app::test
