// The database results window offscreen: the automatic run's hand-over of a numeric-table
// run, its result sets and their switch, the grid and its clicks, the layout, the closing,
// and its re-run command's hand-over to the relauncher.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableView>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/core/edition.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/tests/db_display_fixture.h"
#include "app/results/tests/user_clicks.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/runs/auto_run.h"
#include "app/shell/auto_run_host.h"
#include "app/runs/tests/recording_stages.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class DbDisplayTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MultiRun() = MultiRunValues{};
        MDIMainValues().ZT_DataSource = "MATRIX";
        MDIMain::Instance();
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        run_ = Root() / "out" / "run1";
        fs::create_directories(run_.parent_path());
        ASSERT_TRUE(CopyNumericRun(run_)) << "the fragment cluster program made no run";
        // Result files go where the window says, never into the current folder.
        elsewhere_ = Root() / "elsewhere";
        fs::create_directories(elsewhere_);
        fs::current_path(elsewhere_);
    }
    void TearDown() override {
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        FlushDeletes();
        ShellTest::TearDown();
    }
    dbDisplay2& Open(const fs::path& folder, std::string runType = "AUTO") {
        std::string given = folder.string(), frames;
        float cut = 0.5f;
        bool shift = false;
        std::int16_t count = 0;
        dbDisplay2& w = ShowDbDisplayRun(given, frames, cut, runType, shift, count);
        handedFolder_ = given;
        handedType_ = runType;
        QApplication::processEvents();
        return w;
    }
    fs::path run_, elsewhere_;
    std::string handedFolder_, handedType_;
};

TEST_F(DbDisplayTest, TheHandOverLoadsTheDataSetAndLabelsItsFiles) {
    dbDisplay2& w = Open(run_);
    EXPECT_EQ(handedFolder_, run_.string() + "/");
    // A fresh window holds no object when the run is handed over: its load takes the results.
    EXPECT_EQ(handedType_, "MATRIX");
    EXPECT_EQ(w.fileloc_trov, run_.string() + "/");
    EXPECT_EQ(w.fileloc_data, "");
    EXPECT_EQ(w.mVariablesFolder, run_.string() + "/Variables/");
    EXPECT_EQ(w.windowTitle().toStdString(), "Results Display -  Data Analysis");
    ASSERT_EQ(w.mNumObjects, 16);
    EXPECT_EQ(w.mLabels[0], "S1");
    EXPECT_EQ(w.mLabels[15], "S16");
    EXPECT_TRUE(w.mHaveLabels);
    EXPECT_EQ(w.gridModel->rowCount(), 16);
    EXPECT_EQ(w.gridModel->CellText(0, 3), "S3");
    EXPECT_EQ(w.gridModel->CellText(1, 1), "1.000");
    const std::string indexes = ReadFile(run_ / "indexes.dat");
    EXPECT_EQ(indexes.substr(0, 9), "1\tS1\r\n2\tS");
    EXPECT_NE(ReadFile(run_ / "dendrogram.dat").find("S16"), std::string::npos);
    EXPECT_EQ(ReadFile(run_ / "dendrogram_wells.dat"), ReadFile(run_ / "dendrogram.dat"));
    EXPECT_TRUE(fs::exists(run_ / "labels_old.dat"));
    EXPECT_EQ(w.GetRefCode(2, true).substr(0, 2), "S2");
    // Nothing of the window lands in the current folder.
    EXPECT_TRUE(fs::is_empty(elsewhere_));
    // The load looked for the structure viewer: without registry entries it found none.
    EXPECT_FALSE(w.Menu("mnuViewDatabase")->isEnabled());
    EXPECT_EQ(Prefs().DBTdatabaseLocation, "");
}

