// What the delivered program tells a user whose road ends early: the file it was given is empty,
// or no program is there to show a document; and what its messages and logs name on the way: an
// archive's refused entries.
#include "app/core/tests/zip_builder.h"
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace {

const fs::path kFragmentRoadInputs = TROV_FRAGMENT_ROAD_DIR;
const std::string kParseFailure = "Sorry, an error occurred when trying to parse the data and cqs files.";
const std::string kEmptyTable = " is empty: it holds no row to cluster.\r\nGive a table with one line for each object";
const std::string kEmptyResult =
    " is empty, so the ConQuest search result holds no fragment to cluster.\r\nExport the search result from ConQuest "
    "again";

// A road's input files in a folder of their own: written from their text, or copied from the
// carboxylate road ("<road>").
using InputFiles = std::map<std::string, std::string>;

class FragmentRoadTest : public E2eTest {
protected:
    // The fragment road started on `data` among the files, its output in the folder's "output".
    std::unique_ptr<Process> FragmentRoadOn(const fs::path& folder, const InputFiles& files, const std::string& data) {
        fs::create_directories(folder);
        for (const auto& [file, text] : files) {
            if (text == "<road>") fs::copy_file(kFragmentRoadInputs / "carboxylate" / file, folder / file);
            else WriteFile(folder / file, text);
        }
        return RunToEnd("trov_classify", {"--fragments", (folder / data).string(), "--output", (folder / "output").string()},
                        60, folder.filename().string());
    }
};

class EmptyInput : public FragmentRoadTest {};
class DamagedInput : public FragmentRoadTest {};
class LeftOutHits : public FragmentRoadTest {};

// The members of every group that the fragment road printed.
std::vector<std::string> GroupMembers(const std::string& out) {
    std::vector<std::string> members;
    for (const std::string& line : Lines(out)) {
        if (!line.starts_with("Group ") || line.find("): ") == std::string::npos) continue;
        std::istringstream words(line.substr(line.find("): ") + 3));
        for (std::string word; words >> word;) members.push_back(word);
    }
    return members;
}

// Bytes as a damaged or wrong file holds them: every value from 0 to 255.
std::string RandomBytes(std::size_t count, std::uint32_t seed) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes += static_cast<char>(seed >> 24);
    }
    return bytes;
}
class NoViewer : public OwnDisplayTest {};
class Named : public E2eTest {};

}  // namespace

