/*
 * Checks the helpers that turn a known-phase fit into reported compositions, on small in-memory
 * inputs and without any data files. Fit results arrive as text, ReadQuantitativeResults puts them
 * into a MixtureArrays, and ProcessMixtureSample then normalises, filters and logs one sample in
 * place, optionally through a weight step. ComponentFractionsText and BuildPieData turn the same
 * arrays into output text. Phases and samples are numbered from 1 and the phase comes first, as in
 * Fraction(phase, sample). Tests that skip the reader fill the arrays by hand, and those that
 * build pie data also set Fraction(0, sample) to 1 for a composition.
 */
#include "app/runs/dataset_mixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace trov::app {
namespace {

// The match is on a case-sensitive prefix: "PXRD2" takes the PXRD value while "pxrd" finds
// nothing. "IR" shares the cut-off of "Other", and a label that fits no group gets 0 and not the
// Other value.
TEST(KnownPhaseCutoff, ChosenByTheLabelsBeginning) {
    Settings s;
    s.ZTrank_cutoff = 0.78f;
    s.ZTrank_cutoff_Raman = 0.9f;
    s.ZTrank_cutoff_DSC = 0.7f;
    s.ZTrank_cutoff_Other = 0.6f;
    const struct {
        const char* label;
        float cutoff;
    } cases[] = {{"PXRD", 0.78f}, {"PXRD2", 0.78f}, {"Raman", 0.9f}, {"DSC", 0.7f}, {"IR", 0.6f},
                 {"Other", 0.6f}, {"Number", 0.0f}, {"pxrd", 0.0f}, {"", 0.0f},   {"VCD", 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(KnownPhaseCutoff(c.label, s), c.cutoff) << c.label;
}

// A verdict of "0" sets the flag by itself. When all samples are quantified the verdict no longer
// matters, so even "-99" gives 1.
TEST(PossibleMixtureFlag, SetWhenTheVerdictIsZeroOrAllAreQuantified) {
    EXPECT_EQ(PossibleMixtureFlag("0", false), 1);
    EXPECT_EQ(PossibleMixtureFlag("2", false), 0);
    EXPECT_EQ(PossibleMixtureFlag("-99", false), 0);
    EXPECT_EQ(PossibleMixtureFlag("2", true), 1);
    EXPECT_EQ(PossibleMixtureFlag("-99", true), 1);
}

// Takes n samples and m phases. The numbering from 1 means that index n itself must be valid after
// Reset, as Usable(3) for n = 3 shows below.
MixtureArrays Arrays(int n, int m) {
    MixtureArrays a;
    a.Reset(n, m);
    return a;
}

// A block is a line with the sample number, then one line per phase with index, fraction and error
// separated by tabs. Blocks are placed by their number and not by their position, so sample 3 may
// come first and sample 2 may be absent. The blank lines at the end must not be taken for another
// block.
TEST(ReadQuantitativeResults, BlocksInAnyOrderAndTrailingBlankLines) {
    MixtureArrays a = Arrays(3, 2);
    std::istringstream in("3\n1\t0.6\t0.01\n2\t0.4\t0.02\n1\n1\t0\t0\n2\t0\t0\n\n\n");
    EXPECT_EQ(ReadQuantitativeResults(in, a), ResultsRead::Done);
    EXPECT_TRUE(a.Usable(3));
    EXPECT_FALSE(a.Usable(1));  // no positive fraction
    EXPECT_FALSE(a.Usable(2));  // no block
    EXPECT_EQ(a.fractionCount[3], 2);
    EXPECT_NEAR(a.Fraction(1, 3), 0.6, 1e-7);
    EXPECT_NEAR(a.Error(2, 3), 0.02, 1e-7);
}

// The first row stands where phase 1 is due but carries index 2. Its fraction does not go to phase
// 1, yet the row still raises fractionCount to 2, so that count can exceed the number of phases
// holding a fraction.
TEST(ReadQuantitativeResults, MisplacedPhaseIndexCountsButStaysEmpty) {
    MixtureArrays a = Arrays(1, 2);
    std::istringstream in("1\n2\t0.6\t0.01\n2\t0.4\t0.02\n");
    EXPECT_EQ(ReadQuantitativeResults(in, a), ResultsRead::Done);
    EXPECT_EQ(a.fractionCount[1], 2);
    EXPECT_EQ(a.Fraction(1, 1), 0.0);
}

// A sample number below 1 has a result of its own. A fraction that is not a number, a sample
// beyond the two reserved and a block that ends before its phase row all give Failed.
TEST(ReadQuantitativeResults, IndexBelowOneAndFaults) {
    MixtureArrays a = Arrays(2, 1);
    std::istringstream zero("0\n1\t0.5\t0\n");
    EXPECT_EQ(ReadQuantitativeResults(zero, a), ResultsRead::IndexBelowOne);
    std::istringstream text("1\n1\tx\t0\n");
    EXPECT_EQ(ReadQuantitativeResults(text, a), ResultsRead::Failed);
    std::istringstream beyond("3\n1\t0.5\t0\n");
    EXPECT_EQ(ReadQuantitativeResults(beyond, a), ResultsRead::Failed);
    std::istringstream shortBlock("1\n");
    EXPECT_EQ(ReadQuantitativeResults(shortBlock, a), ResultsRead::Failed);
}

struct Outcome {
    MixtureArrays a;
    std::vector<std::string> log;
};

// Reads a one-sample text and processes it, returning the arrays and the logged lines together.
// The default weight step leaves the scale fractions as they are. The read is checked with EXPECT
// because googletest's ASSERT macros need a function that returns void.
Outcome Process(const std::string& file, int m, QuantLimits limits = {}, WeightStepCall weight = {}, char sep = '.') {
    Outcome r{Arrays(1, m), {}};
    std::istringstream in(file);
    EXPECT_EQ(ReadQuantitativeResults(in, r.a), ResultsRead::Done);
    std::vector<std::string> names;
    for (int j = 1; j <= m; ++j) names.push_back("P" + std::to_string(j));
    ProcessMixtureSample(r.a, 1, limits, "S1", names, weight, sep, [&](const std::string& t) { r.log.push_back(t); });
    return r;
}

// The sum is 1.2 + 0 + 0.8 = 2, which gives 0.6 and 0.4. Phase 2 gets no log line but keeps its
// "0;" in the text, so a position there still tells the phase. The separator argument changes the
// decimal sign only; the semicolons stay.
TEST(ProcessMixtureSample, NormalisesAndLogsScaleFractions) {
    Outcome r = Process("1\n1\t1.2\t0\n2\t0\t0\n3\t0.8\t0\n", 3);
    const std::vector<std::string> expected = {
        "Quantitative analysis on possible mixture: S1", "Scale Fractions",
        "Known phase index 1 (P1) = 60% \t(Calc. Error = 0).", "Known phase index 3 (P3) = 40% \t(Calc. Error = 0)."};
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(ComponentFractionsText(r.a, 1, '.'), "0.6;0;0.4;");
    EXPECT_EQ(ComponentFractionsText(r.a, 1, ','), "0,6;0;0,4;");
    EXPECT_TRUE(r.a.Usable(1));
}

// The limits are percentages, the lowest fraction first and the highest error second. The
// survivors are scaled up again after a drop, which is why 0.97 ends as 1.
TEST(ProcessMixtureSample, EachCutOffDropsAPhase) {
    // 3 % of the sum: below 5 %.
    Outcome low = Process("1\n1\t0.97\t0\n2\t0.03\t0\n", 2);
    EXPECT_EQ(low.a.fractionCount[1], 1);
    EXPECT_EQ(ComponentFractionsText(low.a, 1, '.'), "1;0;");
    EXPECT_EQ(low.log.back(), "Known phase index 1 (P1) = 100% \t(Calc. Error = 0).");
    // Error above the error limit (10 %).
    Outcome err = Process("1\n1\t0.5\t0.01\n2\t0.5\t0.3\n", 2, QuantLimits{5.0f, 10.0f});
    EXPECT_EQ(err.a.fractionCount[1], 1);
    EXPECT_EQ(err.a.Fraction(2, 1), 0.0);
    // Error above twice the fraction, inside both limits.
    Outcome twice = Process("1\n1\t0.9\t0.001\n2\t0.1\t0.3\n", 2, QuantLimits{5.0f, 1000.0f});
    EXPECT_EQ(twice.a.Fraction(2, 1), 0.0);
    EXPECT_EQ(twice.a.fractionCount[1], 1);
}

// Both errors are 90 % against a limit of 10 %. The single message replaces the headings, and the
// sample must stop being usable so that later steps do not take it for a composition.
TEST(ProcessMixtureSample, AllDroppedIsNoResult) {
    Outcome r = Process("1\n1\t0.5\t0.9\n2\t0.5\t0.9\n", 2, QuantLimits{5.0f, 10.0f});
    EXPECT_EQ(r.log, std::vector<std::string>{"No results above minimum cut-off levels."});
    EXPECT_FALSE(r.a.Usable(1));
    EXPECT_EQ(r.a.fractionCount[1], 0);
}

// An error of 0.02 exceeds twice a zero fraction, so phase 2 falls and its error is cleared. Phase
// 3 after it must still be handled.
TEST(ProcessMixtureSample, ZeroFractionWithAnErrorRunsOn) {
    Outcome r = Process("1\n1\t0.6\t0.01\n2\t0\t0.02\n3\t0.4\t0.01\n", 3);
    EXPECT_EQ(r.a.Error(2, 1), 0.0);
    EXPECT_EQ(r.a.fractionCount[1], 2);
    EXPECT_EQ(ComponentFractionsText(r.a, 1, '.'), "0.6;0;0.4;");
}

// The log holds two reports: entries 0 to 3 for the scale fractions, then 4 to 7 for the weight
// fractions. The callback changes the arrays in place and returns 0 on success. The stored 0.857,
// against 0.857143 from ComputeWeightFractions alone, shows that the result is rounded to three
// decimals afterwards.
TEST(ProcessMixtureSample, WeightStepReplacesTheFractions) {
    std::vector<WeightReference> refs(2);
    refs[0] = {true, 0, true, 50.0f, 1.0f, 50.0f};
    refs[1] = {true, 0, true, 100.0f, 1.0f, 100.0f};
    MixtureArrays* arrays = nullptr;
    Outcome r;
    r.a = Arrays(1, 2);
    std::istringstream in("1\n1\t0.75\t0.075\n2\t0.25\t0.025\n");
    ASSERT_EQ(ReadQuantitativeResults(in, r.a), ResultsRead::Done);
    arrays = &r.a;
    ProcessMixtureSample(
        r.a, 1, QuantLimits{}, "S1", {"A", "B"},
        [&](std::int32_t s) {
            return ComputeWeightFractions(*arrays, s, refs, 1) == WeightOutcome::Computed ? std::int16_t{0}
                                                                                          : std::int16_t{-1};
        },
        '.', [&](const std::string& t) { r.log.push_back(t); });
    ASSERT_GE(r.log.size(), 8u);
    EXPECT_EQ(r.log[4], "Quantitative analysis on possible mixture: S1");
    EXPECT_EQ(r.log[5], "Weight Fractions");
    EXPECT_EQ(r.log[6], "Known phase index 1 (A) = 85.7% \t(Calc. Error = 8.6).");
    EXPECT_EQ(r.log[7], "Known phase index 2 (B) = 14.3% \t(Calc. Error = 1.4).");
    EXPECT_NEAR(r.a.Fraction(1, 1), 0.857, 1e-6);
}

// 0.75 / 50 = 0.015 and 0.25 / 100 = 0.0025, with a sum of 0.0175, give 0.857143 and 0.142857. In
// the second reference 200 with density 2 comes to 100, in agreement with its last value. Each
// error keeps its ratio to its fraction: 0.075 / 0.75 is 10 %, hence 0.085714.
TEST(ComputeWeightFractions, SharesOverMassAbsorption) {
    MixtureArrays a = Arrays(1, 2);
    a.Fraction(0, 1) = 1;
    a.Fraction(1, 1) = 0.75;
    a.Fraction(2, 1) = 0.25;
    a.Error(1, 1) = 0.075;
    a.Error(2, 1) = 0.025;
    std::vector<WeightReference> refs = {{true, 0, true, 50.0f, 1.0f, 50.0f}, {true, 0, true, 200.0f, 2.0f, 100.0f}};
    ASSERT_EQ(ComputeWeightFractions(a, 1, refs, 1), WeightOutcome::Computed);
    // numpy: (S/mu)/sum(S/mu) = [0.857142857, 0.142857143]; errors sigma*w/S.
    EXPECT_NEAR(a.Fraction(1, 1), 0.857143, 1e-6);
    EXPECT_NEAR(a.Fraction(2, 1), 0.142857, 1e-6);
    EXPECT_NEAR(a.Error(1, 1), 0.085714, 1e-6);
    EXPECT_NEAR(a.Error(2, 1), 0.014286, 1e-6);
}

// Each case spoils one input of a pair that would otherwise compute. The fault sits in the second
// reference, so the exact comparisons also prove that nothing is written before all references
// have been checked. 98.99999 lies just over 1 from 100, which makes it a mismatch.
TEST(ComputeWeightFractions, RefusalsLeaveTheArrays) {
    auto fresh = [] {
        MixtureArrays a = Arrays(1, 2);
        a.Fraction(1, 1) = 0.75;
        a.Fraction(2, 1) = 0.25;
        a.Error(1, 1) = 0.075;
        return a;
    };
    const WeightReference good1{true, 0, true, 50.0f, 1.0f, 50.0f};
    const WeightReference good2{true, 0, true, 100.0f, 1.0f, 100.0f};
    const struct {
        std::vector<WeightReference> refs;
        int chkWT;
        WeightOutcome outcome;
    } cases[] = {
        {{good1, good2}, 0, WeightOutcome::NotComputed},
        {{good1, {true, 1, true, 100.0f, 1.0f, 100.0f}}, 1, WeightOutcome::NotComputed},
        {{good1, {true, 0, false, 100.0f, 1.0f, 100.0f}}, 1, WeightOutcome::NotComputed},
        {{good1, {true, 0, true, 100.0f, 0.0f, 100.0f}}, 1, WeightOutcome::NotComputed},
        {{good1, {false}}, 1, WeightOutcome::DatabaseError},
        {{good1, {true, 0, true, 100.0f, 1.0f, 98.99999f}}, 1, WeightOutcome::AbsorptionMismatch},
    };
    for (const auto& c : cases) {
        MixtureArrays a = fresh();
        EXPECT_EQ(ComputeWeightFractions(a, 1, c.refs, c.chkWT), c.outcome);
        EXPECT_EQ(a.Fraction(1, 1), 0.75);
        EXPECT_EQ(a.Fraction(2, 1), 0.25);
        EXPECT_EQ(a.Error(1, 1), 0.075);
    }
    // A single phase has nothing to be weighed against, so the step declines even with good
    // references.
    MixtureArrays one = Arrays(1, 2);
    one.Fraction(1, 1) = 1.0;
    EXPECT_EQ(ComputeWeightFractions(one, 1, {good1, good2}, 1), WeightOutcome::NotComputed);
    // Exactly 1.0 apart passes; greyed counts as ticked.
    MixtureArrays edge = fresh();
    EXPECT_EQ(ComputeWeightFractions(edge, 1, {good1, {true, 0, true, 100.0f, 1.0f, 99.0f}}, 2),
              WeightOutcome::Computed);
}

// The first name that is not empty wins. Folders with either kind of slash, the extension, spaces
// and punctuation go, since the key line separates its labels by spaces.
TEST(PieLabel, FileNameThenLongFileNameThenChemicalName) {
    EXPECT_EQ(PieLabel("C:\\refs\\Form (A).raw", "x.raw", "chem"), "FormA");
    EXPECT_EQ(PieLabel("", "/refs/long name.raw", "chem"), "longname");  // CleanLabel drops the extension
    // A chemical name has no ending to cut.
    EXPECT_EQ(PieLabel("", "", "Sodium chloride, cubic"), "Sodiumchloridecubic");
    EXPECT_EQ(PieLabel("phaseA.xy", "", ""), "phaseA");
}

// Three samples, two phases: a composition, a match of phase 2, a non-crystalline sample.
struct PieFixture {
    MixtureArrays a = Arrays(4, 2);
    // The verdict comes first, then the non-crystalline mark. With two phases, slot 3 is "Other"
    // and slot 4 "Amorph.", so the third sample lands in 4 and the fourth in 3.
    std::vector<PieSample> samples{{"0", false}, {"2", false}, {"-99", true}, {"-99", false}};
    PieFixture() {
        a.Fraction(0, 1) = 1;
        a.Fraction(1, 1) = 0.75;
        a.Fraction(2, 1) = 0.25;
        a.fractionCount[1] = 2;
    }
};

TEST(BuildPieData, LinesByteForByte) {
    PieFixture f;
    const PieData pie = BuildPieData(f.a, f.samples, {"A", "B"}, false);
    EXPECT_EQ(pie.text,
              "KEYTABLE  A B Other Amorph.\r\n"
              "P1 2\t 1 0.75 2 0.25\r\n"
              "P2 1\t2 1.0\r\n"
              "P3 1\t4 1.0\r\n"
              "P4 1\t3 1.0\r\n");
    EXPECT_TRUE(pie.startingMaterials.empty());
}

// The number after the sample name is the count of pairs that follow, here 1, although
// fractionCount says 2. A reader of the file relies on the two agreeing.
TEST(BuildPieData, PairsCountedAsWritten) {
    MixtureArrays a = Arrays(1, 3);
    a.Fraction(0, 1) = 1;
    a.Fraction(1, 1) = 1.0;
    a.fractionCount[1] = 2;  // a second phase rounded to 0
    const PieData pie = BuildPieData(a, {{"0", false}}, {"A", "B", "C"}, false);
    EXPECT_EQ(pie.text, "KEYTABLE  A B C Other Amorph.\r\nP1 1\t 1 1\r\n");
}

// The cut applies to the label list with its leading space: 1 + 195 + 2 for " B" + 2 for " O"
// makes 200.
TEST(BuildPieData, KeyCutAt200Characters) {
    MixtureArrays a = Arrays(0, 2);
    const std::string longName(195, 'x');
    const PieData pie = BuildPieData(a, {}, {longName, "B"}, false);
    EXPECT_EQ(pie.text, "KEYTABLE  " + longName + " B O\r\n");
}

// In this mode samples 1 and 2, a composition and a match, both go to slot 0 and are listed as
// starting materials. The other two keep their slots and make up the count of 2.
TEST(BuildPieData, SaltScreenStartingMaterials) {
    PieFixture f;
    const PieData pie = BuildPieData(f.a, f.samples, {"A", "B"}, true);
    EXPECT_EQ(pie.text,
              "KEYTABLE  A B Other Amorph.\r\n"
              "P1 1\t0 1.0\r\n"
              "P2 1\t0 1.0\r\n"
              "P3 1\t4 1.0\r\n"
              "P4 1\t3 1.0\r\n");
    EXPECT_EQ(pie.startingMaterials, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(pie.notLikeStartingMaterial, 2);
}

}  // namespace
}  // namespace trov::app
