// The database-edition and multi-dataset results windows as a user first sees them, in the main
// window at its default size: the current view fills the window and shows something, also after
// maximising; the grid of a matrix written as the match-all writes it has one row per object.
#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/matching/correlation_matrix_text.h"
#include "app/results/core/db_display_state.h"
#include "app/results/core/results_grid.h"
#include "app/results/db_display2.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/db_display_fixture.h"
#include "app/results/tests/on_screen_checks.h"
#include "app/results/tests/results_fixture.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Holds the main window at one starting size for each test, so that the shares of the window
// measured below do not depend on what ran before.
class WindowsOnScreen : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip in the base SetUp only returns from the base, so this function has to stop by
        // itself.
        if (IsSkipped()) return;
        // Back to the normal state first, as the size set next is meant for a window that is
        // neither maximised nor hidden.
        MDIMain::Instance().showNormal();
        MDIMain::Instance().resize(1000, 700);
    }
    void TearDown() override {
        // Null in a test that opened no database window, such as the multi-dataset one below.
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        FlushDeletes();
        ResultsWindowTestBase::TearDown();
    }
};

}  // namespace

TEST_F(WindowsOnScreen, TheDatabaseResultsWindowOpensLaidOutAndItsGridHasOneRowPerObject) {
    MDIMainValues().ZT_DataSource = "MATRIX";
    const fs::path run = Root() / "out" / "run";
    ASSERT_TRUE(CopyNumericRun(run)) << "the fragment cluster program made no run";
    // The matrix as the match-all writes it: rows led by a blank, a last line of one blank.
    const DbGridData original = LoadDbGridData(run, true);
    // Stops here on a short matrix: with n at 0 the row loop below would check nothing and pass.
    ASSERT_GE(original.n, 6);
    const int n = original.n;
    // With no labels file the grid has to name its rows by number, which the loop over column 0
    // relies on. The values were loaded before this, so `original` stays the reference for the
    // rewritten matrix.
    fs::remove(run / "labels.dat");
    WriteFile(run / "correlations.txt", CorrelationMatrixText(original.values, n));

    std::string given = run.string(), frames, runType = "AUTO";
    float cut = 0.5f;
    bool shift = false;
    std::int16_t count = 0;
    dbDisplay2& w = ShowDbDisplayRun(given, frames, cut, runType, shift, count);
    WaitForViews();
    // QMdiArea wraps the form in a QMdiSubWindow, so position and size in the main window belong
    // to the parent.
    auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget());
    ASSERT_TRUE(sub);
    // Inside the main window's client area, not past it.
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry())) << sub->width() << "x" << sub->height();
    EXPECT_EQ(w.SelectedViewTab(), 1);
    ExpectViewFills(w, w.frmPies, "pies", 0.6);
    KeepMainWindowPicture("dbDisplay2_pies.png");
    w.SelectViewTab(2);
    WaitForViews();
    ExpectViewFills(w, w.frmDendro, "dendrogram", 0.6);
    KeepMainWindowPicture("dbDisplay2_dendrogram.png");

    w.SelectViewTab(5);
    WaitForViews(50);
    EXPECT_GT(CoveredShare(w, *w.grdResults), 0.5);
    // Exactly n: the blank last line of the text must not count as one more object.
    ASSERT_EQ(w.gridModel->rowCount(), n);
    EXPECT_EQ(w.mNumObjects, n);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(w.gridModel->CellText(i, 0), std::to_string(i));
        // The grid counts from 1, with the names in column 0, while `original` counts from 0: row
        // 3 compares cell (3, 1) with at(2, 0). A leading blank read as a field of its own would
        // shift the values and fail here.
        EXPECT_EQ(w.gridModel->CellText(i, 1), FormatGridValue(original.at(i - 1, 0), GridNumberForm::Fixed3)) << i;
        EXPECT_EQ(w.gridModel->CellText(i, i), "1.000") << i;
    }
    KeepMainWindowPicture("dbDisplay2_grid.png");

    // Maximised, the view follows.
    w.SelectViewTab(3);
    WaitForViews();
    ExpectViewFills(w, w.frm3Dplot, "3-D plot", 0.6);
    // No tab is chosen after this, so the view already drawn has to follow the new size itself.
    sub->showMaximized();
    WaitForViews();
    ExpectViewFills(w, w.frm3Dplot, "3-D plot, maximised", 0.6);
    KeepMainWindowPicture("dbDisplay2_maximised.png");
}

TEST_F(WindowsOnScreen, TheMultiDatasetResultsWindowOpensLaidOut) {
    const fs::path engine = views::testing::EngineFixtureFolder();
    ASSERT_FALSE(engine.empty()) << "the cluster program made no result folder";
    int count = 0;
    // The run must describe as many patterns as the cluster program's result files cover.
    for (int k : views::testing::kFamilySizes) count += k;
    const fixture::RunFixture f = fixture::OneSetRun(Root() / "run", count);
    // A one-set run keeps its results in the run folder itself, not in a subfolder per data set.
    fixture::InstallClusterResults(engine, Root() / "run", count);
    multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
    ASSERT_TRUE(w);
    WaitForViews();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub);
    // The containment check below would also pass for a window shrunk to its title bar, hence a
    // least height.
    EXPECT_GT(sub->height(), 400) << "opened collapsed";
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry()));
    ExpectViewFills(*w, w->frmPies, "pies", 0.4);
    KeepMainWindowPicture("multiDisplay2_pies.png");
    w->SelectViewTab(2);
    WaitForViews();
    ExpectViewFills(*w, w->frmDendro, "dendrogram", 0.4);
    KeepMainWindowPicture("multiDisplay2_dendrogram.png");
    sub->showMaximized();
    WaitForViews();
    ExpectViewFills(*w, w->frmDendro, "dendrogram, maximised", 0.4);
    KeepMainWindowPicture("multiDisplay2_maximised.png");
}
