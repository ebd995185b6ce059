// The symmetry mapping from the search's files to "processed.dat", the selected fragment
// geometry and coordinate files and both logs, with a scripted prompter and atom choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "fragment/fixed_text.h"
#include "fragment/symmetry_mapping.h"
#include "fragment/tests/symmetry_test_support.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fixed_field.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// The progress bar as the run moves it.
class BarRecorder : public DialogsSink {
public:
    bool CreateBar() override { return true; }
    // The view is copied into an owned string, because the text behind it need not outlive the
    // call and the tests read the statuses after the run has ended.
    void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
    void SetPosition(std::int32_t position) override { positions.push_back(position); }
    void DestroyBar() override { ++destroyed; }
    void Message(std::string_view, std::string_view) override {}
    std::vector<std::string> statuses;
    std::vector<std::int32_t> positions;
    int destroyed = 0;
};

// The defaults are handed to SYMMAP unchanged: every atom of a small fragment is taken without a
// dialog, and mode 1 gives distances and angles. Each test sets just the fields it is about.
struct Options {
    std::int32_t verbose = 0, autoselect = 1, mode = 1;
    std::vector<MsgAnswer> answers;      // the symmetry question's
    int selectAnswer = 0;                // the atom-selection dialog's
    std::vector<std::int32_t> choice;    // the atoms it ticks; empty: every atom
    bool launchers = true;               // false: the default launchers, which show nothing
};

Options Mode(std::int32_t mode) {
    Options o;
    o.mode = mode;
    return o;
}

// One complete run of SYMMAP, made by the constructor. Everything the run showed, asked or wrote
// is held in memory afterwards, so a test only looks at fields and never has to touch the
// prompter, the launchers or the files itself.
struct Mapping {
    TempDir dir;
    std::string fgd, cor, selfgd, selcor, param, log, prelog;
    std::int32_t result = -1;
    std::vector<std::string> boxes, run, pre, processed, selectedFgd, selectedCor;
    std::vector<ScriptedPrompter::Asked> asked;
    ScriptedLaunchers dialog;
    // Shared with the dialogs while SYMMAP runs. This second owner keeps the recorded statuses and
    // positions alive after the old sink has been put back.
    std::shared_ptr<BarRecorder> bar = std::make_shared<BarRecorder>();

    // Only the two input files are written here. The other five are mere paths until the run
    // creates them, so a run that stops early leaves their line lists empty.
    Mapping(const std::string& fgdText, const std::vector<Hit>& hits, const Options& o = {}) {
        fgd = dir.Write("search.fgd", fgdText);
        cor = dir.Write("search.cor", CorText(hits));
        selfgd = (dir.path() / "search_selected.fgd").string();
        selcor = (dir.path() / "search_selected.cor").string();
        param = (dir.path() / "processed.dat").string();
        log = (dir.path() / "TROVlog.txt").string();
        prelog = (dir.path() / "pre_processing_log.txt").string();
        ScriptedBoxes prompter;
        // The answers must be queued before SYMMAP is called, since it puts its questions while it
        // runs and returns only at the end.
        for (MsgAnswer a : o.answers) prompter->QueueMessage(a);
        LaunchersInstalled launchers;
        launchers->selectAnswer = o.selectAnswer;
        launchers->selectChoice = o.choice;
        std::shared_ptr<DialogLaunchers> kept;
        // Replaces the scripted launchers installed just above and keeps the pointer to them. When
        // the dialog is wanted, kept stays null and the restoring step further down is skipped.
        if (!o.launchers) kept = SetDialogLaunchers(nullptr);
        const std::shared_ptr<DialogsSink> oldSink = SetDialogsSink(bar);
        MSYMMAP m;
        result = SYMMAP(m, fgd, cor, selfgd, selcor, param, log, o.verbose, o.autoselect, prelog, o.mode);
        // The sink and the launchers are global settings, so both are put back before the results
        // are gathered. Otherwise a later test would report to this run's bar or find no dialog.
        SetDialogsSink(oldSink);
        if (kept) SetDialogLaunchers(kept);
        // A copy by value, because the installed launchers are local to this constructor while the
        // tests read the recorded calls after it.
        dialog = *launchers;
        boxes = prompter->messages();
        asked = prompter->asked();
        run = FileLines(log);
        pre = FileLines(prelog);
        processed = FileLines(param);
        selectedFgd = FileLines(selfgd);
        selectedCor = FileLines(selcor);
    }
    // Compares whole lines, so the leading blank of most log lines is part of the text to look
    // for. A line that merely contains the text does not count.
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The header's parameter names.
    std::vector<std::string> Names() const {
        // Splits the header at blanks, so column widths play no part. at(0) throws when the run
        // wrote no table, which fails the test instead of reading past an empty vector. A header
        // "refcode  d_1_2  d_1_3" gives d_1_2 and d_1_3.
        std::istringstream in(processed.at(0));
        std::vector<std::string> names;
        std::string word;
        in >> word;  // "refcode"
        while (in >> word) names.push_back(word);
        return names;
    }
};

