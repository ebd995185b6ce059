// The program's runs end to end, offscreen, with the run driver installed over the program's
// windows as the program installs it: a control file named on the command line of a title that
// runs them, and a quality-control run from the menu whose options dialog is answered by the
// names of its controls.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/run_log.h"
#include "app/core/settings_store.h"
#include "app/options/modal_form.h"
#include "app/options/options_command.h"
#include "app/options/qt/sub_dialog_windows.h"
#include "app/results/core/results_run.h"
#include "app/results/multi_display2.h"
#include "app/runs/run_driver.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "app/runs/run_driver_entry.h"
#include "app/runs/tests/run_driver_support.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/runs/qt/frm_qdisplay.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class ProgramRunTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!trov::readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
        SetClusterWaitTimes(0.05f, 3.5f);
        // The runs read the settings file afresh: no thumbnails (they need a real screen).
        WriteFile(SettingsFile(), "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=0\n");
        LoadPreferences();
        QualityControlHandOvers().clear();
        // The dialogs' windows, as the program installs them.
        previousShower_ = SetModalShower({});
        InstallOptionsWindows();
        InstallRunSetupWindows();
        // As the program installs it.
        InstallProgramRunDriver(OpenDriverRunResults);
    }
    void TearDown() override {
        SetRunDriverEntry(nullptr);
        UnloadMultiOptions();
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        SetModalShower(previousShower_);
        ShellTest::TearDown();
    }
    ModalShower previousShower_;

    // Two folders of the same sample names: A as mixed, B shifted and noisy.
    void TwoMixtureFolders(int count) {
        const MixtureParts parts = RealMixtureParts();
        ASSERT_GE(parts.parts.size(), 2u);
        WriteMixtureFolder(Home() / "A", parts, count, 1, 0, 0.0f);
        WriteMixtureFolder(Home() / "B", parts, count, 1, 3, 0.02f);
    }

    // "1 two.ctl" on the command line of a title that runs control files.
    void RunTwoSetControlFile(const fs::path& out, const std::string& last) {
        TwoMixtureFolders(6);
        WriteControlFile(Root() / "two.ctl", {{0, "", (Home() / "A").string()}, {5, "", (Home() / "B").string()}},
                         out.string(), last);
        SetEdition("mTROV", "ZenTROV 3");
        SetCommandLineText("1 two.ctl");
        MDIMain::Instance();
    }

    // What the program said, but for the warning of the main window's loading about the small
    // offscreen screen.
    std::vector<std::string> RunMessages() const {
        std::vector<std::string> said;
        for (const std::string& m : prompter_->messages())
            if (m.rfind("Warning! Your screen is set to less than", 0) != 0) said.push_back(m);
        return said;
    }

    static std::vector<multiDisplay2*> ResultsWindows() {
        std::vector<multiDisplay2*> windows;
        if (!MDIMain::IsLoaded()) return windows;
        for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
            if (auto* w = qobject_cast<multiDisplay2*>(sub->widget())) windows.push_back(w);
        return windows;
    }
};

TEST_F(ProgramRunTest, AControlFileOnTheCommandLineRunsBothSetsAndEndsTheProgram) {
    const fs::path out = Home() / "two";
    RunTwoSetControlFile(out, "END");
    EXPECT_TRUE(ProgramEnded()) << ReadFile(out / "errorlog.txt");
    EXPECT_FALSE(MDIMain::IsLoaded());
    EXPECT_EQ(Program().RunControlFilePath, (Root() / "two.ctl").string());
    for (const char* set : {"PXRD", "Other"}) {
        EXPECT_TRUE(fs::exists(out / set / "correlations.txt")) << set;
        EXPECT_TRUE(fs::exists(out / set / "amorphous.dat")) << set;
    }
    for (const char* file : {"data_sources.dat", "results.ptrov", "TROVlog.txt"})
        EXPECT_TRUE(fs::exists(out / file)) << file;
    const std::string log = ReadFile(out / "TROVlog.txt");
    std::size_t at = 0;
    for (const char* stage : {"Expecting to load 2 datasets.", "Loading data for Data Set 1",
                              "Loading data for Data Set 2", "Commencing Match All", "Commencing Match All",
                              "Starting cluster analysis"}) {
        at = log.find(stage, at);
        ASSERT_NE(at, std::string::npos) << stage << "\n" << log;
        ++at;
    }
    // Nobody was asked, and the program's prompter is back.
    EXPECT_TRUE(RunMessages().empty());
    EXPECT_EQ(&trov::CurrentPrompter(), prompter_.get());
}

