// The automatic-run, single-set and quality-control results windows as a user first sees them,
// on the kept automatic runs, in the main window at its default size: the current view fills the
// window and shows something, also after maximising.
#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "app/results/basic_display.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "app/results/tests/on_screen_checks.h"
#include "app/runs/qt/frm_qdisplay.h"
#include "app/shell/mdi_main.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Gives null when the widget is not inside an MDI frame, so callers check the result before using
// it.
QMdiSubWindow* FrameOf(QWidget& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

// Works for both run windows because they share SelectViewTab, frm3Dplot and frmDendro. An ASSERT
// that fails in here leaves only this function and not the calling test.
template <class W> void ExpectOpensLaidOut(W& w, const std::string& name) {
    WaitForViews();
    QMdiSubWindow* sub = FrameOf(w);
    ASSERT_TRUE(sub);
    // The frame's geometry is in the viewport's coordinates, so the two rectangles can be compared
    // directly. A frame reaching past any edge fails.
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry())) << sub->width() << "x" << sub->height();
    w.SelectViewTab(3);
    WaitForViews();
    ExpectViewFills(w, w.frm3Dplot, name + " 3-D plot", 0.4);
    KeepMainWindowPicture(name + "_plot.png");
    w.SelectViewTab(2);
    WaitForViews();
    ExpectViewFills(w, w.frmDendro, name + " dendrogram", 0.4);
    KeepMainWindowPicture(name + "_dendrogram.png");
    // The dendrogram stays the current tab, so the view has to follow the new size without the
    // redraw that a tab change could bring.
    sub->showMaximized();
    WaitForViews();
    ExpectViewFills(w, w.frmDendro, name + " dendrogram, maximised", 0.4);
    KeepMainWindowPicture(name + "_maximised.png");
}
class AutoWindowsOnScreen : public KeptAutoRunTest {
protected:
    explicit AutoWindowsOnScreen(const char* window) : KeptAutoRunTest(window) {}
    void SetUp() override {
        KeptAutoRunTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be looked for
        // before going on.
        if (IsSkipped()) return;
        // The main window is one instance shared by the tests, and an earlier one may have left it
        // in another state or size.
        MDIMain::Instance().showNormal();
        MDIMain::Instance().resize(1000, 700);
    }
};

class AutoDisplayOnScreen : public AutoWindowsOnScreen {
protected:
    AutoDisplayOnScreen() : AutoWindowsOnScreen("AutoDisplay") {}
};

class BasicDisplayOnScreen : public AutoWindowsOnScreen {
protected:
    BasicDisplayOnScreen() : AutoWindowsOnScreen("BasicDisplay") {}
};

class QualityControlOnScreen : public AutoWindowsOnScreen {
protected:
    QualityControlOnScreen() : AutoWindowsOnScreen("frmQdisplay") {}
};

}  // namespace

TEST_F(AutoDisplayOnScreen, OpensLaidOutInTheMainWindow) {
    // Called directly and not through OpenWith, which would set the frame to 1200 by 900. That is
    // larger than the main window here and would hide the size the window chooses for itself.
    AutoDisplay& w = ShowAutoDisplayRun(KeptRun(true));
    ExpectOpensLaidOut(w, "AutoDisplay");
}

TEST_F(BasicDisplayOnScreen, OpensLaidOutInTheMainWindow) {
    BasicDisplay& w = ShowBasicDisplayRun(KeptRun(true));
    ExpectOpensLaidOut(w, "BasicDisplay");
}

TEST_F(QualityControlOnScreen, OpensLaidOutInTheMainWindow) {
    const fs::path kept = fs::path(AUTO_RUN_FIXTURE_DIR) / "qtrov" / "out";
    // This run is a separate part of the fixture, so the base class's check does not cover it.
    if (!fs::is_regular_file(kept / "mmds.dat")) GTEST_SKIP() << "the automatic run's fixture has no quality-control run";
    const fs::path run = Root() / "qtrov";
    // Worked on as a copy, like the run in the base class, so that the kept one is not changed.
    fs::copy(kept, run, fs::copy_options::recursive);
    std::string database;
    for (const auto& e : fs::directory_iterator(run))
        if (e.path().extension() == ".par") database = e.path().string();
    ASSERT_FALSE(database.empty());
    DataArchive db;
    ASSERT_EQ(db.OpenFile(database, false), 0);
    auto* w = new frmQdisplay();
    // The window gets its data before it is shown, so that its first layout already has a plot to
    // fill.
    w->setDataSources(db, run.string(), (Root() / "data").string(), true);
    MDIMain::Instance().ShowChild(w);
    WaitForViews();
    QMdiSubWindow* sub = FrameOf(*w);
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry())) << sub->width() << "x" << sub->height();
    ExpectViewFills(*w, w->frmPlot, "quality-control plot", 0.4);
    KeepMainWindowPicture("frmQdisplay.png");
    sub->showMaximized();
    WaitForViews();
    ExpectViewFills(*w, w->frmPlot, "quality-control plot, maximised", 0.4);
    KeepMainWindowPicture("frmQdisplay_maximised.png");
}
