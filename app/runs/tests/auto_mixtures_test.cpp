// The mixture, weight-fraction and pie stages of an automatic run: results files read through
// a stand-in fit, the log lines, the records rewritten, the library's own fit of measured
// mixtures, weight fractions against numpy and "pie.dat" byte for byte.

#include "app/runs/auto_mixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <array>
#include <tuple>
#include <sstream>

#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/runs/auto_pie.h"
#include "auto_stages_support.h"
#include "real_mixtures.h"

namespace trov::app::test {
namespace {

// Builds small sample and known-phase sets in memory, runs the quantification, weight-fraction and
// pie steps on them, and checks the numbers, the log text, the sample records and the bytes of
// "pie.dat". MakeSamples and MakePhases come first. Most tests then hand quantifyPossibleMixtures
// a fit from Writes, which puts prepared text where the real fit would leave its results. The
// outcome lands in run().quant, indexed by phase then sample, both from 1, and writePieData reads
// the same tables, so quantification or a filling by hand has to precede it. Logs stay on disk
// between calls, so tests that make several calls delete them in between.
class AutoMixtures : public AutoStagesTest {
protected:
    // Samples "s1".. (or all under one name) with "possMixture" and "nearestKnownPhase"; a third
    // field, when not empty, is their "crystalline".
    void MakeSamples(const std::vector<std::tuple<int, std::string, std::string>>& items,
                     const std::string& sharedName = {}) {
        // Owns the patterns while records points at them. Both vectors end with this function, so
        // the patterns must stay alive until the call to Samples has returned.
        std::vector<std::unique_ptr<Pattern>> held;
        std::vector<std::pair<std::string, const Pattern*>> records;
        int i = 0;
        for (const auto& [flag, verdict, crystalline] : items) {
            auto p = std::make_unique<Pattern>();
            // The counter rises only when no shared name is given, so "s1" is sample 1 in the
            // database and in the results text. Under a shared name, position alone tells the
            // samples apart.
            const std::string name = sharedName.empty() ? "s" + std::to_string(++i) : sharedName;
            p->fileName(name + ".raw");
            p->item("possMixture", Variant::I2(static_cast<std::int16_t>(flag)));
            p->item("nearestKnownPhase", Variant::Str(BStr(verdict)));
            if (!crystalline.empty()) p->item("crystalline", Variant::I2(static_cast<std::int16_t>(std::stoi(crystalline))));
            // The raw pointer is taken before the move on the next line, which leaves p null.
            records.emplace_back(name, p.get());
            held.push_back(std::move(p));
        }
        Samples(records);
    }
    // Known phases named as given, file names "<name>.raw" unless given with a dot; with
    // absorption items (abscoeff, Density, mustar) when listed.
    void MakePhases(const std::vector<std::string>& names, const std::vector<std::array<float, 3>>& absorption = {}) {
        std::vector<std::unique_ptr<Pattern>> held;
        std::vector<std::pair<std::string, const Pattern*>> records;
        for (std::size_t j = 0; j < names.size(); ++j) {
            auto p = std::make_unique<Pattern>();
            p->fileName(names[j].find('.') == std::string::npos ? names[j] + ".raw" : names[j]);
            // The list may be shorter than the names. A phase beyond its end gets no absorption
            // items, and with none listed the tests expect scale fractions only.
            if (j < absorption.size()) {
                // Cell volume and formula mass are the same for every phase, so phases differ only
                // in the three listed values.
                p->item("cell_vol", Variant::R4(100.0f));
                p->item("form_mass", Variant::R4(58.4f));
                p->item("abscoeff", Variant::R4(absorption[j][0]));
                p->item("Density", Variant::R4(absorption[j][1]));
                p->item("mustar", Variant::R4(absorption[j][2]));
            }
            records.emplace_back(names[j], p.get());
            held.push_back(std::move(p));
        }
        Phases(records);
    }
    // The text holds a line with the sample index, then one line per phase with index, fraction
    // and error, separated by tabs. Results and status are captured by value, so the returned fit
    // may outlive the arguments. Both archives are ignored.
    static MixtureFit Writes(const std::string& results, std::int32_t status = 0) {
        return [results, status](DataArchive&, DataArchive&, const std::string& file) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the status goes back and the file is read.
            std::ofstream(file, std::ios::binary) << results;
            return status;
        };
    }
    // A null pattern and an absent item both give "<missing>", so a failed comparison shows
    // readable text instead of ending the test program.
    std::string SampleItem(int i, const char* name) {
        auto p = run().db->GetPattern(i);
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }
    std::string Pie() const { return ReadFile(out_ / "pie.dat"); }
};

TEST_F(AutoMixtures, TwoPhasesNormaliseWithTheirErrorsAndLogTheirShares) {
    MakeSamples({{1, "0", ""}});
    MakePhases({"A", "B"});
    // The raw fractions sum to 0.8, so 0.6 becomes 0.6 / 0.8 = 0.75 and 0.2 becomes 0.25.
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes("1\n1\t0.6\t0.02\n2\t0.2\t0.02\n")), 0) << ErrorLogText();
    const MixtureArrays& q = run().quant;
    // Read as singles.
    EXPECT_NEAR(q.Fraction(1, 1), 0.75, 1e-7);
    EXPECT_NEAR(q.Fraction(2, 1), 0.25, 1e-7);
    // Scaling alone would give 0.02 / 0.8 = 0.025 for both phases. The tolerance of 1e-5 is narrow
    // enough to tell the expected 0.02504 from that, although the log rounds both to 2.5.
    EXPECT_NEAR(q.Error(1, 1), 0.02504, 1e-5);
    EXPECT_NEAR(q.Error(2, 1), 0.02500, 1e-5);
    EXPECT_EQ(q.fractionCount[1], 2);
    // Slot 0 belongs to no phase. It is 1 for a sample with usable fractions and 0 for one
    // without.
    EXPECT_EQ(q.Fraction(0, 1), 1.0);
    EXPECT_EQ(RunLogText(),
              "Quantitative Analysis starting...\r\n"
              "Returning a maximum of 6 phases per mixture; only phases over 5%, or with raw max. errors below 100% "
              "considered.\r\n"
              "\r\nQuantitative analysis on possible mixture: s1\r\n"
              "Scale Fractions\r\n"
              "Known phase index 1 (A) = 75% \t(Calc. Error = 2.5).\r\n"
              "Known phase index 2 (B) = 25% \t(Calc. Error = 2.5).\r\n");
    // The tables are what the pie step gets.
    ASSERT_EQ(writePieData(run()), 0);
    // After the sample label come the number of pairs, then a phase index and a fraction with four
    // decimals for each pair.
    EXPECT_EQ(Pie(), "KEYTABLE  A B Other Amorph.\r\nP1 2\t 1 0.7500 2 0.2500\r\n");
}

