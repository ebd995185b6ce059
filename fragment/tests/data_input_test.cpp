// The data input of the symmetry mapping: the search fragment and the hits read into the shared
// tables, with every status code, dropped blocks and residues.

#include <gtest/gtest.h>

#include <memory>

#include "fragment/data_input.h"
#include "fragment/query_file.h"
#include "fragment/tests/symmetry_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// The generator starts from a fixed seed and is used up hit by hit, so repeated calls give the
// same hits and a longer list begins with those of a shorter one. The tests use this to build the
// expected values apart from the text. The names run HIT1, HIT2 and so on, and some tests search
// the text for them.
std::vector<Hit> CarboxylateHits(int count, unsigned seed = 3) {
    std::mt19937 gen(seed);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) hits.push_back(PlaceInRandomCell(CarboxylateShape(), gen, 0.01, "HIT" + std::to_string(h)));
    return hits;
}

// Runs the data input once in its constructor and keeps all it gives: tables, the three result
// numbers, box messages and the lines of both logs. Each Input has its own folder, so the cases of
// a loop cannot see each other's files. The tables sit behind a pointer, so even a const Input can
// use their accessors.
struct Input {
    TempDir dir;
    std::unique_ptr<MSYMMAP> m = std::make_unique<MSYMMAP>();
    // The starting values are ones the tests do not expect, so a result that was not set shows.
    // The second starts at -2 because -1 is one of its real results.
    std::int32_t status = -1, logged = -2, excluded = -1;
    std::vector<std::string> boxes, runLog, preLog;

    // Reads the texts (a null text: the file is missing), with both logs open unless told not.
    Input(const char* fgd, const std::string* cor, bool logs = true) {
        // Has to exist before DATA_INPUT runs, so that it takes the boxes. It ends with the
        // constructor, which is why its messages are copied out below.
        ScriptedBoxes prompter;
        // For a null text the path names a file that nobody writes, which is how the missing-file
        // statuses are reached.
        const std::string fgdFile = fgd ? dir.Write("search.fgd", fgd) : (dir.path() / "none.fgd").string();
        const std::string corFile = cor ? dir.Write("search.cor", *cor) : (dir.path() / "none.cor").string();
        if (logs) {
            OPEN_LOG(m->runLog, (dir.path() / "run.txt").string());
            OPEN_LOG(m->preprocessingLog, (dir.path() / "pre.txt").string(), kPreprocessingLogUnit);
        }
        DATA_INPUT(*m, corFile, fgdFile, status, logged, excluded);
        // Closed before the files are read back, so that no line is still held in a buffer. This
        // also runs when the logs were not opened.
        m->runLog.Close();
        m->preprocessingLog.Close();
        boxes = prompter->messages();
        runLog = FileLines(dir.path() / "run.txt");
        preLog = FileLines(dir.path() / "pre.txt");
    }
    bool RunLogHas(const std::string& line) const { return std::find(runLog.begin(), runLog.end(), line) != runLog.end(); }
};

const std::string kCarboxylateFgd = FgdText(Carboxylate());