// A quality-control run compares samples with reference centroids and clusters nothing: it holds
// no tree and no pies. Its Cell Display says so instead of staying blank without a word.
TEST_F(DbDisplayTest, ARunWithoutATreeSaysItHasNoCellsOrDendrogramToShow) {
    for (const char* file : {"dendrogram.dat", "pie.dat", "pseudo_pie.dat", "membership.dat"}) fs::remove(run_ / file);
    dbDisplay2& w = Open(run_);
    w.SelectViewTab(1);
    QApplication::processEvents();
    EXPECT_EQ(w.gridModel->rowCount(), 16);
    EXPECT_TRUE(w.lblNoPies->isVisibleTo(&w));
    EXPECT_NE(w.lblNoPies->text().toStdString().find("no cluster tree"), std::string::npos)
        << w.lblNoPies->text().toStdString();
    // Nor a dendrogram.
    w.SelectViewTab(2);
    QApplication::processEvents();
    EXPECT_TRUE(w.lblNoPats->isVisibleTo(&w));
    EXPECT_NE(w.lblNoPats->text().toStdString().find("no dendrogram"), std::string::npos);
    // A run with its tree shows its pies, not the notice.
    const fs::path with = Root() / "out" / "run2";
    ASSERT_TRUE(CopyNumericRun(with));
    dbDisplay2& other = Open(with);
    other.SelectViewTab(1);
    QApplication::processEvents();
    EXPECT_FALSE(other.lblNoPies->isVisibleTo(&other));
    other.SelectViewTab(2);
    QApplication::processEvents();
    EXPECT_FALSE(other.lblNoPats->isVisibleTo(&other));
}

TEST_F(DbDisplayTest, ASecondHandOverClosesTheOpenWindowAndShowsOnlyTheNewRun) {
    const fs::path second = Root() / "out" / "run2";
    ASSERT_TRUE(CopyNumericRun(second));
    QPointer<dbDisplay2> first = &Open(run_);
    dbDisplay2& w = Open(second);
    EXPECT_TRUE(first.isNull() || IsUnloaded(first));
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(LoadedForms("dbDisplay2").size(), 1u);
    EXPECT_EQ(w.fileloc_trov, second.string() + "/");
    EXPECT_EQ(w.mNumObjects, 16);
    EXPECT_EQ(&dbDisplay2Instance(), &w);
}

TEST_F(DbDisplayTest, TheSwitchShowsTheVariablesAndKeepsTheBookkeepingOfEachSet) {
    dbDisplay2& w = Open(run_);
    w.TabStrip2->setCurrentIndex(1);
    const std::string variables = run_.string() + "/Variables/";
    EXPECT_EQ(w.fileloc_trov, variables);
    EXPECT_EQ(w.fileloc_data, variables);
    EXPECT_EQ(w.mDataView, "Variables");
    EXPECT_EQ(w.windowTitle().toStdString(), "Results Display -  Variables Analysis");
    EXPECT_EQ(w.mNumObjects, 5);
    EXPECT_EQ(w.mLabels[0], "P1");
    const std::string variablesLog = ReadFile(run_ / "Variables" / "TROVlog.txt");
    EXPECT_NE(variablesLog.find("Initial Program group assignments"), std::string::npos);
    EXPECT_NE(variablesLog.find("Original dendrogram saved as " + variables + "dendrogram_original.dat"),
              std::string::npos);
    const std::string dataLog = ReadFile(run_ / "TROVlog.txt");
    EXPECT_EQ(Occurrences(dataLog, "Original dendrogram saved as " + (run_ / "dendrogram_original.dat").string()), 1);

    // Back to Data: the second take-over there keeps the original.
    w.TabStrip2->setCurrentIndex(0);
    EXPECT_EQ(w.fileloc_trov, run_.string() + "/");
    EXPECT_EQ(w.mNumObjects, 16);
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt").find("Previous dendrogram saved as " +
                                              (run_ / "dendrogram_modified.dat").string()),
              std::string::npos);
    EXPECT_TRUE(fs::exists(run_ / "dendrogram_original.dat"));
    // The labelled copy follows the tree taken over.
    EXPECT_EQ(ReadFile(run_ / "dendrogram_wells.dat"), ReadFile(run_ / "dendrogram.dat"));
    // Clicking the set already shown changes nothing.
    const std::string before = ReadFile(run_ / "TROVlog.txt");
    w.TabStrip2_Click();
    EXPECT_EQ(ReadFile(run_ / "TROVlog.txt"), before);
}

// A run on a correlation matrix has no Variables result set: its tab says so once and the window
// stays on the Data set, rather than show a blank page after two messages.
TEST_F(DbDisplayTest, AMatrixRunsVariablesTabSaysOnceThatItHasNoVariablesResultSet) {
    fs::remove_all(run_ / "Variables");
    dbDisplay2& w = Open(run_);
    auto* tabs = w.findChild<QTabBar*>("TabStrip2");
    ASSERT_NE(tabs, nullptr);
    const std::string log = ReadFile(run_ / "TROVlog.txt");
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, this run has no Variables result set: a run on a correlation matrix "
                                       "clusters its objects only, and has no variables to analyse."});
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(w.mDataView, "Data");
    EXPECT_EQ(w.fileloc_trov, run_.string() + "/");
    EXPECT_EQ(w.windowTitle().toStdString(), "Results Display -  Data Analysis");
    EXPECT_EQ(w.mNumObjects, 16);
    EXPECT_EQ(w.gridModel->rowCount(), 16);
    EXPECT_EQ(ReadFile(run_ / "TROVlog.txt"), log);
    EXPECT_FALSE(fs::exists(run_ / "Variables"));
}

