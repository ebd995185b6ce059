// The CIF reader: a crystal structure appended to a coordinate file after its atoms were mapped
// onto the search fragment, checked against gemmi's reading of a real CIF.

#include <gtest/gtest.h>

#include <regex>

#include "fragment/cif_in.h"
#include "fragment/coordinate_file.h"
#include "fragment/fixed_text.h"
#include "fragment/tests/fragment_test_support.h"
#include "pattern/tests/python_tool.h"
#include "platform/fixed_field.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// A run folder with the search fragment, a coordinate file that already holds a block, and the
// run log's name.
struct RunFolder {
    TempDir dir;
    std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    std::string cor = dir.Write("search.cor", "OLDHIT  **FRAG**        1\nCELL 1 1 1 90 90 90\nC1 0 0 0\nC2 0 0 0\nC3 0 0 0\nO1 0 0 0\n");
    std::string log = (dir.path() / "TROVlog.txt").string();
    std::string lut = log + "lut.dat";
};

// A CIF of n atoms named A1, A2, ... whose loop lists the label and coordinates after `before`
// other columns.
std::string SyntheticCif(int n, int before = 1, const std::string& after = "") {
    std::string text = "data_test\n_cell_length_a 10.5(3)\n_CELL_LENGTH_B 11\n_cell_length_c 12.25\n"
                       "_cell_angle_alpha 90\n_cell_angle_beta 101.5(2)\n_cell_angle_gamma 90\nloop_\n";
    for (int c = 0; c < before; ++c) text += "_atom_site_other_" + std::to_string(c) + "\n";
    text += "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    for (int i = 1; i <= n; ++i) {
        for (int c = 0; c < before; ++c) text += "x ";
        text += "A" + std::to_string(i) + " 0." + std::to_string(i) + "(2) -0.25 " + std::to_string(i % 3) + "\n";
    }
    return text + after;
}

}  // namespace

