// The superposition run: its reading of the clustered coordinate file, the display copy the
// selection dialog shows, the restored definition, the two passes of fits against scipy, and
// every way it stops.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "fragment/select_proc.h"
#include "fragment/tests/symmetry_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Atoms 2, 4 and 5 marked; a bond 2-4 and a bond 1-2; a "DEFINE" line and blank lines.
const std::string kFiveAtomFgd =
    "T1 *CONN\n"
    "NFRAG 1\n"
    "AT1 C 1 0 0 0 E :XY 100 120 0\n"
    "AT2 C 2 0 0 0 E :XY 120 120 1   \n"
    "AT3 C 1 0 0 0 E :XY 140 120 0\n"
    "AT4 O 1 0 0 0 E :XY 160 120 1\n"
    "AT5 N 0 0 0 0 E :XY 180 120 1\n"
    "BO 2 4 1 A\n"
    "BO 1 2 1 A\n"
    "\n"
    "GEOM\n"
    "DEFINE DIST1 2 4\n"
    "   \n"
    "END\n";

// Launchers that also keep the display copy as the dialog found it.
class CopyReadingLaunchers : public ScriptedLaunchers {
public:
    // The display copy is written to the path that later holds the restored definition, so its
    // lines have to be kept while the dialog is being called; after the run they are gone from the
    // disk.
    std::vector<std::string> displayCopy;
    int ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                         const std::vector<std::array<std::int32_t, 2>>& pairs,
                         std::vector<std::int32_t>& chosen) override {
        displayCopy = FileLines(fragmentFile);
        return ScriptedLaunchers::ShowSelectDialog(fragmentFile, pairCount, pairs, chosen);
    }
};

// The cluster number stands beside the hit because only the clustered file carries it. The numbers
// may have gaps.
struct ClusteredHit {
    Hit hit;
    int cluster;
};

// Blocks of the clustered coordinate file: header, "CLUS", a tab and the number, cell, atoms.
std::string ClusteredCorText(const std::vector<ClusteredHit>& hits) {
    std::string text;
    for (std::size_t h = 0; h < hits.size(); ++h) {
        // Blocks are numbered from 1 in file order, whatever cluster they belong to.
        text += CorHeaderLine(hits[h].hit.refcode, static_cast<std::int32_t>(h + 1)) + "\n";
        text += "CLUS\t" + std::to_string(hits[h].cluster) + "\n";
        text += CorCellLine(hits[h].hit.cell) + "\n";
        for (const CorAtom& a : hits[h].hit.atoms) text += CorAtomLine(a.label, a.xyz.data()) + "\n";
    }
    return text;
}

// One run of SELECTPROC with all its files in a private folder. The constructor lays out the
// input, Go runs and collects boxes, log and definition, and the tests then read the fields. The
// launchers are held here by shared pointer so that their records can still be read after Go has
// put the previous ones back.
struct SelectRun {
    TempDir dir;
    std::shared_ptr<CopyReadingLaunchers> launchers = std::make_shared<CopyReadingLaunchers>();
    // Starts at -1, a value the tests expect from no run, so a run that never happened is not
    // taken for success or failure.
    std::int32_t result = -1;
    std::vector<std::string> boxes, log, defout;
    std::string fgd, cor, def, proc, logFile;

