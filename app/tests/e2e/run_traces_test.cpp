// What the programs leave behind and what they show of a run's files: the labels an archived
// run's tree and pies carry, the user's folders left as they were where nothing was asked, the
// children the program started collected as they end, and a file the command line does not take.
#include <algorithm>

#include <set>

#include "app/core/temp_folder.h"
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace run_traces {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files a run loaded, in order, by its run log's "Data file N: NAME loaded successfully.".
std::vector<std::string> LoadedFiles(const fs::path& log) {
    std::vector<std::string> files;
    std::istringstream lines(ReadFile(log));
    const std::string ending = " loaded successfully.";
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Data file ", 0) != 0 || line.size() < ending.size() ||
            line.compare(line.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        const auto colon = line.find(": ");
        if (colon != std::string::npos) files.push_back(line.substr(colon + 2, line.size() - ending.size() - colon - 2));
    }
    return files;
}

std::string Stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

// The lines of a dendrogram file: its labels (after the heading and the count) and its joins.
struct TreeFile {
    std::vector<std::string> labels;
    std::vector<std::string> joins;
};
TreeFile ReadTree(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    TreeFile tree;
    std::size_t at = !lines.empty() && lines[0].rfind("TITLE", 0) == 0 ? 1 : 0;
    if (lines.size() < at + 2) return tree;
    const int n = std::stoi(lines[at + 1]);
    at += 2;
    for (int i = 0; i < n && at < lines.size(); ++i) tree.labels.push_back(lines[at++]);
    while (at < lines.size()) tree.joins.push_back(lines[at++]);
    return tree;
}

// The children of a process that have ended but were not collected (shown as "<defunct>").
std::vector<std::string> DefunctChildren(pid_t pid) {
    std::vector<std::string> defunct;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::istringstream children(ReadFile(task.path() / "children"));
        for (std::string child; children >> child;) {
            const std::string stat = ReadFile("/proc/" + child + "/stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z') continue;
            const auto open = stat.find('(');
            defunct.push_back(stat.substr(open + 1, close - open - 1) + " " + child);
        }
    }
    return defunct;
}

std::set<std::string> FolderNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The programs on an X server of the test's own, as a user sees them.
using OnScreen = OwnDisplayTest;

class ArchivedRun : public OnScreen {};
// The real data folder run by the main job into Work()/made, then shown with View Results... on
// its "correlations.txt".
class PatternRunMatrix : public OnScreen {
protected:
    // The run's files, as its log names them loaded; empty after a failure.
    std::vector<std::string> MakeRun() {
        WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
        auto run = RunToEnd("trov_classify", {"--output", Made().string(), TROV_REAL_DATA_DIR}, 90, "maker");
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        std::vector<std::string> files = LoadedFiles(Made() / "TROVlog.txt");
        EXPECT_GE(files.size(), 3u);
        EXPECT_FALSE(fs::exists(Made() / "labels.dat")) << "a pattern run keeps its names in its sample database";
        return HasFailure() ? std::vector<std::string>{} : files;
    }
    // trov with File > View Results... answered with the run's matrix (and the answers given
    // after it); its results window shows.
    std::unique_ptr<Process> ViewResults(const std::string& more = "") {
        const fs::path answers = Root() / "answers.txt";
        WriteFile(answers, "file " + (Made() / "correlations.txt").string() + "\n" + more);
        auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
        // File > View Results... (the second item of the edition's File menu).
        for (int tries = 0; tries < 3 && !trov->Shown("dbDisplay2"); ++tries) {
            EXPECT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Down Return")) << trov->Err();
            trov->WaitForWindow("dbDisplay2", 20);
        }
        EXPECT_TRUE(trov->Shown("dbDisplay2")) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return trov;
    }
    fs::path Made() const { return Work() / "made"; }
};
class UserFolders : public OnScreen {};
class Children : public E2eTest {};
class CommandLineFile : public E2eTest {};

}  // namespace run_traces

using namespace run_traces;

