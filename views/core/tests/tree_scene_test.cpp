#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "pattern/tests/python_tool.h"
#include "platform/scripted_prompter.h"
#include "views/core/pie_scene.h"
#include "views/core/recorded_list.h"
#include "views/core/tests/scene_test_support.h"
#include "views/core/tree_scene.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::RecordingHost;
using testing::SceneFromText;
using testing::WindowRecords;
using Partition = std::set<std::set<int>>;

// One drawing pass as the window's frame makes it: groups, display order and sequence numbers.
void DrawOnce(COglTreeScene& scene, WindowRecords& w) {
    PickRenderer r;
    r.Viewport(0, 0, w.colours.clientWidth, w.colours.clientHeight);
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    r.Ortho(-w.colours.halfWidth, w.colours.halfWidth, -w.colours.halfHeight, w.colours.halfHeight, -1, 1);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    r.InitNames();
    scene.Draw(r, 0, 1, 1.0f, 1.0f, nullptr, 1);
}

// The groups the host gets through GetGroups, as sets of item numbers.
Partition HostGroups(COglTreeScene& scene, int stride, float* cut = nullptr) {
    std::vector<std::int32_t> rows(static_cast<std::size_t>(stride * stride), 0);
    float level = static_cast<float>(stride);
    scene.GetGroups(rows.data(), rows.size(), &level);
    if (cut) *cut = level;
    Partition groups;
    for (int row = 0; row < stride; ++row) {
        std::set<int> members;
        for (int k = 0; k < stride; ++k)
            if (const int n = rows[static_cast<std::size_t>(row * stride + k)]) members.insert(n);
        if (!members.empty()) groups.insert(members);
    }
    return groups;
}

// The partition by a cluster number per item number (from 1).
Partition ByLabel(const std::map<int, int>& clusterOf) {
    std::map<int, std::set<int>> groups;
    for (const auto& [item, cluster] : clusterOf) groups[cluster].insert(item);
    Partition p;
    for (auto& [cluster, members] : groups) p.insert(members);
    return p;
}

class TreeScene : public ::testing::Test {
protected:
    void SetUp() override { old_ = SetPrompter(prompter_); }
    void TearDown() override { SetPrompter(old_); }

    std::unique_ptr<COglTreeScene> Read(const std::string& text, float cut, int* result = nullptr) {
        w.view.level = cut;
        auto scene = SceneFromText<COglTreeScene>(w, text, result);
        if (!result || *result == 0) scene->InitGL(&host);
        return scene;
    }
    int SequenceOf(const COglTreeScene& scene, const CSceneNode* node) {
        for (std::size_t k = 0; k < scene.nodeBySequence.size(); ++k)
            if (scene.nodeBySequence[k] == node) return static_cast<int>(k);
        return -1;
    }
    std::vector<int> LeafOrder(const COglTreeScene& scene) {
        std::vector<int> numbers;
        for (const CSceneNode* leaf : scene.order) numbers.push_back(leaf->number);
        return numbers;
    }

    WindowRecords w;
    RecordingHost host;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<Prompter> old_;
};

// Six leaves: ((1 2) 0.1, (3 4) 0.15) 0.4 and (5 6) 0.2, all joined at 0.7.
const char* kSixLeaves = "6\nL1\nL2\nL3\nL4\nL5\nL6\n1 2 0.1\n3 4 0.15\n5 6 0.2\n1 3 0.4\n1 5 0.7\n";

TEST_F(TreeScene, EngineTreeAtItsOwnCutGivesTheMembershipPartition) {
    const fs::path folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty());
    w.view.level = -1.0f;
    COglTreeScene scene(&w.view, &w.colours, folder / "dendrogram.dat");
    ASSERT_EQ(scene.LoadData(), 0);
    ASSERT_EQ(scene.InitGL(&host), 0);
    EXPECT_EQ(w.view.treeModified, 0);
    DrawOnce(scene, w);
    float cut = 0;
    const Partition groups = HostGroups(scene, 30, &cut);
    EXPECT_NEAR(cut, 0.46499f, 1e-5f);

    std::map<int, int> membership;
    std::istringstream lines(testing::ReadWholeFile(folder / "membership.dat"));
    for (int item, cluster; lines >> item >> cluster;) membership[item] = cluster;
    ASSERT_EQ(membership.size(), 24u);
    EXPECT_EQ(groups, ByLabel(membership));
}

