// The fragment and map windows behind their exports: atom colouring, labelling and visibility
// commands, fragments hidden by the host, map units picked and asked for their samples, the
// surface mode, and neither window showing the link panel.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/scripted_prompter.h"
#include "views/core/fragment_scene.h"
#include "views/core/pick_renderer.h"
#include "views/core/som_scene.h"
#include "views/fragment_window.h"
#include "views/som_window.h"
#include "views/oglwindow/window_resources.h"
#include "views/tests/window_test_support.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::FileList;
using testing::Flush;
using testing::RecordingHost;
using testing::WindowOf;

const char* kFragments =
    "TITLE two\n"
    "AT1 :XY 0 0 1\nAT2 :XY 0 0 1\nAT3 :XY 0 0 1\nAT4 :XY 0 0 0\nBO 1 2 1\nBO 2 4 2\nEND\n"
    "first **FRAG**\nCELL 10 10 10 90 90 90\nCLUS 3 2\n"
    "C1 0.1 0.1 0.1 0\nCl2 0.2 0.1 0.1 0\nc3 0.1 0.2 0.1 0\nX4 0.1 0.1 0.2 0\n"
    "second **FRAG**\nCLUS 5\n"
    "C1 0.35 0.1 0.1 0\nCl2 0.45 0.12 0.1 0\nc3 0.33 0.2 0.1 0\nX4 0.3 0.1 0.25 0\n";

// Where a map unit is drawn: the three-dimensional frame, then the map's fixed tilt.
QPoint UnitPoint(COglWindow& w, const CSceneNode& item) {
    PickRenderer r;
    r.Viewport(0, 0, w.clientWidth, w.clientHeight);
    r.MatrixMode(MatrixKind::Projection);
    r.Frustum(-w.halfWidth, w.halfWidth, -w.halfHeight, w.halfHeight, 5, 60);
    r.MatrixMode(MatrixKind::ModelView);
    r.Translate(0, 0, -30);
    const double k = w.pixelScale * w.zoom;
    r.Scale(k, k, k);
    r.MultMatrix(w.rotation.data());
    r.Rotate(-30.0, 1.0, 0.0, 0.0);
    const auto win = r.Project(item.displayCoords[0], item.displayCoords[1], item.displayCoords[2]);
    return {static_cast<int>(std::lround(win[0])), w.clientHeight - static_cast<int>(std::lround(win[1]))};
}

