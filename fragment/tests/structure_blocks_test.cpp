// What the CIF and RES readers append reads back, through the data input of a symmetry
// mapping, as the structure file gave it; a structure whose block would not is refused with the
// reader's message and the coordinate file stays as it was. The damaged structures come from
// the shared folder of fuzzer-made files.

#include <gtest/gtest.h>

#include <cmath>

#include "fragment/coordinate_file.h"
#include "fragment/data_input.h"
#include "fragment/fragment_data.h"
#include "fragment/front_calls.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

fs::path FuzzFile(const std::string& name) { return fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / name; }

const std::string kOldHit = "OLDHIT  **FRAG**        1\nCELL 10 10 10 90 90 90\nC1 0.1 0 0\nC2 0.2 0 0\nC3 0.3 0 0\nO1 0.4 0 0\n";

// A run folder whose coordinate file already holds one good hit.
struct RunFolder {
    TempDir dir;
    std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    std::string cor = dir.Write("search.cor", kOldHit);
    std::string log = (dir.path() / "TROVlog.txt").string();
};

// Reads the run's coordinate file as the symmetry mapping does.
struct ReadBack {
    MSYMMAP m;
    std::int32_t status = -1, logged = 0, excluded = 0;
    explicit ReadBack(const RunFolder& run) {
        ScriptedBoxes boxes;
        DATA_INPUT(m, run.cor, run.fgd, status, logged, excluded);
    }
};

std::string CifOf(const std::array<float, 6>& cell, const std::vector<std::string>& rows) {
    const char* tags[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    std::string text = "data_t\n";
    for (int k = 0; k < 6; ++k) text += std::string(tags[k]) + " " + std::to_string(cell[static_cast<std::size_t>(k)]) + "\n";
    text += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// Appends the structure through the export and checks that it was refused with the message,
// leaving the coordinate file as it was and readable.
void ExpectRefused(const std::string& file, bool res, const std::vector<std::string>& map, const std::string& message) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = map;
    const std::int32_t result = res ? CallResIn(run.fgd, run.cor, file, run.log) : CallCifIn(run.fgd, run.cor, file, run.log, 2);
    EXPECT_EQ(launchers->cifCalls, 1) << "the structure was read and mapped";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes->messages(), std::vector<std::string>{message});
    EXPECT_EQ(ReadAll(run.cor), kOldHit) << "nothing is appended";
    const std::vector<std::string> log = FileLines(run.log);
    ASSERT_GE(log.size(), 3u);
    // The CIF reader says which structure it took no coordinates from.
    if (!res) EXPECT_EQ(log[log.size() - 2], " No atomic coordinates taken from " + file + " for " + run.cor);
    EXPECT_EQ(log[log.size() - (res ? 2 : 3)], " " + message);
    EXPECT_EQ(log.back(), " Aborted.");
    const ReadBack read(run);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.m.NFRAG, 1);
}

}  // namespace

