// The symmetry correction: hits with their equivalent atoms numbered at random end in one order,
// and every choice is the one the correction as first written (every possibility's parameters of
// every hit recomputed and their variances summed afresh) makes.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fragment/fixed_text.h"
#include "fragment/geometry.h"
#include "fragment/symmetry_correction.h"
#include "fragment/symmetry_mapping.h"
#include "fragment/symmetry_possibilities.h"
#include "fragment/tests/symmetry_test_support.h"
#include "platform/fixed_field.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// A module loaded as the symmetry mapping leaves it before the correction.
void Prepare(MSYMMAP& m, const SearchFragment& s, const std::vector<Hit>& hits, int mode = 1) {
    LoadSearch(m, s);
    LoadHits(m, hits);
    // A SIMILARITY sum equal to the number of atoms leaves NSYMPOSS at 1, the identity alone, and
    // no possibilities are worked out. Any other sum has FILL_SYM_FRAG2 replace it.
    long long ones = 0;
    for (std::int32_t v : m.SIMILARITY) ones += v;
    m.NSYMPOSS = 1;
    if (ones != m.NATOM) {
        std::int32_t status = 0;
        FILL_SYM_FRAG2(m, status);
    }
    DefineParameters(m, mode);
    CELL_ORTHOG(m);
}

// Runs one whole correction in its constructor, so a test only inspects the result: the module as
// DO_TRANSFORM left it and the lines of its two logs. The logs lie in a folder the object owns.
struct Corrected {
    TempDir dir;
    MSYMMAP m;
    std::vector<std::string> run, pre;

