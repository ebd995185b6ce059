// Coordinate files: the block layouts, the check of a file against the search fragment and the
// writers after symmetry mapping and superposition.

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "fragment/coordinate_file.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Three blocks of three atoms; block 2 has two atoms at one place.
const std::string kThreeBlocks =
    "AAAAAA  **FRAG**        1\n"
    "CELL     10.000  11.000  12.000  90.000 100.000  90.000\n"
    "SYMM      -X,1/2+Y,1/2-Z   \n"
    "C1           0.10000   0.20000   0.30000     1111111\n"
    "C2           0.15000   0.25000   0.35000     1111111\n"
    "O1           0.20000   0.30000   0.40000     1111111\n"
    "BBBBBB  **FRAG**        2\n"
    "CELL      5.000   6.000   7.000  90.000  90.000  90.000\n"
    "SYMM X,Y,Z\n"
    "C1           0.10000   0.20000   0.30000     1555555\n"
    "C2           0.10000   0.20000   0.30000     1555555\n"
    "O1           0.90000   0.80000   0.70000     1555555\n"
    "CCCCCC  **FRAG**        3\n"
    "CELL      8.000   8.000   8.000  90.000  90.000 120.000\n"
    "C1A 0.5 0.5 0.5 1111111\n"
    "C2A,0.6,0.6,0.6\n"
    "O1A 0.7 0.7 0.7\n";

// Gives every atom a value that tells where it came from, so a swapped hit, atom or axis shows in
// the output: hit 2, atom 3, axis 1 gets the label X2_3 and 2 + 0.3 + 0.01 = 2.31. The writers
// empty these tables when they succeed, so a test that writes again has to fill them again.
void Hits(MSYMMAP& m, int nfrag, int natom) {
    m.AllocateHits(nfrag, natom);
    for (int f = 1; f <= nfrag; ++f)
        for (int a = 1; a <= natom; ++a) {
            m.Label(f, a) = "X" + std::to_string(f) + "_" + std::to_string(a);
            for (int k = 1; k <= 3; ++k) m.Xyz(f, a, k) = static_cast<float>(f + 0.1 * a + 0.01 * k);
        }
}

}  // namespace

TEST(CoordinateLines, FixedLayoutsOfTheStructureReaders) {
    // The name is padded or cut to 8 columns and the number set right in 9, so a header is 25
    // characters long.
    EXPECT_EQ(CorHeaderLine("1517474", 1), "1517474 **FRAG**        1");
    EXPECT_EQ(CorHeaderLine("VERYLONGNAME", 12), "VERYLONG**FRAG**       12");
    // Eight columns for the keyword and eight with three decimals for each value: 25.9292 becomes
    // 25.929. That makes 8 + 6 * 8 = 56 columns, the length asked of the fixed cell line below.
    EXPECT_EQ(CorCellLine({25.9292f, 25.9292f, 6.7962f, 90, 90, 120}),
              "CELL      25.929  25.929   6.796  90.000  90.000 120.000");
    const float xyz[] = {0.3166f, -0.0294f, 1.5f};
    EXPECT_EQ(CorAtomLine("C1", xyz), "C1           0.31660  -0.02940   1.50000     1111111");
    EXPECT_EQ(CorAtomLine("C1234567", xyz).substr(0, 10), "C12345    ") << "labels are cut to 6";
    // The free layout has a leading blank and a label field of 10, but its numbers have no fixed
    // width or trailing zeros, so 1.5 stays 1.5.
    EXPECT_EQ(FreeAtomLine("C1", xyz), " C1         0.3166 -0.0294 1.5 1555555");
    EXPECT_EQ(kProcrustesCellLine.size(), 56u);
    EXPECT_EQ(kProcrustesSymmLine.size(), 70u);
}