TEST(StructureBlocks, DamagedStructuresAreRefusedBeforeTheirBlockIsAppended) {
    const struct {
        const char* file;
        bool res;
        std::vector<std::string> map;
        const char* message;
    } cases[] = {
        // "C 1" would read back as the label "C" with x = 1.
        {"frag_cif-blank-in-label.dat", false, {"C 1", "N1", "O1", "S1"}, "Error read CIF file"},
        // An atom line "CELL1 ..." is taken for the block's cell line.
        {"frag_cif-cell-label.dat", false, {"C1", "N1", "CELL1", "S1"}, "Error read CIF file"},
        // x = 12345 does not fit F10.5.
        {"frag_cif-coordinate-overflow.dat", false, {"C1", "N1", "O1", "S1"}, "Error read CIF file"},
        // x = -12345 does not fit F10.5.
        {"frag_res-coordinate-overflow.dat", true, {"C1", "N1", "O1", "S1"}, "Error READ RES file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = FuzzFile(c.file);
        if (!fs::exists(file)) GTEST_SKIP() << "no fuzz data folder";
        ExpectRefused(file.string(), c.res, c.map, c.message);
    }
}

TEST(StructureBlocks, EveryLineThatWouldNotReadBackRefusesTheStructure) {
    const std::array<float, 6> cell{10, 11, 12, 90, 100, 90};
    const std::string others = "B1 0.2 0.2 0.2\nB2 0.3 0.3 0.3\nB3 0.4 0.4 0.4";
    const struct {
        const char* why;
        std::array<float, 6> cell;
        std::string row;  // the CIF row of the first mapped atom, labelled A
        std::string label;
    } cases[] = {
        {"a blank", cell, "'A 1' 0.1 0.1 0.1", "A 1"},
        {"a comma", cell, "A,1 0.1 0.1 0.1", "A,1"},
        {"a slash", cell, "A/1 0.1 0.1 0.1", "A/1"},
        {"a tab", cell, "'A\t1' 0.1 0.1 0.1", "A\t1"},
        {"a leading blank", cell, "' A1' 0.1 0.1 0.1", " A1"},
        {"an empty label", cell, "'' 0.1 0.1 0.1", ""},
        {"a quote first", cell, "\"'A1\" 0.1 0.1 0.1", "'A1"},
        {"a SYMM label", cell, "SYMM1 0.1 0.1 0.1", "SYMM1"},
        {"a CELL label", cell, "CELLA 0.1 0.1 0.1", "CELLA"},
        {"y too wide", cell, "A 0.1 -1000 0.1", "A"},
        {"z running into y", cell, "A 0.1 1000 0.1", "A"},
        {"a cell length running into the one before", {10, 1000, 12, 90, 90, 90}, "A 0.1 0.1 0.1", "A"},
        {"a cell length too wide", {10000, 11, 12, 90, 90, 90}, "A 0.1 0.1 0.1", "A"},
        {"a negative angle too wide", {10, 11, 12, -1000, 90, 90}, "A 0.1 0.1 0.1", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RunFolder run;
        ExpectRefused(run.dir.Write("t.cif", CifOf(c.cell, {c.row, others})), false, {c.label, "B1", "B2", "B3"},
                      "Error read CIF file");
    }
}

TEST(StructureBlocks, WhatIsAppendedReadsBackAsTheStructureGaveIt) {
    // The widest values each field holds: x may fill its ten columns after the label's blanks,
    // the numbers after it keep one blank; the first cell length fills its eight.
    const std::array<float, 6> cell{1000.5f, 999.75f, 1.5f, 90, 120.25f, -99.5f};
    const struct {
        std::string label;
        std::array<float, 3> xyz;
        std::string read;  // the label as the block holds it
    } atoms[] = {
        {"C1'", {9999.5f, 999.75f, -99.875f}, "C1'"},
        {"N-1(a)", {-999.5f, 0.5f, 0.25f}, "N-1(a)"},
        {"LONGLABEL", {0.0f, -0.0f, 1e-7f}, "LONGLA"},
        {"cell1", {0.125f, 0.75f, 0.5f}, "cell1"},
    };
    std::vector<std::string> rows, map;
    for (const auto& a : atoms) {
        rows.push_back(a.label + " " + std::to_string(a.xyz[0]) + " " + std::to_string(a.xyz[1]) + " " +
                       std::to_string(a.xyz[2]));
        map.push_back(a.label);
    }
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = map;
    ASSERT_EQ(CallCifIn(run.fgd, run.cor, run.dir.Write("wide.cif", CifOf(cell, rows)), run.log, 2), 0)
        << (boxes->messages().empty() ? "" : boxes->messages()[0]);
    ReadBack read(run);
    ASSERT_EQ(read.status, 0);
    ASSERT_EQ(read.m.NFRAG, 2);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(read.m.CELL[1][static_cast<std::size_t>(k)], cell[static_cast<std::size_t>(k)], 5e-4) << k;
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(read.m.Label(2, a + 1), atoms[a].read);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(read.m.Xyz(2, a + 1, k + 1), atoms[a].xyz[static_cast<std::size_t>(k)], 1e-3) << a << " " << k;
    }
}