TEST_F(TreeScene, GroupsFollowScipyAverageLinkageAtThreeCuts) {
    if (!pattern::testing::PythonHas("numpy, scipy")) GTEST_SKIP() << "scipy (python3-scipy) not available";
    const fs::path file = fs::path(::testing::TempDir()) / "average_60.dat";
    // The joins of scipy's tree as tree-file lines (one leaf of each side), the levels scaled
    // below 1; then for three cuts between join levels the cut and every point's cluster.
    const std::string script = R"(
import numpy as np
from scipy.cluster.hierarchy import linkage, fcluster
rng = np.random.default_rng(11)
centres = np.array([[0, 0], [4, 0], [0, 4], [4, 4], [2, 8]])
x = np.vstack([c + rng.normal(0, 0.6, (12, 2)) for c in centres])
z = linkage(x, 'average')
z[:, 2] = z[:, 2] / (z[:, 2].max() * 1.05)
n = len(x)
first = list(range(1, n + 1))
with open(')" + file.string() + R"(', 'w') as f:
    f.write('%d\n' % n)
    for i in range(n):
        f.write('P%d\n' % (i + 1))
    for a, b, d, _ in z:
        f.write('%d %d %.6f\n' % (first[int(a)], first[int(b)], d))
        first.append(first[int(a)])
levels = np.round(z[:, 2], 6)
gaps = [(levels[i + 1] - levels[i], i) for i in range(len(levels) - 1)]
wide = sorted(i for g, i in sorted(gaps)[-8:] if levels[i] > 0.05)
for i in [wide[0], wide[len(wide) // 2], wide[-1]]:
    cut = (levels[i] + levels[i + 1]) / 2
    print(cut, ' '.join(str(c) for c in fcluster(z, cut, 'distance')))
)";
    const auto values = pattern::testing::RunPython(script);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 3u * 61u);
    for (int k = 0; k < 3; ++k) {
        const float cut = static_cast<float>((*values)[static_cast<std::size_t>(k * 61)]);
        std::map<int, int> expected;
        for (int i = 0; i < 60; ++i) expected[i + 1] = static_cast<int>((*values)[static_cast<std::size_t>(k * 61 + 1 + i)]);
        WindowRecords records;
        records.view.level = cut;
        COglTreeScene scene(&records.view, &records.colours, file);
        ASSERT_EQ(scene.LoadData(), 0);
        ASSERT_EQ(scene.InitGL(&host), 0);
        DrawOnce(scene, records);
        EXPECT_EQ(HostGroups(scene, 61), ByLabel(expected)) << "cut " << cut;
        // The pie data writer numbers the same clusters.
        std::int32_t count = 0;
        const auto groups = scene.GroupsAtCut(count);
        std::map<int, int> written;
        for (int i = 0; i < 60; ++i) written[i + 1] = groups[static_cast<std::size_t>(i)];
        EXPECT_EQ(ByLabel(written), ByLabel(expected));
        EXPECT_EQ(count, static_cast<int>(ByLabel(expected).size()));
    }
}

TEST_F(TreeScene, JoinsWithinTheToleranceMakeOneNode) {
    auto scene = Read("4\nA\nB\nC\nD\n1 2 0.3001\n1 4 0.3010\n1 3 0.3015\n", 0.5f);
    ASSERT_EQ(scene->Root()->children.size(), 1u);
    const CSceneNode* node = scene->Root()->children.front();
    EXPECT_EQ(node->children.size(), 4u);
    EXPECT_FLOAT_EQ(node->level, 0.3001f);
    EXPECT_EQ(scene->nodeCount, 6);

    // Levels 0.003 apart are two nodes; joins sort by level whatever their file order.
    auto chain = Read("4\nA\nB\nC\nD\n1 3 0.303\n1 2 0.300\n1 4 0.306\n", 0.5f);
    const CSceneNode* top = chain->Root()->children.front();
    EXPECT_EQ(top->children.size(), 2u);
    EXPECT_FLOAT_EQ(top->level, 0.306f);
    EXPECT_EQ(chain->nodeCount, 8);
}

