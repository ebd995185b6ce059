// Roads that must end where the user expects: a mistyped name said as such, results opened as
// the user opened them, nothing the user saves lost with the program's own folders.
#include <algorithm>
#include <functional>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/write_right.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace kept_files {

// Waits until the condition holds; whether it did in time.
bool HoldsWithin(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

// A few of the real instrument files, enough for a run and quick to match.
fs::path FewRealFiles(const fs::path& folder, int count) {
    fs::create_directories(folder);
    int taken = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string ext = file.extension().string();
        if (ext != ".raw" && ext != ".xrdml") continue;
        fs::copy_file(file, folder / file.filename());
        if (++taken == count) break;
    }
    return folder;
}

// The lines of a program's standard error that say where a save dialog started.
std::vector<std::string> SaveDialogsSaid(const std::string& err) {
    std::vector<std::string> said;
    for (const std::string& line : Lines(err))
        if (line.rfind("The save dialog \"", 0) == 0) said.push_back(line);
    return said;
}

// The archives of a folder.
std::vector<fs::path> ArchivesIn(const fs::path& folder) {
    std::vector<fs::path> archives;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".ptrovarchive") archives.push_back(entry.path());
    return archives;
}

}  // namespace kept_files

namespace {

using namespace kept_files;

class MistypedTable : public E2eTest {};

// "trov 5 NAME" with a name that is no file says that the file does not exist, and makes no
// output folder beside it. (Before, it said that the data and cqs files could not be parsed, and
// left an empty "dTROV_output".)
TEST_P(MistypedTable, IsSaidNotToExistAndLeavesNoOutputFolder) {
    for (const std::string& given : {std::string("MISTYPED.dat"), (Work() / "nowhere" / "MISTYPED.dat").string()}) {
        SCOPED_TRACE(given);
        auto trov = Start("trov", {"5", given});
        const fs::path named = fs::path(given).is_absolute() ? fs::path(given) : Work() / given;
        const std::string said = "Sorry, the file " + named.string() + " does not exist";
        EXPECT_TRUE(HoldsWithin([&] {
            return Holds(trov->Err(), said) || Holds(trov->Err(), "parse the data") ||
                   Holds(trov->WindowLog(), "hidden trov::app::AutoDB") || trov->Ended();
        }, 60)) << trov->Err();
        EXPECT_TRUE(trov->End());
        const std::string err = trov->Err();
        EXPECT_TRUE(Holds(err, said)) << err;
        EXPECT_FALSE(Holds(err, "parse the data and cqs files")) << err;
        EXPECT_FALSE(fs::exists(Work() / "dTROV_output"));
        EXPECT_FALSE(fs::exists(Work() / "nowhere"));
    }
}

// A run archive that the main job wrote with the setting that keeps one, opened in "trov" on an
// X server of the test's own, its questions answered from a file.
class ArchiveWindow : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        archives_ = Work() / "archives";
        WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                              "MTarchiveResultsPath=" + archives_.string() + "/\n");
        auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(),
                                              FewRealFiles(Work() / "data", 6).string()}, 120, "maker");
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
        const auto made = ArchivesIn(archives_);
        ASSERT_EQ(made.size(), 1u) << run->Out();
        archive_ = made.front();
    }
    // Opens the archive with the answers given.
    std::unique_ptr<Process> Open(const std::string& answers, const std::string& instance = "home") {
        const fs::path file = Root() / (instance + ".answers.txt");
        WriteFile(file, answers);
        auto trov = Start("trov", {archive_.string()}, instance, {}, Screen({{"TROV_PROMPTER", file.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
        return trov;
    }
    // Picks the first leaves of the dendrogram with the mouse (Ctrl held after the first).
    void PickLeaves(Process& trov, std::size_t count) {
        ClickTab(trov, "multiDisplay2", "TabStrip1", "Dendrograms");
        // The dendrogram fills a while after the window shows.
        std::vector<std::string> leaves;
        trov.LookUntil([&] { return (leaves = trov.HeldText("multiDisplay2", "frmDendro.items")).size() >= count; }, 60);
        ASSERT_GE(leaves.size(), count) << trov.Err() << trov.WindowLog();
        for (std::size_t i = 0; i < count; ++i) {
            const auto at = trov.EntryAt("multiDisplay2", "frmDendro.items", leaves[i]);
            ASSERT_TRUE(at) << "no leaf " << leaves[i] << "\n" << trov.WindowLog();
            ASSERT_TRUE(display_->Click(at->first, at->second, i > 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    // Re-runs the analysis on the first four leaves, the archive's results saved first as the
    // answers say (to saved); returns once the re-run window has given its notice.
    void ReRunOnFourLeaves(Process& trov, const fs::path& saved) {
        ASSERT_NO_FATAL_FAILURE(PickLeaves(trov, 4));
        ASSERT_NO_FATAL_FAILURE(
            ChooseSubMenu(trov, "Tools", "Re-Run Analysis...", "Using Only Currently Selected Patterns..."));
        ASSERT_TRUE(HoldsWithin([&] { return trov.ShownAgain("multiDisplay2") || trov.Ended(); }, 120))
            << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(trov.ShownAgain("multiDisplay2")) << trov.Err();
        ASSERT_TRUE(fs::is_regular_file(saved)) << trov.Err();
        // The re-run window's notice takes its answer before the end asks its own question.
        EXPECT_TRUE(HoldsWithin([&] { return Holds(trov.Err(), "contain much signal") || trov.Ended(); }, 60))
            << trov.Err();
    }
    // A menu of the main window's bar, its item that opens a further menu, and that one's item.
    void ChooseSubMenu(Process& trov, const std::string& title, const std::string& item, const std::string& sub) {
        ChooseMenu(trov, "MDIMain", title, item);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const auto at = trov.SeenPoint("item", "QMenu", sub);
        ASSERT_TRUE(at) << "no item " << sub << " under " << item << "\n" << trov.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    // A menu command given again until its sign shows: a new window draws its views a while after
    // it shows, its menus disabled meanwhile (long on a loaded machine).
    void ChooseUntil(Process& trov, const std::string& title, const std::string& item,
                     const std::function<bool()>& done) {
        ASSERT_TRUE(HoldsWithin([&] {
            if (done() || trov.Ended()) return true;
            ChooseMenu(trov, "MDIMain", title, item);
            return HoldsWithin(done, 10);
        }, 120)) << trov.Err() << trov.WindowLog();
    }
    fs::path archives_, archive_;
};

// Tools > Export Pattern Clusters... of an archive's window starts in the archive's own folder,
// not in its unpack folder, and a name given in a temporary folder of the program is refused,
// saying why, and asked again: the groups are written where the user keeps them, and stay after
// File > Close Window. (Before, the dialog started in the unpack folder and saved there; closing
// the window removed the folder and the export with it.)
TEST_P(ArchiveWindow, ExportsStartBesideTheArchiveAndNeverSaveIntoTheProgramsOwnFolders) {
    const fs::path planted = Tmp() / "ptrov_planted.tmp";
    fs::create_directories(planted);
    const fs::path kept = Work() / "groups.dat";
    auto trov = Open("file " + (planted / "grid.dat").string() + "\nfile " + kept.string() + "\n");
    ClickTab(*trov, "multiDisplay2", "TabStrip1", "Dendrograms");
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "Tools", "Export Pattern Clusters...",
                                        [&] { return !SaveDialogsSaid(trov->Err()).empty(); }));
    ASSERT_TRUE(HoldsWithin([&] { return fs::exists(kept) || trov->Ended(); }, 30)) << trov->Err();
    const std::vector<std::string> said = SaveDialogsSaid(trov->Err());
    ASSERT_FALSE(said.empty()) << trov->Err();
    EXPECT_TRUE(Holds(said.front(), "\"Export Pattern Clusters\" starts in " + archives_.string() + " offering"))
        << said.front();
    EXPECT_TRUE(Holds(trov->Err(), "Sorry, " + (planted / "grid.dat").string() + " lies in a temporary folder"))
        << trov->Err();
    EXPECT_FALSE(fs::exists(planted / "grid.dat"));
    ChooseMenu(*trov, "MDIMain", "File", "Close Window");
    EXPECT_TRUE(HoldsWithin([&] { return !trov->Shown("multiDisplay2"); }, 30)) << trov->WindowLog();
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_GT(fs::is_regular_file(kept) ? fs::file_size(kept) : 0, 0u);
    for (const std::string& line : SaveDialogsSaid(trov->Err())) EXPECT_FALSE(Holds(line, Tmp().string())) << line;
    EXPECT_TRUE(trov->End());
}

// File > Save Results to Archive... of an archive's window starts beside the archive, as every
// save dialog of the window does, and saves where the user chose. (Before, it started in the
// home folder.)
TEST_P(ArchiveWindow, SaveResultsToArchiveStartsBesideTheArchive) {
    const fs::path saved = Work() / "saved.ptrovarchive";
    auto trov = Open("file " + saved.string() + "\n");
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "File", "Save Results to Archive...",
                                        [&] { return !SaveDialogsSaid(trov->Err()).empty(); }));
    ASSERT_TRUE(HoldsWithin([&] { return fs::exists(saved) || trov->Ended(); }, 60)) << trov->Err();
    const std::vector<std::string> said = SaveDialogsSaid(trov->Err());
    ASSERT_EQ(said.size(), 1u) << trov->Err();
    EXPECT_TRUE(Holds(said.front(), "\"Save Results to Archive\" starts in " + archives_.string() + " offering"))
        << said.front();
    EXPECT_GT(fs::file_size(saved), 0u);
    EXPECT_FALSE(Holds(trov->Err(), "Error: ")) << trov->Err();  // the one answer was taken
    EXPECT_TRUE(trov->End());
}

// Re-Run on three patterns picked says at once that four are needed: no question, no saving of
// the archive's results. (Before, it asked "Are you sure?" and had the archive saved first.)
TEST_P(ArchiveWindow, AReRunOfThreePatternsIsRefusedBeforeAnythingIsAsked) {
    auto trov = Open("");
    ASSERT_NO_FATAL_FAILURE(PickLeaves(*trov, 3));
    const std::string refusal = "Sorry, at least 4 patterns must be selected to re-run the analysis.";
    ASSERT_NO_FATAL_FAILURE(
        ChooseSubMenu(*trov, "Tools", "Re-Run Analysis...", "Using Only Currently Selected Patterns..."));
    EXPECT_TRUE(HoldsWithin([&] { return Holds(trov->Err(), refusal) || trov->Ended(); }, 30)) << trov->Err();
    const std::string err = trov->Err();
    EXPECT_TRUE(Holds(err, refusal)) << err;
    EXPECT_FALSE(Holds(err, "Are you sure?")) << err;
    EXPECT_TRUE(SaveDialogsSaid(err).empty()) << err;
    EXPECT_TRUE(trov->Shown("multiDisplay2"));
    EXPECT_TRUE(trov->End());
}

// Window > View/Edit Sample Database of an archive's window, Export... of a record: the name
// offered is the record's own with an ending the export writes (".pat", not ".raw"), and a CSV
// and a CIF name are written as such, the CSV as "x,intensity" lines of the record's points, the
// CIF as a powder block of them. (Before, the record's own name was offered and refused, and so
// were ".csv" and ".cif", "Only text, CIF, CSV or pat files may be exported".)
TEST_P(ArchiveWindow, APatternOfTheSampleDatabaseExportsUnderTheNamesItOffers) {
    const fs::path csv = Work() / "exported" / "pattern.csv", cif = Work() / "exported" / "pattern.cif";
    fs::create_directories(csv.parent_path());
    auto trov = Open("file " + csv.string() + "\nfile " + cif.string() + "\n");
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "Window", "View/Edit Sample Database", [&] { return trov->Shown("DBInfo"); }));
    for (const fs::path& file : {csv, cif}) {
        ASSERT_TRUE(HoldsWithin([&] {
            if (!trov->Look()) return false;
            const auto at = trov->SeenPoint("button", "DBInfo", "cmdExport");
            if (!at || !display_->Click(at->first, at->second)) return false;
            return HoldsWithin([&] { return fs::exists(file); }, 5);
        }, 60)) << trov->Err() << trov->WindowLog();
    }
    const std::string err = trov->Err();
    const std::vector<std::string> said = SaveDialogsSaid(err);
    ASSERT_GE(said.size(), 2u) << err;
    for (const std::string& line : said) {
        const auto open = line.find(" offering \""), close = line.find("\" as ");
        ASSERT_NE(open, std::string::npos) << line;
        const std::string offered = line.substr(open + 11, close - open - 11);
        EXPECT_TRUE(offered.ends_with(".pat")) << line;
        EXPECT_TRUE(Holds(line, "(*.csv)") && Holds(line, "(*.cif)")) << line;
    }
    EXPECT_FALSE(Holds(err, "that file format is unsupported")) << err;
    // Every line of the CSV a pair of numbers, x growing; the CIF's loop as many values.
    const std::vector<std::string> rows = Lines(ReadFile(csv));
    ASSERT_GT(rows.size(), 100u);
    double last = -1e300;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        double x = 0, y = 0;
        char comma = 0;
        ASSERT_TRUE(in >> x >> comma >> y && comma == ',') << row;
        EXPECT_GT(x, last) << row;
        last = x;
    }
    const std::vector<std::string> cifLines = Lines(ReadFile(cif));
    const auto loop = std::find(cifLines.begin(), cifLines.end(), "_pd_meas_intensity_total");
    ASSERT_NE(loop, cifLines.end()) << ReadFile(cif);
    EXPECT_EQ(static_cast<std::size_t>(cifLines.end() - loop - 1), rows.size());
    EXPECT_TRUE(trov->End());
}

// File > View Results... with a results archive chosen opens it as "trov FILE.ptrovarchive"
// does, in the archive's window, and writes nothing beside it. (Before, it said "Correlation
// matrix file is missing; unable to display results.", showed an empty window and left a run log
// beside the archive.)
TEST_P(ArchiveWindow, ViewResultsOpensAnArchiveAsTheCommandLineDoesAndWritesNothingBesideIt) {
    const fs::path answers = Root() / "view.answers.txt";
    WriteFile(answers, "file " + archive_.string() + "\n");
    auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ChooseMenu(*trov, "MDIMain", "File", "View Results...");
    EXPECT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
    const std::string err = trov->Err();
    EXPECT_FALSE(Holds(err, "Correlation matrix file is missing")) << err;
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(archives_)) beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{archive_.filename().string()});
    EXPECT_TRUE(trov->End());
}

