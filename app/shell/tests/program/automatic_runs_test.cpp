// The automatic runs of the database edition end to end, offscreen, with everything installed as
// the program installs it: the run-on dialog answered by the names of its controls, the
// program's own stages and cluster programs, the results windows' hand-overs and the run
// driver. The kept fragment road (trov_classify --fragments) is the yardstick.

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/results_archive.h"
#include "app/core/run_log.h"
#include "app/core/settings_store.h"
#include "app/options/modal_form.h"
#include "app/options/qt/sub_dialog_windows.h"
#include "app/results/auto_display.h"
#include "app/results/basic_display.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/multi_display2.h"
#include "app/runs/auto_cluster.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "app/runs/run_driver_entry.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/tests/shell_test_support.h"
#include "platform/text_lines.h"
#include "app/runs/tests/recording_stages.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

using Groups = std::set<std::set<std::string>>;

// The clusters of a finished fragment run by their members' labels.
Groups ClustersOf(const fs::path& folder) {
    std::vector<std::string> labels;
    for (const std::string& line : trov::ReadTextLines(folder / "labels.dat").value_or(std::vector<std::string>{})) {
        std::string label = line;
        while (!label.empty() && (label.back() == '\r' || label.back() == ' ')) label.pop_back();
        labels.push_back(label);
    }
    std::map<long, std::set<std::string>> clusters;
    for (const std::string& line : trov::ReadTextLines(folder / "membership.dat").value_or(std::vector<std::string>{})) {
        std::istringstream in(line);
        long object = 0, cluster = 0;
        if (!(in >> object >> cluster)) continue;
        const bool known = object >= 1 && static_cast<std::size_t>(object) <= labels.size();
        clusters[cluster].insert(known ? labels[static_cast<std::size_t>(object - 1)] : std::to_string(object));
    }
    Groups groups;
    for (auto& [cluster, members] : clusters) groups.insert(members);
    return groups;
}

class AutomaticRunTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        road_ = TROV_FRAGMENT_ROAD_DIR;
        if (!fs::is_regular_file(road_ / "carboxylate" / "X.cor")) GTEST_SKIP() << "the fragment road was not kept";
        // Both cluster programs in one folder, as they lie beside the program.
        const fs::path programs = Root() / "programs";
        fs::create_directories(programs);
        fs::create_symlink(DTROV_PROGRAM, programs / "dTROVv2");
        fs::create_symlink(TROVCLUS_PROGRAM, programs / "trovclus");
        SetClusterProgramFolder(programs);
        SetClusterWaitTimes(0.05f, 3.5f);
        WriteFile(SettingsFile(), "[Advanced]\nZTcreateThumbnails=0\nZTwarnOnFileDelete=0\n");
        LoadPreferences();
        previousShower_ = SetModalShower({});
        InstallOptionsWindows();
        InstallRunSetupWindows();
        // As the program installs them.
        InstallDbDisplayHandOver();
        InstallAutoDisplayHandOver();
        InstallBasicDisplayHandOver();
        InstallProgramRunDriver(OpenDriverRunResults);
        SetAutoRunStages(nullptr);
        currentRunFolder().clear();
    }
    void TearDown() override {
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        if (AutoDisplay* w = LoadedAutoDisplayWindow()) UnloadForm(w);
        FlushDeletes();
        SetDbDisplayHandOver({});
        SetAutoDisplayHandOver({});
        SetBasicDisplayHandOver({});
        SetClusterProgramFolder({});
        SetClusterWaitTimes(2.0f, 3.5f);
        SetModalShower(previousShower_);
        ShellTest::TearDown();
    }

    // What the program said, but for the main window's note about the small offscreen screen,
    // the fragment library's notice of the symmetry it corrects and the re-run's question.
    std::vector<std::string> RunMessages() const {
        std::vector<std::string> said;
        for (const std::string& m : prompter_->messages())
            if (m.rfind("Warning! Your screen is set to less than", 0) != 0 &&
                m.rfind("dTROV has detected topological symmetry", 0) != 0 && m.rfind("Are you sure?", 0) != 0)
                said.push_back(m);
        return said;
    }

    // Run On... from the menu: the dialog's "File..." takes the input, "Folder..." the output
    // folder, then OK. Answers which dialogs the run showed, by name.
    std::vector<std::string> RunOn(const fs::path& input, const fs::path& output) {
        std::vector<std::string> shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->property("answered").toBool()) return;
            modal->setProperty("answered", true);
            shown.push_back(modal->objectName().toStdString());
            if (modal->objectName() == "dbRunOn") {
                prompter_->QueueFile(trov::FileDialogResult{true, {input.string()}, false, 1});
                modal->findChild<QPushButton*>("cmdGetDatabase")->click();
                prompter_->QueueFolder(output.string());
                modal->findChild<QPushButton*>("cmdBrowseOutput")->click();
            }
            if (QPushButton* ok = modal->findChild<QPushButton*>("cmdOK")) ok->click();
        });
        answer.start(20);
        MDIMain& main = MDIMain::Instance();
        main.show();
        main.mnu_dTROV_Click();
        answer.stop();
        FlushDeletes();
        return shown;
    }

    // The kept carboxylate hits: the ConQuest pair with its saved search.
    fs::path ConquestResult() {
        const fs::path folder = Home() / "search";
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(road_ / "carboxylate"))
            if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename());
        return folder;
    }

    fs::path road_;
    ModalShower previousShower_;
};