TEST(CoordinateLines, ReadingTakesLabelAndThreeNumbersWhateverTheCode) {
    CorAtom a, b;
    ASSERT_TRUE(ReadCorAtom("C1           0.31660  -0.02940   1.50000     1111111", a));
    // The same atom in the other layout, with 1555555 at the end in place of 1111111. The equal
    // coordinates below show that neither the layout nor that last field affects the reading.
    ASSERT_TRUE(ReadCorAtom(FreeAtomLine("C1", a.xyz.data()), b));
    EXPECT_EQ(a.label, "C1");
    EXPECT_EQ(a.xyz, b.xyz);
    EXPECT_FLOAT_EQ(a.xyz[1], -0.0294f);
    EXPECT_TRUE(ReadCorAtom("ABCDEFGHIJKL 1 2 3", a));
    // Reading cuts a label at 10 characters, not at the 6 of the fixed writer, and accepts a line
    // with no code at its end.
    EXPECT_EQ(a.label, "ABCDEFGHIJ");
    EXPECT_FALSE(ReadCorAtom("C1 0.1 0.2", a));
    EXPECT_FALSE(ReadCorAtom("C1 0.1 x 0.3", a));
    EXPECT_FALSE(ReadCorAtom("", a));
    std::array<float, 6> cell{};
    EXPECT_TRUE(ReadCorCell("CELL 1 2 3 90 90 90", cell));
    EXPECT_EQ(cell[2], 3);
    EXPECT_FALSE(ReadCorCell("CELL 1 2 3 90 90", cell));
}

TEST(CoordinateFile, BlockReaderAndAppenderAgree) {
    TempDir dir;
    const std::string file = (dir.path() / "a.cor").string();
    const std::vector<CorAtom> atoms = {{"C1", {0.1f, 0.2f, 0.3f}}, {"O1", {-0.5f, 0.25f, 1.0f}}};
    const std::string missing = (dir.path() / "b.cor").string();
    // A blank in the label would shift the fields on reading: "C 1 0.1 0.2 0.3" gives the label C
    // and the numbers 1, 0.1, 0.2. The appender refuses such an atom before it creates the file.
    // The zero cell is not the reason, as the call with the missing folder passes the same cell
    // and gets NotWritten.
    EXPECT_EQ(AppendCorBlock(missing, "x", 1, {}, {{"C 1", {0.1f, 0.2f, 0.3f}}}), CorAppend::NotReadable);
    EXPECT_EQ(AppendCorBlock(missing, "x", 100, {}, atoms), CorAppend::NotReadable) << "a number of three digits";
    EXPECT_FALSE(fs::exists(missing)) << "a refused block creates no file";
    ASSERT_EQ(AppendCorBlock(file, "first", 1, {1, 2, 3, 90, 91, 92}, atoms), CorAppend::Written);
    ASSERT_EQ(AppendCorBlock(file, "second", 2, {4, 5, 6, 90, 90, 90}, atoms), CorAppend::Written);
    EXPECT_EQ(AppendCorBlock((dir.path() / "no" / "a.cor").string(), "x", 1, {}, atoms), CorAppend::NotWritten);
    LineFile in(file);
    CorBlock block;
    // The reader takes the number of atoms from its caller and goes on from where the last call
    // stopped, so two calls give both blocks and a third finds the end.
    ASSERT_TRUE(ReadCorBlock(in, 2, block));
    EXPECT_EQ(block.header, "first   **FRAG**        1");
    EXPECT_EQ(block.cell[5], 92);
    EXPECT_EQ(block.atoms[1].label, "O1");
    EXPECT_EQ(block.atoms[1].xyz, atoms[1].xyz);
    ASSERT_TRUE(ReadCorBlock(in, 2, block));
    EXPECT_EQ(block.cell[0], 4);
    EXPECT_FALSE(ReadCorBlock(in, 2, block)) << "the end of the file";

    LineFile three(dir.Write("three.cor", kThreeBlocks));
    // One CorBlock serves all the calls, so after the loop it holds block 3, which has no SYMM
    // line and whose second atom has commas and no code.
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(ReadCorBlock(three, 3, block)) << "block " << b + 1;
    EXPECT_EQ(block.atoms[1].label, "C2A") << "commas separate as blanks do";
}