// All hits draw from one generator, so they differ from each other while the same seed gives the
// same set again. Refcodes count from 1: REF1, REF2 and so on. Tests that depend on particular
// values, such as a number of cycles, depend on the seed as well.
std::vector<Hit> Hits(const std::vector<Vec>& shape, int count, unsigned seed, double sigma = 0.02) {
    std::mt19937 gen(seed);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) hits.push_back(PlaceInRandomCell(shape, gen, sigma, "REF" + std::to_string(h)));
    return hits;
}

// Positions in the order of the atoms of DistinctAtoms. Before the scatter is added d_1_2 is 1.47,
// and d_1_3 is the root of 4 + 1.69 + 0.04, about 2.39.
const std::vector<Vec> kFourAtoms = {{0, 0, 0}, {1.47, 0, 0}, {2.0, 1.3, 0.2}, {3.4, 1.5, -0.6}};

TEST(SymMap, ParametersEqualGemmiAndNumpyGeometryOfEveryHit) {
    if (!PythonHas("gemmi, numpy")) GTEST_SKIP() << "gemmi or numpy not available under " TROV_PYTHON;
    const std::vector<Hit> hits = Hits(kFourAtoms, 8, 31);
    const Mapping run(FgdText(DistinctAtoms()), hits);
    ASSERT_EQ(run.result, kSymMapWritten);
    EXPECT_TRUE(run.boxes.empty()) << "no question without equivalent atoms";
    ASSERT_EQ(run.processed.size(), 1u + hits.size());
    const std::vector<std::string> names = run.Names();
    // Four atoms have 4 * 3 / 2 = 6 distances. Each of the four can be the apex between 3 pairs of
    // the others, which gives 12 angles.
    ASSERT_EQ(names.size(), 6u + 12u);
    // The Python loops print in the order of the table's columns: first the distances with i < j,
    // then the angles with the apex j as the outer loop. Changing either order without the other
    // would compare different parameters.
    const auto expected = RunPython("import gemmi, numpy as np\n" + PyHits(hits) +
                                    "for cell, atoms in zip(cells, frac):\n"
                                    "    u = gemmi.UnitCell(*cell)\n"
                                    "    x = [np.array(u.orthogonalize(gemmi.Fractional(*a)).tolist()) for a in atoms]\n"
                                    "    for i in range(4):\n"
                                    "        for j in range(i + 1, 4): print(np.linalg.norm(x[j] - x[i]))\n"
                                    "    for j in range(4):\n"
                                    "        for i in range(3):\n"
                                    "            for k in range(i + 1, 4):\n"
                                    "                if j in (i, k): continue\n"
                                    "                a, b = x[i] - x[j], x[k] - x[j]\n"
                                    "                print(np.degrees(np.arccos(a @ b / np.linalg.norm(a) / np.linalg.norm(b))))\n");
    // The output is one flat list of 18 numbers for each hit, so parameter p of hit f is at f * 18
    // + p. The first operand guards against a Python run that gave no result.
    ASSERT_TRUE(expected && expected->size() == hits.size() * 18);
    for (std::size_t f = 0; f < hits.size(); ++f) {
        const std::string& line = run.processed[f + 1];
        EXPECT_EQ(line.substr(0, 12), FieldA(hits[f].refcode, 11) + " ");
        for (std::size_t p = 0; p < 18; ++p) {
            // A row is a refcode of 11 columns and a blank, then 11 columns for each parameter: 8
            // for the number and 3 blanks. The third parameter, p = 2, thus starts at column 12 +
            // 22 = 34.
            const std::string field = line.substr(12 + p * 11, 11);
            EXPECT_EQ(field.substr(8), "   ");
            EXPECT_NEAR(std::stod(field.substr(0, 8)), (*expected)[f * 18 + p], 0.001) << run.processed[f + 1] << " " << names[p];
        }
    }
}