// A ConQuest result is fragment input: no numeric-data question, no copy of the ".cor" as a
// matrix; the run prepares it by symmetry mapping and clusters as the fragment road does.
TEST_F(AutomaticRunTest, RunOnAConquestResultClustersAsTheFragmentRoadDoes) {
    for (const char* input : {"X.cor", "X.fgd"}) {
        SCOPED_TRACE(input);
        const fs::path search = ConquestResult();
        const fs::path out = Home() / (std::string("out_") + input);
        fs::create_directories(out);
        const std::vector<std::string> shown = RunOn(search / input, out);
        EXPECT_EQ(shown, std::vector<std::string>{"dbRunOn"});
        EXPECT_TRUE(RunMessages().empty()) << ::testing::PrintToString(RunMessages()) << ReadFile(out / "errorlog.txt");
        EXPECT_TRUE(fs::is_regular_file(out / "search_selected.cor"));
        EXPECT_TRUE(fs::is_regular_file(out / "generate_matrix.dat"));
        EXPECT_NE(ReadFile(out / "correlations.txt"), ReadFile(search / "X.cor"));
        dbDisplay2* w = LoadedDbDisplay2();
        ASSERT_NE(w, nullptr) << ReadFile(out / "TROVlog.txt");
        EXPECT_EQ(fs::path(w->fileloc_trov), fs::path(out.string() + "/"));
        const Groups expected = ClustersOf(road_ / "carboxylate" / "output");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ClustersOf(out), expected);
        EXPECT_EQ(w->gridModel->rowCount(), w->mNumObjects);
        fs::remove_all(search);
    }
}

// A symmetry mapping that fails ends the run with a message naming the line it could not read,
// never silently.
TEST_F(AutomaticRunTest, AConquestResultThatCannotBeMappedEndsWithItsMessage) {
    const fs::path search = ConquestResult();
    // Hits whose coordinates are not a coordinate file at all.
    WriteFile(search / "X.cor", "not a coordinate file\n");
    const fs::path out = Home() / "out";
    fs::create_directories(out);
    RunOn(search / "X.fgd", out);
    const std::vector<std::string> said = RunMessages();
    ASSERT_FALSE(said.empty());
    bool parse = false;
    for (const std::string& m : said)
        parse = parse || m.find("cannot be read: its line 1 holds \"not a coordinate file\"") != std::string::npos;
    EXPECT_TRUE(parse) << ::testing::PrintToString(said);
    EXPECT_EQ(LoadedDbDisplay2(), nullptr);
}

// Each run that replaces the results window ends the window before it and lets its run go:
// no earlier window stays alive holding its folder's files open.
TEST_F(AutomaticRunTest, EachRunReplacesTheResultsWindowBeforeIt) {
    const fs::path search = ConquestResult();
    std::vector<QPointer<QWidget>> windows;
    for (int k = 0; k < 3; ++k) {
        const fs::path out = Home() / ("out" + std::to_string(k));
        fs::create_directories(out);
        RunOn(search / "X.cor", out);
        ASSERT_NE(LoadedDbDisplay2(), nullptr) << k << ReadFile(out / "errorlog.txt");
        windows.emplace_back(LoadedDbDisplay2());
        int alive = 0;
        for (const QPointer<QWidget>& w : windows) alive += !w.isNull();
        EXPECT_EQ(alive, 1) << k;
        int autoWindows = 0;
        for (QWidget* w : QApplication::allWidgets()) autoWindows += w->objectName() == "AutoDB";
        EXPECT_EQ(autoWindows, 0) << k;
        int frames = 0;
        for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList()) frames += sub->widget() != nullptr;
        EXPECT_EQ(frames, 1) << k;
    }
}

// The re-run on selected fragments prepares the chosen rows and clusters them.
TEST_F(AutomaticRunTest, ARerunOnSelectedFragmentsIsPreparedAndClustered) {
    const fs::path search = ConquestResult();
    const fs::path out = Home() / "out";
    fs::create_directories(out);
    RunOn(search / "X.cor", out);
    dbDisplay2* w = LoadedDbDisplay2();
    ASSERT_NE(w, nullptr) << ReadFile(out / "errorlog.txt");
    ASSERT_GE(w->mNumObjects, 6);
    std::vector<std::string> chosen;
    for (std::size_t k = 0; k < 6; ++k) {
        w->mSelectedLabels[k] = w->mLabels[k];
        chosen.push_back(w->mLabels[k]);
    }
    prompter_->QueueMessage(trov::MsgAnswer::Yes);  // "Use Default"
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (QPushButton* ok = modal->findChild<QPushButton*>("cmdOK")) ok->click();
    });
    answer.start(20);
    w->mnuRerunSelection_Click();
    answer.stop();
    FlushDeletes();
    EXPECT_TRUE(RunMessages().empty()) << ::testing::PrintToString(RunMessages());
    dbDisplay2* rerun = LoadedDbDisplay2();
    ASSERT_NE(rerun, nullptr);
    const fs::path folder = rerun->fileloc_trov;
    EXPECT_NE(folder, fs::path(out.string() + "/"));
    std::set<std::string> members;
    for (const auto& group : ClustersOf(folder)) members.insert(group.begin(), group.end());
    EXPECT_EQ(members, std::set<std::string>(chosen.begin(), chosen.end())) << ReadFile(folder / "TROVlog.txt");
}

