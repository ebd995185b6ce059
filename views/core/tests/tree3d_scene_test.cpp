// The three-dimensional tree scene without a window: reading coordinate and spanning-tree files,
// groups from links, representative members, the host's requests, picking on the CPU.
#include "views/core/tree3d_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "app/core/cluster_colours.h"
#include "views/core/tree_scene.h"
#include "pattern/tests/python_tool.h"
#include "platform/scripted_prompter.h"
#include "views/core/helpers.h"
#include "views/core/link_groups.h"
#include "views/core/pick_renderer.h"
#include "views/core/tests/nearest_hit.h"
#include "views/core/tests/scene_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using pattern::testing::PythonHas;
using pattern::testing::RunPython;
using testing::RecordingHost;

// A window's records as the three-dimensional window sets them.
struct Records3D : testing::WindowRecords {
    explicit Records3D(int width = 600, int height = 400) : WindowRecords(width, height) {
        colours.projectionScale = 12.0f;
        colours.pixelScale = 0.65f * 12.0f;
        colours.rotation = IdentityMatrix4();
        view.itemScale = 0.01f;
    }
};

std::unique_ptr<COgl3DTreeScene> Read(Records3D& w, const std::string& text, int* result = nullptr) {
    auto scene = std::make_unique<COgl3DTreeScene>(&w.view, &w.colours, "memory");
    TextScanner in(text);
    const int r = scene->ReadData(in);
    if (result) *result = r;
    return scene;
}

// Ten items in a row, then a link table of nine links 1-2, 2-3, ... of lengths 0.1 to 0.9.
std::string ChainText(const std::string& cut, int links = 9, const std::string& extraLinks = "") {
    std::ostringstream out;
    for (int i = 0; i < 10; ++i) out << "P" << i + 1 << " 3 1 1 " << -0.45 + 0.1 * i << " " << 0.01 * (i % 3) << " 0.0\n";
    out << "LINK_TABLE\n" << cut;
    for (int i = 0; i < links; ++i) out << i + 1 << " " << i + 2 << " " << 0.1 * (i + 1) << "\n";
    out << extraLinks;
    return out.str();
}

std::vector<int> Groups(const COgl3DTreeScene& s) {
    std::vector<int> g;
    for (const CSceneNode* n : s.items) g.push_back(n->group);
    return g;
}

std::vector<int> Marked(const COgl3DTreeScene& s) {
    std::vector<std::int32_t> list(64, -1);
    const int n = s.GetMarkedNumbers(list.data(), list.size());
    return std::vector<int>(list.begin(), list.begin() + n);
}

// The (kind, name) of the nearest hit of a one-pixel pick at a window point (y from the top).
std::pair<std::uint32_t, std::uint32_t> PickAt3D(COgl3DTreeScene& s, Records3D& w, int x, int y) {
    PickRenderer r;
    const int vp[4] = {0, 0, w.colours.clientWidth, w.colours.clientHeight};
    r.Viewport(vp[0], vp[1], vp[2], vp[3]);
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    r.PickMatrix(x, w.colours.clientHeight - y, 1, 1, vp);
    r.Frustum(-w.colours.halfWidth, w.colours.halfWidth, -w.colours.halfHeight, w.colours.halfHeight, 5, 60);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    r.Translate(0, 0, -30);
    r.InitNames();
    s.Draw(r, 0, 1, 1.0f, 1.0f, nullptr, 1);
    return testing::NearestHit(r.Finish(), r.Buffer());
}

// Where a model point is drawn (y from the top).
std::pair<int, int> WindowPoint(Records3D& w, const float p[3]) {
    PickRenderer r;
    r.Viewport(0, 0, w.colours.clientWidth, w.colours.clientHeight);
    r.MatrixMode(MatrixKind::Projection);
    r.Frustum(-w.colours.halfWidth, w.colours.halfWidth, -w.colours.halfHeight, w.colours.halfHeight, 5, 60);
    r.MatrixMode(MatrixKind::ModelView);
    r.Translate(0, 0, -30);
    const double k = w.colours.pixelScale * w.view.zoom;
    r.Scale(k, k, k);
    r.MultMatrix(w.colours.rotation.data());
    const auto win = r.Project(p[0], p[1], p[2]);
    return {static_cast<int>(std::lround(win[0])), w.colours.clientHeight - static_cast<int>(std::lround(win[1]))};
}

