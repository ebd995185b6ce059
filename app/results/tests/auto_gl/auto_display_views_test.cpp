// The automatic-run results window's views drawn (under Xvfb) on a copy of the kept automatic
// run: the pie page, tab changes and resizes, the validation page's missing file, pictures.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QTextEdit>

#include <cstdlib>

#include "app/core/edition.h"
#include "app/results/auto_display.h"
#include "app/results/core/view_choices.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Tests here change files in out_ before calling Open, so that the window meets the changed run
// from its first look at it. out_ is a copy, so the kept run stays as it was.
class AutoDisplayViewsTest : public KeptAutoRunTest {
protected:
    AutoDisplayViewsTest() : KeptAutoRunTest("AutoDisplay") {}
    // Without phases the run is handed over with a phase database that was created but never
    // opened.
    AutoDisplay& Open(bool withPhases = true) { return OpenWith(&ShowAutoDisplayRun, withPhases); }
};

}  // namespace

TEST_F(AutoDisplayViewsTest, AnEmptyPieFileGivesPseudoPiesWithTheNote) {
    fixture::WriteText(out_ / "pie.dat", "");
    AutoDisplay& w = Open();
    w.SelectViewTab(1);
    Settle();
    EXPECT_NE(w.mPieWindow, 0);
    // Counting the views in the frame catches a second view left behind, which the handle alone
    // would not show.
    EXPECT_EQ(ViewsIn(w.frmPies).size(), 1u);
    EXPECT_TRUE(w.lblPieWarning->isVisible());
    EXPECT_EQ(w.lblPieWarning->text().toStdString(), kPseudoPieNote);
    EXPECT_TRUE(fs::exists(out_ / "pseudo_pie.dat"));
    // The note sits right under the frame.
    EXPECT_EQ(w.lblPieWarning->y(), w.frmPies->y() + w.frmPies->height());
}

TEST_F(AutoDisplayViewsTest, TheLastThreeTabsAndAResizeKeepTheViews) {
    AutoDisplay& w = Open();
    w.SelectViewTab(3);
    Settle();
    const std::int32_t view = w.m3DPlotWindow;
    ASSERT_NE(view, 0);
    // None of these tabs may close or remake the 3-D view, so its handle has to stay the same on
    // each of them.
    for (int tab : {7, 8, 9}) {
        w.SelectViewTab(tab);
        Settle();
        EXPECT_EQ(w.m3DPlotWindow, view) << tab;
    }
    EXPECT_FALSE(w.AutoLogFile->toPlainText().isEmpty());
    w.SelectViewTab(3);
    Settle();
    // The handle is read afresh because coming back to tab 3 may draw a new view. Only the resize
    // that follows must leave it unchanged.
    const std::int32_t again = w.m3DPlotWindow;
    ASSERT_NE(again, 0);
    if (auto* sub = w.parentWidget()) sub->resize(1300, 1000);
    Settle();
    EXPECT_EQ(w.m3DPlotWindow, again);
    EXPECT_EQ(ViewsIn(w.frm3Dplot).size(), 1u);
}

TEST_F(AutoDisplayViewsTest, AMissingSpanningTreeLeavesTheScreePlotOpen) {
    fs::remove(out_ / "mst.dat");
    AutoDisplay& w = Open();
    // Entry 0 of the list is the scree plot and entry 1 the spanning tree, whose file was removed
    // before the window opened.
    w.cmbAdvanced->setCurrentIndex(0);
    w.SelectViewTab(6);
    Settle();
    const std::int32_t scree = w.mAdvancedWindow;
    ASSERT_NE(scree, 0);
    // The count is taken before both the index change and the direct call of the handler, so the
    // message must come exactly once from the two together.
    const std::size_t before = prompter_->messages().size();
    w.cmbAdvanced->setCurrentIndex(1);
    w.cmbAdvanced_Click();
    Settle();
    const auto messages = prompter_->messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), "Sorry, MST results are not available for this data set.");
    // The refused choice must not close the plot already shown: same handle, and still one view in
    // the frame.
    EXPECT_EQ(w.mAdvancedWindow, scree);
    EXPECT_EQ(ViewsIn(w.frmAdvanced).size(), 1u);
}

