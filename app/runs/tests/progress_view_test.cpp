/*
 * Checks the request that the progress plot is drawn from and the run window's resize arithmetic,
 * both as plain values without a window. The first test fills patterns in memory and reads back
 * angle, caption and intensities; the second derives each layout from the same start layout.
 */
#include "app/runs/progress_view.h"

#include <gtest/gtest.h>

#include "app/core/tests/pattern_fixtures.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

using ProgressViewTest = RunsTest;

TEST_F(ProgressViewTest, ScaleFactorCaptionAndProfile) {
    struct Case {
        bool hasScale;
        float scale;
        float end;
    };
    // The end angle 40 is divided by the factor only in range: 2 gives 20 and 100 gives 0.4, while
    // 200, 0 or no factor leave 40.
    const Case cases[] = {{false, 0, 40}, {true, 2, 20}, {true, 200, 40}, {true, 0, 40}, {true, 100, 0.4f}};
    for (const Case& c : cases) {
        Pattern p;
        p.StartAngle(10.0f);
        p.EndAngle(40.0f);
        p.profile(FloatArray({1, 2, 3}));
        if (c.hasScale) p.item("Scale Factor", Variant::R4(c.scale));
        const ProgressPatternRequest r = MakeProgressPatternRequest(p, 7);
        EXPECT_FLOAT_EQ(r.xEnd, c.end) << c.scale;
        EXPECT_EQ(r.caption, "7");
        EXPECT_EQ(r.intensities, (std::vector<float>{1, 2, 3}));
    }
    Pattern named;
    named.fileName("/data/s01.raw");
    named.profile(FloatArray({1, 2}));
    // Once a processed profile is present it is taken instead of the raw one.
    named.ProcessedProfile(FloatArray({0.5f, 1.0f}));
    const ProgressPatternRequest r = MakeProgressPatternRequest(named, 1);
    EXPECT_EQ(r.caption, "s01.raw");
    EXPECT_EQ(r.intensities, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(ProgressViewTest, ResizeOnlyAboveTheThresholds) {
    const RunWindowLayout start{8000, 8000, 1200, 5000, 3000, 4000, 4000, 3000};
    const RunWindowLayout same = ResizedRunWindowLayout(start, 12000, 9000);
    EXPECT_EQ(same.frameWidth, 8000);
    EXPECT_EQ(same.graphHeight, 3000);
    // Height alone is not enough: 12000 exceeds the 11000 accepted below, yet a width of 13000
    // still changes nothing.
    EXPECT_EQ(ResizedRunWindowLayout(start, 13000, 12000).frameWidth, 8000);
    const RunWindowLayout big = ResizedRunWindowLayout(start, 15000, 11000);
    EXPECT_EQ(big.progressWidth, 14640);
    EXPECT_EQ(big.frameWidth, 14640);
    EXPECT_EQ(big.graphWidth, 14640 - 3360);
    EXPECT_EQ(big.frameHeight, 11000 - 1660);
    EXPECT_EQ(big.logHeight, 11000 - 1660 - 360);
    EXPECT_EQ(big.graphHeight, 11000 - 1660 - 820);
}

}  // namespace
}  // namespace trov::app::test