// The whole real data folder (XRDML files among them) run by the main job with the setting that
// keeps an archive; the archive opened in trov names every pattern by its file: the window's
// relabelled tree keeps the run's joins under the files' names, and its pies carry them.
TEST_P(ArchivedRun, TheTreeAndThePiesCarryTheFileNames) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archives = Work() / "archives", made = Work() / "made";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                          "MTarchiveResultsPath=" + archives.string() + "/\n");
    auto run = RunToEnd("trov_classify", {"--output", made.string(), TROV_REAL_DATA_DIR}, 90, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(archives))
        if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
    ASSERT_FALSE(archive.empty()) << run->Out();
    const std::vector<std::string> files = LoadedFiles(made / "TROVlog.txt");
    ASSERT_GE(files.size(), 3u);
    ASSERT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".xrdml"); }));
    std::vector<std::string> names;
    for (const std::string& f : files) names.push_back(Stem(f));
    const TreeFile ran = ReadTree(made / "dendrogram.dat");
    ASSERT_EQ(ran.labels.size(), files.size());

    auto trov = Start("trov", {archive.string()}, "home", {}, Screen());
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::vector<fs::path> unpacked;
    for (const fs::path& f : TmpFolders())
        if (trov::app::IsTempFolderName(f.filename().string()) && fs::exists(f / "results.ptrov")) unpacked.push_back(f);
    ASSERT_EQ(unpacked.size(), 1u);
    // The window writes its labelled files as it opens.
    const auto until = HangGuardUntil(30);
    while (!fs::exists(unpacked.front() / "dendrogram_wells.dat") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const TreeFile shown = ReadTree(unpacked.front() / "dendrogram.dat");
    EXPECT_EQ(shown.labels, names);
    EXPECT_EQ(shown.joins, ran.joins);
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("cell_display", display_.get());
    EXPECT_EQ(trov->HeldText("multiDisplay2", "frmPies.items"), names) << trov->WindowLog();
    EXPECT_TRUE(trov->End());
}