TEST(DataInput, ReadsTheSearchFragmentAndEveryHit) {
    const std::vector<Hit> hits = CarboxylateHits(3);
    const std::string cor = CorText(hits);
    Input in(kCarboxylateFgd.c_str(), &cor);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.excluded, 0);
    EXPECT_EQ(in.logged, 0);
    EXPECT_TRUE(in.boxes.empty());
    MSYMMAP& m = *in.m;
    EXPECT_EQ(m.NATOM, 4);
    EXPECT_EQ(m.NFRAG, 3);
    EXPECT_EQ(m.REFCODE, (std::vector<std::string>{"HIT1", "HIT2", "HIT3"}));
    // The vectors count hits from 0 and the accessors from 1, so CELL[1] belongs to the second
    // hit, as does Xyz(2, 3, 2), the y of its third atom.
    EXPECT_EQ(m.CELL[1], hits[1].cell);
    EXPECT_EQ(m.Label(3, 4), "A4");
    EXPECT_EQ(m.Xyz(2, 3, 2), hits[1].atoms[2].xyz[1]);
    EXPECT_EQ(m.ELEMENT, (std::vector<std::string>{"C ", "C ", "O ", "O "}));
    // The code is 100 times the first character plus the second, the symbol being padded with a
    // blank: C is 67 * 100 + 32 = 6732 and O is 79 * 100 + 32 = 7932. The second letter counts as
    // a capital, so Cl gives 67 * 100 + 76 = 6776.
    EXPECT_EQ(m.ELEMENT_CODE, (std::vector<std::int32_t>{6732, 6732, 7932, 7932}));
    EXPECT_EQ(m.ATTRIBUTES[0].connections, 4);
    EXPECT_EQ(m.MARKED, (std::vector<std::int32_t>{1, 1, 1, 1}));
    // A bond can be asked for with its atoms in either order, and a pair without a bond has type
    // 0.
    EXPECT_EQ(m.BondType(3, 2), 7);
    EXPECT_EQ(m.Cyclic(2, 3), -1);
    EXPECT_EQ(m.BondType(1, 3), 0);
    // The two oxygens count as alike. The carbons do not, though the element is the same: atom 1
    // has 4 connections and atom 2 has 3.
    EXPECT_EQ(m.Similarity(3, 4), 1);
    EXPECT_EQ(m.Similarity(1, 2), 0);
    EXPECT_EQ(ElementCode("Cl"), 6776);
}

TEST(DataInput, StatusTable) {
    const std::string cor = CorText(CarboxylateHits(3));
    std::string extraAtom = cor, badAtom = cor, zeroNumber = cor, blankNumber = cor, noCoordinates = cor;
    // Block 3 gets a fifth atom line; block 2 an unreadable one.
    extraAtom += "A5          0.10000   0.20000   0.30000     1111111\n";
    // The inner search starts at HIT2, so that the atom line of block 2 is hit and not the one of
    // block 1. An x then stands where the first coordinate should be.
    badAtom.replace(badAtom.find("A2 ", badAtom.find("HIT2")), 3, "A2 x");
    // Characters 23 and 24, counted from 0, are the last two of the 25-character header and hold
    // the fragment number. Positions taken from the start of the text reach the first header only.
    // A blank number has the same status as 0.
    zeroNumber.replace(23, 2, " 0");
    blankNumber.replace(23, 2, "  ");
    // Overwrites the block mark from its second character on, leaving "*coordinates", so the first
    // line is no header any more.
    noCoordinates.replace(9, 11, "coordinates");
    const std::string fewAtoms = "T1 *CONN\nNFRAG 1\nGEOM\nEND\n";
    std::string outside = kCarboxylateFgd, typeText = kCarboxylateFgd, conn = kCarboxylateFgd,
                variableBond = kCarboxylateFgd, variableAtom = kCarboxylateFgd;
    // The fragment has four atoms, so a bond to atom 9 would point outside the bond table.
    outside.replace(outside.find("BO 2 4 7"), 8, "BO 2 9 7");
    typeText.replace(typeText.find("BO 2 4 7"), 8, "BO 2 4 X");
    conn.replace(conn.find("AT2 C 3"), 7, "AT2 C x");
    // A comma makes a list of allowed values. In a bond type and in an atom line this has a status
    // of its own, apart from that of text which is no number.
    variableBond.replace(variableBond.find("BO 2 4 7"), 8, "BO 2 4 7,5");
    variableAtom.replace(variableAtom.find("AT3 O 1 0"), 9, "AT3 O 1 -1,0");
    // A null text stands for a missing file and a null box for a case that must stay silent. The
    // pointers refer to the strings above, which have to outlive the table.
    struct Case {
        const char* name;
        const char* fgd;
        const std::string* cor;
        std::int32_t status;
        const char* box;
    } cases[] = {
        {"no geometry file", nullptr, &cor, kFgdNotOpened, nullptr},
        {"no AT line", fewAtoms.c_str(), &cor, kFgdUnreadable, "Error reading FGD file: no atom"},
        {"bond to atom 9", outside.c_str(), &cor, kFgdUnreadable, nullptr},
        {"bond type no number", typeText.c_str(), &cor, kFgdUnreadable, nullptr},
        {"connection count no number", conn.c_str(), &cor, kFgdUnreadable, nullptr},
        {"variable bond type", variableBond.c_str(), &cor, kVariableBondTypes, nullptr},
        {"variable charge", variableAtom.c_str(), &cor, kVariableAtomLine, nullptr},
        {"no coordinate file", kCarboxylateFgd.c_str(), nullptr, kCorNotOpened, nullptr},
        {"first number 0", kCarboxylateFgd.c_str(), &zeroNumber, kFirstFragmentNumberZero, nullptr},
        {"first number blank", kCarboxylateFgd.c_str(), &blankNumber, kFirstFragmentNumberZero, nullptr},
        {"no 3D coordinates", kCarboxylateFgd.c_str(), &noCoordinates, kCorUnreadable, nullptr},
        {"atom too many", kCarboxylateFgd.c_str(), &extraAtom, kCorUnreadable,
         "Error reading COR file at refcode HIT3     fragment  1"},
        {"atom line unreadable", kCarboxylateFgd.c_str(), &badAtom, kCorUnreadable,
         "Error reading COR file at refcode HIT2     fragment  1"},
    };
    for (const Case& c : cases) {
        Input in(c.fgd, c.cor);
        EXPECT_EQ(in.status, c.status) << c.name;
        if (c.box) EXPECT_EQ(in.boxes, std::vector<std::string>{c.box}) << c.name;
        else EXPECT_TRUE(in.boxes.empty()) << c.name;
    }
}

