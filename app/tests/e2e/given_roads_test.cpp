// What each road does with what it was given: a pattern given as a table, a folder given for a
// table, a file given for a data folder, a data folder of only workbooks or folders, and ConQuest
// searches of too few hits, a blank last line or esds in brackets. Each road runs it or says why
// not and which road takes it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/workbook_files.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace given_roads {

bool Says(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Waits until the condition holds; whether it did before the hang guard.
bool HoldsWithinSeconds(const std::function<bool()>& done, double seconds) {
    const auto until = HangGuardUntil(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

// A measured powder pattern as a diffractometer exports it: 5.00 to 60.00 degrees by 0.02, two
// peaks over a background, with counting noise ("5.00 122", 2751 lines).
std::string PowderScan(int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::string text;
    for (int k = 0; k <= 2750; ++k) {
        const double x = 5 + 0.02 * k;
        const double mean = 120 + 3000 * std::exp(-std::pow((x - 28.44) / 0.07, 2)) +
                            1400 * std::exp(-std::pow((x - 47.30) / 0.09, 2));
        char line[64];
        std::snprintf(line, sizeof line, "%.2f %d\n", x, std::poisson_distribution<int>(mean)(random));
        text += line;
    }
    return text;
}

// Honest tables whose first column rises (row numbers, years, depths down a core), and the
// planted families, each with its two planted groups.
struct HonestTable {
    std::string name, text;
};
std::vector<HonestTable> RisingTables() {
    const double a[] = {12.1, 11.8, 12.4, 12.0, 11.9, 12.2}, b[] = {20.3, 19.7, 20.8, 20.1, 20.5, 19.9};
    auto rows = [&](const std::function<std::string(int)>& label, int values) {
        std::string text;
        for (int k = 0; k < 12; ++k) {
            text += label(k);
            for (int v = 0; v < values; ++v) {
                char cell[32];
                std::snprintf(cell, sizeof cell, "\t%.2f", (k < 6 ? a[k] : b[k - 6]) * (1 + 0.1 * v));
                text += cell;
            }
            text += "\n";
        }
        return text;
    };
    const double depths[] = {0.35, 1.10, 1.42, 2.95, 3.30, 4.71, 5.02, 6.88, 7.10, 8.64, 9.01, 10.7};
    return {
        {"rows.txt", "n\tlength\n" + rows([](int k) { return std::to_string(k + 1); }, 1)},
        {"years.csv", rows([](int k) { return std::to_string(2001 + k); }, 2)},
        {"depths.txt", rows([&](int k) {
             char label[16];
             std::snprintf(label, sizeof label, "%.2f", depths[k]);
             return std::string(label);
         }, 2)},
        {"codes.dat", rows([](int k) { return std::to_string(1001 + k); }, 3)},
    };
}

std::set<std::set<std::string>> Groups(const std::string& out) {
    std::set<std::set<std::string>> groups;
    for (const std::vector<std::string>& g : JobGroups(out)) groups.insert(std::set<std::string>(g.begin(), g.end()));
    return groups;
}

}  // namespace given_roads

namespace {

using namespace given_roads;

class GivenRoads : public E2eTest {};
class GivenRoadsOnScreen : public OwnDisplayTest {
protected:
    std::unique_ptr<Process> StartWithAnswers(const std::string& answers, const std::vector<std::string>& args = {}) {
        const fs::path file = Root() / "answers.txt";
        WriteFile(file, answers);
        auto trov = Start("trov", args, "home", {}, Screen({{"TROV_PROMPTER", file.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
        return trov;
    }
};

const char* const kPatternRoad = "Patterns are clustered by the main job: trov_classify DATA_FOLDER";

// A pattern given as a table ("A_01.xy", x going on by its step beside intensities) is refused on
// the command line's table roads, saying that patterns are clustered by trov_classify DATA_FOLDER,
// before any output folder is made; honest tables whose first column rises are read and cluster
// into their planted groups. (Before, the pattern was clustered as 2751 objects named 5.00, 5.02 ...)
TEST_P(GivenRoads, APatternGivenAsATableIsRefusedNamingTheMainJobAndRisingTablesAreRead) {
    const fs::path data = Work() / "data";
    WriteFile(data / "A_01.xy", PowderScan(1));
    const std::string refusal = "Sorry, " + (data / "A_01.xy").string() +
                                " is a pattern, not a table of raw values: its lines hold x going on by its step "
                                "(5.00 to 60.00 by 0.02, 2751 points)";
    auto fragments = RunToEnd("trov_classify", {"--fragments", (data / "A_01.xy").string(), "--output",
                                                (Work() / "out").string()}, 120);
    EXPECT_EQ(fragments->Status(), 1);
    EXPECT_TRUE(Says(fragments->Err(), refusal)) << fragments->Err();
    EXPECT_TRUE(Says(fragments->Err(), kPatternRoad)) << fragments->Err();
    EXPECT_FALSE(fs::exists(Work() / "out"));

    auto trov = Start("trov", {"5", (data / "A_01.xy").string()});
    EXPECT_TRUE(HoldsWithinSeconds([&] { return Says(trov->Err(), refusal) || trov->Shown("dbDisplay2") ||
                                                 Says(trov->WindowLog(), "hidden trov::app::AutoDB"); }, 120))
        << trov->Err();
    EXPECT_TRUE(trov->End());
    EXPECT_TRUE(Says(trov->Err(), refusal)) << trov->Err();
    EXPECT_TRUE(Says(trov->Err(), kPatternRoad)) << trov->Err();
    EXPECT_FALSE(fs::exists(data / "dTROV_output"));

    const std::set<std::set<std::string>> planted{{"1", "2", "3", "4", "5", "6"}, {"7", "8", "9", "10", "11", "12"}};
    for (const HonestTable& table : RisingTables()) {
        SCOPED_TRACE(table.name);
        const fs::path file = Work() / "tables" / table.name;
        WriteFile(file, table.text);
        auto run = RunToEnd("trov_classify", {"--fragments", file.string()}, 120);
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        EXPECT_FALSE(Says(run->Err(), "is a pattern")) << run->Err();
        EXPECT_EQ(Groups(run->Out()).size(), 2u) << run->Out();
    }
}

// "trov 5 FOLDER" says that a folder was given and which road takes a folder of patterns, and
// leaves nothing beside it. (Before, "Sorry, an error occurred when trying to parse the data and
// cqs files", with a "dTROV_output" folder and its error log left beside the folder.)
TEST_P(GivenRoads, AFolderGivenForATableIsSaidToBeOneAndLeavesNothingBesideIt) {
    const fs::path data = Work() / "patterns";
    WriteFile(data / "A_01.xy", PowderScan(1));
    auto trov = Start("trov", {"5", data.string()});
    const std::string said = "Sorry, " + data.string() + " is a folder, not a table";
    EXPECT_TRUE(HoldsWithinSeconds([&] { return Says(trov->Err(), said) || Says(trov->Err(), "parse the data") ||
                                                 Says(trov->WindowLog(), "hidden trov::app::AutoDB"); }, 60))
        << trov->Err();
    EXPECT_TRUE(trov->End());
    EXPECT_TRUE(Says(trov->Err(), said)) << trov->Err();
    EXPECT_TRUE(Says(trov->Err(), "A folder of pattern files is clustered by the main job: trov_classify DATA_FOLDER"))
        << trov->Err();
    EXPECT_FALSE(Says(trov->Err(), "parse the data and cqs files")) << trov->Err();
    EXPECT_FALSE(fs::exists(Work() / "dTROV_output"));
    EXPECT_FALSE(fs::exists(data / "dTROV_output"));
}

// The main job given a file where it reads a data folder says that a file was given and which
// road takes it, not that "the data folder FILE does not exist".
TEST_P(GivenRoads, AFileGivenForADataFolderIsSaidToBeOneWithTheRoadThatTakesIt) {
    const fs::path data = Work() / "data";
    WriteFile(data / "A_01.xy", PowderScan(1));
    WriteFile(data / "families.dat", "Name\tv1\tv2\nA1\t1\t2\nA2\t1.1\t2.1\nB1\t5\t9\n");
    WriteFile(data / "X.cor", "CARB1   **FRAG**        1\n");
    const struct {
        std::string file, road;
    } cases[] = {
        {"A_01.xy", "A pattern file is clustered with the other pattern files of its folder: trov_classify " +
                        data.string()},
        {"families.dat",
         "A table of raw values is clustered by trov_classify --fragments " + (data / "families.dat").string()},
        {"X.cor", "A ConQuest search result is clustered by trov_classify --fragments " + (data / "X.cor").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto run = RunToEnd("trov_classify", {(data / c.file).string()}, 60);
        EXPECT_EQ(run->Status(), 1);
        EXPECT_TRUE(Says(run->Err(), (data / c.file).string() + " is a file, not a folder")) << run->Err();
        EXPECT_TRUE(Says(run->Err(), c.road)) << run->Err();
        EXPECT_FALSE(Says(run->Err(), "does not exist")) << run->Err();
    }
}

// A data folder holding only workbooks, or only folders, says what it holds and what to give
// instead, beside "No data files found". (Before, only "No data files found for the specified
// location".)
TEST_P(GivenRoads, ADataFolderOfOnlyWorkbooksOrOnlyFoldersSaysWhatItHolds) {
    const fs::path books = Work() / "books", nested = Work() / "nested";
    WriteFile(books / "scans.xlsx", workbook_files::Xlsx());
    WriteFile(books / "more.ods", workbook_files::Ods());
    WriteFile(nested / "day1" / "A_01.xy", PowderScan(1));
    WriteFile(nested / "day2" / "A_02.xy", PowderScan(2));
    const struct {
        fs::path folder;
        std::string said;
    } cases[] = {
        {books, "holds only workbooks (more.ods, scans.xlsx). A workbook is not read as text: save each sheet"},
        {nested, "holds only folders (day1, day2). The pattern files of a data set are read from its folder itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        const fs::path output = c.folder.parent_path() / (c.folder.filename().string() + "_out");
        auto run = RunToEnd("trov_classify", {"--output", output.string(), c.folder.string()}, 120);
        EXPECT_NE(run->Status(), 0);
        const std::string said = run->Out() + run->Err();
        EXPECT_TRUE(Says(said, "No data files found for the specified location for Dataset 1: the folder ")) << said;
        EXPECT_TRUE(Says(said, c.said)) << said;
    }
}

// The fragment road's searches: one hit is refused before the cluster program runs, saying how
// many it needs; a blank last line of the coordinate file is nothing, and esds in brackets are
// read as crystallographers write them, each clustering as the search without them (the run log
// says how the esds were read); a line that is no atom line is named. (Before, one hit ended "the
// cluster program failed (no membership.dat)", and the others "Sorry, an error occurred when
// trying to parse the data and cqs files".)
TEST_P(GivenRoads, FragmentSearchesOfOneHitABlankLastLineOrEsdsAreClusteredOrRefusedSayingWhy) {
    const fs::path road = fs::path(TROV_E2E_BUILD_PROGRAMS) / "tools" / "fragment_road" / "carboxylate";
    if (!fs::exists(road / "X.cor")) GTEST_SKIP() << "no carboxylate hits";
    const std::string cor = ReadFile(road / "X.cor");
    auto search = [&](const std::string& name, const std::string& text) {
        const fs::path folder = Work() / name;
        WriteFile(folder / "X.cor", text);
        fs::copy_file(road / "X.fgd", folder / "X.fgd");
        return folder / "X.cor";
    };
    auto run = [&](const fs::path& file) {
        return RunToEnd("trov_classify", {"--fragments", file.string(), "--output",
                                          (file.parent_path() / "out").string()}, 180);
    };
    auto plain = run(search("plain", cor));
    ASSERT_EQ(plain->Status(), 0) << plain->Out() << plain->Err();

    std::vector<std::string> lines = Lines(cor);
    std::string one;
    for (std::size_t k = 0; k < 6; ++k) one += lines[k] + "\n";
    const fs::path oneHit = search("one", one);
    auto single = run(oneHit);
    EXPECT_EQ(single->Status(), 1);
    const std::string told =
        "Sorry, the search " + oneHit.string() + " holds 1 hit, and the fragment cluster program clusters 2 or more";
    EXPECT_TRUE(Says(single->Out() + single->Err(), told)) << single->Out() << single->Err();
    EXPECT_FALSE(fs::exists(oneHit.parent_path() / "out" / "clustering.dat"));
    EXPECT_FALSE(Says(single->Err(), "no membership.dat")) << single->Err();

    auto blank = run(search("blank", cor + "\n"));
    EXPECT_EQ(blank->Status(), 0) << blank->Out() << blank->Err();
    EXPECT_EQ(Groups(blank->Out()), Groups(plain->Out()));

    std::string bracketed = cor;
    const std::string first = lines[2].substr(lines[2].find("0."), 7);  // the first atom's x
    bracketed.replace(bracketed.find(first), first.size(), first + "(2)");
    auto esds = run(search("esds", bracketed));
    EXPECT_EQ(esds->Status(), 0) << esds->Out() << esds->Err();
    EXPECT_EQ(Groups(esds->Out()), Groups(plain->Out()));
    EXPECT_TRUE(Says(ReadFile(Work() / "esds" / "out" / "TROVlog.txt"),
                     "(line 3: " + first + "(2)): each is read as the value before its bracket (" + first + ")"))
        << ReadFile(Work() / "esds" / "out" / "TROVlog.txt");

    std::string broken = cor;
    broken.replace(broken.find(first), first.size(), "0.3x283");
    const fs::path brokenFile = search("broken", broken);
    auto refused = run(brokenFile);
    EXPECT_EQ(refused->Status(), 1);
    EXPECT_TRUE(Says(refused->Out() + refused->Err(), "Sorry, the ConQuest coordinate file " + brokenFile.string() +
                                                          " cannot be read: its line 3 holds \""))
        << refused->Out() << refused->Err();
    EXPECT_FALSE(Says(refused->Out() + refused->Err(), "parse the data and cqs files")) << refused->Err();
}

// Known phases "phaseA.xy" and "phaseB.xy" are keyed apart in the pie legend (the key line of the
// run's "pie.dat", which the pie view draws its legend from): the label rule cuts the file's own
// ending. (Before, it cut four characters, and both were keyed "phase".)
TEST_P(GivenRoads, KnownPhasesWhoseNamesDifferAreKeyedApartInThePieLegend) {
    const fs::path known = Work() / "known", data = Work() / "data", output = Work() / "out";
    // Two phases of other peaks, and mixtures of them.
    auto profile = [](double x, double a, double b) {
        auto peak = [x](double at, double height) { return height * std::exp(-std::pow((x - at) / 0.08, 2)); };
        return 100 + a * (peak(12.3, 3000) + peak(24.7, 1500) + peak(31.1, 900)) +
               b * (peak(15.8, 2500) + peak(27.9, 1800) + peak(40.2, 700));
    };
    std::mt19937 random(3);
    auto write = [&](const fs::path& file, double a) {
        std::string text;
        for (int k = 0; k <= 2750; ++k) {
            const double x = 5 + 0.02 * k;
            char line[64];
            std::snprintf(line, sizeof line, "%.2f %d\n", x,
                          std::poisson_distribution<int>(profile(x, a, 1 - a))(random));
            text += line;
        }
        WriteFile(file, text);
    };
    write(known / "phaseA.xy", 1);
    write(known / "phaseB.xy", 0);
    for (int k = 0; k < 6; ++k) write(data / ("mix_" + std::to_string(k) + ".xy"), 1 - 0.2 * k);
    const fs::path control = Work() / "run.ctl";
    WriteFile(control, "1\r\n0\r\n1\r\n\"" + known.string() + "/\"\r\n\"" + data.string() + "/\"\r\n\"" +
                           output.string() + "\"\r\nEND\r\n");
    auto run = RunToEnd("trov_classify", {"--control", control.string()}, 300);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    std::vector<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(output))
        if (entry.path().filename() == "pie.dat") keys.push_back(Lines(ReadFile(entry.path())).front());
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) EXPECT_EQ(key, "KEYTABLE  phaseA phaseB Other Amorph.");
}

// Run On... after "trov 5" and the welcome window's Run New Analysis... refuse a pattern chosen
// as input, saying that patterns are clustered by trov_classify DATA_FOLDER; neither offers it as
// "Raw Numeric Data" nor points to "trov 5". (Before, Run On... offered it to the numeric options
// and clustered it as 2751 objects, and Run New Analysis... said to start trov 5 on it.) The tick
// "All CIFs have same no. + order of atoms" shows after "trov 5" and not after a plain start, as
// the README says. (Before, the README named the tick as if Run On... always showed it.)
TEST_P(GivenRoadsOnScreen, RunOnAndRunNewAnalysisRefuseAPatternNamingTheMainJob) {
    const fs::path data = Work() / "data", output = Work() / "out";
    WriteFile(data / "A_01.xy", PowderScan(1));
    fs::create_directories(output);
    const std::string refusal = "Sorry, " + (data / "A_01.xy").string() + " is a pattern, not a table of raw values";
    // The welcome window's Run New Analysis..., clicked where a look sees it.
    {
        auto trov = StartWithAnswers("file " + (data / "A_01.xy").string() + "\nmessage OK\n");
        ASSERT_TRUE(trov->WaitForWindow("dbWelcome", 30)) << trov->WindowLog();
        std::optional<std::pair<int, int>> at;
        trov->LookUntil([&] { return (at = trov->SeenPoint("button", "dbWelcome", "cmd1_AutoSingle")).has_value(); });
        ASSERT_TRUE(at) << trov->WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        ASSERT_TRUE(trov->WaitForWindow("dbRunOn", 20)) << trov->WindowLog();
        trov->LookUntil([&] { return trov->SeenPoint("button", "dbRunOn", "chkIncludeCIF").has_value(); });
        EXPECT_TRUE(trov->SeenPoint("button", "dbRunOn", "chkIncludeCIF")) << trov->WindowLog();
        EXPECT_FALSE(trov->SeenPoint("button", "dbRunOn", "chkCIFsTheSame")) << trov->WindowLog();
        ASSERT_TRUE(display_->Keys(trov->pid(), "Run On Structural Data", "Tab Tab space")) << trov->Err();
        EXPECT_TRUE(HoldsWithinSeconds([&] { return Says(trov->Err(), "Answered question 2"); }, 30)) << trov->Err();
        const std::string err = trov->Err();
        EXPECT_TRUE(Says(err, refusal)) << err;
        EXPECT_TRUE(Says(err, kPatternRoad)) << err;
        EXPECT_FALSE(Says(err, "trov 5 TABLE")) << err;
        EXPECT_TRUE(trov->End());
    }
    // Run On... after a table run, its results closed.
    const fs::path table = fs::path(TROV_E2E_BUILD_PROGRAMS) / "tools" / "fragment_road" / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    auto trov = StartWithAnswers("file " + (data / "A_01.xy").string() + "\nmessage OK\n", {"5", "families.dat"});
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
    for (const auto until = HangGuardUntil(5); trov->Shown("dbDisplay2") && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int tries = 0; tries < 3 && !trov->Shown("dbRunOn"); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        trov->WaitForWindow("dbRunOn", 10);
    }
    ASSERT_TRUE(trov->Shown("dbRunOn")) << trov->WindowLog();
    trov->LookUntil([&] { return trov->SeenPoint("button", "dbRunOn", "chkCIFsTheSame").has_value(); });
    EXPECT_TRUE(trov->SeenPoint("button", "dbRunOn", "chkCIFsTheSame")) << trov->WindowLog();
    // The README's words on the tick say where it shows.
    std::string readme = ReadFile(fs::path(TROV_SOURCE_DIR) / "README.md");
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    while (readme.find("  ") != std::string::npos) readme.replace(readme.find("  "), 2, " ");
    EXPECT_TRUE(Says(readme, "\"All CIFs have same no. + order of atoms\" is ticked (Run On... shows that tick after a "
                             "start on a table, `trov 5 TABLE`, and not after a plain start"));
    ASSERT_TRUE(display_->Keys(trov->pid(), "Run On Structural Data", "Tab Tab space")) << trov->Err();
    EXPECT_TRUE(HoldsWithinSeconds([&] { return Says(trov->Err(), "Answered question 2"); }, 30)) << trov->Err();
    const std::string err = trov->Err();
    EXPECT_TRUE(Says(err, refusal)) << err;
    EXPECT_TRUE(Says(err, kPatternRoad)) << err;
    EXPECT_FALSE(Says(trov->WindowLog(), "frmNumericOptions")) << trov->WindowLog();
    EXPECT_TRUE(fs::is_empty(output));
    EXPECT_TRUE(trov->End());
}

}  // namespace

std::string GivenRoadsTree(const ::testing::TestParamInfo<std::string>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Build, GivenRoads, ::testing::Values("build"), GivenRoadsTree);
INSTANTIATE_TEST_SUITE_P(Build, GivenRoadsOnScreen, ::testing::Values("build"), GivenRoadsTree);