TEST_F(DbDisplayTest, OnlyTheVariablesGridIsColouredByValue) {
    dbDisplay2& w = Open(run_);
    EXPECT_FALSE(w.gridModel->data(w.gridModel->index(0, 1), Qt::BackgroundRole).isValid());
    w.TabStrip2->setCurrentIndex(1);
    const GridHighlight h;
    int coloured = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const QVariant colour = w.gridModel->data(w.gridModel->index(r, c), Qt::BackgroundRole);
            ASSERT_TRUE(colour.isValid());
            const float shown = std::stof(w.gridModel->CellText(r + 1, c + 1));
            const std::uint32_t bgr = h.colours[HighlightRange(shown, h) - 1];
            EXPECT_EQ(colour.value<QColor>(), QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
            ++coloured;
        }
    EXPECT_EQ(coloured, 25);
    // Bold above the threshold, when asked for.
    Prefs().HighlightBold = 1;
    w.TabStrip2->setCurrentIndex(0);
    w.TabStrip2->setCurrentIndex(1);
    EXPECT_TRUE(w.gridModel->data(w.gridModel->index(0, 0), Qt::FontRole).value<QFont>().bold());
}

TEST_F(DbDisplayTest, GridClicksSelectAndPlotTheVariablesPairOnce) {
    dbDisplay2& w = Open(run_);
    w.grdResults_Click(2, 5, 2, 5);
    EXPECT_EQ(w.gridToolTip, "Selected: 2 (S2) and 5 (S5)");
    EXPECT_EQ(w.mSelectedLabels[1], "S2");
    EXPECT_EQ(w.mSelectedLabels[4], "S5");
    EXPECT_EQ(w.mSelectedLabels[0], "");
    EXPECT_EQ(std::count(w.StandInCalls.begin(), w.StandInCalls.end(), "ShowLinearPlot(2, 5)"), 0);
    w.TabStrip2->setCurrentIndex(1);
    w.grdResults_Click(2, 5, 2, 5);
    EXPECT_EQ(w.gridToolTip, "Selected: 2 (P2) and 5 (P5)");
    EXPECT_EQ(std::count(w.StandInCalls.begin(), w.StandInCalls.end(), "ShowLinearPlot(2, 5)"), 1);
}

TEST_F(DbDisplayTest, NotificationsWithoutTheirViewAndTheDendrogramCodes) {
    dbDisplay2& w = Open(run_);
    w.SelectViewTab(5);
    w.hwnd_tree = 0;
    w.FramePick(DbFrame::Dendro, PackPick(-1, 250));
    EXPECT_FLOAT_EQ(w.mUserTreeCutoff, 0.0f);
    w.SelectViewTab(2);
    ASSERT_NE(w.hwnd_tree, 0);
    w.FramePick(DbFrame::Dendro, PackPick(-1, 250));
    EXPECT_FLOAT_EQ(w.mUserTreeCutoff, 0.025f);
    EXPECT_EQ(std::count(w.mSelectedLabels.begin(), w.mSelectedLabels.end(), ""), 16);
    w.FramePick(DbFrame::Dendro, PackPick(-2, 0));
    EXPECT_TRUE(w.mUserModifiedTree);
    w.mSelectedLabels[2] = "S3";
    w.FramePick(DbFrame::Dendro, PackPick(3, -1));
    EXPECT_EQ(w.mSelectedLabels[2], "");
}

