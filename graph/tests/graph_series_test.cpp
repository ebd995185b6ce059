// Series records, full-view bounds, visible ranges and drawn lines, without a display.
#include "graph/graph_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace trov;
using namespace trov::graph;

namespace {

Variant Values(const std::vector<float>& v, std::int32_t lowerBound = 1) {
    return Variant::Array(SafeArray::FromValues(VT_R4, v.data(), static_cast<std::int32_t>(v.size()), lowerBound));
}

std::vector<float> Ramp(int n, float from = 0, float step = 1) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = from + step * static_cast<float>(i);
    return v;
}

GraphSeries Series(const std::vector<float>& v, float start, float end, std::int32_t lowerBound = 1) {
    GraphSeries s;
    s.SetValues(Values(v, lowerBound));
    s.StartAngle = start;
    s.EndAngle = end;
    return s;
}

}  // namespace

TEST(GraphSeries, StoresACopyAndItsNumbers) {
    Variant data = Values({1, 2, 3});
    GraphSeries s;
    s.SetValues(data);
    data.array()->at<float>(1) = 100;
    EXPECT_EQ(s.PointCount, 3);
    EXPECT_EQ(*s.Value(1), 1);
    EXPECT_EQ(s.Data.array()->at<float>(1), 1.0f);
    EXPECT_FALSE(s.Value(0));
    EXPECT_FALSE(s.Value(4));

    s.SetValues(Variant::R4(3));  // not an array: no data
    EXPECT_EQ(s.PointCount, 0);
    EXPECT_TRUE(s.Data.isEmpty());

    // A zero-based array counts from 1 to its upper bound: element 0 is never read.
    s.SetValues(Values({9, 1, 2}, 0));
    EXPECT_EQ(s.PointCount, 2);
    EXPECT_EQ(s.FirstStoredIndex(), 1);
    EXPECT_EQ(s.LastStoredIndex(), 2);

    // Variant elements that are not numbers hold no value.
    SafeArray mixed(VT_VARIANT, 3, 1);
    mixed.at<Variant>(1) = Variant::I2(4);
    mixed.at<Variant>(2) = Variant::Str("x");
    mixed.at<Variant>(3) = Variant::Str("2.5");
    s.SetValues(Variant::Array(mixed));
    EXPECT_EQ(*s.Value(1), 4);
    EXPECT_FALSE(s.Value(2));
    EXPECT_EQ(*s.Value(3), 2.5);

    // Infinite values hold no value either, so they cannot stretch the view.
    s.SetValues(Values({1, INFINITY, -INFINITY, NAN, 3}));
    EXPECT_FALSE(s.Value(2));
    EXPECT_FALSE(s.Value(3));
    EXPECT_FALSE(s.Value(4));
    const FullView f = ComputeFullBounds({s});
    EXPECT_EQ(f.bounds.fullYMin, 1);
    EXPECT_EQ(f.bounds.fullYMax, 3);
}

TEST(GraphSeries, PeakIndicesAreRoundedAndCheckedAgainstThePeakList) {
    GraphSeries s;
    const std::vector<double> peaks = {3, 4.5, 7.6};
    s.Peaks = Variant::Array(SafeArray::FromValues(VT_R8, peaks.data(), 3));
    EXPECT_EQ(*s.PeakIndex(1), 3);
    EXPECT_EQ(*s.PeakIndex(2), 4);  // half to even
    EXPECT_EQ(*s.PeakIndex(3), 8);
    EXPECT_FALSE(s.PeakIndex(0));
    EXPECT_FALSE(s.PeakIndex(4));
    s.Peaks = Variant::Null();
    EXPECT_FALSE(s.HasPeakArray());
    EXPECT_EQ(s.PeaksUpperBound(), 0);
}

TEST(GraphSeries, FullBoundsCoverEverySeries) {
    std::vector<GraphSeries> all;
    FullView none = ComputeFullBounds(all);
    EXPECT_EQ(none.view.viewWidth, 0);
    EXPECT_EQ(none.view.viewHeight, 0);
    EXPECT_EQ(none.yFactor, 1);

    all.push_back(Series({1, 5, 2}, 5, 55));
    all.push_back(Series({-3, 0}, 10, 70));
    all.back().Visible = false;  // counted all the same
    const FullView f = ComputeFullBounds(all);
    EXPECT_EQ(f.bounds.fullXMin, 5);
    EXPECT_EQ(f.bounds.fullXMax, 70);
    EXPECT_EQ(f.bounds.fullYMin, -3);
    EXPECT_EQ(f.bounds.fullYMax, 5);
    EXPECT_EQ(f.view.viewLeft, 5);
    EXPECT_EQ(f.view.viewRight, 70);
    EXPECT_EQ(f.view.viewWidth, 65);
    EXPECT_EQ(f.view.viewHeight, 8);
    EXPECT_EQ(f.yFactor, 1);
}

TEST(GraphSeries, YFactorShrinksSpansAboveOneHundredMillion) {
    struct Case { float top; float factor; };
    const Case cases[] = {{2e8f, 0.5f}, {1e8f, 1.0f}, {4e8f, 0.25f}, {5e7f, 1.0f}};
    for (const Case& c : cases) {
        const FullView f = ComputeFullBounds({Series({0, c.top}, 0, 1)});
        EXPECT_FLOAT_EQ(f.yFactor, c.factor) << c.top;
    }
}