TEST(CheckCor, CountsBlocksWithCoincidentAtoms) {
    TempDir dir;
    MSYMMAP m;
    m.NATOM = 3;
    m.NFRAG = 3;
    m.EXCLUDED.assign(3, 0);
    LineFile in(dir.Write("a.cor", kThreeBlocks));
    // The result counts the marked blocks, while EXCLUDED says which they are: 0 keeps a block, -1
    // stands for coincident atoms, here C1 and C2 of block 2.
    EXPECT_EQ(CHECK_COR(m, in), 1);
    EXPECT_EQ(m.EXCLUDED, (std::vector<std::int32_t>{0, -1, 0}));

    // A single atom is never a collision.
    MSYMMAP one;
    one.NATOM = 1;
    one.NFRAG = 2;
    // Both blocks put their atom at 0 0 0, so this also shows that atoms are compared within a
    // block and not between blocks. EXCLUDED was not sized beforehand and still comes back with an
    // entry per block.
    LineFile single(dir.Write("one.cor", "A  x    **FRAG**        1\nCELL 1 1 1 90 90 90\nC1 0 0 0\n"
                                         "B  x    **FRAG**        2\nCELL 1 1 1 90 90 90\nC1 0 0 0\n"));
    EXPECT_EQ(CHECK_COR(one, single), 0);
    EXPECT_EQ(one.EXCLUDED, (std::vector<std::int32_t>{0, 0}));
}

// A cell no crystal has is no unit cell: an edge below 1 Angstrom (a damaged line's 0.001 or
// 1e-30 among them) or a volume below 1 cubic Angstrom; the real cells of small lattices pass.
TEST(IsUnitCell, AnEdgeOrVolumeFarBelowAnyCrystalsIsNoCell) {
    // A NaN compares false with every number, so a check written as "refuse if below 1" would let
    // it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bounds themselves are allowed: edges of 1 with right angles give a volume of exactly 1.
    // With edges of 10 and two right angles the volume is 1000 * sin(gamma), so 179.9 degrees
    // gives 1.75 and passes, while 179.95 gives 0.87 and fails. Three angles of 120 degrees add up
    // to 360 and lie flat, with no volume.
    struct Case {
        std::array<float, 6> cell;
        bool cell_;
    } cases[] = {
        {{10, 11, 12, 90, 100, 90}, true},
        {{2.286f, 2.286f, 3.584f, 90, 90, 120}, true},   // beryllium
        {{3.567f, 3.567f, 3.567f, 90, 90, 90}, true},    // diamond
        {{1, 1, 1, 90, 90, 90}, true},                   // the least edges and volume
        {{10, 10, 10, 90, 90, 179.9f}, true},            // 1.75 cubic Angstrom
        {{0.999f, 8.284f, 6.108f, 90, 90, 90}, false},
        {{7.75f, 0.001f, 6.108f, 90, 90, 90}, false},
        {{7.75f, 8.284f, 1e-30f, 90, 90, 90}, false},
        {{0, 8.284f, 6.108f, 90, 90, 90}, false},
        {{-7.75f, 8.284f, 6.108f, 90, 90, 90}, false},
        {{nan, 8.284f, 6.108f, 90, 90, 90}, false},
        {{10, 10, 10, 90, 90, 179.95f}, false},          // 0.87 cubic Angstrom
        {{7.75f, 8.284f, 6.108f, 90, 90, 180}, false},
        {{7.75f, 8.284f, 6.108f, 120, 120, 120}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.cell));
        EXPECT_EQ(IsUnitCell(c.cell), c.cell_);
    }
}