TEST_F(DbDisplayTest, SmallSizesAreLaidOutAtTheLeastDrawnSmallerAndTheEditionsTabs) {
    dbDisplay2& w = Open(run_);
    w.ResizeTwips(9000, 15000);
    QApplication::processEvents();
    // Below 10000 twips high the window keeps the room it has and its layout is made at the
    // least height, drawn smaller: whole pixels, within one pixel of 10000 twips high and as
    // much wider; every page lies inside the window.
    ASSERT_LT(w.client->height() * w.mWinToVB, 10000);
    const double twips = w.mWinToVB * w.LayoutScaleInUse();
    EXPECT_NEAR(w.client->height() * twips, 10000, twips);
    EXPECT_GE(w.client->width() * twips, 13000);
    const int H = static_cast<int>(std::ceil(w.client->height() * twips));
    const int W = static_cast<int>(std::ceil(w.client->width() * twips));
    EXPECT_EQ(w.TabStrip1->width(), static_cast<int>((W - 815) / twips));
    EXPECT_EQ(w.Picture1[0]->height(), static_cast<int>((H - 450 - 480) / twips));
    EXPECT_EQ(w.Picture1[0]->width(), static_cast<int>((W - 815 - 240) / twips));
    EXPECT_TRUE(w.client->rect().contains(w.Picture1[0]->geometry()));
    EXPECT_TRUE(w.client->rect().contains(w.TabStrip1->geometry()));
    EXPECT_EQ(w.TabStrip2->count(), 2);
    UnloadForm(&w);
    FlushDeletes();

    SetEdition("pTROV", "macroTROV");
    CurrentClusterRunValues().clusterViewHint = 2;
    dbDisplay2& p = Open(run_);
    EXPECT_EQ(p.TabStrip2->count(), 1);
    EXPECT_EQ(p.TabStrip1->tabText(3).toStdString(), "Validation **");
    EXPECT_EQ(p.Menu("mnuAbout")->text().toStdString(), "About macroTROV");
}

TEST_F(DbDisplayTest, ClosingClosesTheDetachedViewsAndTheAutomaticRunWindow) {
    dbDisplay2& w = Open(run_);
    auto* pane = new QWidget;
    pane->setObjectName("mDisplayPane");
    pane->show();
    QPointer<QWidget> watched = pane;
    // The automatic-run window is loaded only while its run goes on: close the results
    // window from inside a run.
    class ClosingDuringTheRun : public RecordingAutoRunStages {
    public:
        explicit ClosingDuringTheRun(dbDisplay2& w) : window(w) {}
        std::int16_t importNewDataFiles(AutoRun&) override { return CloseOnce(); }
        std::int16_t prepareFragmentRun(AutoRun&, const std::string&, const std::string&) override { return CloseOnce(); }
        std::int16_t runClusterAnalysis(AutoRun&) override { return CloseOnce(); }
        std::int16_t CloseOnce() {
            if (running) return 0;
            running = LoadedAutoDB();
            window.mnuClose->trigger();
            // The run's window goes only once its run has ended: the close ends the run.
            runCancelled = running && running->run().manualCancelRun && running->isHidden();
            return 0;
        }
        dbDisplay2& window;
        AutoDB* running = nullptr;
        bool runCancelled = false;
    };
    auto stages = std::make_shared<ClosingDuringTheRun>(w);
    SetAutoRunStages(stages);
    const fs::path data = run_.parent_path() / "auto_data";
    const fs::path out = run_.parent_path() / "auto_out";
    fs::create_directories(data);
    fs::create_directories(out);
    MDIMainValues().mode = "Auto";
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    MDIMainValues().ZT_DataType = "NUMERIC";
    SetRunDataLocation(data.string());
    SetRunOutputFolder(out.string());
    SetRunReferenceLocation("<None>");
    MDIMain::Instance().show();
    ShowAutoDB();
    SetAutoRunStages(nullptr);
    ASSERT_NE(stages->running, nullptr);
    EXPECT_TRUE(IsUnloaded(&w));
    EXPECT_TRUE(watched.isNull() || IsUnloaded(watched));
    // The run's window is told to end its run at once, and unloaded once its run has returned.
    EXPECT_TRUE(stages->runCancelled);
    EXPECT_EQ(LoadedAutoDB(), nullptr);
    EXPECT_EQ(LoadedDbDisplay2(), nullptr);
}

TEST_F(DbDisplayTest, TheLogPanesPopUpHidesTheDifferencePlot) {
    dbDisplay2& w = Open(run_);
    w.Menu("mnuShowDiffPlot")->setVisible(true);
    w.Menu("mnuPrintLogfile")->setEnabled(false);
    w.AutologFile_MouseUp(2, 5, 5);
    EXPECT_FALSE(w.Menu("mnuShowDiffPlot")->isVisible());
    EXPECT_TRUE(w.Menu("mnuPrintLogfile")->isEnabled());
    w.mnuLogFileClick->hide();
    w.SelectViewTab(6);
    EXPECT_NE(w.AutologFile->toPlainText().toStdString().find("A distance matrix of dimension"), std::string::npos);
    EXPECT_FALSE(w.Menu("mnuViewDatabase")->isEnabled());
}