// This status does not stop the reading: both hits are in the tables afterwards. The charge given
// as "-1,0" counts as 0, so atom 3 still ranks as alike with atom 4, whose charge is a plain
// value.
TEST(DataInput, ACommaInAnAtomLineReadsOnWithNoCharge) {
    std::string fgd = kCarboxylateFgd;
    fgd.replace(fgd.find("AT3 O 1 0"), 9, "AT3 O 1 -1,0");
    const std::string cor = CorText(CarboxylateHits(2));
    Input in(fgd.c_str(), &cor);
    EXPECT_EQ(in.status, kVariableAtomLine);
    EXPECT_EQ(in.m->ATTRIBUTES[2].charge, 0) << "99, then no charge for the ranking";
    EXPECT_EQ(in.m->Similarity(3, 4), 1);
    EXPECT_EQ(in.m->NFRAG, 2);
}

TEST(DataInput, MessagesOfTheCoordinateChecks) {
    const std::string cor = CorText(CarboxylateHits(3));
    std::string noCoordinates = cor, extraAtom = cor + "A5          0.10000   0.20000   0.30000     1111111\n";
    noCoordinates.replace(9, 11, "coordinates");
    const Input flat(kCarboxylateFgd.c_str(), &noCoordinates);
    EXPECT_TRUE(flat.RunLogHas(" Check that a 3D parameter was defined in the original ConQuest search"));
    const Input extra(kCarboxylateFgd.c_str(), &extraAtom);
    EXPECT_TRUE(extra.RunLogHas(" These refcodes contain one or more fragments which have been written to the"));
    EXPECT_TRUE(extra.RunLogHas(" cor file with more atoms than were defined in the original search fragment:"));
    // Counts blocks and not atoms: the fifth atom line makes one block of the three wrong.
    EXPECT_EQ(extra.preLog.back(), " 1  of 3  fragments have problematic entries in the cor file");
}

TEST(DataInput, FourThousandBlocksAreReadAndOneMoreIsTooMany) {
    std::mt19937 gen(5);
    const Hit one = PlaceInRandomCell(CarboxylateShape(), gen, 0.0, "MANY");
    for (int count : {4000, 4001}) {
        // Round brackets pick the constructor that repeats one hit count times. All blocks
        // therefore share the name MANY and have to be numbered.
        const std::string cor = CorText(std::vector<Hit>(static_cast<std::size_t>(count), one));
        Input in(kCarboxylateFgd.c_str(), &cor);
        if (count == 4000) {
            EXPECT_EQ(in.status, 0);
            EXPECT_EQ(in.m->NFRAG, 4000);
            EXPECT_EQ(in.m->REFCODE[98], "MANY_99");
            // MANY has 4 characters and each "_**" adds 3, so the second suffix ends at 10 and the
            // third is cut after its underscore at 11.
            EXPECT_EQ(in.m->REFCODE[3999], "MANY_**_**_") << "past 99 the two digits overflow and the suffixes pile up to 11 characters";
        } else {
            EXPECT_EQ(in.status, kTooManyFragments);
            EXPECT_TRUE(in.RunLogHas(" There are too many fragments (>4000)"));
        }
    }
}