TEST_F(TreeScene, HeaderCountLineAndInvalidJoins) {
    // The file's levels only for a negative cut; a caller's cut marks the tree modified.
    const std::string text = "TITLE Run\n0.45 0.2 0.8\n3\nA\nB\nC\n1 2 0.1\n2 2 0.2\n1 9 0.3\n1 3 1.0\nbad line\n1 3 0.5\n";
    w.colours.tiled = 1;  // titles are kept in the tiled layout
    auto own = Read(text, -1.0f);
    EXPECT_FLOAT_EQ(w.view.level, 0.45f);
    EXPECT_FLOAT_EQ(w.view.referenceLevel1, 0.2f);
    EXPECT_FLOAT_EQ(w.view.referenceLevel2, 0.8f);
    EXPECT_EQ(w.view.treeModified, 0);
    EXPECT_EQ(own->title, "Run");
    EXPECT_EQ(own->nodeCount, 6);  // root, three leaves, joins at 0.1 and 0.5
    RecordedList frame;
    own->Draw(frame, 1, 1, 1.0f, 1.0f, nullptr, 1);
    EXPECT_EQ(own->dashedLinesDrawn, 2);

    w.view.referenceLevel1 = 0.0f;
    w.view.referenceLevel2 = 1.0f;
    auto callers = Read(text, 0.5f);
    EXPECT_FLOAT_EQ(w.view.level, 0.5f);
    EXPECT_EQ(w.view.treeModified, 1);
    callers->Draw(frame, 1, 1, 1.0f, 1.0f, nullptr, 1);
    EXPECT_EQ(callers->dashedLinesDrawn, 0);
    w.colours.tiled = 0;

    // Without a header the first line is the count; a bad header or count fails.
    auto plain = Read("2\nA\nB\n1 2 0.25\n", 0.3f);
    EXPECT_EQ(plain->LeafCount(), 2);
    int result = 0;
    Read("0.4 0.2\n2\nA\nB\n", -1.0f, &result);
    EXPECT_EQ(result, 1);
    Read("x\n", 0.3f, &result);
    EXPECT_EQ(result, 1);
    Read("3\nA\nB\n", 0.3f, &result);
    EXPECT_EQ(result, 1);
    // No leaves: read, but the window cannot be laid out.
    auto empty = SceneFromText<COglTreeScene>(w, "0\n", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(empty->InitGL(&host), 1);
}

TEST_F(TreeScene, CutAtZeroAndOneAndUnjoinedLeaves) {
    const std::string text = "5\nA\nB\nC\nD\nE\n1 2 0.2\n3 4 0.6\n1 3 0.9\n";
    auto scene = Read(text, 0.0f);
    DrawOnce(*scene, w);
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1}, {2}, {3}, {4}, {5}}));
    w.view.level = 1.0f;
    DrawOnce(*scene, w);
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2, 3, 4}, {5}}));
    w.view.level = 0.5f;
    DrawOnce(*scene, w);
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2}, {3}, {4}, {5}}));
    // The top clusters in the order of their first leaf, then the unjoined leaves.
    EXPECT_EQ(LeafOrder(*scene), (std::vector<int>{1, 2, 3, 4, 5}));
    const auto table = scene->GetItemTable();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[4].number, 5);
    EXPECT_EQ(table[4].group, 4);
}

TEST_F(TreeScene, TheHostGetsTheGroupsAtTheCutBeforeAnyFrame) {
    // A hidden or offscreen host asks before the window ever drew, and after a cut change.
    auto scene = Read(kSixLeaves, 0.3f);
    const Partition atPointThree{{1, 2}, {3, 4}, {5, 6}};
    float cut = 0;
    EXPECT_EQ(HostGroups(*scene, 8, &cut), atPointThree);
    EXPECT_FLOAT_EQ(cut, 0.3f);
    w.view.level = 0.5f;
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2, 3, 4}, {5, 6}}));
    std::map<int, std::set<int>> linked;
    for (const ItemGroup& item : scene->GetItemTable()) linked[item.group].insert(item.number);
    EXPECT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked.begin()->second, (std::set<int>{1, 2, 3, 4}));
    // What a frame then finds is the same.
    DrawOnce(*scene, w);
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2, 3, 4}, {5, 6}}));
    w.view.level = 0.05f;
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1}, {2}, {3}, {4}, {5}, {6}}));
}

