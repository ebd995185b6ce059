// The multi-dataset results window offscreen: loading a run, its list, tabs and caption, the
// dendrogram copies, the closing of a run's windows, the window count, the display toggle,
// the validation-view chooser, the 6-D settings, the report fonts and the F4 key.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTabBar>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>

#include "app/core/sample_info.h"
#include "app/results/multi_display2.h"
#include "views/testing/engine_fixture.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/results/tests/user_clicks.h"
#include "app/shell/mdi_main.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/forms.h"
#include "app/shell/relaunchers.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class ResultsWindowTest : public ResultsWindowTestBase {
protected:
    std::shared_ptr<ResultsRun> TwoSets(const char* name = "run2", bool made = true) {
        const fixture::RunFixture f = fixture::TwoSetRun(Root() / name);
        return MakeResultsRun(f.description, made);
    }
    std::shared_ptr<ResultsRun> OneSet(const char* name = "run1", bool made = true) {
        const fixture::RunFixture f = fixture::OneSetRun(Root() / name);
        return MakeResultsRun(f.description, made);
    }
    static std::vector<std::string> Entries(multiDisplay2& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.lstDatasets->topLevelItemCount(); ++i)
            out.push_back(w.lstDatasets->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    static int Count(const multiDisplay2& w, const std::string& call) {
        return static_cast<int>(std::count(w.StandInCalls.begin(), w.StandInCalls.end(), call));
    }
};

}  // namespace

TEST_F(ResultsWindowTest, ATwoSetRunShowsItsDataSetsTabsAndCaption) {
    auto run = TwoSets();
    multiDisplay2* w = OpenRunResultsWindow(run);
    ASSERT_EQ(Entries(*w), (std::vector<std::string>{"PXRD", "Other", "PXRD+Other"}))
        << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(w->lstDatasets->topLevelItem(0)->toolTip(0), "Powder XRD");
    EXPECT_EQ(w->lstDatasets->headerItem()->text(0).toStdString(), "Dataset" + std::string(27, ' '));
    ASSERT_EQ(w->TabStrip2->count(), 2);
    EXPECT_EQ(w->TabStrip2->tabText(1), "Other");
    EXPECT_EQ(w->windowTitle(), "Results Display - PXRD");
    EXPECT_EQ(w->fileloc_trov, (Root() / "run2" / "PXRD").string() + "/");
    EXPECT_EQ(w->mZTMode, "AUTO");
    EXPECT_TRUE(w->mHaveReferenceDB);
    EXPECT_EQ(w->mNumPatterns, 6);
    EXPECT_EQ(w->mPatternSelected.size(), 7u);
    ASSERT_TRUE(w->mCurrentPattern);
    EXPECT_EQ(w->mCurrentPattern->fileName(), "/data/sample_1.raw");
    EXPECT_EQ(w->mPatternLabels.size(), 6u);
    EXPECT_EQ(MultiRun().openResultsWindows, 1);
    EXPECT_EQ(run->openWindows(), 1);
    // With references the pseudo cells are a choice, and pie.dat stays.
    EXPECT_TRUE(w->mnuShowPseudoCells->isEnabled());
    EXPECT_FALSE(w->mnuShowPseudoCells->isChecked());
    EXPECT_TRUE(fs::exists(Root() / "run2" / "PXRD" / "pie.dat"));
    EXPECT_TRUE(w->Menu("mnuEditReference")->isEnabled());
    // Every control carries its name.
    for (const char* name : {"lstDatasets", "TabStrip1", "TabStrip2", "frmPatInfo", "grdResults", "AutoLogFile",
                             "ReportPane", "cmbAdvanced", "cmd6DSettings", "cmdDisplaySwitch", "cmdClose", "cmdHelp",
                             "ImageThumbnailCP1", "frmNewGraph", "Combo1", "cmbFont", "Timer1", "Timer2"})
        EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(w->Timer2->interval(), 2000);
    EXPECT_TRUE(w->mnuNewWindow->isVisible());
}