TEST_F(AutoDisplayViewsTest, ClosingTheResultWindowsTwiceClosesThemOnce) {
    AutoDisplay& w = Open();
    w.SelectViewTab(2);
    Settle();
    ASSERT_NE(w.mTreeWindow, 0);
    w.CloseResultWindows();
    Settle();
    EXPECT_EQ(w.mTreeWindow, 0);
    EXPECT_TRUE(ViewsIn(w.frmDendro).empty());
    // The second call finds the handle already at 0 and has to leave it there without trying to
    // close the view again.
    w.CloseResultWindows();
    EXPECT_EQ(w.mTreeWindow, 0);
}

TEST_F(AutoDisplayViewsTest, FourLocatesTheChannelsPatternsInTurnInTheOpenView) {
    AutoDisplay& w = Open();
    w.SelectViewTab(4);
    Settle();
    ASSERT_NE(w.m2DPlotWindow, 0);
    // A silhouette channel with members 5 and 9, as the split leaves it.
    w.mPickedPatterns = {"5", "9", ""};
    w.mChannelPicked = true;
    // The cursor is the index of the next pattern to locate. With two names it goes 0, 1, 0, 1,
    // and the empty last entry is never a stop.
    w.mCycleCursor = 0;
    const std::size_t before = prompter_->messages().size();
    std::vector<std::int16_t> cursors;
    for (int press = 0; press < 3; ++press) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        // The key goes to the plot's frame and not to the window, so this also checks that a press
        // made over the view reaches the window's handling.
        QApplication::sendEvent(w.frm2Dplot, &key);
        cursors.push_back(w.mCycleCursor);
    }
    // First, second, first: the position after each press.
    EXPECT_EQ(cursors, (std::vector<std::int16_t>{1, 0, 1}));
    // A pattern that was found is located silently, so the three presses add no message.
    EXPECT_EQ(prompter_->messages().size(), before);
    // No channel picked: F4 does nothing.
    w.mChannelPicked = false;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    key.setTimestamp(1000);  // a press of its own, not the last one handed on
    QApplication::sendEvent(&w, &key);
    // The third press left the cursor at 1, so 0 here shows that a press with no channel picked
    // puts it back to the start.
    EXPECT_EQ(w.mCycleCursor, 0);
}

// Pictures of the window, kept when TROV_RESULTS_SHOTS names a folder.
TEST_F(AutoDisplayViewsTest, Screenshots) {
    const char* folder = std::getenv("TROV_RESULTS_SHOTS");
    if (!folder) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    MDIMain::Instance().resize(1280, 1000);
    MDIMain::Instance().show();
    AutoDisplay& w = Open(false);
    if (auto* sub = w.parentWidget()) sub->showMaximized();
    Settle();
    // Each tab number goes with the file name of its picture, without the extension.
    const std::pair<int, const char*> tabs[] = {{1, "auto_pies"}, {2, "auto_dendrogram"}, {3, "auto_mmds"},
                                                {7, "auto_grid"}, {8, "auto_log"}};
    for (const auto& [tab, name] : tabs) {
        w.SelectViewTab(tab);
        // One pattern in the panel, or a pair from the grid.
        if (tab == 7) w.grdResults_Click(2, 5, 2, 5);
        else w.grdResults_Click(3, 3, 3, 3);
        // The view and the pattern panel are drawn by queued events, which have to be handled
        // before the window is grabbed.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        // The folder has to exist already, since nothing here creates it.
        MDIMain::Instance().grab().save(QString::fromStdString((fs::path(folder) / (std::string(name) + ".png")).string()));
    }
}