TEST(SymMap, WritesItsThreeFilesAndBothLogs) {
    const std::vector<Hit> hits = Hits(kFourAtoms, 3, 5);
    const Mapping run(FgdText(DistinctAtoms()), hits, Mode(2));
    ASSERT_EQ(run.result, kSymMapWritten);
    // Mode 2 leaves out the angles, so the header has only the six distances. Its trailing blanks
    // are part of the comparison.
    EXPECT_EQ(run.processed[0], "refcode        d_1_2      d_1_3      d_1_4      d_2_3      d_2_4      d_3_4      ");
    EXPECT_EQ(run.processed.size(), 4u);
    EXPECT_EQ(ReadAll(run.param).back(), '\n');
    // The comparison starts at the third line and leaves the first two unchecked. The expected
    // lines are built from the run's own paths, because the temporary folder differs from run to
    // run.
    EXPECT_EQ(std::vector<std::string>(run.run.begin() + 2, run.run.begin() + 5),
              (std::vector<std::string>{" SymMap " + run.fgd + " + ", "        " + run.cor + " ==> ", "        " + run.param}));
    EXPECT_EQ(std::vector<std::string>(run.pre.begin() + 2, run.pre.begin() + 6),
              (std::vector<std::string>{" SymMap preprocessing output from ", " SymMap " + run.fgd + " + ",
                                        "        " + run.cor + " ==> ", "        " + run.param}));
    EXPECT_TRUE(Mapping::Has(run.run, " The number of fragments read into the pre-processing is  3"));
    EXPECT_TRUE(Mapping::Has(run.pre, " The number of fragments read into the pre-processing is  3"));
    for (const auto* log : {&run.run, &run.pre}) {
        EXPECT_TRUE(Mapping::Has(*log, " The fragment has no symmetry equivalent atoms."));
        EXPECT_TRUE(Mapping::Has(*log, " No symmetry correction is being performed."));
    }
    EXPECT_EQ(run.pre.back(), " Number of geometric parameters written to output is  6");
    EXPECT_EQ(run.run.back(), " Done");
    // The new coordinate file: each block's header and cell, then free-format atom lines.
    ASSERT_EQ(run.selectedCor.size(), 3u * 6u);
    EXPECT_EQ(run.selectedCor[0], CorHeaderLine("REF1", 1));
    EXPECT_EQ(run.selectedCor[2], FreeAtomLine("A1", hits[0].atoms[0].xyz.data()));
    // The new fragment geometry file: atoms with their choice, the six parameters after GEOM.
    const std::vector<std::string> expectedFgd = {
        "T1 *CONN", "NFRAG 1",
        "AT1 C 1 0 0 0 E :XY 100 120 1 1", "AT2 N 2 0 0 0 E :XY 120 130 1 1",
        "AT3 O 2 0 0 0 E :XY 140 140 1 1", "AT4 S 1 0 0 0 E :XY 160 120 1 1",
        "BO 1 2 1 A", "BO 2 3 1 A", "BO 3 4 1 A", "GEOM",
        "DEFINE d_1_2  1  2", "DEFINE d_1_3  1  3", "DEFINE d_1_4  1  4",
        "DEFINE d_2_3  2  3", "DEFINE d_2_4  2  4", "DEFINE d_3_4  3  4", "END"};
    // The whole file is compared, so a surplus line fails as well. The last number of each AT line
    // is the choice, 1 for all four atoms here, and the DEFINE lines follow the order of the
    // table's columns.
    EXPECT_EQ(run.selectedFgd, expectedFgd);
    // The bar: input, the file written hit by hit (a step of one for six parameters), the end.
    EXPECT_EQ(run.bar->statuses, (std::vector<std::string>{"Processing input files", "Save data files"}));
    // Writing the hits takes the bar from 40 to 95 in integer steps of 55 * h / 3: 40 + 18 = 58,
    // 40 + 36 = 76, then 95. The order of the divisions matters, as 55 / 3 * 3 would end at 94.
    EXPECT_EQ(run.bar->positions, (std::vector<std::int32_t>{1, 40 + 55 / 3, 40 + 110 / 3, 95, 100}));
    EXPECT_EQ(run.bar->destroyed, 1);
}