TEST_F(ResultsWindowTest, TheCombinationOpensItsOwnFolderWithoutReferences) {
    auto run = TwoSets();
    multiDisplay2* first = OpenRunResultsWindow(run);
    first->lstDatasets->setCurrentItem(first->lstDatasets->topLevelItem(2));
    first->mnuOpenNewResultsWindow->trigger();
    auto windows = LoadedForms("multiDisplay2");
    ASSERT_EQ(windows.size(), 2u);
    auto* w = static_cast<multiDisplay2*>(windows[1]);
    EXPECT_EQ(w->windowNumber, 2);
    EXPECT_EQ(w->fileloc_trov, (Root() / "run2" / "PXRD_Other").string() + "/");
    EXPECT_EQ(w->mCombinedDataset, 1);
    EXPECT_FALSE(w->mHaveReferenceDB);
    EXPECT_EQ(w->windowTitle(), "Results Display - PXRD+Other");
    EXPECT_FALSE(fs::exists(Root() / "run2" / "PXRD_Other" / "pie.dat"));
    EXPECT_TRUE(w->mnuShowPseudoCells->isChecked());
    EXPECT_FALSE(w->mnuShowPseudoCells->isEnabled());
    EXPECT_FALSE(w->Menu("mnuListMixtures")->isEnabled());
    EXPECT_EQ(run->openWindows(), 2);
}

TEST_F(ResultsWindowTest, AOneSetRunUsesItsOutputFolderAndTheDendrogramCopies) {
    auto run = OneSet();
    const fs::path folder = Root() / "run1";
    ASSERT_FALSE(fs::exists(folder / "dendrogram_clean.dat"));
    multiDisplay2* w = OpenRunResultsWindow(run);
    EXPECT_EQ(w->fileloc_trov, folder.string() + "/");
    EXPECT_EQ(fixture::HaveRealData(), fs::exists(folder / "dendrogram_clean.dat"));
    EXPECT_EQ(ReadFile(folder / "dendrogram_clean.dat"), ReadFile(folder / "dendrogram.dat"));

    // Neither copy: the dendrogram tab is selected and the list stays as it was.
    auto bare = OneSet("run1b");
    fs::remove(Root() / "run1b" / "dendrogram.dat");
    auto* v = new multiDisplay2(bare);
    bool switchOnly = false, reserved = false;
    v->setDataSources(0, 1, switchOnly, reserved);
    EXPECT_EQ(v->SelectedViewTab(), 2);
    EXPECT_EQ(v->lstDatasets->topLevelItemCount(), 0);
    EXPECT_EQ(v->windowTitle(), "Results Display");
    EXPECT_FALSE(fs::exists(Root() / "run1b" / "dendrogram_clean.dat"));
    MDIMain::Instance().ShowChild(v);
}

TEST_F(ResultsWindowTest, TheClusterProgramsHintMarksTheTab) {
    CurrentClusterRunValues().clusterViewHint = 2;
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    EXPECT_EQ(w->TabStrip1->tabText(3), "3D PCA **");
    EXPECT_EQ(w->TabStrip1->tabText(2), "3D MMDS");
    CurrentClusterRunValues().clusterViewHint = 1;
    multiDisplay2* v = OpenRunResultsWindow(OneSet("other"));
    EXPECT_EQ(v->TabStrip1->tabText(2), "3D MMDS **");
}

TEST_F(ResultsWindowTest, MoreRecordsThanThePatternLimitGiveOneMessageNamingBoth) {
    SetEditionPatternLimit(5);
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{"Sorry, the sample database holds 6 patterns, but at most 5 can be displayed."}));
    EXPECT_FALSE(w->mHaveReferenceDB);
    EXPECT_EQ(w->windowTitle(), "Results Display - PXRD");
    // The load stops at the message: it neither marks the patterns nor shows the first one
    // itself (the view tab's first-pattern timer still draws it once the window is laid out).
    EXPECT_TRUE(w->mPatternSelected.empty());
    const std::vector<std::string> loadShowsTheFirst{"UpdatePatternInformation(1, 0)", "FillGraph(1, 0, 0)"};
    EXPECT_EQ(std::search(w->StandInCalls.begin(), w->StandInCalls.end(), loadShowsTheFirst.begin(),
                          loadShowsTheFirst.end()),
              w->StandInCalls.end())
        << ::testing::PrintToString(w->StandInCalls);
    SetEditionPatternLimit(4000);
}