TEST_F(ProgramRunTest, AControlFileThatAsksForTheDisplayOpensOneResultsWindow) {
    const fs::path out = Home() / "shown";
    RunTwoSetControlFile(out, "DISPLAY");
    ASSERT_FALSE(ProgramEnded()) << ReadFile(out / "errorlog.txt");
    const std::vector<multiDisplay2*> windows = ResultsWindows();
    ASSERT_EQ(windows.size(), 1u);
    multiDisplay2& w = *windows[0];
    // setDataSources(0, 0, False, False) on the run just made.
    EXPECT_EQ(w.mDataSet, 0);
    EXPECT_EQ(w.windowNumber, 0);
    EXPECT_EQ(w.run()->description().outputFolder, out.string());
    EXPECT_EQ(w.run()->description().numDataSets, 2);
    EXPECT_TRUE(MultiRun().haveControlFile);
    EXPECT_FALSE(w.isHidden());
    // In front of the main window's other windows.
    EXPECT_EQ(MDIMain::Instance().mdiArea->subWindowList(QMdiArea::StackingOrder).back()->widget(), &w);
    EXPECT_TRUE(RunMessages().empty());
}

// Fills the quality-control options dialog by the names of its controls once it is shown: its
// "Folder..." buttons take the folders from the prompter ("<None>" leaves the reference caption).
void AnswerQualityControlOptions(trov::ScriptedPrompter& prompter, const std::string& data, const std::string& known,
                                 bool* seen, std::string* preset = nullptr) {
    prompter.QueueFolder(data);
    if (known.rfind("<", 0) != 0) prompter.QueueFolder(known);
    QTimer::singleShot(0, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "qRunOptions") return;
        *seen = true;
        if (preset) *preset = modal->findChild<QLabel*>("lblDataLocation")->text().toStdString();
        modal->findChild<QPushButton*>("cmdBrowseData")->click();
        if (known.rfind("<", 0) != 0) modal->findChild<QPushButton*>("cmdBrowseKnown")->click();
        modal->findChild<QPushButton*>("cmdOK")->click();
    });
}

TEST_F(ProgramRunTest, QualityControlRunsOneSetAndItsArchiveOpensTheQualityControlWindowAgain) {
    const MixtureParts parts = RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    WriteMixtureFolder(Home() / "A", parts, 5, 3, 2, 0.02f);
    WriteKnownFolder(Home() / "K", parts, 2);
    WriteFile(SettingsFile(), "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\nMTarchiveResultsPath=" +
                                  (Home() / "archive").string() + "/\n");
    // The main window saves the settings as it loads.
    LoadPreferences();
    MDIMain& main = MDIMain::Instance();
    main.show();
    bool seen = false;
    AnswerQualityControlOptions(*prompter_, (Home() / "A").string(), (Home() / "K").string(), &seen);
    main.mnuQrunOn_Click();
    ASSERT_TRUE(seen);
    ASSERT_EQ(QualityControlHandOvers().size(), 1u) << RunMessages().size();
    const frmQdisplay::DataSources& given = QualityControlHandOvers()[0];
    const fs::path out = given.outputFolder;
    EXPECT_EQ(out.parent_path(), Root() / "tmp");
    EXPECT_EQ(fs::path(given.database).parent_path(), out);
    EXPECT_TRUE(fs::is_regular_file(given.database));
    EXPECT_EQ(given.dataLocation, (Home() / "A").string() + "/");
    EXPECT_FALSE(given.flag);
    EXPECT_TRUE(fs::is_regular_file(out / "flag.qtrov"));
    // The cluster program ran in quality-control mode: it measured the samples against the references.
    EXPECT_NE(ReadFile(out / "TROVlog.txt").find("reference centroid"), std::string::npos);
    EXPECT_EQ(CurrentRunDescription().numDataSets, 1);
    EXPECT_TRUE(ResultsWindows().empty());
    auto shown = [&main] {
        int n = 0;
        for (QMdiSubWindow* sub : main.mdiArea->subWindowList())
            if (sub->widget()->objectName() == "frmQdisplay" && sub->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(shown(), 1);

    // The run's archive, opened as the command line opens one, shows the quality-control window.
    std::vector<fs::path> archives;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Home() / "archive", ec)) archives.push_back(e.path());
    ASSERT_EQ(archives.size(), 1u) << Prefs().MTsaveArchive << " " << Prefs().MTarchiveResultsPath << "\n"
                                   << ReadFile(out / "TROVlog.txt");
    MDIMainValues().mode = "ViewArchive";
    std::string path = " " + archives[0].string();
    multiDB::ZTrunMultipleData(path);
    ASSERT_EQ(QualityControlHandOvers().size(), 2u);
    EXPECT_EQ(MDIMainValues().mode, "Auto_qTROV");
    EXPECT_TRUE(fs::is_regular_file(fs::path(QualityControlHandOvers()[1].outputFolder) / "flag.qtrov"));
    EXPECT_TRUE(fs::is_regular_file(QualityControlHandOvers()[1].database));
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(ResultsWindows().empty());
}

