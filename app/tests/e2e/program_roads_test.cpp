// The delivered program's roads, started as a user starts them.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <set>

#include "app/core/helpers.h"
#include "app/core/results_archive.h"
#include "app/core/temp_folder.h"
#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/r_matrices.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace {

const fs::path kRoad = TROV_FRAGMENT_ROAD_DIR;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// label -> cluster number, from a fragment run's "labels.dat" and "membership.dat".
std::map<std::string, std::string> Membership(const fs::path& folder) {
    std::istringstream labels(ReadFile(folder / "labels.dat")), clusters(ReadFile(folder / "membership.dat"));
    std::map<std::string, std::string> members;
    for (std::string label, cluster; std::getline(labels, label) && std::getline(clusters, cluster);) {
        std::istringstream l(label), c(cluster);
        std::string name, object, number;
        l >> name;
        c >> object >> number;  // object number, cluster number
        members[name] = number;
    }
    return members;
}

// A window title as the pattern that finds it by name (xdotool reads the name as a regular
// expression): its parentheses, dots and the like as themselves.
std::string TitlePattern(const std::string& title) {
    std::string pattern;
    for (const char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The partition of a membership: the sets of labels of each cluster.
std::set<std::set<std::string>> Partition(const std::map<std::string, std::string>& members) {
    std::map<std::string, std::set<std::string>> byCluster;
    for (const auto& [label, cluster] : members) byCluster[cluster].insert(label);
    std::set<std::set<std::string>> partition;
    for (auto& [cluster, labels] : byCluster) partition.insert(labels);
    return partition;
}

// A few of the real instrument files, enough for a run and quick to match.
fs::path SmallDataFolder(const fs::path& folder) {
    fs::create_directories(folder);
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".raw" && ext != ".xrdml") continue;
        fs::copy_file(entry.path(), folder / entry.path().filename());
        if (++taken == 6) break;
    }
    return folder;
}

// The unpack folders of the test's TMPDIR: temporary folders holding a run description.
std::vector<fs::path> UnpackFolders(const std::vector<fs::path>& folders) {
    std::vector<fs::path> unpacked;
    for (const fs::path& f : folders)
        if (trov::app::IsTempFolderName(f.filename().string()) && fs::exists(f / "results.ptrov"))
            unpacked.push_back(f);
    return unpacked;
}

// What the window log says a window held as it went: a control's count, -1 when not recorded.
long HeldCount(const Process& program, const std::string& window, const std::string& control) {
    const auto held = program.Held(window);
    const auto it = held.find(control);
    return it == held.end() ? -1 : it->second;
}

std::string OutputFolderPrinted(const std::string& out) {
    const std::string key = "Output folder:";
    const auto at = out.find(key);
    if (at == std::string::npos) return {};
    std::string rest = out.substr(at + key.size());
    rest = rest.substr(0, rest.find('\n'));
    const auto first = rest.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : rest.substr(first);
}

class TrovFive : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (!fs::exists(kRoad / "numeric" / "families.dat")) GTEST_SKIP() << "no numeric table (no real data)";
        table_ = Work() / "families.dat";
        fs::copy_file(kRoad / "numeric" / "families.dat", table_);
    }
    fs::path table_;
};

// The non-empty lines of a file.
long NonEmptyLines(const fs::path& file) {
    long count = 0;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) ++count;
    return count;
}

// The objects of a run: the non-empty lines of its correlation matrix.
long ObjectCount(const fs::path& folder) { return NonEmptyLines(folder / "correlations.txt"); }


// The first non-empty lines of a run log, each trimmed.
std::vector<std::string> FirstLogLines(const fs::path& log, std::size_t count) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log));
    for (std::string line; lines.size() < count && std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t\r"), last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}

// Where a results window shows a run: its view tabs' dendrogram and log tabs and the log's pane.
struct ResultsTabs {
    std::string window;
    std::string dendrogram;
    std::string log;
    std::string logPane;
};
const ResultsTabs kDbDisplayTabs{"dbDisplay2", "Dendrogram", "View Logfile", "AutologFile"};
const ResultsTabs kMultiDisplayTabs{"multiDisplay2", "Dendrograms", "Logfile", "AutoLogFile"};

// A run archive made the program's way: trov_classify with the settings that keep an archive.
// The archive opens on an X server of the test's own, where the views draw as on a user's screen,
// and the window is looked at as a user looks at it: tab by tab, clicked with the mouse.
class RunArchive : public OwnDisplayTest {
protected:
    fs::path MakeArchive() {
        if (!HaveRealData()) return {};
        const fs::path archives = Work() / "archives";
        WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                              "MTarchiveResultsPath=" + archives.string() + "/\n");
        auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(),
                                              SmallDataFolder(Work() / "data").string()}, 60, "maker");
        EXPECT_EQ(run->Status(), 0) << run->Err();
        for (const auto& entry : fs::directory_iterator(archives))
            if (entry.path().extension() == ".ptrovarchive") return entry.path();
        ADD_FAILURE() << "no archive written\n" << run->Out();
        return {};
    }
    std::unique_ptr<Process> Open(const fs::path& archive) {
        return Start("trov", {archive.string()}, "home", {},
                     Screen());
    }
    // Brings up a view tab of the results window with a click on it.
    void ShowTab(Process& trov, const std::string& window, const std::string& caption) {
        ClickTab(trov, window, "TabStrip1", caption);
    }
    // The window shows the run: its grid's rows, a dendrogram drawn when the run made one, and
    // the log tab with the run's log (the first lines of its log, read before the window may add
    // to it). The pictures are named after tag.
    void ExpectShowsItsRun(Process& trov, const ResultsTabs& tabs, const std::string& tag, long rows,
                           bool dendrogram, const std::vector<std::string>& logLines) {
        ASSERT_TRUE(trov.WaitForWindow(tabs.window, 30)) << trov.Err() << trov.WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ShowTab(trov, tabs.window, tabs.dendrogram);
        ASSERT_TRUE(trov.Look()) << trov.Err();
        Picture(tag + "_dendrogram", display_.get());
        if (dendrogram)
            EXPECT_GT(HeldCount(trov, tabs.window, "frmDendro.picture"), 0) << "a blank dendrogram\n" << trov.WindowLog();
        ShowTab(trov, tabs.window, tabs.log);
        ASSERT_TRUE(trov.Look()) << trov.Err();
        Picture(tag + "_log", display_.get());
        EXPECT_EQ(HeldCount(trov, tabs.window, "grdResults"), rows) << trov.WindowLog();
        const std::vector<std::string> shown = trov.HeldText(tabs.window, tabs.logPane);
        ASSERT_FALSE(logLines.empty());
        for (const std::string& line : logLines)
            EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end())
                << "the log tab lacks the run log's line: " << line << "\n" << trov.WindowLog();
    }
};

class InstalledTree : public E2eTest {};

// Run On... of the delivered edition, reached through the main window's menu with the keyboard
// on an X server of the test's own, the dialogs answered from a file of answers.
class RunOn : public OwnDisplayTest {
protected:
    // Starts trov with the answers (and the arguments given); the main window is up.
    std::unique_ptr<Process> StartWithAnswers(const std::string& answers, const std::vector<std::string>& args = {}) {
        const fs::path file = Root() / "answers.txt";
        WriteFile(file, answers);
        auto trov = Start("trov", args, "home", {},
                          Screen({{"TROV_PROMPTER", file.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
        return trov;
    }
    // Starts trov on the numeric table "families.dat" of the working folder, with the answers; the
    // table's results window goes (its File menu's first command, "Close Window") and leaves the
    // main window's own menu.
    std::unique_ptr<Process> StartOnTheTableAndCloseItsResults(const std::string& answers) {
        auto trov = StartWithAnswers(answers, {"5", "families.dat"});
        EXPECT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
        EXPECT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        for (const auto until = HangGuardUntil(5); trov->Shown("dbDisplay2") && std::chrono::steady_clock::now() < until;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(trov->Shown("dbDisplay2")) << trov->WindowLog();
        return trov;
    }
    static bool HaveCifRoad() {
        return fs::exists(kRoad / "carboxylate" / "output" / "membership.dat") &&
               fs::exists(fs::path(TROV_REAL_DATA_DIR) / "1517474.cif");
    }
    // A CIF chosen for Run On...: its file name in Work()/cifs, its text, and the structures of it
    // mapped, each by what its dialog's title names ("NAME.cif", "NAME.cif (data_BLOCK)").
    struct ChosenCif {
        std::string file;
        std::string text;
        std::vector<std::string> mapped;
    };
    // Copies of the real CIF under the names given ("NAME" as "NAME.cif"), one structure each.
    static std::vector<ChosenCif> RealCifCopies(const std::vector<std::string>& names) {
        const std::string text = ReadFile(fs::path(TROV_REAL_DATA_DIR) / "1517474.cif");
        std::vector<ChosenCif> cifs;
        for (const std::string& name : names) cifs.push_back({name + ".cif", text, {name + ".cif"}});
        return cifs;
    }
    // Run On... on the carboxylate hits (copied into Work()/search) into the output folder, with
    // "Select CIFs to include in calculation" ticked and the CIF files given (in Work()/cifs)
    // chosen; each structure is mapped onto the search fragment in its atom-mapping dialog with
    // the keyboard, the real structure's atoms in their order. The boxes the run shows are
    // answered with OK (the library's notice of the oxygens' symmetry, and the ones given).
    // Ends once the results window shows.
    std::unique_ptr<Process> RunWithMappedCifs(const std::vector<ChosenCif>& chosenCifs, const fs::path& output,
                                               int boxes = 1) {
        const fs::path road = kRoad / "carboxylate";
        const fs::path search = Work() / "search", cifs = Work() / "cifs";
        for (const fs::path& folder : {search, cifs, output}) fs::create_directories(folder);
        for (const char* file : {"X.cor", "X.fgd", "X.cqs"}) fs::copy_file(road / file, search / file);
        std::string chosen;
        for (const ChosenCif& cif : chosenCifs) {
            WriteFile(cifs / cif.file, cif.text);
            chosen += (chosen.empty() ? "" : "|") + (cifs / cif.file).string();
        }
        std::string answers = "file " + (search / "X.fgd").string() + "\n"
                              "folder " + output.string() + "\n"
                              "file " + chosen + "\n";
        for (int k = 0; k < boxes; ++k) answers += "message OK\n";
        auto trov = StartWithAnswers(answers);
        // File..., Folder..., then the check box ticked; Return is the default button's.
        RunOnWithKeys(*trov, "Tab Tab space Tab space Tab space Return");
        if (HasFailure()) return trov;
        // The search fragment's atoms C(4 bonds), C(3), O, O in the structure's list Zn1 O1 O2 O3
        // C1 C2 ...: C2, C1, O1, O2. Each row: the structure atom from the top, its list of search
        // atoms, the search atom; then OK.
        std::string keys;
        for (const auto& [structureRow, searchAtom] : std::vector<std::pair<int, int>>{{5, 0}, {4, 1}, {1, 2}, {2, 3}}) {
            keys += " Home";
            for (int i = 0; i < structureRow; ++i) keys += " Down";
            keys += " Return";
            for (int i = 0; i <= searchAtom; ++i) keys += " Down";
            keys += " Return";
        }
        // Off the list (Return there opens the list of search atoms), Return is OK's.
        keys += " Tab Return";
        for (const ChosenCif& cif : chosenCifs)
            for (const std::string& structure : cif.mapped) {
                SCOPED_TRACE(structure);
                const std::string title = "Map CIF atoms to search fragment atoms for " + structure;
                const auto until = HangGuardUntil(60);
                while (!Contains(trov->WindowLog(), "shown QDialog CifInDialog " + title) && !trov->Ended() &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                EXPECT_TRUE(Contains(trov->WindowLog(), "shown QDialog CifInDialog " + title))
                    << "no dialog for " << structure << "\n" << trov->Err() << trov->WindowLog();
                Picture("CifInDialog_" + structure, display_.get());
                EXPECT_TRUE(display_->Keys(trov->pid(), TitlePattern(title), keys)) << trov->Err();
                const auto taken = HangGuardUntil(20);
                while (!Contains(trov->WindowLog(), "hidden QDialog CifInDialog " + title) &&
                       std::chrono::steady_clock::now() < taken)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                EXPECT_TRUE(Contains(trov->WindowLog(), "hidden QDialog CifInDialog " + title))
                    << "the map was not taken\n" << trov->Err() << trov->WindowLog();
                if (HasFailure()) return trov;
            }
        EXPECT_TRUE(trov->WaitForWindow("dbDisplay2", 120)) << trov->Err() << trov->WindowLog();
        Picture("dbDisplay2", display_.get());
        return trov;
    }
    // The output folder keeps the structures' names as given by the labels the cluster program
    // took, and the results grid shows the names, not the labels.
    static void ExpectNamesAsGiven(Process& trov, const fs::path& output,
                                   const std::vector<std::pair<std::string, std::string>>& labelsAndNames) {
        std::vector<std::string> kept;
        for (const auto& [label, name] : labelsAndNames) kept.push_back(label + "\t" + name);
        EXPECT_EQ(Lines(ReadFile(output / "labels_as_given.dat")), kept);
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const std::vector<std::string> grid = trov.HeldText("dbDisplay2", "grdResults.columns");
        for (const auto& [label, name] : labelsAndNames) {
            EXPECT_NE(std::find(grid.begin(), grid.end(), name), grid.end()) << name << "\n" << trov.WindowLog();
            EXPECT_EQ(std::find(grid.begin(), grid.end(), label), grid.end()) << label;
        }
    }
    // File > Run On... on the raw numeric table and into the folder that the next answers give,
    // the numeric options taken as they are: the run ends and its results window opens.
    void RunOnTheTable(Process& trov) {
        const std::size_t ended = RunsEnded(trov);
        RunOnWithKeys(trov, "Tab Tab space Tab space Tab Return");
        ASSERT_TRUE(trov.WaitForWindow("frmNumericOptions", 20)) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(display_->Keys(trov.pid(), "Select Numeric options", "Return")) << trov.Err();
        ASSERT_TRUE(WaitForRunEnd(trov, ended, 60)) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(trov.WaitForWindow("dbDisplay2", 30)) << trov.Err() << trov.WindowLog();
    }
    // File > Run On..., then the dialog's keys.
    void RunOnWithKeys(Process& trov, const std::string& dialogKeys) {
        // The welcome window may come up and take the keyboard just then: the menu is tried again.
        for (int tries = 0; tries < 3 && !trov.Shown("dbRunOn"); ++tries) {
            ASSERT_TRUE(display_->Keys(trov.pid(), "dTROV", "alt+f Return")) << trov.Err();
            trov.WaitForWindow("dbRunOn", 10);
        }
        ASSERT_TRUE(trov.Shown("dbRunOn")) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(display_->Keys(trov.pid(), "Run On Structural Data", dialogKeys)) << trov.Err();
    }
    // File > Run On... with the input and the output folder the answers give; in the numeric data
    // options the named controls clicked (none: taken as offered), then OK; until the run has ended.
    void RunOnClicking(Process& trov, std::vector<std::string> controls) {
        const std::size_t ended = RunsEnded(trov);
        RunOnWithKeys(trov, "Tab Tab space Tab space Tab Return");
        ASSERT_TRUE(trov.WaitForWindow("frmNumericOptions", 20)) << trov.Err() << trov.WindowLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        controls.push_back("cmdOK");
        for (const std::string& control : controls) {
            ASSERT_TRUE(trov.Look()) << trov.Err();
            const auto at = trov.SeenPoint("button", "frmNumericOptions", control);
            ASSERT_TRUE(at) << "no " << control << "\n" << trov.WindowLog();
            ASSERT_TRUE(display_->Click(at->first, at->second));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ASSERT_TRUE(WaitForRunEnd(trov, ended, 60)) << trov.Err() << trov.WindowLog();
    }
    // File > Run On... with the input and the output folder the answers give, the numeric data
    // options answered with their keys; until the run has ended.
    void RunOnNumericInput(Process& trov, const std::string& optionKeys) {
        const std::size_t ended = RunsEnded(trov);
        RunOnWithKeys(trov, "Tab Tab space Tab space Tab Return");
        ASSERT_TRUE(trov.WaitForWindow("frmNumericOptions", 20)) << trov.Err() << trov.WindowLog();
        ASSERT_TRUE(display_->Keys(trov.pid(), "Select Numeric options", optionKeys)) << trov.Err();
        ASSERT_TRUE(WaitForRunEnd(trov, ended, 60)) << trov.Err() << trov.WindowLog();
    }
};
// Cases of Run On... about what its questions do when they are not answered with OK, run from the
// build's program folder only.
class RunOnUnanswered : public RunOn {
protected:
    // Run On... on the carboxylate hits with two CIF files of the real structure ("cifs/ZNDOBA.cif",
    // "cifs/ZNDOBB.cif") ticked to join: the CIF question answered with cifAnswer, the atom mapping
    // (when it comes up) cancelled. The run clusters the hits alone and tells what it left out.
    // After a start on a numeric table when afterTableRun, its results closed first.
    void RunWithoutTheCifs(const std::string& cifAnswer, bool mapping, const std::string& told,
                           bool afterTableRun = false) {
        const fs::path road = kRoad / "carboxylate";
        if (!fs::exists(road / "output" / "membership.dat")) GTEST_SKIP() << "no carboxylate road run";
        const fs::path cif = fs::path(TROV_REAL_DATA_DIR) / "1517474.cif";
        if (!fs::exists(cif)) GTEST_SKIP() << "no real CIF";
        const fs::path search = Work() / "search", cifs = Work() / "cifs", output = Work() / "out";
        for (const fs::path& folder : {search, cifs, output}) fs::create_directories(folder);
        for (const char* file : {"X.cor", "X.fgd", "X.cqs"}) fs::copy_file(road / file, search / file);
        const std::vector<std::string> names{"ZNDOBA", "ZNDOBB"};
        for (const std::string& name : names) fs::copy_file(cif, cifs / (name + ".cif"));
        // The told message, then the library's notice of the oxygens' symmetry.
        const std::string answers = "file " + (search / "X.fgd").string() + "\n"
                                    "folder " + output.string() + "\n"
                                    "file " + cifAnswer + "\n"
                                    "message OK\n"
                                    "message OK\n";
        if (afterTableRun) {
            const fs::path table = kRoad / "numeric" / "families.dat";
            if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
            fs::copy_file(table, Work() / "families.dat");
        }
        auto trov = afterTableRun ? StartOnTheTableAndCloseItsResults(answers) : StartWithAnswers(answers);
        ASSERT_FALSE(HasFailure());
        RunOnWithKeys(*trov, "Tab Tab space Tab space Tab space Return");
        if (mapping) {
            ASSERT_TRUE(trov->WaitForWindow("CifInDialog", 60)) << trov->Err() << trov->WindowLog();
            Picture("CifInDialog", display_.get());
            ASSERT_TRUE(display_->Keys(trov->pid(), "Map CIF atoms to search fragment atoms for ZNDOBA.cif", "Escape"))
                << trov->Err();
        }
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 120)) << trov->Err() << trov->WindowLog();
        Picture("dbDisplay2", display_.get());
        const std::string err = trov->Err();
        EXPECT_TRUE(Contains(err, "Answered question 4 (message: dTROV: " + told + ")")) << err;
        EXPECT_FALSE(Contains(err, "Error: ")) << err;  // each question had its answer
        EXPECT_TRUE(Contains(ReadFile(output / "errorlog.txt"), told)) << ReadFile(output / "errorlog.txt");
        // The hits alone were clustered.
        const std::string coordinates = ReadFile(output / "search_original.cor") + ReadFile(output / "search.cor");
        for (const std::string& name : names) EXPECT_FALSE(Contains(coordinates, name)) << name;
        EXPECT_EQ(Membership(output).size(), Membership(road / "output").size());
        EXPECT_TRUE(trov->End());
    }
};
// Run On... of tables with a weights line, run from the build's program folder only.
class RunOnWeights : public RunOn {};
// Run On... with CIF files of several structures, run from the build's program folder only (the
// installed tree reads CIF files through the same library).
class RunOnStructures : public RunOn {};
class TwoPrograms : public E2eTest {};

// A numeric table of three families of six values each, as the command line's mode "5" reads it.
void WriteFamilies(const fs::path& file, int rows) {
    const double centres[3][6] = {{0.05, 0.13, 0.20, 0.25, 0.08, 0.06},
                                  {0.20, 0.05, 0.10, 0.05, 0.30, 0.20},
                                  {0.10, 0.30, 0.05, 0.15, 0.10, 0.25}};
    std::uint32_t seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.06;
    };
    std::ostringstream out;
    out << "Refcode\tW1\tW2\tW3\tW4\tW5\tW6\n";
    out << std::fixed << std::setprecision(5);
    for (int i = 0; i < rows; ++i) {
        out << "R" << std::setw(4) << std::setfill('0') << i + 1 << std::setfill(' ');
        for (double centre : centres[i % 3]) out << "\t" << std::max(0.0, centre + noise());
        out << "\n";
    }
    WriteFile(file, out.str());
}

// Words from the one given on, joined by blanks.
std::string Joined(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
    return text;
}

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The window's frame ("place") or its document area ("area") as the latest look saw it.
std::optional<ScreenRect> RectSeen(const Process& program, const std::string& kind, const std::string& window) {
    const auto seen = program.Saw(kind, window);
    if (seen.empty() || seen.back().size() < 4) return std::nullopt;
    const auto& w = seen.back();
    return ScreenRect{std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3])};
}
// The texts of the window's named labels shown, by control.
std::map<std::string, std::string> LabelsSeen(const Process& program, const std::string& window) {
    std::map<std::string, std::string> labels;
    for (const auto& words : program.Saw("label", window))
        if (!words.empty()) labels[words[0]] = Joined(words, 1);
    return labels;
}
// Where to click: a named button ("button"), a menu bar's title ("menu") or an open menu's item
// ("item", of the window "QMenu") with that name or caption.
std::optional<std::pair<int, int>> PointSeen(const Process& program, const std::string& kind, const std::string& window,
                                             const std::string& name) {
    return program.SeenPoint(kind, window, name);
}

// Whether the program has a child of that name running.
bool ChildRunning(pid_t parent, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string process = entry.path().filename().string();
        if (process.empty() || process.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile(entry.path() / "stat");
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long ppid = 0;
        if (!(rest >> state >> ppid)) continue;
        if (ppid == parent && state != 'Z' && stat.substr(open + 1, close - open - 1) == name) return true;
    }
    return false;
}

const char* const kClusterStatus = "Performing cluster analysis. Please wait...";

// The command line's table run ("trov 5 TABLE") on an X server of the test's own, watched and
// clicked with the mouse as a user does; the program's questions answered from a file.
// Run On... with the program's own dialogs (TROV_PROMPTER=qt), typed at as a user types.
class RunOnWithDialogs : public OwnDisplayTest {};

class TableRun : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        table_ = Work() / "table.dat";
    }
    std::unique_ptr<Process> StartRun(int rows, const std::string& answers, const std::string& instance = "home") {
        WriteFamilies(table_, rows);
        const fs::path file = Root() / (instance + ".answers.txt");
        WriteFile(file, answers);
        return Start("trov", {"5", table_.string()}, instance, {},
                     Screen({{"TROV_PROMPTER", file.string()}}));
    }
    // Looks at the run window until its status says so; whether it did in time. (A look is asked
    // for only once the window shows: before, the program has not taken up the signal.)
    static bool WaitForStatus(Process& trov, const std::string& status, double seconds) {
        const auto until = HangGuardUntil(seconds);
        if (!trov.WaitForWindow("AutoDB", seconds)) return false;
        while (std::chrono::steady_clock::now() < until && !trov.Ended()) {
            if (trov.Look() && LabelsSeen(trov, "AutoDB")["lblStatus"] == status) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    fs::path table_;
};

// Whether the cluster program wrote its result into the folder: it makes its files empty when it
// starts and fills cluster_output.dat at its end.
bool ClusterResultWritten(const fs::path& folder) {
    std::error_code ec;
    const auto size = fs::file_size(folder / "cluster_output.dat", ec);
    return !ec && size > 0;
}

// Waits until the condition holds; whether it did in time.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto until = HangGuardUntil(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

// Twelve samples in three families of four as a similarity matrix is written: n lines of n
// numbers, 1 on the diagonal, high within a family and low across.
std::string TwelveSampleMatrix() {
    std::ostringstream out;
    out << std::fixed << std::setprecision(4);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            const int a = std::min(i, j), b = std::max(i, j);
            const double r = i == j ? 1.0 : a / 4 == b / 4 ? 0.9126 + 0.0125 * ((a * 7 + b * 3) % 5) : 0.1037 + 0.0413 * ((a + b) % 6);
            out << (j ? " " : "") << r;
        }
        out << "\n";
    }
    return out.str();
}