TEST(SymMap, ARefcodeWithBlanksStaysOneWordOfTheTable) {
    // The table is read word by word: a blank inside a refcode, or no refcode at all, would
    // shift that row's values by a column.
    std::vector<Hit> hits = Hits(kFourAtoms, 3, 5);
    // One refcode with a blank inside and one that is empty, the two cases that would give a row 8
    // or 6 words instead of 7. A blank becomes an underscore and an empty refcode becomes a single
    // one.
    hits[0].refcode = "CARB2 X";
    hits[1].refcode = "";
    const Mapping run(FgdText(DistinctAtoms()), hits, Mode(2));
    ASSERT_EQ(run.result, kSymMapWritten);
    ASSERT_EQ(run.processed.size(), 4u);
    const std::vector<std::string> names = {"CARB2_X", "_", "REF3"};
    for (std::size_t f = 0; f < hits.size(); ++f) {
        std::istringstream in(run.processed[f + 1]);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        // The refcode and six distances. Counting words is the real check here, since a shifted
        // row could still have the right length in characters.
        ASSERT_EQ(words.size(), 7u) << run.processed[f + 1];
        EXPECT_EQ(words[0], names[f]);
        EXPECT_EQ(run.processed[f + 1].substr(0, 12), FieldA(names[f], 11) + " ");
    }
}

TEST(SymMap, ParameterNamesOfTheModes) {
    const Mapping distances(FgdText(DistinctAtoms()), Hits(kFourAtoms, 2, 6), Mode(2));
    EXPECT_EQ(distances.Names(), (std::vector<std::string>{"d_1_2", "d_1_3", "d_1_4", "d_2_3", "d_2_4", "d_3_4"}));
    // The last atom goes together with the last bond, which would otherwise refer to an atom 4
    // that no longer exists. The shape below loses its last position too, so hits and fragment
    // keep the same number of atoms.
    SearchFragment three = DistinctAtoms();
    three.atoms.pop_back();
    three.bonds.pop_back();
    const std::vector<Vec> shape(kFourAtoms.begin(), kFourAtoms.end() - 1);
    const Mapping angles(FgdText(three), Hits(shape, 2, 6), Mode(3));
    // The apex stands in the middle of the name: a_2_1_3 is the angle at atom 1 between atoms 2
    // and 3. The apexes come in ascending order, and the smaller end atom is named first.
    EXPECT_EQ(angles.Names(), (std::vector<std::string>{"a_2_1_3", "a_1_2_3", "a_1_3_2"}));
    // Three distances and three angles make the six names, where mode 2 or 3 would give three.
    const Mapping other(FgdText(three), Hits(shape, 2, 6), Mode(7));
    EXPECT_EQ(other.Names().size(), 6u) << "a mode outside 1 to 3 runs as 1";
}

TEST(SymMap, AnUnchosenAtomTakesItsParametersAndDefinitionsAway) {
    Options o;
    // With autoselect off even a fragment of four atoms goes through the dialog, where the
    // scripted choice leaves atom 4 unticked.
    o.autoselect = 0;
    o.choice = {1, 1, 1, 0};
    const Mapping run(FgdText(DistinctAtoms()), Hits(kFourAtoms, 2, 7), o);
    ASSERT_EQ(run.result, kSymMapWritten);
    EXPECT_EQ(run.dialog.selectCalls, 1);
    EXPECT_EQ(run.dialog.selectFile, run.fgd);
    EXPECT_EQ(run.dialog.selectChosenIn, (std::vector<std::int32_t>{0, 0, 0, 0})) << "nothing ticked at first";
    // Mode 1 defines 18 parameters for four atoms. Those that involve atom 4 are gone, which
    // leaves the three distances and three angles among atoms 1 to 3 under their original numbers.
    EXPECT_EQ(run.Names(), (std::vector<std::string>{"d_1_2", "d_1_3", "d_2_3", "a_2_1_3", "a_1_2_3", "a_1_3_2"}));
    EXPECT_EQ(run.pre.back(), " Number of geometric parameters written to output is  6");
    // The unchosen atom keeps its line and gets a 0 at the end. Removing the line would renumber
    // the atoms that the bonds and definitions refer to.
    EXPECT_EQ(run.selectedFgd[5], "AT4 S 1 0 0 0 E :XY 160 120 1 0");
    // Skips the two heading lines, four AT lines, three BO lines and GEOM, ten in all, and leaves
    // off the closing END.
    const std::vector<std::string> defines(run.selectedFgd.begin() + 10, run.selectedFgd.end() - 1);
    EXPECT_EQ(defines, (std::vector<std::string>{"DEFINE d_1_2  1  2", "DEFINE d_1_3  1  3", "DEFINE d_2_3  2  3",
                                                 "DEFINE a_2_1_3  2  1  3", "DEFINE a_1_2_3  1  2  3",
                                                 "DEFINE a_1_3_2  1  3  2"}));
}