// Pictures of the main window while a quality-control run shows its progress, and after it
// has handed over, kept when TROV_SCREENSHOT_DIR names a folder.
TEST_F(ProgramRunTest, PicturesOfTheRunWindowAndTheQualityControlWindow) {
    const char* folder = std::getenv("TROV_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "TROV_SCREENSHOT_DIR not set";
    const MixtureParts parts = RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    WriteMixtureFolder(Home() / "A", parts, 40, 3, 2, 0.02f);
    WriteKnownFolder(Home() / "K", parts, 2);
    MDIMain& main = MDIMain::Instance();
    main.resize(1280, 900);
    main.show();
    int taken = 0;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        if (taken >= 40) return;
        main.grab().save(QString("%1/run_%2.png").arg(folder).arg(++taken, 2, 10, QChar('0')));
    });
    grabber.start(150);
    bool seen = false;
    AnswerQualityControlOptions(*prompter_, (Home() / "A").string(), (Home() / "K").string(), &seen);
    main.mnuQrunOn_Click();
    grabber.stop();
    ASSERT_TRUE(seen);
    QCoreApplication::processEvents();
    main.grab().save(QString("%1/quality_control.png").arg(folder));
    EXPECT_GT(taken, 0);
}

// The options dialog the program shows is the real one: its "Folder..." buttons ask through
// the prompter, Escape cancels the run before anything is made, and Enter runs it.
TEST_F(ProgramRunTest, QualityControlFoldersComeFromTheDialogsFolderButtons) {
    const MixtureParts parts = RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    WriteMixtureFolder(Home() / "A", parts, 5, 3, 2, 0.02f);
    WriteKnownFolder(Home() / "K", parts, 2);
    MDIMain& main = MDIMain::Instance();
    main.show();
    struct Seen {
        bool shown = false;
        std::string title, data, known, strict;
    };
    auto answer = [](Seen* seen, int key) {
        QTimer::singleShot(0, [seen, key] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "qRunOptions") return;
            seen->shown = true;
            seen->title = modal->windowTitle().toStdString();
            modal->findChild<QPushButton*>("cmdBrowseData")->click();
            modal->findChild<QPushButton*>("cmdBrowseKnown")->click();
            seen->data = modal->findChild<QLabel*>("lblDataLocation")->text().toStdString();
            seen->known = modal->findChild<QLabel*>("lblKnownLocation")->text().toStdString();
            seen->strict = modal->findChild<QLabel*>("lblStrict")->text().toStdString();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(modal, &press);
        });
    };
    const std::string data = (Home() / "A").string(), known = (Home() / "K").string();

    Seen cancelled;
    prompter_->QueueFolder(data);
    prompter_->QueueFolder(known);
    answer(&cancelled, Qt::Key_Escape);
    main.mnuQrunOn_Click();
    ASSERT_TRUE(cancelled.shown);
    EXPECT_EQ(cancelled.title, "Run On...");
    EXPECT_EQ(cancelled.data, data + "/");
    EXPECT_EQ(cancelled.known, known + "/");
    // The reference request starts at the chosen data folder's parent.
    const auto& asked = prompter_->asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 1].folder.initialFolder, Home().string() + "/");
    EXPECT_TRUE(QualityControlHandOvers().empty());
    EXPECT_TRUE(RunMessages().empty());
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(Root() / "tmp", ec));

    Seen confirmed;
    prompter_->QueueFolder(data);
    prompter_->QueueFolder(known);
    answer(&confirmed, Qt::Key_Return);
    main.mnuQrunOn_Click();
    ASSERT_TRUE(confirmed.shown);
    ASSERT_EQ(QualityControlHandOvers().size(), 1u) << RunMessages().size();
    EXPECT_EQ(QualityControlHandOvers()[0].dataLocation, data + "/");
    EXPECT_TRUE(fs::is_regular_file(fs::path(QualityControlHandOvers()[0].outputFolder) / "flag.qtrov"));
}