TEST_F(AutoMixtures, SmallAndUncertainPhasesAreDroppedAndAllDroppedSaysSo) {
    MakeSamples({{1, "0", ""}, {1, "0", ""}, {1, "0", ""}});
    MakePhases({"A", "B", "C"});
    // 1: C at 0.04 after normalising; 2: B with an error above twice its fraction; 3: all under 5%
    // once B with its huge error is gone.
    const std::string results = "1\n1\t0.5\t0\n2\t0.46\t0\n3\t0.04\t0\n"
                                "2\n1\t0.9\t0.01\n2\t0.1\t0.5\n3\t0\t0\n"
                                "3\n1\t0.03\t0\n2\t0.97\t5\n3\t0\t0\n";
    // The cut-off applies before the survivors are rescaled. In sample 1 the remaining 0.5 and
    // 0.46 are divided by 0.96. In sample 3, A is judged at 0.03 and dropped; rescaled first, it
    // would have become 1.0 and stayed.
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes(results)), 0) << ErrorLogText();
    const MixtureArrays& q = run().quant;
    EXPECT_EQ(q.fractionCount[1], 2);
    // A dropped phase is set to exactly zero, not left at its small value.
    EXPECT_EQ(q.Fraction(3, 1), 0.0);
    EXPECT_NEAR(q.Fraction(1, 1) + q.Fraction(2, 1), 1.0, 1e-9);
    EXPECT_EQ(q.fractionCount[2], 1);
    EXPECT_EQ(q.Fraction(2, 2), 0.0);
    EXPECT_EQ(q.Fraction(1, 2), 1.0);
    EXPECT_EQ(q.fractionCount[3], 0);
    EXPECT_EQ(q.Fraction(0, 3), 0.0);
    const std::string log = RunLogText();
    EXPECT_EQ(log.find("(C)"), std::string::npos);
    EXPECT_NE(log.find("No results above minimum cut-off levels.\r\n"), std::string::npos);
    // A sample without surviving phases gets no heading of its own in the log.
    EXPECT_EQ(log.find("possible mixture: s3"), std::string::npos);
    // Samples that lost every phase keep their record.
    EXPECT_EQ(SampleItem(3, "possMixture"), "1");
}