// A re-run of an archive whose results were not saved when the program was asked to end (its save
// question and save dialog closed by the end, answered by nobody) is kept as an archive beside the
// archive it came from, which standard error names, and the next start names it again. (Before,
// the re-run stayed in the unpack folder, which the next start removed without a word.)
TEST_P(ArchiveWindow, AnUnsavedReRunEndedWithTheProgramIsKeptBesideItsArchive) {
    const fs::path saved = Work() / "saved.ptrovarchive";
    // The re-run's question and the saving of the archive's results, the re-run window's notice
    // of a region of little signal; at the end, its save question, whose save dialog finds no
    // answer, as one the end closed.
    auto trov = Open("message Yes\nfile " + saved.string() + "\nmessage OK\nmessage Yes\n");
    ASSERT_NO_FATAL_FAILURE(ReRunOnFourLeaves(*trov, saved));
    EXPECT_TRUE(trov->End(60)) << trov->Err();
    const std::string err = trov->Err();
    std::vector<fs::path> kept;
    for (const fs::path& archive : ArchivesIn(archives_))
        if (archive != archive_) kept.push_back(archive);
    ASSERT_EQ(kept.size(), 1u) << err;
    EXPECT_TRUE(kept.front().filename().string().starts_with("unsaved results ")) << kept.front();
    EXPECT_TRUE(Holds(err, "they are kept in " + kept.front().string())) << err;
    EXPECT_GT(fs::file_size(kept.front()), 0u);

    // The next start says where they are.
    auto again = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", "unattended"}}));
    EXPECT_TRUE(HoldsWithin([&] { return Holds(again->Err(), kept.front().string()) || again->Ended(); }, 60))
        << again->Err();
    EXPECT_TRUE(Holds(again->Err(), "The program was ended last time before the results of a run were saved"))
        << again->Err();
    EXPECT_TRUE(again->End());
    // Opened, the kept archive shows the re-run's four patterns.
    auto reopened = Start("trov", {kept.front().string()}, "home", {}, Screen({{"TROV_PROMPTER", "unattended"}}));
    ASSERT_TRUE(reopened->WaitForWindow("multiDisplay2", 90)) << reopened->Err();
    EXPECT_TRUE(reopened->End());
    EXPECT_EQ(reopened->Held("multiDisplay2")["grdResults"], 4) << reopened->WindowLog();
}