// A block whose cell line (the line after its header, as the block reader takes it) gives no
// unit cell is marked and counted, told apart from one with coincident atoms, and the writer
// passes over it.
TEST(CheckCor, MarksABlockWhoseCellLineGivesNoUnitCell) {
    TempDir dir;
    std::string text = kThreeBlocks;
    const std::string cell = "CELL     10.000  11.000  12.000  90.000 100.000  90.000";
    // Only block 1 has this cell line, so block 2 keeps its coincident atoms and block 3 stays
    // good, which gives the count of 2 below.
    text.replace(text.find(cell), cell.size(), "CELL      0.000  11.000  12.000  90.000 100.000  90.000");
    const std::string in = dir.Write("a.cor", text);
    MSYMMAP m;
    Hits(m, 3, 3);
    m.NFRAG = 3;
    LineFile check(in);
    EXPECT_EQ(CHECK_COR(m, check), 2);
    EXPECT_NE(m.EXCLUDED[0], 0);
    EXPECT_NE(m.EXCLUDED[0], m.EXCLUDED[1]) << "each block with its own reason";
    EXPECT_EQ(m.EXCLUDED[2], 0);

    // One hit is left once two of the three blocks are marked. The marks from CHECK_COR have to
    // outlive this new allocation, since the writer needs them to pass over blocks 1 and 2.
    Hits(m, 1, 3);
    std::int32_t status = -1;
    const std::string out = (dir.path() / "out.cor").string();
    WRITE_NEW_COR(m, in, out, status);
    EXPECT_EQ(status, kCorWritten);
    const std::vector<std::string> lines = FileLines(out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "CCCCCC  **FRAG**        3");

    // A cell line that does not read is no mark: the block reader stops at it.
    std::string unread = kThreeBlocks;
    unread.replace(unread.find(cell), cell.size(), "CELL 10 11");
    MSYMMAP u;
    u.NATOM = 3;
    u.NFRAG = 3;
    LineFile again(dir.Write("u.cor", unread));
    // A mark of 0 is thus no proof that a block can be read; that answer has to come from the
    // block reader.
    EXPECT_EQ(CHECK_COR(u, again), 1);
    EXPECT_EQ(u.EXCLUDED, (std::vector<std::int32_t>{0, -1, 0}));
}

TEST(CheckCor, NamesTheBlockAtWhichTheFileIsWrong) {
    TempDir dir;
    // A negative result is minus the number of the wrong block. A short block is noticed when the
    // next header comes too early, yet the short one is named, so the third case gives -1 and not
    // -2. With a count of 2, a third block gives -3. An empty file gives 0, as does a file with
    // nothing to mark, so the result alone does not tell these two apart.
    struct Case {
        const char* what;
        std::string text;
        std::int32_t natom, nfrag, result;
    } cases[] = {
        {"one atom too many in block 3", kThreeBlocks + "N1 0.1 0.1 0.1\n", 3, 3, -3},
        {"one atom too few in block 3", kThreeBlocks.substr(0, kThreeBlocks.rfind("O1A")), 3, 3, -3},
        {"one atom too few in block 1, seen at block 2",
         kThreeBlocks.substr(0, kThreeBlocks.find("O1 ")) + kThreeBlocks.substr(kThreeBlocks.find("BBBBBB")), 3, 3, -1},
        {"more blocks than counted", kThreeBlocks, 3, 2, -3},
        {"an atom line that does not read", "A       **FRAG**        1\nCELL 1 1 1 90 90 90\nC1 0 zero 0\n", 1, 1, -1},
        {"an empty file", "", 3, 3, 0},
    };
    for (const Case& c : cases) {
        MSYMMAP m;
        m.NATOM = c.natom;
        m.NFRAG = c.nfrag;
        LineFile in(dir.Write("c.cor", c.text));
        EXPECT_EQ(CHECK_COR(m, in), c.result) << c.what;
    }
}