TEST(GrabGeomAc, RealCifAgreesWithGemmiAndTheMapIsKeptForTheRun) {
    if (!HaveRealCif()) GTEST_SKIP() << "no real data folder";
    if (!pattern::testing::PythonHas("gemmi")) GTEST_SKIP() << "gemmi (python3-gemmi) not available under " TROV_PYTHON;
    const auto gemmi = pattern::testing::RunPython(GemmiReadsRealCif() + kGemmiPrintsCellAndSites);
    ASSERT_TRUE(gemmi && gemmi->size() == 18u);

    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = {"C1", "C2", "C3", "O1"};
    const std::string before = ReadAll(run.cor);
    MCIFIN m;
    ASSERT_EQ(GRAB_GEOM_AC(m, RealCif(), run.fgd, run.cor, run.log, 1), 0);
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(launchers->cifCalls, 1);
    EXPECT_EQ(launchers->cifTitle, "1517474.cif");
    EXPECT_EQ(launchers->cifFragmentFile, run.fgd);
    EXPECT_EQ(launchers->cifKind, 0);
    EXPECT_EQ(launchers->cifLabels,
              (std::vector<std::string>{"Zn1", "O1", "O2", "O3", "C1", "C2", "C3", "C4", "H"}));

    const std::string after = ReadAll(run.cor);
    ASSERT_EQ(after.substr(0, before.size()), before) << "the block is appended";
    const std::vector<std::string> block = SplitTextLines(after.substr(before.size()));
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[0], "1517474 **FRAG**" + std::string(7, ' ') + " 1");
    FixedLine cell("CELL");
    cell.X(4);
    for (int k = 0; k < 6; ++k) cell.F((*gemmi)[static_cast<std::size_t>(k)], 8, 3);
    EXPECT_EQ(block[1], cell.str());
    const char* labels[] = {"C1", "C2", "C3", "O1"};
    for (int a = 0; a < 4; ++a) {
        FixedLine line(FieldA(labels[a], 6));
        line.X(4);
        for (int k = 0; k < 3; ++k) line.F((*gemmi)[static_cast<std::size_t>(6 + 3 * a + k)], 10, 5);
        line.X(5).A("1111111");
        EXPECT_EQ(block[static_cast<std::size_t>(2 + a)], line.str());
    }
    EXPECT_EQ(FileLines(run.lut), std::vector<std::string>{" 5 6 7 2"});
    std::vector<std::string> log = FileLines(run.log);
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2], " Atomic coordinates taken from " + RealCif() + " and appended to " + run.cor);
    EXPECT_EQ(log[3], "      CIF atom C1         mapped to FGD atom No  1");
    EXPECT_EQ(log[6], "      CIF atom O1         mapped to FGD atom No  4");
    EXPECT_EQ(log[7], " Done");

    // The next CIF of the run is mapped silently from the atom-map file.
    ASSERT_EQ(GRAB_GEOM_AC(m, RealCif(), run.fgd, run.cor, run.log, 2), 0);
    EXPECT_EQ(launchers->cifCalls, 1);
    const std::vector<std::string> all = FileLines(run.cor);
    EXPECT_EQ(all[all.size() - 6], "1517474 **FRAG**        2");
    EXPECT_EQ(all.back(), block.back());

    // A map naming an atom this structure does not have is asked again and replaced.
    { std::ofstream(run.lut) << " 5 6 7 12\n"; }
    launchers->mapLabels = {"C4", "C3", "C2", "O2"};
    ASSERT_EQ(GRAB_GEOM_AC(m, RealCif(), run.fgd, run.cor, run.log, 3), 0);
    EXPECT_EQ(launchers->cifCalls, 2);
    EXPECT_EQ(FileLines(run.lut), std::vector<std::string>{" 8 7 6 3"});

    // A cancelled dialog appends nothing and ends the log with "Aborted.".
    fs::remove(run.lut);
    launchers->cifAnswer = 1;
    const std::string kept = ReadAll(run.cor);
    EXPECT_EQ(GRAB_GEOM_AC(m, RealCif(), run.fgd, run.cor, run.log, 4), 1);
    EXPECT_EQ(ReadAll(run.cor), kept);
    EXPECT_TRUE(boxes->asked().empty()) << "a cancel shows no box";
    log = FileLines(run.log);
    EXPECT_EQ(log[log.size() - 3], " User cancelled");
    EXPECT_EQ(log[log.size() - 2], " No atomic coordinates taken from " + RealCif() + " for " + run.cor);
    EXPECT_EQ(log.back(), " Aborted.");
    EXPECT_FALSE(fs::exists(run.lut));
}

TEST(GrabGeomAc, CellValuesLoseTheirUncertaintyAndLongLabelsAreCut) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    std::string cif = SyntheticCif(450, 1);
    cif.replace(cif.find("A449 "), 5, "LONGLABEL449 ");
    launchers->mapLabels = {"A1", "A2", "LONGLABEL4", "A450"};
    MCIFIN m;
    ASSERT_EQ(GRAB_GEOM_AC(m, run.dir.Write("syn.cif", cif), run.fgd, run.cor, run.log, 7), 0) << "more than 400 atoms";
    EXPECT_EQ(launchers->cifLabels.size(), 450u);
    EXPECT_EQ(launchers->cifLabels[448], "LONGLABEL4") << "labels hold 10 characters";
    const std::vector<std::string> lines = FileLines(run.cor);
    EXPECT_EQ(lines[lines.size() - 6], "syn     **FRAG**        7");
    EXPECT_EQ(lines[lines.size() - 5], "CELL      10.500  11.000  12.250  90.000 101.500  90.000");
    EXPECT_EQ(lines[lines.size() - 4], "A1           0.10000  -0.25000   1.00000     1111111");
    EXPECT_EQ(lines[lines.size() - 2], "LONGLA       0.44900  -0.25000   2.00000     1111111");
    EXPECT_EQ(ATOF("5.4307(2)"), 5.4307f);
    EXPECT_EQ(ATOF("-12"), -12.0f);
    EXPECT_EQ(ATOF("?"), 0.0f);
    EXPECT_EQ(ATOF("(3)"), 0.0f);
}

