/*
 * Drives the logic that the scenes share, mostly through a score plot of eight known points:
 * picking, searching, grouping, centring and swapping views. A pick changes the items' selected
 * flags and posts notifications to the host given to InitGL, so the tests compare both. The later
 * tests start one stage earlier and draw into a PickRenderer, whose hit records ProcessHits turns
 * into the same picks. The last one checks those records alone, without a scene.
 */
#include <gtest/gtest.h>

#include "views/core/tests/scene_test_support.h"

namespace trov::views {
namespace {

using testing::ItemPixel;
using testing::PickAt;
using testing::RecordingHost;
using testing::SceneFromText;
using testing::WindowRecords;

// Eight points of a score plot spread along a line, groups 1 1 2 2 3 3 3 1.
std::string ScoreText(const std::string& header = "") {
    // P1 lies at (-0.4, 0.35), and each further point is 0.1 to the right and 0.1 lower. The
    // centring test relies on these positions, and the pick tests on the group of each point.
    std::string text = header;
    const int groups[8] = {1, 1, 2, 2, 3, 3, 3, 1};
    for (int i = 0; i < 8; ++i)
        text += "P" + std::to_string(i + 1) + " 2 " + std::to_string(groups[i]) + " " + std::to_string(-0.4 + 0.1 * i) +
                " " + std::to_string(0.35 - 0.1 * i) + "\n";
    return text;
}

// The scene points to the records and the host, so it is declared last: members are destroyed in
// reverse order, and it goes first.
class SceneLogic : public ::testing::Test {
protected:
    void SetUp() override {
        scene = SceneFromText<COglScoreScene>(w, ScoreText());
        scene->InitGL(&host);
    }
    std::vector<int> Selected() {
        std::vector<int> s;
        for (const CSceneNode* n : scene->order)
            if (n->selected) s.push_back(n->number);
        return s;
    }
    WindowRecords w;
    RecordingHost host;
    std::unique_ptr<COglScoreScene> scene;
};

TEST_F(SceneLogic, PlainCtrlAndShiftPicks) {
    EXPECT_EQ(scene->Pick(30, 2, false, false, 0, 0), 0);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(scene->Pick(30, 2, false, true, 0, 0), 0);  // Ctrl on a selected item: un-pick, then pick
    // The Ctrl pick adds two messages to the first one: an un-pick, with the upper 16 bits set
    // over item number 2, and then the plain number. The item still ends up unselected.
    EXPECT_EQ(host.Values(), (std::vector<std::uint32_t>{2, 0xFFFF0002u, 2}));
    EXPECT_EQ(host.posted[1].first, NotificationKind::Unpicked);
    EXPECT_TRUE(Selected().empty());
    scene->Pick(30, 5, false, false, 0, 0);
    // Shift takes the whole run between the selected item and the new one, here backwards from 5
    // to 2.
    scene->Pick(30, 2, true, false, 0, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));
    scene->ClearSelection();
    scene->Pick(30, 6, true, false, 0, 0);  // shift without a selection: the item alone
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    // Item 0 is refused with 1, whereas an unknown number such as 99 returns 0 and has no effect.
    EXPECT_EQ(scene->Pick(30, 0, false, false, 0, 0), 1);
    host.posted.clear();
    EXPECT_EQ(scene->Pick(30, 99, false, false, 0, 0), 0);  // no such item: nothing posted
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(SceneLogic, LegendPicksSelectAGroupOrOnlyNameIt) {
    scene->Pick(0, 3, false, false, 0, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7}));
    // A group is reported in the upper 16 bits: 3 becomes 0x30000.
    EXPECT_EQ(host.Values().back(), 0x30000u);
    scene->ClearSelection();
    // Names up to 15 stand for the legend boxes, and the group names follow after them, so 18 is
    // the name of group 3.
    scene->Pick(0, 15 + 3, false, false, 0, 0);  // the group's name
    EXPECT_EQ(host.Values().back(), 0x30000u);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(scene->GetHoverText(0, 18), 0);
    EXPECT_EQ(scene->hoverText, " Pattern C ");
    EXPECT_EQ(scene->GetHoverText(30, 4), 0);
    EXPECT_EQ(scene->hoverText, " P4 ");
    EXPECT_EQ(scene->GetHoverText(30, 0), 1);
}

