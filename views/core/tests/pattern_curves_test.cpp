/*
 * Feeds small synthetic profiles to the curve store and checks what it derives from them. Adding a
 * curve widens the shared bounds, and the points of every curve are kept scaled to -0.5..0.5 over
 * those bounds, so one addition or replacement moves the others too. Peak indices, shifts, legend,
 * hover texts and picks are then read back from the stored curves.
 */
#include "views/core/pattern_curves.h"

#include <gtest/gtest.h>

#include <vector>

namespace trov::views {
namespace {

// Owns the samples behind an entry. Entry hands out raw pointers into these vectors, so the
// profile must stay alive and unresized while the entry is in use.
struct Profile {
    std::vector<float> y;
    std::vector<float> peaks;
    PatternEntry Entry(float x0, float x1, const char* name = "p", int group = 2) const {
        PatternEntry e;
        e.pointCount = static_cast<std::int32_t>(y.size());
        e.peakCount = static_cast<std::int32_t>(peaks.size());
        e.colourGroup = group;
        e.intensities = y.data();
        e.peakPositions = peaks.data();
        e.xStart = x0;
        e.xEnd = x1;
        e.name = name;
        e.showLegend = 1;
        return e;
    }
};

// Needs n of at least 2, because the step is divided by n - 1.
Profile Ramp(int n, float low, float high) {
    Profile p;
    for (int i = 0; i < n; ++i) p.y.push_back(low + (high - low) * static_cast<float>(i) / static_cast<float>(n - 1));
    return p;
}

TEST(PatternCurves, BoundsWidenAndCurvesMoveWithThem) {
    PatternCurves s;
    const Profile first = Ramp(10, 0, 100);
    ASSERT_EQ(s.AddCurve(1, first.Entry(5, 50)), 0);
    EXPECT_FLOAT_EQ(s.xMin, 5);
    EXPECT_FLOAT_EQ(s.xMax, 50);
    EXPECT_FLOAT_EQ(s.yMin, 0);
    EXPECT_FLOAT_EQ(s.yMax, 100);
    EXPECT_FLOAT_EQ(s.Curve(1)->points[0][0], -0.5f);
    EXPECT_FLOAT_EQ(s.Curve(1)->points[9][1], 0.5f);

    const Profile inside = Ramp(5, 10, 20);
    ASSERT_EQ(s.AddCurve(2, inside.Entry(10, 20)), 0);
    EXPECT_FLOAT_EQ(s.xMax, 50);
    // x = 10 within 5..50 is drawn at (10 - 5) / 45 - 0.5, about -0.389.
    EXPECT_NEAR(s.Curve(2)->points[0][0], 5.0f / 45 - 0.5f, 1e-6);

    const Profile wide = Ramp(5, -10, 150);
    ASSERT_EQ(s.AddCurve(3, wide.Entry(2, 60)), 0);
    EXPECT_FLOAT_EQ(s.xMin, 2);
    EXPECT_FLOAT_EQ(s.xMax, 60);
    EXPECT_FLOAT_EQ(s.yMin, -10);
    EXPECT_FLOAT_EQ(s.yMax, 150);
    // The first curve still starts at x = 5 and y = 0, but over 2..60 and -10..150 that point now
    // sits at 3/58 - 0.5 and 10/160 - 0.5.
    EXPECT_NEAR(s.Curve(1)->points[0][0], 3.0f / 58 - 0.5f, 1e-6);
    EXPECT_NEAR(s.Curve(1)->points[0][1], 10.0f / 160 - 0.5f, 1e-6);
    EXPECT_EQ(s.LastAdded(), 3);

    // Replacing the wide one re-derives the bounds from the rest.
    const Profile narrow = Ramp(5, 30, 40);
    ASSERT_EQ(s.AddCurve(3, narrow.Entry(30, 40)), 0);
    EXPECT_FLOAT_EQ(s.xMin, 5);
    EXPECT_FLOAT_EQ(s.xMax, 50);
    EXPECT_FLOAT_EQ(s.yMin, 0);
    EXPECT_FLOAT_EQ(s.yMax, 100);
    EXPECT_NEAR(s.Curve(1)->points[0][0], -0.5f, 1e-6);
    EXPECT_NEAR(s.Curve(1)->points[9][1], 0.5f, 1e-6);
    EXPECT_EQ(s.CurveCount(), 3);
}

TEST(PatternCurves, RefusalsKeepTheOldCurveAndRemovalKeepsLastBounds) {
    PatternCurves s;
    const Profile p = Ramp(4, 1, 2);
    ASSERT_EQ(s.AddCurve(7, p.Entry(1, 4)), 0);
    const Profile flat{{3, 3, 3}, {}};
    // In turn: a number below 1, one above 20000, an empty x range, a reversed x range, and
    // intensities that are all equal. The last three use number 7, so they also prove that a
    // refused replacement leaves the old curve in place.
    const struct {
        int number;
        PatternEntry entry;
    } refused[] = {{0, p.Entry(1, 4)}, {20001, p.Entry(1, 4)}, {7, p.Entry(4, 4)}, {7, p.Entry(5, 4)}, {7, flat.Entry(1, 4)}};
    for (const auto& r : refused) {
        EXPECT_EQ(s.AddCurve(r.number, r.entry), 1) << r.number;
        ASSERT_NE(s.Curve(7), nullptr);
        EXPECT_FLOAT_EQ(s.xMax, 4);
    }
    EXPECT_EQ(s.RemoveCurve(7, false), 0);
    EXPECT_EQ(s.Curve(7), nullptr);
    EXPECT_EQ(s.CurveCount(), 0);
    EXPECT_FLOAT_EQ(s.xMax, 4);  // the only pattern's bounds stay
    const Profile one{{5}, {}};
    ASSERT_EQ(s.AddCurve(7, one.Entry(1, 9)), 1);  // a constant single point: no intensity range
}

TEST(PatternCurves, PeaksFallOnTheNearestPoint) {
    PatternCurves s;
    Profile p = Ramp(11, 0, 10);
    // The points lie one unit apart at 0..10, so -0.4 rounds to point 0 and 10.4 to point 10,
    // while -1.2 and 10.6 round outside the curve and are dropped.
    p.peaks = {-0.4f, -1.2f, 5.0f, 10.4f, 10.6f};
    ASSERT_EQ(s.AddCurve(1, p.Entry(0, 10)), 0);
    EXPECT_EQ(s.Curve(1)->peaks, (std::vector<std::int32_t>{0, 5, 10}));
    float x = 0, y = 0;
    // Peaks are numbered from 1 among those kept: peak 2 is point 5, and peak 4 does not exist.
    ASSERT_TRUE(s.PickPeak(1, 2, x, y));
    EXPECT_NEAR(x, 5.0f, 1e-5);
    EXPECT_NEAR(y, 5.0f, 1e-5);
    EXPECT_FALSE(s.PickPeak(1, 4, x, y));
    EXPECT_EQ(s.PeakHoverText(1, 2), " Pattern p, Peak 2 ");
}

TEST(PatternCurves, ShiftLegendFlatModeAndColourList) {
    PatternCurves s;
    s.patternShift = 0.5f;
    const Profile p = Ramp(5, 0, 1);
    const char* names[] = {"Pattern S12.raw", "b.x.dat", "c", "Pattern d"};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(s.AddCurve(i + 1, p.Entry(0, 1, names[i], i + 1)), 0);
    // The total shift is divided by the curve count: 0.5 / 4 = 0.125 for each curve after the
    // first, so curve 4 is raised by 0.375.
    EXPECT_FLOAT_EQ(s.ShiftOf(2) - s.ShiftOf(1), 0.125f);
    EXPECT_FLOAT_EQ(s.ShiftOf(4), 0.375f);
    EXPECT_EQ(s.ProfileHoverText(3), " Pattern c, Shifted ");
    EXPECT_EQ(s.ProfileHoverText(1), " Pattern Pattern S12.raw ");
    float x = 0, y = 0;
    ASSERT_TRUE(s.PickProfile(3, 0.0f, 0.25f, x, y));  // 0.25 drawn = 0 before the shift
    EXPECT_NEAR(y, 0.5f, 1e-6);

    auto legend = s.Legend();
    ASSERT_EQ(legend.size(), 4u);
    // The legend drops a leading "Pattern " and the last extension only, so "b.x.dat" keeps its
    // inner dot. The hover text above uses the full name.
    EXPECT_EQ(legend[0].first, "S12");
    EXPECT_EQ(legend[1].first, "b.x");
    EXPECT_EQ(legend[3].first, "d");
    s.flat = true;
    s.SetGroups({{0, 0, ""}, {2, 9, ""}, {0, 5, "Flat"}});
    legend = s.Legend();
    EXPECT_EQ(legend[0].second, 5);
    EXPECT_EQ(legend[1].second, 5);
    EXPECT_EQ(legend[3].second, 4);  // the last added keeps its colour
    // The curve stores its own new colour 9 even though the legend shows the flat colour 5 for it.
    EXPECT_EQ(s.Curve(2)->colourGroup, 9);
    const auto list = s.ItemList();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back().name, "Flat");
    EXPECT_EQ(list.back().group, 5);

    for (int i = 5; i <= 20; ++i) ASSERT_EQ(s.AddCurve(i, p.Entry(0, 1)), 0);
    // The legend stops at 15 entries although 20 curves are loaded.
    EXPECT_EQ(s.Legend().size(), 15u);
}

}  // namespace
}  // namespace trov::views