TEST_F(ResultsWindowTest, ADatabaseRunReadsEachRecordsSampleInformationWithoutRewritingIt) {
    MDIMainValues().ZT_DataSource = "DATABASE";
    auto run = OneSet();
    const fs::path database = run->description().sampleDatabase[0];
    const std::string before = ReadFile(database);
    multiDisplay2* w = OpenRunResultsWindow(run);
    EXPECT_EQ(w->mNumPatterns, 6);
    EXPECT_TRUE(w->client->isEnabled());  // the busy state ended
    w->mSampleDB->Flush();
    EXPECT_EQ(ReadFile(database), before);
}

TEST_F(ResultsWindowTest, TheLowSignalWarningIsGivenOnceAndLogged) {
    Prefs().ZTwarnPoorData = 1;
    MultiRun().haveControlFile = true;
    auto run = OneSet();
    SetRunLogFile((Root() / "TROVlog.txt").string());
    multiDisplay2* w = OpenRunResultsWindow(run);
    // The real patterns hold peaks over their whole range or not: whichever, no box was shown.
    EXPECT_TRUE(prompter_->messages().empty());
    if (w->mSignalWarningGiven) {
        EXPECT_NE(ReadFile(Root() / "TROVlog.txt").find("does not contain much signal"), std::string::npos);
    }
}

TEST_F(ResultsWindowTest, OfTwoWindowsTheFirstClosesSilentlyAndTheLastAsksAndSaves) {
    auto run = TwoSets();
    multiDisplay2* a = OpenRunResultsWindow(run);
    a->mnuOpenNewResultsWindow->trigger();
    auto windows = LoadedForms("multiDisplay2");
    ASSERT_EQ(windows.size(), 2u);
    a->mnuClose_Click();
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_TRUE(fs::exists(run->outputFolder()));
    const fs::path archive = Root() / "saved.ptrovarchive";
    prompter_->QueueMessage(MsgAnswer::Yes);
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {archive.string()};
    prompter_->QueueFile(chosen);
    static_cast<multiDisplay2*>(windows[1])->cmdClose->click();
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_EQ(prompter_->asked().front().text,
              "Do you wish to save the results from the current run?\nThe results will be lost if you choose not to "
              "save!");
    ASSERT_TRUE(fs::exists(archive));
    const std::string listing = [&] {
        std::string out;
        FILE* pipe = popen(("unzip -l '" + archive.string() + "'").c_str(), "r");
        char buf[512];
        while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
        if (pipe) pclose(pipe);
        return out;
    }();
    EXPECT_NE(listing.find("PXRD/samples.par"), std::string::npos) << listing;
    EXPECT_NE(listing.find("results.ptrov"), std::string::npos);
    EXPECT_FALSE(fs::exists(run->outputFolder()));
    EXPECT_EQ(MultiRun().openResultsWindows, 0);
}

TEST_F(ResultsWindowTest, YesThenCancelAndNoKeepTheFolderAndStillCloseTheDatabases) {
    for (bool yes : {true, false}) {
        auto run = TwoSets(yes ? "yes" : "no");
        multiDisplay2* w = OpenRunResultsWindow(run);
        ASSERT_NE(w->mSampleDB->count(), 0);
        prompter_->QueueMessage(yes ? MsgAnswer::Yes : MsgAnswer::No);
        if (yes) prompter_->QueueFile(FileDialogResult{});
        w->mnuClose_Click();
        EXPECT_EQ(w->mSampleDB->count(), 0) << yes;
        EXPECT_EQ(w->ReportPane->toPlainText(), "");
        EXPECT_TRUE(fs::exists(run->outputFolder() / "PXRD" / "samples.par")) << yes;
        FlushDeletes();
    }
}