// The right button on the log pane, as a user gives it: the window's own log menu opens, not
// the text box's standard one.
TEST_F(DbDisplayTest, TheLogPanesRightButtonOpensTheWindowsLogMenu) {
    dbDisplay2& w = Open(run_);
    MDIMain::Instance().show();
    ASSERT_TRUE(ClickTab(*w.TabStrip1, "View Logfile"));
    ASSERT_TRUE(w.AutologFile->isVisible());
    const OpenedMenu menu = MenuOpenedBy(
        [&] { ClickThroughWindow(*w.AutologFile->viewport(), QPoint(30, 30), Qt::RightButton); });
    EXPECT_EQ(menu.name, "mnuLogFileClick");
    EXPECT_EQ(menu.items, (std::vector<std::string>{"Cut", "Copy", "Paste", "Save As...", "Print..."}));
    EXPECT_TRUE(w.Menu("mnuSaveLogfile")->isEnabled());
    EXPECT_TRUE(w.Menu("mnuPrintLogfile")->isEnabled());
}

class RelauncherTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The saved settings the relaunch brings back.
        Prefs().Smooth = 2.5f;
        SavePreferences();
        // The hand-over is under test, not the stages: they stand in and succeed.
        SetAutoRunStages(std::make_shared<RecordingAutoRunStages>());
    }
    void TearDown() override {
        SetAutoRunStages(nullptr);
        ShellTest::TearDown();
    }
};

TEST_F(RelauncherTest, ANumericRerunFromTheDatabaseResultsWindowStartsAnAutomaticRun) {
    MDIMain::Instance();
    InstallDbDisplayHandOver();
    StartedAutoRuns().clear();
    QPointer<dbDisplay2> caller = &dbDisplay2Instance();
    // The window holds a run with four objects picked.
    const fs::path run = Root() / "out" / "run1";
    ASSERT_TRUE(CopyNumericRun(run));
    MDIMainValues().ZT_DataSource = "MATRIX";
    std::string folder = run.string(), frames, runType = "AUTO";
    float cut = 0.5f;
    bool shift = false, newRun = true, variables = false;
    std::int16_t count = 0;
    caller->setDataSources(folder, frames, cut, runType, shift, count, newRun, variables);
    caller->LoadCorrelationGrid();
    ASSERT_EQ(caller->mLabels.size(), 16u);
    for (int k = 0; k < 4; ++k) caller->mSelectedLabels[static_cast<std::size_t>(k)] = caller->mLabels[static_cast<std::size_t>(k)];
    prompter_->QueueMessage(MsgAnswer::Yes);  // the default folder
    MDIMainValues().mode = "Auto_DB_Quiet";
    MDIMainValues().ZT_DataType = "PXRD";
    Prefs().Smooth = 9.0f;  // changed in the options and not saved

    // The window's own command calls the relauncher and goes on after it returns.
    caller->mnuRerunSelection->trigger();

    ASSERT_FALSE(caller.isNull());
    EXPECT_TRUE(caller->rerunReturned);
    EXPECT_FALSE(caller->isVisible());
    EXPECT_TRUE(IsUnloaded(caller));
    EXPECT_EQ(MDIMainValues().ZT_DataType, "NUMERIC");
    EXPECT_FLOAT_EQ(Prefs().Smooth, 2.5f);
    // The automatic run went on inside the call, with the run values already set, and has
    // put the main window back into manual mode; the re-run's mark ended with it.
    EXPECT_FALSE(Program().RerunAnalysis);
    ASSERT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto");
    EXPECT_EQ(StartedAutoRuns()[0].dataType, "NUMERIC");
    EXPECT_TRUE(StartedAutoRuns()[0].rerun);
    EXPECT_EQ(MDIMainValues().mode, "Man");
    EXPECT_EQ(LoadedAutoDB(), nullptr);
    // Its results went to a new database results window, which keeps the run's databases.
    dbDisplay2* next = LoadedDbDisplay2();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, caller.data());
    EXPECT_NE(next->findChild<QObject*>("RunDatabases", Qt::FindDirectChildrenOnly), nullptr);

    // Deleted once control is back in the event loop; the new window stays.
    FlushDeletes();
    EXPECT_TRUE(caller.isNull());
    EXPECT_EQ(LoadedDbDisplay2(), next);
    EXPECT_TRUE(next->isVisible());
    SetDbDisplayHandOver(nullptr);
}

}  // namespace
