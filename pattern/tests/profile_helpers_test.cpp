#include "pattern/profile_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pattern/tests/python_tool.h"

using namespace trov::pattern;

TEST(ProfileHelpers, NextPowerOfTwo) {
    const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}};
    for (auto [n, p] : cases) EXPECT_EQ(NextPowerOfTwo(n), p) << n;
}

TEST(ProfileHelpers, InterpolateLinear) {
    EXPECT_FLOAT_EQ(InterpolateLinear(0.5f, 0, 0, 1, 10), 5);
    EXPECT_FLOAT_EQ(InterpolateLinear(3, 1, 4, 1, 8), 4);   // x2 = x1
    EXPECT_FLOAT_EQ(InterpolateLinear(3, 1, 4, 2, 4), 4);   // y2 = y1
    EXPECT_FLOAT_EQ(InterpolateLinear(-1, 0, 0, 1, 10), -10);
}

TEST(ProfileHelpers, ResampleXYLinearTakesThePairAtOrAboveEachGridPoint) {
    const float x[] = {0, 1, 2, 3}, y[] = {0, 10, 20, 30};
    float out[2];
    ResampleXYLinear(x, y, 4, out, 2, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[1], 15);

    // n points onto n grid points: the last grid points would need points past the data.
    float all[4];
    ResampleXYLinear(x, y, 4, all, 4, 0.25f, 1.0f);
    EXPECT_FLOAT_EQ(all[0], 2.5f);
    EXPECT_FLOAT_EQ(all[3], 32.5f);  // the line through the last two points

    const float one[] = {1}, oneY[] = {7};
    float single[3];
    ResampleXYLinear(one, oneY, 1, single, 3, 0, 1);
    EXPECT_EQ(single[2], 7);
}

TEST(ProfileHelpers, ResampleByPolynomialIsExactForLowDegrees) {
    std::vector<float> y(100);
    for (int i = 0; i < 100; ++i) y[i] = 0.5f * i * i - 3.0f * i + 2.0f;
    std::vector<float> out(250);
    ResampleByPolynomial(y.data(), 100, out.data(), 250, 5);
    for (int r = 0; r < 250; ++r) {
        const double x = r * 100.0 / 250.0;
        EXPECT_NEAR(out[r], 0.5 * x * x - 3.0 * x + 2.0, 1e-2) << r;
    }
    // Fewer points than the window: a lower degree through all of them.
    const float three[] = {1, 2, 3};
    float six[6];
    ResampleByPolynomial(three, 3, six, 6, 5);
    EXPECT_FLOAT_EQ(six[1], 1.5f);
    EXPECT_FLOAT_EQ(six[5], 3.5f);
}

// The value a single holds is the one numpy writes for the float32 (its shortest repr), read in
// double precision.
TEST(ProfileHelpers, HeldValueIsTheDecimalNumpyWritesForTheSingle) {
    if (!trov::pattern::testing::PythonHas("numpy")) GTEST_SKIP() << "numpy is missing";
    std::mt19937 random(3);
    std::vector<float> values = {59.98f, 5.04f, 0.1f, 14.5f, 5.998f, 1000.29f, 125.0f, -3.17f, 1e-7f, 3e7f};
    std::uniform_real_distribution<double> angle(0, 180), tiny(0, 1);
    for (int k = 0; k < 200; ++k) values.push_back(static_cast<float>(std::round(angle(random) * 100) / 100));
    for (int k = 0; k < 100; ++k) values.push_back(static_cast<float>(angle(random) * tiny(random)));
    const auto numpy = trov::pattern::testing::RunPython(
        "import numpy as np\nfor v in np.array(" + trov::pattern::testing::PyList(values.data(), values.size()) +
        ", dtype=np.float32): print(repr(float(str(v))))\n");
    ASSERT_TRUE(numpy.has_value());
    ASSERT_EQ(numpy->size(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(HeldValue(values[k]), (*numpy)[k]) << values[k];
}

TEST(ProfileHelpers, WholePointsRoundsOnlyTheArithmeticsOwnError) {
    EXPECT_EQ(WholePoints((59.98 - 5.0) * 50), 2749);  // 2748.9999999999995 in double
    EXPECT_EQ(WholePoints(2749.5), 2749);
    EXPECT_EQ(WholePoints(2749.9999), 2749);
    EXPECT_EQ(WholePoints(-1.9999999999999), -2);
    EXPECT_EQ(WholePoints(-1.5), -1);
}

// A scan whose step is not the grid's is read at start + r / 50 for every r, as scipy's cubic
// spline of its points gives it there (the five-point polynomial follows a smooth profile as
// closely); one already on the grid keeps its points.
TEST(ProfileHelpers, ResamplingAtAStepPutsEveryPointWhereScipyPutsIt) {
    if (!trov::pattern::testing::PythonHas("numpy, scipy")) GTEST_SKIP() << "scipy is missing";
    const int n = 1101;  // 5 to 60 at 0.05
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i) {
        const double x = 5 + 0.05 * i;
        y[i] = static_cast<float>(100 + 2000 * std::exp(-0.5 * std::pow((x - 20) / 0.3, 2)) +
                                  800 * std::exp(-0.5 * std::pow((x - 58) / 0.3, 2)));
    }
    const double step = 1100.0 / (55.0 * 50.0);  // source points per grid point
    const int m = static_cast<int>(WholePoints(n / step));
    EXPECT_EQ(m, 2752);
    std::vector<float> out(m);
    ResampleByPolynomialAtStep(y.data(), n, out.data(), m, step, 5);
    const auto scipy = trov::pattern::testing::RunPython(
        "import numpy as np\nfrom scipy.interpolate import CubicSpline\n"
        "y = np.array(" + trov::pattern::testing::PyList(y.data(), y.size()) + ")\n"
        "x = 5 + 0.05 * np.arange(len(y))\n"
        "g = 5 + np.arange(2750) / 50.0\n"
        "for v in CubicSpline(x, y)(g): print(repr(float(v)))\n");
    ASSERT_TRUE(scipy.has_value());
    ASSERT_EQ(scipy->size(), 2750u);
    for (int r = 0; r < 2750; ++r) EXPECT_NEAR(out[r], (*scipy)[r], 2.0) << r;
}