// Run On... of a correlation matrix after a start on a numeric table, run from the build's
// program folder only: the matrix chosen with File... as "Correlation Matrix", or the one the
// dialog remembers, taken so in the numeric data options.
class RunOnMatrix : public RunOn {
protected:
    void SetUp() override {
        RunOn::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const fs::path table = kRoad / "numeric" / "families.dat";
        if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
        fs::copy_file(table, Work() / "families.dat");
        matrix_ = Work() / "matrices" / "similarities.txt";
        WriteFile(matrix_, TwelveSampleMatrix());
    }
    // Run On... with the dialog's keys, the numeric data options (when they come up) answered with
    // theirs; waits for the run's results. Whether the options came up.
    bool RunTheMatrix(Process& trov, const std::string& dialogKeys, const std::string& optionKeys) {
        const std::size_t ended = RunsEnded(trov);
        RunOnWithKeys(trov, dialogKeys);
        const bool asked = WaitUntil([&] { return trov.Shown("frmNumericOptions") || RunsEnded(trov) > ended; }, 60) &&
                           trov.Shown("frmNumericOptions");
        if (asked) EXPECT_TRUE(display_->Keys(trov.pid(), "Select Numeric options", optionKeys)) << trov.Err();
        EXPECT_TRUE(WaitForRunEnd(trov, ended, 60)) << trov.Err() << trov.WindowLog();
        EXPECT_TRUE(trov.WaitForWindow("dbDisplay2", 30)) << trov.Err() << trov.WindowLog();
        return asked;
    }
    // Closes the results window with its File menu's first command.
    void CloseResults(Process& trov) {
        ASSERT_TRUE(display_->Keys(trov.pid(), "dTROV", "alt+f Return")) << trov.Err();
        ASSERT_TRUE(WaitUntil([&] { return !trov.Shown("dbDisplay2"); }, 10)) << trov.WindowLog();
    }
    // The run in the folder clustered the matrix as a matrix: its twelve samples.
    void ExpectTheMatrixRun(const fs::path& output) {
        EXPECT_EQ(NonEmptyLines(output / "membership.dat"), static_cast<long>(kTwelveNames.size()));
        EXPECT_EQ(ReadFile(output / "correlations.txt"), ReadFile(matrix_));
        EXPECT_TRUE(Contains(ReadFile(output / "TROVlog.txt"), "Output generated directly from correlation matrix."));
    }
    // The samples as the results window that went last named them: the matrix's numbers.
    static void ExpectTheTwelveNamesShown(const Process& trov) {
        EXPECT_EQ(trov.HeldText("dbDisplay2", "grdResults.columns"), kTwelveNames) << trov.WindowLog();
    }
    static const std::vector<std::string> kTwelveNames;
    fs::path matrix_;
};
const std::vector<std::string> RunOnMatrix::kTwelveNames{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

}  // namespace

TEST_P(TrovFive, StartsTheFragmentClusterProgramBesideTheProgramWithItsLogs) {
    auto trov = Start("trov", {"5", table_.string()});
    // Until the results show, or the automatic-run window goes with a failed run.
    const auto until = HangGuardUntil(60);
    while (!trov->Shown("dbDisplay2") && !Contains(trov->WindowLog(), "hidden trov::app::AutoDB") &&
           !trov->Ended() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const fs::path output = Work() / "dTROV_output";
    // Its logs were there from the first message on.
    EXPECT_FALSE(Contains(trov->Err(), "Unable to write to the logfile")) << trov->Err();
    // The cluster program was found beside the program and ran.
    EXPECT_FALSE(Contains(trov->Err(), "File not found")) << trov->Err();
    EXPECT_FALSE(Contains(ReadFile(output / "errorlog.txt"), "is not in the folder")) << ReadFile(output / "errorlog.txt");
    EXPECT_TRUE(fs::is_regular_file(output / "TROVlog.txt"));
    EXPECT_FALSE(fs::exists(output / "clustering.dat")) << "the cluster program did not take its control file";
    if (trov->Shown("dbDisplay2")) Picture("dbDisplay2");
    EXPECT_TRUE(trov->End());
}

TEST_P(TrovFive, FinishesOpensTheResultsAndClustersAsTheFragmentRoad) {
    auto trov = Start("trov", {"5", table_.string()});
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    Picture("dbDisplay2");
    const fs::path output = Work() / "dTROV_output";
    EXPECT_TRUE(fs::is_regular_file(output / "cluster_output.dat"));
    const auto mine = Membership(output);
    const auto road = Membership(kRoad / "numeric" / "output");
    ASSERT_EQ(mine.size(), 30u);
    EXPECT_EQ(Partition(mine), Partition(road));
    EXPECT_EQ(Partition(road).size(), 3u);
    EXPECT_TRUE(trov->End());
}

// Only a file's own name marks a correlation matrix: a table in a folder whose name holds
// "correlations" is a table.
TEST_P(TrovFive, ATableInAFolderNamedForCorrelationsIsPreparedAsATable) {
    const fs::path folder = Work() / "correlations_study";
    fs::create_directories(folder);
    fs::copy_file(table_, folder / "families.dat");
    auto trov = Start("trov", {"5", "correlations_study/families.dat"});
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    const fs::path output = folder / "dTROV_output";
    EXPECT_FALSE(Contains(trov->Err(), "No fragments found")) << trov->Err();
    EXPECT_TRUE(fs::is_regular_file(output / "generate_matrix.dat"));
    const auto mine = Membership(output);
    ASSERT_EQ(mine.size(), 30u) << ReadFile(output / "errorlog.txt");
    EXPECT_EQ(Partition(mine), Partition(Membership(kRoad / "numeric" / "output")));
    EXPECT_TRUE(trov->End());
}

// Run On... on the carboxylate hits, its files named in capitals (HITS.COR chosen, HITS.FGD and
// HITS.CQS beside it), as some systems write them: the run takes the three and clusters the hits
// as the fragment road does. (Before, it asked the user to rename HITS.FGD to "HITS.fgd".)
TEST_P(RunOn, AConquestResultClustersAsTheFragmentRoad) {
    const fs::path road = kRoad / "carboxylate";
    if (!fs::exists(road / "output" / "membership.dat")) GTEST_SKIP() << "no carboxylate road run";
    // The result lies in a folder whose name holds "correlations": only a file's own name marks
    // a correlation matrix.
    const fs::path search = Work() / "my_correlations", output = Work() / "out";
    fs::create_directories(search);
    fs::create_directories(output);
    for (const char* file : {"COR", "FGD", "CQS"})
        fs::copy_file(road / ("X." + trov::app::Lower(file)), search / (std::string("HITS.") + file));
    auto trov = StartWithAnswers("file " + (search / "HITS.COR").string() + "\n"
                                 "folder " + output.string() + "\n"
                                 "message OK\n");
    // The focus starts on OK (the default button): Tab Tab to "File...", Tab to "Folder...", Tab to
    // the check box, whose Return is the default button's.
    RunOnWithKeys(*trov, "Tab Tab space Tab space Tab Return");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 120)) << trov->Err() << trov->WindowLog();
    Picture("dbDisplay2", display_.get());
    // Each question found its answer, and no answer was left over.
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_TRUE(Contains(trov->Err(), "Answered question 3 (message: dTROV: dTROV has detected topological symmetry"))
        << trov->Err();
    EXPECT_TRUE(fs::is_regular_file(output / "search.fgd"));
    EXPECT_EQ(ReadFile(output / "search.cqs"), ReadFile(road / "X.cqs"));
    EXPECT_EQ(ReadFile(output / "processed.dat"), ReadFile(road / "output" / "processed.dat"));
    const auto mine = Membership(output);
    const auto theRoad = Membership(road / "output");
    ASSERT_FALSE(mine.empty()) << trov->Err();
    EXPECT_EQ(Partition(mine), Partition(theRoad));
    EXPECT_TRUE(trov->End());
    // The window showed every fragment in its grid.
    EXPECT_EQ(HeldCount(*trov, "dbDisplay2", "grdResults"), static_cast<long>(mine.size())) << trov->WindowLog();
}

// Run On... with "Select CIFs to include in calculation" ticked: two CIF files of the real
// structure (a zinc framework whose linker carries the carboxylate) chosen beside the ConQuest
// result, each mapped onto the search fragment in the atom-mapping dialog with the keyboard; their
// fragments join the run and cluster as the fragment road clusters the run's own table.
TEST_P(RunOn, CifFilesTickedJoinTheConquestResultAndClusterAsTheFragmentRoad) {
    const fs::path road = kRoad / "carboxylate";
    if (!HaveCifRoad()) GTEST_SKIP() << "no carboxylate road run or no real CIF";
    const fs::path output = Work() / "out";
    const std::vector<std::string> names{"ZNDOBA", "ZNDOBB"};
    auto trov = RunWithMappedCifs(RealCifCopies(names), output);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    // Each CIF's structure was appended to the run's coordinates as a block of its own, and its
    // atom map logged.
    const std::string coordinates = ReadFile(output / "search_original.cor") + ReadFile(output / "search.cor");
    const std::string log = ReadFile(output / "TROVlog.txt");
    for (const std::string& name : names) {
        EXPECT_TRUE(Contains(coordinates, name)) << name;
        EXPECT_TRUE(Contains(log, "Atomic coordinates taken from " + (Work() / "cifs" / (name + ".cif")).string())) << log;
    }
    EXPECT_TRUE(Contains(log, "CIF atom C2") && Contains(log, "mapped to FGD atom No  1")) << log;
    // The run's table holds the result's hits and the two structures.
    const auto mine = Membership(output);
    const auto result = Membership(road / "output");
    ASSERT_FALSE(mine.empty()) << trov->Err();
    EXPECT_EQ(mine.size(), result.size() + names.size()) << ReadFile(output / "labels.dat");
    EXPECT_TRUE(trov->End());
    EXPECT_EQ(HeldCount(*trov, "dbDisplay2", "grdResults"), static_cast<long>(mine.size())) << trov->WindowLog();
    // The fragment road on the run's own table clusters it the same way.
    auto again = RunToEnd("trov_classify", {"--fragments", (output / "processed.dat").string(), "--output",
                                            (Work() / "again").string()}, 120, "again");
    ASSERT_EQ(again->Status(), 0) << again->Out() << again->Err();
    EXPECT_EQ(Partition(Membership(Work() / "again")), Partition(mine)) << again->Out();
}

