// The session after Tools > Re-Run Analysis On Selected Samples...: the re-run is the run it was
// asked for, and every later run of the session goes as it goes in a fresh session.
#include <algorithm>
#include <functional>
#include <set>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace rerun_roads {

const fs::path kRoadFolder = TROV_FRAGMENT_ROAD_DIR;

// label -> cluster number, from a run's "labels.dat" and "membership.dat".
std::map<std::string, std::string> Members(const fs::path& folder) {
    std::istringstream labels(ReadFile(folder / "labels.dat")), clusters(ReadFile(folder / "membership.dat"));
    std::map<std::string, std::string> members;
    for (std::string label, cluster; std::getline(labels, label) && std::getline(clusters, cluster);) {
        std::istringstream l(label), c(cluster);
        std::string name, object, number;
        l >> name;
        c >> object >> number;
        members[name] = number;
    }
    return members;
}

// The groups of a membership: the sets of labels of each cluster.
std::set<std::set<std::string>> Groups(const std::map<std::string, std::string>& members) {
    std::map<std::string, std::set<std::string>> byCluster;
    for (const auto& [label, cluster] : members) byCluster[cluster].insert(label);
    std::set<std::set<std::string>> groups;
    for (auto& [cluster, labels] : byCluster) groups.insert(labels);
    return groups;
}

