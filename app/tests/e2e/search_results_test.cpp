// The fragment road on ConQuest search results as users have them: a ".fgd" that carries its hit
// blocks after the description, endings written in capitals, a partner file missing beside the
// one chosen, and a search as large as the edition takes.
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace {

const fs::path kRoad = TROV_FRAGMENT_ROAD_DIR;

class SearchResults : public E2eTest {
protected:
    // trov_classify --fragments on the file into a new output folder of that name.
    std::unique_ptr<Process> Classify(const fs::path& file, const std::string& output, double seconds = 120) {
        return RunToEnd("trov_classify", {"--fragments", file.string(), "--output", (Work() / output).string()}, seconds,
                        output);
    }
};

// The lines of a file that are not empty.
std::size_t FilledLines(const fs::path& file) {
    std::size_t count = 0;
    for (const std::string& line : Lines(ReadFile(file)))
        if (line.find_first_not_of(" \t") != std::string::npos) ++count;
    return count;
}

}  // namespace

// A search whose ".fgd" carries its 24 hits after the description, as ConQuest writes it, several
// of them under reference codes that begin "AT" or "BO" (ATOBUX twice, BOLJAN, BOLJAN01, ATIKEW,
// ...): the run reads the same search fragment and hits as from the description alone, and gives
// the same parameter table and groups. (Before, each hit header "ATOBUX  **FRAG** ..." counted as
// an atom of the search fragment and "BOLJAN  **FRAG** ..." as a bond, and the run stopped.)
TEST_P(SearchResults, AnFgdCarryingItsHitsRunsAsItsDescriptionAlone) {
    const fs::path road = kRoad / "hit_blocks";
    if (!fs::exists(road / "X.fgd")) GTEST_SKIP() << "no fragment road inputs";
    auto plain = Classify(road / "description" / "X.cor", "plain");
    ASSERT_EQ(plain->Status(), 0) << plain->Out() << plain->Err();
    for (const char* chosen : {"X.cor", "X.fgd"}) {
        SCOPED_TRACE(chosen);
        const std::string output = std::string("carried_") + chosen;
        auto carried = Classify(road / chosen, output);
        ASSERT_EQ(carried->Status(), 0) << carried->Out() << carried->Err();
        const std::string table = ReadFile(Work() / output / "processed.dat");
        EXPECT_EQ(table, ReadFile(Work() / "plain" / "processed.dat"));
        EXPECT_EQ(FilledLines(Work() / output / "processed.dat"), 25u) << table;
        for (const char* refcode : {"ATOBUX_01", "ATOBUX_02", "BOLJAN ", "BOLJAN01", "ATIKEW", "BOXMAY"})
            EXPECT_TRUE(Holds(table, refcode)) << refcode;
        EXPECT_EQ(JobGroups(carried->Out()), JobGroups(plain->Out()));
        EXPECT_FALSE(Holds(carried->Err() + carried->Out(), "Error reading")) << carried->Err();
    }
}

// HITS.COR with HITS.FGD and HITS.CQS beside it, and Hits.Cor with Hits.Fgd (and no saved search):
// each is the ConQuest result it is, clustered as the same hits under lower-case names are. (Before,
// it was read as a numeric table and refused for its layout.)
TEST_P(SearchResults, ASearchResultIsKnownByItsEndingInAnyCase) {
    const fs::path road = kRoad / "carboxylate";
    if (!fs::exists(road / "classify.txt")) GTEST_SKIP() << "no carboxylate road run";
    struct Case {
        std::string cor, fgd, cqs;
    } cases[] = {{"HITS.COR", "HITS.FGD", "HITS.CQS"}, {"Hits.Cor", "Hits.Fgd", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cor);
        const fs::path folder = Work() / ("search_" + c.cor);
        fs::create_directories(folder);
        fs::copy_file(road / "X.cor", folder / c.cor);
        fs::copy_file(road / "X.fgd", folder / c.fgd);
        if (!c.cqs.empty()) fs::copy_file(road / "X.cqs", folder / c.cqs);
        const std::string output = "out_" + c.cor;
        auto run = Classify(folder / c.cor, output);
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
        EXPECT_EQ(JobGroups(run->Out()), JobGroups(ReadFile(road / "classify.txt"))) << run->Out();
        EXPECT_EQ(ReadFile(Work() / output / "processed.dat"), ReadFile(road / "output" / "processed.dat"));
        EXPECT_EQ(fs::exists(Work() / output / "search.cqs"), !c.cqs.empty());
    }
}