// Two CIFs whose names the run cuts to the same eight characters ("batch_2024_A.cif" and
// "batch_2024_B.cif" are both "batch_20", which the cluster program takes as "batch_20_01" and
// "batch_20_02"): the output folder keeps their names as given ("labels_as_given.dat"), the grid
// and the dendrogram's leaves show them, and, picked with a hit in the dendrogram, Tools > Show
// Selected Fragments in 3D Viewer lists them so, superposes and draws all three. (Before, every
// listing named them "batch_20_01" and "batch_20_02", or both "batch_20".)
TEST_P(RunOn, StructuresWhoseNamesAreCutAlikeAreListedByTheirNamesAsGiven) {
    if (!HaveCifRoad()) GTEST_SKIP() << "no carboxylate road run or no real CIF";
    const fs::path output = Work() / "out";
    auto trov = RunWithMappedCifs(RealCifCopies({"batch_2024_A", "batch_2024_B"}), output);
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> labels;
    for (const std::string& line : Lines(ReadFile(output / "labels.dat"))) {
        std::string label;
        if (std::istringstream(line) >> label) labels.push_back(label);
    }
    ASSERT_NE(std::find(labels.begin(), labels.end(), "batch_20_01"), labels.end()) << ReadFile(output / "labels.dat");
    ASSERT_NE(std::find(labels.begin(), labels.end(), "batch_20_02"), labels.end()) << ReadFile(output / "labels.dat");
    ExpectNamesAsGiven(*trov, output, {{"batch_20_01", "batch_2024_A"}, {"batch_20_02", "batch_2024_B"}});

    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const std::vector<std::string> leaves{labels.front(), "batch_2024_A", "batch_2024_B"};
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const auto leaf = trov->EntryAt("dbDisplay2", "frmDendro.items", leaves[i]);
        ASSERT_TRUE(leaf) << "no leaf " << leaves[i] << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(leaf->first, leaf->second, i > 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ChooseMenu(*trov, "MDIMain", "Tools", "Show Selected Fragments in 3D Viewer...");
    ASSERT_FALSE(HasFailure());
    // The superposition takes every atom.
    ASSERT_TRUE(trov->WaitForWindow("SelectDialog", 30)) << trov->Err() << trov->WindowLog();
    for (const char* button : {"id1025", "id1"}) {
        ASSERT_TRUE(trov->Look()) << trov->Err();
        const auto at = trov->SeenPoint("button", "SelectDialog", button);
        ASSERT_TRUE(at) << button << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(trov->WaitForWindow("frmFragmentViewer", 30)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("frmFragmentViewer", display_.get());
    // The picks reach the viewer by the labels the run gave them.
    std::vector<std::string> selected;
    for (const std::string& line : Lines(ReadFile(output / "selected.dat")))
        selected.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(selected, (std::vector<std::string>{labels.front(), "batch_20_01", "batch_20_02"}));
    std::vector<std::string> listed = trov->HeldText("frmFragmentViewer", "List1");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{labels.front(), "batch_2024_A", "batch_2024_B"})) << trov->WindowLog();
    const std::string search = ReadFile(output / "search.dat");
    std::size_t fragments = 0;
    for (std::size_t at = search.find("**FRAG**"); at != std::string::npos; at = search.find("**FRAG**", at + 1)) ++fragments;
    EXPECT_EQ(fragments, 3u) << search;
    EXPECT_FALSE(Contains(trov->Err(), "cannot be shown")) << trov->Err();
    EXPECT_TRUE(trov->End());
}

// A CIF named as a hit of the search ("CARB1.cif" beside the hit CARB1): the grid and the
// dendrogram show the hit as "CARB1_01" and the structure as "CARB1", and so does the 3D viewer's
// list (F1) when both are picked. (Before, the viewer listed both as "CARB1".)
TEST_P(RunOn, AHitNamedAsAStructureIsListedApartFromItInTheViewer) {
    if (!HaveCifRoad()) GTEST_SKIP() << "no carboxylate road run or no real CIF";
    const fs::path output = Work() / "out";
    auto trov = RunWithMappedCifs(RealCifCopies({"CARB1"}), output);
    ASSERT_FALSE(HasFailure());
    ExpectNamesAsGiven(*trov, output, {{"CARB1_02", "CARB1"}});
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const std::vector<std::string> leaves{"CARB1_01", "CARB1"};
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const auto leaf = trov->EntryAt("dbDisplay2", "frmDendro.items", leaves[i]);
        ASSERT_TRUE(leaf) << "no leaf " << leaves[i] << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(leaf->first, leaf->second, i > 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ChooseMenu(*trov, "MDIMain", "Tools", "Show Selected Fragments in 3D Viewer...");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->WaitForWindow("SelectDialog", 30)) << trov->Err() << trov->WindowLog();
    for (const char* button : {"id1025", "id1"}) {
        ASSERT_TRUE(trov->Look()) << trov->Err();
        const auto at = trov->SeenPoint("button", "SelectDialog", button);
        ASSERT_TRUE(at) << button << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(trov->WaitForWindow("frmFragmentViewer", 30)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("frmFragmentViewer", display_.get());
    std::vector<std::string> listed = trov->HeldText("frmFragmentViewer", "List1");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"CARB1", "CARB1_01"})) << trov->WindowLog();
    EXPECT_TRUE(trov->End());
}

// A CIF of three data blocks, as a publication's CIF holds them: a global block without atom sites,
// then data_twoB and data_twoA, two structures of the real framework (twoA in a cell a little
// shorter), and after it a CIF whose structure holds fewer atoms than the search fragment. Each
// block of atom sites is mapped in a dialog of its own and joins the run as a structure named by
// file and block; the run log names every block taken or left out and why; the small structure is
// left out in one box that says why, and the run goes on. (Before, the first block's atoms alone
// were offered and the second structure went without a word; the small one gave "No enough CIF
// atoms to map.", "Error show dialog" and a third box, and the log said its coordinates were
// appended.)
TEST_P(RunOnStructures, EveryDataBlockOfACifIsAStructureAndOneTooSmallIsLeftOutSayingWhy) {
    if (!HaveCifRoad()) GTEST_SKIP() << "no carboxylate road run or no real CIF";
    const std::string real = ReadFile(fs::path(TROV_REAL_DATA_DIR) / "1517474.cif");
    auto block = [&real](const std::string& name, const std::string& cellA) {
        std::string text = real;
        text.replace(text.find("data_1517474"), 12, "data_" + name);
        text.replace(text.find("25.9292(24)"), 11, cellA);
        return text;
    };
    const std::string two = "data_global\n_publ_section_title\n;\n Two structures\n;\n" + block("twoB", "25.9292(24)") +
                            block("twoA", "25.7100(24)");
    const std::string small = "data_nofrag\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
                              "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n"
                              "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "Na1 0 0 0\nCl1 0.5 0.5 0.5\nO1 0.25 0.25 0.25\n";
    const fs::path output = Work() / "out", cifs = Work() / "cifs";
    auto trov = RunWithMappedCifs({{"two_blocks.cif", two, {"two_blocks.cif (data_twoB)", "two_blocks.cif (data_twoA)"}},
                                   {"nofrag.cif", small, {}}},
                                  output, 2);
    ASSERT_FALSE(HasFailure());
    const std::string err = trov->Err();
    EXPECT_FALSE(Contains(err, "Error: ")) << err;  // each question had its answer
    const std::string leftOut = "The structure of " + (cifs / "nofrag.cif").string() +
                                " holds 3 atoms, fewer than the 4 atoms of the search fragment, so it is left out of "
                                "the run.";
    EXPECT_TRUE(Contains(err, "Answered question 4 (message: dTROV: " + leftOut + ")")) << err;
    EXPECT_TRUE(Contains(err, "Answered question 5 (message: dTROV: dTROV has detected topological symmetry")) << err;
    for (const char* unsaid : {"No enough CIF atoms", "Error show dialog", "was left out of the run"})
        EXPECT_FALSE(Contains(err, unsaid)) << unsaid << "\n" << err;

    const std::string log = ReadFile(output / "TROVlog.txt");
    for (const char* b : {"twoB", "twoA"})
        EXPECT_TRUE(Contains(log, "Atomic coordinates taken from " + (cifs / "two_blocks.cif").string() + " (data_" + b +
                                      ") and appended to "))
            << b << "\n" << log;
    EXPECT_TRUE(Contains(log, "The data block data_global of " + (cifs / "two_blocks.cif").string() +
                                  " holds no atom sites"))
        << log;
    EXPECT_TRUE(Contains(log, leftOut)) << log;
    EXPECT_FALSE(Contains(log, "Atomic coordinates taken from " + (cifs / "nofrag.cif").string())) << log;

    // The two structures are the last blocks of the run's coordinates, each with its own cell.
    const std::string coordinates = ReadFile(output / "search_original.cor");
    EXPECT_TRUE(Contains(coordinates, "CELL      25.929  25.929   6.796")) << coordinates;
    EXPECT_TRUE(Contains(coordinates, "CELL      25.710  25.929   6.796")) << coordinates;
    EXPECT_FALSE(Contains(coordinates, "nofrag")) << coordinates;
    const auto mine = Membership(output);
    EXPECT_EQ(mine.size(), Membership(kRoad / "carboxylate" / "output").size() + 2) << ReadFile(output / "labels.dat");
    ExpectNamesAsGiven(*trov, output, {{"two_bloc_01", "two_blocks (data_twoB)"}, {"two_bloc_02", "two_blocks (data_twoA)"}});
    EXPECT_TRUE(trov->End());
}