class FragmentMapWindows : public testing::HostedWindowsTest {
protected:
    std::string Write(const char* name, const std::string& text) {
        const fs::path p = home / name;
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST_F(FragmentMapWindows, FragmentCommandsColourLabelAndShowAtoms) {
    const std::string file = Write("fragments.dat", kFragments);
    const OglHandle h = Keep(CreateFragmentWindow(&host, 1, FileList({file}).c_str(), 0.01f, 1, 1, 1, 0));
    ASSERT_NE(h, 0);
    auto* w = dynamic_cast<COglFragmentWindow*>(WindowOf(h));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->UseProcrustes());
    COglFragmentScene& s = *w->FragmentScene();
    ASSERT_EQ(s.items.size(), 8u);
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(w->linksShown, 2);
    EXPECT_EQ(w->linkSpin, nullptr);  // no link panel
    EXPECT_EQ(s.items[3]->hidden, 2);  // non-core atoms hidden at the start

    // The atom menus stay; Mode, Item Color and Line go.
    ASSERT_NE(w->Action(138), nullptr);
    ASSERT_NE(w->Action(313), nullptr);
    EXPECT_FALSE(w->PopupMenu()->actions().contains(w->Action(40035)));
    EXPECT_FALSE(w->PopupMenu()->actions().contains(w->Action(40088)));

    w->Command(139);
    EXPECT_EQ(w->colourBy, 1);
    EXPECT_EQ(s.items[0]->group, 2);  // carbon
    EXPECT_EQ(s.items[3]->group, 0);  // X4 names no element
    EXPECT_TRUE(w->Action(139)->isChecked());
    EXPECT_FALSE(w->Action(120)->isChecked());
    w->Command(120);
    EXPECT_EQ(s.items[0]->group, 3);
    EXPECT_EQ(s.items[4]->group, 5);
    w->Command(138);
    EXPECT_EQ(s.items[4]->group, 2);

    w->Command(140);
    EXPECT_EQ(w->showAllAtoms, 1);
    EXPECT_EQ(s.items[3]->hidden, 0);
    EXPECT_TRUE(w->Action(140)->isChecked());
    w->Command(40094);
    EXPECT_EQ(w->labelBy, 0);
    EXPECT_TRUE(w->Action(40094)->isChecked());
    w->Command(313);
    EXPECT_EQ(w->labelBy, 1);
    EXPECT_EQ(s.GetItemLabel(5), "AT 2");

    // More flags than fragments: only the two read are touched.
    const std::int32_t flags[6] = {0, 1, 0, 0, 0, 0};
    EXPECT_EQ(SetVisibleFragments(h, 6, flags), 2);
    EXPECT_EQ(s.items[0]->hidden & 1, 1);
    EXPECT_EQ(s.items[4]->hidden, 0);
    EXPECT_EQ(SetVisibleFragments(h, 2, nullptr), 0);
    EXPECT_TRUE(w->Command(Cmd::GrandTour));
    EXPECT_EQ(s.ToggleMode(), 0);
}

TEST_F(FragmentMapWindows, FragmentsStayUnfittedWithoutProcrustes) {
    const std::string file = Write("fragments.dat", kFragments);
    const OglHandle fitted = Keep(CreateFragmentWindow(&host, 1, FileList({file}).c_str(), 0.01f, 1, 1, 1, 0));
    const OglHandle plain = Keep(CreateFragmentWindow(&host, 1, FileList({file}).c_str(), 0.01f, 1, 1, 0, 0));
    ASSERT_NE(fitted, 0);
    ASSERT_NE(plain, 0);
    const auto& a = dynamic_cast<COglFragmentWindow*>(WindowOf(fitted))->FragmentScene()->items;
    const auto& b = dynamic_cast<COglFragmentWindow*>(WindowOf(plain))->FragmentScene()->items;
    // Fitted, the second fragment's first core atom sits on the first's; unfitted it does not.
    const auto gap = [](const std::vector<CSceneNode*>& items) {
        double d = 0;
        for (int k = 0; k < 3; ++k) d += std::pow(items[0]->displayCoords[k] - items[4]->displayCoords[k], 2);
        return std::sqrt(d);
    };
    EXPECT_LT(gap(a), 0.02);
    EXPECT_GT(gap(b), 0.1);
    EXPECT_TRUE(prompter->messages().empty());  // no message about a missing library
}

TEST_F(FragmentMapWindows, MapUnitsPickChannelsHoverAndSurface) {
    const std::string file = Write("map.dat", "TITLE Trained map\n3 hexa 4 3\n0 0 0.1 a\n1 1 0.2 b\n1 1 0.3 c\n1 1 0.1 d\n3 2 0.5 e\n");
    const OglHandle h = Keep(CreateSomWindow(&host, 1, FileList({file}).c_str(), 0));
    ASSERT_NE(h, 0);
    auto* w = dynamic_cast<COglSomWindow*>(WindowOf(h));
    ASSERT_NE(w, nullptr);
    COglSomScene& s = *w->SomScene();
    ASSERT_EQ(s.items.size(), 12u);
    EXPECT_EQ(w->linkSpin, nullptr);
    EXPECT_FLOAT_EQ(w->itemScale, 0.25f / 100.0f);
    EXPECT_EQ(w->showAllLabels, 0);
    EXPECT_FALSE(w->PopupMenu()->actions().contains(w->Action(Cmd::GrandTour)));

    // Unit (1,1) is number 6 and holds samples 2, 3 and 4.
    std::vector<float> out(8, -1.0f);
    EXPECT_EQ(GetSomChannel(h, out.data(), 6, 8), 0);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(out[2], 4.0f);
    EXPECT_EQ(out[3], -1.0f);
    std::vector<float> none(4, -1.0f);
    GetSomChannel(h, none.data(), 13, 4);
    EXPECT_EQ(none[0], -1.0f);

    EXPECT_EQ(s.GetHoverText(30, 6), 0);
    EXPECT_EQ(s.hoverText, " Members: b,c,d ");
    EXPECT_EQ(s.GetHoverText(30, 1), 0);
    EXPECT_EQ(s.hoverText, " Member: a ");

    // A click on the largest unit reports its number.
    w->DrawAndFollow();
    host.Clear();
    testing::Click(*w, UnitPoint(*w, *s.items[5]));
    ASSERT_FALSE(host.values.empty());
    EXPECT_EQ(host.notices.back(), ResultWindowNotice::Picked);
    EXPECT_EQ(host.values.back() & 0xFFFFu, 6u);

    // Finding by a member's label or by sample number selects its unit.
    std::string label;
    EXPECT_EQ(s.FindItem(label, "c", 0, false, true, 0), 0);
    EXPECT_EQ(label, "1,1");
    EXPECT_EQ(s.FindItem(label, nullptr, 5, false, true, 0), 0);
    EXPECT_EQ(label, "3,2");

    // Surface mode draws no units, so a channel answers nothing.
    w->Command(Cmd::ToggleMode);
    EXPECT_EQ(s.mode, 1);
    EXPECT_FALSE(s.extraList.Empty());
    w->DrawAndFollow();
    EXPECT_TRUE(s.drawnUnits.empty());
    std::vector<float> surface(4, -1.0f);
    GetSomChannel(h, surface.data(), 6, 4);
    EXPECT_EQ(surface[0], -1.0f);
    w->Command(Cmd::ToggleMode);
    w->DrawAndFollow();
    EXPECT_EQ(s.drawnUnits.size(), 12u);
}

TEST_F(FragmentMapWindows, RefusedFilesMakeNoWindow) {
    EXPECT_EQ(CreateSomWindow(&host, 1, FileList({Write("wide.dat", "3 rect 200 101\n")}).c_str(), 0), 0);
    EXPECT_NE(Keep(CreateSomWindow(&host, 1, FileList({Write("big.dat", "3 rect 200 100\n")}).c_str(), 0)), 0);
    EXPECT_EQ(CreateFragmentWindow(&host, 1, FileList({Write("empty.dat", "END\n")}).c_str(), 0.01f, 1, 1, 1, 0), 0);
}

}  // namespace
}  // namespace trov::views