TEST(GraphSeries, VisibleRangeIsThePartOfTheSeriesInTheView) {
    const GraphSeries s = Series(Ramp(101), 0, 100);  // point i at x = i - 1
    struct Case { float left, right; bool ok; std::int32_t first, last; };
    const Case cases[] = {
        {-10, 200, true, 1, 101},  // all of it
        {20, 30, true, 21, 31},    // a zoom
        {20.4f, 29.6f, true, 21, 31},
        {150, 200, false, 0, 0},   // right of the series
        {-50, -10, false, 0, 0},   // left of it
    };
    for (const Case& c : cases) {
        const VisibleSpan v = VisibleRange(s, ViewRect::FromEdges(c.left, 1, c.right, 0));
        EXPECT_EQ(v.ok, c.ok) << c.left;
        if (!c.ok) continue;
        EXPECT_EQ(v.first, c.first) << c.left;
        EXPECT_EQ(v.last, c.last) << c.left;
        EXPECT_DOUBLE_EQ(v.x, c.first - 1);
    }
    // A flipped series runs from right to left.
    const GraphSeries flipped = Series(Ramp(101), -0.0f, -100);
    const VisibleSpan v = VisibleRange(flipped, ViewRect::FromEdges(-30, 1, -20, 0));
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.first, 21);
    EXPECT_EQ(v.last, 31);
    EXPECT_FALSE(VisibleRange(GraphSeries(), ViewRect::FromEdges(0, 1, 1, 0)).ok);
}

TEST(GraphSeries, FastDrawEndsSegmentsAtEveryStepOfIndices) {
    // 4,000 points in 400 pixels: step 10, segments end at every tenth index.
    const GraphSeries s = Series(Ramp(4000, 1), 5, 85);
    const std::vector<PathPoint> path = SeriesPath(s, ViewRect::FromEdges(5, 4000, 85, 0), 1, 400, true);
    ASSERT_EQ(path.size(), 401u);
    EXPECT_EQ(path[0].index, 1);
    EXPECT_DOUBLE_EQ(path[0].y, 1);
    for (std::size_t k = 1; k < path.size(); ++k) {
        EXPECT_EQ(path[k].index, static_cast<std::int32_t>(10 * k));
        EXPECT_NEAR(path[k].x, s.IndexToAngle(path[k].index), 1e-9);
    }
    // Each vertex is the mean of the values since the last one: indices 2..10 of values 2..10.
    EXPECT_DOUBLE_EQ(path[1].y, 6);
    EXPECT_DOUBLE_EQ(path[2].y, 15.5);

    EXPECT_EQ(SeriesPath(s, ViewRect::FromEdges(5, 4000, 85, 0), 1, 400, false).size(), 4000u);
    // yFactor scales the drawn values.
    EXPECT_DOUBLE_EQ(SeriesPath(s, ViewRect::FromEdges(5, 4000, 85, 0), 0.5f, 400, false)[3].y, 2);
}

TEST(GraphSeries, OnlyTheVisiblePartIsVisited) {
    const GraphSeries s = Series(Ramp(100001), 0, 100000);
    const std::vector<PathPoint> path = SeriesPath(s, ViewRect::FromEdges(500, 1e6f, 600, 0), 1, 800, false);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().index, 501);
    EXPECT_EQ(path.back().index, 601);
}

TEST(GraphSeries, AZoomOnTwoPointsDrawsFromThePointBeforeToFiveAfter) {
    const GraphSeries s = Series(Ramp(20), 1, 20);  // point i at x = i
    const std::vector<PathPoint> path = SeriesPath(s, ViewRect::FromEdges(9.8f, 100, 11.2f, 0), 1, 400, false);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().index, 9);
    EXPECT_EQ(path.back().index, 16);
    // Never past the data: the widening stops at its edges.
    const std::vector<PathPoint> edge = SeriesPath(s, ViewRect::FromEdges(0.5f, 100, 1.2f, 0), 1, 400, false);
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(edge.front().index, 1);
    EXPECT_EQ(edge.back().index, 6);
}

TEST(GraphSeries, PathsReadOnlyValuesTheSeriesHolds) {
    // Lower bound 3: indices 1 and 2 hold nothing, and the line starts at 3.
    const GraphSeries s = Series({5, 6, 7, 8}, 0, 5, 3);
    const std::vector<PathPoint> path = SeriesPath(s, ViewRect::FromEdges(0, 10, 5, 0), 1, 400, false);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path.front().index, 3);
    EXPECT_DOUBLE_EQ(path.front().y, 5);

    SafeArray holes(VT_VARIANT, 4, 1);
    holes.at<Variant>(1) = Variant::Str("none");
    holes.at<Variant>(2) = Variant::R8(2);
    holes.at<Variant>(3) = Variant();
    holes.at<Variant>(4) = Variant::R8(4);
    GraphSeries h;
    h.SetValues(Variant::Array(holes));
    h.EndAngle = 3;
    const std::vector<PathPoint> p = SeriesPath(h, ViewRect::FromEdges(0, 10, 3, 0), 1, 400, false);
    ASSERT_EQ(p.size(), 2u);  // starts at 2 and passes over the empty element
    EXPECT_EQ(p[0].index, 2);
    EXPECT_EQ(p[1].index, 4);
}