TEST_F(SceneLogic, SelectionsGivenBackAreTheOnesTakenAndNothingIsReported) {
    scene->Pick(30, 2, false, false, 0, 0);
    scene->Pick(30, 5, false, true, 0, 0);
    std::vector<std::int32_t> values(8, 0), flags(8, 0);
    scene->GetSelections(values.data(), flags.data(), 8);
    // Cleared first, so the selection found afterwards can only come from the values given back.
    scene->ClearSelection();
    host.posted.clear();
    EXPECT_EQ(scene->SetSelections(values.data(), nullptr, 8), 8);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));
    EXPECT_TRUE(host.posted.empty());
    // Items past the length given are not selected.
    scene->SetSelections(values.data(), nullptr, 3);
    // Item 5 was in the saved values but lies past the length of 3.
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    // A null array clears the selection.
    scene->SetSelections(nullptr, nullptr, 8);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SceneLogic, FindAndStep) {
    for (CSceneNode* n : scene->order) n->label = n->number % 2 ? "odd" : "even";
    std::string found;
    // Item 2 is the first label to match when case is ignored; with a last argument of 1 the
    // search settles on the next one, item 4.
    EXPECT_EQ(scene->FindItem(found, "EVEN", 0, true, false, 1), 0);
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    EXPECT_EQ(scene->currentItem, 4);
    EXPECT_EQ(found, "even");
    EXPECT_EQ(scene->FindItem(found, "EVEN", 0, true, true, 0), 1);
    // Without a text the search goes by number, and there are only eight items.
    EXPECT_EQ(scene->FindItem(found, nullptr, 9, false, false, 0), 1);
    EXPECT_EQ(scene->FindItem(found, nullptr, 8, false, false, 0), 0);
    // The lookup of item 8 did not select it, so item 4 is still the selected one and the step
    // leads to 5.
    EXPECT_EQ(scene->StepSelection(true), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
    scene->Pick(30, 8, false, false, 0, 0);
    // Item 8 is the last; stepping does not wrap round to the first.
    EXPECT_EQ(scene->StepSelection(true), 0);
    scene->Pick(30, 7, false, true, 0, 0);
    EXPECT_EQ(scene->StepSelection(false), 0);  // two selected
    EXPECT_EQ(scene->NextGroup(true, 1), 2);
    EXPECT_EQ(scene->NextGroup(false, 1), -1);
    // Items 7 and 8 are selected, of groups 3 and 1, and the answer is the group of item 7.
    EXPECT_EQ(scene->GetSelectedGroup(), 3);
}

TEST_F(SceneLogic, SelectionsAndGroupsNeverPassTheCallersLength) {
    scene->Pick(30, 3, false, false, 0, 0);
    // Four slots are passed with a length of 3, so the last -1 shows any write past the end. The
    // call returns the full item count, 8, even though it fills only three.
    std::vector<std::int32_t> values(4, -1), flags(4, -1);
    EXPECT_EQ(scene->GetSelections(values.data(), flags.data(), 3), 8);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 0, 1, -1}));
    EXPECT_EQ(flags, (std::vector<std::int32_t>{0, 0, 0, -1}));
    auto list = scene->GetItemList();
    ASSERT_EQ(list.size(), 8u);
    list[0].group = 9;
    // No item has this number, so the entry must be passed over without disturbing the others.
    list.push_back({20001, 4, "x"});
    scene->SetGroups(list);
    EXPECT_EQ(scene->order[0]->group, 9);
}

