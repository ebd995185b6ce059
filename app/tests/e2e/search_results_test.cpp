// The fragment road on ConQuest search results as users have them: a ".fgd" that carries its hit
// blocks after the description.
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

auto SearchTreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Trees, SearchResults, ::testing::ValuesIn(E2eTrees()), SearchTreeName);