TEST_F(AutoMixtures, ZeroFractionsRewriteTheRecordItselfAsNoMixture) {
    MakeSamples({{1, "0", ""}, {1, "0", ""}, {1, "0", ""}}, "same");
    MakePhases({"A", "B"});
    // The results list sample 2 before sample 1, and all three records share one name. Only a
    // rewrite by index reaches the right record; a lookup by name could change the first one
    // instead.
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes("2\n1\t0\t0\n2\t0\t0\n1\n1\t0.5\t0\n2\t0.5\t0\n")), 0);
    EXPECT_EQ(run().quant.Fraction(0, 2), 0.0);
    EXPECT_EQ(SampleItem(1, "possMixture"), "1");
    EXPECT_EQ(SampleItem(2, "possMixture"), "0");
    // Sample 3 does not occur in the results, so its fractions stay zero and it is treated like
    // sample 2. That differs from a sample whose non-zero fractions were all cut, which keeps its
    // "1".
    EXPECT_EQ(SampleItem(3, "possMixture"), "0");
    // The records are replaced in place; none is added.
    EXPECT_EQ(run().db->count(), 3);
    EXPECT_NE(RunLogText().find("possible mixture: same\r\nScale Fractions\r\nKnown phase index 1 (A) = 50%"),
              std::string::npos);
}

TEST_F(AutoMixtures, SwitchedOffNothingToDoAndFailures) {
    MakeSamples({{1, "0", ""}});
    MakePhases({"A"});
    Prefs().ZTdoQuant = 0;
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes("1\n1\t1\t0\n")), 0);
    EXPECT_EQ(RunLogText(), "Quantitative Analysis not performed as per user settings.\r\n");
    // The tables still cover the sample although the fit was never called, as the absent results
    // file shows.
    EXPECT_EQ(run().quant.samples, 1);
    EXPECT_FALSE(fs::exists(out_ / "QuantitativeResults.dat"));

    Prefs().ZTdoQuant = 1;
    fs::remove(out_ / "TROVlog.txt");
    // Without known phases flagged, the step succeeds and logs nothing, unlike the switched-off
    // case above.
    run().haveKnownPhases = false;
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes("1\n1\t1\t0\n")), 0);
    EXPECT_EQ(RunLogText(), "");
    run().haveKnownPhases = true;

    const char* failure = "Error calculating phases for possible mixtures.";
    // Sample indices start at 1 and only one sample exists, so 0 and 2 both fall outside the
    // tables. Each case must return 1 and log the failure.
    const std::vector<std::pair<const char*, std::string>> broken{
        {"an index 0", "0\n1\t1\t0\n"}, {"a file that does not parse", "1\n1\tx\t0\n"}, {"a sample beyond", "2\n1\t1\t0\n"}};
    for (const auto& [what, results] : broken) {
        fs::remove(out_ / "errorlog.txt");
        EXPECT_EQ(quantifyPossibleMixtures(run(), Writes(results)), 1) << what;
        EXPECT_NE(ErrorLogText().find(std::string("\r\n") + failure + "\r\n"), std::string::npos) << what;
    }
    fs::remove(out_ / "errorlog.txt");
    fs::remove(out_ / "TROVlog.txt");
    // A non-zero status from the fit is reported in both logs but does not fail the step: the
    // return value is still 0. The message says "in possible mixtures", while the failures above
    // say "for possible mixtures".
    EXPECT_EQ(quantifyPossibleMixtures(run(), Writes("1\n1\t1\t0\n", 2)), 0);
    EXPECT_NE(ErrorLogText().find("Error calculating phases in possible mixtures."), std::string::npos);
    EXPECT_NE(RunLogText().find("Error calculating phases in possible mixtures."), std::string::npos);

    // No known phase: one error-log line and no run-log line.
    fs::remove(out_ / "errorlog.txt");
    fs::remove(out_ / "TROVlog.txt");
    MakePhases({});
    EXPECT_EQ(quantifyPossibleMixtures(run(), Writes("1\n")), 1);
    EXPECT_NE(ErrorLogText().find(failure), std::string::npos);
    EXPECT_EQ(RunLogText(), "");
}

