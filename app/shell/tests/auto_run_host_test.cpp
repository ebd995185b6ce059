// The main window runs the automatic-run window inside its loading and hands the run over.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/modal_form.h"
#include "app/options/qt/sub_dialog_windows.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "app/runs/auto_run.h"
#include "app/results/core/results_run.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/tests/display_stand_ins.h"
#include "app/runs/qt/frm_qdisplay.h"
#include "app/runs/tests/recording_stages.h"

using namespace trov::app;
using namespace trov::app::test;

namespace {

class AutoRunHostTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The hand-over is under test here, not the stages.
        SetAutoRunStages(std::make_shared<RecordingAutoRunStages>());
        StandInEvents().clear();
        StartedAutoRuns().clear();
        data_ = Root() / "data";
        out_ = Root() / "out";
        std::filesystem::create_directories(data_);
        std::filesystem::create_directories(out_);
    }
    void TearDown() override {
        SetAutoRunStages(nullptr);
        ShellTest::TearDown();
    }
    void Launch() {
        MDIMainValues().mode = "Auto";
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        SetRunDataLocation(data_.string());
        SetRunOutputFolder(out_.string());
        SetRunReferenceLocation("<None>");
    }
    bool Recorded(const std::string& event) const {
        for (const std::string& e : StandInEvents())
            if (e == event) return true;
        return false;
    }
    static std::string Events() {
        std::string all;
        for (const std::string& e : StandInEvents()) all += e + "\n";
        return all;
    }
    std::filesystem::path data_, out_;
};

TEST_F(AutoRunHostTest, TheSingleSetWindowKeepsTheDatabasesOpenAfterTheRunsWindowIsGone) {
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    MDIMain& main = MDIMain::Instance();
    main.show();
    Launch();
    QPointer<AutoDB> window = ShowNewAutoDB();
    FlushDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(main.menuBar()->isEnabled());
    BasicDisplayStandIn& results = BasicDisplayInstance();
    ASSERT_TRUE(results.db);
    EXPECT_EQ(results.db->fileName(), out_.string() + "/" + RunDatabaseName(std::time(nullptr)));
    EXPECT_EQ(results.db->count(), 0);
    EXPECT_FALSE(results.db->ReadOnly());
    EXPECT_EQ(results.runType, "AUTO");
    EXPECT_EQ(results.outputFolder, out_.string() + "/");
    EXPECT_TRUE(Recorded("BasicDisplay setDataSources AUTO " + out_.string() + "/")) << Events();
    // The main window's own start-up notes aside, the run asked nothing.
    for (const std::string& message : prompter_->messages()) EXPECT_EQ(message.find("automatic"), std::string::npos);
}

// The menus of the bar are held while the run is set up and come back as they were: the
// designed-disabled ones stay disabled.
TEST_F(AutoRunHostTest, TheMenuBarsMenusKeepTheirStatesThroughARun) {
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    MDIMain& main = MDIMain::Instance();
    main.show();
    std::vector<std::pair<QString, bool>> before;
    for (QAction* menu : main.menuBar()->actions()) before.emplace_back(menu->objectName(), menu->isEnabled());
    ASSERT_FALSE(main.itmTools->isEnabled());
    ASSERT_FALSE(main.mnuWindow->isEnabled());
    Launch();
    ShowNewAutoDB();
    FlushDeletes();
    std::vector<std::pair<QString, bool>> after;
    for (QAction* menu : main.menuBar()->actions()) after.emplace_back(menu->objectName(), menu->isEnabled());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(main.menuBar()->isEnabled());
    EXPECT_FALSE(main.itmTools->isEnabled());
    EXPECT_FALSE(main.itmpattern->isEnabled());
    EXPECT_FALSE(main.mnuWindow->isEnabled());
}

TEST_F(AutoRunHostTest, QualityControlAndOtherEditionsGetTheirWindows) {
    for (const auto& [edition, window] : std::vector<std::pair<std::string, std::string>>{
             {"qTROV", "frmQdisplay"}, {"ZenTROV", "AutoDisplay"}, {"dTROV", "dbDisplay2"}}) {
        SetEdition(edition, edition);
        MDIMain::Instance().show();
        Launch();
        ShowNewAutoDB();
        FlushDeletes();
        if (window == "frmQdisplay") {
            ASSERT_FALSE(QualityControlHandOvers().empty());
            EXPECT_EQ(QualityControlHandOvers().back().outputFolder, out_.string() + "/");
        } else {
            EXPECT_TRUE(Recorded(window + " setDataSources AUTO " + out_.string() + "/")) << edition;
        }
        std::vector<QWidget*> loaded = LoadedForms(window.c_str());
        ASSERT_EQ(loaded.size(), 1u) << edition;
        EXPECT_TRUE(loaded[0]->isVisible());
    }
}

