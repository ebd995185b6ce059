// The single-set results window's views drawn (under Xvfb) on a copy of the kept automatic run:
// tab clicks that close the views and redraw sample 1, the pseudo pies of a run without known
// phases, the plots' colourings, the picks the views report, pictures.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>

#include <cstdlib>

#include "app/results/basic_display.h"
#include "app/results/core/picks.h"
#include "app/results/core/view_choices.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class BasicDisplayViewsTest : public KeptAutoRunTest {
protected:
    BasicDisplayViewsTest() : KeptAutoRunTest("BasicDisplay") {}
    BasicDisplay& Open(bool withPhases = true) { return OpenWith(&ShowBasicDisplayRun, withPhases); }
};

}  // namespace

TEST_F(BasicDisplayViewsTest, EveryTabClickClosesTheViewsAndRedrawsSampleOne) {
    BasicDisplay& w = Open();
    for (int tab : {7, 8, 1}) {
        w.SelectViewTab(3);
        Settle();
        ASSERT_NE(w.m3DPlotWindow, 0);
        w.grdResults_Click(4, 4, 4, 4);
        w.SelectViewTab(tab);
        Settle();
        EXPECT_EQ(w.m3DPlotWindow, 0) << tab;
        EXPECT_TRUE(ViewsIn(w.frm3Dplot).empty()) << tab;
        EXPECT_NE(w.mPatternWindow, 0) << tab;
        EXPECT_EQ(w.mCurrentRecord, 1) << tab;
    }
}

TEST_F(BasicDisplayViewsTest, ARunWithoutKnownPhasesShowsThePseudoPiesWithTheNote) {
    BasicDisplay& w = Open(false);
    EXPECT_FALSE(fs::exists(out_ / "pie.dat"));
    w.SelectViewTab(1);
    Settle();
    EXPECT_NE(w.mPieWindow, 0);
    EXPECT_EQ(ViewsIn(w.frmPies).size(), 1u);
    EXPECT_TRUE(w.lblPieWarning->isVisible());
    EXPECT_EQ(w.lblPieWarning->text().toStdString(), kPseudoPieNote);
}

TEST_F(BasicDisplayViewsTest, AnEmptyPieFileWithKnownPhasesGivesPseudoPiesWithTheNote) {
    fixture::WriteText(out_ / "pie.dat", "");
    BasicDisplay& w = Open();
    ASSERT_TRUE(w.mHaveKnownPhases);
    EXPECT_TRUE(fs::exists(out_ / "pie.dat"));
    w.SelectViewTab(1);
    Settle();
    EXPECT_NE(w.mPieWindow, 0);
    EXPECT_EQ(ViewsIn(w.frmPies).size(), 1u);
    EXPECT_TRUE(w.lblPieWarning->isVisible());
    EXPECT_EQ(w.lblPieWarning->text().toStdString(), kPseudoPieNote);
    EXPECT_TRUE(fs::exists(out_ / "pseudo_pie.dat"));
    // Another tab and back: still one pie view, still the note.
    w.SelectViewTab(2);
    Settle();
    w.SelectViewTab(1);
    Settle();
    EXPECT_EQ(ViewsIn(w.frmPies).size(), 1u);
    EXPECT_TRUE(w.lblPieWarning->isVisible());
}

TEST_F(BasicDisplayViewsTest, TheMmdsPlotInDendrogramColoursLeavesThePieHandleAlone) {
    BasicDisplay& w = Open();
    w.SelectViewTab(3);
    Settle();
    ASSERT_TRUE(w.mnuUseDendroColours->isChecked());
    EXPECT_NE(w.m3DPlotWindow, 0);
    EXPECT_EQ(w.mPieWindow, 0);
}

// The pies shown and the MMDS plot drawn in dendrogram colours beside them: the colouring's
// conversion keeps the live pie view's handle.
TEST_F(BasicDisplayViewsTest, AnMmdsPlotDrawnBesideTheLivePiesKeepsThePieHandle) {
    // Known phases first: the run without them deletes "pie.dat".
    for (const bool withPhases : {true, false}) {
        BasicDisplay& w = Open(withPhases);
        w.SelectViewTab(1);
        Settle();
        const std::int32_t pies = w.mPieWindow;
        ASSERT_NE(pies, 0) << withPhases;
        ASSERT_TRUE(w.mnuUseDendroColours->isChecked());
        w.showMmdsView(w.frm3Dplot);
        Settle();
        EXPECT_NE(w.m3DPlotWindow, 0) << withPhases;
        EXPECT_EQ(w.mPieWindow, pies) << withPhases;
        EXPECT_EQ(ViewsIn(w.frmPies).size(), 1u) << withPhases;
        // A tab click closes both.
        w.SelectViewTab(8);
        Settle();
        EXPECT_EQ(w.mPieWindow, 0) << withPhases;
        EXPECT_EQ(w.m3DPlotWindow, 0) << withPhases;
        EXPECT_TRUE(ViewsIn(w.frmPies).empty()) << withPhases;
        EXPECT_TRUE(ViewsIn(w.frm3Dplot).empty()) << withPhases;
        UnloadForm(&w);
        FlushDeletes();
    }
}

TEST_F(BasicDisplayViewsTest, PicksOfTheViews) {
    BasicDisplay& w = Open();
    w.SelectViewTab(2);
    Settle();
    w.FramePick(PickFrame::Dendro, PackPick(-1, 2500));
    EXPECT_FLOAT_EQ(w.mUserTreeCutoff, 0.25f);
    // A group picked in the pies leaves the per-sample flags.
    w.SelectViewTab(1);
    Settle();
    w.mPatternSelected[2] = 1;
    const std::vector<std::int16_t> before = w.mPatternSelected;
    w.StandInCalls.clear();
    w.FramePick(PickFrame::Pies, PackPick(0, 1));
    EXPECT_NE(std::find(w.StandInCalls.begin(), w.StandInCalls.end(), "Deal_Selections(0, 1)"), w.StandInCalls.end());
    EXPECT_EQ(w.mPatternSelected, before);
    // A withdrawal with one pattern on the graph keeps it.
    w.mNumProfilesOnGraph = 1;
    w.FramePick(PickFrame::Pies, PackPick(2, -1));
    EXPECT_EQ(w.mNumProfilesOnGraph, 1);
    EXPECT_EQ(w.mPatternSelected[2], 0);
}

// Pictures of the window, kept when TROV_RESULTS_SHOTS names a folder.
TEST_F(BasicDisplayViewsTest, Screenshots) {
    const char* folder = std::getenv("TROV_RESULTS_SHOTS");
    if (!folder) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    MDIMain::Instance().resize(1280, 1000);
    MDIMain::Instance().show();
    BasicDisplay& w = Open(false);
    if (auto* sub = w.parentWidget()) sub->showMaximized();
    Settle();
    const std::pair<int, const char*> tabs[] = {{1, "basic_pies"}, {2, "basic_dendrogram"}, {4, "basic_pca"},
                                                {7, "basic_grid"}, {8, "basic_log"}};
    for (const auto& [tab, name] : tabs) {
        w.SelectViewTab(tab);
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        MDIMain::Instance().grab().save(QString::fromStdString((fs::path(folder) / (std::string(name) + ".png")).string()));
    }
}
