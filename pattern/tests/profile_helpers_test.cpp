#include "pattern/profile_helpers.h"

#include <gtest/gtest.h>

#include <vector>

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