// Two CIFs joined into one file ("cat a.cif b.cif > joined.cif"), both blocks data_1517474, the
// second's cell a little shorter; a CIF whose first block holds fewer atoms than the search
// fragment and whose second is named only "data_"; and a CIF named as a hit of the search
// ("CARB1.cif" beside the hit CARB1). Each block is a structure of its own, taken by its place:
// mapped in a dialog titled by file, block and the place where names do not tell the blocks
// apart, named so in the run log, with its own cell in the run's coordinates; only the small one
// is left out. Every structure is listed by its name as given, the one named as a hit too.
// (Before, the first data_1517474 was taken twice, in two identical dialogs and with its cell
// twice; "data_" was the small block again, left out; and CARB1.cif was listed as "CARB1_02".)
TEST_P(RunOnStructures, EveryBlockIsTakenByItsPlaceAndEveryStructureKeepsItsNameAsGiven) {
    if (!HaveCifRoad()) GTEST_SKIP() << "no carboxylate road run or no real CIF";
    const std::string real = ReadFile(fs::path(TROV_REAL_DATA_DIR) / "1517474.cif");
    auto block = [&real](const std::string& name, const std::string& cellA) {
        std::string text = real;
        text.replace(text.find("data_1517474"), 12, "data_" + name);
        text.replace(text.find("25.9292(24)"), 11, cellA);
        return text;
    };
    const std::string small = "data_small\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
                              "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n"
                              "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "Na1 0 0 0\nCl1 0.5 0.5 0.5\nO1 0.25 0.25 0.25\n";
    const fs::path output = Work() / "out", cifs = Work() / "cifs";
    auto trov = RunWithMappedCifs({{"joined.cif", real + block("1517474", "25.7100(24)"),
                                    {"joined.cif (data_1517474, block 1)", "joined.cif (data_1517474, block 2)"}},
                                   {"unnamed.cif", small + block("", "25.9292(24)"), {"unnamed.cif (data_, block 2)"}},
                                   {"CARB1.cif", real, {"CARB1.cif"}}},
                                  output, 2);
    ASSERT_FALSE(HasFailure());
    const std::string err = trov->Err();
    EXPECT_FALSE(Contains(err, "Error: ")) << err;  // each question had its answer
    const std::string leftOut = "The structure of " + (cifs / "unnamed.cif").string() +
                                " (data_small) holds 3 atoms, fewer than the 4 atoms of the search fragment, so it is "
                                "left out of the run.";
    EXPECT_TRUE(Contains(err, "(message: dTROV: " + leftOut + ")")) << err;

    const std::string log = ReadFile(output / "TROVlog.txt");
    for (const std::string taken : {(cifs / "joined.cif").string() + " (data_1517474, block 1)",
                                    (cifs / "joined.cif").string() + " (data_1517474, block 2)",
                                    (cifs / "unnamed.cif").string() + " (data_, block 2)",
                                    (cifs / "CARB1.cif").string()})
        EXPECT_TRUE(Contains(log, "Atomic coordinates taken from " + taken + " and appended to ")) << taken << "\n" << log;
    EXPECT_TRUE(Contains(log, leftOut)) << log;

    // The blocks of one name each with its own cell.
    const std::string coordinates = ReadFile(output / "search_original.cor");
    EXPECT_TRUE(Contains(coordinates, "CELL      25.710  25.929   6.796")) << coordinates;
    std::size_t fullCells = 0;
    for (std::size_t at = coordinates.find("CELL      25.929  25.929   6.796"); at != std::string::npos;
         at = coordinates.find("CELL      25.929  25.929   6.796", at + 1))
        ++fullCells;
    EXPECT_EQ(fullCells, 3u) << coordinates;  // joined's first block, unnamed's second, CARB1
    const auto mine = Membership(output);
    EXPECT_EQ(mine.size(), Membership(kRoad / "carboxylate" / "output").size() + 4) << ReadFile(output / "labels.dat");
    ExpectNamesAsGiven(*trov, output,
                       {{"CARB1_02", "CARB1"},
                        {"joined_01", "joined (data_1517474, block 1)"},
                        {"joined_02", "joined (data_1517474, block 2)"},
                        {"unnamed", "unnamed (data_, block 2)"}});
    // The hit keeps its label, apart from the structure named as it.
    const std::vector<std::string> grid = trov->HeldText("dbDisplay2", "grdResults.columns");
    EXPECT_NE(std::find(grid.begin(), grid.end(), "CARB1_01"), grid.end()) << trov->WindowLog();
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with a matrix the cluster programs cannot read as
// one chosen as "Correlation Matrix": one that is not square, saved from a spreadsheet with a
// labels row and a labels column that name other things (before, square, and "Error during
// cluster analysis"; one whose two name its objects alike is taken) or with decimal commas
// (before, not square with twice its columns). The run is refused saying why, before anything
// runs.
TEST_P(RunOn, AMatrixTheClusterProgramsCannotReadIsRefusedBeforeAnythingRuns) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    struct Case {
        std::string name;
        int rows, columns;
        bool labels = false;
        std::string decimal = ".";
        std::string refusal;
    };
    std::vector<Case> cases{{"wide.txt", 3, 4}, {"tall.txt", 4, 3}, {"labelled.txt", 3, 3, true}, {"commas.txt", 3, 3, false, ","}};
    cases[2].refusal = "cannot be clustered: line 1 holds labels (\"Sample\", \"C1\", ...) and column 1 holds labels (\"S1\" "
                       "on line 2), where a correlation matrix holds numbers alone.";
    cases[3].refusal = "cannot be clustered: line 1 holds \"1,0\", which is read as 2 values: values are parted at "
                       "blanks, tabs and commas, and \".\" is the decimal point.";
    std::string answers;
    for (const Case& c : cases) {
        std::string text = c.labels ? "Sample\tC1\tC2\tC3\n" : "";
        for (int r = 0; r < c.rows; ++r) {
            if (c.labels) text += "S" + std::to_string(r + 1) + "\t";
            for (int k = 0; k < c.columns; ++k)
                text += (k ? (c.labels ? "\t" : " ") : "") + std::string(r == k ? "1" : "0") + c.decimal + (r == k ? "0" : "2");
            text += "\n";
        }
        WriteFile(Work() / "matrices" / c.name, text);
        fs::create_directories(Work() / ("out_" + c.name));
        answers += "file:3 " + (Work() / "matrices" / c.name).string() + "\nfolder " +
                   (Work() / ("out_" + c.name)).string() + "\nmessage OK\n";
    }
    auto trov = StartOnTheTableAndCloseItsResults(answers);
    ASSERT_FALSE(HasFailure());
    const std::size_t shownResults = RunsEnded(*trov);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t ended = RunsEnded(*trov);
        RunOnWithKeys(*trov, "Tab Tab space Tab space Tab Return");
        // "Correlation Matrix (raw n by n matrix)" in the numeric data options, then OK.
        ASSERT_TRUE(trov->WaitForWindow("frmNumericOptions", 20)) << trov->Err() << trov->WindowLog();
        ASSERT_TRUE(display_->Keys(trov->pid(), "Select Numeric options", "Down space Return")) << trov->Err();
        ASSERT_TRUE(WaitForRunEnd(*trov, ended, 60)) << trov->Err() << trov->WindowLog();
        const std::string refusal = "Sorry, the correlation matrix " + c.name + " " +
                                    (c.refusal.empty() ? "is not square: it has " + std::to_string(c.rows) +
                                                             " rows and " + std::to_string(c.columns) + " columns."
                                                       : c.refusal);
        EXPECT_TRUE(Contains(trov->Err(), "(message: dTROV: " + refusal)) << trov->Err();
        EXPECT_TRUE(Contains(ReadFile(Work() / ("out_" + c.name) / "errorlog.txt"), refusal));
        // Nothing ran: no matrix in place, no cluster program's output, no results.
        for (const char* file : {"correlations.txt", "clustering.dat", "membership.dat"})
            EXPECT_FALSE(fs::exists(Work() / ("out_" + c.name) / file)) << file;
    }
    EXPECT_FALSE(Contains(trov->Err(), "Error during cluster analysis")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_EQ(RunsEnded(*trov), shownResults + cases.size());
    Picture("refused", display_.get());
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with a table whose own name holds "correlations",
// chosen as "Raw Numeric Data" and kept so in the numeric data options: the user's choice makes it
// a table, and it clusters as the fragment road clusters it.
TEST_P(RunOn, ATableChosenAsRawDataIsATableWhateverItsNameHolds) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    const fs::path data = Work() / "study", output = Work() / "out";
    fs::create_directories(data);
    fs::create_directories(output);
    fs::copy_file(table, data / "study_correlations.dat");
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + (data / "study_correlations.dat").string() +
                                                  "\nfolder " + output.string() + "\n");
    ASSERT_FALSE(HasFailure());
    // "Raw Numeric Data" is what the options show; OK keeps it.
    ASSERT_NO_FATAL_FAILURE(RunOnTheTable(*trov));
    Picture("raw", display_.get());
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_TRUE(fs::is_regular_file(output / "generate_matrix.dat"));
    const auto mine = Membership(output);
    ASSERT_EQ(mine.size(), 30u) << trov->Err() << ReadFile(output / "errorlog.txt");
    EXPECT_EQ(Partition(mine), Partition(Membership(kRoad / "numeric" / "output")));
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with a table written with decimal commas, chosen as
// "Raw Numeric Data": it is refused before anything runs, naming its line, in one message (before,
// each value was read as two and the groups mixed). The same table written with points then
// runs, and its run log says which line named the columns and how many rows were read.
TEST_P(RunOn, ARawTableThatDoesNotLineUpIsRefusedNamingItsLineAndOneThatDoesSaysHowItWasRead) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    const fs::path commas = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "table-decimal-comma.tab";
    if (!fs::exists(table) || !fs::exists(commas)) GTEST_SKIP() << "no numeric table or damaged files folder";
    fs::copy_file(table, Work() / "families.dat");
    const fs::path data = Work() / "data";
    std::string points = ReadFile(commas);
    std::replace(points.begin(), points.end(), ',', '.');
    WriteFile(data / "commas.dat", ReadFile(commas));
    WriteFile(data / "points.dat", points);
    for (const char* out : {"out_commas", "out_points"}) fs::create_directories(Work() / out);
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + (data / "commas.dat").string() + "\nfolder " +
                                                  (Work() / "out_commas").string() + "\nmessage OK\nfile:2 " +
                                                  (data / "points.dat").string() + "\nfolder " +
                                                  (Work() / "out_points").string() + "\n");
    ASSERT_FALSE(HasFailure());
    // "Raw Numeric Data", as the options show it, for each table.
    for (const char* name : {"commas", "points"}) {
        SCOPED_TRACE(name);
        RunOnNumericInput(*trov, "Return");
        ASSERT_FALSE(HasFailure());
    }
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    Picture("points", display_.get());
    const std::string err = trov->Err();
    const std::string refusal = "Sorry, " + (data / "commas.dat").string() +
                                " cannot be clustered: line 2 holds \"1,0\", which is read as 2 values: values are "
                                "parted at blanks, tabs and commas, and \".\" is the decimal point.";
    EXPECT_TRUE(Contains(err, "(message: dTROV: " + refusal)) << err;
    EXPECT_TRUE(Contains(ReadFile(Work() / "out_commas" / "errorlog.txt"), refusal));
    // One message: every answer went to its question, and no failure followed the refusal.
    EXPECT_FALSE(Contains(err, "Error: ")) << err;
    EXPECT_FALSE(Contains(err, "Sorry, an error occurred")) << err;
    for (const char* file : {"generate_matrix.dat", "clustering.dat", "membership.dat"})
        EXPECT_FALSE(fs::exists(Work() / "out_commas" / file)) << file;
    EXPECT_TRUE(Contains(ReadFile(Work() / "out_points" / "TROVlog.txt"),
                         "Table " + (data / "points.dat").string() +
                             ": line 1 names the columns; 4 rows of 4 values read (lines 2 to 5)."))
        << ReadFile(Work() / "out_points" / "TROVlog.txt");
    EXPECT_EQ(Partition(Membership(Work() / "out_points")),
              (std::set<std::set<std::string>>{{"A01", "A02"}, {"A03", "A04"}}));
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with a table whose names row holds numbers
// (wavelengths) under an empty first cell, chosen as "Raw Numeric Data": line 1 names the columns,
// the run log saying it was taken so for its numbers after an empty first cell, and the eight
// objects are clustered, none of them line 1 (before, refused as "line 1 has no label").
TEST_P(RunOn, ANamesRowOfNumbersWithAnEmptyFirstCellNamesTheColumns) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table";
    fs::copy_file(table, Work() / "families.dat");
    const fs::path data = Work() / "data" / "wavelengths.dat", output = Work() / "out";
    WriteFile(data, "\t400\t500\t600\nS01\t12.1\t3.02\t0.51\nS02\t11.8\t2.97\t0.49\nS03\t12.4\t3.10\t0.52\n"
                    "S04\t12.0\t2.95\t0.50\nS05\t20.3\t7.81\t1.48\nS06\t19.7\t8.02\t1.52\nS07\t20.8\t7.95\t1.50\n"
                    "S08\t20.1\t7.70\t1.47\n");
    fs::create_directories(output);
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + data.string() + "\nfolder " + output.string() + "\n");
    ASSERT_FALSE(HasFailure());
    RunOnNumericInput(*trov, "Return");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_FALSE(Contains(trov->Err(), "cannot be clustered")) << trov->Err();
    EXPECT_TRUE(Contains(ReadFile(output / "TROVlog.txt"),
                         "Table " + data.string() +
                             ": line 1 holds only numbers after an empty first cell and is taken as the column names, "
                             "as a names row of numbers is written; a row of data has its label in its first cell; 8 "
                             "rows of 3 values read (lines 2 to 9)."))
        << ReadFile(output / "TROVlog.txt");
    std::set<std::string> objects;
    for (const auto& [label, cluster] : Membership(output)) objects.insert(label);
    EXPECT_EQ(objects, (std::set<std::string>{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"}));
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... on a table whose line 1 names its columns ("Name
// W1 W2 W3"), with "Data file contains variable column names" unticked against it: the refusal
// says the box's reading and what to do, not that line 1 is wrong (before, "line 1 holds "W1",
// which is not a number ... Correct the line"). The next Run On... of the same table offers the box
// as it was turned (before, ticked again as the file reads, though the README says the tick holds
// for that table); ticked again, the run clusters the eight rows.
TEST_P(RunOn, ATickTurnedAgainstTheFileIsSaidAndKeptForTheNextRunOnTheSameTable) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table";
    fs::copy_file(table, Work() / "families.dat");
    const fs::path data = Work() / "data" / "widths.dat", first = Work() / "out1", second = Work() / "out2";
    WriteFile(data, "Name\tW1\tW2\tW3\nS01\t12.1\t3.02\t0.51\nS02\t11.8\t2.97\t0.49\nS03\t12.4\t3.10\t0.52\n"
                    "S04\t12.0\t2.95\t0.50\nS05\t20.3\t7.81\t1.48\nS06\t19.7\t8.02\t1.52\nS07\t20.8\t7.95\t1.50\n"
                    "S08\t20.1\t7.70\t1.47\n");
    fs::create_directories(first);
    fs::create_directories(second);
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + data.string() + "\nfolder " + first.string() +
                                                  "\nfile:2 " + data.string() + "\nfolder " + second.string() + "\n");
    ASSERT_FALSE(HasFailure());
    // The box as offered, then clicked when turned, then OK; until the run has ended.
    auto runOn = [&](bool turn) {
        std::optional<bool> ticked;
        const std::size_t ended = RunsEnded(*trov);
        RunOnWithKeys(*trov, "Tab Tab space Tab space Tab Return");
        EXPECT_TRUE(trov->WaitForWindow("frmNumericOptions", 20)) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(trov->Look()) << trov->Err();
        for (const auto& words : trov->Saw("ticked", "frmNumericOptions"))
            if (words.size() == 2 && words[0] == "chkHaveVariableNames") ticked = words[1] == "1";
        std::vector<std::string> controls;
        if (turn) controls.push_back("chkHaveVariableNames");
        controls.push_back("cmdOK");
        for (const std::string& control : controls) {
            EXPECT_TRUE(trov->Look()) << trov->Err();
            const auto at = trov->SeenPoint("button", "frmNumericOptions", control);
            EXPECT_TRUE(at) << "no " << control << "\n" << trov->WindowLog();
            if (!at) return ticked;
            EXPECT_TRUE(display_->Click(at->first, at->second));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_TRUE(WaitForRunEnd(*trov, ended, 60)) << trov->Err() << trov->WindowLog();
        return ticked;
    };
    EXPECT_EQ(runOn(true), std::optional<bool>(true));
    const std::string refused = trov->Err() + ReadFile(first / "errorlog.txt");
    EXPECT_TRUE(Contains(refused, "Sorry, " + data.string() + " cannot be clustered: line 1 holds \"W1\", which is not "
                                  "a number.\r\nLine 1 was read as a row since \"Data file contains variable column "
                                  "names\" in the numeric data options was left unticked, though by what it holds it "
                                  "names the columns. Leave the box as Run On... offers it for this file, ticked, and "
                                  "start the run again."))
        << refused;
    EXPECT_FALSE(Contains(refused, "Correct the line")) << refused;
    // Offered as turned; turned back, the run clusters the rows under the names row.
    EXPECT_EQ(runOn(true), std::optional<bool>(false));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    std::set<std::string> objects;
    for (const auto& [label, cluster] : Membership(second)) objects.insert(label);
    EXPECT_EQ(objects, (std::set<std::string>{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"}));
    EXPECT_TRUE(Contains(ReadFile(second / "TROVlog.txt"), "Table " + data.string() + ": line 1 names the columns; 8 rows"))
        << ReadFile(second / "TROVlog.txt");
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with the same table whose row names hold a blank
// ("R 0001" for "R0001"), chosen as "Raw Numeric Data": the run ends with its results, clusters
// as the table with the plain names did, and the results grid shows the names as given.
TEST_P(RunOn, RowNamesHoldingBlanksClusterAsThePlainNamesAndShowAsGiven) {
    WriteFamilies(Work() / "families.dat", 30);
    std::string named;
    std::vector<std::string> names;
    std::istringstream lines(ReadFile(Work() / "families.dat"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Refcode")) {
            line.insert(1, " ");
            names.push_back(line.substr(0, line.find('\t')));
        }
        named += line + "\n";
    }
    WriteFile(Work() / "named.dat", named);
    const fs::path output = Work() / "out";
    fs::create_directories(output);
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + (Work() / "named.dat").string() + "\nfolder " +
                                                  output.string() + "\n");
    ASSERT_FALSE(HasFailure());
    const std::size_t ended = RunsEnded(*trov);
    RunOnWithKeys(*trov, "Tab Tab space Tab space Tab Return");
    ASSERT_TRUE(trov->WaitForWindow("frmNumericOptions", 20)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(display_->Keys(trov->pid(), "Select Numeric options", "Return")) << trov->Err();
    ASSERT_TRUE(WaitForRunEnd(*trov, ended, 60)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("named", display_.get());
    EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), names) << trov->WindowLog();
    // The start's run on the plain names is the one to match.
    std::map<std::string, std::string> mine;
    for (const auto& [label, cluster] : Membership(output)) {
        std::string plain = label;
        std::erase(plain, '_');
        mine[plain] = cluster;
    }
    ASSERT_EQ(mine.size(), 30u) << trov->Err() << ReadFile(output / "errorlog.txt");
    EXPECT_EQ(Partition(mine), Partition(Membership(Work() / "dTROV_output")));
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with a table of runs whose names agree in their
// first 24 characters, the first repeated on row 2, chosen as "Raw Numeric Data": every row is
// clustered under a label of its own, and the grid shows the repeat as "_01" after the name
// (before, the two rows had one label and the grid showed them as one name).
TEST_P(RunOn, ARepeatedLongRowNameKeepsALabelOfItsOwn) {
    WriteFamilies(Work() / "families.dat", 30);
    std::string text = "Name\tv1\tv2\tv3\n";
    std::vector<std::string> shown;
    for (int k = 1; k <= 15; ++k) {
        const std::string name = "Measurement 2026-01-05 run 0" + std::string(k < 10 ? "0" : "") +
                                 std::to_string(k == 2 ? 1 : k);
        shown.push_back(k == 2 ? name + "_01" : name);
        text += name + "\t" + std::to_string(1 + k % 3) + ".0" + std::to_string(k % 5) + "\t" +
                std::to_string(4 - k % 3) + ".5\t" + std::to_string(2 * (k % 3)) + ".2" + std::to_string(k % 4) + "\n";
    }
    WriteFile(Work() / "runs.dat", text);
    const fs::path output = Work() / "out";
    fs::create_directories(output);
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + (Work() / "runs.dat").string() + "\nfolder " +
                                                  output.string() + "\n");
    ASSERT_FALSE(HasFailure());
    RunOnNumericInput(*trov, "Return");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("runs", display_.get());
    EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), shown) << trov->WindowLog();
    EXPECT_EQ(Membership(output).size(), shown.size()) << ReadFile(output / "labels.dat");
    EXPECT_TRUE(trov->End());
}

// Behind the Run On... dialog stands the automatic-run window of the run it sets up: while the
// dialog asks it says nothing the run does not have (no reference phases, no count of files
// loaded, no locations); only its status shows. Cancelled, the window goes.
TEST_P(RunOn, TheWindowBehindTheDialogSaysNothingTheRunDoesNotHave) {
    auto trov = StartWithAnswers("");
    ASSERT_FALSE(HasFailure());
    for (int tries = 0; tries < 3 && !trov->Shown("dbRunOn"); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        trov->WaitForWindow("dbRunOn", 10);
    }
    ASSERT_TRUE(trov->Shown("dbRunOn")) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Shown("AutoDB")) << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("behind_the_dialog", display_.get());
    std::vector<std::string> said;
    for (const auto& words : trov->Saw("label", "AutoDB")) {
        std::string line;
        for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
        said.push_back(line);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"lblStatus Waiting for data..."})) << trov->WindowLog();
    ASSERT_TRUE(display_->Keys(trov->pid(), "Run On Structural Data", "Escape")) << trov->Err();
    const auto until = HangGuardUntil(20);
    while (trov->Shown("AutoDB") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(trov->Shown("AutoDB")) << trov->WindowLog();
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with a table saved by a spreadsheet as ".csv" chosen
// under "All Files": it is taken as a table (before, the dialog kept the earlier input without a
// word and ran that), goes through the numeric options (which offer "Raw Numeric Data") and
// clusters as the same table named ".dat" does.
TEST_P(RunOn, ACsvTableChosenUnderAllFilesIsTakenAsATable) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    std::string csv = ReadFile(table);
    for (std::size_t at = csv.find('\t'); at != std::string::npos; at = csv.find('\t', at)) csv.replace(at, 1, ", ");
    const fs::path data = Work() / "sheets", output = Work() / "out";
    WriteFile(data / "families.csv", csv);
    fs::create_directories(output);
    auto trov = StartOnTheTableAndCloseItsResults("file:1 " + (data / "families.csv").string() + "\nfolder " +
                                                  output.string() + "\n");
    ASSERT_FALSE(HasFailure());
    // The options offer it as what it reads as, a table: OK takes it so.
    RunOnNumericInput(*trov, "Return");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    Picture("csv", display_.get());
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_TRUE(Contains(ReadFile(output / "TROVlog.txt"), "Data loaded from: " + (data / "families.csv").string()))
        << ReadFile(output / "TROVlog.txt");
    const auto mine = Membership(output);
    ASSERT_EQ(mine.size(), 30u) << trov->Err() << ReadFile(output / "errorlog.txt");
    EXPECT_EQ(Partition(mine), Partition(Membership(kRoad / "numeric" / "output")));
    EXPECT_TRUE(trov->End());
}

// Without the numeric-data mode (a plain start) Run On... takes no table or matrix: typed into the
// file name field, or remembered from a run in that mode, it is refused with the files this mode
// takes, and nothing goes on to the numeric options or the fragment preparation.
TEST_P(RunOn, ATableOrMatrixWithoutTheNumericModeIsRefusedWithTheFilesItTakes) {
    const fs::path data = Work() / "data", output = Work() / "out";
    WriteFile(data / "families.dat", "Refcode\tv1\tv2\nA1\t1\t2\nA2\t1.1\t2.1\nB1\t5\t9\n");
    WriteFile(data / "mycorr.txt", "1 0.5\n0.5 1\n");
    WriteFile(data / "families.csv", "Refcode, v1, v2\nA1, 1, 2\nA2, 1.1, 2.1\nB1, 5, 9\n");
    fs::create_directories(output);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTlastDataDirectory=" + (data / "mycorr.txt").string() +
                                       "\nZTlastOutputDirectory=" + output.string() + "/\n");
    auto trov = StartWithAnswers("message OK\n"
                                 "file " + (data / "families.dat").string() + "\n"
                                 "message OK\n"
                                 "file " + (data / "families.csv").string() + "\n"
                                 "message OK\n");
    // OK on the remembered matrix, then "File..." with the table typed in, and again with the
    // table saved as ".csv"; then Cancel (Escape).
    RunOnWithKeys(*trov, "Return Tab Tab space space Escape");
    const auto until = HangGuardUntil(20);
    while (!Contains(trov->WindowLog(), "hidden trov::app::AutoDB") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Picture("cancelled", display_.get());
    const std::string err = trov->Err();
    // It says what "trov 5" takes (labelled rows of raw values, an optional names row, no matrix)
    // and how a correlation matrix is run.
    for (const char* name : {"mycorr.txt", "families.dat", "families.csv"})
        EXPECT_TRUE(Contains(err, std::string("Sorry, ") + name + " cannot be used as input: in this mode dTROV runs on "
                                                             "ConQuest search results only, COR or FGD files (*.cor, *.fgd).\r\n"
                                                             "A table of raw numeric data (*.dat, *.txt) is run in the "
                                                             "numeric-data mode: start dTROV on the table (trov 5 TABLE). "
                                                             "Each of its lines is one object: a label in the first column "
                                                             "(required), then the object's values as numbers; the first "
                                                             "line may name the columns instead. trov 5 takes raw values, "
                                                             "not a matrix.\r\nA correlation matrix (*.txt) is run after "
                                                             "such a start: File > Run On..., choose the matrix, then "
                                                             "\"Correlation Matrix\" in the numeric data options."))
            << name << "\n" << err;
    EXPECT_FALSE(Contains(err, "Error: ")) << err;  // every question had its answer
    EXPECT_FALSE(Contains(trov->WindowLog(), "frmNumericOptions")) << trov->WindowLog();
    EXPECT_FALSE(Contains(err, "search.fgd")) << err;
    EXPECT_FALSE(Contains(err, "Sorry, an error occurred")) << err;
    EXPECT_TRUE(fs::is_empty(output));
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with the table again: Escape in the numeric data
// options, which have only OK, starts no run: nothing is prepared or clustered, and no results
// window opens.
TEST_P(RunOnUnanswered, EscapeInTheNumericOptionsStartsNoRun) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    const fs::path output = Work() / "out";
    fs::create_directories(output);
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + (Work() / "families.dat").string() + "\nfolder " +
                                                  output.string() + "\n");
    ASSERT_FALSE(HasFailure());
    const std::size_t ended = RunsEnded(*trov);
    RunOnWithKeys(*trov, "Tab Tab space Tab space Tab Return");
    ASSERT_TRUE(trov->WaitForWindow("frmNumericOptions", 20)) << trov->Err() << trov->WindowLog();
    Picture("numeric_options", display_.get());
    ASSERT_TRUE(display_->Keys(trov->pid(), "Select Numeric options", "Escape")) << trov->Err();
    ASSERT_TRUE(WaitForRunEnd(*trov, ended, 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(trov->Shown("dbDisplay2")) << "a results window opened\n" << trov->WindowLog();
    for (const char* file : {"generate_matrix.dat", "correlations.txt", "clustering.dat", "membership.dat"})
        EXPECT_FALSE(fs::exists(output / file)) << file;
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// Run On... with "Select CIFs to include in calculation" ticked and the CIF question not answered:
// the choice of CIF files cancelled, or the atom mapping of the first of two CIF files cancelled
// (Escape). The run goes on with the ConQuest result's hits alone and says which structures it
// left out.
TEST_P(RunOnUnanswered, ACancelledCifChoiceSaysNoStructureOfACifFileIsIncluded) {
    RunWithoutTheCifs("<cancel>", false, "No CIF file was chosen, so no structure of a CIF file is included in the run.");
}

TEST_P(RunOnUnanswered, ACancelledAtomMappingSaysWhichStructuresAreLeftOut) {
    const fs::path cifs = Work() / "cifs";
    RunWithoutTheCifs((cifs / "ZNDOBA.cif").string() + "|" + (cifs / "ZNDOBB.cif").string(), true,
                      "The structure of " + (cifs / "ZNDOBA.cif").string() +
                          " was left out of the run, and so was that of the CIF file after it: " +
                          (cifs / "ZNDOBB.cif").string() + ".");
}

// The quiet mode belongs to the command line's table run only: after it, Run On... with CIF files
// ticked brings up the atom mapping of the first CIF as in any session (cancelled here).
TEST_P(RunOnUnanswered, AfterATableRunTheAtomMappingOfACifComesUp) {
    const fs::path cifs = Work() / "cifs";
    RunWithoutTheCifs((cifs / "ZNDOBA.cif").string() + "|" + (cifs / "ZNDOBB.cif").string(), true,
                      "The structure of " + (cifs / "ZNDOBA.cif").string() +
                          " was left out of the run, and so was that of the CIF file after it: " +
                          (cifs / "ZNDOBB.cif").string() + ".",
                      true);
    EXPECT_FALSE(Contains(ReadFile(Work() / "out" / "errorlog.txt"), "Error show dialog"));
}

// The program asked to end (SIGTERM, as a session ends it) while File > Run On... waits for its
// answers: no run has started, so it ends at once, without a warning about a log that no run has.
TEST_P(RunOnUnanswered, EndingTheProgramWhileRunOnIsOpenEndsItWithoutAWarning) {
    auto trov = StartWithAnswers("");
    ASSERT_FALSE(HasFailure());
    for (int tries = 0; tries < 3 && !trov->Shown("dbRunOn"); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        trov->WaitForWindow("dbRunOn", 10);
    }
    ASSERT_TRUE(trov->Shown("dbRunOn")) << trov->Err() << trov->WindowLog();
    Picture("run_on", display_.get());
    ASSERT_TRUE(trov->End(20)) << "still running 20 s after it was asked to end\n" << trov->Err();
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Unable to write to the logfile")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // nothing was asked
}

// The command line's table run leaves its results in "dTROV_output". Run On... into that folder,
// "Yes" to the warning that its output will be deleted, and then no run: Escape in the numeric
// data options, or a matrix refused as not square. The earlier run keeps its tree, memberships and
// views; nothing of it is deleted.
TEST_P(RunOnUnanswered, ARunThatNeverStartsLeavesTheEarlierRunInItsFolder) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    WriteFile(Work() / "matrices" / "wide.txt", "1.0 0.2 0.2 0.2\n0.2 1.0 0.2 0.2\n0.2 0.2 1.0 0.2\n");
    const fs::path earlier = Work() / "dTROV_output";
    struct Case {
        const char* name;
        std::string answers;   // after the file, the folder and "Yes"
        const char* options;   // the keys in the numeric data options
    };
    const std::vector<Case> cases{
        {"Escape in the numeric options", "file:2 " + (Work() / "families.dat").string(), "Escape"},
        {"a matrix refused", "file:3 " + (Work() / "matrices" / "wide.txt").string(), "Down space Return"},
    };
    std::string answers;
    for (const Case& c : cases) {
        answers += c.answers + "\nfolder " + earlier.string() + "\nmessage Yes\n";
        if (std::string(c.name) == "a matrix refused") answers += "message OK\n";
    }
    // Then a run that starts.
    answers += "file:2 " + (Work() / "families.dat").string() + "\nfolder " + earlier.string() + "\nmessage Yes\n";
    auto trov = StartOnTheTableAndCloseItsResults(answers);
    ASSERT_FALSE(HasFailure());
    // Edits of the earlier run's tree, and a file of its output that a table run does not write.
    WriteFile(earlier / "update.dat", "1\n");
    WriteFile(earlier / "dummyfile.dat", "earlier\n");
    // The earlier run: every file but the two logs, which the set-up writes to.
    auto files = [&] {
        std::map<std::string, std::string> held;
        for (const auto& entry : fs::directory_iterator(earlier))
            if (entry.is_regular_file() && entry.path().filename() != "TROVlog.txt" && entry.path().filename() != "errorlog.txt")
                held[entry.path().filename().string()] = ReadFile(entry.path());
        return held;
    };
    const auto before = files();
    for (const char* file : {"update.dat", "dummyfile.dat", "dendrogram.dat", "membership.dat", "correlations.txt", "labels.dat", "mmds.dat"})
        ASSERT_EQ(before.count(file), 1u) << file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t ended = RunsEnded(*trov);
        RunOnWithKeys(*trov, "Tab Tab space Tab space Tab Return");
        ASSERT_TRUE(trov->WaitForWindow("frmNumericOptions", 20)) << trov->Err() << trov->WindowLog();
        ASSERT_TRUE(display_->Keys(trov->pid(), "Select Numeric options", c.options)) << trov->Err();
        ASSERT_TRUE(WaitForRunEnd(*trov, ended, 60)) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(trov->Shown("dbDisplay2")) << "a results window opened\n" << trov->WindowLog();
        const auto after = files();
        for (const auto& [name, text] : before) {
            const auto kept = after.find(name);
            EXPECT_TRUE(kept != after.end() && kept->second == text) << name << " was deleted or changed";
        }
    }
    // A run that starts replaces the earlier one.
    ASSERT_NO_FATAL_FAILURE(RunOnTheTable(*trov));
    for (const char* gone : {"update.dat", "dummyfile.dat"}) EXPECT_FALSE(fs::exists(earlier / gone)) << gone;
    EXPECT_EQ(Partition(Membership(earlier)), Partition(Membership(kRoad / "numeric" / "output")));
    EXPECT_TRUE(Contains(trov->Err(), "These will be deleted if you continue.")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// Files unzipped beside a run from an archive made on Windows keep its folders in their names
// ("old\labels.dat"). A run into the folder replaces the earlier run's output and leaves them as
// they are, however their names end.
TEST_P(RunOnUnanswered, ARunIntoTheFolderLeavesFilesWhoseNamesOnlyEndInARunFileName) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    const fs::path earlier = Work() / "dTROV_output";
    auto trov = StartOnTheTableAndCloseItsResults("file:2 " + (Work() / "families.dat").string() + "\nfolder " +
                                                  earlier.string() + "\nmessage Yes\n");
    ASSERT_FALSE(HasFailure());
    // Copies of the earlier run's files under the names an archive made on Windows gives them.
    std::map<std::string, std::string> unzipped;
    for (const auto& [name, file] : std::map<std::string, std::string>{{"old\\labels.dat", "labels.dat"},
                                                                        {"C:\\runs\\membership.dat", "membership.dat"},
                                                                        {"C:\\runs\\TROVlog.txt", "TROVlog.txt"}}) {
        unzipped[name] = ReadFile(earlier / file);
        ASSERT_FALSE(unzipped[name].empty()) << file;
        WriteFile(earlier / name, unzipped[name]);
    }
    WriteFile(earlier / "dummyfile.dat", "earlier\n");  // the earlier run's, as a run writes it
    ASSERT_NO_FATAL_FAILURE(RunOnTheTable(*trov));
    EXPECT_TRUE(Contains(trov->Err(), "These will be deleted if you continue.")) << trov->Err();
    EXPECT_FALSE(fs::exists(earlier / "dummyfile.dat")) << "the earlier run was not replaced";
    for (const auto& [name, text] : unzipped)
        EXPECT_TRUE(fs::is_regular_file(earlier / name) && ReadFile(earlier / name) == text) << name << " was deleted or changed";
    EXPECT_EQ(Partition(Membership(earlier)), Partition(Membership(kRoad / "numeric" / "output")));
    EXPECT_TRUE(trov->End());
}

TEST_P(InstalledTree, TheMainJobClassifiesTheRealDataFromAnyFolder) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    // Started from a folder of its own, far from the build.
    const fs::path elsewhere = Root() / "elsewhere";
    fs::create_directories(elsewhere);
    auto run = RunToEnd("trov_classify", {"--output", (Work() / "out").string(), TROV_REAL_DATA_DIR}, 60, "home",
                        elsewhere);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    for (const char* file : {"results.ptrov", "TROVlog.txt", "correlations.txt"})
        EXPECT_TRUE(fs::exists(Work() / "out" / file)) << file;
    EXPECT_TRUE(Contains(run->Out(), "Cut level:")) << run->Out();
    EXPECT_TRUE(Contains(run->Out(), "  Group A (")) << run->Out();
    EXPECT_FALSE(Contains(run->Err(), "Unable to write to the logfile")) << run->Err();
}

TEST_P(RunArchive, TheUnpackFolderLastsAsLongAsTheWindow) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archive = MakeArchive();
    ASSERT_FALSE(archive.empty());
    auto trov = Open(archive);
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 30)) << trov->Err() << trov->WindowLog();
    // The program's own start-up ran after the archive was unpacked, and left it alone.
    const std::vector<fs::path> unpacked = UnpackFolders(TmpFolders());
    ASSERT_EQ(unpacked.size(), 1u) << trov->Err();
    const fs::path folder = unpacked.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(fs::is_regular_file(folder / "results.ptrov"));
    Picture("multiDisplay2", display_.get());
    ExpectShowsItsRun(*trov, kMultiDisplayTabs, "multiDisplay2", ObjectCount(Work() / "made"), true,
                      FirstLogLines(Work() / "made" / "TROVlog.txt", 3));
    ASSERT_TRUE(trov->End());
    EXPECT_FALSE(fs::exists(folder)) << "the unpack folder outlived its window";
}