TEST(WriteNewCor, PassesOverExcludedBlocksAndKeepsEachHitsOwnLines) {
    TempDir dir;
    const std::string in = dir.Write("in.cor", kThreeBlocks);
    const std::string out = (dir.path() / "out.cor").string();
    MSYMMAP m;
    Hits(m, 2, 3);  // block 2 was dropped, so hits 1 and 2 are blocks 1 and 3
    // EXCLUDED has an entry per block of the input and not per hit, so it is longer than the hit
    // tables: 3 against 2.
    m.EXCLUDED = {0, -1, 0};
    std::int32_t status = -1;
    WRITE_NEW_COR(m, in, out, status);
    EXPECT_EQ(status, kCorWritten);
    // Header, cell and SYMM lines come from the input, labels and coordinates from the tables. The
    // SYMM line is expected with one blank at its end where the input has three. The temporary
    // arrays live until the whole list is built, so their pointers are valid during the calls.
    const std::vector<std::string> want = {
        "AAAAAA  **FRAG**        1",
        "CELL     10.000  11.000  12.000  90.000 100.000  90.000",
        "SYMM      -X,1/2+Y,1/2-Z ",
        FreeAtomLine("X1_1", std::array<float, 3>{1.11f, 1.12f, 1.13f}.data()),
        FreeAtomLine("X1_2", std::array<float, 3>{1.21f, 1.22f, 1.23f}.data()),
        FreeAtomLine("X1_3", std::array<float, 3>{1.31f, 1.32f, 1.33f}.data()),
        "CCCCCC  **FRAG**        3",
        "CELL      8.000   8.000   8.000  90.000  90.000 120.000",
        FreeAtomLine("X2_1", std::array<float, 3>{2.11f, 2.12f, 2.13f}.data()),
        FreeAtomLine("X2_2", std::array<float, 3>{2.21f, 2.22f, 2.23f}.data()),
        FreeAtomLine("X2_3", std::array<float, 3>{2.31f, 2.32f, 2.33f}.data()),
    };
    EXPECT_EQ(FileLines(out), want);
    EXPECT_EQ(ReadAll(out).back(), '\n');
    // The expected lines are made by FreeAtomLine itself, so a change there would alter both sides
    // alike; this literal pins the real text.
    EXPECT_EQ(want[3], " X1_1       1.11 1.12 1.13 1555555");
    EXPECT_TRUE(m.LABEL.empty() && m.XYZ.empty()) << "the label and coordinate tables are released";
}

TEST(WriteNewCor, StatusCodes) {
    TempDir dir;
    const std::string in = dir.Write("in.cor", kThreeBlocks);
    std::int32_t status = 0;
    MSYMMAP m;
    Hits(m, 3, 3);
    WRITE_NEW_COR(m, (dir.path() / "none.cor").string(), (dir.path() / "o.cor").string(), status);
    EXPECT_EQ(status, kCorInputNotOpened);
    WRITE_NEW_COR(m, in, (dir.path() / "no" / "o.cor").string(), status);
    EXPECT_EQ(status, kCorOutputNotOpened);
    Hits(m, 4, 3);
    WRITE_NEW_COR(m, in, (dir.path() / "o.cor").string(), status);
    EXPECT_EQ(status, kCorReadFailed) << "a fourth block is missing";
    EXPECT_FALSE(m.LABEL.empty()) << "nothing released after a failure";
    // The counts promise two hits, but the tables were never allocated. The writer has to report
    // this and not index into empty tables.
    MSYMMAP empty;
    empty.NFRAG = 2;
    empty.NATOM = 3;
    WRITE_NEW_COR(empty, in, (dir.path() / "o.cor").string(), status);
    EXPECT_EQ(status, kCorReadFailed) << "no coordinates held for the hits";
}