TEST_F(AutoMixtures, WeightFractionsFollowTheMassAbsorption) {
    MakeSamples({{1, "0", ""}, {1, "0", ""}});
    // mu* = abscoeff / Density: 10 and 40.
    MakePhases({"A", "B"}, {{{20.0f, 2.0f, 10.0f}}, {{40.0f, 1.0f, 40.0f}}});
    // Sample 1 starts from equal weights: the mean mu* is 0.5 * 10 + 0.5 * 40 = 25, giving 25 / 10
    // * 0.5 = 1.25 and 25 / 40 * 0.5 = 0.3125, which normalise to 0.8 and 0.2. A second pass has
    // mean 16 and gives the same pair.
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes("1\n1\t0.5\t0.01\n2\t0.5\t0.01\n2\n1\t1\t0\n2\t0\t0\n")), 0)
        << ErrorLogText();
    const MixtureArrays& q = run().quant;
    EXPECT_EQ(q.weighted[1], 1);
    // Rounded to three decimals, then divided by the sum before the rounding (singles).
    EXPECT_NEAR(q.Fraction(1, 1), 0.8, 1e-7);
    EXPECT_NEAR(q.Fraction(2, 1), 0.2, 1e-7);
    // One phase: scale fractions only.
    EXPECT_EQ(q.weighted[2], 0);
    const std::string log = RunLogText();
    // The relative error carries over from the scale fractions: 0.01 / 0.5 is 2%, so 80% gets 1.6
    // and 20% gets 0.4.
    EXPECT_NE(log.find("\r\nQuantitative analysis on possible mixture: s1\r\nWeight Fractions\r\n"
                       "Known phase index 1 (A) = 80% \t(Calc. Error = 1.6).\r\n"
                       "Known phase index 2 (B) = 20% \t(Calc. Error = 0.4).\r\n"),
              std::string::npos)
        << log;

    // The same two steps of the weight iteration in numpy.
    if (!HavePythonModule("numpy")) GTEST_SKIP() << "numpy is not installed";
    const fs::path script = Home() / "weights.py", input = Home() / "weights.txt";
    WriteFile(script,
              "import sys, numpy as np\n"
              "s = np.array([0.5, 0.5], dtype=np.float32); r = np.array([10, 40], dtype=np.float32)\n"
              "w = np.full(2, 0.5, dtype=np.float32)\n"
              "for _ in range(2):\n"
              "    mu = np.sum(r * w); w = mu / r * s; w = w / np.sum(w)\n"
              "print(' '.join('%.9f' % v for v in w))\n");
    // The script reads no input, but RunPython is handed a file all the same.
    WriteFile(input, "");
    std::istringstream numpy(RunPython(script, input));
    double w1 = 0, w2 = 0;
    ASSERT_TRUE(numpy >> w1 >> w2);
    // The script prints unrounded weights, so they are rounded to three decimals here to match the
    // stored fractions.
    EXPECT_NEAR(q.Fraction(1, 1), std::round(w1 * 1000) / 1000, 1e-7);
    EXPECT_NEAR(q.Fraction(2, 1), std::round(w2 * 1000) / 1000, 1e-7);
}