// The archive's window: Dendrograms, Tools > Set Cut Level To... 0.6, then File > Save Results
// to Archive...: the change on the screen is asked about first ("Save changes to dendrogram?"),
// and after Yes the archive saved, reopened, lists its groups at the cut shown. Then a cut of 0.5,
// File > Close Window and Yes to the same question: the results with that dendrogram are kept
// beside the archive, which is left as it was, and a message says where; reopened, they list
// their groups at 0.5. (Before, the archive held the last confirmed tree, "cut-level 0.262"
// after reopening, without a word; and the Yes saved into the unpack folder, which then went.)
TEST_P(ArchiveWindow, ACutSetInTheWindowIsWhatItsSavedResultsHold) {
    const fs::path saved = Work() / "cut06.ptrovarchive";
    const std::string before = ReadFile(archive_);
    auto trov = Open("input 0.6\nmessage Yes\nfile " + saved.string() + "\ninput 0.5\nmessage Yes\nmessage OK\n");
    ClickTab(*trov, "multiDisplay2", "TabStrip1", "Dendrograms");
    // The dendrogram fills a while after the window shows.
    trov->LookUntil([&] { return !trov->HeldText("multiDisplay2", "frmDendro.items").empty(); }, 60);
    const std::string asked = "Please enter a numeric value between 0 and 1";
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "Tools", "Set Cut Level To...", [&] { return Holds(trov->Err(), asked); }));
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "File", "Save Results to Archive...",
                                        [&] { return fs::exists(saved) || !SaveDialogsSaid(trov->Err()).empty(); }));
    ASSERT_TRUE(HoldsWithin([&] { return fs::exists(saved) || trov->Ended(); }, 60)) << trov->Err();
    EXPECT_TRUE(Holds(trov->Err(), "Save changes to dendrogram?")) << trov->Err();
    // The page shows again; the second cut, and the window closed.
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "Tools", "Set Cut Level To...", [&] {
        std::size_t n = 0;
        for (std::size_t at = trov->Err().find(asked); at != std::string::npos; at = trov->Err().find(asked, at + 1)) ++n;
        return n >= 2;
    }));
    const std::string kept = "The changed dendrogram is kept with the results in ";
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "File", "Close Window", [&] { return Holds(trov->Err(), kept); }));
    EXPECT_TRUE(HoldsWithin([&] { return !trov->Shown("multiDisplay2"); }, 30)) << trov->WindowLog();
    const std::string err = trov->Err();
    EXPECT_FALSE(Holds(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(trov->End());
    std::vector<fs::path> beside;
    for (const fs::path& archive : ArchivesIn(archives_))
        if (archive != archive_) beside.push_back(archive);
    ASSERT_EQ(beside.size(), 1u) << err;
    EXPECT_EQ(beside.front().filename().string(), archive_.stem().string() + " with changed dendrogram.ptrovarchive");
    EXPECT_TRUE(Holds(err, kept + beside.front().string())) << err;
    EXPECT_EQ(ReadFile(archive_), before);

    // Each reopened lists its groups at its own cut.
    for (const auto& [archive, cut] : {std::pair{saved, std::string("0.600")}, std::pair{beside.front(), std::string("0.500")}}) {
        SCOPED_TRACE(archive.filename().string());
        const std::string instance = "reopened" + cut;
        WriteFile(Root() / (instance + ".answers.txt"), "message OK\n");
        auto again = Start("trov", {archive.string()}, instance, {},
                           Screen({{"TROV_PROMPTER", (Root() / (instance + ".answers.txt")).string()}}));
        ASSERT_TRUE(again->WaitForWindow("multiDisplay2", 90)) << again->Err();
        ClickTab(*again, "multiDisplay2", "TabStrip1", "Dendrograms");
        again->LookUntil([&] { return !again->HeldText("multiDisplay2", "frmDendro.items").empty(); }, 60);
        const std::string listed = "The current clusters at cut-level ";
        ASSERT_NO_FATAL_FAILURE(ChooseUntil(*again, "Tools", "List Pattern Cluster Members...",
                                            [&] { return Holds(again->Err(), listed); }));
        EXPECT_TRUE(Holds(again->Err(), listed + cut + ":")) << again->Err();
        EXPECT_TRUE(again->End());
    }
}

// The archive's window with its questions on the screen: Tools > Set Cut Level To... 0.6, File >
// Save Results to Archive..., and the program asked to end (SIGTERM) while "Save changes to
// dendrogram?" is asked. The question stays the only one; after Yes no save dialog opens, the
// results with the changed dendrogram are kept beside the archive, and the message says where.
// (Before, the end closed the window under the question and asked it a second time; after Yes it
// reported that the results "could not be kept", though they were.)
TEST_P(ArchiveWindow, AnEndOverTheSaveQuestionAsksNothingMoreAndKeepsWhatTheAnswerSays) {
    auto trov = Start("trov", {archive_.string()}, "home", {}, Screen({{"TROV_PROMPTER", "qt"}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
    ClickTab(*trov, "multiDisplay2", "TabStrip1", "Dendrograms");
    trov->LookUntil([&] { return !trov->HeldText("multiDisplay2", "frmDendro.items").empty(); }, 60);
    // The questions: how many message boxes titled "Dendrogram" were shown, and what a shown one says.
    auto asked = [&] {
        std::size_t n = 0;
        for (const std::string& line : Lines(trov->WindowLog())) n += line == "shown QMessageBox - Dendrogram";
        return n;
    };
    auto says = [&](const std::string& text) {
        for (const auto& words : trov->Saw("label", "QMessageBox")) {
            std::string label;
            for (std::size_t i = 1; i < words.size(); ++i) label += (i > 1 ? " " : "") + words[i];
            if (Holds(label, text)) return true;
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "Tools", "Set Cut Level To...", [&] { return trov->Shown("QInputDialog"); }));
    ASSERT_TRUE(display_->Xdotool("key --delay 150 ctrl+a 0 period 6 Return")) << trov->Err();
    ASSERT_TRUE(HoldsWithin([&] { return !trov->Shown("QInputDialog"); }, 20)) << trov->WindowLog();
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "File", "Save Results to Archive...", [&] { return asked() > 0; }));
    ::kill(trov->pid(), SIGTERM);
    // Yes to the question the end finds, and OK to the message that says where the results are.
    const std::string kept = "The changed dendrogram is kept with the results in ";
    ASSERT_TRUE(display_->Xdotool("key alt+y")) << trov->Err();
    ASSERT_TRUE(trov->LookUntil([&] { return says(kept); }, 60)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(display_->Xdotool("key Return")) << trov->Err();
    EXPECT_TRUE(trov->Wait(60)) << trov->Err() << trov->WindowLog();
    const std::string err = trov->Err();
    EXPECT_EQ(asked(), 1u) << trov->WindowLog();
    EXPECT_FALSE(Holds(err, "could not be kept")) << err;
    EXPECT_FALSE(Holds(trov->WindowLog(), "shown QFileDialog")) << trov->WindowLog();
    const fs::path beside = archives_ / (archive_.stem().string() + " with changed dendrogram.ptrovarchive");
    EXPECT_TRUE(Holds(err, kept + beside.string() + ", beside the archive")) << err;
    EXPECT_TRUE(fs::is_regular_file(beside)) << err;
}

// A re-run of the archive's window, and the program asked to end (SIGTERM, or the close box of
// the main window): the re-run's "Do you wish to save the results from the current run?" answered
// No keeps nothing, beside the archive or elsewhere, and the next start names nothing. (Before,
// the No at the program's end kept the re-run as "unsaved results ...", named at the next start.)
class ArchiveWindowEnded : public ArchiveWindow {
protected:
    // The re-run made, then the program asked to end by the way given, and its question answered No.
    void ReRunAndEnd(bool closeBox) {
        const std::string instance = closeBox ? "closebox" : "signal";
        const fs::path saved = Work() / (instance + ".ptrovarchive");
        const std::string question = "Do you wish to save the results from the current run?";
        // The re-run's question and the saving of the archive's results, the re-run window's
        // notice; at the end, the re-run's question, answered No.
        auto trov = Open("message Yes\nfile " + saved.string() + "\nmessage OK\nmessage No\n", instance);
        ASSERT_NO_FATAL_FAILURE(ReRunOnFourLeaves(*trov, saved));
        if (!closeBox) {
            EXPECT_TRUE(trov->End(60)) << trov->Err();
        } else {
            ASSERT_TRUE(display_->CloseBox(trov->pid(), "dTROV")) << "no close box to click";
            EXPECT_TRUE(HoldsWithin([&] { return Holds(trov->Err(), question) || trov->Ended(); }, 120)) << trov->Err();
            EXPECT_TRUE(trov->Wait(30)) << trov->Err();
        }
        const std::string err = trov->Err();
        EXPECT_TRUE(Holds(err, question)) << err;
        for (const fs::path& folder : {archives_, Work(), Home(instance)})
            for (const fs::path& archive : ArchivesIn(folder))
                EXPECT_FALSE(archive.filename().string().starts_with("unsaved results")) << archive;
        EXPECT_FALSE(Holds(err, "they are kept in")) << err;
        auto again = Start("trov", {}, instance, {}, Screen({{"TROV_PROMPTER", "unattended"}}));
        EXPECT_TRUE(again->WaitForWindow("MDIMain", 60)) << again->Err();
        EXPECT_TRUE(again->End());
        EXPECT_FALSE(Holds(again->Err(), "The program was ended last time")) << again->Err();
    }
};

TEST_P(ArchiveWindowEnded, ANoToTheReRunsQuestionWhenTheProgramIsSignalledKeepsNothing) { ReRunAndEnd(false); }

TEST_P(ArchiveWindowEnded, ANoToTheReRunsQuestionAtTheMainWindowsCloseBoxKeepsNothing) { ReRunAndEnd(true); }

class ArchiveWindowWithoutWriteRight : public WithoutWriteRight<ArchiveWindow> {};

// The archive lies in a folder the user cannot write (a read-only share). A re-run of its window,
// the program asked to end, Yes to the re-run's question and Cancel in its save dialog: the re-run
// is kept in the folder last saved into, a message says where and why not beside the archive
// (the folder cannot be written), in words, and the next start names it again. (Before, it said
// "Error # 12 was generated by libzip ... Read-only file system" and, on standard error only, that
// the results "could not be kept"; they stayed in the temporary folder, which the next start
// removed without a word.)
TEST_P(ArchiveWindowWithoutWriteRight, AReRunEndedOverItsSaveDialogIsKeptWhereTheMessageSays) {
    MakeReadOnly(archives_);
    const std::vector<std::string> command = AsUserWithoutWriteRight({Program("trov").string(), archive_.string()}, archives_);
    if (command.empty()) GTEST_SKIP() << "the write right cannot be taken from this user";
    const fs::path saved = Work() / "saved.ptrovarchive";
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "message Yes\nfile " + saved.string() + "\nmessage OK\nmessage Yes\nfile <cancel>\nmessage OK\n");
    auto trov = StartTyped(command, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
    ASSERT_NO_FATAL_FAILURE(ReRunOnFourLeaves(*trov, saved));
    EXPECT_TRUE(trov->End(60)) << trov->Err();
    const std::string err = trov->Err();
    EXPECT_FALSE(Holds(err, "was generated by libzip")) << err;
    EXPECT_EQ(ArchivesIn(archives_), std::vector<fs::path>{archive_});
    std::vector<fs::path> kept;
    for (const fs::path& archive : ArchivesIn(Work()))
        if (archive.filename().string().starts_with("unsaved results ")) kept.push_back(archive);
    ASSERT_EQ(kept.size(), 1u) << err;
    // Said in a message, not only on standard error, with why it is not beside the archive.
    const std::string said = "(message: dTROV: The program was ended before the results of the current run were saved: "
                             "they are kept in " + kept.front().string() + ".";
    EXPECT_TRUE(Holds(err, said)) << err;
    EXPECT_TRUE(Holds(err, "the folder " + archives_.string() + " cannot be written (")) << err;

    // The next start names it, and it stays.
    auto again = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", "unattended"}}));
    EXPECT_TRUE(HoldsWithin([&] { return Holds(again->Err(), kept.front().string()) || again->Ended(); }, 60))
        << again->Err();
    EXPECT_TRUE(Holds(again->Err(), "The program was ended last time before the results of a run were saved"))
        << again->Err();
    EXPECT_TRUE(again->End());
    EXPECT_TRUE(fs::is_regular_file(kept.front()));
}

// The archive lies in a folder the user cannot write. Tools > Set Cut Level To... 0.6, then File >
// Close Window and Yes to "Save changes to dendrogram?": the results with the changed dendrogram
// are kept in the home folder, and the message says so, and why not beside the archive. (Before,
// it said they were kept in the home folder "beside the archive", then that they could not be
// kept beside it.)
TEST_P(ArchiveWindowWithoutWriteRight, AChangedDendrogramKeptInTheHomeFolderIsSaidToBeThere) {
    MakeReadOnly(archives_);
    const std::vector<std::string> command = AsUserWithoutWriteRight({Program("trov").string(), archive_.string()}, archives_);
    if (command.empty()) GTEST_SKIP() << "the write right cannot be taken from this user";
    const fs::path home = Work() / "user";
    fs::create_directories(home);
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "input 0.6\nmessage Yes\nmessage OK\n");
    auto trov = StartTyped(command, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}, {"HOME", home.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
    ClickTab(*trov, "multiDisplay2", "TabStrip1", "Dendrograms");
    trov->LookUntil([&] { return !trov->HeldText("multiDisplay2", "frmDendro.items").empty(); }, 60);
    const std::string asked = "Please enter a numeric value between 0 and 1";
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "Tools", "Set Cut Level To...", [&] { return Holds(trov->Err(), asked); }));
    const std::string kept = "The changed dendrogram is kept with the results in ";
    ASSERT_NO_FATAL_FAILURE(ChooseUntil(*trov, "File", "Close Window", [&] { return Holds(trov->Err(), kept); }));
    EXPECT_TRUE(trov->End());
    const std::string err = trov->Err();
    EXPECT_EQ(ArchivesIn(archives_), std::vector<fs::path>{archive_});
    const std::vector<fs::path> inHome = ArchivesIn(home);
    ASSERT_EQ(inHome.size(), 1u) << err;
    EXPECT_EQ(inHome.front().filename().string(), archive_.stem().string() + " with changed dendrogram.ptrovarchive");
    EXPECT_TRUE(Holds(err, kept + inHome.front().string() + "; the archive " + archive_.string() + " is left as it was."))
        << err;
    EXPECT_TRUE(Holds(err, "It could not be kept beside the archive: the folder " + archives_.string() + " cannot be written ("))
        << err;
    EXPECT_FALSE(Holds(err, "beside the archive " + archive_.string())) << err;
    EXPECT_FALSE(Holds(err, "Error: ")) << err;  // each question had its answer
}

// Scans of one name written twice, as "scan1.xy" and "scan1.csv" ("scan2" too), beside "scan3.xy",
// archived by the main job and opened in "trov" on an X server of the test's own.
class ScansOfOneName : public OwnDisplayTest {};

// The archive's pies and leaves label every scan apart: the two of one name by their endings, the
// others as before. (Before, "scan1.xy" and "scan1.csv" were both labelled "1".)
TEST_P(ScansOfOneName, PiesAndLeavesTellThemApart) {
    std::mt19937 random(136);
    const fs::path data = Work() / "data", archives = Work() / "archives";
    auto scan = [&](double a, double b, char between) {
        std::string text = CountedPoints(5, 0.02, 2750, 2, [&](double x) { return TwoPeaks(x, a, b); }, random);
        std::replace(text.begin(), text.end(), ' ', between);
        return text;
    };
    WriteFile(data / "scan1.xy", scan(20, 30, ' '));
    WriteFile(data / "scan1.csv", scan(40, 50, ','));
    WriteFile(data / "scan2.xy", scan(20.05, 30.05, ' '));
    WriteFile(data / "scan2.csv", scan(40.05, 50.05, ','));
    WriteFile(data / "scan3.xy", scan(25, 35, ' '));
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                          "MTarchiveResultsPath=" + archives.string() + "/\n");
    auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(), data.string()}, 120, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    const auto made = ArchivesIn(archives);
    ASSERT_EQ(made.size(), 1u) << run->Out();
    auto trov = Start("trov", {made.front().string()}, "home", {}, Screen());
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
    const std::vector<std::string> labels{"1.csv", "1.xy", "2.csv", "2.xy", "3"};
    for (const auto& [tab, items] : {std::pair{"Cell Display", "frmPies.items"}, std::pair{"Dendrograms", "frmDendro.items"}}) {
        SCOPED_TRACE(tab);
        ClickTab(*trov, "multiDisplay2", "TabStrip1", tab);
        std::vector<std::string> shown;
        trov->LookUntil([&] { return (shown = trov->HeldText("multiDisplay2", items)).size() == labels.size(); }, 60);
        Picture(std::string(tab) == "Cell Display" ? "pies" : "leaves", display_.get());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, labels) << trov->WindowLog();
    }
    EXPECT_TRUE(trov->End());
}