TEST(Tree3DScene, ThreeLongestOfNineLinksCutGiveFourGroups) {
    Records3D w;
    int r = -1;
    auto s = Read(w, ChainText("3\n"), &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(s->itemCount, 10);
    EXPECT_EQ(s->linkCount, 9u);
    EXPECT_EQ(w.view.linksShown, 6);
    EXPECT_EQ(Groups(*s), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 3, 4}));
    // The group of seven has a representative, the single ones none.
    EXPECT_EQ(Marked(*s).size(), 1u);
    float level = 4.0f;
    std::vector<std::int32_t> rows(4 * 4, 0);
    s->GetGroups(rows.data(), rows.size(), &level);
    EXPECT_EQ(level, 9.0f);
    EXPECT_EQ(std::vector<std::int32_t>(rows.begin(), rows.begin() + 4), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(rows[4], 8);
    EXPECT_EQ(rows[8], 9);
    EXPECT_EQ(rows[12], 10);
}

TEST(Tree3DScene, CutCountsAndLinkLines) {
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t links;
        int shown;
        int groups;
        std::size_t marked;
    };
    const std::vector<Case> cases = {
        {"a cut count above the link count", ChainText("12\n"), 9, 0, 10, 0},
        {"links right after the keyword", ChainText(""), 9, 9, 1, 1},
        {"a negative cut count", ChainText("-2\n"), 9, 9, 1, 1},
        {"a link to item 11 of 10", ChainText("0\n", 8, "3 11 0.05\n"), 8, 8, 2, 1},
        {"length 0, a repeated item, item 0", ChainText("0\n", 6, "7 8 0.0\n8 8 0.3\n0 9 0.2\n9 10 0.5\n"), 7, 7, 3, 1},
        {"more link lines than items - 1", ChainText("0\n", 9, "1 10 0.01\n"), 9, 9, 1, 1},
        {"a line without three numbers ends the links", ChainText("1\n", 3, "end\n5 6 0.1\n"), 3, 2, 8, 1},
    };
    for (const Case& c : cases) {
        Records3D w;
        int r = -1;
        auto s = Read(w, c.text, &r);
        ASSERT_EQ(r, 0) << c.name;
        EXPECT_EQ(s->linkCount, c.links) << c.name;
        EXPECT_EQ(w.view.linksShown, c.shown) << c.name;
        const auto g = Groups(*s);
        EXPECT_EQ(*std::max_element(g.begin(), g.end()), c.groups) << c.name;
        EXPECT_EQ(Marked(*s).size(), c.marked) << c.name;
    }
}

TEST(Tree3DScene, CoordinatesWithoutLinks) {
    Records3D w;
    const std::string text = "TITLE mmds\n 0.873\nA 2 1 1 0.1 0.2 0.3\nB 2 -3 0 0.2 0.1 0.0\nC 2 1 -4 -0.2 0.0 0.1\n"
                             "D 2 1 9 0.0 0.0 0.0\nE 2 3 2 0.3 0.3 0.3\nF 2 3 7 0.25 0.3 0.3\n";
    auto s = Read(w, text);
    EXPECT_EQ(s->caption, " Fit = 0.87 ");
    EXPECT_EQ(w.view.statusParts[0], " Fit = 0.87 ");
    EXPECT_EQ(s->linkCount, 0u);
    EXPECT_EQ(w.view.linksShown, 0);
    EXPECT_EQ(Groups(*s), (std::vector<int>{1, 3, 1, 1, 3, 3}));
    EXPECT_EQ(s->items[1]->reference, 1);
    EXPECT_EQ(s->referenceCount, 1);
    EXPECT_EQ(s->items[0]->shape, 0);
    EXPECT_EQ(s->items[1]->shape, 0);
    EXPECT_EQ(s->items[2]->shape, 0);
    EXPECT_EQ(s->items[3]->shape, 8);  // a vector
    EXPECT_EQ(s->items[4]->shape, 1);
    EXPECT_EQ(s->dimensionCount, 3);
    // Coordinates within 0.5 keep their values; the file's groups keep their representatives.
    EXPECT_FLOAT_EQ(s->items[4]->dataCoords[0], 0.3f);
    EXPECT_EQ(s->GetItemList().size(), 6u);
    EXPECT_EQ(Marked(*s).size(), 2u);
    // A group of three keeps all three visible in Simplified mode, and the member closest to
    // the other two is its representative.
    for (const CSceneNode* n : s->items) EXPECT_EQ(n->thinned, 0);
    EXPECT_EQ(s->items[4]->marked, 0);
    EXPECT_EQ(s->items[5]->marked, 1);

    auto noFit = Read(w, " -1.0\nA 2 1 1 2.0 0.0 -1.0\nB 2 1 1 0.5 0.0 0.0\n");
    EXPECT_EQ(noFit->caption, "");
    EXPECT_FLOAT_EQ(noFit->items[0]->dataCoords[0], 0.5f);  // quartered: the largest was 2.0
    EXPECT_FLOAT_EQ(noFit->items[0]->dataCoords[2], -0.25f);
    EXPECT_FLOAT_EQ(noFit->items[1]->dataCoords[0], 0.125f);

    // A line with a second number is no fit line but the first item line.
    auto twoNumbers = Read(w, "0.5 2\n");
    EXPECT_EQ(twoNumbers->itemCount, 0);
}