// The line of a text that holds the part, empty when none does.
std::string LineHolding(const std::string& text, const std::string& part) {
    const auto at = text.find(part);
    if (at == std::string::npos) return {};
    const auto end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// "trov 5 families.dat" (the fragment road's table of three planted families) on an X server of
// the test's own, clicked and typed at as a user does, its questions answered from a file.
class AfterAReRun : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!fs::exists(kRoadFolder / "numeric" / "families.dat")) GTEST_SKIP() << "no numeric table (no real data)";
        fs::copy_file(kRoadFolder / "numeric" / "families.dat", Work() / "families.dat");
    }
    // The start on the table with the answers; its results are shown.
    std::unique_ptr<Process> StartOnTheTable(const std::string& answers) {
        const fs::path file = Root() / "answers.txt";
        WriteFile(file, answers);
        auto trov = Start("trov", {"5", "families.dat"}, "home", {}, Screen({{"TROV_PROMPTER", file.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return trov;
    }
    // The leaves picked in the shown results' Dendrogram tab, then Tools > Re-Run Analysis On
    // Selected Samples... > Use Default; until the re-run's results show.
    void ReRunOn(Process& trov, const std::vector<std::string>& leaves) {
        ClickTab(trov, "dbDisplay2", "TabStrip1", "Dendrogram");
        ASSERT_TRUE(trov.Look()) << trov.Err();
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const auto at = trov.EntryAt("dbDisplay2", "frmDendro.items", leaves[i]);
            ASSERT_TRUE(at) << "no leaf " << leaves[i] << "\n" << trov.WindowLog();
            ASSERT_TRUE(display_->Click(at->first, at->second, i > 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        const std::size_t ended = RunsEnded(trov);
        ChooseMenu(trov, "MDIMain", "Tools", "Re-Run Analysis On Selected Samples...");
        ASSERT_TRUE(trov.WaitForWindow("frmZTcrystOverride", 10)) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const auto useDefault = trov.SeenPoint("button", "frmZTcrystOverride", "cmdCryst");
        ASSERT_TRUE(useDefault) << trov.WindowLog();
        ASSERT_TRUE(display_->Click(useDefault->first, useDefault->second));
        ASSERT_TRUE(WaitForRunEnd(trov, ended, 90)) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(trov.WaitForWindow("dbDisplay2", 30)) << trov.Err() << trov.WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The re-run in the folder clustered the picked samples.
    static void ExpectTheReRunOf(const fs::path& folder, const std::vector<std::string>& leaves) {
        std::set<std::string> clustered;
        for (const auto& [label, cluster] : Members(folder)) clustered.insert(label);
        EXPECT_EQ(clustered, std::set<std::string>(leaves.begin(), leaves.end())) << folder;
    }
    // Closes the shown results with their File menu's first command ("Close Window").
    void CloseResults(Process& trov) {
        ASSERT_TRUE(display_->Keys(trov.pid(), "dTROV", "alt+f Return")) << trov.Err();
        const auto until = HangGuardUntil(10);
        while (trov.Shown("dbDisplay2") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(trov.Shown("dbDisplay2")) << trov.WindowLog();
    }
    // File > Run On...: File..., Folder... (answered from the file), OK; the numeric data options,
    // when optionKeys are given, answered with them; until the run has ended.
    void RunOn(Process& trov, const std::string& optionKeys) {
        const std::size_t ended = RunsEnded(trov);
        for (int tries = 0; tries < 3 && !trov.Shown("dbRunOn"); ++tries) {
            ASSERT_TRUE(display_->Keys(trov.pid(), "dTROV", "alt+f Return")) << trov.Err();
            trov.WaitForWindow("dbRunOn", 10);
        }
        ASSERT_TRUE(trov.Shown("dbRunOn")) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(display_->Keys(trov.pid(), "Run On Structural Data", "Tab Tab space Tab space Tab Return"))
            << trov.Err();
        if (!optionKeys.empty()) {
            ASSERT_TRUE(trov.WaitForWindow("frmNumericOptions", 20)) << trov.Err() << trov.WindowLog();
            ASSERT_TRUE(display_->Keys(trov.pid(), "Select Numeric options", optionKeys)) << trov.Err();
        }
        ASSERT_TRUE(WaitForRunEnd(trov, ended, 120)) << trov.Err() << trov.WindowLog();
    }
    const std::vector<std::string> picked_{"A01", "A02", "B01", "B02"};
};

// A re-run on four leaves, a re-run of that re-run on all four, its results closed; then Run On...
// with the ConQuest result X.cor into a new folder goes as in a fresh session: the symmetry
// question is asked, and the 24 fragments fall into the fragment road's groups. (Before, the run
// was taken for the re-run: nothing was prepared, and the cluster program failed.)
TEST_P(AfterAReRun, RunOnWithAConquestResultIsANewRun) {
    const fs::path road = kRoadFolder / "carboxylate";
    if (!fs::exists(road / "output" / "membership.dat")) GTEST_SKIP() << "no carboxylate road run";
    const fs::path search = Work() / "search", output = Work() / "out";
    fs::create_directories(search);
    fs::create_directories(output);
    for (const char* file : {"X.cor", "X.fgd", "X.cqs"}) fs::copy_file(road / file, search / file);
    auto trov = StartOnTheTable("file " + (search / "X.cor").string() + "\nfolder " + output.string() +
                                "\nmessage OK\n");
    ASSERT_FALSE(HasFailure());
    const fs::path rerun = Work() / "dTROV_output" / "Rerun_SelectedSamples";
    ASSERT_NO_FATAL_FAILURE(ReRunOn(*trov, picked_));
    ExpectTheReRunOf(rerun, picked_);
    // The re-run's own results are re-run in turn.
    ASSERT_NO_FATAL_FAILURE(ReRunOn(*trov, picked_));
    ExpectTheReRunOf(rerun / "Rerun_SelectedSamples", picked_);
    ASSERT_NO_FATAL_FAILURE(CloseResults(*trov));

    ASSERT_NO_FATAL_FAILURE(RunOn(*trov, ""));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    Picture("conquest", display_.get());
    const std::string err = trov->Err();
    EXPECT_TRUE(Holds(err, "(message: dTROV: dTROV has detected topological symmetry")) << err;
    EXPECT_FALSE(Holds(err, "Error during cluster analysis")) << err;
    EXPECT_FALSE(Holds(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(fs::is_regular_file(output / "search_selected.cor"));
    const auto mine = Members(output);
    EXPECT_EQ(mine.size(), 24u) << ReadFile(output / "errorlog.txt");
    EXPECT_EQ(Groups(mine), Groups(Members(road / "output")));
    EXPECT_TRUE(trov->End());
}

// A re-run on four leaves, its results closed; then Run On... with tables as "Raw Numeric Data"
// goes as in a fresh session: the table written with decimal commas is refused naming its line 2
// and nothing of it is clustered; the table whose first line names its columns ("Width 1" ...)
// runs, its run log says so, and its Variables set shows the columns as named. (Before, the
// comma table was clustered on other numbers, and the names row was taken for a row.)
TEST_P(AfterAReRun, RunOnWithTablesReadsThemAsInAFreshSession) {
    std::string commas = ReadFile(Work() / "families.dat");
    std::replace(commas.begin(), commas.end(), '.', ',');
    const fs::path data = Work() / "data";
    WriteFile(data / "commas.dat", commas);
    std::string widths = "Name";
    for (int k = 1; k <= 6; ++k) widths += "\tWidth " + std::to_string(k);
    widths += "\n";
    for (const std::string& line : Lines(ReadFile(Work() / "families.dat")))
        if (!line.empty() && !line.starts_with("Refcode")) widths += line + "\n";
    WriteFile(data / "widths.dat", widths);
    for (const char* out : {"out_commas", "out_widths"}) fs::create_directories(Work() / out);
    auto trov = StartOnTheTable("file:2 " + (data / "commas.dat").string() + "\nfolder " +
                                (Work() / "out_commas").string() + "\nmessage OK\nfile:2 " +
                                (data / "widths.dat").string() + "\nfolder " + (Work() / "out_widths").string() + "\n");
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(ReRunOn(*trov, picked_));
    ExpectTheReRunOf(Work() / "dTROV_output" / "Rerun_SelectedSamples", picked_);
    ASSERT_NO_FATAL_FAILURE(CloseResults(*trov));

    // "Raw Numeric Data", as the options show it, for each table.
    ASSERT_NO_FATAL_FAILURE(RunOn(*trov, "Return"));
    const std::string refused = LineHolding(trov->Err(), "(message: dTROV: Sorry, " + (data / "commas.dat").string());
    EXPECT_TRUE(Holds(refused, "line 2")) << trov->Err();
    for (const char* file : {"generate_matrix.dat", "clustering.dat", "membership.dat"})
        EXPECT_FALSE(fs::exists(Work() / "out_commas" / file)) << file;
    EXPECT_FALSE(trov->Shown("dbDisplay2")) << "the comma table was clustered\n" << trov->WindowLog();

    ASSERT_NO_FATAL_FAILURE(RunOn(*trov, "Return"));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path out = Work() / "out_widths";
    EXPECT_TRUE(Holds(ReadFile(out / "TROVlog.txt"), "Table " + (data / "widths.dat").string() +
                                                          ": line 1 names the columns"))
        << ReadFile(out / "TROVlog.txt");
    EXPECT_EQ(Members(out).size(), 30u) << ReadFile(out / "errorlog.txt");
    EXPECT_EQ(Groups(Members(out)), Groups(Members(Work() / "dTROV_output")));
    ClickTab(*trov, "dbDisplay2", "TabStrip2", "Variables");
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Numerical Results");
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("variables", display_.get());
    std::vector<std::string> named;
    for (int k = 1; k <= 6; ++k) named.push_back("Width " + std::to_string(k));
    EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), named) << trov->WindowLog();
    EXPECT_FALSE(Holds(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// A run archive of the real patterns that the main job wrote with the setting that keeps one,
// opened in "trov" on an X server of the test's own, its questions answered from a file.
class ArchiveReRun : public OwnDisplayTest {
protected:
    fs::path MakeArchive() {
        const fs::path archives = Work() / "archives";
        WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                              "MTarchiveResultsPath=" + archives.string() + "/\n");
        auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(), TROV_REAL_DATA_DIR}, 90, "maker");
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        for (const auto& entry : fs::directory_iterator(archives))
            if (entry.path().extension() == ".ptrovarchive") return entry.path();
        ADD_FAILURE() << "no archive written\n" << run->Out();
        return {};
    }
    // Opens a menu of the main window's bar, an item of it that opens a further menu, and that
    // menu's item.
    void ChooseSubMenu(Process& trov, const std::string& title, const std::string& item, const std::string& sub) {
        ChooseMenu(trov, "MDIMain", title, item);
        ASSERT_FALSE(HasFatalFailure());
        // The submenu opens when the program gets to the click.
        std::optional<std::pair<int, int>> at;
        trov.LookUntil([&] { return (at = trov.SeenPoint("item", "QMenu", sub)).has_value(); }, 20);
        ASSERT_TRUE(at) << "no item " << sub << " under " << item << "\n" << trov.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
};

// The archive's window: four leaves picked in its dendrogram, Tools > Re-Run Analysis... >
// Using Only Currently Selected Patterns..., its own results saved as asked; then File > Close
// Window of the re-run's window asks whether to save the re-run's results, as every results
// window does, and Yes saves them in an archive of their own. (Before, the re-run was taken for
// the archive itself: its window closed without a word and its results were deleted.)
TEST_P(ArchiveReRun, ClosingTheReRunOfAnArchiveAsksToSaveItsResults) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archive = MakeArchive();
    ASSERT_FALSE(archive.empty());
    const fs::path kept = Work() / "kept.ptrovarchive", rerun = Work() / "rerun.ptrovarchive";
    const fs::path answers = Root() / "answers.txt";
    // The window's notice of a region of little signal, the re-run's question and the saving of
    // the archive's results; the re-run window's notice, then its question and its saving.
    WriteFile(answers, "message OK\nmessage Yes\nfile " + kept.string() + "\nmessage OK\nmessage Yes\nfile " +
                           rerun.string() + "\n");
    auto trov = Start("trov", {archive.string()}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickTab(*trov, "multiDisplay2", "TabStrip1", "Dendrograms");
    ASSERT_TRUE(trov->Look()) << trov->Err();
    std::vector<std::string> leaves = trov->HeldText("multiDisplay2", "frmDendro.items");
    ASSERT_GE(leaves.size(), 6u) << trov->WindowLog();
    leaves.resize(4);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const auto at = trov->EntryAt("multiDisplay2", "frmDendro.items", leaves[i]);
        ASSERT_TRUE(at) << "no leaf " << leaves[i] << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second, i > 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_NO_FATAL_FAILURE(
        ChooseSubMenu(*trov, "Tools", "Re-Run Analysis...", "Using Only Currently Selected Patterns..."));
    // The archive's window went, and the re-run's came.
    const auto until = HangGuardUntil(120);
    while (!trov->Ended() && !trov->ShownAgain("multiDisplay2") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(trov->ShownAgain("multiDisplay2")) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(fs::is_regular_file(kept)) << trov->Err();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("rerun", display_.get());

    // The new window draws its views a while after it shows, its menus disabled meanwhile (long on
    // a loaded machine): the command is given again until the window closes or asks its question.
    const std::string question = "Do you wish to save the results from the current run?";
    const auto closed = HangGuardUntil(120);
    while (trov->Shown("multiDisplay2") && !Holds(trov->Err(), question) && !trov->Ended() &&
           std::chrono::steady_clock::now() < closed) {
        if (!trov->Look(60)) continue;
        ChooseMenu(*trov, "MDIMain", "File", "Close Window");
        ASSERT_FALSE(HasFatalFailure());
        const auto answered = HangGuardUntil(10);
        while (trov->Shown("multiDisplay2") && !Holds(trov->Err(), question) &&
               std::chrono::steady_clock::now() < answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    while (trov->Shown("multiDisplay2") && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(trov->Shown("multiDisplay2")) << trov->WindowLog();
    const std::string err = trov->Err();
    EXPECT_TRUE(Holds(err, "Do you wish to save the results from the current run?")) << err;
    EXPECT_TRUE(fs::is_regular_file(rerun)) << "the re-run's results were not saved\n" << err;
    EXPECT_EQ(trov->Held("multiDisplay2")["grdResults"], 4) << trov->WindowLog();  // the re-run's window went
    EXPECT_GT(fs::is_regular_file(rerun) ? fs::file_size(rerun) : 0, 0u);
    EXPECT_FALSE(Holds(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// The texts of the group listings a program showed ("The current clusters at cut-level ..."), in
// order, each as far as its answer.
std::vector<std::string> GroupListings(const std::string& err) {
    const std::string start = "The current clusters at cut-level ";
    std::vector<std::string> listings;
    for (std::size_t at = err.find(start); at != std::string::npos; at = err.find(start, at + 1)) {
        const std::size_t end = err.find(") from line ", at);
        listings.push_back(err.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return listings;
}

// The archive's window, its Dendrograms tab: Tools > Change Cluster Method... and OK with the
// run's own method ticked: the cluster program makes the run's result again, and the window shows
// it as before: List Pattern Cluster Members... lists the same cut and groups, the leaves and the
// pies keep their names. File > Close Window asks about the changed tree, and Yes keeps it beside
// the archive, as a cut set with Set Cut Level To... is kept. (Before, the window drew the cut at
// 0.000, listed every pattern in one group, named the leaves and pies by their numbers, and
// closed without a word.)
TEST_P(ArchiveReRun, ChangingTheClusterMethodShowsTheClusterProgramsCutAndGroups) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archive = MakeArchive();
    ASSERT_FALSE(archive.empty());
    const fs::path answers = Root() / "answers.txt";
    // The window's notice of a region of little signal, the two listings; at the close, the
    // question about the changed tree and the message that says where it is kept.
    WriteFile(answers, "message OK\nmessage OK\nmessage OK\nmessage Yes\nmessage OK\n");
    auto trov = Start("trov", {archive.string()}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    auto given = [&](const std::function<bool()>& done, const std::string& title, const std::string& item) {
        const auto until = HangGuardUntil(120);
        while (!done() && !trov->Ended() && std::chrono::steady_clock::now() < until) {
            ChooseMenu(*trov, "MDIMain", title, item);
            if (HasFatalFailure()) return;
            const auto answered = HangGuardUntil(10);
            while (!done() && std::chrono::steady_clock::now() < answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(done()) << title << " > " << item << "\n" << trov->Err() << trov->WindowLog();
    };
    // The pies and the leaves as the page shows them.
    auto shown = [&](const std::string& tab, const std::string& items) {
        ClickTab(*trov, "multiDisplay2", "TabStrip1", tab);
        std::vector<std::string> names;
        trov->LookUntil([&] { return !(names = trov->HeldText("multiDisplay2", items)).empty(); }, 60);
        return names;
    };
    const std::vector<std::string> pies = shown("Cell Display", "frmPies.items");
    const std::vector<std::string> leaves = shown("Dendrograms", "frmDendro.items");
    ASSERT_GE(leaves.size(), 6u) << trov->WindowLog();
    ASSERT_NO_FATAL_FAILURE(given([&] { return GroupListings(trov->Err()).size() >= 1; }, "Tools",
                                  "List Pattern Cluster Members..."));

    ASSERT_NO_FATAL_FAILURE(given([&] { return trov->Shown("frmClusterOpts"); }, "Tools", "Change Cluster Method..."));
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const auto ok = trov->SeenPoint("button", "frmClusterOpts", "cmdOK");
    ASSERT_TRUE(ok) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(ok->first, ok->second));
    const auto until = HangGuardUntil(60);
    while (trov->Shown("frmClusterOpts") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(trov->Shown("frmClusterOpts")) << trov->WindowLog();
    ASSERT_NO_FATAL_FAILURE(given([&] { return GroupListings(trov->Err()).size() >= 2; }, "Tools",
                                  "List Pattern Cluster Members..."));
    Picture("reclustered", display_.get());
    const std::vector<std::string> listed = GroupListings(trov->Err());
    EXPECT_EQ(listed[1], listed[0]);
    EXPECT_FALSE(Holds(listed[1], "cut-level 0.000")) << listed[1];
    EXPECT_EQ(shown("Dendrograms", "frmDendro.items"), leaves);
    EXPECT_EQ(shown("Cell Display", "frmPies.items"), pies);

    const std::string kept = "The changed dendrogram is kept with the results in ";
    ASSERT_NO_FATAL_FAILURE(given([&] { return Holds(trov->Err(), kept); }, "File", "Close Window"));
    const std::string err = trov->Err();
    EXPECT_TRUE(Holds(err, "Save changes to dendrogram?")) << err;
    const fs::path beside = archive.parent_path() / (archive.stem().string() + " with changed dendrogram.ptrovarchive");
    EXPECT_TRUE(Holds(err, kept + beside.string())) << err;
    EXPECT_TRUE(fs::is_regular_file(beside)) << err;
    EXPECT_FALSE(Holds(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(trov->End());

    // Reopened, the kept results list the same cut and groups.
    WriteFile(Root() / "again.answers.txt", "message OK\nmessage OK\n");
    auto again = Start("trov", {beside.string()}, "again", {},
                       Screen({{"TROV_PROMPTER", (Root() / "again.answers.txt").string()}}));
    ASSERT_TRUE(again->WaitForWindow("multiDisplay2", 60)) << again->Err();
    ClickTab(*again, "multiDisplay2", "TabStrip1", "Dendrograms");
    again->LookUntil([&] { return !again->HeldText("multiDisplay2", "frmDendro.items").empty(); }, 60);
    const auto until2 = HangGuardUntil(120);
    while (GroupListings(again->Err()).empty() && !again->Ended() && std::chrono::steady_clock::now() < until2) {
        ChooseMenu(*again, "MDIMain", "Tools", "List Pattern Cluster Members...");
        ASSERT_FALSE(HasFatalFailure());
        const auto answered = HangGuardUntil(10);
        while (GroupListings(again->Err()).empty() && std::chrono::steady_clock::now() < answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::vector<std::string> reopened = GroupListings(again->Err());
    ASSERT_EQ(reopened.size(), 1u) << again->Err();
    EXPECT_EQ(reopened[0], listed[0]);
    EXPECT_TRUE(again->End());
}

INSTANTIATE_TEST_SUITE_P(Build, ArchiveReRun, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Build, AfterAReRun, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The groups of a run by the places of its rows (membership.dat lists the objects in the table's
// order), whatever the rows' labels.
std::set<std::set<std::size_t>> GroupsByPlace(const fs::path& folder) {
    std::istringstream clusters(ReadFile(folder / "membership.dat"));
    std::map<std::string, std::set<std::size_t>> byCluster;
    std::size_t place = 0;
    for (std::string line; std::getline(clusters, line);) {
        std::istringstream c(line);
        std::string object, number;
        if (c >> object >> number) byCluster[number].insert(place++);
    }
    std::set<std::set<std::size_t>> groups;
    for (auto& [cluster, places] : byCluster) groups.insert(places);
    return groups;
}

// The session after "trov 5" with the user's own table settings in trov.ini.
class UsersTableSettings : public AfterAReRun {
protected:
    void WriteSettings(const std::string& database) { WriteFile(Home() / "trov.ini", "[Database]\n" + database); }
    // The value of a key of the settings file, empty when it holds none.
    std::string Saved(const std::string& key) {
        for (const std::string& line : Lines(ReadFile(Home() / "trov.ini")))
            if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
        return {};
    }
};

// With labels off, a names row and a weights line on in trov.ini, "trov 5" reads its table as a
// table run of the command line does; after it, File > Run On... offers the user's settings in
// its numeric options: a table written so (a weights line, a names row, rows without labels),
// taken as the options show it, runs into the same groups as the command line's table, and the
// settings file keeps the user's settings after the session. (Before, the command line run's own
// reading stayed for the session, and the start-up and Run On...'s OK saved it into trov.ini:
// labels on, no weights line, no names row; the options showed it, and the table was refused,
// "line 2 holds "Width", which is not a number".)
TEST_P(UsersTableSettings, HoldAfterTheCommandLineRunForRunOnAndTheSettingsFile) {
    WriteSettings("DBThaveLabels=0\nDBThaveVariableNames=1\nDBTusingWeights=1\n");
    std::string table = "1\t1\t1\t1\t1\t1\nWidth 1\tWidth 2\tWidth 3\tWidth 4\tWidth 5\tWidth 6\n";
    for (const std::string& line : Lines(ReadFile(Work() / "families.dat")))
        if (!line.empty() && !line.starts_with("Refcode")) table += line.substr(line.find('\t') + 1) + "\n";
    const fs::path data = Work() / "data", out = Work() / "out";
    WriteFile(data / "weighted.dat", table);
    fs::create_directories(out);
    auto trov = StartOnTheTable("file:2 " + (data / "weighted.dat").string() + "\nfolder " + out.string() + "\n");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(Holds(ReadFile(Work() / "dTROV_output" / "TROVlog.txt"), "reads no weights line"));
    ASSERT_NO_FATAL_FAILURE(CloseResults(*trov));

    // The numeric options as they show; Run On...'s OK has saved the settings.
    ASSERT_NO_FATAL_FAILURE(RunOn(*trov, "Return"));
    const std::vector<std::string> users{"0", "1", "1"};
    auto saved = [&] {
        return std::vector<std::string>{Saved("DBThaveLabels"), Saved("DBThaveVariableNames"), Saved("DBTusingWeights")};
    };
    EXPECT_EQ(saved(), users);
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    const std::vector<std::string> matrix = Lines(ReadFile(out / "generate_matrix.dat"));
    ASSERT_GE(matrix.size(), 4u) << ReadFile(out / "errorlog.txt") << trov->Err();
    EXPECT_EQ(matrix[2], "1");
    EXPECT_EQ(matrix[3], "1\t1\t1\t1\t1\t1");
    EXPECT_EQ(Members(out).size(), 30u) << ReadFile(out / "errorlog.txt");
    EXPECT_EQ(GroupsByPlace(out), GroupsByPlace(Work() / "dTROV_output"));
    EXPECT_FALSE(Holds(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    ASSERT_TRUE(trov->End());
    EXPECT_EQ(saved(), users);
}

// "trov 5", then Edit > Options...: "First column in data file consists of data labels" cleared,
// "Weights are present as first line in data file" ticked, OK, which saves them. A re-run on
// leaves picked then reads the selection the run wrote as it wrote it (its rows labelled, no
// weights line) and clusters the picked samples. (Before, the re-run read trov.ini anew and took
// the selection by those settings: its title line for the weights, its lines numbered as rows;
// "Error reading the matrix file", "Error during cluster analysis".)
TEST_P(UsersTableSettings, AReRunReadsItsSelectionAsTheRunWroteItWhateverTheSettingsSayNow) {
    auto trov = StartOnTheTable("");
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*trov, "MDIMain", "Edit", "Options..."));
    ASSERT_TRUE(trov->WaitForWindow("dbOptions", 10)) << trov->Err() << trov->WindowLog();
    for (const char* button : {"chkWellIDs", "chkWeights", "cmdOK"}) {
        ASSERT_TRUE(trov->Look()) << trov->Err();
        const auto at = trov->SeenPoint("button", "dbOptions", button);
        ASSERT_TRUE(at) << "no " << button << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const auto until = HangGuardUntil(10);
    while (trov->Shown("dbOptions") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Saved("DBThaveLabels"), "0");
    ASSERT_EQ(Saved("DBTusingWeights"), "1");

    const fs::path rerun = Work() / "dTROV_output" / "Rerun_SelectedSamples";
    ASSERT_NO_FATAL_FAILURE(ReRunOn(*trov, picked_));
    ExpectTheReRunOf(rerun, picked_);
    const std::vector<std::string> matrix = Lines(ReadFile(rerun / "generate_matrix.dat"));
    ASSERT_GE(matrix.size(), 5u);
    EXPECT_EQ(matrix[2], "0");
    EXPECT_EQ(matrix[3], "Parameter Values for Query: 1");
    EXPECT_TRUE(matrix[4].starts_with("Refcode\t")) << matrix[4];
    EXPECT_FALSE(Holds(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_TRUE(trov->End());
}

INSTANTIATE_TEST_SUITE_P(Build, UsersTableSettings, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace rerun_roads