TEST(GrabGeomAc, AtomRowsEndAtATagALoopABlockOrTheEnd) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = {"A1", "A2", "A3", "A4"};
    const std::string ends[] = {"_next_tag 1\n", "loop_\n_other\n1\n2\n", "data_second\n_cell_length_a 99\nloop_\n"
                                "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nB1 0 0 0\n",
                                ""};
    for (const std::string& end : ends) {
        MCIFIN m;
        ASSERT_EQ(GRAB_GEOM_AC(m, run.dir.Write("e.cif", SyntheticCif(4, 0, end)), run.fgd, run.cor, run.log, 1), 0) << end;
        EXPECT_EQ(launchers->cifLabels, (std::vector<std::string>{"A1", "A2", "A3", "A4"})) << end;
        EXPECT_EQ(FileLines(run.cor)[FileLines(run.cor).size() - 5].substr(0, 16), "CELL      10.500") << end;
        fs::remove(run.lut);
    }
    EXPECT_TRUE(boxes->asked().empty());
}

TEST(GrabGeomAc, OneMessagePerFault) {
    struct Case {
        const char* message;
        std::string cif;  // empty: no file
        int answer = 0;
        std::vector<std::string> map = {"A1", "A2", "A3", "A4"};
    } cases[] = {
        {"Error open CIF file", ""},
        {"Too many tags proceed coordinates in atom loop_", SyntheticCif(5, 13)},
        {"No coordinates tags found in atom loop_", "data_x\n_cell_length_a 1\nloop_\n_atom_site_label\n_atom_site_cartn_x\nA1 1\n"},
        {"No CIF atom", SyntheticCif(0, 0, "loop_\n_other\n1\n")},
        {"Error read CIF file", SyntheticCif(5, 0) + "A6 0.1 0.2\n"},
        {"Error show dialog", SyntheticCif(5, 0), -1},
        {"Error show dialog", SyntheticCif(5, 0), 0, {"A1", "A2", "A2", "A4"}},
        {"Error show dialog", SyntheticCif(5, 0), 0, {"A1", "A2", "A3"}},
    };
    for (const Case& c : cases) {
        RunFolder run;
        ScriptedBoxes boxes;
        LaunchersInstalled launchers;
        launchers->cifAnswer = c.answer;
        launchers->mapLabels = c.map;
        const std::string before = ReadAll(run.cor);
        const std::string cif = c.cif.empty() ? (run.dir.path() / "missing.cif").string() : run.dir.Write("f.cif", c.cif);
        MCIFIN m;
        EXPECT_EQ(GRAB_GEOM_AC(m, cif, run.fgd, run.cor, run.log, 1), 1) << c.message;
        EXPECT_EQ(boxes->messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadAll(run.cor), before);
        const std::vector<std::string> log = FileLines(run.log);
        EXPECT_EQ(log[log.size() - 3], std::string(" ") + c.message);
        EXPECT_EQ(log[log.size() - 2], " No atomic coordinates taken from " + cif + " for " + run.cor);
        EXPECT_EQ(log.back(), " Aborted.");
    }
    // The 16th column is the last the loop may use.
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = {"A1", "A2", "A3", "A4"};
    MCIFIN m;
    EXPECT_EQ(GRAB_GEOM_AC(m, run.dir.Write("f.cif", SyntheticCif(5, 12)), run.fgd, run.cor, run.log, 1), 0);
}

TEST(GrabGeomAc, WithoutSearchAtomsNoMapCanBeMade) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    MCIFIN m;
    EXPECT_EQ(GRAB_GEOM_AC(m, run.dir.Write("f.cif", SyntheticCif(5)), (run.dir.path() / "none.fgd").string(), run.cor,
                           run.log, 1),
              1);
    EXPECT_EQ(boxes->messages(), std::vector<std::string>{"Error show dialog"});
    EXPECT_EQ(launchers->cifCalls, 0);
}