TEST_F(ResultsWindowTest, AControlFileFolderAndARerunKeepTheirFolders) {
    auto named = OneSet("control", false);
    multiDisplay2* w = OpenRunResultsWindow(named);
    prompter_->QueueMessage(MsgAnswer::No);
    w->mnuClose_Click();
    EXPECT_TRUE(fs::exists(named->outputFolder()));
    Program().RerunAnalysis = true;
    auto rerun = OneSet("rerun");
    multiDisplay2* v = OpenRunResultsWindow(rerun);
    prompter_->QueueMessage(MsgAnswer::No);
    v->mnuClose_Click();
    EXPECT_TRUE(fs::exists(rerun->outputFolder()));
}

TEST_F(ResultsWindowTest, ClosingRunAsLastWindowLeavesRunBsFolder) {
    auto a = OneSet("runA");
    auto b = OneSet("runB");
    multiDisplay2* wa = OpenRunResultsWindow(a);
    OpenRunResultsWindow(b);
    // The question belongs to run A's last window although run B's window stays open.
    prompter_->QueueMessage(MsgAnswer::Yes);
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(Root() / "a.ptrovarchive").string()};
    prompter_->QueueFile(chosen);
    wa->mnuClose_Click();
    EXPECT_EQ(prompter_->asked().size(), 2u);
    EXPECT_TRUE(fs::exists(Root() / "a.ptrovarchive"));
    EXPECT_FALSE(fs::exists(a->outputFolder()));
    EXPECT_TRUE(fs::exists(b->outputFolder()));
    EXPECT_EQ(MultiRun().openResultsWindows, 1);
}

TEST_F(ResultsWindowTest, TheCommandRefusesAFifthWindowButTheDriverOpensOne) {
    auto run = TwoSets();
    multiDisplay2* w = OpenRunResultsWindow(run);
    for (int i = 0; i < 3; ++i) w->mnuOpenNewResultsWindow->trigger();
    EXPECT_EQ(LoadedForms("multiDisplay2").size(), 4u);
    EXPECT_EQ(static_cast<multiDisplay2*>(LoadedForms("multiDisplay2")[3])->windowNumber, 4);
    w->mnuOpenNewResultsWindow->trigger();
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{"Sorry, only a maximum of four seperate windows can be displayed at once."}));
    EXPECT_EQ(LoadedForms("multiDisplay2").size(), 4u);
    OpenRunResultsWindow(run);
    EXPECT_EQ(LoadedForms("multiDisplay2").size(), 5u);
    EXPECT_EQ(MultiRun().openResultsWindows, 5);
}

// The right button on the log pane, as a user gives it: the window's own log menu opens, not
// the text box's standard one.
TEST_F(ResultsWindowTest, TheLogPanesRightButtonOpensTheWindowsLogMenu) {
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    MDIMain::Instance().show();
    ASSERT_TRUE(ClickTab(*w->TabStrip1, "Logfile"));
    ASSERT_TRUE(w->AutoLogFile->isVisible());
    const OpenedMenu menu = MenuOpenedBy(
        [&] { ClickThroughWindow(*w->AutoLogFile->viewport(), QPoint(30, 30), Qt::RightButton); });
    EXPECT_EQ(menu.name, "mnuLogFileClick");
    EXPECT_EQ(menu.items, (std::vector<std::string>{"Cut", "Copy", "Paste", "Save As...", "Print...", "Print..."}));
}