TEST_F(SceneLogic, CentreAndSwapViews) {
    w.colours.referenceAspect = 2.0f;
    scene->Pick(30, 1, false, false, 0, 0);
    scene->Pick(30, 3, false, true, 0, 0);
    scene->CentreSelection();
    // Items 1 and 3 lie at (-0.4, 0.35) and (-0.2, 0.15), with the mean (-0.3, 0.25). The pan is
    // its negative, and only x is stretched by the aspect: 0.6 and -0.25.
    EXPECT_NEAR(w.view.panX, -(-0.3) * 2.0, 1e-6);
    EXPECT_NEAR(w.view.panY, -(0.25), 1e-6);
    // The scene keeps its own view while another one is current.
    w.view.zoom = 1.0f;
    w.view.StorePreset(0);
    w.view.zoom = 4.0f;
    scene->SwapView(&w.view, 1, false);
    EXPECT_EQ(scene->view, &scene->privateView);
    // The private view shows the zoom stored in the preset, not the current 4.
    EXPECT_EQ(scene->privateView.zoom, 1.0f);
    w.view.zoom = 2.0f;
    scene->SwapView(&w.view, 1, true);
    // Swapping back restores the zoom from before the first swap, 4, and not the 2 set in between.
    EXPECT_EQ(w.view.zoom, 4.0f);
    EXPECT_EQ(scene->view, &w.view);
}

TEST(SceneHeader, GroupNamesAndTitle) {
    WindowRecords w;
    std::string keys = "KEYTABLE";
    for (int i = 0; i < 40; ++i) keys += " G" + std::to_string(i);
    auto plain = SceneFromText<COglScoreScene>(w, ScoreText());
    EXPECT_EQ(plain->groupCount, 15);
    EXPECT_EQ(plain->groupNames[14], "O");
    auto keyed = SceneFromText<COglScoreScene>(w, ScoreText(keys + "\nTITLE Score plot\n"));
    // The group count stops at 30, but all 40 names are kept.
    EXPECT_EQ(keyed->groupCount, 30);
    EXPECT_EQ(keyed->groupNames[39], "G39");
    EXPECT_EQ(keyed->title, "");  // titles are kept only in the tiled layout
    EXPECT_EQ(keyed->itemCount, 8);
    // Must be set before the scene is built, because the title is kept or dropped while reading.
    w.colours.tiled = 1;
    auto tiled = SceneFromText<COglScoreScene>(w, ScoreText("TITLE Score plot\n"));
    EXPECT_EQ(tiled->title, "Score plot");
    COglScoreScene s(&w.view, &w.colours, "x");
    s.groupCount = 3;
    s.EnsureGroupNames(53);
    EXPECT_EQ(s.groupNames[25], "Z");
    // After Z the letters start again with a number: index i gives letter i % 26 and suffix i /
    // 26, so 27 is B1 and 52 is A2.
    EXPECT_EQ(s.groupNames[26], "A1");
    EXPECT_EQ(s.groupNames[27], "B1");
    EXPECT_EQ(s.groupNames[52], "A2");
}

TEST(ScenePicking, TheCpuPickFindsTheItemUnderThePointer) {
    WindowRecords w;
    RecordingHost host;
    auto scene = SceneFromText<COglScoreScene>(w, ScoreText());
    scene->InitGL(&host);
    for (const CSceneNode* item : scene->order) {
        const auto [x, y] = ItemPixel(*item, w);
        // Cleared for each item, so the single message expected below belongs to this pick.
        host.posted.clear();
        EXPECT_EQ(PickAt(*scene, w, x, y), 0) << item->number;
        ASSERT_EQ(host.posted.size(), 1u);
        EXPECT_EQ(host.posted[0].second, static_cast<std::uint32_t>(item->number));
    }
    EXPECT_EQ(PickAt(*scene, w, 2, 2), 1);  // the corner holds nothing
    // During a hover pass the scene prepares a text instead of selecting.
    scene->ClearSelection();
    w.view.hoverPass = 1;
    const auto [x, y] = ItemPixel(*scene->order[3], w);
    EXPECT_EQ(PickAt(*scene, w, x, y), 0);
    EXPECT_EQ(scene->hoverText, " P4 ");
    EXPECT_EQ(scene->order[3]->selected, 0);
}