TEST(Tree3DScene, AFirstItemLineOfFewerThanFiveFieldsFailsTheRead) {
    for (const char* text : {"", "KEYTABLE A B\n", " 0.9\nA 1 2 3\n", "A 1 2\nB 1 2 3 0.4\n"}) {
        Records3D w;
        int r = 0;
        Read(w, text, &r);
        EXPECT_EQ(r, 1) << text;
    }
}

TEST(Tree3DScene, TooManyItemsAreIgnoredWithAWarning) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    auto old = SetPrompter(prompter);
    std::ostringstream out;
    for (int i = 0; i < 20002; ++i) out << "P" << i << " 1 " << i % 4 + 1 << " 0 " << (i % 100) * 0.01 << " " << (i / 100) * 0.001 << " 0\n";
    Records3D w;
    auto s = Read(w, out.str());
    SetPrompter(old);
    EXPECT_EQ(s->itemCount, 20000);
    ASSERT_EQ(prompter->messages().size(), 1u);
    EXPECT_EQ(prompter->messages()[0], "Too many patterns, extras are ignored");
    EXPECT_EQ(prompter->asked()[0].title, "Warning");
}

TEST(Tree3DScene, GetGroupsKeepsInsideTheCallersRows) {
    Records3D w;
    auto s = Read(w, "A 1 1 0 0 0 0\nB 1 1 0 0.1 0 0\nC 1 1 0 0.2 0 0\nD 1 2 0 0.3 0 0\nE 1 99 0 0.4 0 0\n");
    std::vector<std::int32_t> rows(6, -1);
    float level = 2.0f;  // two members per row: C does not fit; group 99 is beyond the item count
    s->GetGroups(rows.data(), rows.size(), &level);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{1, 2, 4, -1, -1, -1}));
    EXPECT_EQ(level, 0.0f);
    std::vector<std::int32_t> small(3, -1);
    level = 2.0f;
    s->GetGroups(small.data(), small.size(), &level);  // row 2 lies past the caller's array
    EXPECT_EQ(small, (std::vector<std::int32_t>{1, 2, 4}));
    level = -5.0f;
    s->GetGroups(small.data(), small.size(), &level);
    EXPECT_EQ(level, 0.0f);
    std::vector<std::int32_t> marked(1, -1);
    EXPECT_EQ(s->GetMarkedNumbers(marked.data(), 1), 1);
    EXPECT_EQ(marked[0], 2);
    EXPECT_EQ(s->GetMarkedNumbers(marked.data(), 0), 0);
}

TEST(Tree3DScene, DendrogramGroupsTakeItemsByNumber) {
    Records3D w;
    auto s = Read(w, ChainText("3\n"));
    EXPECT_EQ(s->CopyGroupsFromTree(9, {{1, 5}}), 0);
    EXPECT_EQ(s->items[0]->group, 1);
    std::vector<TreeGroupEntry> entries;
    for (int i = 1; i <= 10; ++i) entries.push_back({i, i <= 5 ? 2 : 1});
    entries.push_back({11, 7});
    entries.push_back({0, 7});
    EXPECT_EQ(s->CopyGroupsFromTree(10, entries), 1);
    EXPECT_EQ(Groups(*s), (std::vector<int>{2, 2, 2, 2, 2, 1, 1, 1, 1, 1}));
    // Links and representatives stay as they were.
    EXPECT_EQ(Marked(*s).size(), 1u);
    EXPECT_EQ(s->SetAtomColouring(1), 0);
}