    // The files (a null text: missing), the dialog's answer and choice (per marked atom).
    SelectRun(const char* fgdText, const char* corText) {
        fgd = fgdText ? dir.Write("search_selected.fgd", fgdText) : (dir.path() / "none.fgd").string();
        cor = corText ? dir.Write("search.dat", corText) : (dir.path() / "none.dat").string();
        def = (dir.path() / "search_selected_procrustes.fgd").string();
        proc = (dir.path() / "search_proc.dat").string();
        logFile = (dir.path() / "run.log").string();
    }
    void Go(int answer, std::vector<std::int32_t> choice) {
        launchers->selectAnswer = answer;
        launchers->selectChoice = std::move(choice);
        // Has to live across the SELECTPROC call to catch its boxes; the messages are copied out
        // before it goes out of scope.
        ScriptedBoxes prompter;
        auto previous = SetDialogLaunchers(launchers);
        MSYMMAP m;
        // SELECTPROC fills these three, and the tests here do not look at them.
        std::int32_t o1 = 0, o2 = 0, o3 = 0;
        result = SELECTPROC(m, fgd, cor, def, proc, "Dummy1", logFile, o1, o2, o3);
        // The launchers are global to the program, so the previous ones go back before the next
        // test can run.
        SetDialogLaunchers(previous);
        boxes = prompter->messages();
        log = FileLines(logFile);
        // Read after the run has ended, so it holds the definition as restored and not the display
        // copy.
        defout = FileLines(def);
    }
    // Compares whole lines, so the leading blank of a log message has to be part of the text asked
    // for.
    bool LogHas(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

std::vector<ClusteredHit> TwoHits() {
    // Both hits draw from one generator. The braces below are evaluated from left to right, so the
    // first hit always takes the first numbers and the cells stay the same from run to run.
    std::mt19937 gen(5);
    std::vector<Vec> shape{{0, 0, 0}, {1.5, 0, 0}, {2.2, 1.2, 0}, {1.4, 2.4, 0.3}, {0, 2.3, -0.4}};
    return {{PlaceInRandomCell(shape, gen, 0.01, "AAAA01"), 1}, {PlaceInRandomCell(shape, gen, 0.01, "BBBB02"), 1}};
}

TEST(SelectProc, ShowsTheMarkedAtomsThenRestoresTheDefinition) {
    const std::string cor = ClusteredCorText(TwoHits());
    SelectRun run(kFiveAtomFgd.c_str(), cor.c_str());
    // One entry per marked atom, not per atom of the fragment: atoms 2, 4 and 5 are all chosen.
    run.Go(0, {1, 1, 1});
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.launchers->selectCalls, 1);
    // The dialog is given the definition's own path, which is why that file has to be restored
    // once the dialog closes.
    EXPECT_EQ(run.launchers->selectFile, run.def);
    EXPECT_EQ(run.launchers->selectPairCount, 0);
    // No atom is chosen beforehand; the vector has one zero for each of the three marked atoms.
    EXPECT_EQ(run.launchers->selectChosenIn, (std::vector<std::int32_t>{0, 0, 0}));
    // The bond 2-4 renumbered 1-2, two blanks and the bond type in 20 columns; the bond to the
    // unmarked atom 1, the "DEFINE" line and the blank lines left out.
    const std::vector<std::string> expected{
        "T1 *CONN", "NFRAG 1",
        "AT2 C 2 0 0 0 E :XY 120 120 1", "AT4 O 1 0 0 0 E :XY 160 120 1", "AT5 N 0 0 0 0 E :XY 180 120 1",
        "BO  1  2  1" + std::string(19, ' '), "GEOM", "END"};
    EXPECT_EQ(run.launchers->displayCopy, expected);
    // The restored file has all five atoms, the old numbering, both bonds and the DEFINE line
    // again. Blank lines and the blanks after atom 2 do not come back.
    EXPECT_EQ(run.defout, (std::vector<std::string>{"T1 *CONN", "NFRAG 1", "AT1 C 1 0 0 0 E :XY 100 120 0",
                                                    "AT2 C 2 0 0 0 E :XY 120 120 1", "AT3 C 1 0 0 0 E :XY 140 120 0",
                                                    "AT4 O 1 0 0 0 E :XY 160 120 1", "AT5 N 0 0 0 0 E :XY 180 120 1",
                                                    "BO 2 4 1 A", "BO 1 2 1 A", "GEOM", "DEFINE DIST1 2 4", "END"}));
    EXPECT_TRUE(fs::exists(run.proc));
}

TEST(SelectProc, CancelLogsOnlyAndWritesNothing) {
    const std::string cor = ClusteredCorText(TwoHits());
    SelectRun run(kFiveAtomFgd.c_str(), cor.c_str());
    // The answer 1 stands for a cancel, and no choice is supplied with it.
    run.Go(1, {});
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(run.LogHas(" User cancelled"));
    EXPECT_FALSE(fs::exists(run.proc));
}

TEST(SelectProc, EveryFailureShowsItsMessage) {
    const std::string cor = ClusteredCorText(TwoHits());
    std::string noClus = cor;
    // Seven characters, the tab and line end included, so the whole cluster line of the first
    // block goes and the second block stays intact.
    noClus.erase(noClus.find("CLUS\t1\n"), 7);
    std::string clusZero = cor;
    clusZero.replace(clusZero.find("CLUS\t1"), 6, "CLUS\t0");
    std::string noFrag = cor;
    noFrag.replace(noFrag.find("**FRAG**"), 8, "**XXXX**");
    std::string unmarked = kFiveAtomFgd;
    // Each flag text is 13 characters long with the mark as its last. Keeping 12 and adding "0"
    // unmarks the atom without moving anything else in the line.
    for (const char* flag : {":XY 120 120 1", ":XY 160 120 1", ":XY 180 120 1"})
        unmarked.replace(unmarked.find(flag), 13, std::string(flag, 12) + "0");
    const std::string noAtoms = "T1 *CONN\nGEOM\nEND\n";
    // The texts are held as bare pointers, so the strings they point into have to stay alive and
    // unchanged until the loop is over.
    struct Case {
        const char* name;
        const char* fgd;
        const char* cor;
        int answer;
        std::vector<std::string> boxes;  // "@" stands for the fixture's folder
    };
    // A file without atoms shows two boxes, one with the reason and one with the general text, and
    // their order is checked. An unmarked fragment gives the same message as a dialog that cannot
    // be shown, although the scripted answer is 0.
    const std::vector<Case> cases{
        {"missing fgd", nullptr, cor.c_str(), 0, {"Open @/none.fgd failed"}},
        {"missing cor", kFiveAtomFgd.c_str(), nullptr, 0, {"Open @/none.dat failed"}},
        {"no atoms", noAtoms.c_str(), cor.c_str(), 0, {"Error reading FGD file: no atoms defined", "Error reading FGD file"}},
        {"no cluster line", kFiveAtomFgd.c_str(), noClus.c_str(), 0, {"Error reading COR file"}},
        {"cluster 0", kFiveAtomFgd.c_str(), clusZero.c_str(), 0, {"Error reading COR file"}},
        {"no frag mark", kFiveAtomFgd.c_str(), noFrag.c_str(), 0, {"Error reading COR file"}},
        {"no marked atom", unmarked.c_str(), cor.c_str(), 0, {"Initialisation of Select Dialog failed"}},
        {"dialog not shown", kFiveAtomFgd.c_str(), cor.c_str(), -1, {"Initialisation of Select Dialog failed"}},
        {"nothing chosen", kFiveAtomFgd.c_str(), cor.c_str(), 0, {"No atoms selected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRun run(c.fgd, c.cor);
        // Only the "nothing chosen" case hands the dialog a vector of zeros; the others leave the
        // choice empty.
        run.Go(c.answer, std::string(c.name) == "nothing chosen" ? std::vector<std::int32_t>{0, 0, 0} : std::vector<std::int32_t>{});
        std::vector<std::string> expected;
        // Taken by value because the folder name is written into the text, and the table itself is
        // constant.
        for (std::string text : c.boxes) {
            const std::size_t at = text.find('@');
            if (at != std::string::npos) text.replace(at, 1, run.dir.path().string());
            expected.push_back(text);
        }
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.boxes, expected);
        // Every box text also goes to the log, with one blank in front.
        for (const std::string& text : expected) EXPECT_TRUE(run.LogHas(" " + text)) << text;
        // No failure may leave a superposed file, even one met after the dialog has closed.
        EXPECT_FALSE(fs::exists(run.proc));
    }
}

// --- the fits against scipy ---

// The search fragment: six carbons, atoms 1-5 marked, atom 6 not.
SearchFragment SixAtoms() {
    SearchFragment s;
    // The last field is the mark, set for the first five atoms. Atom 6 takes no part in any fit
    // but must be moved along with its fragment.
    for (int i = 0; i < 6; ++i) s.atoms.push_back({"C", 2, 0, 0, 0, i < 5 ? 1 : 0});
    for (int i = 1; i < 6; ++i) s.bonds.push_back({i, i + 1, 1});
    return s;
}

// Two different shapes, plus a mirror image of the second, make six hits in clusters 3, 1, 1, 1,
// 3, 3. Cluster 2 is left out on purpose, and the highest cluster comes first in the file, so file
// order and cluster order disagree.
std::vector<ClusteredHit> ClustersOneAndThree() {
    const std::vector<Vec> first{{0, 0, 0}, {1.5, 0.1, 0}, {2.3, 1.3, 0.2}, {1.6, 2.5, 0.5}, {0.1, 2.4, -0.3}, {-0.9, 1.2, 1.1}};
    const std::vector<Vec> second{{0, 0, 0}, {1.4, 0, 0}, {2.0, 1.3, 0}, {1.2, 2.2, 0.9}, {-0.4, 1.9, 0.7}, {-0.8, 0.3, 1.6}};
    std::vector<Vec> mirrored = second;
    // Changing the sign of z gives the other hand, which no proper rotation can bring back onto
    // the original.
    for (Vec& v : mirrored) v[2] = -v[2];
    std::mt19937 gen(17);
    std::vector<ClusteredHit> hits;
    // The first hit of a cluster is its representative, so this one stands for cluster 3 and
    // FIRST0 for cluster 1.
    hits.push_back({PlaceInRandomCell(second, gen, 0.05, "CCCC01"), 3});
    for (int k = 0; k < 3; ++k) hits.push_back({PlaceInRandomCell(first, gen, 0.05, "FIRST" + std::to_string(k)), 1});
    hits.push_back({PlaceInRandomCell(mirrored, gen, 0.05, "MIRROR"), 3});
    hits.push_back({PlaceInRandomCell(second, gen, 0.05, "CCCC02"), 3});
    return hits;
}

// The whole run in double precision: scipy's orthogonal_procrustes for every fit.
const char* kReferenceScript = R"(
import numpy as np
from scipy.linalg import orthogonal_procrustes
def ortho(c):
    a, b, cc = c[:3]
    al, be, ga = np.radians(c[3:])
    cas = (np.cos(be)*np.cos(ga) - np.cos(al)) / (np.sin(be)*np.sin(ga))
    sas = np.sqrt(1 - cas*cas)
    return np.array([[a, b*np.cos(ga), cc*np.cos(be)], [0, b*np.sin(ga), -cc*np.sin(be)*cas], [0, 0, cc*np.sin(be)*sas]])
X = [np.array(f) @ ortho(np.array(c)).T for c, f in zip(cells, frac)]
reps = {}
for i, c in enumerate(clusters):
    reps.setdefault(c, i)
order = sorted(reps)
def centre(sel):
    for i in range(len(X)):
        X[i] = X[i] - X[i][sel].mean(axis=0)
def fit(i, ref, sel):
    r, _ = orthogonal_procrustes(X[i][sel], ref)
    X[i] = X[i] @ r
def fitpass(sel, fitref):
    cen = {c: X[reps[c]][sel].copy() for c in order}
    ref = cen[order[0]].copy()
    for c in order:
        if not fitref and c == order[0]:
            continue
        fit(reps[c], ref, sel)
        cen[c] = X[reps[c]][sel].copy()
    for i, c in enumerate(clusters):
        if reps[c] != i:
            fit(i, cen[c], sel)
centre(marked); fitpass(marked, True)
centre(chosen); fitpass(chosen, False)
shift = np.concatenate([x[marked] for x in X]).mean(axis=0)
for x in X:
    for v in (x - shift).ravel():
        print(repr(float(v)))
)";

// The atoms of every block of the superposed file, after the definition.
std::vector<float> SuperposedCoordinates(const std::vector<std::string>& lines, int natom) {
    std::vector<float> xyz;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The definition at the top of the file has no such mark, so it is passed over without
        // counting its lines.
        if (!HoldsFragMark(lines[i])) continue;
        for (int a = 0; a < natom; ++a) {
            // The atom lines begin four lines below the block header. Item 0 is the label, so the
            // coordinates are items 1 to 3.
            const std::vector<std::string> items = ListItems(lines[i + 4 + static_cast<std::size_t>(a)]);
            for (int k = 1; k <= 3; ++k) {
                float v = 0;
                EXPECT_TRUE(ParseListReal(items[static_cast<std::size_t>(k)], v));
                xyz.push_back(v);
            }
        }
    }
    return xyz;
}