TEST(DataInput, ABlockWithCoincidentAtomsIsDroppedListedAndAnnounced) {
    std::vector<Hit> hits = CarboxylateHits(3);
    // An exact copy of atom 3's coordinates, so both atom lines have the same text and read back
    // as equal numbers.
    hits[1].atoms[3].xyz = hits[1].atoms[2].xyz;
    const std::string cor = CorText(hits);
    Input in(kCarboxylateFgd.c_str(), &cor);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.excluded, 1);
    // Here -1 says that a list of dropped hits went to the run log; it is 0 when nothing was
    // listed, as without a log below.
    EXPECT_EQ(in.logged, -1);
    EXPECT_EQ(in.m->NFRAG, 2);
    EXPECT_EQ(in.m->REFCODE, (std::vector<std::string>{"HIT1", "HIT3"}));
    EXPECT_EQ(in.m->CELL[1], hits[2].cell) << "the next block takes the dropped block's slot";
    const std::vector<std::string> listed = {" The following fragments have been excluded from the analysis",
                                             " as they contain atoms with identical coordinates.", "",
                                             " List of reference codes", "\tHIT2"};
    EXPECT_EQ(std::vector<std::string>(in.runLog.end() - 5, in.runLog.end()), listed);
    EXPECT_EQ(in.boxes, std::vector<std::string>{"Warning: 1 fragment has been excluded from the analysis, "
                                                 "as it contains atoms with identical coordinates."});

    // The block is dropped all the same without logs; just the list and the box are left out.
    const Input quiet(kCarboxylateFgd.c_str(), &cor, false);
    EXPECT_EQ(quiet.m->NFRAG, 2);
    EXPECT_EQ(quiet.logged, 0);
    EXPECT_TRUE(quiet.boxes.empty()) << "without a run log no box";
}

// Two blocks dropped, the last block of the file one of them: both are listed, and the box
// counts them in the plural.
TEST(DataInput, DroppedBlocksAfterTheLastHitKeptAreListedToo) {
    std::vector<Hit> hits = CarboxylateHits(5);
    hits[1].atoms[3].xyz = hits[1].atoms[2].xyz;
    hits[4].atoms[1].xyz = hits[4].atoms[0].xyz;
    const std::string cor = CorText(hits);
    Input in(kCarboxylateFgd.c_str(), &cor);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.excluded, 2);
    EXPECT_EQ(in.m->REFCODE, (std::vector<std::string>{"HIT1", "HIT3", "HIT4"}));
    // HIT5 comes after the last hit kept, HIT4, so the search for dropped blocks has to go on to
    // the end of the file and not stop at the last hit.
    EXPECT_EQ(std::vector<std::string>(in.runLog.end() - 2, in.runLog.end()), (std::vector<std::string>{"\tHIT2", "\tHIT5"}));
    EXPECT_EQ(in.boxes, std::vector<std::string>{"Warning: 2 fragments have been excluded from the analysis, "
                                                 "as they contain atoms with identical coordinates."});
}

