/*
 * Feeds short texts through the scene loader and checks what the fragment and map scenes make of
 * them. The loader reports through an int and the scenes write to the window records, so both are
 * checked beside the items. The first test is one sequence: each colouring or visibility call
 * starts from the state the previous one left.
 */
#include <gtest/gtest.h>

#include "platform/scripted_prompter.h"
#include "views/core/fragment_scene.h"
#include "views/core/scene_node.h"
#include "views/core/som_scene.h"
#include "views/core/tests/scene_test_support.h"

namespace trov::views {
namespace {

// The second fragment has no CELL line and only one value after CLUS: it keeps the first one's
// cell, and its items still get shape 2 from "CLUS 3 2".
const char* kFragments =
    "TITLE two\n"
    "AT1 :XY 0 0 1\nAT2 :XY 0 0 1\nAT3 :XY 0 0 1\nAT4 :XY 0 0 0\nBO 1 2 1\nBO 2 4 2\nEND\n"
    "first **FRAG**\nCELL 10 10 10 90 90 90\nCLUS 3 2\n"
    "C1 0.1 0.1 0.1 0\nCl2 0.2 0.1 0.1 0\nc3 0.1 0.2 0.1 0\nX4 0.1 0.1 0.2 0\n"
    "second **FRAG**\nCLUS 5\n"
    "C1 0.3 0.1 0.1 0\nCl2 0.4 0.1 0.1 0\nc3 0.3 0.2 0.1 0\nX4 0.3 0.1 0.2 0\n";

TEST(FragmentScene, ItemsGroupsVisibilityAndHover) {
    testing::WindowRecords w;
    w.view.colourBy = 2;
    w.view.showAllAtoms = 0;
    int result = -1;
    auto s = testing::SceneFromText<COglFragmentScene>(w, kFragments, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(s->copies, 2);
    EXPECT_EQ(s->copyStride, 4);
    EXPECT_EQ(s->linkCount, 2u);
    EXPECT_EQ(w.view.linksShown, 2);
    ASSERT_EQ(s->items.size(), 8u);
    EXPECT_EQ(s->items[0]->group, 3);  // cluster
    EXPECT_EQ(s->items[4]->group, 5);
    EXPECT_EQ(s->items[4]->shape, 2);
    EXPECT_FLOAT_EQ(s->items[1]->size, 0.99f);
    // hidden adds 1 for a fragment switched off and 2 for a non-core atom while not all atoms are
    // shown, so this item goes from 2 to 3 and then to 1.
    EXPECT_EQ(s->items[3]->hidden, 2);  // non-core, Show All Atoms off
    EXPECT_EQ(s->items[2]->hidden, 0);

    EXPECT_EQ(s->SetAtomColouring(1), 1);
    EXPECT_EQ(s->items[0]->group, 2);
    EXPECT_EQ(s->items[2]->group, 0);
    EXPECT_EQ(s->SetAtomColouring(3), 0);
    EXPECT_EQ(s->SetAtomColouring(2), 1);
    EXPECT_EQ(s->items[0]->group, 3);

    const std::int32_t list[5] = {0, 1, 0, 0, 0};
    EXPECT_EQ(s->SetVisibleFragments(5, list), 2);
    EXPECT_EQ(s->items[0]->hidden, 1);
    EXPECT_EQ(s->items[3]->hidden, 3);
    EXPECT_EQ(s->items[4]->hidden, 0);
    s->ShowAllAtoms(1);
    EXPECT_EQ(s->items[3]->hidden, 1);
    EXPECT_EQ(s->items[7]->hidden, 0);

    // Items are picked by number from 1, so 6 is items[5], and bonds from 20001; with two bonds,
    // 20003 finds nothing and gives 1.
    EXPECT_EQ(s->GetHoverText(30, 6), 0);
    EXPECT_EQ(s->hoverText, " Cl2 of second  ");  // the name keeps the blank before the marker
    EXPECT_EQ(s->GetHoverText(30, 20002), 0);
    EXPECT_EQ(s->hoverText, " Bond 2, Type=2 ");
    EXPECT_EQ(s->GetHoverText(30, 20003), 1);
    EXPECT_EQ(s->ToggleMode(), 0);
    EXPECT_EQ(s->CopyGroupsFromTree(0, {}), 0);
}

TEST(FragmentScene, NoAtomLineFailsWithItsMessage) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    auto old = SetPrompter(prompter);
    testing::WindowRecords w;
    int result = -1;
    testing::SceneFromText<COglFragmentScene>(w, "TITLE none\nEND\n", &result);
    // Put back before the checks, so that a failing ASSERT cannot leave the scripted prompter to
    // later tests.
    SetPrompter(old);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(prompter->messages().size(), 1u);
    EXPECT_EQ(prompter->messages()[0], "No atom (AT line) read");
}

TEST(SomScene, UnitsChannelsAndHover) {
    testing::WindowRecords w;
    int result = -1;
    auto s = testing::SceneFromText<COglSomScene>(w, "TITLE map\n3 hexa 4 3\n1 2 0.5 a\n0 0 0.1 x\n1 2 0.3 b\n1 2 0.2 c\n", &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(s->items.size(), 12u);
    EXPECT_EQ(s->items[9]->label, "1,2");
    EXPECT_EQ(s->items[9]->shape, 6);
    EXPECT_FLOAT_EQ(s->items[9]->size, 100.0f);
    // Four columns give a step of 0.25, and 0.25 / 100 is this scale, so size 100 comes to one
    // step.
    EXPECT_FLOAT_EQ(w.view.itemScale, 0.0025f);
    EXPECT_EQ(s->Channel(10), (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_TRUE(s->Channel(13).empty());
    EXPECT_TRUE(s->Channel(0).empty());
    EXPECT_EQ(s->GetHoverText(30, 10), 0);
    EXPECT_EQ(s->hoverText, " Members: a,b,c ");
    EXPECT_EQ(s->GetHoverText(30, 13), 1);
    testing::SceneFromText<COglSomScene>(w, "2 rect 200 101\n", &result);
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace trov::views