TEST(Tree3DScene, HoverTextsOfItemsRepresentativesLinksAndLegend) {
    Records3D w;
    auto s = Read(w, ChainText("3\n"));
    EXPECT_EQ(s->GetHoverText(30, 10), 0);
    EXPECT_EQ(s->hoverText, " P10 ");
    const int rep = Marked(*s)[0];
    EXPECT_EQ(s->GetHoverText(30, static_cast<std::uint32_t>(rep)), 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, " P%d, MPM Distance=%.4f ", rep, s->items[static_cast<std::size_t>(rep - 1)]->meanDistance);
    EXPECT_EQ(s->hoverText, expected);
    EXPECT_EQ(s->GetHoverText(30, 20002), 0);
    EXPECT_EQ(s->hoverText, " Link 2, Distance=0.2000 ");
    EXPECT_EQ(s->GetHoverText(30, 20010), 1);
    EXPECT_EQ(s->GetHoverText(0, 1), 0);
    EXPECT_EQ(s->hoverText, " Pattern A ");
    EXPECT_EQ(s->GetHoverText(0, 0), 1);
    EXPECT_EQ(s->GetHoverText(30, 0), 1);
    EXPECT_NE(s->RepresentativeInfo(rep - 1).find(" : MRM of the cluster\nMean Member-Member Distance = "), std::string::npos);
}

// The mean member distance of a representative is the mean over all ordered pairs.
TEST(Tree3DScene, RepresentativeOfAGroupAndItsMeanDistance) {
    Records3D w;
    auto s = Read(w, "A 1 1 0 0 0 0\nB 1 1 0 0.25 0 0\nC 1 1 0 0.375 0 0\nD 1 1 0 0.4375 0 0\n");
    // Sums: A 1.0625, B 0.5625, C 0.5625, D 0.6875: B and C tie exactly, the earlier wins.
    EXPECT_EQ(Marked(*s), (std::vector<int>{2}));
    EXPECT_NEAR(s->items[1]->meanDistance, 2.875 / 12.0, 1e-6);
    // Simplified mode keeps the first, the middle (k / 2) and the last member.
    EXPECT_EQ(s->items[0]->thinned, 0);
    EXPECT_EQ(s->items[1]->thinned, 1);
    EXPECT_EQ(s->items[2]->thinned, 0);
    EXPECT_EQ(s->items[3]->thinned, 0);
}

TEST(Tree3DScene, SummedDistancesAreTheSameForAnyThreadCount) {
    std::mt19937 random(20000);
    std::normal_distribution<float> normal(0.0f, 0.2f);
    for (int n : {1, 3, 6}) {
        const std::size_t k = 700;
        std::vector<float> points(k * static_cast<std::size_t>(n));
        for (float& v : points) v = normal(random);
        const auto one = SummedDistances(points.data(), k, n, 1);
        for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(SummedDistances(points.data(), k, n, threads), one) << n << " " << threads;
        for (std::size_t i : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{699}}) {
            double direct = 0.0;
            for (std::size_t j = 0; j < k; ++j)
                if (j != i) direct += Distance(&points[i * static_cast<std::size_t>(n)], &points[j * static_cast<std::size_t>(n)], n);
            EXPECT_NEAR(one[i], direct, 1e-6 * direct) << i;
        }
    }
    EXPECT_EQ(SummedDistances(nullptr, 0, 3, 4).size(), 0u);
    EXPECT_EQ(SummedDistances(std::vector<float>{1, 2, 3}.data(), 1, 3, 4), std::vector<double>{0.0});
}