TEST_F(AutoMixtures, AbsorptionEntriesThatDisagreeWarnAndKeepScaleFractions) {
    MakeSamples({{1, "0", ""}});
    // An entered 30.0 is 1.5 away from 31.5, about 5%, and is refused; 30.6 is 0.9 away, about 3%,
    // and passes. The second phase agrees exactly in both passes, so the first alone decides.
    for (const auto& [mustar, expected] : std::vector<std::pair<float, std::int16_t>>{{30.0f, -1}, {30.6f, 0}}) {
        SCOPED_TRACE(mustar);
        fs::remove(out_ / "errorlog.txt");
        // 63 / 2 = 31.5 against the entered mu*.
        MakePhases({"A", "B"}, {{{63.0f, 2.0f, mustar}}, {{31.5f, 1.0f, 31.5f}}});
        // GetWtFraction works on fractions already in the tables, so they are set by hand, and
        // anew in each pass because an accepted pass may rewrite them.
        run().quant.Reset(1, 2);
        run().quant.Fraction(0, 1) = 1;
        run().quant.Fraction(1, 1) = 0.6;
        run().quant.Fraction(2, 1) = 0.4;
        EXPECT_EQ(GetWtFraction(run(), 1), expected);
        const bool warned = ErrorLogText().find("Warning: Problem with absorption coefficient entries.") != std::string::npos;
        EXPECT_EQ(warned, expected == -1);
        if (expected == -1) {
            EXPECT_NE(RunLogText().find("Weight fractions will not be calculated for this run."), std::string::npos);
            // Compared exactly: a refusal must leave the stored fraction untouched.
            EXPECT_EQ(run().quant.Fraction(1, 1), 0.6);
        }
    }
    // The box unticked: -1 and nothing said.
    fs::remove(out_ / "errorlog.txt");
    // The phases of the last pass, whose entries agree, are still loaded, so the -1 can only come
    // from the box.
    frmOptionsInstance().chkWT.SetCheck(0);
    EXPECT_EQ(GetWtFraction(run(), 1), -1);
    EXPECT_EQ(ErrorLogText(), "");
}

TEST_F(AutoMixtures, TheLibraryFitsAMeasuredMixture) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const std::vector<std::vector<double>> refs{Resampled("Cu3Au-2.raw"), Resampled("xy_text.txt"),
                                                Resampled("BT86.raw")};
    for (const auto& r : refs) ASSERT_EQ(r.size(), static_cast<std::size_t>(kMixturePoints));
    std::vector<std::unique_ptr<Pattern>> held;
    std::vector<std::pair<std::string, const Pattern*>> phases, samples;
    const char* names[] = {"A.raw", "B.raw", "C.raw"};
    for (std::size_t j = 0; j < refs.size(); ++j) {
        // held owns phases and mixtures alike. It may reallocate as it grows, but that moves only
        // the owning pointers, so the raw pointers in phases and samples stay valid.
        held.push_back(MeasuredPattern(std::vector<float>(refs[j].begin(), refs[j].end()), names[j]));
        // With a density of 1, abscoeff / Density equals the entered mu* of 50, so the entries
        // agree. Equal mu* for all phases also makes weight fractions equal to scale fractions, so
        // 0.75 and 0.25 are the right answer either way.
        for (const char* item : {"cell_vol", "form_mass", "abscoeff", "mustar"}) held.back()->item(item, Variant::R4(50.0f));
        held.back()->item("Density", Variant::R4(1.0f));
        phases.emplace_back(names[j], held.back().get());
    }
    // The fixed seed keeps the noise repeatable, and the two mixtures draw on one generator in
    // turn, so their noise differs.
    std::mt19937 random(52);
    for (int k = 1; k <= 2; ++k) {
        const std::string name = "mix" + std::to_string(k) + ".raw";
        held.push_back(MeasuredPattern(NoisyMixture(refs, {0.75, 0.25, 0.0}, random), name));
        held.back()->item("possMixture", Variant::I2(1));
        held.back()->item("nearestKnownPhase", Variant::Str(BStr("0")));
        samples.emplace_back(name, held.back().get());
    }
    Phases(phases);
    Samples(samples);
    for (const std::int16_t regression : {0, 1}) {
        SCOPED_TRACE(regression);
        Prefs().ZTuseQuantRegression = regression;
        // No fit is passed, so the default one runs, once for each regression setting on the same
        // samples.
        ASSERT_EQ(quantifyPossibleMixtures(run()), 0) << ErrorLogText();
        for (int s = 1; s <= 2; ++s) {
            EXPECT_NEAR(run().quant.Fraction(1, s), 0.75, 0.02) << s;
            EXPECT_NEAR(run().quant.Fraction(2, s), 0.25, 0.02) << s;
            EXPECT_NEAR(run().quant.Fraction(3, s), 0.0, 0.02) << s;
        }
        EXPECT_TRUE(fs::exists(out_ / "QuantitativeResults.dat"));
    }
}

// Gives the pie tests a suite name of their own with the same helpers.
class AutoPie : public AutoMixtures {};