TEST(SymMap, TheSymmetryQuestionAndThePairsOfTheDialog) {
    std::vector<Hit> hits = Hits(CarboxylateShape(), 12, 8);
    // Swaps the oxygens of hits 1, 4, 7 and 10, labels included. Eight of the twelve hits keep the
    // original order, so the correction has a clear majority to bring the others in line with.
    for (std::size_t h = 0; h < hits.size(); h += 3) std::swap(hits[h].atoms[2], hits[h].atoms[3]);
    Options ok;
    // The atom dialog has to open, because the symmetry pairs are recorded from what it is given.
    ok.autoselect = 0;
    ok.answers = {MsgAnswer::OK};
    const Mapping accepted(FgdText(Carboxylate()), hits, ok);
    ASSERT_EQ(accepted.result, kSymMapWritten);
    ASSERT_EQ(accepted.asked.size(), 1u);
    EXPECT_EQ(accepted.asked[0].message.text,
              "dTROV has detected topological symmetry in your fragment.\n\n"
              "Click OK to run the automatic symmetry correction program (Strongly recommended!).");
    EXPECT_EQ(accepted.asked[0].message.buttons(), MsgStyle::OKCancel);
    EXPECT_EQ(accepted.dialog.selectPairCount, 4);
    // One entry for each atom. Atoms 3 and 4 name each other, while atoms 1 and 2 have no
    // equivalent atom and hold zeros.
    EXPECT_EQ(accepted.dialog.selectPairs,
              (std::vector<std::array<std::int32_t, 2>>{{0, 0}, {0, 0}, {3, 4}, {4, 3}}));
    // The matrix in the run log, and where the details are.
    const auto matrix = std::find(accepted.run.begin(), accepted.run.end(), " Calculated similarity matrix for this fragment is:");
    ASSERT_NE(matrix, accepted.run.end());
    // The nine lines after the heading are compared: the column numbers, four matrix rows and the
    // reference to the other log between blank lines. The ones at row 3, column 4 and row 4,
    // column 3 are the equivalent oxygens.
    EXPECT_EQ(std::vector<std::string>(matrix + 1, matrix + 10),
              (std::vector<std::string>{"Atom no.  1  2  3  4", "    1     1  0  0  0", "    2     0  1  0  0",
                                        "    3     0  0  1  1", "    4     0  0  1  1", " ",
                                        "More details are available in the logfile ", accepted.prelog, " "}));
    EXPECT_TRUE(Mapping::Has(accepted.pre, "    4     0  0  1  1"));
    // The number of cycles follows from these twelve hits, their seed and the swapped ones. A
    // change to the hits above can change it without any change in the correction.
    EXPECT_TRUE(Mapping::Has(accepted.run, " The MMCV variable has been minimised after  2  cycles. For more details see the pre_processing_log.txt file."));
    // The corrected order in the new coordinate file: the fourth atom line of every block is A4.
    for (std::size_t b = 0; b < hits.size(); ++b) EXPECT_EQ(accepted.selectedCor[b * 6 + 5].substr(0, 3), " A4") << b;

    Options cancel = ok;
    cancel.answers = {MsgAnswer::Cancel};
    const Mapping declined(FgdText(Carboxylate()), hits, cancel);
    ASSERT_EQ(declined.result, kSymMapWritten);
    // Without a correction the dialog gets no pairs, although the fragment itself is as symmetric
    // as before.
    EXPECT_EQ(declined.dialog.selectPairCount, 0);
    for (const auto* log : {&declined.run, &declined.pre})
        EXPECT_TRUE(Mapping::Has(*log, " User instructed no symmetry correction to be performed."));
    EXPECT_FALSE(Mapping::Has(declined.run, " Calculated similarity matrix for this fragment is:"));
    EXPECT_EQ(declined.selectedCor[5].substr(0, 3), " A3") << "the first hit keeps its swapped oxygens";

    SearchFragment ring = Carboxylate();
    // Marks one of the two equivalent bonds as cyclic and leaves the other alone. The atoms still
    // count as equivalent, but the difference selects the second wording of the question.
    ring.bonds[1].cyclic = 'C';
    const Mapping charge(FgdText(ring), hits, ok);
    ASSERT_EQ(charge.asked.size(), 1u);
    EXPECT_EQ(charge.asked[0].message.text,
              "dTROV has detected topological symmetry in the fragment\n"
              "but this symmetry is broken by the user-defined atomic charge.\n\n"
              "Click OK to run the automatic symmetry correction program (recommended).");
}