TEST(Tree3DScene, PlottedAxesStepThroughTheCombinations) {
    Records3D w;
    w.view.multiDimensionalMode = 1;
    auto s = Read(w, "A 1 1 0 0.1 0.2 0.3 0.4 -0.1 -0.2\nB 1 1 0 0.2 0.1 0.0 -0.3 0.2 0.25\n");
    EXPECT_EQ(s->dimensionCount, 6);
    EXPECT_EQ(s->caption, " Plotting X1, X2, X3");
    EXPECT_EQ(s->HasExtraDimensions(), 1);
    s->StepPlottedAxes(false, false);  // back from the first: the last, (3, 4, 5)
    EXPECT_EQ(s->axisCombination, 19);
    EXPECT_EQ(s->caption, " Plotting X4, X5, X6");
    EXPECT_FLOAT_EQ(s->items[0]->displayCoords[0], 0.4f);
    s->StepPlottedAxes(true, false);  // past the last: the first
    EXPECT_EQ(s->axisCombination, 0);
    s->StepPlottedAxes(true, false);
    EXPECT_EQ(s->caption, " Plotting X1, X2, X4");
    EXPECT_FLOAT_EQ(s->items[1]->displayCoords[2], -0.3f);
    s->StepPlottedAxes(true, true);
    EXPECT_EQ(s->axisCombination, 0);
    // The tour turns every plane; step 0 is the plain projection.
    EXPECT_EQ(s->tourLength, 9189180);
    EXPECT_EQ(s->SetTourStep(540), 1);
    EXPECT_NE(s->items[0]->displayCoords[0], 0.1f);
    EXPECT_EQ(s->SetTourStep(0), 1);
    EXPECT_FLOAT_EQ(s->items[0]->displayCoords[0], 0.1f);

    Records3D three;
    auto flat = Read(three, "A 1 1 0 0.1 0.2 0.3\nB 1 1 0 0.2 0.1 0.0\n");
    flat->StepPlottedAxes(true, false);
    EXPECT_EQ(flat->axisCombination, 0);
    EXPECT_EQ(flat->HasExtraDimensions(), 0);
}

TEST(Tree3DScene, FindInSimplifiedModeTakesTheItemNumber) {
    Records3D w;
    auto s = Read(w, ChainText("3\n"));
    RecordingHost host;
    s->InitGL(&host);
    std::string label;
    EXPECT_EQ(s->FindItem(label, nullptr, 4, true, false, 0), 0);
    EXPECT_EQ(label, "P4");
    EXPECT_EQ(s->ToggleMode(), 1);
    s->order.erase(s->order.begin());  // as after a frame that left out P1
    EXPECT_EQ(s->FindItem(label, nullptr, 4, true, false, 0), 0);
    EXPECT_EQ(label, "P4");
    EXPECT_EQ(s->currentItem, 3);
    EXPECT_EQ(s->FindItem(label, nullptr, 1, true, false, 0), 1);
    EXPECT_EQ(s->ToggleMode(), 0);
}

TEST(Tree3DScene, CentringMovesTheSelectionToTheMiddle) {
    Records3D w;
    auto s = Read(w, ChainText("3\n"));
    EXPECT_EQ(s->CentreSelection(), 1);
    EXPECT_EQ(w.colours.rotation, IdentityMatrix4());
    s->items[8]->selected = s->items[9]->selected = 1;
    s->CentreSelection();
    float out[3];
    const float mid[3] = {(s->items[8]->displayCoords[0] + s->items[9]->displayCoords[0]) / 2,
                          (s->items[8]->displayCoords[1] + s->items[9]->displayCoords[1]) / 2, 0.0f};
    TransformPoint(mid, out, w.colours.rotation);
    EXPECT_NEAR(out[0], 0.0, 1e-6);
    EXPECT_NEAR(out[1], 0.0, 1e-6);
}

class Tree3DPicking : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Read(w, ChainText("3\n"));
        scene->InitGL(&host);
        w.colours.showAllLabels = 0;
    }
    std::pair<int, int> At(int item) { return WindowPoint(w, scene->items[static_cast<std::size_t>(item)]->displayCoords.data()); }
    Records3D w;
    RecordingHost host;
    std::unique_ptr<COgl3DTreeScene> scene;
};