// The fragment road on an input that holds nothing fails as before, and says that the file is
// empty, which one, and what to give instead: a numeric table with no line or only blank ones, a
// ConQuest result whose ".cor" or ".fgd" is. No parse error is claimed.
TEST_P(EmptyInput, TheFragmentRoadSaysWhichFileIsEmpty) {
    const fs::path carboxylate = kFragmentRoadInputs / "carboxylate";
    if (!fs::exists(carboxylate / "X.fgd")) GTEST_SKIP() << "no carboxylate road inputs";
    struct Case {
        std::string name;
        InputFiles files;
        std::string data;  // the file given to the road
        std::string empty;  // the file the message names
        std::string what;   // what the message says of it
    };
    const std::vector<Case> cases{
        {"table", {{"table.dat", ""}}, "table.dat", "table.dat", kEmptyTable},
        {"blank_table", {{"table.dat", "\n  \r\n\t\n"}}, "table.dat", "table.dat", kEmptyTable},
        {"empty_cor", {{"X.cor", ""}, {"X.fgd", "<road>"}, {"X.cqs", "<road>"}}, "X.cor", "X.cor", kEmptyResult},
        {"empty_fgd", {{"X.cor", "<road>"}, {"X.fgd", ""}, {"X.cqs", "<road>"}}, "X.cor", "X.fgd", kEmptyResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Work() / c.name;
        auto run = FragmentRoadOn(folder, c.files, c.data);
        EXPECT_NE(run->Status(), 0) << run->Out();
        const std::string said = (c.what == kEmptyTable ? "Sorry, the table " : "Sorry, the file ") +
                                 (folder / c.empty).string() + c.what;
        EXPECT_TRUE(Holds(run->Err() + run->Out(), said)) << run->Out() << run->Err();
        EXPECT_TRUE(Holds(ReadFile(folder / "output" / "errorlog.txt"), said))
            << ReadFile(folder / "output" / "errorlog.txt");
        EXPECT_FALSE(Holds(run->Err() + run->Out(), kParseFailure)) << run->Out() << run->Err();
    }
}

// A ConQuest search result whose ".cor" or ".fgd" holds random bytes is refused by the preparation,
// which names the file and what is wrong with it; nothing is mapped or clustered, and no error of
// the cluster analysis or of parsing is claimed.
TEST_P(DamagedInput, AConquestFileOfRandomBytesIsRefusedNamingIt) {
    const fs::path carboxylate = kFragmentRoadInputs / "carboxylate";
    if (!fs::exists(carboxylate / "X.fgd")) GTEST_SKIP() << "no carboxylate road inputs";
    struct Case {
        std::string name;
        InputFiles files;
        std::string data;  // the file given to the road
        std::string damaged, kind;  // the file the message names, and its kind
    };
    const std::string noise = RandomBytes(4096, 7);
    const std::vector<Case> cases{
        {"cor", {{"X.cor", noise}, {"X.fgd", "<road>"}, {"X.cqs", "<road>"}}, "X.cor", "X.cor", "COR"},
        {"fgd", {{"X.cor", "<road>"}, {"X.fgd", noise}, {"X.cqs", "<road>"}}, "X.cor", "X.fgd", "FGD"},
        {"fgd_alone", {{"noise.fgd", noise}}, "noise.fgd", "noise.fgd", "FGD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Work() / c.name;
        auto run = FragmentRoadOn(folder, c.files, c.data);
        EXPECT_NE(run->Status(), 0) << run->Out();
        const std::string said = run->Err() + run->Out();
        const std::string refusal = "Sorry, the file " + (folder / c.damaged).string() + " is not a ConQuest " + c.kind +
                                    " file: it holds bytes that are not text";
        EXPECT_TRUE(Holds(said, refusal)) << said;
        EXPECT_TRUE(Holds(ReadFile(folder / "output" / "errorlog.txt"), refusal))
            << ReadFile(folder / "output" / "errorlog.txt");
        for (const char* wrong : {"Sorry, an error occurred", "Error during cluster analysis", "Error reading"})
            EXPECT_FALSE(Holds(said, wrong)) << said;
        for (const char* file : {"search_selected.cor", "generate_matrix.dat", "clustering.dat", "cluster_output.dat"})
            EXPECT_FALSE(fs::exists(folder / "output" / file)) << file;
    }
}

// The carboxylate hits with some of them spoilt in their ".cor" as a user may find them: a CELL
// line with a zero edge, or one near zero (0.001, 1e-30: no crystal has such a cell, and the hit's
// parameters measured in it are nonsense), or two atoms at one place (the last hit of the file
// among them). The road ends as usual; each spoilt hit is left out of the groups, its reason said
// in the message and the run log, which names it; every other hit is clustered.
TEST_P(LeftOutHits, TheFragmentRoadLeavesOutAndNamesHitsItCannotMeasure) {
    const fs::path carboxylate = kFragmentRoadInputs / "carboxylate";
    if (!fs::exists(carboxylate / "X.cor")) GTEST_SKIP() << "no carboxylate road inputs";
    const std::vector<std::string> original = Lines(ReadFile(carboxylate / "X.cor"));
    std::vector<std::string> hits;
    for (const std::string& line : original)
        if (line.find("**FRAG**") != std::string::npos) hits.push_back(line.substr(0, line.find(' ')));
    ASSERT_EQ(hits.size(), 24u);
    struct Case {
        std::string name;
        std::vector<std::string> spoilt;  // the hits spoilt
        std::string cell;                 // their cell line, when empty two atoms at one place
        std::string told, why;            // the message, and the run log's line that says why
    };
    const std::string coincident = " as they contain atoms with identical coordinates.";
    const std::string noCell = " as their CELL line gives no unit cell (an edge below 1 Angstrom,";
    const std::string oneNoCell =
        "Warning: 1 fragment has been excluded from the analysis, as its CELL line gives no unit cell.";
    const std::vector<Case> cases{
        {"zero_edge", {"CARB5"}, "CELL 0.000 8.284 6.108 90 90 90", oneNoCell, noCell},
        {"near_zero_edge", {"CARB5"}, "CELL       7.750   0.001   6.108 105.349  74.292 106.872", oneNoCell, noCell},
        {"tiny_edges", {"CARB5", "CARB24"}, "CELL 1e-30 1e-30 1e-30 90 90 90",
         "Warning: 2 fragments have been excluded from the analysis, as their CELL lines give no unit cell.", noCell},
        {"one_coincident", {"CARB5"}, "",
         "Warning: 1 fragment has been excluded from the analysis, as it contains atoms with identical coordinates.",
         coincident},
        {"two_coincident", {"CARB5", "CARB24"}, "",
         "Warning: 2 fragments have been excluded from the analysis, as they contain atoms with identical "
         "coordinates.",
         coincident},
    };
    std::map<std::vector<std::string>, std::vector<std::string>> groupsWithout;  // by the hits left out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cor, block, previous;  // block: the hit whose block the line is in
        int line = 0;                      // within the block
        for (const std::string& text : original) {
            if (text.find("**FRAG**") != std::string::npos) {
                block = text.substr(0, text.find(' '));
                line = 0;
            }
            ++line;
            const bool spoilt = std::find(c.spoilt.begin(), c.spoilt.end(), block) != c.spoilt.end();
            std::string written = text;
            if (spoilt && !c.cell.empty() && line == 2) written = c.cell;
            else if (spoilt && c.cell.empty() && line == 6) written = "A4" + previous.substr(2);  // at A3's place
            cor += written + "\n";
            previous = written;
        }
        const fs::path folder = Work() / c.name;
        auto run = FragmentRoadOn(folder, {{"X.cor", cor}, {"X.fgd", "<road>"}, {"X.cqs", "<road>"}}, "X.cor");
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        EXPECT_TRUE(Holds(run->Err(), c.told)) << run->Err();
        const std::vector<std::string> log = Lines(ReadFile(folder / "output" / "TROVlog.txt"));
        const auto why = std::find(log.begin(), log.end(), c.why);
        EXPECT_NE(why, log.end()) << ReadFile(folder / "output" / "TROVlog.txt");
        // The list under it: a line with a tab and the hit's reference code for each.
        const auto list = std::find(why, log.end(), " List of reference codes");
        std::vector<std::string> named;
        for (auto at = list == log.end() ? list : list + 1; at != log.end() && at->starts_with("\t"); ++at)
            named.push_back(at->substr(1));
        EXPECT_EQ(named, c.spoilt) << ReadFile(folder / "output" / "TROVlog.txt");
        const std::vector<std::string> members = GroupMembers(run->Out());
        EXPECT_EQ(members.size(), hits.size() - c.spoilt.size()) << run->Out();
        for (const std::string& hit : hits) {
            const bool spoilt = std::find(c.spoilt.begin(), c.spoilt.end(), hit) != c.spoilt.end();
            EXPECT_EQ(std::find(members.begin(), members.end(), hit) != members.end(), !spoilt) << hit;
        }
        // The other hits group as they do whatever the reason their neighbour was left out for.
        std::vector<std::string> groups;
        for (const std::string& line : Lines(run->Out()))
            if (line.starts_with("Group ")) groups.push_back(line);
        const auto [earlier, first] = groupsWithout.emplace(c.spoilt, groups);
        if (!first) EXPECT_EQ(groups, earlier->second) << run->Out();
    }
}

// Help > View Program Manual where no program can show a PDF (a PATH that names nothing, so not
// even the desktop's opener is found): the user is told so, and where the manual is.
TEST_P(NoViewer, TheManualSaysNoProgramWasFoundAndWhereItIs) {
    const fs::path nothing = Root() / "no_programs";
    fs::create_directories(nothing);
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "message OK\n");
    auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}, {"PATH", nothing.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    trov->WaitForWindow("dbWelcome", 10);  // up before the keys, so that it does not take them
    const std::string told = "(message: dTROV: Sorry, no program was found to show trovhelp.pdf.\r\nThe file is at: ";
    // Help, then its "View Program Manual"; tried again should the welcome window take the keys.
    for (int tries = 0; tries < 3 && !Holds(trov->Err(), told); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+h v")) << trov->Err();
        for (const auto until = HangGuardUntil(5); !Holds(trov->Err(), told) && std::chrono::steady_clock::now() < until;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string err = trov->Err();
    const auto at = err.find(told);
    ASSERT_NE(at, std::string::npos) << err;
    std::string place = err.substr(at + told.size());
    place = place.substr(0, place.find_first_of(")\r\n"));
    EXPECT_TRUE(place.ends_with("/trovhelp.pdf")) << place;
    EXPECT_TRUE(fs::is_regular_file(place)) << place;
    Picture("told", display_.get());
    EXPECT_FALSE(Holds(err, "Error: ")) << err;  // the one answer was taken
    EXPECT_TRUE(trov->End());
}

// An archive with entries that lead out of the unpack folder or are links: the message, on stderr
// and in the logs, has the error's number on its own line and then names the archive and what
// became of the entries.
TEST_P(Named, AnArchivesRefusedEntriesAreSaidOnALineOfTheirOwnWithTheArchive) {
    const fs::path archive = Work() / "hostile.ptrovarchive";
    trov::ziptest::WriteZip(archive.string(), {{"correlations.txt", " 1\t0.5\r\n 0.5\t1\r\n"},
                                               {"../escaped.txt", "out\r\n"},
                                               {"link.txt", (Work() / "target.txt").string(), S_IFLNK}});
    auto trov = Start("trov", {archive.string()});
    const std::string told = "Error # -1 was generated by dTROV\r\n2 entries of the archive " + archive.string() +
                             " were not unpacked: their names lead outside the folder, or they are links or other "
                             "special files. The rest of the archive was unpacked.";
    for (const auto until = HangGuardUntil(30); !Holds(trov->Err(), told) && !trov->Ended() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string err = trov->Err();
    EXPECT_TRUE(Holds(err, told)) << err;
    EXPECT_FALSE(Holds(err, "dTROV\r2")) << err;
    EXPECT_TRUE(trov->End());
    EXPECT_FALSE(fs::exists(Root() / "escaped.txt"));
}

INSTANTIATE_TEST_SUITE_P(Build, Named, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, EmptyInput, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, LeftOutHits, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, DamagedInput, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, NoViewer, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