// hits.cor without hits.fgd beside it, and hits.fgd without hits.cor: the run is refused naming
// the partner missing beside the file chosen and saying that the saved search is optional, not
// the copy in the output folder that the run would have made. (Before: "Open .../search.fgd failed".)
TEST_P(SearchResults, APartnerMissingBesideTheSearchResultIsNamed) {
    const fs::path road = kRoad / "carboxylate";
    if (!fs::exists(road / "X.cor")) GTEST_SKIP() << "no fragment road inputs";
    struct Case {
        std::string chosen, missing;
    } cases[] = {{"hits.cor", "hits.fgd"}, {"HITS.FGD", "HITS.COR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const fs::path folder = Work() / ("x_" + c.chosen);
        fs::create_directories(folder);
        fs::copy_file(road / (c.chosen.ends_with("cor") ? "X.cor" : "X.fgd"), folder / c.chosen);
        const std::string output = "o_" + c.chosen;
        auto run = Classify(folder / c.chosen, output);
        EXPECT_EQ(run->Status(), 1) << run->Out() << run->Err();
        const std::string said = run->Out() + run->Err();
        EXPECT_TRUE(Holds(said, "Sorry, the ConQuest search result " + (folder / c.chosen).string() + " cannot be run: its " +
                                    (c.chosen.ends_with("cor") ? "fragment geometry file " : "coordinate file ") +
                                    c.missing + " is not beside it in " + folder.string() + "/"))
            << said;
        EXPECT_TRUE(Holds(said, "the saved search (.cqs) beside them is optional")) << said;
        EXPECT_FALSE(Holds(said, "search.fgd") || Holds(said, "search.cor")) << said;
        EXPECT_FALSE(fs::exists(Work() / output / "generate_matrix.dat"));
    }
}

// A coordinate file refused for one of its lines: a hit of more atoms than the search fragment
// (ConQuest's export of more of its structure than the fragment it found) is refused with the
// program's advice to export it again with "Hit Fragment Only"; a line that is no atom line with
// the advice to export the search again. Each run's last word names the line it could not read.
// (Before, the hit of more atoms was told to export the search again as it was, and both runs
// ended "the symmetry mapping of the fragments failed", though nothing had been mapped.)
TEST_P(SearchResults, ACoordinateFileRefusedForALineSaysWhatToDoAndEndsNamingTheLine) {
    const fs::path road = kRoad / "carboxylate";
    if (!fs::exists(road / "X.cor")) GTEST_SKIP() << "no fragment road inputs";
    const std::vector<std::string> lines = Lines(ReadFile(road / "X.cor"));
    ASSERT_GT(lines.size(), 12u);
    ASSERT_TRUE(lines[6].starts_with("CARB2") && lines[11].starts_with("A4")) << lines[6] << lines[11];
    const std::string extra = "H5           0.41000   0.25000   0.19000     1111111";
    struct Case {
        std::string name, line, advice, otherAdvice, said;
    } cases[] = {
        {"more_atoms", "line 13", "Try re-exporting the COR file using the 'Hit Fragment Only' option in ConQuest.",
         "Export the search result from ConQuest again",
         "its line 13 holds \"" + extra + "\", an atom line of hit CARB2 beyond the 4 atoms of the search fragment."},
        {"no_atom_line", "line 10", "Export the search result from ConQuest again (its COR and FGD files)",
         "Hit Fragment Only", "its line 10 holds \"A2  0.21481 x 0.33028\", which is no atom line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cor;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            cor += (c.name == "no_atom_line" && k == 9 ? std::string("A2  0.21481 x 0.33028") : lines[k]) + "\n";
            if (c.name == "more_atoms" && k == 11) cor += extra + "\n";
        }
        const fs::path folder = Work() / c.name;
        WriteFile(folder / "X.cor", cor);
        fs::copy_file(road / "X.fgd", folder / "X.fgd");
        auto run = Classify(folder / "X.cor", "out_" + c.name);
        EXPECT_EQ(run->Status(), 1);
        const std::string said = run->Out() + run->Err();
        EXPECT_TRUE(Holds(said, "Sorry, the ConQuest coordinate file " + (folder / "X.cor").string() +
                                    " cannot be read: " + c.said))
            << said;
        EXPECT_TRUE(Holds(said, c.advice)) << said;
        EXPECT_FALSE(Holds(said, c.otherAdvice)) << said;
        const std::vector<std::string> told = Lines(run->Err());
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), "trov_classify: nothing was clustered: " + c.line + " of " +
                                   (folder / "X.cor").string() + " cannot be read, as said above.");
        EXPECT_FALSE(Holds(said, "symmetry mapping of the fragments failed")) << said;
    }
}