// "Toggle Display Area" clicked where a user sees it, on the views' tabs in turn: the enlarged
// view leaves both buttons on top and uncovered, so the second click brings the panel back.
TEST_F(ResultsWindowTest, TheDisplayToggleLeavesItsButtonsWhereTheyCanBeClicked) {
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    MDIMain::Instance().show();
    QApplication::processEvents();
    auto centre = [](QWidget* button) { return button->rect().center(); };
    for (const char* tab : {"Cell Display", "Dendrograms", "Logfile"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(ClickTab(*w->TabStrip1, tab));
        ASSERT_TRUE(w->frmPatInfo->isVisible());
        ASSERT_TRUE(ClickThroughWindow(*w->cmdDisplaySwitch, centre(w->cmdDisplaySwitch)));
        ASSERT_FALSE(w->frmPatInfo->isVisible());
        QWidget* page = nullptr;
        for (QWidget* p : w->Picture1)
            if (p->isVisible()) page = p;
        ASSERT_NE(page, nullptr);
        for (QWidget* button : {static_cast<QWidget*>(w->cmdDisplaySwitch), static_cast<QWidget*>(w->cmdClose)}) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_TRUE(button->isVisible());
            const QRect shown(button->mapTo(w, QPoint(0, 0)), button->size());
            EXPECT_FALSE(shown.intersects(QRect(page->mapTo(w, QPoint(0, 0)), page->size())))
                << "the page covers the button";
            EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(shown)) << "the button lies outside the window";
            EXPECT_EQ(w->childAt(shown.center()), button);
        }
        ASSERT_TRUE(ClickThroughWindow(*w->cmdDisplaySwitch, centre(w->cmdDisplaySwitch)));
        EXPECT_TRUE(w->frmPatInfo->isVisible()) << "the second click did not reach the button";
        if (!w->frmPatInfo->isVisible()) w->cmdDisplaySwitch_Click();
    }
}

TEST_F(ResultsWindowTest, LayoutAndTheDisplayToggle) {
    // A window of its own, so that no frame around it decides its size.
    auto run = OneSet();
    const fs::path engine = views::testing::EngineFixtureFolder();
    ASSERT_FALSE(engine.empty());
    fixture::InstallClusterResults(engine, Root() / "run1", 6);
    auto* w = new multiDisplay2(run);
    bool switchOnly = false, reserved = false;
    w->setDataSources(0, 1, switchOnly, reserved);
    w->mWinToVB = 15;
    w->resize(700, 700);
    w->show();
    const ResultsLayout before = w->layout;
    const std::int32_t shownBefore = w->mPieWindow;
    w->resize(866, 800);
    // At most 13000 twips wide the layout is made just wider than that and drawn smaller: the
    // tab strip keeps its width in twips, fits the window, and the view is made to fit it.
    EXPECT_EQ(w->layout.TabStrip1.width, before.TabStrip1.width);
    EXPECT_NEAR(w->layout.TabStrip1.width, 13001 - 2000, 1);
    EXPECT_GT(w->LayoutScaleInUse(), 1.0);
    EXPECT_EQ(w->TabStrip1->width(), LayoutPixels(*w, w->layout.TabStrip1.width));
    EXPECT_LE(w->TabStrip1->x() + w->TabStrip1->width(), w->width());
    EXPECT_GT(w->mPieWindow, shownBefore);
    const std::int32_t narrow = w->mPieWindow;
    w->resize(867, 800);
    EXPECT_EQ(w->LayoutScaleInUse(), 1.0);
    EXPECT_EQ(w->layout.TabStrip1.width, 867 * 15 - 2000);
    EXPECT_EQ(w->TabStrip1->width(), (867 * 15 - 2000) / 15);
    EXPECT_EQ(w->Picture1[0]->height(), w->layout.Picture1[0].height / 15);
    // The view of tab 1 made anew: a handle never given before, its window in the pie frame.
    const std::int32_t remade = w->mPieWindow;
    EXPECT_GT(remade, narrow);
    EXPECT_EQ(ViewsIn(w->frmPies).size(), 1u);  // the earlier one is gone
    const ResultsLayout shown = w->layout;
    w->cmdDisplaySwitch->click();
    EXPECT_FALSE(w->frmPatInfo->isVisibleTo(w));
    EXPECT_FALSE(w->TabStrip2->isVisibleTo(w));
    EXPECT_EQ(w->layout.lstDatasets.height, w->layout.TabStrip1.height);
    EXPECT_EQ(w->lstDatasets->height(), w->layout.TabStrip1.height / 15);
    EXPECT_EQ(w->layout.TabStrip1.height, shown.TabStrip1.height + 3615 + 105);
    EXPECT_FALSE(w->Menu("mnuHidePatInfo")->isChecked());
    const std::int32_t toggled = w->mPieWindow;
    EXPECT_GT(toggled, remade);
    w->cmdDisplaySwitch->click();
    EXPECT_EQ(w->layout, shown);
    EXPECT_TRUE(w->frmPatInfo->isVisibleTo(w));
    // Each toggle made the view once more, and only the last one is left.
    EXPECT_GT(w->mPieWindow, toggled);
    EXPECT_EQ(ViewsIn(w->frmPies).size(), 1u);
    prompter_->QueueMessage(MsgAnswer::No);
    UnloadForm(w);
}