// A file run, its set-up dialog answered by the names of its controls; answers the output
// folder the results window was handed.
std::string FileRunThroughItsDialog(const std::filesystem::path& data, const std::filesystem::path& out) {
    MDIMainValues().mode = "Auto_Files";
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    // The dialog starts at the last run's folders.
    Prefs().ZTlastDataDirectory = data.string();
    Prefs().ZTlastOutputDirectory = out.string();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "AutoRunOptions") return;
        seen = true;
        modal->findChild<QPushButton*>("cmdOK")->click();
        // A refused answer leaves the dialog open: cancel it rather than wait.
        if (modal->isVisible()) modal->findChild<QPushButton*>("cmdCancel")->click();
    });
    StandInEvents().clear();
    ShowNewAutoDB();
    FlushDeletes();
    EXPECT_TRUE(seen);
    const std::string prefix = "AutoDisplay setDataSources AUTO_FILES ";
    for (const std::string& e : StandInEvents())
        if (e.rfind(prefix, 0) == 0) return e.substr(prefix.size());
    ADD_FAILURE() << "no hand-over";
    return {};
}

TEST_F(AutoRunHostTest, TheResultsWindowLetsTheProgramsRunFolderGoWithTheRun) {
    namespace fs = std::filesystem;
    SetEdition("ZenTROV", "ZenTROV 2");
    // The set-up dialog's window, as the program installs it.
    const ModalShower previous = SetModalShower({});
    InstallOptionsWindows();
    InstallRunSetupWindows();
    MDIMain::Instance().show();
    const std::string first = FileRunThroughItsDialog(data_, out_);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fs::path(first).parent_path().filename().string().rfind("ptrov_", 0), 0u) << first;
    EXPECT_TRUE(fs::is_directory(first));
    ASSERT_NE(LoadedAutoDisplay(), nullptr);
    EXPECT_NE(LoadedAutoDisplay()->findChild<QObject*>("RunDatabases"), nullptr);
    // The window reaches the run kept beside it.
    const std::shared_ptr<ResultsRun> run = KeptRun(*LoadedAutoDisplay());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ((run->outputFolder() / "").lexically_normal(), (fs::path(first) / "").lexically_normal());
    EXPECT_TRUE(run->madeByProgram());

    // The next run handed to the window lets the first one go, and its private folder with it.
    const std::string second = FileRunThroughItsDialog(data_, out_);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::is_directory(second));

    // A folder the user chose is never removed, whatever the run before it.
    SetEdition("ZenTROV", "ZenTROV");
    WriteFile(out_ / "keep.txt", "kept");
    EXPECT_EQ(FileRunThroughItsDialog(data_, out_), out_.string() + "/");
    EXPECT_FALSE(fs::exists(second));
    SetEdition("ZenTROV", "ZenTROV 2");
    FileRunThroughItsDialog(data_, out_);
    EXPECT_EQ(ReadFile(out_ / "keep.txt"), "kept");

    // Unloading the window lets the last run go.
    const std::string last = FileRunThroughItsDialog(data_, out_);
    ASSERT_TRUE(fs::is_directory(last));
    UnloadForm(LoadedAutoDisplay());
    FlushDeletes();
    EXPECT_FALSE(fs::exists(last));
    SetModalShower(previous);
}

TEST_F(AutoRunHostTest, ALaunchDuringARunOnlyBringsItsWindowForward) {
    class Relaunching : public RecordingAutoRunStages {
    public:
        std::int16_t importNewDataFiles(AutoRun&) override {
            running = LoadedAutoDB();
            MDIMainValues().mode = "Auto";
            again = ShowAutoDB();
            return 0;
        }
        AutoDB* running = nullptr;
        AutoDB* again = nullptr;
    };
    auto stages = std::make_shared<Relaunching>();
    SetAutoRunStages(stages);
    MDIMain::Instance().show();
    Launch();
    ShowNewAutoDB();
    ASSERT_NE(stages->running, nullptr);
    EXPECT_EQ(stages->again, stages->running);
    EXPECT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(LoadedAutoDB(), nullptr);
}

}  // namespace
