/*
 * Loads coordinate files and short texts into the parallel-axes scene and checks the records, the
 * axes and the panning that result. Each coordinate of a record gets one axis, and the first
 * record settles how many a record must have. The scenes work on the view and colour records in
 * WindowRecords, which the tests set and read directly.
 */
#include "views/core/pcg_scene.h"

#include <gtest/gtest.h>

#include "platform/scripted_prompter.h"
#include "views/core/scene_node.h"
#include "views/core/tests/scene_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

TEST(PcgScene, EngineCoordinateFilesGiveTheirAxes) {
    const auto folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty());
    const struct {
        const char* file;
        int axes;
    } cases[] = {{"mmds.dat", 6}, {"pca.dat", 3}, {"mst.dat", 6}};
    for (const auto& c : cases) {
        testing::WindowRecords w;
        int result = -1;
        auto scene = testing::SceneFromText<COglPcgScene>(w, testing::ReadWholeFile(folder / c.file), &result);
        ASSERT_EQ(result, 0) << c.file;
        EXPECT_EQ(scene->AxisCount(), c.axes) << c.file;
        EXPECT_EQ(scene->itemCount, 24) << c.file;  // mst.dat stops at its link table
        for (int k = 0; k < c.axes; ++k) {
            // The axes are spread evenly from -0.5 to 0.5; six of them stand 0.2 apart.
            EXPECT_NEAR(scene->AxisHeight(k), -0.5 + k / double(c.axes - 1), 1e-12);
            EXPECT_EQ(COglPcgScene::AxisLabel(k), "X" + std::to_string(k + 1));
        }
        EXPECT_EQ(scene->items[0]->label, "P1");
        EXPECT_EQ(scene->items[0]->group, 7);
        EXPECT_EQ(scene->items[0]->shape, 0);
    }
}

TEST(PcgScene, RecordsScalingAndEnds) {
    testing::WindowRecords w;
    int result = -1;
    // One coordinate: a single axis at the bottom.
    auto one = testing::SceneFromText<COglPcgScene>(w, "a 1 -3 9 0.2\nb 1 2 2 -0.1\n", &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(one->AxisCount(), 1);
    EXPECT_DOUBLE_EQ(one->AxisHeight(0), -0.5);
    // The sign of the group field is dropped, so -3 is read as group 3.
    EXPECT_EQ(one->items[0]->group, 3);
    EXPECT_EQ(one->items[0]->shape, 0);  // 9 is outside 1..7
    // Shapes count from 1 in the text and from 0 in the item, so 2 becomes 1.
    EXPECT_EQ(one->items[1]->shape, 1);

    // The fit line is skipped; coordinates up to 2.0 are divided by 4; a longer record ends reading.
    auto scaled = testing::SceneFromText<COglPcgScene>(w, " 0.9\na 1 1 1 2.0 -1.0 0.4\nb 1 1 1 0.2 0.1 0.0\nc 1 1 1 1 1 1 1\nd 1 1 1 0 0 0\n", &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(scaled->itemCount, 2);
    EXPECT_FLOAT_EQ(scaled->items[0]->dataCoords[0], 0.5f);
    EXPECT_FLOAT_EQ(scaled->items[0]->dataCoords[1], -0.25f);
    EXPECT_FLOAT_EQ(scaled->items[0]->displayCoords[2], 0.1f);

    // No usable record in any of these: an empty text, a title alone, a record without
    // coordinates, and a fit line alone.
    for (const char* bad : {"", "TITLE t\n", "a 1 1 1\n", " 0.5\n"}) {
        testing::SceneFromText<COglPcgScene>(w, bad, &result);
        EXPECT_EQ(result, 1) << bad;
    }
}

TEST(PcgScene, CentreSelectionPansToTheSelectedMean) {
    testing::WindowRecords w;
    w.colours.referenceAspect = 2.0f;
    auto scene = testing::SceneFromText<COglPcgScene>(w, "a 1 1 1 0.1 0.3\nb 1 1 1 0.0 0.0\nc 1 1 1 0.4 0.4\n");
    w.view.panX = 0.7f;
    w.view.panY = 0.3f;
    // With nothing selected the pan stays where it was.
    EXPECT_EQ(scene->CentreSelection(), 1);
    EXPECT_FLOAT_EQ(w.view.panX, 0.7f);
    // The mean runs over all coordinates of both selected items: (0.1 + 0.3 + 0 + 0) / 4 = 0.1.
    // Item c is not selected and does not count. Only the horizontal pan follows the mean.
    scene->items[0]->selected = 1;
    scene->items[1]->selected = 1;
    EXPECT_EQ(scene->CentreSelection(), 1);
    EXPECT_FLOAT_EQ(w.view.panX, -0.2f);  // mean 0.1, stretch 2
    EXPECT_FLOAT_EQ(w.view.panY, 0.3f);
}

}  // namespace
}  // namespace trov::views
