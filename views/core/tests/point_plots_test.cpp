/*
 * Runs the regression, score and scree plots on short texts, and the scree plot also on the
 * cluster program's own file. Each text passes through a scene's reader, which fills the items in
 * reading order, and the tests then compare display coordinates, labels and hover texts with
 * values worked out by hand. Display coordinates lie around 0, and each plot scales to them in its
 * own way. A return code of 1 means that the read failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/scripted_prompter.h"
#include "views/core/tests/scene_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

using testing::SceneFromText;
using testing::WindowRecords;

// Group names, title, axis names, then intercept and slope, then their standard errors and the
// correlation. The tests append the point records.
const char* kRegressionHead = "KEYTABLE Alpha Beta\nTITLE Torsion\nphi psi\n1.5 0.25\n0.1 0.02 0.93\n3\n";

TEST(RegressionPlot, BoundsWidenByOnePercentAndHoverShowsDataUnits) {
    WindowRecords w;
    int rc = -1;
    auto s = SceneFromText<COglRegressionScene>(w, std::string(kRegressionHead) + "0 1 1 a\n3.0 7.5 2 b\n100 2 1 c\n", &rc);
    ASSERT_EQ(rc, 0);
    // The low side moves first: 0 - 1% of 100 = -1. The high side then takes 1% of the range
    // already widened, 100 + 1.01 = 101.01, which makes the full range 102.01.
    EXPECT_FLOAT_EQ(s->minX, -1.0f);
    EXPECT_NEAR(s->maxX, 101.01f, 1e-4);
    EXPECT_NEAR(s->order[0]->displayCoords[0], (0 + 1) / 102.01 - 0.5, 1e-6);
    // The first name tells what was hit: 30 for an item, 0 for a legend entry.
    EXPECT_EQ(s->GetHoverText(30, 2), 0);
    EXPECT_EQ(s->hoverText, " b (phi:3.000 psi:7.500) ");
    EXPECT_EQ(s->GetHoverText(0, 2), 0);
    EXPECT_EQ(s->hoverText, " Pattern Beta ");
    EXPECT_EQ(s->equationText, "psi=1.50+0.25*phi; se: a=0.10, b=0.020; correlation=0.930");
    EXPECT_EQ(s->order[1]->size, 2.0f);
    EXPECT_EQ(s->itemCount, 3);
    // The fitted line starts at the left bound: at x = -1 its y is 1.5 - 0.25 = 1.25, which is
    // then scaled like a point.
    EXPECT_NEAR(s->lineStart[1], (1.5 + 0.25 * s->minX - s->minY) / (s->maxY - s->minY) - 0.5, 1e-6);
}

TEST(RegressionPlot, MalformedHeadersOrPointsFailTheRead) {
    WindowRecords w;
    int rc = 0;
    // The slope is not a number here; in the next text the second point lacks a field.
    SceneFromText<COglRegressionScene>(w, "phi psi\n1.5 x\n", &rc);
    EXPECT_EQ(rc, 1);
    SceneFromText<COglRegressionScene>(w, std::string(kRegressionHead) + "0 1 1 a\n3.0 7.5 b\n", &rc);
    EXPECT_EQ(rc, 1);
    // One x for every point: a unit range instead of a division by zero.
    auto s = SceneFromText<COglRegressionScene>(w, std::string(kRegressionHead) + "2 1 1 a\n2 3 1 b\n", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_FLOAT_EQ(s->maxX - s->minX, 1.0f);
    // The unit range is centred on the common value, 1.5 to 2.5, so the points fall in the middle.
    EXPECT_FLOAT_EQ(s->order[0]->displayCoords[0], 0.0f);
}

TEST(ScorePlot, LargeCoordinatesScaleToHalfSmallOnesStay) {
    WindowRecords w;
    auto small = SceneFromText<COglScoreScene>(w, "a 1 1 0.3 -0.2\nb 2 2 -0.3 0.1\n");
    EXPECT_FLOAT_EQ(small->order[0]->displayCoords[0], 0.3f);
    auto large = SceneFromText<COglScoreScene>(w, "a 1 1 1.0 -2.0\nb 2 2 0.5 0.2\n");
    // One factor serves both axes and all points: the largest magnitude, 2.0, must become 0.5, so
    // everything is multiplied by 0.25.
    EXPECT_FLOAT_EQ(large->order[0]->displayCoords[0], 0.25f);
    EXPECT_FLOAT_EQ(large->order[0]->displayCoords[1], -0.5f);
    EXPECT_FLOAT_EQ(large->order[1]->displayCoords[1], 0.05f);
    EXPECT_EQ(large->order[1]->size, 2.0f);
    int rc = 0;
    SceneFromText<COglScoreScene>(w, "a 1 1 0.3\n", &rc);
    EXPECT_EQ(rc, 1);
}

TEST(ScreePlot, ComponentLabelsAndNormalisedValues) {
    EXPECT_EQ(COglScreeScene::ComponentLabels(4), (std::vector<std::string>{"0", "4"}));
    EXPECT_EQ(COglScreeScene::ComponentLabels(10), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
    WindowRecords w;
    auto s = SceneFromText<COglScreeScene>(w, "TITLE Scree plot\nX1 3 4 8.0\nX2 3 4 2.0\nX3 3 7 0.00001234\nX4 3 7 0\n");
    ASSERT_EQ(s->itemCount, 4);
    // Component 1 of 4 stands at 1/4 - 0.5. Heights are relative to the largest value, so 2.0 of
    // 8.0 gives 0.25 - 0.5 = -0.25.
    EXPECT_FLOAT_EQ(s->order[0]->displayCoords[0], -0.25f);
    EXPECT_FLOAT_EQ(s->order[0]->displayCoords[1], 0.5f);
    EXPECT_FLOAT_EQ(s->order[1]->displayCoords[1], -0.25f);
    EXPECT_EQ(s->order[2]->shortText, "0.00001");
    EXPECT_EQ(s->GetHoverText(30, 3), 0);
    EXPECT_EQ(s->hoverText, " X3, Eigenvalue=0.00001 ");
    auto zero = SceneFromText<COglScreeScene>(w, "X1 3 4 0\nX2 3 4 0\n");
    // With all values zero there is no largest value to divide by, and the points rest on the
    // bottom line.
    EXPECT_FLOAT_EQ(zero->order[0]->displayCoords[1], -0.5f);
}

// The axis's ticks stand at whole component numbers one even step apart from 0, a label on a
// tick, at most five steps between two labels; never a short last step before a label (0, 2, 4, 5).
TEST(ScreePlot, TicksAreEvenlySpacedWholeComponentsUnderEveryLabel) {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 10, 13, 14, 25, 31, 35, 36, 51, 60, 100, 137, 1000, 19999}) {
        SCOPED_TRACE(n);
        const std::vector<int> labelled = COglScreeScene::LabelledComponents(n);
        const std::vector<int> ticks = COglScreeScene::TickedComponents(n);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_EQ(ticks.front(), 0);
        const int step = ticks[1] - ticks[0];
        ASSERT_GE(step, 1);
        for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], step) << "tick " << ticks[i];
        EXPECT_LE(ticks.back(), n);
        // Together with the check above, this leaves less than one step between the last tick and
        // the end of the axis.
        EXPECT_GT(ticks.back() + step, n) << "the last step before the axis's end has no tick";
        for (int c : labelled) EXPECT_TRUE(std::find(ticks.begin(), ticks.end(), c) != ticks.end()) << "label " << c;
        if (labelled.size() > 1) {
            EXPECT_LE((labelled[1] - labelled[0]) / step, 5);
        }
    }
    EXPECT_EQ(COglScreeScene::TickedComponents(5), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(COglScreeScene::TickedComponents(14), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(PointPlots, MoreThanTwentyThousandPointsWarnAndKeepTheFirst) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    auto old = SetPrompter(prompter);
    WindowRecords w;
    std::string text;
    text.reserve(20002 * 20);
    char line[64];
    for (int i = 0; i < 20002; ++i) {
        std::snprintf(line, sizeof line, "p%d 1 %d %.4f %.4f\n", i, i % 7, (i % 100) / 250.0, (i % 37) / 100.0);
        text += line;
    }
    auto s = SceneFromText<COglScoreScene>(w, text);
    // The former prompter is put back before the assertions, since a failing ASSERT leaves the
    // test at once and would keep the scripted one installed.
    SetPrompter(old);
    EXPECT_EQ(s->itemCount, 20000);
    // Two records are over the limit, yet the warning comes once.
    ASSERT_EQ(prompter->messages().size(), 1u);
    EXPECT_EQ(prompter->messages()[0], "Too many patterns, extras are ignored");
    EXPECT_EQ(prompter->asked()[0].title, "Warning");
}

TEST(PointPlots, TheEnginesScreeFileReads) {
    const auto folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty()) << "the cluster program made no result folder";
    WindowRecords w;
    COglScreeScene s(&w.view, &w.colours, folder / "scree.dat");
    ASSERT_EQ(s.LoadData(), 0);
    EXPECT_GE(s.itemCount, 5);
    EXPECT_EQ(s.order[0]->label, "X1");
    EXPECT_FLOAT_EQ(s.order[0]->displayCoords[1], 0.5f);  // the largest eigenvalue comes first
}

}  // namespace
}  // namespace trov::views