TEST(WriteProcrustesCor, FixedCellAndSymmetryForEveryBlock) {
    TempDir dir;
    // The definition has empty and blank lines, which are dropped, trailing blanks, which are cut
    // off, and a line of 6 + 290 + 10 = 306 characters, which must not be cut by a line buffer.
    const std::string longLine = "AT1 C " + std::string(290, 'x') + " :XY 1 2 1";
    const std::string def = dir.Write("def.fgd", "T1 *CONN\n\n   \nAT1 C 1\n" + longLine + "   \nEND\n\n");
    // These blocks have a CLUS line between header and cell. The first has two SYMM lines and the
    // second none, yet both come out with the same fixed cell and one fixed SYMM line; the input's
    // own cells and coordinates do not reach the output.
    const std::string in = dir.Write("search.dat",
                                     "REF1    **FRAG**        1\n"
                                     "CLUS 1\n"
                                     "CELL 10 10 10 90 90 90\n"
                                     "SYMM X,Y,Z\n"
                                     "SYMM -X,-Y,-Z\n"
                                     "C1 0.1 0.1 0.1 1111111\n"
                                     "O1 0.2 0.2 0.2 1111111\n"
                                     "REF2    **FRAG**        2\n"
                                     "CLUS 3\n"
                                     "CELL 5 5 5 90 90 90\n"
                                     "C1 0.3 0.3 0.3 1111111\n"
                                     "O1 0.4 0.4 0.4 1111111\n");
    const std::string out = (dir.path() / "proc.fgd").string();
    MSYMMAP m;
    Hits(m, 2, 2);
    std::int32_t status = -1;
    WRITE_PROCRUSTES_COR(m, in, def, out, status);
    ASSERT_EQ(status, kCorWritten);
    const std::vector<std::string> want = {
        "T1 *CONN",
        "AT1 C 1",
        longLine,
        "END",
        "REF1    **FRAG**        1",
        "CLUS 1",
        std::string(kProcrustesCellLine),
        std::string(kProcrustesSymmLine),
        FreeAtomLine("X1_1", std::array<float, 3>{1.11f, 1.12f, 1.13f}.data()),
        FreeAtomLine("X1_2", std::array<float, 3>{1.21f, 1.22f, 1.23f}.data()),
        "REF2    **FRAG**        2",
        "CLUS 3",
        std::string(kProcrustesCellLine),
        std::string(kProcrustesSymmLine),
        FreeAtomLine("X2_1", std::array<float, 3>{2.11f, 2.12f, 2.13f}.data()),
        FreeAtomLine("X2_2", std::array<float, 3>{2.21f, 2.22f, 2.23f}.data()),
    };
    EXPECT_EQ(FileLines(out), want);
    EXPECT_EQ(longLine.size(), 306u) << "a long definition line is copied whole";
    EXPECT_TRUE(m.LABEL.empty());
}

TEST(WriteProcrustesCor, StatusCodesInTheOrderTheFilesOpen) {
    TempDir dir;
    const std::string in = dir.Write("in.dat", "R **FRAG** 1\nCLUS 1\nCELL 1 1 1 90 90 90\nC1 0 0 0\n");
    const std::string def = dir.Write("def.fgd", "END\n");
    const std::string missing = (dir.path() / "missing").string();
    const std::string out = (dir.path() / "o.fgd").string();
    MSYMMAP m;
    Hits(m, 1, 1);
    std::int32_t status = 0;
    // All three paths are bad in this call, two in the next and one in the third, so the statuses
    // show the order of opening: input, output, definition.
    WRITE_PROCRUSTES_COR(m, missing, missing, (dir.path() / "no" / "o").string(), status);
    EXPECT_EQ(status, kCorInputNotOpened);
    WRITE_PROCRUSTES_COR(m, in, missing, (dir.path() / "no" / "o").string(), status);
    EXPECT_EQ(status, kCorOutputNotOpened);
    WRITE_PROCRUSTES_COR(m, in, missing, out, status);
    EXPECT_EQ(status, kCorDefinitionNotOpened);
    // Two hits, but the input has one block. Going back to one hit below makes the same files
    // succeed.
    Hits(m, 2, 1);
    WRITE_PROCRUSTES_COR(m, in, def, out, status);
    EXPECT_EQ(status, kCorReadFailed);
    Hits(m, 1, 1);
    WRITE_PROCRUSTES_COR(m, in, def, out, status);
    EXPECT_EQ(status, kCorWritten);
}