TEST_F(TreeScene, PieDataNamesThirtyGroups) {
    // 31 leaves never joined: 31 groups, of which the key table names 30.
    std::string text = "31\n";
    for (int i = 1; i <= 31; ++i) text += "S" + std::to_string(i) + "\n";
    const fs::path file = fs::path(::testing::TempDir()) / "flat31.dat";
    std::ofstream(file) << text;
    EXPECT_EQ(WritePseudoPieFile(file, "flat31_pie.dat", 0.5f), 31);
    const std::string pie = testing::ReadWholeFile(file.parent_path() / "flat31_pie.dat");
    EXPECT_EQ(pie.substr(0, pie.find("S1 ")),
              "KEYTABLE A B C D E F G H I J K L M N O P Q R S T U V W X Y Z \nKEYTABLE A1 B1 C1 D1 \n");
    EXPECT_NE(pie.find("\nS31 1 31 1.0\n"), std::string::npos);
    EXPECT_EQ(WritePseudoPieFile(file.parent_path() / "missing.dat", "none.dat", 0.5f), 0);
    EXPECT_EQ(PseudoPieFileName(0), "pseudo_pie.dat");
    EXPECT_EQ(PseudoPieFileName(2), "pseudo_pie2.dat");
}

TEST_F(TreeScene, MoveUndoRedoAndRefusals) {
    auto scene = Read(kSixLeaves, 0.35f);
    DrawOnce(*scene, w);
    const CSceneNode* top = scene->Root()->children.front();         // 0.7
    const CSceneNode* left = top->children[0];                        // 0.4
    const CSceneNode* pair12 = left->children[0];                     // 0.1
    const CSceneNode* pair56 = top->children[1];                      // 0.2
    ASSERT_FLOAT_EQ(pair56->level, 0.2f);
    const int from = SequenceOf(*scene, pair56), to = SequenceOf(*scene, pair12);
    EXPECT_EQ(scene->CountDescendants(from), 2);
    EXPECT_EQ(scene->CountDescendants(SequenceOf(*scene, left)), 6);

    // Onto its own parent, onto itself and onto one of its descendants: refused.
    EXPECT_EQ(scene->MoveSubtree(from, SequenceOf(*scene, top), 0.8f), 1);
    EXPECT_EQ(scene->MoveSubtree(from, from, 0.3f), 1);
    EXPECT_EQ(scene->MoveSubtree(SequenceOf(*scene, left), to, 0.3f), 1);
    EXPECT_FALSE(scene->CanUndo());

    // (5 6) dropped onto (1 2) above its level: a new join at the drop level; the old top
    // join, left with one child, gives way to it.
    ASSERT_EQ(scene->MoveSubtree(from, to, 0.3f), 0);
    DrawOnce(*scene, w);
    EXPECT_EQ(LeafOrder(*scene), (std::vector<int>{1, 2, 5, 6, 3, 4}));
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2, 5, 6}, {3, 4}}));
    EXPECT_GE(scene->GetFeedbackSize(), 12u * 6u + 8u * static_cast<std::size_t>(scene->nodeCount));

    ASSERT_EQ(scene->UndoMove(), 0);
    DrawOnce(*scene, w);
    EXPECT_EQ(LeafOrder(*scene), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2}, {3, 4}, {5, 6}}));
    ASSERT_EQ(scene->UndoMove(), 0);  // undo twice redoes
    DrawOnce(*scene, w);
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2, 5, 6}, {3, 4}}));

    // Saved, the moved tree reads back with the same groups; saving ends the undo.
    w.view.treeModified = 1;
    const fs::path saved = fs::path(::testing::TempDir()) / "tree_mod.dat";
    ASSERT_EQ(scene->SaveTree(saved), 1);
    EXPECT_FALSE(scene->CanUndo());
    EXPECT_EQ(w.view.treeModified, 0);
    EXPECT_EQ(scene->UndoMove(), 1);
    const std::string text = testing::ReadWholeFile(saved);
    EXPECT_EQ(text.rfind("TITLE Saved tree from ZenTROVOgl\n0.350000 ", 0), 0u) << text;
    EXPECT_EQ(scene->SaveTree(saved), 1);  // nothing to write
    WindowRecords again;
    again.colours.tiled = 1;
    again.view.level = -1.0f;
    COglTreeScene back(&again.view, &again.colours, saved);
    ASSERT_EQ(back.LoadData(), 0);
    ASSERT_EQ(back.InitGL(&host), 0);
    EXPECT_FLOAT_EQ(again.view.level, 0.35f);
    EXPECT_EQ(back.title, "Saved tree from ZenTROVOgl");
    DrawOnce(back, again);
    EXPECT_EQ(HostGroups(back, 8), (Partition{{1, 2, 5, 6}, {3, 4}}));
}