// Searches as large as the edition takes, run from the build's program folder only (clustering
// 4000 hits takes a while).
class LargeSearch : public SearchResults {};

// A search of exactly 4000 hits, the edition's limit, is clustered whole; one of 4001 is refused
// before anything is mapped, in hits, in one message. (Before, 4000 hits gave "there are 4002
// fragments, but dTROV can only handle 4000": the count held the names row and the query line.)
TEST_P(LargeSearch, ASearchOfAsManyHitsAsTheLimitRunsAndOneMoreIsRefusedInHits) {
    const fs::path many = kRoad / "many_hits";
    if (!fs::exists(many / "X.cor")) GTEST_SKIP() << "no fragment road inputs";
    auto run = Classify(many / "X.cor", "limit", 600);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    EXPECT_EQ(FilledLines(Work() / "limit" / "processed.dat"), 4001u);
    EXPECT_EQ(FilledLines(Work() / "limit" / "membership.dat"), 4000u);
    EXPECT_FALSE(Holds(run->Out() + run->Err(), "can only handle")) << run->Err();

    // One hit more: the first hit again, as a second fragment of its structure.
    const fs::path more = Work() / "more";
    fs::create_directories(more);
    fs::copy_file(many / "X.fgd", more / "X.fgd");
    std::string cor = ReadFile(many / "X.cor");
    const std::vector<std::string> lines = Lines(cor);
    for (std::size_t k = 0; k < 6; ++k) cor += (k == 0 ? "H00001  **FRAG**        2" : lines[k]) + "\n";
    WriteFile(more / "X.cor", cor);
    auto over = Classify(more / "X.cor", "over");
    EXPECT_EQ(over->Status(), 1);
    const std::string said = over->Out() + over->Err();
    EXPECT_TRUE(Holds(said, "Error: the search holds 4001 hits, but dTROV can only handle 4000 hits (the structures of "
                            "CIF files joined to the search count as hits)."))
        << said;
    EXPECT_TRUE(Holds(said, "the input was refused before the cluster program started")) << said;
    EXPECT_FALSE(Holds(said, "parse the data")) << said;
    EXPECT_FALSE(fs::exists(Work() / "over" / "processed.dat"));
}

auto SearchTreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Trees, SearchResults, ::testing::ValuesIn(E2eTrees()), SearchTreeName);
INSTANTIATE_TEST_SUITE_P(Build, LargeSearch, ::testing::Values("build"), SearchTreeName);