TEST(SelectProc, FitsEqualScipyCluster2Skipped) {
    if (!PythonHas("numpy, scipy")) GTEST_SKIP() << "numpy or scipy missing";
    const std::vector<ClusteredHit> hits = ClustersOneAndThree();
    const std::string fgd = FgdText(SixAtoms());
    const std::string cor = ClusteredCorText(hits);
    SelectRun run(fgd.c_str(), cor.c_str());
    run.Go(0, {1, 0, 1, 1, 1});  // atoms 1, 3, 4, 5 chosen
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(run.boxes.empty());
    // All six atoms are read back, the unmarked atom 6 and the unchosen atom 2 included, so the
    // comparison also covers atoms that were moved without being fitted.
    const std::vector<float> got = SuperposedCoordinates(FileLines(run.proc), 6);
    // Six atoms with three coordinates give 18 values per fragment.
    ASSERT_EQ(got.size(), hits.size() * 18);

    std::vector<Hit> plain;
    std::ostringstream script;
    script << "clusters = [";
    for (const ClusteredHit& h : hits) {
        plain.push_back(h.hit);
        script << h.cluster << ",";
    }
    // These lists count from 0, so leaving out index 1 matches the second entry of the choice
    // above. They stand ahead of the reference script, which uses them by name. There hit 1 is the
    // reference for cluster 1: hit 0 is fitted to it, then hits 2 and 3 follow hit 1, and hits 4
    // and 5 follow hit 0. This is done once on the marked atoms and, after centring again, once on
    // the chosen ones.
    script << "]\nmarked = [0, 1, 2, 3, 4]\nchosen = [0, 2, 3, 4]\n" << PyHits(plain) << kReferenceScript;
    const auto expected = RunPython(script.str());
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->size(), got.size());
    // Both lists run by fragment, then atom, then coordinate, so they are compared one to one. The
    // tolerance leaves room for single against double precision and for the rounding of the
    // printed file.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], (*expected)[i], 1e-4) << "value " << i;

    // The mean of the marked atoms over all fragments is at the origin.
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        // Only atoms 1 to 5 enter the mean; atom 6 is unmarked and would shift it. The divisor is
        // 5 x 6 = 30.
        for (std::size_t f = 0; f < hits.size(); ++f)
            for (int a = 0; a < 5; ++a) sum += got[f * 18 + static_cast<std::size_t>(a) * 3 + static_cast<std::size_t>(c)];
        EXPECT_NEAR(sum / (5.0 * static_cast<double>(hits.size())), 0.0, 1e-5);
    }
    // The mirrored copy fits its cluster's representative by a reflection: close after the fit.
    double rms = 0;
    for (int a = 0; a < 5; ++a)
        for (int c = 0; c < 3; ++c) {
            // Fragment 4 is the mirror image and fragment 0 the representative of its cluster,
            // each 18 values long.
            const double d = got[4 * 18 + static_cast<std::size_t>(a) * 3 + static_cast<std::size_t>(c)] -
                             got[0 * 18 + static_cast<std::size_t>(a) * 3 + static_cast<std::size_t>(c)];
            rms += d * d;
        }
    // The sum covers three coordinates for each of five atoms, so dividing by 5 gives the mean
    // squared distance per atom.
    EXPECT_LT(std::sqrt(rms / 5), 0.3);
}

}  // namespace