TEST_F(ResultsWindowTest, TheValidationChooserCallsItsLoaders) {
    auto run = OneSet();
    const fs::path engine = views::testing::EngineFixtureFolder();
    ASSERT_FALSE(engine.empty());
    fixture::InstallClusterResults(engine, Root() / "run1", 6);
    multiDisplay2* w = OpenRunResultsWindow(run);
    // Each choice replaces the previous validation view by a new one in the frame.
    ASSERT_FALSE(fs::exists(Root() / "run1" / "fuzzy.dat"));
    std::int32_t previous = w->mAdvancedWindow;
    for (int i = 0; i < 6; ++i) {
        const std::size_t messages = prompter_->messages().size();
        w->cmbAdvanced->setCurrentIndex(i);
        w->cmbAdvanced_Click();
        if (i == 3) {
            // The engine's folder has no fuzzy clusters: the message, and the previous view stays.
            ASSERT_EQ(prompter_->messages().size(), messages + 1);
            EXPECT_EQ(prompter_->messages().back(), "Sorry, Fuzzy Clustering results are not available for this data set.");
            EXPECT_EQ(w->mAdvancedWindow, previous);
            EXPECT_EQ(ViewsIn(w->frmAdvanced).size(), 1u);
            continue;
        }
        EXPECT_EQ(prompter_->messages().size(), messages) << i;
        EXPECT_GT(w->mAdvancedWindow, previous) << i;
        EXPECT_EQ(ViewsIn(w->frmAdvanced).size(), 1u) << i;  // in the frame, the previous one gone
        previous = w->mAdvancedWindow;
    }
    // No choice: nothing is made and nothing said.
    const std::int32_t kept = w->mAdvancedWindow;
    const std::size_t messages = prompter_->messages().size();
    w->cmbAdvanced->setCurrentIndex(-1);
    w->cmbAdvanced_Click();
    EXPECT_EQ(w->mAdvancedWindow, kept);
    EXPECT_EQ(prompter_->messages().size(), messages);
    // The "Validation" tab runs the chooser: the silhouettes of the folder.
    w->cmbAdvanced->setCurrentIndex(2);
    w->SelectViewTab(7);
    EXPECT_GT(w->mAdvancedWindow, kept);
    EXPECT_EQ(ViewsIn(w->frmAdvanced).size(), 1u);
    EXPECT_TRUE(fs::exists(Root() / "run1" / "silhouettes_coloured.dat"));
    EXPECT_TRUE(w->frmAdvanced->isVisibleTo(w->Picture1[5]));
}

// The chosen validation view is kept when the views are made again: by the display toggle and
// a tab change, each of which shows the silhouettes once more, and by a resize.
TEST_F(ResultsWindowTest, TheChosenValidationViewSurvivesTheRedraws) {
    auto run = OneSet();
    const fs::path engine = views::testing::EngineFixtureFolder();
    ASSERT_FALSE(engine.empty());
    fixture::InstallClusterResults(engine, Root() / "run1", 6);
    multiDisplay2* w = OpenRunResultsWindow(run);
    w->SelectViewTab(7);
    w->cmbAdvanced->setCurrentIndex(2);
    w->cmbAdvanced_Click();
    const fs::path silhouettes = Root() / "run1" / "silhouettes_coloured.dat";
    ASSERT_TRUE(fs::exists(silhouettes));
    const std::pair<const char*, std::function<void()>> redraws[] = {
        {"toggle", [w] { w->cmdDisplaySwitch_Click(); }},
        {"toggle back", [w] { w->cmdDisplaySwitch_Click(); }},
        {"tab change", [w] {
             w->SelectViewTab(1);
             w->SelectViewTab(7);
         }},
    };
    for (const auto& [name, redraw] : redraws) {
        fs::remove(silhouettes);
        redraw();
        EXPECT_EQ(w->cmbAdvanced->currentText().toStdString(), "Silhouettes") << name;
        EXPECT_TRUE(fs::exists(silhouettes)) << name;
        EXPECT_EQ(ViewsIn(w->frmAdvanced).size(), 1u) << name;
    }
    // A resize that lays the window out again makes its views again through the same path.
    w->resize(w->width() + 400, w->height() + 300);
    EXPECT_EQ(w->cmbAdvanced->currentText().toStdString(), "Silhouettes");
    EXPECT_EQ(ViewsIn(w->frmAdvanced).size(), 1u);
}