// A structure of fewer atoms than the search fragment cannot hold it: one box says so and that it
// is left out, the log says the same and nothing of coordinates appended, nothing is appended, and
// the caller goes on with the next structure.
TEST(GrabGeomAc, AStructureOfFewerAtomsThanTheFragmentIsLeftOutSayingSo) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    const std::string before = ReadAll(run.cor);
    const std::string cif = run.dir.Write("nofrag.cif", SyntheticCif(3));
    MCIFIN m;
    EXPECT_EQ(GRAB_GEOM_AC(m, cif, run.fgd, run.cor, run.log, 1), kCifStructureLeftOut);
    const std::string said = "The structure of " + cif +
                             " holds 3 atoms, fewer than the 4 atoms of the search fragment, so it is left out of the run.";
    EXPECT_EQ(boxes->messages(), std::vector<std::string>{said});
    EXPECT_EQ(launchers->cifCalls, 0);
    EXPECT_EQ(ReadAll(run.cor), before);
    const std::vector<std::string> log = FileLines(run.log);
    EXPECT_EQ(log[log.size() - 3], " " + said);
    EXPECT_EQ(log.back(), " Aborted.");
    for (const std::string& line : log) EXPECT_EQ(line.find("appended"), std::string::npos) << line;
}

// A CIF of several data blocks: each block is read with its own cell and atom sites, a block
// without atom sites (a publication's global block) or with a broken loop says why, and the
// reader takes the block it is asked for, titled with the file and the block.
TEST(GrabGeomAc, EachDataBlockIsAStructureOfItsOwn) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    std::string twoA = std::regex_replace(SyntheticCif(5, 0), std::regex("\nA"), "\nB");
    twoA.replace(twoA.find("data_test"), 9, "data_twoA");
    twoA.replace(twoA.find("12.25"), 5, "13.50");
    const std::string text = "data_global\n_publ_section_title 'Two structures'\n" +
                             std::regex_replace(SyntheticCif(4, 0), std::regex("data_test"), "data_twoB") + twoA +
                             "data_broken\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                             "_atom_site_fract_z\nC1 0 0\n";
    const std::string cif = run.dir.Write("two.cif", text);
    std::string failure;
    const std::vector<CifStructureBlock> blocks = ReadCifBlocks(cif, failure);
    EXPECT_TRUE(failure.empty());
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].name, "global");
    EXPECT_EQ(blocks[0].fault, "No coordinates tags found in atom loop_");
    EXPECT_EQ(blocks[1].name, "twoB");
    EXPECT_EQ(blocks[1].labels, (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
    EXPECT_FLOAT_EQ(blocks[1].cell[2], 12.25f);
    EXPECT_EQ(blocks[2].name, "twoA");
    EXPECT_EQ(blocks[2].labels, (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5"}));
    EXPECT_FLOAT_EQ(blocks[2].cell[2], 13.5f);
    EXPECT_EQ(blocks[3].fault, "Error read CIF file");

    launchers->mapLabels = {"B5", "B4", "B3", "B2"};
    MCIFIN m;
    ASSERT_EQ(GRAB_GEOM_AC(m, cif, run.fgd, run.cor, run.log, 1, "twoA"), 0);
    EXPECT_EQ(launchers->cifTitle, "two.cif (data_twoA)");
    const std::vector<std::string> lines = FileLines(run.cor);
    EXPECT_EQ(lines[lines.size() - 6], "two     **FRAG**        1");
    EXPECT_EQ(lines[lines.size() - 5].substr(0, 32), "CELL      10.500  11.000  13.500");
    EXPECT_EQ(lines[lines.size() - 4].substr(0, 2), "B5");
    const std::vector<std::string> log = FileLines(run.log);
    EXPECT_NE(std::find(log.begin(), log.end(), " Atomic coordinates taken from " + cif + " (data_twoA) and appended to " + run.cor),
              log.end());
    // Without a block named, the first that holds atom sites; a block that is not there, or
    // whose loop is broken, is refused with the reader's message.
    fs::remove(run.lut);
    launchers->mapLabels = {"A1", "A2", "A3", "A4"};
    ASSERT_EQ(GRAB_GEOM_AC(m, cif, run.fgd, run.cor, run.log, 1), 0);
    EXPECT_EQ(launchers->cifTitle, "two.cif");
    EXPECT_EQ(FileLines(run.cor).back().substr(0, 2), "A4");
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(GRAB_GEOM_AC(m, cif, run.fgd, run.cor, run.log, 1, "broken"), 1);
    EXPECT_EQ(GRAB_GEOM_AC(m, cif, run.fgd, run.cor, run.log, 1, "global"), 1);
    EXPECT_EQ(boxes->messages(), (std::vector<std::string>{"Error read CIF file", "No coordinates tags found in atom loop_"}));
}

// Two CIFs joined into one file ("cat a.cif b.cif"): both blocks are named data_I, and each is
// taken by its place, titled with it, with its own atoms. A block named only "data_" is taken by
// its place too, with its own atom count, while the block before it of fewer atoms than the
// search fragment is the one left out. (Before, the name chose the block: the first data_I twice,
// and for "data_" the first block, left out for its three atoms.)
TEST(GrabGeomAc, EachBlockIsTakenByItsPlaceWhateverItsName) {
    const fs::path fuzz = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    const std::string twoOfOneName = (fuzz / "frag_cif-two-blocks-one-name.cif").string();
    const std::string unnamed = (fuzz / "frag_cif-block-without-name.cif").string();
    if (!fs::exists(twoOfOneName) || !fs::exists(unnamed)) GTEST_SKIP() << "no fuzz data folder";
    std::string failure;
    const std::vector<CifStructureBlock> joined = ReadCifBlocks(twoOfOneName, failure);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(CifBlockCaption(joined, 0), "data_I, block 1");
    EXPECT_EQ(CifBlockCaption(joined, 1), "data_I, block 2");
    const std::vector<CifStructureBlock> withEmpty = ReadCifBlocks(unnamed, failure);
    ASSERT_EQ(withEmpty.size(), 2u);
    EXPECT_EQ(CifBlockCaption(withEmpty, 0), "data_A");
    EXPECT_EQ(CifBlockCaption(withEmpty, 1), "data_, block 2");
    // Names compare without regard to case, as CIF has them.
    std::vector<CifStructureBlock> cased(2);
    cased[0].name = "Ab";
    cased[1].name = "aB";
    EXPECT_EQ(CifBlockCaption(cased, 1), "data_aB, block 2");

    struct Case {
        std::string cif;
        std::int32_t place;
        std::int32_t result;
        std::string title;
        std::string firstAtom;  // the coordinates of the appended block's first atom, C1
    };
    const std::vector<Case> cases{
        {twoOfOneName, 1, 0, "data_I, block 1", "0.10000   0.20000   0.30000"},
        {twoOfOneName, 2, 0, "data_I, block 2", "0.60000   0.70000   0.80000"},
        {unnamed, 2, 0, "data_, block 2", "0.10000   0.20000   0.30000"},
        {unnamed, 1, kCifStructureLeftOut, "data_A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RunFolder run;
        ScriptedBoxes boxes;
        LaunchersInstalled launchers;
        launchers->mapLabels = {"C1", "N1", "O1", "S1"};
        const std::string before = ReadAll(run.cor);
        MCIFIN m;
        ASSERT_EQ(GRAB_GEOM_AC(m, c.cif, run.fgd, run.cor, run.log, 1, "", c.place), c.result);
        const std::string title = c.cif + " (" + c.title + ")";
        const std::vector<std::string> log = FileLines(run.log);
        if (c.result == kCifStructureLeftOut) {
            EXPECT_EQ(boxes->messages(),
                      std::vector<std::string>{"The structure of " + title +
                                               " holds 3 atoms, fewer than the 4 atoms of the search fragment, so it "
                                               "is left out of the run."});
            EXPECT_EQ(ReadAll(run.cor), before);
            continue;
        }
        EXPECT_TRUE(boxes->messages().empty());
        EXPECT_EQ(launchers->cifTitle, fs::path(c.cif).filename().string() + " (" + c.title + ")");
        EXPECT_EQ(launchers->cifLabels, (std::vector<std::string>{"C1", "N1", "O1", "S1", "H1"}));
        EXPECT_NE(std::find(log.begin(), log.end(), " Atomic coordinates taken from " + title + " and appended to " + run.cor),
                  log.end());
        const std::vector<std::string> block = SplitTextLines(ReadAll(run.cor).substr(before.size()));
        ASSERT_EQ(block.size(), 6u);
        EXPECT_EQ(block[2].substr(0, 2), "C1");
        EXPECT_NE(block[2].find(c.firstAtom), std::string::npos) << block[2];
    }
}