// A relative temporary folder ("TMPDIR=scratch trov ARCHIVE" in a folder of the user's) is that
// folder of the folder the program was started in, wherever the program goes meanwhile: the archive
// opens there as with an absolute one, and its unpack folder goes with the window. The main job
// started so makes its fresh output folder there too.
TEST_P(RunArchive, ARelativeTemporaryFolderIsTheOneInTheFolderStartedIn) {
    const fs::path archive = MakeArchive();
    ASSERT_FALSE(archive.empty());
    const fs::path session = Work() / "session", scratch = session / "scratch";
    fs::create_directories(scratch);
    auto trov = Start("trov", {archive.string()}, "home", session, Screen({{"TMPDIR", "scratch"}}));
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_FALSE(Contains(trov->Err(), "cannot be opened")) << trov->Err();
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(scratch)) folders.push_back(entry.path());
    const std::vector<fs::path> unpacked = UnpackFolders(folders);
    ASSERT_EQ(unpacked.size(), 1u) << trov->Err();
    ExpectShowsItsRun(*trov, kMultiDisplayTabs, "relative_tmpdir", ObjectCount(Work() / "made"), true,
                      FirstLogLines(Work() / "made" / "TROVlog.txt", 3));
    ASSERT_TRUE(trov->End());
    EXPECT_FALSE(fs::exists(unpacked.front())) << "the unpack folder outlived its window";

    auto job = Start("trov_classify", {SmallDataFolder(Work() / "data again").string()}, "home", session,
                     {{"TMPDIR", "scratch"}});
    ASSERT_TRUE(job->Wait(60));
    ASSERT_EQ(job->Status(), 0) << job->Out() << job->Err();
    const fs::path output = OutputFolderPrinted(job->Out());
    EXPECT_TRUE(output.is_absolute()) << output;
    EXPECT_EQ(output.parent_path(), scratch) << job->Out();
    EXPECT_TRUE(fs::is_regular_file(output / "membership.dat")) << output;
}

// A run of two powder sets from a control file, the first with known phases: each set's
// databases lie in the set's own folder within the output folder. Its archive opens on both sets,
// every database found where the archive keeps it.
TEST_P(RunArchive, ATwoSetRunWithKnownPhasesOpensOnBothSets) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archives = Work() / "archives", made = Work() / "made";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                          "MTarchiveResultsPath=" + archives.string() + "/\n");
    SmallDataFolder(Work() / "a");
    SmallDataFolder(Work() / "b");
    SmallDataFolder(Work() / "known");
    const fs::path control = Work() / "run.ctl";
    WriteFile(control, "2\r\n0\r\n1\r\n\"known/\"\r\n\"a/\"\r\n0\r\n0\r\n\"b/\"\r\n\"made\"\r\nEND\r\n");
    auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(archives))
        if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
    ASSERT_FALSE(archive.empty()) << run->Out();
    // The run's reference database lies below the output folder, not at its top.
    std::vector<std::string> references;
    for (const auto& entry : fs::recursive_directory_iterator(made))
        if (entry.path().filename().string().starts_with("ReferenceDatabase_"))
            references.push_back(fs::relative(entry.path(), made).string());
    ASSERT_EQ(references.size(), 1u);
    ASSERT_NE(fs::path(references.front()).parent_path(), fs::path()) << references.front();

    auto trov = Open(archive);
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    // The window lists its sets once it has loaded them.
    const auto listed = [&] {
        const std::vector<std::string> sets = trov->HeldText("multiDisplay2", "lstDatasets");
        return std::find(sets.begin(), sets.end(), "PXRD1") != sets.end() &&
               std::find(sets.begin(), sets.end(), "PXRD2") != sets.end();
    };
    ASSERT_TRUE(trov->Look()) << trov->Err();
    trov->LookUntil(listed);
    Picture("two_sets", display_.get());
    EXPECT_FALSE(Contains(trov->Err(), "Cannot open the pattern database")) << trov->Err();
    const std::vector<std::string> sets = trov->HeldText("multiDisplay2", "lstDatasets");
    EXPECT_GE(sets.size(), 2u) << trov->WindowLog();
    for (const char* label : {"PXRD1", "PXRD2"})
        EXPECT_NE(std::find(sets.begin(), sets.end(), label), sets.end()) << label << "\n" << trov->WindowLog();
    EXPECT_TRUE(trov->End());
}

// What a window's named label said when the window log last looked; empty when not shown.
std::string LabelSeen(const Process& program, const std::string& window, const std::string& label) {
    for (const std::vector<std::string>& words : program.Saw("label", window)) {
        if (words.empty() || words.front() != label) continue;
        std::string text;
        for (std::size_t k = 1; k < words.size(); ++k) text += (k > 1 ? " " : "") + words[k];
        return text;
    }
    return {};
}

// A control file's table whose row names agree in their first 24 characters, archived and
// opened: the dendrogram's leaves are the names as given, one word each, and the groups listed
// in the run log name every row as given.
TEST_P(RunArchive, ATableSetsLeavesAndGroupsNameTheRowsAsGiven) {
    const fs::path archives = Work() / "archives";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                          "MTarchiveResultsPath=" + archives.string() + "/\n");
    std::vector<std::string> names;
    std::string table = "Name\tv1\tv2\tv3\n";
    for (int k = 1; k <= 15; ++k) {
        names.push_back("Measurement 2026-01-05 run 0" + std::string(k < 10 ? "0" : "") + std::to_string(k));
        const int family = k % 3;
        table += names.back() + "\t" + std::to_string(1 + 3 * family) + "." + std::to_string(k % 7) + "\t" +
                 std::to_string(5 - 2 * family) + "." + std::to_string(k % 5) + "\t" + std::to_string(2 + family) + ".5\n";
    }
    WriteFile(Work() / "runs.dat", table);
    const fs::path control = Work() / "run.ctl";
    WriteFile(control, "1\r\n4\r\n0\r\n\"runs.dat\"\r\n\"made\"\r\nEND\r\n");
    auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(archives))
        if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
    ASSERT_FALSE(archive.empty()) << run->Out();

    auto trov = Open(archive);
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ShowTab(*trov, "multiDisplay2", "Dendrograms");
    ASSERT_TRUE(trov->Look()) << trov->Err();
    std::vector<std::string> words;
    for (std::string name : names) {
        std::replace(name.begin(), name.end(), ' ', '_');
        words.push_back(name);
    }
    EXPECT_EQ(trov->HeldText("multiDisplay2", "frmDendro.items"), words) << trov->WindowLog();
    // The groups the dendrogram's showing listed, at the end of the run log of the unpacked run.
    const std::vector<fs::path> unpacked = UnpackFolders(TmpFolders());
    ASSERT_EQ(unpacked.size(), 1u) << trov->Err();
    const std::string log = ReadFile(unpacked.front() / "TROVlog.txt");
    const std::size_t listing = log.rfind("Group ");
    ASSERT_NE(listing, std::string::npos) << log;
    const std::size_t start = log.rfind("\n\n", listing);
    const std::string groups = log.substr(start == std::string::npos ? 0 : start);
    for (const std::string& name : names) EXPECT_TRUE(Contains(groups, name)) << name << "\n" << groups;
    EXPECT_TRUE(trov->End());
}

// A run of a powder set and a similarity table of the same samples, from a control file. In its
// archive's window, the table's set chosen in the data-set list shows the table as its data in
// the sample panel, and nothing of the powder set's sample.
TEST_P(RunArchive, ATableSetOfATwoSetArchiveShowsItsOwnDataInTheSamplePanel) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path archives = Work() / "archives";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                          "MTarchiveResultsPath=" + archives.string() + "/\n");
    const fs::path powder = Work() / "powder data";
    fs::create_directories(powder);
    for (const char* file : {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"})
        fs::copy_file(fs::path(TROV_REAL_DATA_DIR) / file, powder / file);
    WriteFile(Work() / "similarities.txt", "1.00 0.91 0.22 0.15\r\n0.91 1.00 0.31 0.24\r\n"
                                           "0.22 0.31 1.00 0.83\r\n0.15 0.24 0.83 1.00\r\n");
    const fs::path control = Work() / "run.ctl";
    WriteFile(control, "2\r\n0\r\n0\r\n\"powder data/\"\r\n4\r\n0\r\n\"similarities.txt\"\r\n\"made\"\r\nEND\r\n");
    auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(archives))
        if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
    ASSERT_FALSE(archive.empty()) << run->Out();

    auto trov = Open(archive);
    ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
    // The powder set's first sample, as the window opens on it (once it has loaded it).
    ASSERT_TRUE(trov->Look()) << trov->Err();
    trov->LookUntil([&] { return !LabelSeen(*trov, "multiDisplay2", "lblAngleRange").empty(); });
    const std::string powderFile = LabelSeen(*trov, "multiDisplay2", "lblFullPath");
    const std::string powderRange = LabelSeen(*trov, "multiDisplay2", "lblAngleRange");
    ASSERT_EQ(powderFile, "BT86.raw") << trov->WindowLog();
    ASSERT_FALSE(powderRange.empty()) << trov->WindowLog();

    const auto entry = trov->EntryAt("multiDisplay2", "lstDatasets", "Number");
    ASSERT_TRUE(entry) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(entry->first, entry->second));
    // The window shows the set once it has loaded it.
    trov->LookUntil([&] { return LabelSeen(*trov, "multiDisplay2", "lblFullPath") != powderFile; });
    Picture("table_set", display_.get());
    const std::string shown = LabelSeen(*trov, "multiDisplay2", "lblFullPath");
    EXPECT_TRUE(shown.ends_with("similarities.txt")) << shown;
    EXPECT_EQ(shown.find("powder data"), std::string::npos) << shown;
    for (const char* label : {"lblAngleRange", "lblRawPoints", "lblMostSimilar", "lblMax"})
        EXPECT_EQ(LabelSeen(*trov, "multiDisplay2", label), "") << label << " shows the powder set's sample";
    EXPECT_TRUE(trov->End());
}