// The symmetry question closed by the program's end (its session ended it) was answered by
// nobody: the mapping stops there, and the run log says so rather than that the user declined.
TEST(SymMap, TheSymmetryQuestionClosedByTheProgramsEndStopsTheMapping) {
    std::vector<Hit> hits = Hits(CarboxylateShape(), 12, 8);
    Options closed;
    closed.autoselect = 0;
    // The same answer as a user's Cancel. What tells the two cases apart is the flag set just
    // below.
    closed.answers = {MsgAnswer::Cancel};
    SetProgramEnding(true);
    const Mapping ended(FgdText(Carboxylate()), hits, closed);
    // Cleared before the first check, since an ASSERT that fails leaves the test at once and would
    // pass the flag on to the tests after it.
    SetProgramEnding(false);
    EXPECT_EQ(ended.result, kSymMapFailed);
    ASSERT_EQ(ended.asked.size(), 1u);
    // Autoselect is off, so a run that carried on past the question would have opened the atom
    // dialog.
    EXPECT_EQ(ended.dialog.selectCalls, 0);
    for (const auto* log : {&ended.run, &ended.pre})
        EXPECT_FALSE(Mapping::Has(*log, " User instructed no symmetry correction to be performed."));
    EXPECT_TRUE(Mapping::Has(ended.run,
                             " The program was ended at the symmetry question, which was left unanswered: the run stops."));
}

TEST(SymMap, AutoselectTakesTwentyAtomsButAsksForTwentyOne) {
    for (int n : {20, 21}) {
        // Autoselect is on for both sizes, so the dialog at 21 comes from the size alone. Mode 2
        // keeps the table small: 20 atoms have 190 distances, while mode 1 would add 20 * 171 =
        // 3420 angles.
        const Mapping run(FgdText(Chain(n)), Hits(ChainShape(n), 3, 9), Mode(2));
        EXPECT_EQ(run.result, kSymMapWritten) << n;
        EXPECT_EQ(run.dialog.selectCalls, n == 20 ? 0 : 1) << n;
    }
}

TEST(SymMap, ThirtyAtomsRunAndThirtyOneEndAfterTheChoice) {
    for (int n : {30, 31}) {
        const Mapping run(FgdText(Chain(n)), Hits(ChainShape(n), 3, 10), Mode(2));
        // Both sizes are above the autoselect limit and open the dialog. The limit of 30 is
        // checked only after it, and with an empty scripted choice every atom is ticked.
        EXPECT_EQ(run.dialog.selectCalls, 1) << n;
        if (n == 30) {
            EXPECT_EQ(run.result, kSymMapWritten);
        } else {
            EXPECT_EQ(run.result, kSymMapFailed);
            EXPECT_EQ(run.boxes.back(), "dTROV failed because the fragment contains more than 30 atoms");
            EXPECT_EQ(run.run.back(), " Aborted.");
            EXPECT_TRUE(run.processed.empty());
        }
    }
}

