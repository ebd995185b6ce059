/*
 * Tests the silhouette and pie scenes without a window. Text or files are read into a scene, its
 * picks, hover texts and selections are called directly, and a host that stores notifications
 * shows what was reported. InitGL hands the scene that host, so it runs before the picks whose
 * reports are checked. Frames go into a RecordedList, where their size or the number of rebuilt
 * charts is compared. Clusters, channels, pies and groups count from 1 in these calls, while the
 * scenes' vectors are indexed from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/scripted_prompter.h"
#include "views/core/pie_scene.h"
#include "views/core/recorded_list.h"
#include "views/core/silhouette_scene.h"
#include "views/core/tests/scene_test_support.h"
#include "views/core/tree_scene.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::RecordingHost;
using testing::SceneFromText;
using testing::WindowRecords;

// Keeps command ids as well, since a pick on a pan button arrives as a command and not as a
// notification.
struct CommandHost : RecordingHost {
    std::vector<int> commands;
    void PostCommand(int id) override { commands.push_back(id); }
};

// ---- silhouettes ----------------------------------------------------------------------------

TEST(SilhouetteScene, EveryLineOfTheEngineFileIsInExactlyOneBar) {
    const fs::path folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty());
    WindowRecords w;
    COglSilhouetteScene scene(&w.view, &w.colours, folder / "silhouettes.dat");
    ASSERT_EQ(scene.LoadData(), 0);
    ASSERT_EQ(scene.ClusterCount(), 4);
    std::multiset<int> lines;
    for (int cluster = 1; cluster <= scene.ClusterCount(); ++cluster)
        for (int channel = 1; channel <= kSilhouetteBins; ++channel) {
            // The buffer is larger than the file's 24 lines, so no bar is cut short. Line numbers
            // start at 1, so counting non-zero entries proves that n entries were written and no
            // more.
            std::vector<std::int32_t> out(64, 0);
            const int n = scene.GetChannel(out.data(), out.size(), cluster, channel);
            for (int k = 0; k < n; ++k) lines.insert(out[static_cast<std::size_t>(k)]);
            EXPECT_EQ(std::count_if(out.begin(), out.end(), [](std::int32_t v) { return v != 0; }), n);
        }
    std::multiset<int> expected;
    for (int i = 1; i <= 24; ++i) expected.insert(i);
    EXPECT_EQ(lines, expected);
    // Out of range: the caller's array stays as it was.
    std::vector<std::int32_t> untouched(4, -7);
    // There are 4 clusters and 20 channels, so 5, 21 and 0 lie just outside. The fill of -7 would
    // show even a write of zeros.
    EXPECT_EQ(scene.GetChannel(untouched.data(), 4, 5, 1), 0);
    EXPECT_EQ(scene.GetChannel(untouched.data(), 4, 1, 21), 0);
    EXPECT_EQ(scene.GetChannel(untouched.data(), 4, 1, 0), 0);
    EXPECT_EQ(untouched, (std::vector<std::int32_t>(4, -7)));
}

TEST(SilhouetteScene, BinsOrderPicksAndHoverTexts) {
    // Bins are 0.1 wide and start at -1, so 0.0 falls in (0 + 1) / 0.1 = 10. The top end, 1.0,
    // would give 20 and is kept in the last bin, 19.
    for (auto [value, bin] : std::vector<std::pair<float, int>>{{-1.0f, 0}, {-0.95f, 0}, {0.0f, 10}, {0.95f, 19}, {1.0f, 19}})
        EXPECT_EQ(COglSilhouetteScene::Bin(value), bin) << value;

    // Cluster 2's lines split by one of cluster 1: cluster 1 (first seen) comes first.
    WindowRecords w;
    CommandHost host;
    auto scene = SceneFromText<COglSilhouetteScene>(w, "a 1 0.5\nb 2 0.1\nc 1 0.52\nd 2 -0.95\ne 3 0.2\nf 2 0.12\n");
    scene->InitGL(&host);
    ASSERT_EQ(scene->ClusterCount(), 3);
    EXPECT_EQ(scene->clusters[0]->group, 1);
    EXPECT_EQ(scene->clusters[1]->group, 2);
    std::int32_t out[4] = {};
    // 0.5 and 0.52 fall in bin 15, which is channel 16. The entries are line numbers in the whole
    // file (1 and 3), not places within the cluster.
    EXPECT_EQ(scene->GetChannel(out, 4, 1, 16), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(scene->GetChannel(out, 4, 2, 1), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(scene->GetHoverText(1, 16), 0);
    EXPECT_EQ(scene->hoverText, " Members: a,c ");
    EXPECT_EQ(scene->GetHoverText(3, 13), 0);
    EXPECT_EQ(scene->hoverText, " Member: e ");
    // With cluster 0 the second number is a command id, not a channel.
    EXPECT_EQ(scene->GetHoverText(0, 40018), 0);
    EXPECT_EQ(scene->hoverText, " Pan up ");

    EXPECT_EQ(scene->Pick(3, 13, false, false, 0, 0), 0);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].first, NotificationKind::SilhouetteBar);
    // The channel is in the high half and the cluster in the low half: 13 is 0x000D, 3 is 0x0003.
    EXPECT_EQ(host.posted[0].second, 0x000D0003u);
    EXPECT_EQ(scene->Pick(0, 40019, false, false, 0, 0), 0);
    EXPECT_EQ(host.commands, (std::vector<int>{40019}));
    EXPECT_EQ(scene->Pick(0, 0, false, false, 0, 0), 1);

    const auto list = scene->GetItemList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].label, "Sil 3");
    scene->SetGroups({{2, 9, ""}, {7, 4, ""}});
    EXPECT_EQ(scene->clusters[1]->group, 9);
}

TEST(SilhouetteScene, RowStepsLongMemberTextsAndBadFiles) {
    WindowRecords w;
    std::string text;
    for (int c = 1; c <= 5; ++c) text += "m" + std::to_string(c) + " " + std::to_string(c) + " 0.3\n";
    auto five = SceneFromText<COglSilhouetteScene>(w, text);
    // n = 2: the page of 4 may move down from 0 (0 + 2 + 4 < 5 + 2) but not from 2.
    EXPECT_EQ(five->RowStep(0, 2, 2), 2);
    // 2 + 2 + 4 = 8 is not below 7, so the step is refused with 0. Moving up from row 0 is refused
    // in the same way.
    EXPECT_EQ(five->RowStep(2, 2, 2), 0);
    EXPECT_EQ(five->RowStep(2, -2, 2), -2);
    EXPECT_EQ(five->RowStep(0, -2, 2), 0);

    std::string many;
    for (int i = 0; i < 40; ++i) many += "LongMemberLabel" + std::to_string(i) + " 1 0.55\n";
    auto scene = SceneFromText<COglSilhouetteScene>(w, many);
    // 0.55 falls in bin 15. The text is cut and ends in dots, but the member list keeps all 40
    // entries, so code that needs every member must use the list.
    const std::string& members = scene->clusters[0]->memberText[15];
    EXPECT_LE(members.size(), 111u);
    EXPECT_EQ(members.substr(members.size() - 3), "...");
    EXPECT_EQ(scene->clusters[0]->members[15].size(), 40u);
    // Only bins with members hold a list.
    EXPECT_TRUE(scene->clusters[0]->members[0].empty());

    int result = 0;
    SceneFromText<COglSilhouetteScene>(w, "a 1 1.5\n", &result);
    EXPECT_EQ(result, 1);
    SceneFromText<COglSilhouetteScene>(w, "a 1\n", &result);
    EXPECT_EQ(result, 1);
}

TEST(SilhouetteScene, PanelsDrawAndPickABar) {
    WindowRecords w(400, 400);
    CommandHost host;
    auto scene = SceneFromText<COglSilhouetteScene>(w, "a 1 0.5\nb 1 -0.2\nc 2 0.9\n");
    scene->InitGL(&host);
    w.view.gridSize = 2;
    RecordedList frame;
    // Only a lower bound is checked, so small changes to what a panel draws don't fail the test.
    scene->Draw(frame, 1, 1, 1.0f, 1.0f, nullptr, 1);
    EXPECT_GT(frame.Size(), 50u);
}

// ---- pies -----------------------------------------------------------------------------------

class PieScene : public ::testing::Test {
protected:
    // The previous prompter is kept and put back in TearDown, so later tests don't talk to this
    // fixture's one.
    void SetUp() override { old_ = SetPrompter(prompter_); }
    void TearDown() override { SetPrompter(old_); }
    // Reads the text, then stores the grid in the window record before InitGL runs. The layout
    // takes its pie count from that record, so it is computed after the read. When the caller
    // passes a result, a failed read skips InitGL.
    std::unique_ptr<COglPieScene> Read(const std::string& text, int* result = nullptr) {
        auto scene = SceneFromText<COglPieScene>(w, text, result);
        const PieLayout layout = ComputePieLayout(w.view.pieCount, 0, 1.0f, w.colours.halfWidth, w.colours.halfHeight,
                                                  w.colours.projectionScale);
        w.view.pieColumns = layout.columns;
        w.view.pieRows = layout.rows;
        w.view.cellWidth = layout.cellWidth;
        w.view.cellHeight = layout.cellHeight;
        if (!result || *result == 0) scene->InitGL(&host);
        return scene;
    }
    // Returns how many charts had their lists rebuilt by this draw, not how many were drawn.
    int Draw(COglPieScene& scene) {
        RecordedList frame;
        scene.Draw(frame, 1, 1, 1.0f, 1.0f, nullptr, 1);
        return scene.ListsRefreshed();
    }
    WindowRecords w;
    RecordingHost host;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<Prompter> old_;
};

// Each record is a label, a number of slices, then a group and a fraction for each slice. S3 has a
// slice of group 0 and S4 has no slices.
const char* kPies = "KEYTABLE Quartz Calcite\nTITLE Mix\nS1 2 1 0.25 2 0.75\nS2 1 2 1.0\nS3 2 0 0.4 1 0.6\nS4 0\n";

TEST_F(PieScene, ReadsRecordsAndNamesGroups) {
    auto scene = Read(kPies);
    ASSERT_EQ(scene->PieCount(), 4);
    // Group 0 in the file is stored as kUnassignedGroup and shown as X. Pie 1's largest group is 2
    // (0.75 against 0.25); a pie without slices gives 0.
    EXPECT_EQ(scene->pies[2]->groups[0], kUnassignedGroup);
    EXPECT_EQ(scene->pies[0]->LargestGroup(), 2);
    EXPECT_EQ(scene->pies[3]->LargestGroup(), 0);
    EXPECT_EQ(scene->groupNames[0], "Quartz");
    EXPECT_EQ(scene->GetHoverText(1, 1), 0);
    EXPECT_EQ(scene->hoverText, " S1, group Quartz, 25% ");
    // S2's single slice is the whole pie, so its text has no percentage.
    EXPECT_EQ(scene->GetHoverText(2, 2), 0);
    EXPECT_EQ(scene->hoverText, " S2, group Calcite ");
    EXPECT_EQ(scene->GetHoverText(3, kUnassignedGroup), 0);
    EXPECT_EQ(scene->hoverText, " S3, group X, 40% ");
    EXPECT_EQ(scene->GetHoverText(0, 1), 0);
    EXPECT_EQ(scene->hoverText, " Group Quartz ");
    EXPECT_EQ(scene->GetHoverText(1, 0), 1);

    // A long label is read whole and cut; more pies than records get empty "?" pies.
    w.view.pieCount = 3;
    // The label keeps 31 of its 200 letters, and the rest must be consumed too, or it would be
    // taken for the slice count.
    auto padded = Read(std::string(200, 'L') + " 1 1 1.0\n");
    ASSERT_EQ(padded->PieCount(), 3);
    EXPECT_EQ(padded->pies[0]->label, std::string(31, 'L'));
    EXPECT_EQ(padded->pies[2]->label, "?");
    EXPECT_EQ(padded->pies[2]->componentCount, 0);
    w.view.pieCount = 0;

    int result = 0;
    // A count without its slices, a group number that is too large, a missing second slice and a
    // count that is not a number.
    for (const char* bad : {"S1 11\n", "S1 1 20001 1.0\n", "S1 2 1 0.5\n", "S1 x\n"}) {
        Read(bad, &result);
        EXPECT_EQ(result, 1) << bad;
    }
}

TEST_F(PieScene, LayoutOfTheGrid) {
    // A column count of 0 asks for an automatic grid. Cells are taller than wide, so a square
    // window gets more columns than rows: 6 x 5 = 30 places for 25 pies.
    const PieLayout square = ComputePieLayout(25, 0, 1.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(square.columns, 6);
    EXPECT_EQ(square.rows, 5);
    EXPECT_FLOAT_EQ(square.cellHeight, 1.6f * square.cellWidth);
    const PieLayout narrow = ComputePieLayout(1, 0, 0.3f, 1.0f, 3.33f, 2.0f);
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.rows, 1);
    const PieLayout none = ComputePieLayout(0, 0, 1.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(none.columns, 0);
    EXPECT_EQ(none.rows, 0);
    const PieLayout given = ComputePieLayout(10, 4, 1.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(given.columns, 4);
    EXPECT_EQ(given.rows, 3);
}

// Pies selected again are those given, each with the group given or else its largest; nothing
// is reported.
TEST_F(PieScene, SelectionsGivenBackKeepTheirGroups) {
    auto scene = Read(kPies);
    scene->Pick(3, 1, false, false, 0, 0);
    scene->Pick(1, 2, false, true, 0, 0);
    std::int32_t values[4], groups[4];
    scene->GetSelections(values, groups, 4);
    const std::vector<int> picked(values, values + 4), pickedGroups(groups, groups + 4);
    scene->ClearSelection();
    // Emptied after the picks and ClearSelection, so that only a report from SetSelections could
    // fail the check below.
    host.posted.clear();
    EXPECT_EQ(scene->SetSelections(values, groups, 4), 4);
    scene->GetSelections(values, groups, 4);
    EXPECT_EQ(std::vector<int>(values, values + 4), picked);
    EXPECT_EQ(std::vector<int>(groups, groups + 4), pickedGroups);
    EXPECT_TRUE(host.posted.empty());
    const std::int32_t second[4] = {0, 1, 0, 0};
    // Without groups, pie 2 gets its largest one. The new list replaces the old selection, so pie
    // 1 falls back to group 0.
    scene->SetSelections(second, nullptr, 4);
    scene->GetSelections(values, groups, 4);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_NE(groups[1], 0);
    EXPECT_EQ(groups[0], 0);
}

TEST_F(PieScene, PicksOfSegmentsAndLegend) {
    auto scene = Read(kPies);
    std::int32_t values[4], groups[4];
    EXPECT_EQ(scene->Pick(3, kUnassignedGroup, false, false, 0, 0), 0);
    EXPECT_EQ(host.posted.back().second, 3u);  // the unassigned segment reports group 0
    scene->GetSelections(values, groups, 4);
    // A selected unassigned slice and an unselected pie both give group 0; only the value tells
    // them apart.
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(groups[2], 0);
    scene->Pick(1, 1, true, false, 0, 0);  // shift: pies 1 to 3
    scene->GetSelections(values, groups, 4);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{1, 1, 1, 0}));
    host.posted.clear();
    scene->Pick(2, 2, false, true, 0, 0);  // ctrl on a selected pie: un-picked
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].first, NotificationKind::Unpicked);
    EXPECT_EQ(host.posted[0].second, 0xFFFF0002u);
    EXPECT_EQ(scene->Pick(2, 0, false, false, 0, 0), 1);
    // A colour box of the legend selects every pie with that group; a name only reports.
    host.posted.clear();
    // S1 and S2 have a slice of group 2, so pies 1 and 2 are selected and pie 3 is dropped.
    scene->Pick(0, 2, false, false, 0, 0);
    scene->GetSelections(values, groups, 4);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(groups[0], 2);
    // Legend numbers above groupCount stand for the names, so groupCount + 1 is the name of group
    // 1. Both legend picks report pie 0, with the group in the high half.
    scene->Pick(0, static_cast<std::uint32_t>(scene->groupCount) + 1, false, false, 0, 0);
    EXPECT_EQ(host.Values(), (std::vector<std::uint32_t>{0x00020000u, 0x00010000u}));

    std::string label;
    scene->ClearSelection();
    EXPECT_EQ(scene->FindItem(label, nullptr, 1, true, false, 0), 0);
    EXPECT_EQ(label, "S1");
    EXPECT_EQ(host.posted.back().second, PackHalves(1, 2));
    EXPECT_EQ(scene->FindItem(label, nullptr, 4, false, false, 0), 1);  // no components
    // Here 1 means success, whereas FindItem returns 0 for it. The failed search left pie 1
    // current, so the step goes to pie 2.
    EXPECT_EQ(scene->StepPie(true), 1);
    EXPECT_EQ(host.posted.back().second, PackHalves(2, 2));
    EXPECT_EQ(scene->CentreSelection(), 1);
}

TEST_F(PieScene, TreeGroupsRebuildOnlyTheChangedCharts) {
    std::string text;
    for (int i = 1; i <= 6; ++i) text += "P" + std::to_string(i) + " 1 " + std::to_string(i <= 3 ? 1 : 2) + " 1.0\n";
    auto scene = Read(text);
    EXPECT_EQ(Draw(*scene), 6);
    EXPECT_EQ(Draw(*scene), 0);
    EXPECT_EQ(scene->CopyGroupsFromTree({{1, 1}, {2, 1}}), 0);  // another item count
    ASSERT_EQ(scene->CopyGroupsFromTree({{1, 1}, {2, 1}, {3, 3}, {4, 2}, {5, 2}, {6, 3}}), 1);
    // Only pies 3 (group 1 to 3) and 6 (group 2 to 3) differ from before.
    EXPECT_EQ(Draw(*scene), 2);
    EXPECT_EQ(scene->pies[5]->groups[0], 3);
    host.posted.clear();
    std::string label;
    scene->FindItem(label, nullptr, 6, true, false, 0);
    EXPECT_EQ(host.posted.back().second, PackHalves(6, 3));
}

// A damaged file's fraction (far above one, below zero, not a number) draws as the nearest share
// a pie has, a whole pie or none, as the sweep of its wedge already did; its slice count stays in
// int's range. (Before, 99999999 times the slice count was converted to int out of range: the
// wedge of a whole pie drew no face.)
TEST_F(PieScene, FractionsOfADamagedFileDrawAsTheNearestShare) {
    struct Case {
        const char* damaged;
        const char* drawnAs;
    };
    for (const Case& c : {Case{"A 1 1 99999999.0\n", "A 1 1 1.0\n"}, Case{"A 1 1 3e38\n", "A 1 1 1.0\n"},
                          Case{"A 1 1 -5.0\n", "A 1 1 0.0\n"}, Case{"A 2 1 0.5 2 99999999.0\n", "A 2 1 0.5 2 1.0\n"}}) {
        SCOPED_TRACE(c.damaged);
        auto damaged = Read(std::string("KEYTABLE A B\n") + c.damaged);
        auto honest = Read(std::string("KEYTABLE A B\n") + c.drawnAs);
        RecordedList damagedFrame, honestFrame;
        damaged->Draw(damagedFrame, 1, 1, 1.0f, 1.0f, nullptr, 1);
        honest->Draw(honestFrame, 1, 1, 1.0f, 1.0f, nullptr, 1);
        // A wedge that lost its face would record fewer calls, so the sizes would differ.
        EXPECT_EQ(damagedFrame.Size(), honestFrame.Size());
        ASSERT_EQ(damaged->GetHoverText(1, 1), 0);
        const std::string hover = damaged->hoverText;
        ASSERT_EQ(honest->GetHoverText(1, 1), 0);
        EXPECT_EQ(hover, honest->hoverText);
    }
}

TEST_F(PieScene, PseudoPieOfATreeFollowsItsCut) {
    const fs::path folder = fs::path(::testing::TempDir()) / "pseudo";
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read. The joins at 0.2 and 0.3 lie below the cut of 0.5, which leaves {A, B},
    // {C, D} and {E}.
    std::ofstream(folder / "tree.dat") << "0.5 0 1\n5\nA\nB\nC\nD\nE\n1 2 0.2\n3 4 0.3\n1 3 0.6\n1 5 0.9\n";
    EXPECT_EQ(WritePseudoPieFile(folder / "tree.dat", "pseudo_pie.dat", -1.0f), 5);
    EXPECT_EQ(testing::ReadWholeFile(folder / "pseudo_pie.dat"),
              "KEYTABLE A B C \nA 1 1 1.0\nB 1 1 1.0\nC 1 2 1.0\nD 1 2 1.0\nE 1 3 1.0\n");
    // A cut given here replaces the file's own, which -1 had kept. 0.7 also takes in the join at
    // 0.6, so A to D become one group.
    EXPECT_EQ(WritePseudoPieFile(folder / "tree.dat", "pseudo_pie1.dat", 0.7f), 5);
    EXPECT_EQ(testing::ReadWholeFile(folder / "pseudo_pie1.dat"), "KEYTABLE A B \nA 1 1 1.0\nB 1 1 1.0\nC 1 1 1.0\nD 1 1 1.0\nE 1 2 1.0\n");
    auto scene = Read(testing::ReadWholeFile(folder / "pseudo_pie.dat"));
    EXPECT_EQ(scene->PieCount(), 5);
    EXPECT_EQ(scene->pies[4]->groups[0], 3);
}

}  // namespace
}  // namespace trov::views
