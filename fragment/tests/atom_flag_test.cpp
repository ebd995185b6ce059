// An atom record's flag is the last integer after its colon: the symmetry mapping writes the
// user's atom choice behind the drawing flag, and the query reader, the data input and the
// superposition's input all read that last integer.

#include <gtest/gtest.h>

#include <random>

#include "fragment/data_input.h"
#include "fragment/query_file.h"
#include "fragment/select_proc.h"
#include "fragment/tests/symmetry_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// The colon items of the four atoms and the flag each must give.
struct FlagCase {
    const char* items;
    std::int32_t flag;
};
const FlagCase kCases[] = {
    {":XY 100 120 1 0", 0},  // drawn, left out by the user
    {":XY 120 130 0 1", 1},  // chosen
    {":XY 140 140 1", 1},    // as the search wrote it
    {":XY 160 120 0", 0},
};

std::string FgdWithFlags() {
    std::string text = "T1 *CONN\nNFRAG 1\n";
    const char* atoms[] = {"AT1 C 1 0 0 0 E ", "AT2 N 2 0 0 0 E ", "AT3 O 2 0 0 0 E ", "AT4 S 1 0 0 0 E "};
    for (std::size_t a = 0; a < 4; ++a) text += std::string(atoms[a]) + kCases[a].items + "\n";
    return text + "BO 1 2 1 A\nBO 2 3 1 A\nBO 3 4 1 A\nGEOM\nDEFINE d_1_2  1  2\nEND\n";
}

std::vector<Hit> TwoHits() {
    std::mt19937 gen(5);
    const std::vector<Vec> shape = {{0, 0, 0}, {1.47, 0, 0}, {2.0, 1.3, 0.2}, {3.4, 1.5, -0.6}};
    return {PlaceInRandomCell(shape, gen, 0.01, "A"), PlaceInRandomCell(shape, gen, 0.01, "B")};
}

std::vector<std::int32_t> Expected(bool markedOnly) {
    std::vector<std::int32_t> flags;
    for (const FlagCase& c : kCases) flags.push_back(markedOnly ? (c.flag == 1 ? 1 : 0) : c.flag);
    return flags;
}

}  // namespace

TEST(AtomFlag, EveryReaderTakesTheLastIntegerAfterTheColon) {
    TempDir dir;
    ScriptedBoxes boxes;
    const std::string fgd = dir.Write("search_selected.fgd", FgdWithFlags());
    const std::vector<Hit> hits = TwoHits();

    {
        LaunchersInstalled launchers;
        MREAD_CQS m;
        EXPECT_EQ(READ_CQS(m, fgd, "", "", ""), 0);
        EXPECT_EQ(launchers->view.atomFlags, Expected(false)) << "the fragment view";
        EXPECT_EQ(launchers->view.positions[1], (std::array<std::int32_t, 2>{120, 130}));
    }
    {
        MSYMMAP m;
        std::int32_t status = -1, logged = 0, excluded = 0;
        DATA_INPUT(m, dir.Write("search.cor", CorText(hits)), fgd, status, logged, excluded);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(m.MARKED, Expected(true)) << "the data input";
    }
    {
        std::string clustered;
        for (const std::string& line : FileLines(dir.Write("c.cor", CorText(hits)))) {
            clustered += line + "\n";
            if (HoldsFragMark(line)) clustered += "CLUS\t1\n";
        }
        MSYMMAP m;
        std::int32_t status = -1;
        DATA_INPUT_PROC(m, dir.Write("search.dat", clustered), fgd, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(m.MARKED, Expected(true)) << "the superposition's input";
    }
    EXPECT_TRUE(boxes->messages().empty());
}
