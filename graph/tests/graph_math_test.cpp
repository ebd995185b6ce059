// The arithmetic of the graph without a display: tick steps, exponents, label texts, tick
// positions and the point mapping.
#include "graph/graph_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace trov::graph;

TEST(GraphMath, NiceStepRoundsUpToOneTwoFiveOrTen) {
    struct Case { double x, step; };
    const Case cases[] = {{0.37, 0.5}, {2.5, 5}, {0.02, 0.02}, {7, 10}, {5, 5}, {2, 2}, {1, 1},
                          {1.01, 2}, {123, 200}, {0.0049, 0.005}, {0, 1}, {-3, 1}};
    // The tolerance scales with the step, so 0.005 is checked as tightly as 200. Exact 1, 2 and 5
    // stay put, 1.01 goes up to 2 and 123 to 200; zero and negative input give 1.
    for (const Case& c : cases) EXPECT_NEAR(NiceStep(c.x), c.step, 1e-12 * c.step) << c.x;
}

TEST(GraphMath, SafeLog10IsZeroForValuesNotAboveZero) {
    EXPECT_DOUBLE_EQ(SafeLog10(1000), 3);
    EXPECT_DOUBLE_EQ(SafeLog10(0), 0);
    EXPECT_DOUBLE_EQ(SafeLog10(-5), 0);
}

TEST(GraphMath, ExponentsGroupByThousandsForBothAxes) {
    struct Case { double edge; int exponent; };
    const Case cases[] = {{0.8, -3}, {5, 0}, {500, 0}, {999, 0}, {1000, 3}, {50000, 3},
                          {93, 0}, {2e6, 6}, {0.0008, -6}, {0, 0}, {-40, 0}};
    // The exponent is the multiple of three at or below the edge's power of ten: 50000 lies
    // between 10^3 and 10^6 and gives 3, 0.0008 lies below 10^-3 and gives -6. Zero and negative
    // edges give 0.
    for (const Case& c : cases) EXPECT_EQ(AxisExponent(c.edge), c.exponent) << c.edge;
}

TEST(GraphMath, TickLabelsHaveTwoDecimals) {
    EXPECT_EQ(FormatTickLabel(0, 10), "10.00");
    EXPECT_EQ(FormatTickLabel(3, 20000), "20.00");
    EXPECT_EQ(FormatTickLabel(-3, 0.8), "800.00");
    // 0.125 is exact in binary, so this is a true tie and goes to the even digit. The value after
    // it rounds to zero and must not keep its minus sign.
    EXPECT_EQ(FormatTickLabel(0, 0.125), "0.12");
    EXPECT_EQ(FormatTickLabel(0, -0.001), "0.00");
    EXPECT_EQ(FormatTickLabel(0, -2.5), "-2.50");
    EXPECT_EQ(FormatTickLabel(0, 1.5, ','), "1,50");
}

TEST(GraphMath, ExponentCaptions) {
    EXPECT_EQ(ExponentCaption(3), "10^3");
    EXPECT_EQ(ExponentCaption(-3), "10^-3");
    EXPECT_EQ(ExponentCaption(0), "");
}

TEST(GraphMath, FlippedLabelsAreNegatedInTheGeneralFormat) {
    EXPECT_EQ(FlippedLabel("-20.00"), "20");
    EXPECT_EQ(FlippedLabel("12.50"), "-12.5");
    EXPECT_EQ(FlippedLabel("0.00"), "0");
    EXPECT_EQ(FlippedLabel("-0,25", ','), "0,25");
}

TEST(GraphMath, TicksLieAboveTheLowEdgeAndNotAboveTheHighOne) {
    EXPECT_EQ(TickValues(0, 50, 10), (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(TickValues(-55, -5, 10), (std::vector<double>{-50, -40, -30, -20, -10}));
    // Ticks are multiples of the step, not offsets from the low edge: from 3 with step 2 the first
    // is 4, not 5.
    EXPECT_EQ(TickValues(3, 9, 2), (std::vector<double>{4, 6, 8}));
    const std::vector<double> fine = TickValues(0, 0.3, 0.1);
    ASSERT_EQ(fine.size(), 3u);
    EXPECT_NEAR(fine.back(), 0.3, 1e-12);
    // Neighbouring floats near 1e9 are 64 apart, so adding 0.001 would not advance.
    EXPECT_TRUE(TickValues(1e9, 1e9 + 1, 1e-3).empty());  // the step vanishes in single precision
    EXPECT_TRUE(TickValues(0, 1, 0).empty());
    EXPECT_TRUE(TickValues(0, 1, NAN).empty());
    EXPECT_TRUE(TickValues(5, 1, 1).empty());
}

TEST(GraphMath, PointMappingRunsFromStartToEnd) {
    EXPECT_DOUBLE_EQ(SeriesIndexToAngle(5, 55, 100, 1), 5);
    EXPECT_NEAR(SeriesIndexToAngle(5, 55, 100, 100), 55, 1e-12);
    EXPECT_NEAR(SeriesIndexToAngle(5, 55, 101, 51), 30, 1e-12);
    EXPECT_DOUBLE_EQ(SeriesIndexToAngle(5, 55, 1, 1), 5);  // one point lies at start
    EXPECT_EQ(SeriesAngleToIndex(5, 55, 100, 5), 1);
    EXPECT_EQ(SeriesAngleToIndex(5, 55, 100, 55), 100);
    EXPECT_EQ(SeriesAngleToIndex(-5, -55, 100, -55), 100);  // a flipped series
    // Halves go to the even index: 11 points 0..10, x 2.5 is index 3.5.
    EXPECT_EQ(SeriesAngleToIndex(0, 10, 11, 2.5), 4);
    // x 3.5 is index 4.5, which goes down to 4, just as 3.5 went up to 4.
    EXPECT_EQ(SeriesAngleToIndex(0, 10, 11, 3.5), 4);
    for (std::int32_t i = 1; i <= 100; ++i) EXPECT_EQ(SeriesAngleToIndex(5, 55, 100, SeriesIndexToAngle(5, 55, 100, i)), i);
    // Equal ends leave no slope to invert. In the next case the tiny span turns 1e10 into an index
    // far beyond 32 bits.
    EXPECT_THROW(SeriesAngleToIndex(5, 5, 100, 7), GraphError);
    EXPECT_THROW(SeriesAngleToIndex(0, 1e-30, 100000, 1e10), GraphError);
}