TEST_F(AutoPie, TheKeyLineTheGroupsAndAQuantifiedMixtureUnderADecimalComma) {
    SetSystemDecimalSeparator(",");
    // 1 crystalline phase 2; 2 non-crystalline near phase 1; 3 a possible mixture left
    // unquantified; 4 no match; 5 phase 2; 6 verdict not a number; 7 phases 1 and 3.
    MakeSamples({{0, "2", "1"}, {0, "1", "0"}, {1, "0", "1"}, {0, "-99", ""}, {0, "2", "1"}, {0, "n/a", ""},
                 {1, "0", "1"}});
    MakePhases({"Quartz.raw", "Calcite (low).raw", "Dolomite.raw"});
    run().quant.Reset(7, 3);
    // Only sample 7 gets the flag in slot 0. Sample 3 is marked as a possible mixture too, but its
    // flag stays 0, so the pie step must not look for fractions there.
    run().quant.Fraction(0, 7) = 1;
    run().quant.fractionCount[7] = 2;
    run().quant.Fraction(1, 7) = 0.25;
    run().quant.Fraction(3, 7) = 0.75;
    ASSERT_EQ(writePieData(run()), 0);
    // With three known phases, index 4 is "Other" and 5 is "Amorph.". Sample 2 goes to 5 although
    // its nearest phase is 1, because it is not crystalline. Samples 3, 4 and 6 go to 4. Fractions
    // keep their decimal point whatever the system separator.
    EXPECT_EQ(Pie(),
              // The one label cleaning of pie keys also cuts the extension.
              "KEYTABLE  Quartz Calcitelow Dolomite Other Amorph.\r\n"
              "P1 1\t2 1.0\r\n"
              "P2 1\t5 1.0\r\n"
              "P3 1\t4 1.0\r\n"
              "P4 1\t4 1.0\r\n"
              "P5 1\t2 1.0\r\n"
              "P6 1\t4 1.0\r\n"
              "P7 2\t 1 0.2500 3 0.7500\r\n");
}

TEST_F(AutoPie, NoKnownPhaseWritesNothingAndALongKeyStaysWhole) {
    MakeSamples({{0, "1", ""}});
    MakePhases({});
    ASSERT_EQ(writePieData(run()), 0);
    EXPECT_FALSE(fs::exists(out_ / "pie.dat"));

    std::vector<std::string> names;
    // Thirty names of 26 or 27 characters make a key line of over 800 characters. Finding the last
    // name right before "Other" shows that the line was not cut.
    for (int j = 0; j < 30; ++j) names.push_back("a_rather_long_phase_name_" + std::to_string(j));
    MakePhases(names);
    ASSERT_EQ(writePieData(run()), 0);
    const std::string pie = Pie();
    EXPECT_NE(pie.find("a_rather_long_phase_name_29 Other Amorph.\r\n"), std::string::npos);
    // This sample has no "crystalline" item and still counts as phase 1, not as "Amorph.".
    EXPECT_NE(pie.find("P1 1\t1 1.0\r\n"), std::string::npos);
}

TEST_F(AutoPie, AWeightFractionRoundedToNothingIsNoPair) {
    MakeSamples({{1, "0", "1"}});
    // mu* 1 and 5000: the second phase's weight fraction rounds to 0.000.
    MakePhases({"A", "B"}, {{{1.0f, 1.0f, 1.0f}}, {{5000.0f, 1.0f, 5000.0f}}});
    // The weights settle near 0.9998 and 0.0002, which round to 1.000 and 0.000.
    ASSERT_EQ(quantifyPossibleMixtures(run(), Writes("1\n1\t0.5\t0.01\n2\t0.5\t0.01\n")), 0) << ErrorLogText();
    EXPECT_EQ(run().quant.weighted[1], 1);
    // The count still includes the phase that rounded to zero, so the pie step cannot take its
    // number of pairs from here; it has to leave out zero fractions, which gives the single pair
    // below.
    EXPECT_EQ(run().quant.fractionCount[1], 2);
    ASSERT_EQ(writePieData(run()), 0);
    EXPECT_EQ(Pie(), "KEYTABLE  A B Other Amorph.\r\nP1 1\t 1 1.0000\r\n");
}

}  // namespace
}  // namespace trov::app::test