TEST(SymMap, FailuresAndCancelsEndTheRun) {
    const std::vector<Hit> hits = Hits(kFourAtoms, 2, 11);
    std::string zero = CorText(hits);
    // Overwrites the last two characters of the first header line, so the first hit's fragment
    // number reads 0 instead of 1. Replacing two characters by two keeps the rest of the file in
    // place.
    zero.replace(23, 2, " 0");
    {
        TempDir dir;
        const std::string fgd = dir.Write("search.fgd", FgdText(DistinctAtoms())), cor = dir.Write("search.cor", zero);
        ScriptedBoxes prompter;
        MSYMMAP m;
        // The run ends at the zero fragment number, so one path can serve as all three output
        // files. This case has its own return value, and its reason is not shown in a box.
        const std::string out = (dir.path() / "x").string();
        EXPECT_EQ(SYMMAP(m, fgd, cor, out, out, out, (dir.path() / "log.txt").string(), 0, 1,
                         (dir.path() / "pre.txt").string(), 1),
                  kSymMapFirstFragmentZero);
        EXPECT_TRUE(prompter->messages().empty()) << "no box";
        EXPECT_EQ(FileLines(dir.path() / "log.txt").back(), " Aborted.");
    }
    Options noDialog;
    noDialog.autoselect = 0;
    noDialog.launchers = false;
    const Mapping failed(FgdText(DistinctAtoms()), hits, noDialog);
    EXPECT_EQ(failed.result, kSymMapFailed);
    EXPECT_EQ(failed.boxes, std::vector<std::string>{"Initialisation of Select Dialog failed"});

    Options cancelled;
    cancelled.autoselect = 0;
    cancelled.selectAnswer = 1;
    const Mapping gone(FgdText(DistinctAtoms()), hits, cancelled);
    EXPECT_EQ(gone.result, kSymMapFailed);
    // A cancelled dialog is the user's own decision and shows no box. Only the run log records it,
    // in contrast to the dialog that could not be opened above.
    EXPECT_TRUE(gone.boxes.empty());
    EXPECT_EQ(std::vector<std::string>(gone.run.end() - 2, gone.run.end()),
              (std::vector<std::string>{" User cancelled", " Aborted."}));
    EXPECT_TRUE(gone.processed.empty());

    std::string variable = FgdText(DistinctAtoms());
    // Gives the first bond the type list 1,2 in place of the single type 1. The rest of the line
    // stays, so it reads BO 1 2 1,2 A.
    variable.replace(variable.find("BO 1 2 1"), 8, "BO 1 2 1,2");
    const Mapping bonds(variable, hits);
    EXPECT_EQ(bonds.result, kSymMapFailed);
    EXPECT_EQ(bonds.boxes, std::vector<std::string>{"Variable bond types detected"});
    EXPECT_TRUE(Mapping::Has(bonds.run, " Variable bond types detected"));
}

// A damaged search result whose third hit lies far outside its cell: a distance too wide for
// the table's field. The run ends with an error naming the hit and leaves no table behind (the
// cluster program could not read one with asterisks in it). The result file holds the fragment
// geometry, a line "=====" and the coordinates.
TEST(SymMap, AParameterTooWideForTheTableEndsTheRunNamingTheHit) {
    const std::filesystem::path damaged =
        std::filesystem::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "fragment_road-parameter-overflow.dat";
    if (!std::filesystem::exists(damaged)) GTEST_SKIP() << "no damaged files folder";
    const std::string text = ReadAll(damaged);
    const std::size_t split = text.find("=====\n");
    ASSERT_NE(split, std::string::npos);
    TempDir dir;
    const std::string fgd = dir.Write("search.fgd", text.substr(0, split));
    // The separator is five signs and a newline, so the coordinates begin 6 characters after its
    // start.
    const std::string cor = dir.Write("search.cor", text.substr(split + 6));
    const std::string param = (dir.path() / "processed.dat").string();
    const std::string selected = (dir.path() / "search_selected.cor").string();
    ScriptedBoxes prompter;
    MSYMMAP m;
    EXPECT_EQ(SYMMAP(m, fgd, cor, (dir.path() / "search_selected.fgd").string(), selected, param,
                     (dir.path() / "TROVlog.txt").string(), 0, 1, (dir.path() / "pre.txt").string(), 2),
              kSymMapFailed);
    ASSERT_EQ(prompter->messages().size(), 1u);
    EXPECT_EQ(prompter->messages()[0], "The geometric parameter d_1_2 of the hit HIT0003 does not fit the parameter file");
    const std::vector<std::string> log = FileLines(dir.path() / "TROVlog.txt");
    EXPECT_TRUE(Mapping::Has(log, " The geometric parameter d_1_2 of the hit HIT0003 does not fit the parameter file"));
    EXPECT_EQ(log.back(), " Aborted.");
    // Neither output may remain after the failure, not even with the rows of the hits before the
    // third, as a partial table would look like a complete one.
    EXPECT_FALSE(std::filesystem::exists(param));
    EXPECT_FALSE(std::filesystem::exists(selected));
}