    Corrected(const SearchFragment& s, const std::vector<Hit>& hits, int verbose, int maxCycles = kMaxCorrectionCycles) {
        Prepare(m, s, hits);
        // Both logs must be open before DO_TRANSFORM, which writes to them, and closed before
        // FileLines reads them back. The pre-processing log goes to a unit of its own.
        OPEN_LOG(m.runLog, (dir.path() / "run.txt").string());
        OPEN_LOG(m.preprocessingLog, (dir.path() / "pre.txt").string(), kPreprocessingLogUnit);
        DO_TRANSFORM(m, 0, verbose, false, maxCycles);
        m.runLog.Close();
        m.preprocessingLog.Close();
        run = FileLines(dir.path() / "run.txt");
        pre = FileLines(dir.path() / "pre.txt");
        // Both logs begin with an empty line and the time stamp.
        run.erase(run.begin(), run.begin() + 2);
        pre.erase(pre.begin(), pre.begin() + 2);
    }
    // Compares whole lines, so leading blanks and the padding of numbers count.
    bool Has(const std::vector<std::string>& log, const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// 300 carboxylates in random cells, the oxygens of every third one numbered the other way.
std::vector<Hit> MixedCarboxylates(int count = 300) {
    // The fixed seed gives the same cells and noise in every run, so the cycle counts and log
    // lines the tests expect can be literal.
    std::mt19937 gen(17);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) {
        // Noise small enough that no hit's two C-O bonds trade places by chance.
        Hit hit = PlaceInRandomCell(CarboxylateShape(), gen, 0.01, "HIT" + std::to_string(h));
        // Whole atoms change places, label and coordinates together, so a label still tells which
        // atom it was. With h counted from 1, 300 hits give 100 swapped ones and 30 give 10, the
        // numbers expected in the logs.
        if (h % 3 == 0) std::swap(hit.atoms[2], hit.atoms[3]);
        hits.push_back(hit);
    }
    return hits;
}

// The correction as first written: every possibility's parameters of every hit in a slot of its
// own, each candidate's geometry recomputed from its renumbered coordinates, the variances summed
// afresh in two passes. The choice of every hit in every cycle, and the MMCV values compared.
struct Literal {
    // One choice for each hit in each cycle, hit by hit and then cycle by cycle. The list mmcv
    // runs in the same order, with one value for every possibility at each hit.
    std::vector<int> choices;
    std::vector<double> mmcv;
    int cycles = 0;
    bool converged = false;
};

// Slow on purpose: it takes the module as const, works on its own copy of the coordinates and
// keeps no running sums, so it can serve as the yardstick for DO_TRANSFORM. The module must come
// from Prepare, and at least two hits are needed because the variance divides by their number less
// one.
Literal LiteralCorrection(const MSYMMAP& m0) {
    const int n = m0.NATOM, nfrag = m0.NFRAG, nparam = m0.NPARAM, nposs = m0.NSYMPOSS;
    std::vector<float> xyz = m0.XYZ;
    ParamTable slots;
    slots.Allocate(nposs, nfrag, nparam);
    GeometryCube cube;
    cube.Allocate(1, nfrag, n);
    GET_DIST(m0.CELL, cube, xyz, n, kPi, 1, nfrag, m0.METRIC);
    GET_PARAM(slots, cube, m0.PARAM_ATOMS, nparam, 1, 1, nfrag);
    for (int s = 2; s <= nposs; ++s)
        for (int f = 1; f <= nfrag; ++f)
            for (int p = 1; p <= nparam; ++p) slots(s, f, p) = slots(1, f, p);
    // The sample variance of each parameter over all hits, averaged over the parameters. With two
    // hits and one parameter of 1.0 and 1.2 the mean is 1.1, the squares add up to 0.02, and
    // division by 2 - 1 leaves 0.02.
    auto mmcv = [&](int s) {
        double total = 0;
        for (int p = 1; p <= nparam; ++p) {
            double mean = 0, squares = 0;
            for (int f = 1; f <= nfrag; ++f) mean += slots(s, f, p);
            mean /= nfrag;
            for (int f = 1; f <= nfrag; ++f) squares += (slots(s, f, p) - mean) * (slots(s, f, p) - mean);
            total += squares / (nfrag - 1);
        }
        // Rounding to millionths lets possibilities that differ only by arithmetic noise come out
        // equal. The factor is the single-precision 1e-6, about 2.5e-9 smaller in proportion than
        // the double one; that is more than the relative tolerance of 1e-9 in the comparisons, so
        // the f suffix matters.
        return std::round(total / nparam * 1e6) * static_cast<double>(1e-6f);
    };
    // Floats per hit in the coordinate array. With four atoms it is 12, so hit 3 takes up elements
    // 24 to 35.
    const std::size_t stride = static_cast<std::size_t>(n) * 3;
    Literal out;
    // Starts at 1 so that the first cycle runs; from then on it counts the hits renumbered in the
    // latest cycle.
    int changes = 1;
    for (;;) {
        // Tested before the limit, so a last permitted cycle that changes nothing still counts as
        // converged.
        if (changes == 0) {
            out.converged = true;
            break;
        }
        if (out.cycles == kMaxCorrectionCycles) break;
        ++out.cycles;
        changes = 0;
        // Working copies of every hit under every possibility, made at the start of the cycle.
        std::vector<std::vector<float>> work(static_cast<std::size_t>(nposs), xyz);
        // The copies stay valid through the cycle although xyz changes, because each hit is
        // visited once and its own coordinates are not touched before its turn.
        for (int s = 1; s <= nposs; ++s)
            for (int f = 1; f <= nfrag; ++f) SWAP_COORDS(work[static_cast<std::size_t>(s - 1)], f, n, m0.Symmat(s));
        // Hits are settled one after another, and each choice is in force at once for the hits
        // that follow. Another order of hits could lead to other choices.
        for (int f = 1; f <= nfrag; ++f) {
            std::vector<double> values(static_cast<std::size_t>(nposs));
            for (int s = 1; s <= nposs; ++s) {
                // Possibility 1 is the hit as it now stands, whose parameters are already in slot
                // 1; only the others need a trial geometry.
                if (s > 1) {
                    std::vector<float> trial = xyz;
                    const std::vector<float>& w = work[static_cast<std::size_t>(s - 1)];
                    std::copy(w.begin() + static_cast<std::ptrdiff_t>((f - 1) * stride), w.begin() + static_cast<std::ptrdiff_t>(f * stride),
                              trial.begin() + static_cast<std::ptrdiff_t>((f - 1) * stride));
                    // Only hit f is recomputed in the cube. The other hits keep their current
                    // geometry there, so the variance shows the effect of renumbering this one
                    // hit.
                    GET_DIST(m0.CELL, cube, trial, n, kPi, f, f, m0.METRIC);
                    GET_PARAM(slots, cube, m0.PARAM_ATOMS, nparam, s, 1, nfrag);
                }
                values[static_cast<std::size_t>(s - 1)] = mmcv(s);
            }
            out.mmcv.insert(out.mmcv.end(), values.begin(), values.end());
            double current = values[0];
            int best = 1;
            // The strict comparison lets the lower possibility win a tie: values 0.5, 0.3, 0.3
            // choose 2, and equal values throughout choose 1, which counts as no change.
            for (int s = 2; s <= nposs; ++s)
                if (values[static_cast<std::size_t>(s - 1)] < current) {
                    best = s;
                    current = values[static_cast<std::size_t>(s - 1)];
                }
            out.choices.push_back(best);
            if (best != 1) {
                const std::vector<float>& w = work[static_cast<std::size_t>(best - 1)];
                std::copy(w.begin() + static_cast<std::ptrdiff_t>((f - 1) * stride), w.begin() + static_cast<std::ptrdiff_t>(f * stride),
                          xyz.begin() + static_cast<std::ptrdiff_t>((f - 1) * stride));
                ++changes;
            }
            // Needed even when the hit kept its order: the trials left the geometry of the last
            // possibility in the cube, and the next hits would be measured against it. Slot 1 is
            // refreshed for the same reason.
            GET_DIST(m0.CELL, cube, xyz, n, kPi, f, f, m0.METRIC);
            GET_PARAM(slots, cube, m0.PARAM_ATOMS, nparam, 1, 1, nfrag);
        }
    }
    return out;
}

// The choices and MMCV values of the verbose pre-processing log.
Literal FromVerboseLog(const std::vector<std::string>& pre) {
    // Fills only the choices and the values. The fields cycles and converged keep their defaults,
    // so tests take those from the literal correction.
    Literal out;
    for (std::size_t i = 0; i + 1 < pre.size(); ++i) {
        if (pre[i].rfind(" Frag number", 0) != 0) continue;
        std::istringstream values(pre[i].substr(pre[i].find("mmcv") + 4));
        // Reading stops at the end of the line or at the first thing that is not a number, so the
        // number of possibilities need not be known.
        for (double v; values >> v;) out.mmcv.push_back(v);
        // The hit's line: its refcode and the choice, after the opening lines at the first hit.
        for (std::size_t j = i + 1; j < pre.size(); ++j) {
            // A hit's line is recognised by its shape, one word, one integer and nothing more, and
            // lines of another shape are passed over.
            std::istringstream choice(pre[j]);
            std::string refcode, rest;
            int best = 0;
            if (!(choice >> refcode >> best) || (choice >> rest)) continue;
            out.choices.push_back(best);
            break;
        }
    }
    return out;
}

TEST(SymmetryCorrection, CarboxylatesEndInOneOrderChosenAsTheLiteralCorrectionChooses) {
    const std::vector<Hit> hits = MixedCarboxylates();
    MSYMMAP reference;
    Prepare(reference, Carboxylate(), hits);
    const Literal literal = LiteralCorrection(reference);

    const Corrected c(Carboxylate(), hits, 1);
    const Literal ours = FromVerboseLog(c.pre);
    EXPECT_TRUE(literal.converged);
    // Each cycle adds one choice per hit, so equal lengths mean equal cycle counts. It is an
    // ASSERT because the loop below indexes both logs' values in step.
    ASSERT_EQ(ours.choices.size(), literal.choices.size()) << "the same number of cycles";
    EXPECT_EQ(ours.choices, literal.choices);
    ASSERT_EQ(ours.mmcv.size(), literal.mmcv.size());
    for (std::size_t k = 0; k < ours.mmcv.size(); ++k) {
        EXPECT_NEAR(ours.mmcv[k], literal.mmcv[k], 1e-9 * std::fabs(literal.mmcv[k]) + 1e-12) << k;
        // Divides by the same single-precision factor that the rounding multiplied by, which
        // should give back a whole number.
        const double millionths = ours.mmcv[k] / static_cast<double>(1e-6f);
        EXPECT_NEAR(millionths, std::round(millionths), 1e-6) << "rounded to six decimals";
    }

    // One order at the end: the short C-O bond is 2-3 in every hit, each label with its atom.
    const MSYMMAP& m = c.m;
    for (int f = 1; f <= m.NFRAG; ++f) {
        EXPECT_LT(m.PARAM_VALUE(1, f, 4), m.PARAM_VALUE(1, f, 5)) << "hit " << f << ": d_2_3 below d_2_4";
        EXPECT_EQ(m.PARAM_NAME[3], "d_2_3     ");
        EXPECT_EQ(m.LABEL[static_cast<std::size_t>((f - 1) * 4 + 2)], "A3") << f;
    }
    // The first cycle swaps the 100 odd hits and the second finds nothing left to change, hence
    // the two counts of 100 and 0 in the log.
    const int cycles = literal.cycles;
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(c.run, (std::vector<std::string>{
                         " The symmetry correction works by minimising the MMCV variable. See \"Fragment runs\" in the program "
                         "manual for more information.",
                         " The MMCV variable has been minimised after  2  cycles. For more details see the pre_processing_log.txt file."}));
    EXPECT_TRUE(c.Has(c.pre, " The number of symmetry-corrected fragments is  100"));
    EXPECT_TRUE(c.Has(c.pre, " The number of symmetry-corrected fragments is    0"));
    const auto list = std::find(c.pre.begin(), c.pre.end(), "Refcode       Symm Poss output");
    ASSERT_NE(list, c.pre.end());
    // A heading, a rule and one line per hit, with nothing after them. Hit h is therefore at list
    // + 1 + h, and hit 3 at list + 4.
    ASSERT_EQ(c.pre.end() - list, 2 + 300);
    EXPECT_EQ(*(list + 1), std::string(30, '_'));
    EXPECT_EQ(*(list + 2), FixedLine(FieldA("HIT1", 11)).X(3).I(1, 10).str());
    // The last cycle chose 1 for every hit, so the 2 here shows that the list gives more than the
    // last cycle's choice.
    EXPECT_EQ(*(list + 4), FixedLine(FieldA("HIT3", 11)).X(3).I(2, 10).str()) << "the oxygens swapped back";
}

TEST(SymmetryCorrection, TwelvePossibilitiesChooseAsTheLiteralCorrectionAndEndInOneOrder) {
    // Hexamethylbenzene hits each numbered by a random rotation or reflection of its ring.
    MSYMMAP search;
    // This module is loaded without hits, only to obtain the table of possibilities from which the
    // scrambled numberings are drawn.
    LoadSearch(search, Hexamethylbenzene());
    std::int32_t status = 0;
    FILL_SYM_FRAG2(search, status);
    ASSERT_EQ(search.NSYMPOSS, 12);
    std::mt19937 gen(23);
    std::uniform_int_distribution<int> pick(1, search.NSYMPOSS);
    std::vector<Hit> hits;
    std::vector<int> numbering;
    for (int h = 1; h <= 40; ++h) {
        Hit hit = PlaceInRandomCell(HexamethylbenzeneShape(), gen, 0.005, "HMB" + std::to_string(h));
        const int s = pick(gen);
        // Atom j moves to the place Symposs(s, j) names: if that is 3 for atom 1, the first atom
        // lands at index 2. Each row must be a permutation, or some places would stay empty.
        std::vector<CorAtom> renumbered(hit.atoms.size());
        for (int j = 1; j <= search.NATOM; ++j)
            renumbered[static_cast<std::size_t>(search.Symposs(s, j) - 1)] = hit.atoms[static_cast<std::size_t>(j - 1)];
        hit.atoms = renumbered;
        hits.push_back(hit);
        numbering.push_back(s);
    }
    MSYMMAP reference;
    Prepare(reference, Hexamethylbenzene(), hits);
    const Literal literal = LiteralCorrection(reference);
    const Corrected c(Hexamethylbenzene(), hits, 1);
    const Literal ours = FromVerboseLog(c.pre);
    EXPECT_TRUE(literal.converged);
    EXPECT_EQ(ours.choices, literal.choices);
    ASSERT_EQ(ours.mmcv.size(), literal.mmcv.size());
    for (std::size_t k = 0; k < ours.mmcv.size(); ++k)
        EXPECT_NEAR(ours.mmcv[k], literal.mmcv[k], 1e-9 * std::fabs(literal.mmcv[k]) + 1e-12) << k;
    // One order at the end: every hit's labels in one arrangement, that of the first hit.
    const MSYMMAP& m = c.m;
    // The first hit was scrambled too, so the common order can be any of the twelve. That is why
    // labels are compared with hit 1 and not with fixed names.
    for (int f = 2; f <= m.NFRAG; ++f)
        for (int a = 1; a <= m.NATOM; ++a)
            EXPECT_EQ(m.LABEL[static_cast<std::size_t>((f - 1) * 12 + a - 1)], m.LABEL[static_cast<std::size_t>(a - 1)])
                << "hit " << f << " atom " << a << " first numbered by possibility " << numbering[static_cast<std::size_t>(f - 1)];
}

TEST(SymmetryCorrection, LogsTheBeginningAndEachCycle) {
    const Corrected c(Carboxylate(), MixedCarboxylates(30), 0);
    ASSERT_GE(c.pre.size(), 4u);
    EXPECT_EQ(c.pre[0], c.run[0]) << "the same line in both logs";
    EXPECT_EQ(c.pre[1].substr(0, 42), " MMCV at beginning of cycle number  1  is ");
    // The text before the value takes 42 columns, which leaves 18 for the number.
    EXPECT_EQ(c.pre[1].size(), 60u);
    EXPECT_EQ(c.pre[2], "");
    EXPECT_EQ(c.pre[3].substr(0, 36), " MMCV at end of cycle number   1 is ");
    EXPECT_EQ(c.pre[4].substr(0, 35), "MMCV at end of cycle number   1 is ");
    // The closing value is written twice, the second time without the leading blank.
    EXPECT_EQ(c.pre[3].substr(1), c.pre[4]);
    EXPECT_EQ(c.pre[5], " The number of symmetry-corrected fragments is   10");
}

// The manual section the logs point to is there, and says what MMCV is.
TEST(SymmetryCorrection, TheManualHoldsTheSectionTheLogsPointTo) {
    const Corrected c(Carboxylate(), MixedCarboxylates(30), 0);
    ASSERT_FALSE(c.run.empty());
    const std::string& about = c.run[0];
    // Takes the section name from between the first pair of quotes, here Fragment runs, and looks
    // for the line "# Fragment runs". If a quote is missing, close is npos and the next check
    // stops the test.
    const std::size_t open = about.find('"'), close = about.find('"', open + 1);
    ASSERT_NE(close, std::string::npos) << about;
    const std::string section = about.substr(open + 1, close - open - 1);
    const std::vector<std::string> manual = FileLines(fs::path(TROV_SOURCE_DIR) / "resources" / "guides" / "trovhelp.txt");
    const auto heading = std::find(manual.begin(), manual.end(), "# " + section);
    ASSERT_NE(heading, manual.end()) << section;
    ASSERT_NE(heading + 1, manual.end());
    // Only the single line below the heading is searched, so the manual must keep all three terms
    // in that line.
    const std::string& text = *(heading + 1);
    for (const char* word : {"MMCV", "variance", "symmetry correction"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in: " << text;
}

TEST(SymmetryCorrection, WithoutEquivalentAtomsThereIsNoCycleAndNoLine) {
    std::mt19937 gen(3);
    std::vector<Hit> hits;
    for (int h = 0; h < 5; ++h) hits.push_back(PlaceInRandomCell(CarboxylateShape(), gen, 0.02, "X"));
    // The shape is still a carboxylate, but the search fragment has no equivalent atoms. Even with
    // verbose on, both logs hold nothing beyond their two opening lines.
    const Corrected c(DistinctAtoms(), hits, 1);
    EXPECT_TRUE(c.run.empty());
    EXPECT_TRUE(c.pre.empty());
    // The parameters are there all the same.
    GeometryCube cube;
    MSYMMAP copy;
    // A second module prepared from the same input gives the expected distances independently of
    // DO_TRANSFORM. They must match exactly, with no tolerance.
    Prepare(copy, DistinctAtoms(), hits);
    cube.Allocate(1, 5, 4);
    GET_DIST(copy.CELL, cube, copy.XYZ, 4, kPi, 1, 5, copy.METRIC);
    for (int f = 1; f <= 5; ++f)
        for (int p = 1; p <= c.m.NPARAM; ++p)
            EXPECT_EQ(c.m.PARAM_VALUE(1, f, p), cube.Value(f, c.m.PARAM_ATOMS[static_cast<std::size_t>(p - 1)]));
}

TEST(SymmetryCorrection, EqualValuesKeepTheLowerPossibilityAndSettleInOneCycle) {
    // Both oxygens alike, mirror images in cubic cells of different sizes: every swap gives the
    // same MMCV to six decimals, the hits' parameters still varying.
    std::vector<Hit> hits;
    for (int h = 0; h < 6; ++h) {
        // Cell edges run from 10 to 11.25, so bond lengths differ between hits and the variance is
        // not zero. Within a hit both C-O bonds are equal, about 1.40 at an edge of 10, so
        // swapping the oxygens alters nothing.
        const float a = 10.0f + 0.25f * static_cast<float>(h);
        hits.push_back({"TIE", {a, a, a, 90, 90, 90},
                        {{"C1", {0.375f, 0.5f, 0.5f}}, {"C2", {0.5f, 0.5f, 0.5f}}, {"O1", {0.5625f, 0.625f, 0.5f}},
                         {"O2", {0.5625f, 0.375f, 0.5f}}}});
    }
    const Corrected c(Carboxylate(), hits, 0);
    EXPECT_TRUE(c.Has(c.run, " The MMCV variable has been minimised after  1  cycles. For more details see the pre_processing_log.txt file."));
    EXPECT_TRUE(c.Has(c.pre, " The number of symmetry-corrected fragments is    0"));
}

TEST(SymmetryCorrection, ACorrectionStillChangingAtTheLimitIsCancelledWithoutAList) {
    // With a limit of one cycle, that cycle still swaps ten hits, so no further cycle can confirm
    // the order. The wording of the message names 50 whatever limit is passed.
    const Corrected c(Carboxylate(), MixedCarboxylates(30), 0, 1);
    EXPECT_EQ(c.pre.back(), "Symmetry cancelled because of more than 50 cycles");
    EXPECT_FALSE(c.Has(c.pre, "Refcode       Symm Poss output"));
    EXPECT_EQ(c.run.size(), 1u) << "no line that it converged";
}

TEST(SymmetryCorrection, SkipOrOnlyTheIdentityComputeTheParametersAlone) {
    const std::vector<Hit> hits = MixedCarboxylates(9);
    // Two ways to the same outcome: with skip 0 the possibilities are cut down to the identity,
    // with skip 1 they remain but are not to be applied.
    for (int skip : {0, 1}) {
        MSYMMAP m;
        Prepare(m, Carboxylate(), hits);
        if (skip == 0) m.NSYMPOSS = 1;
        DO_TRANSFORM(m, skip, 0, false);
        // Index 2 * 4 + 2 is the third atom of the third hit, one of those MixedCarboxylates
        // swapped. A4 in that place, and parameter 4 above parameter 5, are the reverse of what a
        // corrected hit shows.
        EXPECT_EQ(m.LABEL[2 * 4 + 2], "A4") << "the third hit keeps its order";
        EXPECT_GT(m.PARAM_VALUE(1, 3, 4), m.PARAM_VALUE(1, 3, 5));
    }
}

}  // namespace