TEST_P(RunArchive, ADatabaseEditionArchiveOpensAndItsFolderGoesWithTheWindow) {
    if (!fs::exists(kRoad / "numeric" / "output" / "correlations.txt")) GTEST_SKIP() << "no fragment road run";
    const fs::path archive = Work() / "db.ptrovarchive";
    ASSERT_TRUE(trov::app::SaveResultsArchive((kRoad / "numeric" / "output").string(), archive.string(), false, true));
    auto trov = Open(archive);
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    std::vector<fs::path> unpacked;
    for (const fs::path& f : TmpFolders())
        if (trov::app::IsTempFolderName(f.filename().string())) unpacked.push_back(f);
    ASSERT_EQ(unpacked.size(), 1u);
    Picture("dbDisplay2", display_.get());
    // The table's thirty objects.
    ExpectShowsItsRun(*trov, kDbDisplayTabs, "dbDisplay2", 30, true,
                      FirstLogLines(kRoad / "numeric" / "output" / "TROVlog.txt", 3));
    ASSERT_TRUE(trov->End());
    EXPECT_FALSE(fs::exists(unpacked.front()));
}

// The archives of an automatic run and of a quality-control run (the kept runs of the
// automatic-run fixture): the delivered edition shows each in its results window, and the
// unpack folder lasts as long as the window.
TEST_P(RunArchive, AnAutomaticAndAQualityControlRunsArchiveOpen) {
    const fs::path kept = TROV_AUTO_RUN_FIXTURE_DIR;
    for (const char* run : {"zentrov", "qtrov"}) {
        SCOPED_TRACE(run);
        if (!fs::is_regular_file(kept / run / "out" / "correlations.txt")) GTEST_SKIP() << "the automatic runs were not kept";
        const fs::path archive = Work() / (std::string(run) + ".ptrovarchive");
        ASSERT_TRUE(trov::app::ZipToArchive((kept / run / "out").string(), archive.string(), false, true));
        auto trov = Open(archive);
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
        std::vector<fs::path> unpacked;
        for (const fs::path& f : TmpFolders())
            if (trov::app::IsTempFolderName(f.filename().string()) && fs::exists(f / "correlations.txt"))
                unpacked.push_back(f);
        ASSERT_EQ(unpacked.size(), 1u);
        Picture(std::string("dbDisplay2_") + run, display_.get());
        // The grid of a run on pattern files shows only its header row (it holds a matrix run's
        // correlations); a quality-control run makes no dendrogram.
        ExpectShowsItsRun(*trov, kDbDisplayTabs, std::string("dbDisplay2_") + run, 0,
                          fs::exists(kept / run / "out" / "dendrogram.dat"),
                          FirstLogLines(kept / run / "out" / "TROVlog.txt", 3));
        ASSERT_TRUE(trov->End());
        EXPECT_FALSE(fs::exists(unpacked.front()));
        EXPECT_FALSE(Contains(trov->Err(), "Input folder was set the same as the output folder")) << trov->Err();
    }
}

// The archive of a quality-control run (a run description with "flag.qtrov" beside it) opens the
// quality-control results window, the one road to it in this edition. Closed with Yes, it
// archives its own run, lets its unpack folder go, and leaves the output folder of the settings,
// where another run left its results, alone.
TEST_P(RunArchive, AQualityControlRunsWindowArchivesItsOwnRunOnClosing) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path made = MakeArchive();
    ASSERT_FALSE(made.empty());
    const fs::path qc = Work() / "qc";
    fs::copy(Work() / "made", qc, fs::copy_options::recursive);
    WriteFile(qc / "flag.qtrov", "");
    const fs::path archive = Work() / "qc.ptrovarchive";
    ASSERT_TRUE(trov::app::ZipToArchive(qc.string(), archive.string(), false, true));
    const fs::path other = Work() / "other";
    WriteFile(other / "correlations.txt", "1.0\n");
    WriteFile(other / "TROVlog.txt", "an earlier run\n");
    WriteFile(Home() / "trov.ini", "[Advanced]\nZToutputDir=" + other.string() + "/\n");
    const fs::path saved = Work() / "saved" / "qc_saved.ptrovarchive";
    fs::create_directories(saved.parent_path());
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "message Yes\nfile " + saved.string() + "\n");
    auto trov = Start("trov", {archive.string()}, "home", {},
                      Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("frmQdisplay", 30)) << trov->Err() << trov->WindowLog();
    const std::vector<fs::path> unpacked = UnpackFolders(TmpFolders());
    ASSERT_EQ(unpacked.size(), 1u) << trov->Err();
    EXPECT_TRUE(fs::exists(unpacked.front() / "flag.qtrov"));
    Picture("frmQdisplay", display_.get());
    ASSERT_TRUE(trov->End(60)) << trov->Err();
    EXPECT_TRUE(Contains(trov->Err(), "Answered question 1 (message: ")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    // Its own run in the archive, its unpack folder gone, the other run's folder as it was.
    ASSERT_TRUE(fs::is_regular_file(saved)) << trov->Err();
    // The archive is sealed with the program's password; its entries' names read as they are.
    const std::string packed = ReadFile(saved);
    for (const char* name : {"flag.qtrov", "results.ptrov", "dendrogram.dat"}) EXPECT_TRUE(Contains(packed, name)) << name;
    EXPECT_FALSE(fs::exists(unpacked.front()));
    EXPECT_EQ(ReadFile(other / "TROVlog.txt"), "an earlier run\n");
    EXPECT_TRUE(fs::is_regular_file(other / "correlations.txt"));
}

TEST_P(TwoPrograms, AStartLeavesARunningJobAndAnotherInstancesArchiveAlone) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    // What a crashed copy left: a temporary folder nobody holds.
    const fs::path abandoned = Tmp() / "ptrov_left01.tmp";
    WriteFile(abandoned / trov::app::kTempFolderMarker, "");
    WriteFile(abandoned / "scratch.txt", "x");

    // Another instance (a user folder of its own) shows an archive.
    const fs::path archive = [&] {
        const fs::path archives = Work() / "archives";
        WriteFile(Home("maker") / "trov.ini",
                  "[Multi]\nMTsaveArchive=1\nMTarchiveResultsPath=" + archives.string() + "/\n");
        auto made = RunToEnd("trov_classify", {"--output", (Work() / "made").string(),
                                               SmallDataFolder(Work() / "data").string()}, 60, "maker");
        for (const auto& entry : fs::directory_iterator(archives)) return entry.path();
        return fs::path();
    }();
    ASSERT_FALSE(archive.empty());
    auto viewer = Start("trov", {archive.string()}, "viewer");
    ASSERT_TRUE(viewer->WaitForWindow("multiDisplay2", 30)) << viewer->Err();
    const std::vector<fs::path> unpacked = UnpackFolders(TmpFolders());
    ASSERT_EQ(unpacked.size(), 1u);

    // The main job into the temporary folder, and a program started meanwhile.
    auto job = Start("trov_classify", {TROV_REAL_DATA_DIR}, "job");
    auto other = Start("trov", {}, "other");
    EXPECT_TRUE(other->WaitForWindow("MDIMain", 30)) << other->Err() << other->WindowLog();
    ASSERT_TRUE(job->Wait(60));
    EXPECT_TRUE(other->End());

    EXPECT_EQ(job->Status(), 0) << job->Out() << job->Err();
    EXPECT_FALSE(Contains(job->Err(), "Unable to write to the logfile")) << job->Err();
    const fs::path output = OutputFolderPrinted(job->Out());
    ASSERT_FALSE(output.empty()) << job->Out();
    EXPECT_EQ(output.parent_path(), Tmp());
    EXPECT_TRUE(fs::is_regular_file(output / "results.ptrov"));
    EXPECT_TRUE(fs::is_regular_file(output / "correlations.txt"));
    // The other start cleaned up what was abandoned, and only that.
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::is_regular_file(unpacked.front() / "results.ptrov"));
    EXPECT_TRUE(viewer->Shown("multiDisplay2"));
    EXPECT_TRUE(viewer->End());
    EXPECT_FALSE(fs::exists(unpacked.front()));
    // Once every program is gone, a new start still leaves the job's results.
    auto later = Start("trov", {}, "later");
    EXPECT_TRUE(later->WaitForWindow("MDIMain", 30));
    EXPECT_TRUE(later->End());
    EXPECT_TRUE(fs::is_regular_file(output / "results.ptrov"));
}

// While the cluster program works on the table, the run window fills the main window's document
// area and says what the run does: its stage, with no reference phases, no count of loaded files
// and no empty location, which a table run from the command line has not.
TEST_P(TableRun, TheRunWindowFillsTheDocumentAreaAndSaysWhatTheRunDoes) {
    auto trov = StartRun(2000, "");
    ASSERT_TRUE(WaitForStatus(*trov, kClusterStatus, 60)) << trov->Err() << trov->WindowLog();
    const auto place = RectSeen(*trov, "place", "AutoDB"), area = RectSeen(*trov, "area", "AutoDB");
    ASSERT_TRUE(place && area) << trov->WindowLog();
    EXPECT_EQ(place->x, area->x);
    EXPECT_EQ(place->y, area->y);
    EXPECT_EQ(place->width, area->width) << "the run window does not fill the document area";
    EXPECT_EQ(place->height, area->height) << "the run window does not fill the document area";
    std::map<std::string, std::string> labels = LabelsSeen(*trov, "AutoDB");
    EXPECT_EQ(labels["lblStatus"], kClusterStatus);
    for (const char* none : {"lblGotKnownPhases", "lblKnownPhaseLoc", "lblNumLoaded", "Label2", "lblNumLeft"})
        EXPECT_EQ(labels.count(none), 0u) << none << " shows: " << labels[none];
    // A caption shows only with the location it names.
    for (const auto& [caption, location] : {std::pair<const char*, const char*>{"Label5", "lblFileLoc"}, {"Label10", "lblOutputLoc"}})
        EXPECT_EQ(labels.count(caption), labels.count(location)) << caption << " shows: " << labels[caption];
    // The table it works on and the folder its results go to.
    EXPECT_TRUE(labels["lblFileLoc"].ends_with("table.dat")) << "data: " << labels["lblFileLoc"];
    EXPECT_TRUE(labels["lblOutputLoc"].ends_with("dTROV_output") || labels["lblOutputLoc"].ends_with("dTROV_output/"))
        << "output: " << labels["lblOutputLoc"];
    EXPECT_TRUE(PointSeen(*trov, "button", "AutoDB", "cmdQuit")) << trov->WindowLog();
    Picture("run_window", display_.get());
    EXPECT_TRUE(trov->End(60)) << trov->Err();
}