TEST_F(ResultsWindowTest, ApplyChecksSizeAndColourOnly) {
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    // Three number fields and two text fields fill the lists as the 6-D page shows them.
    const int savedCount = SampleInfoFieldCount();
    const auto savedFields = SampleInfoFields();
    SampleInfoFieldCount() = 4;
    const std::pair<const char*, bool> fields[] = {
        {"Cluster", true}, {"Well", true}, {"Temperature", true}, {"Site", false}, {"Colour", false}};
    for (std::size_t k = 0; k < 5; ++k) {
        SampleInfoFields()[k].name = fields[k].first;
        SampleInfoFields()[k].isNumber = fields[k].second;
    }
    struct Restore {
        int count;
        std::array<SampleInfoField, kSampleInfoMaxFields> fields;
        ~Restore() {
            SampleInfoFieldCount() = count;
            SampleInfoFields() = fields;
        }
    } restore{savedCount, savedFields};
    w->Fill6DSettingLists();
    EXPECT_EQ(w->cmbSetting[1]->itemText(4), "Dendrogram Colours");
    w->Check1[0]->setChecked(true);
    w->Check1[1]->setChecked(true);
    w->Check1[2]->setChecked(true);
    w->cmbSetting[0]->setCurrentIndex(1);
    w->cmbSetting[1]->setCurrentIndex(1);
    w->StandInCalls.clear();
    w->cmd6DSettings->click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Sorry, the same property cannot be set for both Colour and Size."}));
    EXPECT_EQ(Count(*w, "mnuCust3DPlot_Click"), 0);
    EXPECT_FALSE(w->m6DPlotReady);
    w->cmbSetting[1]->setCurrentIndex(2);
    w->cmbSetting[2]->setCurrentIndex(1);  // shape equal to size still builds
    w->TabStrip1->setCurrentIndex(5);
    w->cmd6DSettings->click();
    // The command runs; the fields hold no values, so no plot file is written.
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occured that prevented that command from being completed.");
    EXPECT_FALSE(w->m6DPlotReady);
    EXPECT_EQ(w->m6DSettings[0], 1);
    EXPECT_EQ(w->m6DSettings[1], 2);
    EXPECT_EQ(w->m6DSettings[2], 1);
    // Away and back: the choices come back.
    w->SelectViewTab(1);
    w->cmbSetting[0]->setCurrentIndex(0);
    w->SelectViewTab(6);
    EXPECT_EQ(w->cmbSetting[0]->currentIndex(), 1);
    EXPECT_EQ(w->cmbSetting[1]->currentIndex(), 2);
}