// The archive of a run of the real data folder opened in trov: its Tools menu names each item by
// what it does (a greyed one read "Visualise Clusters in DavuvodUdizuz..."), and Tools > Re-Run
// Analysis... > Ignoring All Non-crystalline Patterns..., none being marked, says so before it
// asks anything (it asked "Are you sure?", then to save an archive, and only then said so).
TEST_P(ArchivedRun, ToolsNameWhatTheyDoAndARerunWithNoneMarkedIsRefusedFirst) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archives = Work() / "archives";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                          "MTarchiveResultsPath=" + archives.string() + "/\n");
    auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(), TROV_REAL_DATA_DIR}, 90, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(archives))
        if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
    ASSERT_FALSE(archive.empty()) << run->Out();
    // The window's note on a region of little signal, then the refusal.
    WriteFile(Root() / "answers.txt", "message OK\nmessage OK\n");
    auto trov = Start("trov", {archive.string()}, "home", {}, Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The Tools menu open: every item's caption.
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const auto tools = trov->SeenPoint("menu", "MDIMain", "Tools");
    ASSERT_TRUE(tools) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(tools->first, tools->second));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(trov->Look()) << trov->Err();
    std::vector<std::string> captions;
    for (const auto& words : trov->Saw("item", "QMenu")) {
        std::string caption;
        for (std::size_t i = 2; i < words.size(); ++i) caption += (i > 2 ? " " : "") + words[i];
        captions.push_back(caption);
    }
    Picture("tools", display_.get());
    EXPECT_TRUE(std::find(captions.begin(), captions.end(), "Visualise Clusters in an Outside Viewer...") != captions.end())
        << trov->WindowLog();
    for (const std::string& caption : captions) EXPECT_FALSE(Has(caption, "Davuvod")) << caption;
    // Re-Run Analysis... opens its submenu; its second item.
    const auto rerun = trov->SeenPoint("item", "QMenu", "Re-Run Analysis...");
    ASSERT_TRUE(rerun) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(rerun->first, rerun->second));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const auto ignoring = trov->SeenPoint("item", "QMenu", "Ignoring All Non-crystalline Patterns...");
    ASSERT_TRUE(ignoring) << trov->WindowLog();
    const std::size_t before = trov->Err().size();
    ASSERT_TRUE(display_->Click(ignoring->first, ignoring->second));
    const auto asked = [&] { return trov->Err().find("(message: ", before) != std::string::npos; };
    const auto until = HangGuardUntil(20);
    while (!asked() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string err = trov->Err().substr(before);
    const std::size_t first = err.find("(message: ");
    ASSERT_NE(first, std::string::npos) << trov->Err();
    EXPECT_TRUE(err.substr(first).starts_with(
        "(message: dTROV: No patterns are marked as non-crystalline in the current display.)"))
        << err;
    EXPECT_FALSE(Has(err, "Are you sure?")) << err;
    EXPECT_FALSE(Has(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// The labels of the last cluster listing of a run log ("The current clusters at cut-level ...",
// then a "Sample # N:<tab>LABEL" line per member), in the listing's order.
std::vector<std::string> LastListingLabels(const fs::path& log) {
    std::vector<std::string> labels;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("The current clusters at cut-level ", 0) == 0) labels.clear();
        if (line.rfind("Sample # ", 0) == 0 && line.find('\t') != std::string::npos)
            labels.push_back(line.substr(line.find('\t') + 1));
    }
    return labels;
}

// The real data folder run by the main job, then View Results... on its "correlations.txt" and
// the dendrogram shown: the cluster listing the window adds to the run log names every sample by
// its file name, as the main job and the archive's window do, not by its number.
TEST_P(PatternRunMatrix, ViewResultsListsTheClusterMembersByFileName) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    std::vector<std::string> files = MakeRun();
    ASSERT_FALSE(files.empty());
    const fs::path made = Made();
    auto trov = ViewResults();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const auto tab = trov->TabAt("dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_TRUE(tab) << trov->WindowLog();
    std::vector<std::string> listed;
    for (int k = 0; k < 3 && listed.empty(); ++k) {
        ASSERT_TRUE(display_->Click(tab->first, tab->second));
        const auto until = HangGuardUntil(10);
        while ((listed = LastListingLabels(made / "TROVlog.txt")).empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    Picture("dendrogram", display_.get());
    EXPECT_TRUE(trov->End());
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, files) << ReadFile(made / "TROVlog.txt");
    EXPECT_FALSE(fs::exists(made / "labels.dat")) << "the window wrote labels into the run";
}

// The same run's cells (the Cell Display tab the window opens on) and the dendrogram's leaves
// carry the names the cluster listing gives, not the samples' numbers.
TEST_P(PatternRunMatrix, ViewResultsNamesTheCellsAndTheLeavesAsTheListingDoes) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    std::vector<std::string> files = MakeRun();
    ASSERT_FALSE(files.empty());
    auto trov = ViewResults();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("cells", display_.get());
    std::vector<std::string> cells = trov->HeldText("dbDisplay2", "frmPies.items");
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("dendrogram", display_.get());
    std::vector<std::string> leaves = trov->HeldText("dbDisplay2", "frmDendro.items");
    std::vector<std::string> listed = LastListingLabels(Made() / "TROVlog.txt");
    EXPECT_TRUE(trov->End());
    for (auto* names : {&files, &cells, &leaves, &listed}) std::sort(names->begin(), names->end());
    EXPECT_EQ(listed, files) << ReadFile(Made() / "TROVlog.txt");
    EXPECT_EQ(cells, files) << trov->WindowLog();
    EXPECT_EQ(leaves, files) << trov->WindowLog();
}

// The same run's Tools > Re-Run Analysis On Selected Samples...: the refusal says that this is
// a run on patterns and that the window of its archive re-runs it (it said that a run on a
// correlation matrix cannot be re-run).
TEST_P(PatternRunMatrix, ReRunOnSelectedSamplesSaysWhatTheRunIsAndWhatReRunsIt) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    ASSERT_FALSE(MakeRun().empty());
    auto trov = ViewResults("message OK\n");
    ASSERT_FALSE(HasFailure());
    ChooseMenu(*trov, "MDIMain", "Tools", "Re-Run Analysis On Selected Samples...");
    ASSERT_FALSE(HasFatalFailure());
    const auto said = [&] { return Has(trov->Err(), "(message: dTROV: Sorry, "); };
    const auto until = HangGuardUntil(20);
    while (!said() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string err = trov->Err();
    EXPECT_TRUE(Has(err, "(message: dTROV: Sorry, this is a run on patterns (as trov_classify makes them)")) << err;
    EXPECT_TRUE(Has(err, "Tools > Re-Run Analysis... > Using Only Currently Selected Patterns...")) << err;
    EXPECT_FALSE(Has(err, "a run on a correlation matrix")) << err;
    EXPECT_FALSE(Has(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// View Results... on a text file in a folder of the user's that holds no run: the program says
// there is nothing to show and writes nothing there.
TEST_P(UserFolders, ViewResultsOnATextFileOutsideARunWritesNothingThere) {
    const fs::path notes = Work() / "notes";
    WriteFile(notes / "ideas.txt", "1 2 3\n");
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "file " + (notes / "ideas.txt").string() + "\nmessage OK\nmessage OK\n");
    auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    const auto said = [&] { return Has(trov->Err(), "Correlation matrix file is missing; unable to display results."); };
    // File > View Results... (the second item of the edition's File menu).
    for (int tries = 0; tries < 3 && !said(); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Down Return")) << trov->Err();
        const auto until = HangGuardUntil(10);
        while (!said() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(said()) << trov->Err();
    Picture("after_view_results", display_.get());
    EXPECT_TRUE(trov->End());
    EXPECT_EQ(FolderNames(notes), std::set<std::string>{"ideas.txt"});
    EXPECT_EQ(ReadFile(notes / "ideas.txt"), "1 2 3\n");
}

// A run's sample database opened in the database window and closed without an edit stays byte
// for byte as the run wrote it.
TEST_P(UserFolders, ARunsSampleDatabaseOnlyLookedAtStaysAsItWas) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path made = Work() / "made";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto run = RunToEnd("trov_classify", {"--output", made.string(), TROV_REAL_DATA_DIR}, 90, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path database;
    for (const auto& entry : fs::directory_iterator(made))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
    ASSERT_FALSE(database.empty());
    const std::string before = ReadFile(database);
    const auto written = fs::last_write_time(database);
    auto trov = Start("trov", {database.string()}, "home", {}, Screen());
    ASSERT_TRUE(trov->WaitForWindow("DBInfo", 30)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("database_window", display_.get());
    EXPECT_GT(trov->Held("DBInfo")["grdDB"], 1) << trov->WindowLog();
    EXPECT_TRUE(trov->End());
    EXPECT_TRUE(ReadFile(database) == before) << "the database was written";
    EXPECT_EQ(fs::last_write_time(database), written);
}

// After a fragment run in trov, every child it started is collected as soon as it ends.
TEST_P(Children, AFinishedClusterProgramLeavesNoDefunctChild) {
    const fs::path table = fs::path(TROV_FRAGMENT_ROAD_DIR) / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    auto trov = Start("trov", {"5", (Work() / "families.dat").string()});
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    // The cluster program may still be on its way out when the window shows.
    std::vector<std::string> defunct = DefunctChildren(trov->pid());
    const auto until = HangGuardUntil(10);
    while (!defunct.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        defunct = DefunctChildren(trov->pid());
    }
    EXPECT_TRUE(defunct.empty()) << defunct.front();
    EXPECT_TRUE(trov->End());
}

// trov with a file the command line does not take says so, names the kinds it takes, and starts
// as a plain start does.
TEST_P(CommandLineFile, AFileItDoesNotTakeIsRefusedWithTheKindsItTakes) {
    const fs::path file = Work() / "out" / "results.ptrov";
    WriteFile(file, "a run description\n");
    auto trov = Start("trov", {file.string()});
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(Has(trov->Err(), "Sorry, " + file.string() + " cannot be opened.")) << trov->Err();
    EXPECT_TRUE(Has(trov->Err(), "The command line takes a pattern database (\".par\"), a pattern file (\".pat\") or a "
                                 "results archive (\".ptrovarchive\"), or \"5\" followed by a table of raw numeric data "
                                 "(a label in the first column of each line, not a matrix)."))
        << trov->Err();
    EXPECT_TRUE(trov->End());
    EXPECT_EQ(ReadFile(file), "a run description\n");
}

namespace {
auto TraceTreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
}  // namespace
INSTANTIATE_TEST_SUITE_P(Build, ArchivedRun, ::testing::Values("build"), TraceTreeName);
INSTANTIATE_TEST_SUITE_P(Build, PatternRunMatrix, ::testing::Values("build"), TraceTreeName);
INSTANTIATE_TEST_SUITE_P(Build, UserFolders, ::testing::Values("build"), TraceTreeName);
INSTANTIATE_TEST_SUITE_P(Build, Children, ::testing::Values("build"), TraceTreeName);
INSTANTIATE_TEST_SUITE_P(Build, CommandLineFile, ::testing::Values("build"), TraceTreeName);