TEST_F(TreeScene, DropOntoAJoinBelowTheDropLevelHangsUnderIt) {
    auto scene = Read(kSixLeaves, 0.5f);
    DrawOnce(*scene, w);
    const CSceneNode* top = scene->Root()->children.front();
    const CSceneNode* left = top->children[0];  // 0.4
    const CSceneNode* pair56 = top->children[1];
    ASSERT_EQ(scene->MoveSubtree(SequenceOf(*scene, pair56), SequenceOf(*scene, left), 0.401f), 0);
    DrawOnce(*scene, w);
    EXPECT_EQ(left->children.size(), 3u);
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 2, 3, 4, 5, 6}}));
    // A leaf as target always gets a join of its own.
    const CSceneNode* leaf3 = scene->order[2];
    ASSERT_EQ(leaf3->number, 3);
    const CSceneNode* leaf1 = scene->order[0];
    ASSERT_EQ(scene->MoveSubtree(SequenceOf(*scene, leaf1), SequenceOf(*scene, leaf3), 0.05f), 0);
    DrawOnce(*scene, w);
    EXPECT_EQ(leaf1->parent, leaf3->parent);
    EXPECT_FLOAT_EQ(leaf1->parent->level, 0.05f);
}

TEST_F(TreeScene, CompactModeKeepsThreeLeavesPerGroup) {
    std::string text = "12\n";
    for (int i = 1; i <= 12; ++i) text += "L" + std::to_string(i) + "\n";
    for (int i = 2; i <= 8; ++i) text += "1 " + std::to_string(i) + " 0." + std::to_string(i) + "0\n";
    text += "9 10 0.1\n9 11 0.15\n9 12 0.2\n1 9 0.95\n";
    auto scene = Read(text, 0.9f);
    DrawOnce(*scene, w);
    const float spacing = scene->leafSpacing;
    scene->order[4]->selected = 1;  // leaf 5, the middle one of its group
    EXPECT_EQ(scene->ToggleMode(), 1);
    EXPECT_EQ(scene->compactLeafCount, 6u);  // first, middle and last of groups of 8 and 4
    EXPECT_EQ(w.view.focus1, 3);
    EXPECT_FLOAT_EQ(scene->leafSpacing, spacing * 11.0f / 5.0f);
    DrawOnce(*scene, w);
    EXPECT_EQ(LeafOrder(*scene), (std::vector<int>{1, 5, 8, 9, 11, 12}));
    EXPECT_EQ(HostGroups(*scene, 8), (Partition{{1, 5, 8}, {9, 11, 12}}));
    EXPECT_EQ(scene->ToggleMode(), 0);
    EXPECT_FLOAT_EQ(scene->leafSpacing, spacing);
    EXPECT_FALSE(scene->Compact());
    DrawOnce(*scene, w);
    EXPECT_EQ(LeafOrder(*scene).size(), 12u);
    EXPECT_EQ(scene->order[4]->selected, 1);
}

TEST_F(TreeScene, FindHoverAndCentring) {
    auto scene = Read(kSixLeaves, 0.35f);
    DrawOnce(*scene, w);
    std::string label;
    EXPECT_EQ(scene->FindItem(label, "l5", 0, false, false, 0), 0);
    EXPECT_EQ(label, "L5");
    EXPECT_EQ(scene->FindItem(label, "l5", 0, false, true, 0), 1);
    EXPECT_EQ(scene->FindItem(label, "", 4, true, false, 0), 0);  // by sequence number, selecting
    EXPECT_EQ(label, "L4");
    EXPECT_EQ(scene->order[3]->selected, 1);
    EXPECT_EQ(scene->CentreSelection(), 1);
    EXPECT_EQ(w.view.focus1, 4);
    EXPECT_FLOAT_EQ(w.view.panY, 0.5f);
    EXPECT_EQ(scene->GetHoverText(1, 2), 0);
    EXPECT_EQ(scene->hoverText, " L2 ");
    EXPECT_EQ(scene->GetHoverText(1, 20001), 1);
    EXPECT_EQ(scene->GetDefaultFocus(), 3);
}