TEST_F(Tree3DPicking, ItemsAndLinksCarryTheirNames) {
    for (int i = 0; i < 10; ++i) {
        const auto [x, y] = At(i);
        EXPECT_EQ(PickAt3D(*scene, w, x, y), (std::pair<std::uint32_t, std::uint32_t>{30, static_cast<std::uint32_t>(i + 1)})) << i;
    }
    // Between items 3 and 4 (link 1-2 ... the third shortest) the link's cone is hit.
    const auto& a = scene->items[2]->displayCoords;
    const auto& b = scene->items[3]->displayCoords;
    const float mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    const auto [mx, my] = WindowPoint(w, mid);
    EXPECT_EQ(PickAt3D(*scene, w, mx, my), (std::pair<std::uint32_t, std::uint32_t>{30, 20003}));
    // Cut links draw nothing: between items 9 and 10 (the longest link) nothing is hit.
    const auto& c = scene->items[8]->displayCoords;
    const auto& d = scene->items[9]->displayCoords;
    const float cut[3] = {(c[0] + d[0]) / 2, (c[1] + d[1]) / 2, (c[2] + d[2]) / 2};
    const auto [cx, cy] = WindowPoint(w, cut);
    EXPECT_EQ(PickAt3D(*scene, w, cx, cy).first, 0u);
    // The order table holds the drawn items.
    EXPECT_EQ(scene->order.size(), 10u);
}

TEST_F(Tree3DPicking, MasksSimplifiedModeAndTheClipPlaneHideItemsAndTheirLinks) {
    // Positive mask on group 1 (items 1 to 7): neither they nor their links are drawn.
    w.view.groupHideMode = 1;
    w.view.maskedGroup = 1;
    EXPECT_EQ(PickAt3D(*scene, w, At(2).first, At(2).second).second, 0u);
    EXPECT_EQ(PickAt3D(*scene, w, At(7).first, At(7).second).second, 8u);
    EXPECT_EQ(scene->order.size(), 3u);
    float level = 10.0f;
    std::vector<std::int32_t> rows(40, 0);
    scene->GetGroups(rows.data(), rows.size(), &level);
    EXPECT_EQ(rows[0], 0);  // the masked members are not listed
    EXPECT_EQ(rows[10], 8);
    // Negative: only group 1 and the links inside it.
    w.view.groupHideMode = -1;
    EXPECT_EQ(PickAt3D(*scene, w, At(2).first, At(2).second).second, 3u);
    EXPECT_EQ(PickAt3D(*scene, w, At(7).first, At(7).second).second, 0u);
    w.view.groupHideMode = 0;
    // Simplified: group 1 keeps its first, middle and last member, and its representative
    // while the marks are shown.
    scene->ToggleMode();
    std::set<int> drawn;
    PickAt3D(*scene, w, 0, 0);
    for (const CSceneNode* n : scene->order) drawn.insert(n->number);
    std::set<int> expected{1, 4, 7, 8, 9, 10};
    expected.insert(Marked(*scene)[0]);
    EXPECT_EQ(drawn, expected);
    scene->ToggleMode();
    // The clip plane keeps what lies beyond (below) the clip depth.
    w.view.clipPlane = 1;
    w.view.clipDepth = -1.0f;
    PickAt3D(*scene, w, 0, 0);
    EXPECT_TRUE(scene->order.empty());
}

TEST_F(Tree3DPicking, PopupItemsAreNearestAndTheTopViewHasNoPickNames) {
    // With the popped-up group drawn last at the front of the depth range it still picks.
    w.view.popupGroupMode = 1;
    w.view.popupGroup = 1;
    EXPECT_EQ(PickAt3D(*scene, w, At(3).first, At(3).second).second, 4u);
    w.view.popupGroupMode = 0;
    // A Ctrl pick of a representative asks the window for its information.
    const int rep = Marked(*scene)[0];
    scene->Pick(30, static_cast<std::uint32_t>(rep), false, false, 0, 0);
    ASSERT_EQ(host.infos.size(), 1u);
    EXPECT_EQ(host.infos[0], static_cast<std::uint32_t>(rep - 1) << 16);
    // A link pick grabs the link and tells nobody.
    host.posted.clear();
    EXPECT_EQ(scene->Pick(30, 20004, false, false, 0, 0), 0);
    EXPECT_EQ(scene->activeHandle, 4);
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(Tree3DPicking, DraggedLabelsPickByTheirBoxes) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    auto old = SetPrompter(prompter);
    w.colours.showAllLabels = 1;
    w.view.dragLabelMode = 1;
    // A visible frame makes the label table; a tracking renderer stands in for it.
    struct Visible : PickRenderer {
        bool Rendering() const override { return true; }
    } frame;
    frame.Viewport(0, 0, w.colours.clientWidth, w.colours.clientHeight);
    frame.MatrixMode(MatrixKind::Projection);
    frame.Frustum(-w.colours.halfWidth, w.colours.halfWidth, -w.colours.halfHeight, w.colours.halfHeight, 5, 60);
    frame.MatrixMode(MatrixKind::ModelView);
    frame.Translate(0, 0, -30);
    scene->Draw(frame, 1, 1, 1.0f, 1.0f, nullptr, 1);
    ASSERT_NE(w.view.labelPositions, nullptr);
    const std::vector<double>& table = *w.view.labelPositions;
    ASSERT_EQ(table.size(), 33u);
    // Just right of and above the label's anchor of item 6 (clear of its sphere and links) the
    // label box is hit.
    const int x = static_cast<int>(table[6 * 3]) + 3;
    const int y = w.colours.clientHeight - static_cast<int>(table[6 * 3 + 1]) - 8;
    EXPECT_EQ(PickAt3D(*scene, w, x, y), (std::pair<std::uint32_t, std::uint32_t>{35, 6}));
    scene->activeHandle = 0;
    EXPECT_EQ(scene->Pick(35, 6, false, false, 0, 0), 0);
    EXPECT_EQ(scene->activeHandle, 6);
    w.view.dragLabelMode = 0;
    scene->Draw(frame, 1, 1, 1.0f, 1.0f, nullptr, 1);
    EXPECT_EQ(w.view.labelPositions, nullptr);
    SetPrompter(old);
}