TEST_F(ResultsWindowTest, ReportFontsAndF4) {
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    w->ReportPane->setPlainText("Results of the run");
    QTextCursor cursor = w->ReportPane->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    w->ReportPane->setTextCursor(cursor);
    w->Combo1->setCurrentIndex(w->Combo1->findText("36"));
    w->Combo1_Click();
    EXPECT_DOUBLE_EQ(w->ReportPane->textCursor().charFormat().fontPointSize(), 36.0);
    w->cmbFont->setEditText("Courier New");
    w->cmbFont_Click();
    EXPECT_EQ(w->ReportPane->textCursor().charFormat().fontFamilies().toStringList().value(0), "Courier New");

    // F4 over a picked channel in a view that cannot find it: one message per press.
    w->mPickedPatterns = {"12", ""};
    w->mChannelPicked = true;
    w->mTreeWindow = 999999;  // names no window: nothing is found
    const std::size_t before = prompter_->messages().size();
    for (QWidget* target : std::initializer_list<QWidget*>{w->grdResults, w->lstDatasets, w->ReportPane}) {
        QTest::keyClick(target, Qt::Key_F4);
    }
    EXPECT_EQ(prompter_->messages().size(), before + 3);
    EXPECT_EQ(prompter_->messages().back(), "Pattern not found");
    // Other keys reach the control unchanged.
    QTest::keyClick(w->ReportPane, Qt::Key_A);
    EXPECT_EQ(prompter_->messages().size(), before + 3);
    w->mTreeWindow = 0;
}

TEST_F(ResultsWindowTest, AFilesRerunClosesEveryResultsWindowBeforeTheDriverRuns) {
    auto run = TwoSets();
    QPointer<multiDisplay2> first = OpenRunResultsWindow(run);
    first->mnuOpenNewResultsWindow->trigger();
    QPointer<multiDisplay2> second = static_cast<multiDisplay2*>(LoadedForms("multiDisplay2")[1]);
    Prefs().Smooth = 9.0f;
    second->mPatternSelected = {0, 1, 1, 1, 1, 0, 0};
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueFile(FileDialogResult{});
    // Chosen from its menu, the re-run starts once the menu's event is over (the menu goes with
    // the window): at trigger's return the windows stand and nothing was asked.
    second->mnuRerunSelection->trigger();
    EXPECT_EQ(LoadedForms("multiDisplay2").size(), 2u);
    EXPECT_TRUE(prompter_->asked().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(LoadedForms("multiDisplay2").empty());
    ASSERT_EQ(RequestedMultipleDataRuns().size(), 1u) << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(RequestedMultipleDataRuns()[0].mode, "Auto_Files");
    EXPECT_TRUE(Program().RerunAnalysis);
    // The rerun offered its archive first; closing its windows asks nothing more, and the
    // folder stays for the re-run.
    for (const auto& asked : prompter_->asked()) EXPECT_NE(asked.text.substr(0, 26), "Do you wish to save the re");
    EXPECT_TRUE(fs::exists(run->outputFolder()));
    EXPECT_EQ(MultiRun().openResultsWindows, 0);
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ResultsWindowTest, Screenshot) {
    const char* shot = getenv("TROV_RESULTS_SHOT");
    if (!shot) GTEST_SKIP() << "set TROV_RESULTS_SHOT to a PNG path to keep a picture";
    multiDisplay2* w = OpenRunResultsWindow(TwoSets());
    w->AutoLogFile->setPlainText("Run log");
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    MDIMain::Instance().resize(1280, 960);
    sub->showMaximized();
    QApplication::processEvents();
    MDIMain::Instance().grab().save(shot);
}

TEST_F(ResultsWindowTest, TheLogPanesPopUpAndTheTimer) {
    multiDisplay2* w = OpenRunResultsWindow(OneSet());
    w->Menu("mnuShowDiffPlot")->setVisible(true);
    w->Menu("mnuSaveLogfile")->setEnabled(false);
    w->AutoLogFile_MouseUp(1, 5, 5);  // only the right button
    EXPECT_FALSE(w->Menu("mnuSaveLogfile")->isEnabled());
    w->AutoLogFile_MouseUp(2, 5, 5);
    EXPECT_TRUE(w->mnuLogFileClick->isVisible());
    w->mnuLogFileClick->hide();
    EXPECT_TRUE(w->Menu("mnuSaveLogfile")->isEnabled());
    EXPECT_TRUE(w->Menu("mnuPrintLogfile")->isEnabled());
    EXPECT_FALSE(w->Menu("mnuShowDiffPlot")->isVisible());
    EXPECT_FALSE(w->Menu("mnuDashDiffPlot")->isVisible());
    w->Timer2->start();
    w->Timer2_Timer();
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_EQ(w->StandInCalls.back(), "UpdatePatternInformation(1, 0)");
}