// A hit whose cell line gives no unit cell (an edge of 0 or less, angles that enclose no volume,
// or an edge or volume far below any crystal's, as a damaged line gives) would be measured in a
// flat, turned-over or shrunken cell: it is dropped, listed and announced as a hit with coincident
// atoms is. Cells at the edge of the possible ones are kept, and so is an angle whose cosine is
// that of one in a cell (the distances and angles of the hit are the same).
TEST(DataInput, AHitWhoseCellLineGivesNoUnitCellIsDroppedListedAndAnnounced) {
    const std::vector<Hit> hits = CarboxylateHits(3);
    const std::string good = CorText(hits);
    const std::string secondCell = CorCellLine(hits[1].cell);
    // The replacement below needs this line in the text: replace throws when it is given npos.
    ASSERT_NE(good.find(secondCell), std::string::npos);
    const std::vector<std::string> listed = {
        " The following fragments have been excluded from the analysis",
        " as their CELL line gives no unit cell (an edge below 1 Angstrom,",
        " or a volume below 1 cubic Angstrom, which no crystal has).", "",
        " List of reference codes",
        "\tHIT2"};
    // The volume is the product of the edges, about 392 for this hit, times the root of 1 - cos²α
    // - cos²β - cos²γ + 2 cosα cosβ cosγ. Angles of 120, 120, 120 make that term 0 and 60, 60, 150
    // make it negative, so neither is a cell. Three times 119.9 leaves a volume of about 32 and is
    // kept. 200 degrees has the cosine of 160 and passes; 240 has that of 120 and is as flat. A
    // gamma of 179.99 gives about 0.07, below the bound.
    struct Case {
        const char* cell;
        bool dropped;
    } cases[] = {
        {"CELL 0.000 8.284 6.108 90 90 90", true},
        {"CELL       7.750   8.284   0.000 105.349  74.292 106.872", true},
        {"CELL       7.750  -8.284   6.108 105.349  74.292 106.872", true},
        {"CELL       7.750   8.284   6.108   0.000  90.000  90.000", true},
        {"CELL       7.750   8.284   6.108  90.000 180.000  90.000", true},
        {"CELL       7.750   8.284   6.108  90.000  90.000 360.000", true},
        {"CELL       7.750   8.284   6.108 120.000 120.000 120.000", true},
        {"CELL       7.750   8.284   6.108  60.000  60.000 150.000", true},
        {"CELL       7.750   8.284   6.108 240.000 120.000 120.000", true},
        {"CELL 7.750 8.284 6.108 90 90 90", false},
        {"CELL       7.750   8.284   6.108  90.000  90.000 200.000", false},
        {"CELL       7.750   8.284   6.108 -90.000  90.000  90.000", false},
        {"CELL       7.750   8.284   6.108 119.900 119.900 119.900", false},
        {"CELL       7.750   8.284   6.108  60.000  60.000 119.900", false},
        {"CELL       0.001   8.284   6.108  90.000  90.000 179.900", true},
        {"CELL       0.001   8.284   6.108  90.000  90.000  90.000", true},
        {"CELL 1e-30 8.284 6.108 90 90 90", true},
        {"CELL       7.750   0.999   6.108  90.000  90.000  90.000", true},
        {"CELL       7.750   8.284   6.108  90.000  90.000 179.990", true},
        {"CELL       1.000   1.000   1.000  90.000  90.000  90.000", false},
        {"CELL       2.286   2.286   3.584  90.000  90.000 120.000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // Each case starts from the good text again, so just one cell line is ever damaged.
        std::string cor = good;
        cor.replace(cor.find(secondCell), secondCell.size(), c.cell);
        Input in(kCarboxylateFgd.c_str(), &cor);
        EXPECT_EQ(in.status, 0);
        if (!c.dropped) {
            EXPECT_EQ(in.m->NFRAG, 3);
            EXPECT_EQ(in.excluded, 0);
            EXPECT_TRUE(in.boxes.empty());
            continue;
        }
        EXPECT_EQ(in.excluded, 1);
        EXPECT_EQ(in.logged, -1);
        EXPECT_EQ(in.m->NFRAG, 2);
        EXPECT_EQ(in.m->REFCODE, (std::vector<std::string>{"HIT1", "HIT3"}));
        EXPECT_EQ(in.m->CELL[1], hits[2].cell) << "the next block takes the dropped block's slot";
        // Keeps the range below inside the log: going back six lines from the end of a shorter
        // vector is undefined.
        ASSERT_GE(in.runLog.size(), listed.size());
        EXPECT_EQ(std::vector<std::string>(in.runLog.end() - 6, in.runLog.end()), listed);
        EXPECT_EQ(in.boxes, std::vector<std::string>{"Warning: 1 fragment has been excluded from the analysis, "
                                                     "as its CELL line gives no unit cell."});
    }
}

// Both reasons in one file, the last block among the dropped: a list and a box for each.
TEST(DataInput, HitsDroppedForEitherReasonAreListedUnderTheirOwn) {
    std::vector<Hit> hits = CarboxylateHits(5);
    hits[2].atoms[3].xyz = hits[2].atoms[2].xyz;
    std::string cor = CorText(hits);
    // Indices from 0, so the second and the fifth hit lose their cell, while the third has the
    // coincident atoms.
    for (int h : {1, 4}) {
        const std::string cell = CorCellLine(hits[static_cast<std::size_t>(h)].cell);
        cor.replace(cor.find(cell), cell.size(), "CELL 0.000 8.284 6.108 90 90 90");
    }
    Input in(kCarboxylateFgd.c_str(), &cor);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.excluded, 3);
    EXPECT_EQ(in.m->REFCODE, (std::vector<std::string>{"HIT1", "HIT4"}));
    const auto at = [&in](const std::string& line) { return std::find(in.runLog.begin(), in.runLog.end(), line); };
    const auto coincident = at(" as they contain atoms with identical coordinates.");
    ASSERT_NE(coincident, in.runLog.end());
    // After this line come an empty line and the heading, then the first code, which makes 3
    // steps.
    EXPECT_EQ(*(coincident + 3), "\tHIT3");
    const auto cells = at(" as their CELL line gives no unit cell (an edge below 1 Angstrom,");
    ASSERT_NE(cells, in.runLog.end());
    // The sentence runs over one more line here, so the codes start 4 lines on. Reading to the end
    // of the log also shows that the list for bad cells is the last one; the boxes below come in
    // the same order.
    EXPECT_EQ(std::vector<std::string>(cells + 4, in.runLog.end()), (std::vector<std::string>{"\tHIT2", "\tHIT5"}));
    EXPECT_EQ(in.boxes, (std::vector<std::string>{"Warning: 1 fragment has been excluded from the analysis, "
                                                  "as it contains atoms with identical coordinates.",
                                                  "Warning: 2 fragments have been excluded from the analysis, "
                                                  "as their CELL lines give no unit cell."}));
}