// What a window that opens the tree again needs: its leaves named and selected by number, nothing
// reported; and where a click picks each leaf as a frame places them.
TEST_F(TreeScene, LeavesAreNamedSelectedAndPlacedByNumber) {
    auto scene = Read(kSixLeaves, 0.35f);
    EXPECT_EQ(scene->ItemLabels(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6"}));
    const std::vector<std::int32_t> picked{0, 1, 0, 0, 1, 0};
    EXPECT_EQ(scene->SetSelections(picked.data(), nullptr, 6), 6);
    std::vector<std::int32_t> values(6, -1), flags(6, -1);
    scene->GetSelections(values.data(), flags.data(), 6);
    EXPECT_EQ(values, picked);
    EXPECT_TRUE(host.posted.empty());
    const std::vector<std::int32_t> shorter{1};
    scene->SetSelections(shorter.data(), nullptr, 1);
    scene->GetSelections(values.data(), flags.data(), 6);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0}));

    scene->PlaceItemPoints(true);
    DrawOnce(*scene, w);
    const std::vector<COglScene::ItemPoint> points = scene->PlacedItemPoints();
    scene->PlaceItemPoints(false);
    ASSERT_EQ(points.size(), 6u);
    std::set<std::int32_t> numbers;
    for (const COglScene::ItemPoint& p : points) {
        numbers.insert(p.number);
        // A pick there takes that leaf.
        PickRenderer r;
        r.Viewport(0, 0, w.colours.clientWidth, w.colours.clientHeight);
        r.MatrixMode(MatrixKind::Projection);
        r.LoadIdentity();
        const int viewport[4] = {0, 0, w.colours.clientWidth, w.colours.clientHeight};
        r.PickMatrix(p.x, w.colours.clientHeight - p.y, 2, 2, viewport);
        r.Ortho(-w.colours.halfWidth, w.colours.halfWidth, -w.colours.halfHeight, w.colours.halfHeight, -1, 1);
        r.MatrixMode(MatrixKind::ModelView);
        r.LoadIdentity();
        r.InitNames();
        scene->Draw(r, 0, 1, 1.0f, 1.0f, nullptr, 1);
        const int hits = r.Finish();
        ASSERT_GT(hits, 0) << "leaf " << p.number << " at " << p.x << "," << p.y;
        EXPECT_EQ(scene->ProcessHits(hits, r.Buffer(), false, false, p.x, p.y), 0);
        scene->GetSelections(values.data(), flags.data(), 6);
        EXPECT_EQ(values[static_cast<std::size_t>(p.number - 1)], 1) << "leaf " << p.number;
        EXPECT_EQ(std::count(values.begin(), values.end(), 1), 1) << "leaf " << p.number;
    }
    EXPECT_EQ(numbers, (std::set<std::int32_t>{1, 2, 3, 4, 5, 6}));
    // Only when asked.
    DrawOnce(*scene, w);
    EXPECT_EQ(scene->PlacedItemPoints().size(), 6u);
    scene->PlaceItemPoints(true);
    EXPECT_TRUE(scene->PlacedItemPoints().empty());
}

TEST_F(TreeScene, TooManyLabelsAreCutWithAWarning) {
    std::string text = "20003\n";
    for (int i = 1; i <= 20003; ++i) text += "x" + std::to_string(i) + "\n";
    text += "1 20002 0.2\n1 2 0.3\n";
    auto scene = Read(text, 0.5f);
    EXPECT_EQ(scene->LeafCount(), 20000);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Too many patterns, extras are ignored");
    EXPECT_EQ(scene->nodeCount, 20000 + 1 + 1);
}

// The damaged files of the readers, used where they lie.
fs::path DamagedFile(const char* name) { return fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / name; }