TEST(SymMap, SevenUnbondedEquivalentAtomsAreTooManyPossibilities) {
    SearchFragment s;
    std::vector<Vec> shape;
    // Seven chlorines without bonds are all equivalent, so every permutation is a possibility: 7!
    // = 5040, where six atoms with 6! = 720 would still be accepted.
    for (int i = 0; i < 7; ++i) {
        s.atoms.push_back({"Cl", 0});
        shape.push_back({1.9 * i, 0.3 * (i % 3), 0.0});
    }
    const Mapping run(FgdText(s), Hits(shape, 2, 12), Mode(2));
    EXPECT_EQ(run.result, kSymMapFailed);
    ASSERT_EQ(run.boxes.size(), 2u) << "the symmetry question, then the error";
    EXPECT_EQ(run.boxes.back(), "There are too many fragments or symmetry possibilities");
    EXPECT_TRUE(Mapping::Has(run.pre, " There are too many symmetry possibilities."));
}

TEST(CopyFgd, MarksAtomsAndReplacesTheDefinitions) {
    TempDir dir;
    MSYMMAP m;
    m.NATOM = 2;
    m.CHOSEN = {0, 1};
    DefineParameters(m, 1);
    // Two atoms have one distance and no third atom for an angle. The distance is counted although
    // atom 1 is unchosen, so the definition goes by the atoms and not by CHOSEN.
    EXPECT_EQ(m.NPARAM, 1);
    const std::string long_line(300, 'x');
    // Covers the rules of the copy in one file: the old DEFINE is dropped, the new ones follow
    // GEOM at once, trailing blanks go, a line of 300 characters stays whole, and an AT line after
    // GEOM still gets its choice.
    const std::string in = dir.Write("in.fgd", "AT1 C 1   \nDEFINE OLD 1 2\n" + long_line + "   \nGEOM  \nAT2 O 1\nEND\n");
    LineFile file(in);
    std::FILE* out = std::fopen((dir.path() / "out.fgd").c_str(), "wb");
    COPY_FGD(m, file, out);
    // The output is buffered, so it has to be closed before the file is read back.
    std::fclose(out);
    EXPECT_EQ(FileLines(dir.path() / "out.fgd"),
              (std::vector<std::string>{"AT1 C 1 0", long_line, "GEOM", "DEFINE d_1_2  1  2", "AT2 O 1 1", "END"}));

    // The hit blocks a search's file carries after its description are not copied: the run's own
    // hits are those of its selected coordinate file.
    const std::string hits = "ATOBUX  **FRAG**        1\nCELL 1 1 1 90 90 90\nC1 0 0 0\nDEFINE X\nGEOMAB  **FRAG**        1\n";
    // Run with and without END, so the first hit header must stop the copy by itself when the
    // description has no closing line.
    for (const std::string& description : {std::string("AT1 C 1\nGEOM\nAT2 O 1\nEND\n"), std::string("AT1 C 1\nGEOM\nAT2 O 1\n")}) {
        LineFile carried(dir.Write("hits.fgd", description + hits));
        std::FILE* copy = std::fopen((dir.path() / "copy.fgd").c_str(), "wb");
        COPY_FGD(m, carried, copy);
        std::fclose(copy);
        std::vector<std::string> expected{"AT1 C 1 0", "GEOM", "DEFINE d_1_2  1  2", "AT2 O 1 1"};
        if (description.find("END") != std::string::npos) expected.push_back("END");
        EXPECT_EQ(FileLines(dir.path() / "copy.fgd"), expected);
    }
}

}  // namespace