TEST(DataInput, TwoResiduesAreLogged) {
    SearchFragment s = Carboxylate();
    // Without the bonds of atom 2 to atoms 3 and 4, the pairs 1-2 and 3-4 hang together by
    // nothing, so there are two residues.
    s.bonds = {{1, 2, 1}, {3, 4, 1}};
    const std::string fgd = FgdText(s), cor = CorText(CarboxylateHits(2));
    const Input in(fgd.c_str(), &cor);
    EXPECT_EQ(in.status, 0);
    EXPECT_TRUE(in.RunLogHas(" The search fragment contains 2 separate chemical residues."));
    const Input one(kCarboxylateFgd.c_str(), &cor);
    for (const std::string& line : one.runLog) EXPECT_EQ(line.find("separate chemical residues"), std::string::npos);
}

TEST(DataInput, UnmarkedAtomsAndDuplicateCodes) {
    SearchFragment s = Carboxylate();
    s.atoms[1].flag = 0;
    std::vector<Hit> hits = CarboxylateHits(3);
    hits[2].refcode = "HIT1";
    const std::string fgd = FgdText(s), cor = CorText(hits);
    const Input in(fgd.c_str(), &cor);
    EXPECT_EQ(in.m->MARKED, (std::vector<std::int32_t>{1, 0, 1, 1}));
    // When a code comes twice, the first hit with it is numbered as well, not just the later one,
    // so all codes have to be known before any is changed. HIT2 occurs once and stays as it is.
    EXPECT_EQ(in.m->REFCODE, (std::vector<std::string>{"HIT1_01", "HIT2", "HIT1_02"}));
}