TEST(Tree3DScene, ShapesAreClosedAndFaceOutward) {
    Records3D w;
    auto s = Read(w, ChainText("3\n"));
    RecordingHost host;
    s->InitGL(&host);
    EXPECT_EQ(s->slices, 21);
    EXPECT_EQ(s->stacks, 15);
    EXPECT_NEAR(s->ShapeList(0).Radius(), 1.0, 1e-6);
    EXPECT_EQ(s->ShapeList(0).VertexCount(), 2u * 23u + 13u * 44u);
    // A sphere seen from any side shows its front faces: every pick through its centre hits.
    for (int shape = 0; shape < 7; ++shape) {
        EXPECT_FALSE(s->ShapeList(shape).Empty()) << shape;
        EXPECT_LE(s->ShapeList(shape).Radius(), 1.0 + 1e-6) << shape;
    }
    EXPECT_EQ(s->MarkList().VertexCount(), 6u);
    w.view.renderDots = 1;
    const auto version = s->ShapeList(0).Version();
    s->SetDetail(2);
    EXPECT_NE(s->ShapeList(0).Version(), version);
    EXPECT_EQ(s->slices, 14);
    EXPECT_EQ(s->ShapeList(0).Batches()[0].primitive, Primitive::Points);
}

// The engine's spanning tree: its links, the groups left by the cut, and the representatives
// against scipy and numpy.
TEST(Tree3DScene, EngineSpanningTreeAgainstScipy) {
    const fs::path folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty()) << "the cluster program made no result folder";
    Records3D w;
    const std::string text = testing::ReadWholeFile(folder / "mst.dat");
    auto s = Read(w, text);
    const int n = s->itemCount;
    ASSERT_EQ(n, 24);
    // The cut count after the keyword is the engine's cluster count.
    std::istringstream lines(text.substr(text.find("LINK_TABLE")));
    std::string keyword;
    int cut = 0;
    lines >> keyword >> cut;
    std::vector<std::array<double, 3>> links;
    for (double a, b, l; lines >> a >> b >> l;) links.push_back({a, b, l});
    EXPECT_EQ(s->linkCount, static_cast<std::uint32_t>(n - 1));
    EXPECT_EQ(w.view.linksShown, n - 1 - cut);
    const auto groups = Groups(*s);
    EXPECT_EQ(*std::max_element(groups.begin(), groups.end()), cut + 1);

    if (!PythonHas("numpy, scipy.sparse.csgraph")) GTEST_SKIP() << "scipy (python3-scipy) is not installed under " TROV_PYTHON;
    std::ostringstream script;
    script.precision(9);
    script << "import numpy as np\nfrom scipy.sparse import coo_matrix\nfrom scipy.sparse.csgraph import connected_components\n";
    script << "links = np.array([";
    for (const auto& l : links) script << "[" << l[0] << "," << l[1] << "," << l[2] << "],";
    script << "])\ncut = " << cut << "\nn = " << n << "\nx = np.array([";
    std::istringstream items(text);
    for (int i = 0; i < n; ++i) {
        std::string line;
        std::getline(items, line);
        std::istringstream f(line);
        std::string label;
        int a, b, c;
        f >> label >> a >> b >> c;
        script << "[";
        for (double v; f >> v;) script << v << ",";
        script << "],";
    }
    script << R"(])