TEST(ScenePicking, LegendBoxesAndNamesAnswerTheirGroups) {
    WindowRecords w;
    RecordingHost host;
    auto scene = SceneFromText<COglScoreScene>(w, ScoreText("KEYTABLE First Second Third\n"));
    scene->InitGL(&host);
    // Draw only the legend, on the left, and pick the middle of the second row.
    struct LegendOnly : COglScoreScene {
        using COglScoreScene::COglScoreScene;
    };
    PickRenderer r;
    const int vp[4] = {0, 0, 400, 300};
    // Repeats a pick pass for the legend alone. The pick matrix has to come before Ortho, so that
    // the 2 by 2 pixels round the pointer fill the whole clip volume and anything outside them
    // gives no hit. Window y counts from the bottom, hence 300 - yFromTop.
    auto pick = [&](double x, double yFromTop) {
        PickRenderer p;
        p.Viewport(0, 0, 400, 300);
        p.MatrixMode(MatrixKind::Projection);
        p.PickMatrix(x, 300 - yFromTop, 2, 2, vp);
        p.Ortho(-w.colours.halfWidth, w.colours.halfWidth, -1, 1, -1, 1);
        p.MatrixMode(MatrixKind::ModelView);
        scene->DrawLegend(p, false);
        const int hits = p.Finish();
        return scene->ProcessHits(hits, p.Buffer(), false, false, 0, 0);
    };
    // Three groups: rows of 1/15 of the legend height, centred; legend x from -49 % to -48 %.
    const double rowPixels = 300.0 / 15.0;
    // Three rows of 20 pixels centred on 150 start at 120, so the middle of the second row is at
    // 150.
    const double top = 150.0 - 1.5 * rowPixels;
    const double boxX = 0.01 * 400 * 0.5 + 400 * 0.005;  // 1 % from the left edge, the box centre
    host.posted.clear();
    EXPECT_EQ(pick(boxX, top + 1.5 * rowPixels), 0);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].second, 0x20000u);
    // Item 3 belongs to group 2, so picking the box selected it.
    EXPECT_EQ(scene->order[2]->selected, 1);
    (void)r;
}

}  // namespace
}  // namespace trov::views

namespace trov::views {
namespace {

// Selection on the CPU through a perspective projection: the nearer of two overlapping squares.
TEST(PickRendererDepth, TheNearestOfOverlappingItemsWins) {
    PickRenderer r;
    r.Viewport(0, 0, 200, 200);
    r.MatrixMode(MatrixKind::Projection);
    const int vp[4] = {0, 0, 200, 200};
    r.PickMatrix(100, 100, 2, 2, vp);
    r.Frustum(-1, 1, -1, 1, 5, 60);
    r.MatrixMode(MatrixKind::ModelView);
    // Puts z = 0 at 30 units from the eye, inside the frustum's 5 to 60.
    r.Translate(0, 0, -30);
    r.InitNames();
    r.PushName(30);
    // The second name is the one that LoadName replaces from here on, while 30 stays beneath it.
    r.PushName(1);
    r.Rect(-1, -1, 1, 1);  // at z 0
    r.LoadName(2);
    r.PushMatrix();
    r.Translate(0, 0, 5);  // nearer the eye
    r.Rect(-1, -1, 1, 1);
    r.PopMatrix();
    r.LoadName(3);
    // The corners run clockwise as seen from the eye. At z = 8 this square would be the nearest of
    // all, so a missing cull would show as a third hit.
    r.Begin(Primitive::Polygon);  // facing away: culled
    r.Vertex(-1, -1, 8);
    r.Vertex(-1, 1, 8);
    r.Vertex(1, 1, 8);
    r.Vertex(1, -1, 8);
    r.End();
    r.LoadName(4);
    r.Rect(5, 5, 6, 6);  // away from the pick region
    const int hits = r.Finish();
    ASSERT_EQ(hits, 2);
    const auto& b = r.Buffer();
    // A record holds the name count, the nearest and farthest depth, then the names: five values
    // here. The second record starts at 5, so its depth is b[6] and its last name b[9].
    EXPECT_EQ(b[4], 1u);
    EXPECT_EQ(b[9], 2u);
    EXPECT_LT(b[6], b[1]);  // the second record lies nearer
}

}  // namespace
}  // namespace trov::views