// A private folder for the files a tree writes beside itself.
struct Folder {
    fs::path path;
    Folder() {
        std::string templ = (fs::temp_directory_path() / "tree_files_XXXXXX").string();
        if (mkdtemp(templ.data())) path = templ;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::vector<std::string> PieLabels(const fs::path& pieFile) {
    WindowRecords w;
    COglPieScene pies(&w.view, &w.colours, pieFile);
    std::vector<std::string> labels;
    if (pies.LoadData() != 0) return {"unreadable"};
    for (const auto& pie : pies.pies) labels.push_back(pie->label + " " + std::to_string(pie->groups[0]));
    return labels;
}

// A first leaf named like a header word of the pie data file ("KEYTABLE", "TITLE") is still a
// pie of its own when the groups are read back, and every later pie keeps its group.
TEST_F(TreeScene, AFirstLeafNamedLikeAHeaderWordStaysAPie) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path damaged = DamagedFile("tree_view-keytable-first-label.dat");
    if (!fs::exists(damaged)) GTEST_SKIP() << "no damaged files folder";
    // The tree is read where it lies; the pie data goes beside the link to it.
    fs::create_symlink(damaged, folder.path / "tree.dat");
    EXPECT_EQ(WritePseudoPieFile(folder.path / "tree.dat", "pie.dat", -1.0f), 3);
    EXPECT_EQ(PieLabels(folder.path / "pie.dat"), (std::vector<std::string>{"KEYTABLE 1", "B 1", "C 2"}));

    for (const std::string first : {"TITLE", "KEYTABLE", "KEYTABLEX", "TITLE_1"}) {
        std::ofstream(folder.path / "own.dat") << "3\n" << first << "\nB\nC\n1 2 0.2\n";
        EXPECT_EQ(WritePseudoPieFile(folder.path / "own.dat", "own_pie.dat", 0.5f), 3);
        EXPECT_EQ(PieLabels(folder.path / "own_pie.dat"), (std::vector<std::string>{first + " 1", "B 1", "C 2"}));
        // Labels that are no header word are written as before.
        if (first != "TITLE" && first != "KEYTABLE")
            EXPECT_NE(testing::ReadWholeFile(folder.path / "own_pie.dat").find("\n" + first + " 1 1 1.0\n"),
                      std::string::npos);
    }
}

// Every label the reader takes is saved so that it reads back: a NUL byte in a label kept
// nothing after it and shifted every later label onto the wrong leaf.
TEST_F(TreeScene, ASavedTreeKeepsEveryLabelItRead) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path damaged = DamagedFile("tree_view-nul-label-save.dat");
    if (!fs::exists(damaged)) GTEST_SKIP() << "no damaged files folder";
    WindowRecords first;
    first.view.level = -1.0f;
    COglTreeScene tree(&first.view, &first.colours, damaged);
    ASSERT_EQ(tree.LoadData(), 0);
    ASSERT_EQ(tree.InitGL(&host), 0);
    const std::vector<std::string> labels = tree.LabelsByNumber();
    EXPECT_EQ(labels, (std::vector<std::string>{std::string("\0x", 2), "B", "C"}));
    std::int32_t groups = 0;
    const std::vector<std::int32_t> before = tree.GroupsAtCut(groups);

    first.view.treeModified = 1;
    ASSERT_EQ(tree.SaveTree(folder.path / "tree_mod.dat"), 1);
    WindowRecords second;
    second.view.level = -1.0f;
    COglTreeScene back(&second.view, &second.colours, folder.path / "tree_mod.dat");
    ASSERT_EQ(back.LoadData(), 0);
    ASSERT_EQ(back.InitGL(&host), 0);
    EXPECT_EQ(back.LabelsByNumber(), labels);
    EXPECT_EQ(back.nodeCount, tree.nodeCount);  // no join lost
    std::int32_t groupsBack = 0;
    EXPECT_EQ(back.GroupsAtCut(groupsBack), before);
    EXPECT_EQ(groupsBack, groups);
}

// True when no join of the tree lies above its parent's.
bool NoJoinAboveItsParent(const CSceneNode* top) {
    std::vector<const CSceneNode*> stack{top};
    while (!stack.empty()) {
        const CSceneNode* node = stack.back();
        stack.pop_back();
        for (const CSceneNode* child : node->children) {
            if (!child->children.empty() && child->level > node->level) return false;
            stack.push_back(child);
        }
    }
    return true;
}

// The partition of the leaf numbers by their group at the cut.
Partition ByGroup(const std::vector<std::int32_t>& groupOf) {
    std::map<int, int> clusterOf;
    for (std::size_t i = 0; i < groupOf.size(); ++i) clusterOf[static_cast<int>(i + 1)] = groupOf[i];
    return ByLabel(clusterOf);
}

// A tree read with the file's own levels, saved, the saved tree read and saved again.
struct SavedTwice {
    bool read = false, readBack = false, wellFormed = false;
    std::vector<std::string> labels, labelsBack;
    int nodes = 0, nodesBack = 0;
    std::vector<std::int32_t> groups, groupsBack;  // at the file's cut
    std::string saved, savedAgain;
};