TEST_F(ProgramRunTest, QualityControlWithoutReferenceFilesSaysSoAndMakesNoFolder) {
    // Without a last data folder the dialog starts at the multi-pattern options' data folder.
    const fs::path input = Home() / "input";
    fs::create_directories(input);
    WriteFile(SettingsFile(), "[Advanced]\nZTinputDir=" + input.string() + "/\nZTlastDataDirectory=\n");
    LoadPreferences();
    MDIMain& main = MDIMain::Instance();
    bool seen = false;
    std::string preset;
    AnswerQualityControlOptions(*prompter_, (Home() / "A").string(), "<None>", &seen, &preset);
    main.mnuQrunOn_Click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(preset, input.string() + "/");
    EXPECT_EQ(RunMessages(), std::vector<std::string>{"Sorry, you must select a folder of reference files to use this option."});
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(Root() / "tmp", ec));
    EXPECT_TRUE(QualityControlHandOvers().empty());
}

}  // namespace

TEST_F(ProgramRunTest, ARerunWithoutNonCrystallinePatternsRunsTheOthersAgainThroughTheDriver) {
    const MixtureParts parts = RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    WriteMixtureFolder(Home() / "A", parts, 6, 1, 0, 0.0f);
    const fs::path out = Home() / "one";
    WriteControlFile(Root() / "one.ctl", {{0, "", (Home() / "A").string()}}, out.string(), "DISPLAY");
    SetEdition("mTROV", "ZenTROV 3");
    SetCommandLineText("1 one.ctl");
    MDIMain::Instance();
    ASSERT_FALSE(ProgramEnded()) << ReadFile(out / "errorlog.txt");
    std::vector<multiDisplay2*> windows = ResultsWindows();
    ASSERT_EQ(windows.size(), 1u);
    multiDisplay2& w = *windows[0];
    // Records 2 and 5 are marked non-crystalline in the window's own database.
    std::vector<std::string> kept;
    for (std::int32_t i = 1; i <= w.mSampleDB->count(); ++i) {
        auto p = w.mSampleDB->GetPattern(i);
        ASSERT_TRUE(p);
        const bool amorphous = i == 2 || i == 5;
        p->item("crystalline", trov::Variant::I2(amorphous ? 0 : 1));
        ASSERT_EQ(w.mSampleDB->UpdatePattern(*p, w.mSampleDB->itemName(i)), 0);
        if (!amorphous) kept.push_back(w.mSampleDB->itemName(i));
    }
    w.mSampleDB->Flush();
    prompter_->QueueMessage(trov::MsgAnswer::Yes);
    prompter_->QueueFile(trov::FileDialogResult{});
    w.mnuRerunNoAmorph_Click();
    FlushDeletes();
    const fs::path rerun = out / "Rerun_NoAmorph";
    DataArchive copy;
    ASSERT_EQ(copy.OpenFile((rerun / "NoAmorph.par").string(), false), 0) << ::testing::PrintToString(RunMessages());
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= copy.count(); ++i) names.push_back(copy.itemName(i));
    EXPECT_EQ(names, kept);
    // The first run's match-all in its log, the rerun's in its own.
    EXPECT_NE(ReadFile(out / "TROVlog.txt").find("Commencing Match All"), std::string::npos);
    const std::string log = ReadFile(rerun / "TROVlog.txt");
    EXPECT_NE(log.find("Commencing Match All"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(rerun / "correlations.txt"));
    windows = ResultsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->run()->description().sampleCount[0], 4);
    EXPECT_EQ(fs::path(windows[0]->fileloc_trov), fs::path(rerun.string() + "/"));
}