// A fragment geometry file that carries its hits after the description, as ConQuest writes one,
// reads as the description alone: hit headers beginning "AT" or "BO" (ATOBUX, BOLJAN) are no
// atom or bond lines of the search fragment.
TEST(DataInput, HitBlocksAfterTheDescriptionAreNoPartOfTheSearchFragment) {
    std::vector<Hit> hits = CarboxylateHits(4);
    hits[0].refcode = "ATOBUX";
    hits[1].refcode = "BOLJAN";
    hits[3].refcode = "BOLJAN01";
    const std::string cor = CorText(hits);
    // The reference for both variants below: a description without hits, read with the same
    // coordinate file.
    const Input plain(kCarboxylateFgd.c_str(), &cor);
    // With "END" and without it (the first hit header ends the description then).
    std::string withoutEnd = kCarboxylateFgd;
    // Cuts from END to the end of the text, so the first hit header follows the description
    // directly.
    withoutEnd.erase(withoutEnd.find("END\n"));
    for (const std::string& fgd : {kCarboxylateFgd + cor, withoutEnd + cor}) {
        const Input carried(fgd.c_str(), &cor);
        EXPECT_EQ(carried.status, plain.status);
        // The message is built only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(carried.boxes.empty()) << carried.boxes.front();
        EXPECT_EQ(carried.m->NATOM, 4);
        EXPECT_EQ(carried.m->NFRAG, 4);
        EXPECT_EQ(carried.m->REFCODE, (std::vector<std::string>{"ATOBUX", "BOLJAN", "HIT3", "BOLJAN01"}));
        EXPECT_EQ(carried.m->BONDTYPE, plain.m->BONDTYPE);
        EXPECT_EQ(carried.m->ATTRIBUTES.size(), plain.m->ATTRIBUTES.size());
        EXPECT_EQ(carried.m->SIMILARITY, plain.m->SIMILARITY);
        EXPECT_EQ(carried.m->XYZ, plain.m->XYZ);
        TempDir dir;
        // The separate atom count has to stop at the same place as the full reader, or the two
        // would disagree on the size of the fragment.
        EXPECT_EQ(CountSearchAtoms(dir.Write("s.fgd", fgd)), 4);
    }
}

// The labels the parameter table gives the blocks of a coordinate file, known before the mapping:
// a block left out has none, and codes alike are numbered among the blocks kept, as the data
// input numbers them.
TEST(DataInput, BlockLabelsAreThoseTheDataInputGives) {
    std::vector<Hit> hits = CarboxylateHits(5);
    // Blocks 1, 3 and 5 share a code, block 2 is dropped and block 4 has a blank in its code, so
    // one file tests numbering, gaps and the form of a table word.
    hits[2].refcode = hits[0].refcode = "SAME";
    hits[4].refcode = "SAME";
    hits[1].atoms[3].xyz = hits[1].atoms[2].xyz;
    hits[3].refcode = "A B";
    const std::string cor = CorText(hits);
    const Input in(kCarboxylateFgd.c_str(), &cor);
    TempDir dir;
    const std::vector<std::string> labels = BlockLabels(dir.Write("c.cor", cor), 4);
    // The list keeps a place for each block of the file, empty for the dropped one, and the
    // numbers run on across the gap: block 3 gets _02.
    EXPECT_EQ(labels, (std::vector<std::string>{"SAME_01", "", "SAME_02", "A_B", "SAME_03"}));
    std::vector<std::string> kept;
    // REFCODE keeps the codes as the data input holds them, so they go through TableWord before
    // they can be compared: "A B" is A_B in the table.
    for (const std::string& refcode : in.m->REFCODE) kept.push_back(TableWord(refcode));
    std::vector<std::string> nonEmpty;
    for (const std::string& label : labels)
        if (!label.empty()) nonEmpty.push_back(label);
    EXPECT_EQ(nonEmpty, kept);
    // A block with fewer atoms than asked for gives an empty list as a whole and not one with an
    // empty label, so a caller can tell a bad file from a dropped block.
    EXPECT_TRUE(BlockLabels(dir.Write("bad.cor", "X       **FRAG**        1\nCELL 1 1 1 90 90 90\n"), 4).empty());
}

}  // namespace