SavedTwice SaveReadSave(const fs::path& folder, const std::string& text) {
    SavedTwice out;
    {
        std::ofstream(folder / "tree.dat", std::ios::binary) << text;
    }
    WindowRecords first;
    first.view.level = -1.0f;
    COglTreeScene tree(&first.view, &first.colours, folder / "tree.dat");
    if (tree.LoadData() != 0 || tree.InitGL(nullptr) != 0) return out;
    out.read = true;
    out.wellFormed = NoJoinAboveItsParent(tree.Root());
    out.labels = tree.LabelsByNumber();
    out.nodes = tree.nodeCount;
    std::int32_t count = 0;
    out.groups = tree.GroupsAtCut(count);
    first.view.treeModified = 1;
    if (tree.SaveTree(folder / "tree_mod.dat") != 1) return out;
    out.saved = testing::ReadWholeFile(folder / "tree_mod.dat");

    WindowRecords second;
    second.view.level = -1.0f;
    COglTreeScene back(&second.view, &second.colours, folder / "tree_mod.dat");
    if (back.LoadData() != 0 || back.InitGL(nullptr) != 0) return out;
    out.readBack = true;
    out.labelsBack = back.LabelsByNumber();
    out.nodesBack = back.nodeCount;
    out.groupsBack = back.GroupsAtCut(count);
    second.view.treeModified = 1;
    if (back.SaveTree(folder / "tree_mod2.dat") != 1) return out;
    out.savedAgain = testing::ReadWholeFile(folder / "tree_mod2.dat");
    return out;
}

// Two clusters joined within the tolerance of both their levels: the lower one was hung under
// the other even when that was the higher, so the saved lines read back as one node and the
// groups between the two levels merged (0.3005 below). A level of more than six decimals was
// rounded on saving and could fall inside another join's tolerance.
TEST_F(TreeScene, ASavedTreeReadsBackAsTheSameTree) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    struct Case {
        const char* what;
        std::string text;
        Partition atCut;  // empty: not checked
        std::string written = "";  // a line the saved tree has, when given
    };
    const std::vector<Case> cases = {
        {"the first cluster lower", "TITLE t\n0.3005 0 1\n4\nA\nB\nC\nD\n1 2 0.300\n3 4 0.301\n1 3 0.3015\n",
         {{1, 2}, {3}, {4}}, "\n3 4 0.301000\n"},
        // Six decimals would put the second join inside the first one's tolerance.
        {"a level of seven decimals", "TITLE t\n0.5 0 1\n3\nA\nB\nC\n1 2 0.0029996\n1 3 0.005\n", {{1, 2, 3}},
         "\n1 2 0.0029996"},
        {"the first cluster higher", "TITLE t\n0.3005 0 1\n4\nA\nB\nC\nD\n1 2 0.301\n3 4 0.300\n1 3 0.3015\n",
         {{1}, {2}, {3, 4}}},
        {"both at one level", "TITLE t\n0.3005 0 1\n4\nA\nB\nC\nD\n1 2 0.300\n3 4 0.300\n1 3 0.301\n",
         {{1, 2, 3, 4}}},
        // The damaged file the fuzzer found, its joins cut to those that matter: a repeated label,
        // a label with a control byte, join lines that are damaged or join joined leaves again.
        {"the fuzzer's file",
         "TITLE Saved tree from ZenTROVOgl\n0.024990 0.806200 0.464990\n24\n"
         "1\n2\n3\n4\n5\n6\n7\n8\n8\n10\n11\n12\n13\n14\n15\n16\n17\n18\n\x11"
         "9\n20\n21\n22\n23\n24\n"
         "1 2 0.003000\n1 \xff"
         "2 0.003000\n14 17 0.007000\n16 19 0.008000\n16 14 0.0080 0.003000\n14 17 0JJJJ.007000\n"
         "20 19 0.008000\n16 15 \xa8.155800\n20 23 0.007000\n1 20 0.963400\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SavedTwice t = SaveReadSave(folder.path, c.text);
        ASSERT_TRUE(t.read);
        EXPECT_TRUE(t.wellFormed);
        if (!c.atCut.empty()) {
            EXPECT_EQ(ByGroup(t.groups), c.atCut);
        }
        ASSERT_TRUE(t.readBack);
        EXPECT_EQ(t.labelsBack, t.labels);
        EXPECT_EQ(t.nodesBack, t.nodes);
        EXPECT_EQ(t.groupsBack, t.groups);
        EXPECT_EQ(t.savedAgain, t.saved);
        if (!c.written.empty()) {
            EXPECT_NE(t.saved.find(c.written), std::string::npos) << t.saved;
        }
    }
}

}  // namespace
}  // namespace trov::views