// The pattern cluster program's preferred plot, read by the automatic run's cluster stage, marks
// that view's tab in the results window the run is handed to.
TEST_F(AutomaticRunTest, TheClusterProgramsPreferredPlotMarksItsTab) {
    const fs::path kept = fs::path(AUTO_RUN_FIXTURE_DIR) / "zentrov" / "out";
    if (!fs::is_regular_file(kept / "correlations.txt")) GTEST_SKIP() << "the automatic run was not kept";
    const fs::path folder = Home() / "run";
    fs::copy(kept, folder, fs::copy_options::recursive);
    for (const char* made : {"cluster_output.dat", "clustering.dat", "update.dat"}) fs::remove(folder / made);
    SetEdition("ZenTROV", "ZenTROV");
    MDIMainValues().ZT_DataType.clear();
    CurrentClusterRunValues() = {};
    RecordingAutoRunWindow window;
    RecordingAutoRunHost host;
    RecordingAutoRunStages stages;
    AutoRun run(window, host, stages);
    run.fileloc_trov = folder.string() + "/";
    ASSERT_EQ(runClusterAnalysis(run), 0) << ReadFile(folder / "errorlog.txt");
    std::vector<std::string> result = trov::ReadTextLines(folder / "cluster_output.dat").value_or(std::vector<std::string>{});
    ASSERT_GE(result.size(), 3u);
    const int hint = std::stoi(result[2]);
    ASSERT_GT(hint, 0) << "the kept run prefers no plot";
    AutoRunResults results;
    results.db = run.db;
    results.phaseDB = run.phaseDB;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".par" && e.path().filename().string().rfind("Run ", 0) == 0)
            results.db->OpenFile(e.path().string(), false);
    results.outputFolder = run.fileloc_trov;
    results.cutLevel = run.cut_level;
    results.runType = "AUTO";
    MDIMain::Instance().show();
    AutoDisplay& w = ShowAutoDisplayRun(results);
    const int marked = hint == 1 ? 2 : 3;
    for (int tab = 0; tab < w.TabStrip1->count(); ++tab)
        EXPECT_EQ(w.TabStrip1->tabText(tab).endsWith(" **"), tab == marked) << w.TabStrip1->tabText(tab).toStdString();
}

// "trov X.ptrovarchive" of an automatic run: the driver hands the unpacked run to the
// automatic-run window, which shows it; the unpack folder goes when the window closes.
TEST_F(AutomaticRunTest, AnAutomaticRunsArchiveOpens) {
    const fs::path kept = fs::path(AUTO_RUN_FIXTURE_DIR) / "zentrov" / "out";
    if (!fs::is_regular_file(kept / "correlations.txt")) GTEST_SKIP() << "the automatic run was not kept";
    const fs::path archive = Home() / "autorun.ptrovarchive";
    ASSERT_TRUE(ZipToArchive(kept.string(), archive.string(), true, true));
    for (const char* edition : {"dTROV", "ZenTROV"}) {
        SCOPED_TRACE(edition);
        SetEdition(edition, edition);
        const std::size_t before = RunMessages().size();
        MDIMain::Instance().show();
        MDIMainValues().mode = "ViewArchive";
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        std::string arg = " " + archive.string();
        multiDB::ZTrunMultipleData(arg);
        FlushDeletes();
        EXPECT_EQ(RunMessages().size(), before) << ::testing::PrintToString(RunMessages());
        QWidget* shown = nullptr;
        std::string folder;
        if (std::string(edition) == "dTROV") {
            dbDisplay2* w = LoadedDbDisplay2();
            ASSERT_NE(w, nullptr);
            folder = w->fileloc_trov;
            shown = w;
        } else {
            AutoDisplay* w = LoadedAutoDisplayWindow();
            ASSERT_NE(w, nullptr);
            folder = w->fileloc_trov;
            EXPECT_GT(w->mSampleArchive ? w->mSampleArchive->count() : 0, 0);
            shown = w;
        }
        EXPECT_EQ(fs::path(folder).parent_path().parent_path(), Root() / "tmp") << folder;
        EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "correlations.txt")) << folder;
        UnloadForm(shown);
        FlushDeletes();
        EXPECT_FALSE(fs::exists(folder)) << folder;
    }
}

}  // namespace