// Exit Auto Mode while the cluster program works, by each road the run window offers: its button,
// Esc, and its own close box; "Yes" to the question each asks. The cluster program is stopped at
// once, no results window opens, and the run log ends with the exit.
TEST_P(TableRun, ExitAutoModeEndsTheRunAndItsClusterProgram) {
    auto waitFor = [&](const std::function<bool()>& done, double seconds) {
        const auto until = HangGuardUntil(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    struct Road {
        const char* name;
        std::function<bool(Process&)> take;
    };
    const std::vector<Road> roads{
        {"button", [&](Process& trov) {
             const auto quit = PointSeen(trov, "button", "AutoDB", "cmdQuit");
             return quit && display_->Click(quit->first, quit->second);
         }},
        {"escape", [&](Process& trov) { return display_->Keys(trov.pid(), "dTROV", "Escape"); }},
        // The close box stands at the right end of the window frame's title bar.
        {"close_box", [&](Process& trov) {
             const auto frame = RectSeen(trov, "place", "AutoDB");
             return frame && display_->Click(frame->x + frame->width - 12, frame->y + 12);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const fs::path output = Work() / "dTROV_output";
        fs::remove_all(output);
        // Rows enough that the cluster program works for seconds after the exit is asked for.
        auto trov = StartRun(3500, "message Yes\n", road.name);
        ASSERT_TRUE(WaitForStatus(*trov, kClusterStatus, 60)) << trov->Err() << trov->WindowLog();
        // The status comes a moment before the program starts.
        ASSERT_TRUE(waitFor([&] { return ChildRunning(trov->pid(), "dTROVv2"); }, 10));
        ASSERT_TRUE(road.take(*trov)) << trov->WindowLog();
        EXPECT_TRUE(waitFor([&] { return Contains(trov->WindowLog(), "hidden trov::app::AutoDB"); }, 20)) << trov->Err();
        ASSERT_TRUE(waitFor([&] { return !ChildRunning(trov->pid(), "dTROVv2"); }, 60));
        // Stopped at its work, not left to run on: it wrote no result.
        EXPECT_FALSE(ClusterResultWritten(output)) << "the cluster program ran on after the exit";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(Contains(trov->WindowLog(), "shown trov::app::dbDisplay2")) << "a results window opened";
        EXPECT_TRUE(Contains(trov->Err(), "(message: dTROV: Are you sure you want to exit automatic mode?")) << trov->Err();
        Picture(std::string("after_exit_") + road.name, display_.get());
        const std::string log = ReadFile(output / "TROVlog.txt");
        std::string last;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
        EXPECT_EQ(last.rfind("Exit command received - returning to Manual mode at ", 0), 0u) << log;
        EXPECT_FALSE(Contains(ReadFile(output / "errorlog.txt"), "Error during")) << ReadFile(output / "errorlog.txt");
        // The program stays, its main window shown.
        EXPECT_FALSE(trov->Ended());
        EXPECT_TRUE(trov->Shown("MDIMain"));
        EXPECT_TRUE(trov->End()) << trov->Err();
    }
}

// The window manager's close box on the main window while the cluster program works: the run
// ends at once as Exit Auto Mode ends it, without its question, nothing starts again, and the
// program ends.
TEST_P(TableRun, ClosingTheMainWindowEndsTheRunAtOnceAndStartsNothing) {
#ifndef TROV_E2E_HAVE_XCB
    GTEST_SKIP() << "no xcb to send the close box's request";
#endif
    // Rows enough that the cluster program works for seconds.
    auto trov = StartRun(3500, "");
    ASSERT_TRUE(WaitForStatus(*trov, kClusterStatus, 60)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(WaitUntil([&] { return ChildRunning(trov->pid(), "dTROVv2"); }, 10));
    // No second cluster program while the program ends. On a busy machine a request may not reach
    // the window while the run works; as a user whose click did nothing, the test clicks again
    // while the cluster program still works. The limit only guards against a hang.
    bool startedAgain = false;
    bool gone = false;
    int clicks = 0;
    auto clicked = std::chrono::steady_clock::time_point{};
    for (const auto until = HangGuardUntil(60); !trov->Ended() && std::chrono::steady_clock::now() < until;) {
        const bool running = ChildRunning(trov->pid(), "dTROVv2");
        if (gone && running) startedAgain = true;
        if (!running) gone = true;
        if (running && !gone && std::chrono::steady_clock::now() - clicked > std::chrono::seconds(2) &&
            display_->CloseBox(trov->pid(), "dTROV")) {
            clicked = std::chrono::steady_clock::now();
            ++clicks;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(clicks, 0) << "no close box was found\n" << trov->WindowLog();
    ASSERT_TRUE(trov->Ended()) << "the program did not end (" << clicks << " requests)\n" << trov->Err();
    // At once: the cluster program was stopped at its work, not waited for: it wrote no result.
    EXPECT_FALSE(ClusterResultWritten(Work() / "dTROV_output")) << "the program waited for the run";
    EXPECT_FALSE(startedAgain) << "the cluster program started again";
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
    EXPECT_FALSE(Contains(trov->WindowLog(), "shown trov::app::dbDisplay2")) << "a results window opened";
    EXPECT_FALSE(Contains(trov->Err(), "exit automatic mode")) << trov->Err();  // closing asks nothing
    const std::string log = ReadFile(Work() / "dTROV_output" / "TROVlog.txt");
    std::size_t started = 0;
    for (std::size_t at = log.find("Starting cluster analysis"); at != std::string::npos;
         at = log.find("Starting cluster analysis", at + 1))
        ++started;
    EXPECT_EQ(started, 1u) << log;
    EXPECT_TRUE(Contains(log, "Exit command received - returning to Manual mode at ")) << log;
}

// "Match Now" in a table run: a table run waits for no patterns, so there is no wait to end and
// nothing is offered: the button is off, clicking it or Enter asks nothing and writes nothing,
// and the run goes on to its results.
TEST_P(TableRun, MatchNowIsNotOfferedInATableRun) {
    auto trov = StartRun(2000, "");
    ASSERT_TRUE(WaitForStatus(*trov, kClusterStatus, 60)) << trov->Err() << trov->WindowLog();
    const auto matchNow = PointSeen(*trov, "button", "AutoDB", "cmdMatchNow");
    ASSERT_TRUE(matchNow) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(matchNow->first, matchNow->second));
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "Return"));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    EXPECT_FALSE(Contains(trov->Err(), "Are you sure you want to stop waiting for more patterns?")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // nothing was asked
    const std::string log = ReadFile(Work() / "dTROV_output" / "TROVlog.txt");
    EXPECT_FALSE(Contains(log, "Manual override at ")) << log;
    EXPECT_TRUE(trov->End()) << trov->Err();
}

// "Preferences" clicked while the cluster program works, "Yes" to its question, the options
// closed: the line it writes stays in the run log, after what the cluster program wrote there,
// once the results show.
TEST_P(TableRun, ALineWrittenWhileTheClusterProgramWorksStaysInTheRunLog) {
    auto trov = StartRun(2000, "message Yes\n");
    ASSERT_TRUE(WaitForStatus(*trov, kClusterStatus, 60)) << trov->Err() << trov->WindowLog();
    const auto until = HangGuardUntil(10);
    while (!ChildRunning(trov->pid(), "dTROVv2") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(ChildRunning(trov->pid(), "dTROVv2"));
    const auto preferences = PointSeen(*trov, "button", "AutoDB", "CmdPrefs");
    ASSERT_TRUE(preferences) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(preferences->first, preferences->second));
    ASSERT_TRUE(display_->Keys(trov->pid(), "Options", "Escape")) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(Contains(trov->Err(), "(message: dTROV: Are you sure you want to change settings?")) << trov->Err();
    const std::string log = ReadFile(Work() / "dTROV_output" / "TROVlog.txt");
    const auto clustered = log.find("Dendrogram generation");
    const auto override = log.find("User changed program preferences at ");
    ASSERT_NE(override, std::string::npos) << "the line was lost:\n" << log;
    ASSERT_NE(clustered, std::string::npos) << log;
    EXPECT_GT(override, clustered) << log;
    EXPECT_TRUE(trov->End()) << trov->Err();
}

// Where windows open: the main window and its dialogs centred on the screen; the log window and
// a view in a window of its own over the document area, below the menus, each in its own place;
// and the log window closes from its own menu.
TEST_P(TableRun, DialogsAreCentredAndDetachedWindowsOpenOverTheDocumentArea) {
    auto trov = StartRun(30, "");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(trov->Look());
    const ScreenRect screen{0, 0, 1280, 1024};
    auto centred = [&](const ScreenRect& r) {
        return std::abs(r.x + r.width / 2 - screen.width / 2) <= 2 && std::abs(r.y + r.height / 2 - screen.height / 2) <= 2;
    };
    auto onScreen = [&](const ScreenRect& r) {
        return r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.width && r.y + r.height <= screen.height;
    };
    const auto main = RectSeen(*trov, "place", "MDIMain"), area = RectSeen(*trov, "area", "MDIMain");
    ASSERT_TRUE(main && area) << trov->WindowLog();
    EXPECT_TRUE(centred(*main)) << main->x << "," << main->y;

    ChooseMenu(*trov, "MDIMain", "Help", "About dTROV");
    ASSERT_TRUE(trov->WaitForWindow("frmAbout", 10)) << trov->WindowLog();
    ASSERT_TRUE(trov->Look());
    Picture("about", display_.get());
    const auto about = RectSeen(*trov, "place", "frmAbout");
    ASSERT_TRUE(about);
    EXPECT_TRUE(centred(*about)) << "the About dialog stands at " << about->x << "," << about->y;
    const auto ok = PointSeen(*trov, "button", "frmAbout", "cmdOK");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(display_->Click(ok->first, ok->second));

    ChooseMenu(*trov, "MDIMain", "Window", "View Error Log");
    ASSERT_TRUE(trov->WaitForWindow("frmLogFile", 10)) << trov->WindowLog();
    ChooseMenu(*trov, "MDIMain", "Display", "Show Current Display in New Window");
    ASSERT_TRUE(trov->WaitForWindow("mDisplayPane", 10)) << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(trov->Look());
    Picture("detached", display_.get());
    const auto log = RectSeen(*trov, "place", "frmLogFile"), pane = RectSeen(*trov, "place", "mDisplayPane");
    ASSERT_TRUE(log && pane) << trov->WindowLog();
    for (const auto& [name, r] : {std::pair<const char*, ScreenRect>{"Log File", *log}, {"detached view", *pane}}) {
        SCOPED_TRACE(name);
        EXPECT_GE(r.y, area->y) << "over the main window's menus";
        EXPECT_GE(r.x, area->x);
        EXPECT_TRUE(onScreen(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    EXPECT_FALSE(log->x == pane->x && log->y == pane->y) << "the two windows stand on each other";

    // The log window closes from its own File menu.
    ChooseMenu(*trov, "frmLogFile", "File", "Close");
    EXPECT_TRUE(Contains(trov->WindowLog(), "hidden trov::app::frmLogFile")) << trov->WindowLog();
    EXPECT_TRUE(trov->Shown("dbDisplay2"));
    EXPECT_TRUE(trov->End()) << trov->Err();
}

// F1 ("Show Selected Fragments in 3D Viewer...") in the results of the table run: a table run has
// no fragments, and the key says so at once, asking for no coordinates file.
TEST_P(TableRun, F1OnATableRunSaysItHasNoFragmentsToShow) {
    auto trov = StartRun(30, "message OK\n");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(Contains(trov->Err(), "(message: ")) << trov->Err();
    // The Dendrogram tab, where fragments are picked and the key is offered.
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const auto tab = trov->TabAt("dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_TRUE(tab) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(tab->first, tab->second));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "F1")) << trov->Err();
    EXPECT_TRUE(WaitUntil([&] { return Contains(trov->Err(), "(message: ") || Contains(trov->Err(), "(file: "); }, 20))
        << trov->Err();
    Picture("told", display_.get());
    EXPECT_TRUE(Contains(trov->Err(), "(message: dTROV: Sorry, this run has no fragments to show: it clustered the rows "
                                      "of a numeric table, not the fragments of a ConQuest search (COR and FGD files)."))
        << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Select COR file")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // nothing else was asked
    EXPECT_FALSE(trov->Shown("frmFragmentViewer"));
    EXPECT_TRUE(trov->Shown("dbDisplay2"));
    EXPECT_TRUE(trov->End()) << trov->Err();
}

// After a start on a numeric table, Run On... a 12 x 12 correlation matrix chosen with File... as
// "Correlation Matrix", and so in the numeric data options. Run On... again on the matrix the
// dialog remembers, OK alone, into a new folder and then into the same one with Yes to the
// warning: each time the numeric data options come up offering the matrix as the first run took
// it, and each run clusters the matrix's twelve samples.
TEST_P(RunOnMatrix, ARememberedMatrixRunsAgainAsTheFirstTimeDid) {
    const fs::path first = Work() / "out_first", again = Work() / "out_again";
    fs::create_directories(first);
    fs::create_directories(again);
    auto trov = StartOnTheTableAndCloseItsResults("file:3 " + matrix_.string() + "\nfolder " + first.string() +
                                                  "\nfolder " + again.string() + "\nfolder " + again.string() +
                                                  "\nmessage Yes\n");
    ASSERT_FALSE(HasFailure());
    // File..., Folder..., OK; "Correlation Matrix (raw n by n matrix)" in the options, then OK.
    ASSERT_TRUE(RunTheMatrix(*trov, "Tab Tab space Tab space Tab Return", "Down space Return")) << trov->WindowLog();
    ExpectTheMatrixRun(first);
    const std::string membership = ReadFile(first / "membership.dat"), tree = ReadFile(first / "dendrogram.dat");
    for (const char* time : {"into a new folder", "into the same folder"}) {
        SCOPED_TRACE(time);
        CloseResults(*trov);
        ExpectTheTwelveNamesShown(*trov);
        // Folder... and OK: the input is the one the dialog remembers; OK alone in the options.
        EXPECT_TRUE(RunTheMatrix(*trov, "Tab Tab Tab space Tab Return", "Return")) << "no numeric data options";
        Picture("again", display_.get());
        ExpectTheMatrixRun(again);
        EXPECT_EQ(ReadFile(again / "membership.dat"), membership);
        EXPECT_EQ(ReadFile(again / "dendrogram.dat"), tree);
    }
    CloseResults(*trov);
    ExpectTheTwelveNamesShown(*trov);
    ExpectTheMatrixRun(first);
    EXPECT_TRUE(Contains(trov->Err(), "These will be deleted if you continue.")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// Run On... of the matrix, then of the same matrix saved with a UTF-8 byte-order mark (before,
// refused as not square when its lines begin with a blank, else failed in the cluster program):
// both run as "Correlation Matrix", the run's copy holds no mark, and the samples' groups are the
// plain matrix's.
TEST_P(RunOnMatrix, AMatrixWithAByteOrderMarkRunsAsThePlainMatrix) {
    const fs::path marked = Work() / "matrices" / "marked.txt", plain = Work() / "out_plain", out = Work() / "out_marked";
    WriteFile(marked, "\xEF\xBB\xBF" + ReadFile(matrix_));
    fs::create_directories(plain);
    fs::create_directories(out);
    auto trov = StartOnTheTableAndCloseItsResults("file:3 " + matrix_.string() + "\nfolder " + plain.string() +
                                                  "\nfile:3 " + marked.string() + "\nfolder " + out.string() + "\n");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(RunTheMatrix(*trov, "Tab Tab space Tab space Tab Return", "Down space Return")) << trov->WindowLog();
    ExpectTheMatrixRun(plain);
    CloseResults(*trov);
    EXPECT_TRUE(RunTheMatrix(*trov, "Tab Tab space Tab space Tab Return", "Down space Return")) << trov->WindowLog();
    ExpectTheMatrixRun(out);
    EXPECT_EQ(ReadFile(out / "membership.dat"), ReadFile(plain / "membership.dat"));
    EXPECT_FALSE(Contains(trov->Err(), "is not square")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_TRUE(trov->End());
}

// Run On... of the matrix, then of the same matrix written with D exponents ("9.1260D-01"), as
// the cluster programs read them: the results grid shows the same values for both (before, every
// value so written was shown as 0.000).
TEST_P(RunOnMatrix, AMatrixWithDExponentsShowsItsValuesInTheGrid) {
    const fs::path exponents = Work() / "matrices" / "exponents.txt", plain = Work() / "out_plain",
                   out = Work() / "out_exponents";
    std::string written;
    std::istringstream lines(ReadFile(matrix_));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream items(line);
        std::string row;
        for (double value; items >> value;) {
            char text[32];
            std::snprintf(text, sizeof text, "%.4E", value);
            std::string item = text;
            item[item.find('E')] = row.size() % 2 ? 'D' : 'd';
            row += (row.empty() ? "" : " ") + item;
        }
        written += row + "\n";
    }
    WriteFile(exponents, written);
    fs::create_directories(plain);
    fs::create_directories(out);
    auto trov = StartOnTheTableAndCloseItsResults("file:3 " + matrix_.string() + "\nfolder " + plain.string() +
                                                  "\nfile:3 " + exponents.string() + "\nfolder " + out.string() + "\n");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(RunTheMatrix(*trov, "Tab Tab space Tab space Tab Return", "Down space Return")) << trov->WindowLog();
    CloseResults(*trov);
    const std::vector<std::string> shownPlain = trov->HeldText("dbDisplay2", "grdResults.rows");
    EXPECT_TRUE(RunTheMatrix(*trov, "Tab Tab space Tab space Tab Return", "Down space Return")) << trov->WindowLog();
    EXPECT_EQ(ReadFile(out / "membership.dat"), ReadFile(plain / "membership.dat"));
    CloseResults(*trov);
    const std::vector<std::string> shown = trov->HeldText("dbDisplay2", "grdResults.rows");
    ASSERT_EQ(shownPlain.size(), kTwelveNames.size()) << trov->WindowLog();
    EXPECT_TRUE(shownPlain.front().starts_with("1.000 0.9")) << shownPlain.front();
    EXPECT_EQ(shown, shownPlain) << trov->WindowLog();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... offers each file chosen as what it reads as, whatever
// filter the file dialog showed, and OK as offered runs it: the tab table saved as "T.csv" chosen
// under "All Files" and the same table as ".dat" typed under the dialog's own filter run as tables,
// the correlation matrix chosen under "Raw Numeric Data" as a matrix (before, both tables were
// offered as matrices and refused, "column 1 holds labels", and the matrix ran as a table). A
// refusal of either kind names the other choice: the table taken as "Correlation Matrix" names
// "Raw Numeric Data", and a square matrix with a cell that is no number, kept as raw numeric data,
// names "Correlation Matrix".
TEST_P(RunOnMatrix, EachFileIsOfferedAsWhatItReadsAsAndARefusalNamesTheOtherChoice) {
    const fs::path data = Work() / "data";
    WriteFile(data / "T.csv", ReadFile(Work() / "families.dat"));
    WriteFile(data / "typed.dat", ReadFile(Work() / "families.dat"));
    // The matrix with its fifth value on line 3 left out as "NA".
    std::string damaged;
    int line = 0;
    for (const std::string& text : Lines(ReadFile(matrix_))) {
        std::istringstream items(text);
        std::vector<std::string> values{std::istream_iterator<std::string>(items), {}};
        if (++line == 3) values.at(4) = "NA";
        std::string row;
        for (const std::string& value : values) row += (row.empty() ? "" : " ") + value;
        damaged += row + "\n";
    }
    WriteFile(data / "damaged.txt", damaged);
    struct Case {
        std::string name, answer;
        std::vector<std::string> clicks;
        std::string refusal;  // empty: it runs
    };
    const std::vector<Case> cases{
        {"csv", "file:1 " + (data / "T.csv").string(), {}, ""},
        {"typed", "file " + (data / "typed.dat").string(), {}, ""},
        {"matrix", "file:2 " + matrix_.string(), {}, ""},
        {"csv_as_matrix", "file:1 " + (data / "T.csv").string(), {"Option2"},
         "Sorry, the correlation matrix T.csv cannot be clustered: line 1 holds labels"},
        {"damaged", "file:3 " + (data / "damaged.txt").string(), {},
         "Sorry, " + (data / "damaged.txt").string() + " cannot be clustered: line 3 holds \"NA\""},
    };
    const std::string tableAdvice = "\r\nIf T.csv is a table of raw values (one line for each object: its label, then "
                                    "its values), choose \"Raw Numeric Data\" in the numeric data options.";
    const std::string matrixAdvice = "\r\ndamaged.txt is laid out as a square matrix, as many lines as values on each: "
                                     "if it is a correlation matrix, choose \"Correlation Matrix\" in the numeric "
                                     "data options.";
    std::string answers;
    for (const Case& c : cases) {
        fs::create_directories(Work() / ("out_" + c.name));
        answers += c.answer + "\nfolder " + (Work() / ("out_" + c.name)).string() + "\n" +
                   (c.refusal.empty() ? "" : "message OK\n");
    }
    auto trov = StartOnTheTableAndCloseItsResults(answers);
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = Work() / ("out_" + c.name);
        ASSERT_NO_FATAL_FAILURE(RunOnClicking(*trov, c.clicks));
        if (!c.refusal.empty()) {
            const std::string err = trov->Err();
            const std::size_t at = err.find("(message: dTROV: " + c.refusal);
            ASSERT_NE(at, std::string::npos) << err;
            const std::string told = err.substr(at, err.find(")\n", at) - at);
            EXPECT_TRUE(Contains(told, c.name == "damaged" ? matrixAdvice : tableAdvice)) << told;
            EXPECT_TRUE(Contains(ReadFile(output / "errorlog.txt"), c.name == "damaged" ? matrixAdvice : tableAdvice))
                << ReadFile(output / "errorlog.txt");
            for (const char* file : {"clustering.dat", "membership.dat"})
                EXPECT_FALSE(fs::exists(output / file)) << file;
            continue;
        }
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
        if (c.name == "matrix") {
            ExpectTheMatrixRun(output);
        } else {
            EXPECT_TRUE(Contains(ReadFile(output / "TROVlog.txt"), "Output generated from raw numeric data."));
            const auto mine = Membership(output);
            EXPECT_EQ(mine.size(), 30u) << trov->Err() << ReadFile(output / "errorlog.txt");
            EXPECT_EQ(Partition(mine), Partition(Membership(kRoad / "numeric" / "output")));
        }
        CloseResults(*trov);
    }
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... of R's matrices of mtcars chosen under "Raw Numeric
// Data": the labelled correlations are offered as "Correlation Matrix" and run as one, R's numbers
// alone in the run's matrix and its variables naming the objects in the results window (before,
// offered as raw numeric data and clustered as a table); the distances, taken as offered and as
// "Correlation Matrix", are refused saying that the file is a distance matrix (before, run as a
// table whose first line names the columns), and nothing is clustered.
TEST_P(RunOnMatrix, RsMatricesAreOfferedAndTakenAsWhatTheyHold) {
    if (!HaveR()) GTEST_SKIP() << "no R";
    const fs::path r = Work() / "r";
    ASSERT_TRUE(WriteMtcarsMatrices(r));
    struct Case {
        std::string name, file;
        std::vector<std::string> clicks;
        std::string refusal;  // empty: it runs
    };
    const std::string distance = "is a distance matrix of 11 objects (0 on its diagonal, symmetric)";
    const std::vector<Case> cases{
        {"cor", "cor_r.tsv", {}, ""},
        {"dist", "dist_r.tsv", {}, "Sorry, " + (r / "dist_r.tsv").string() + " " + distance},
        {"dist_as_matrix", "dist_r.tsv", {"Option2"},
         "Sorry, the correlation matrix dist_r.tsv cannot be clustered: it " + distance},
    };
    std::string answers;
    for (const Case& c : cases) {
        fs::create_directories(Work() / ("out_" + c.name));
        answers += "file:2 " + (r / c.file).string() + "\nfolder " + (Work() / ("out_" + c.name)).string() + "\n" +
                   (c.refusal.empty() ? "" : "message OK\n");
    }
    auto trov = StartOnTheTableAndCloseItsResults(answers);
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = Work() / ("out_" + c.name);
        ASSERT_NO_FATAL_FAILURE(RunOnClicking(*trov, c.clicks));
        if (!c.refusal.empty()) {
            EXPECT_TRUE(Contains(trov->Err(), "(message: dTROV: " + c.refusal)) << trov->Err();
            EXPECT_TRUE(Contains(ReadFile(output / "errorlog.txt"), c.refusal)) << ReadFile(output / "errorlog.txt");
            for (const char* file : {"generate_matrix.dat", "clustering.dat", "membership.dat"})
                EXPECT_FALSE(fs::exists(output / file)) << file;
            continue;
        }
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
        EXPECT_TRUE(Contains(ReadFile(output / "TROVlog.txt"), "Output generated directly from correlation matrix."));
        EXPECT_EQ(Lines(ReadFile(output / "labels.dat")).size(), 11u);
        EXPECT_EQ(NonEmptyLines(output / "membership.dat"), 11);
        // R's numbers alone, row by row.
        const std::vector<std::string> mine = Lines(ReadFile(output / "correlations.txt"));
        const std::vector<std::string> rs = Lines(ReadFile(r / "cor_numbers.txt"));
        ASSERT_EQ(mine.size(), rs.size());
        for (std::size_t k = 0; k < rs.size(); ++k) {
            std::istringstream a(mine[k]), b(rs[k]);
            std::vector<std::string> x{std::istream_iterator<std::string>(a), {}}, y{std::istream_iterator<std::string>(b), {}};
            EXPECT_EQ(x, y) << k;
        }
        CloseResults(*trov);
        EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), MtcarsVariables()) << trov->WindowLog();
    }
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// After a start on a numeric table, Run On... with "First line of data file consists of weights"
// ticked: a weights line of fewer or more weights than the rows hold values is refused before
// anything runs, naming both counts, as on the control file's road (before, 3 weights over 4
// columns ended "Error during cluster analysis", and 5 ran with the fifth dropped without a word);
// so is the damaged table of two weights over three columns. One weight for each column runs, and
// the cluster program weighs the columns by them.
TEST_P(RunOnWeights, AWeightsLineThatDoesNotWeighEveryColumnIsRefusedNamingTheCounts) {
    const fs::path table = kRoad / "numeric" / "families.dat";
    const fs::path fuzz = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    if (!fs::exists(table) || !fs::exists(fuzz / "table-weights-short.dat"))
        GTEST_SKIP() << "no table or damaged files";
    fs::copy_file(table, Work() / "families.dat");
    const std::string rows = "Name\tW1\tW2\tW3\tW4\nA01\t1.0\t2.0\t3.0\t4.0\nA02\t1.1\t2.1\t3.1\t4.1\n"
                             "A03\t0.9\t2.2\t2.9\t4.2\nB01\t5.0\t6.0\t7.0\t8.0\nB02\t5.1\t6.1\t7.1\t8.1\n"
                             "B03\t4.9\t5.8\t7.2\t7.9\n";
    struct Case {
        std::string name, text, said;  // said empty: it runs
    };
    const std::vector<Case> cases{
        {"three", "1\t1\t1\n" + rows, "line 1, the weights line, holds 3 weights where line 3 holds 4 values."},
        {"five", "1\t1\t1\t1\t1\n" + rows, "line 1, the weights line, holds 5 weights where line 3 holds 4 values."},
        // Its line 2, a row like the others, is a row (before, the setting "Data file contains
        // variable column names" made it the names row).
        {"short", ReadFile(fuzz / "table-weights-short.dat"),
         "line 1, the weights line, holds 2 weights where line 2 holds 3 values."},
        {"four", "1\t1\t1\t2\n" + rows, ""},
    };
    std::string answers;
    for (const Case& c : cases) {
        WriteFile(Work() / "data" / (c.name + ".dat"), c.text);
        fs::create_directories(Work() / ("out_" + c.name));
        answers += "file:2 " + (Work() / "data" / (c.name + ".dat")).string() + "\nfolder " +
                   (Work() / ("out_" + c.name)).string() + "\n" + (c.said.empty() ? "" : "message OK\n");
    }
    auto trov = StartOnTheTableAndCloseItsResults(answers);
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = Work() / ("out_" + c.name);
        ASSERT_NO_FATAL_FAILURE(RunOnClicking(*trov, {"chkHaveWeights"}));
        if (c.said.empty()) {
            ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
            const std::string log = ReadFile(output / "TROVlog.txt");
            EXPECT_TRUE(Contains(log, "line 1 holds the column weights; line 2 names the columns; 6 rows of 4 values "
                                      "read (lines 3 to 8).")) << log;
            EXPECT_TRUE(Contains(log, "Individual weights are assigned to columns as follows:\n 0.2 0.2 0.2 0.4"))
                << log;
            EXPECT_EQ(Membership(output).size(), 6u) << ReadFile(output / "errorlog.txt");
            continue;
        }
        const std::string refusal = "Sorry, " + (Work() / "data" / (c.name + ".dat")).string() +
                                    " cannot be clustered: " + c.said +
                                    "\r\nWith the setting \"First line of data file consists of weights\"";
        EXPECT_TRUE(Contains(trov->Err(), "(message: dTROV: " + refusal)) << trov->Err();
        EXPECT_TRUE(Contains(ReadFile(output / "errorlog.txt"), refusal)) << ReadFile(output / "errorlog.txt");
        for (const char* file : {"generate_matrix.dat", "clustering.dat", "membership.dat"})
            EXPECT_FALSE(fs::exists(output / file)) << file;
    }
    const std::string err = trov->Err();
    EXPECT_FALSE(Contains(err, "Error during cluster analysis")) << err;
    EXPECT_FALSE(Contains(err, "Error: ")) << err;  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// Tools > "Re-Run Analysis On Selected Samples..." in the results of a correlation-matrix run:
// such a run has no rows of data to take the selection's from, and the command says so at once,
// before it asks anything; the results stay and nothing runs.
TEST_P(RunOnMatrix, ACorrelationMatrixRunSaysWhyItIsNotReRunOnASelection) {
    const fs::path output = Work() / "out";
    fs::create_directories(output);
    auto trov = StartOnTheTableAndCloseItsResults("file:3 " + matrix_.string() + "\nfolder " + output.string() +
                                                  "\nmessage OK\n");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(RunTheMatrix(*trov, "Tab Tab space Tab space Tab Return", "Down space Return"));
    const std::size_t ended = RunsEnded(*trov);
    ASSERT_FALSE(Contains(trov->Err(), "(message: ")) << trov->Err();
    // The results window's menus stand in the main window's menu bar.
    ChooseMenu(*trov, "MDIMain", "Tools", "Re-Run Analysis On Selected Samples...");
    ASSERT_FALSE(HasFatalFailure());
    const std::string told = "(message: dTROV: Sorry, a run on a correlation matrix cannot be re-run on selected "
                             "samples: the re-run clusters the selected samples' rows of raw data "
                             "(generate_matrix.dat), and this run has only their correlations.";
    auto saidSomething = [&] { return Contains(trov->Err(), "(message: "); };
    // Before, it asked whether to re-run; answered here with "Use Default".
    const bool asked = WaitUntil([&] { return saidSomething() || trov->Shown("frmZTcrystOverride"); }, 20) &&
                       trov->Shown("frmZTcrystOverride");
    EXPECT_FALSE(asked) << "the command asked before saying why it cannot run";
    if (asked && trov->Look()) {
        if (const auto useDefault = PointSeen(*trov, "button", "frmZTcrystOverride", "cmdCryst"))
            display_->Click(useDefault->first, useDefault->second);
    }
    EXPECT_TRUE(WaitUntil(saidSomething, 20)) << trov->Err();
    Picture("told", display_.get());
    EXPECT_TRUE(Contains(trov->Err(), told)) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Unable to re-run the analysis")) << trov->Err();
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();
    EXPECT_FALSE(fs::exists(output / "Rerun_SelectedSamples"));
    EXPECT_EQ(RunsEnded(*trov), ended);
    EXPECT_TRUE(trov->Shown("dbDisplay2"));
    EXPECT_TRUE(trov->End());
}

// Each view keeps its own selection: four leaves picked in the dendrogram, the View Logfile tab,
// back to the Dendrogram tab; two more leaves Ctrl+clicked there, and Tools > Re-Run Analysis On
// Selected Samples... > Use Default takes all six.
TEST_P(TableRun, PicksInTheDendrogramOutlastAVisitToTheLogTab) {
    auto trov = StartRun(24, "");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto pick = [&](const std::vector<std::string>& leaves, bool first) {
        ASSERT_TRUE(trov->Look()) << trov->Err();
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const auto at = trov->EntryAt("dbDisplay2", "frmDendro.items", leaves[i]);
            ASSERT_TRUE(at) << "no leaf " << leaves[i] << "\n" << trov->WindowLog();
            ASSERT_TRUE(display_->Click(at->first, at->second, !(first && i == 0)));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    };
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_NO_FATAL_FAILURE(pick({"R0001", "R0002", "R0003", "R0004"}, true));
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "View Logfile");
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_NO_FATAL_FAILURE(pick({"R0005", "R0006"}, false));
    Picture("six_picked", display_.get());
    ChooseMenu(*trov, "MDIMain", "Tools", "Re-Run Analysis On Selected Samples...");
    ASSERT_TRUE(trov->WaitForWindow("frmZTcrystOverride", 10)) << trov->WindowLog();
    ASSERT_TRUE(trov->Look());
    const auto useDefault = trov->SeenPoint("button", "frmZTcrystOverride", "cmdCryst");
    ASSERT_TRUE(useDefault) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(useDefault->first, useDefault->second));
    const fs::path selected = Work() / "dTROV_output" / "SelectedSamples.dat";
    const auto until = HangGuardUntil(20);
    while (!fs::exists(selected) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> rows;
    for (const std::string& line : Lines(ReadFile(selected)))
        if (line.rfind("R0", 0) == 0) rows.push_back(line.substr(0, 5));
    EXPECT_EQ(rows, (std::vector<std::string>{"R0001", "R0002", "R0003", "R0004", "R0005", "R0006"}))
        << ReadFile(selected);
    EXPECT_TRUE(trov->End()) << trov->Err();
}

// The table run's results: the Dendrogram tab, Tools > Set Cut-Level To... 0.5, then the Cell
// Display tab, "Yes" to "Save changes to dendrogram?". The run log records the change with the
// group listing, and every line the window added to it ends in CR LF, the blank lines between
// the groups too (they ended in a line feed alone).
TEST_P(TableRun, TheGroupListingAddedToTheRunLogEndsEveryLineInCrLf) {
    auto trov = StartRun(30, "input 0.5\nmessage Yes\n");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    const fs::path log = Work() / "dTROV_output" / "TROVlog.txt";
    const std::size_t before = ReadFile(log).size();
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ChooseMenu(*trov, "MDIMain", "Tools", "Set Cut-Level To...");  // the results window's menus
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Cell Display");
    const auto until = HangGuardUntil(20);
    while (!Contains(ReadFile(log), "User manually changed dendrogram at ") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(trov->End()) << trov->Err();
    const std::string err = trov->Err();
    EXPECT_TRUE(Contains(err, "Save changes to dendrogram?")) << err;
    EXPECT_FALSE(Contains(err, "Error: ")) << err;  // each question had its answer
    const std::string added = ReadFile(log).substr(before);
    ASSERT_TRUE(Contains(added, "User manually changed dendrogram at ")) << added;
    ASSERT_TRUE(Contains(added, "The current clusters at cut-level 0.500:")) << added;
    ASSERT_TRUE(Contains(added, "Group B (")) << added;
    for (std::size_t at = added.find('\n'); at != std::string::npos; at = added.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && added[at - 1] == '\r') << "a line ending in a line feed alone at byte " << at << ":\n"
                                                     << added.substr(at > 80 ? at - 80 : 0, 100);
    EXPECT_EQ(added.back(), '\n');
}

// The cut levels of the group listings a text holds ("The current clusters at cut-level 0.113:"),
// in order.
std::vector<std::string> ListedCutLevels(const std::string& text) {
    const std::string head = "The current clusters at cut-level ";
    std::vector<std::string> levels;
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const std::size_t from = at + head.size();
        levels.push_back(text.substr(from, text.find(':', from) - from));
    }
    return levels;
}

// The table run's results: the Dendrogram tab, Tools > Set Cut-Level To... 0.9 (many groups),
// then the Cell Display tab and "No" to "Save changes to dendrogram?". Tools > List Cluster
// Members... then lists the groups the views show, at the tree's own cut, and the run log takes
// that listing (it listed and logged the declined cut, whose groups no view showed).
TEST_P(TableRun, AfterADeclinedCutTheListingIsOfTheCutTheViewsShow) {
    auto trov = StartRun(30, "input 0.9\nmessage No\nmessage OK\n");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    const fs::path log = Work() / "dTROV_output" / "TROVlog.txt";
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_TRUE(WaitUntil([&] { return !ListedCutLevels(ReadFile(log)).empty(); }, 20)) << ReadFile(log);
    const std::string own = ListedCutLevels(ReadFile(log)).back();
    ASSERT_NE(own, "0.900");
    ChooseMenu(*trov, "MDIMain", "Tools", "Set Cut-Level To...");
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Cell Display");
    ASSERT_TRUE(WaitUntil([&] { return Contains(trov->Err(), "Save changes to dendrogram?"); }, 20)) << trov->Err();
    const std::size_t before = trov->Err().size();
    ChooseMenu(*trov, "MDIMain", "Tools", "List Cluster Members...");
    ASSERT_TRUE(WaitUntil([&] { return !ListedCutLevels(trov->Err().substr(before)).empty(); }, 20)) << trov->Err();
    EXPECT_EQ(ListedCutLevels(trov->Err().substr(before)), std::vector<std::string>{own}) << trov->Err();
    EXPECT_EQ(ListedCutLevels(ReadFile(log)).back(), own) << ReadFile(log);
    EXPECT_FALSE(Contains(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End()) << trov->Err();
}

// The listing of many groups (the cut set to 0.99: each of 25 rows a group of its own) shown on
// the screen with real dialogs: its box stays within the screen, the listing in a scrolling area
// (the box ran past the screen's edges, its OK button out of reach).
TEST_P(TableRun, AListingOfManyGroupsStaysWithinTheScreen) {
    WriteFamilies(table_, 25);
    auto trov = Start("trov", {"5", table_.string()}, "home", {}, Screen({{"TROV_PROMPTER", "qt"}}));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ChooseMenu(*trov, "MDIMain", "Tools", "Set Cut-Level To...");
    ASSERT_TRUE(trov->WaitForWindow("QInputDialog", 20)) << trov->WindowLog();
    // The box takes the keyboard with a click on it (its text field has the focus within it).
    ASSERT_TRUE(trov->Look()) << trov->Err();
    const auto box = trov->Saw("place", "QInputDialog");
    ASSERT_FALSE(box.empty()) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(std::stoi(box.front()[0]) + 10, std::stoi(box.front()[1]) + 10));
    ASSERT_TRUE(display_->Xdotool("key --delay 100 ctrl+a 0 period 9 9 Return")) << trov->Err();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ChooseMenu(*trov, "MDIMain", "Tools", "List Cluster Members...");
    ASSERT_TRUE(trov->WaitForWindow("QMessageBox", 20)) << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    Picture("listing", display_.get());
    const auto places = trov->Saw("place", "QMessageBox");
    ASSERT_FALSE(places.empty()) << trov->WindowLog();
    const int y = std::stoi(places.front()[1]), height = std::stoi(places.front()[3]);
    EXPECT_GE(y, 0) << trov->WindowLog();
    EXPECT_LE(y + height, 1024) << "the box runs past the screen\n" << trov->WindowLog();
    EXPECT_TRUE(Contains(LabelsSeen(*trov, "QMessageBox")["qt_msgbox_label"], "The current clusters at cut-level 0.990:"))
        << trov->WindowLog();
    // Asked to end, the program closes the box and asks whether to save the changed cut: No.
    trov->End(2);
    ASSERT_TRUE(WaitUntil([&] { return Contains(trov->WindowLog(), "shown QMessageBox - Dendrogram"); }, 20))
        << trov->WindowLog();
    ASSERT_TRUE(display_->Keys(trov->pid(), "Dendrogram", "Escape")) << trov->Err();
    EXPECT_TRUE(trov->Wait(20)) << trov->Err();
}

// Run On... on the ConQuest result X.fgd, the file and the output folder typed into the file
// dialogs: asked to end (SIGTERM, as a session ending asks) while the symmetry question waits,
// the program ends and the run log says the run stopped there unanswered; it said "User
// instructed no symmetry correction to be performed." after "Exit command received", of a
// question nobody answered.
TEST_P(RunOnWithDialogs, AskedToEndOverTheSymmetryQuestionTheRunLogSaysNobodyAnswered) {
    const fs::path road = kRoad / "carboxylate";
    if (!fs::exists(road / "X.fgd")) GTEST_SKIP() << "no carboxylate road";
    const fs::path search = Work() / "search", out = Work() / "out";
    for (const fs::path& folder : {search, out}) fs::create_directories(folder);
    for (const char* file : {"X.cor", "X.fgd", "X.cqs"}) fs::copy_file(road / file, search / file);
    auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", "qt"}}));
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    for (int tries = 0; tries < 3 && !trov->Shown("dbRunOn"); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        trov->WaitForWindow("dbRunOn", 10);
    }
    ASSERT_TRUE(trov->Shown("dbRunOn")) << trov->Err() << trov->WindowLog();
    // File... and Folder...: each dialog takes the path typed into its name field.
    for (const auto& [keys, path] : {std::pair{"Tab Tab space", search / "X.fgd"}, std::pair{"Tab space", out}}) {
        const std::size_t shown = Lines(trov->WindowLog()).size();
        ASSERT_TRUE(display_->Xdotool(std::string("key --delay 150 ") + keys)) << trov->Err();
        const auto opened = [&] {
            const std::vector<std::string> lines = Lines(trov->WindowLog());
            for (std::size_t k = shown; k < lines.size(); ++k)
                if (lines[k].starts_with("shown QFileDialog ")) return true;
            return false;
        };
        ASSERT_TRUE(WaitUntil(opened, 20)) << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(display_->Xdotool("type --delay 20 '" + path.string() + "'")) << trov->Err();
        ASSERT_TRUE(display_->Xdotool("key --delay 150 Return")) << trov->Err();
        ASSERT_TRUE(WaitUntil([&] { return !trov->Shown("QFileDialog"); }, 20)) << trov->WindowLog();
    }
    // Off Folder... to the check box, whose Return is OK's.
    ASSERT_TRUE(display_->Xdotool("key --delay 150 Tab Return")) << trov->Err();
    ASSERT_TRUE(trov->WaitForWindow("QMessageBox", 60)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    ASSERT_TRUE(Contains(LabelsSeen(*trov, "QMessageBox")["qt_msgbox_label"], "topological symmetry")) << trov->WindowLog();
    Picture("symmetry_question", display_.get());
    EXPECT_TRUE(trov->End(30)) << trov->Err();
    const std::string log = ReadFile(out / "TROVlog.txt");
    const std::size_t exit = log.find("Exit command received");
    ASSERT_NE(exit, std::string::npos) << log;
    EXPECT_FALSE(Contains(log, "User instructed no symmetry correction to be performed.")) << log;
    EXPECT_TRUE(Contains(log.substr(exit), "The program was ended at the symmetry question, which was left unanswered"))
        << log;
}

auto TreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Trees, TrovFive, ::testing::ValuesIn(E2eTrees()), TreeName);
INSTANTIATE_TEST_SUITE_P(Trees, RunArchive, ::testing::ValuesIn(E2eTrees()), TreeName);
INSTANTIATE_TEST_SUITE_P(Trees, RunOn, ::testing::ValuesIn(E2eTrees()), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, RunOnUnanswered, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, RunOnStructures, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, RunOnMatrix, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, RunOnWeights, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Installed, InstalledTree, ::testing::Values("install"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, TwoPrograms, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, TableRun, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, RunOnWithDialogs, ::testing::Values("build"), TreeName);