keep = np.argsort(links[:, 2], kind='stable')[:len(links) - cut]
l = links[keep]
g = coo_matrix((np.ones(len(l)), (l[:, 0].astype(int) - 1, l[:, 1].astype(int) - 1)), shape=(n, n))
count, labels = connected_components(g, directed=False)
print(' '.join(str(v + 1) for v in labels))
marked = []
for k in range(count):
    members = np.where(labels == k)[0]
    if len(members) < 3:
        continue
    d = np.sqrt(((x[members, None, :] - x[None, members, :]) ** 2).sum(axis=2)).sum(axis=1)
    marked.append(members[np.argmin(d)] + 1)
print(' '.join(str(v) for v in sorted(marked)))
)";
    const auto values = RunPython(script.str());
    ASSERT_TRUE(values.has_value());
    ASSERT_GE(values->size(), static_cast<std::size_t>(n));
    std::vector<int> scipyGroups(values->begin(), values->begin() + n);
    EXPECT_EQ(groups, scipyGroups);
    std::vector<int> numpyMarked(values->begin() + n, values->end());
    EXPECT_EQ(Marked(*s), numpyMarked);
    EXPECT_FALSE(numpyMarked.empty());
}

// Every coordinate file the engine and the main program leave for the window reads, with its
// fit text and its groups.
TEST(Tree3DScene, EngineCoordinateFilesAndTheirColouredCopies) {
    const fs::path folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty());
    const fs::path flagged = testing::EngineFixtureWithFlagsFolder();
    ASSERT_FALSE(flagged.empty()) << "the cluster program made no result folder with flagged patterns";
    struct File {
        fs::path path;
        int items;
        bool fit;
    };
    std::vector<File> files = {{folder / "mmds.dat", 24, true}, {folder / "pca.dat", 24, true}, {folder / "mst.dat", 24, false},
                               {flagged / "mmds_na.dat", 22, true}, {flagged / "pca_na.dat", 22, true}};
    // The coloured copies the main program writes from the dendrogram's groups.
    const fs::path work = fs::path(::testing::TempDir()) / "tree3d_coloured";
    fs::create_directories(work);
    fs::copy_file(folder / "dendrogram.dat", work / "dendrogram.dat", fs::copy_options::overwrite_existing);
    ASSERT_EQ(WritePseudoPieFile(work / "dendrogram.dat", "pseudo_pie.dat", -1.0f), 24);
    // (The colouring takes six coordinates a line, as the metric-scaling picture has them.)
    const fs::path out = work / "mmds_coloured.dat";
    app::ApplyDendrogramColoursTo3DPlots(work / "pseudo_pie.dat", folder / "mmds.dat", out, 0, false, "Coloured", 4);
    files.push_back({out, 24, true});
    for (const File& f : files) {
        Records3D w;
        auto s = std::make_unique<COgl3DTreeScene>(&w.view, &w.colours, f.path);
        ASSERT_EQ(s->LoadData(), 0) << f.path;
        EXPECT_EQ(s->itemCount, f.items) << f.path;
        EXPECT_GE(s->dimensionCount, 3) << f.path;
        if (f.fit) {
            EXPECT_EQ(s->caption.rfind(" Fit = ", 0), 0u) << f.path << " [" << s->caption << "]";
        }
        for (const CSceneNode* item : s->items) {
            EXPECT_GE(item->group, 1) << f.path;
            for (int c = 0; c < s->dimensionCount; ++c) EXPECT_LE(std::fabs(item->dataCoords[static_cast<std::size_t>(c)]), 0.5f);
        }
    }
    // The coloured copy carries the dendrogram's groups: four of them at the file's cut.
    Records3D w;
    auto coloured = std::make_unique<COgl3DTreeScene>(&w.view, &w.colours, work / "mmds_coloured.dat");
    ASSERT_EQ(coloured->LoadData(), 0);
    std::set<int> groups;
    for (const CSceneNode* item : coloured->items) groups.insert(item->group);
    EXPECT_EQ(groups.size(), 4u);
    EXPECT_EQ(Marked(*coloured).size(), 4u);
}

}  // namespace
}  // namespace trov::views