// Display > Show Pattern Thumbnails... in the window of a run's archive opens the thumbnail viewer
// over the run's pictures, and the program asked to end while the viewer still decodes them ends
// as it should: its decoding thread is stopped before the program unloads. A run of the main job
// makes no pictures, so the run's
// unpacked folder is given a thumbs folder as a run in the program writes it: many large
// pictures, one picture ("convert -size 1600x1200 gradient:red-blue -quality 80") copied.
class ThumbnailWindow : public OwnDisplayTest {};

TEST_P(ThumbnailWindow, TheProgramEndsWhileThePatternThumbnailsAreDecoded) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archives = Work() / "archives";
    WriteFile(Home("maker") / "trov.ini", "[Multi]\nMTsaveArchive=1\nMTarchiveResultsPath=" + archives.string() + "/\n");
    auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(),
                                          FewRealFiles(Work() / "data", 6).string()}, 120, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    const auto made = ArchivesIn(archives);
    ASSERT_EQ(made.size(), 1u) << run->Out();
    auto trov = Start("trov", {made.front().string()}, "home", {}, Screen({{"TROV_PROMPTER", "unattended"}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
    fs::path unpacked;
    for (const fs::path& folder : TmpFolders())
        if (fs::exists(folder / "results.ptrov")) unpacked = folder;
    ASSERT_FALSE(unpacked.empty()) << trov->Err();
    const fs::path picture = fs::path(TROV_SOURCE_DIR) / "app/tests/e2e/pictures/gradient_1600x1200.jpg";
    fs::create_directories(unpacked / "thumbs");
    for (int i = 0; i < 400; ++i)
        fs::copy_file(picture, unpacked / "thumbs" / ("pattern_" + std::to_string(i) + ".raw.jpg"));

    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*trov, "MDIMain", "Display", "Show Pattern Thumbnails..."));
    ASSERT_TRUE(trov->WaitForWindow("thumbViewer", 60)) << trov->Err() << trov->WindowLog();
    Picture("viewer", display_.get());
    EXPECT_TRUE(trov->End()) << trov->Err();
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
}

auto KeptFilesTree = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Build, MistypedTable, ::testing::Values("build"), KeptFilesTree);
INSTANTIATE_TEST_SUITE_P(Build, ArchiveWindow, ::testing::Values("build"), KeptFilesTree);
INSTANTIATE_TEST_SUITE_P(Build, ArchiveWindowEnded, ::testing::Values("build"), KeptFilesTree);
INSTANTIATE_TEST_SUITE_P(Build, ArchiveWindowWithoutWriteRight, ::testing::Values("build"), KeptFilesTree);
INSTANTIATE_TEST_SUITE_P(Build, ScansOfOneName, ::testing::Values("build"), KeptFilesTree);
INSTANTIATE_TEST_SUITE_P(Build, ThumbnailWindow, ::testing::Values("build"), KeptFilesTree);

}  // namespace
