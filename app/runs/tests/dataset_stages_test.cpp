/*
 * Runs the mixture analysis and the comparison with known phases over small databases built on
 * disk, and checks what they leave behind. A typical test makes sample and reference records,
 * hands CheckForMixtures an input whose fit step writes a canned result text, and then reads back
 * the stored items, the pie data and the logs. The fixture holds the paths its helpers share, so a
 * database has to be made before the stage that opens it. The derived fixture puts the same paths
 * into the run values and calls the stages that take a RunContext, where a set is counted from
 * zero but logged from one.
 */
#include "app/runs/dataset_stages.h"

#include <array>
#include <fstream>
#include <sstream>

#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/options/current_options.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// A file that does not exist reads as an empty text, so a check that some line is absent also
// holds when the log was not written at all. Binary mode keeps the carriage returns that the exact
// comparisons spell out.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DatasetStagesTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        folder_ = Folder("set1");
        LogInto(folder_);
        // These are paths and no more: neither database exists until MakeSamples or MakeReferences
        // runs, which lets a test leave one out on purpose.
        samples_ = (folder_ / "samples.par").string();
        references_ = (folder_ / "refs.par").string();
    }
    // Records named "s1".. (or all by one name) with the given "possMixture" and
    // "nearestKnownPhase".
    void MakeSamples(const std::vector<std::pair<int, std::string>>& items, const std::string& sharedName = {}) {
        DataArchive db;
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // and its later checks fail as well.
        ASSERT_EQ(db.NewFile(samples_), 0);
        int i = 0;
        for (const auto& [flag, verdict] : items) {
            Pattern p;
            // The counter moves only when no shared name is given: three items become s1, s2 and
            // s3, with file names s1.raw and so on. A shared name is used as it stands, so
            // "same.raw" gives the file name "same.raw.raw".
            const std::string name = sharedName.empty() ? "s" + std::to_string(++i) : sharedName;
            p.fileName(name + ".raw");
            p.item("possMixture", Variant::I2(static_cast<std::int16_t>(flag)));
            p.item("nearestKnownPhase", Variant::Str(BStr(verdict)));
            ASSERT_EQ(db.AddPattern(p, name), 0);
        }
    }
    // Records named as given; with absorption items (abscoeff, Density, mustar) when listed.
    void MakeReferences(const std::vector<std::string>& names,
                        const std::vector<std::array<float, 3>>& absorption = {}) {
        DataArchive db;
        ASSERT_EQ(db.NewFile(references_), 0);
        for (std::size_t j = 0; j < names.size(); ++j) {
            Pattern p;
            p.fileName(names[j] + ".raw");
            // The absorption list may be shorter than the names; records past its end get none of
            // these five items.
            if (j < absorption.size()) {
                p.item("cell_vol", Variant::R4(100.0f));
                p.item("form_mass", Variant::R4(58.4f));
                p.item("abscoeff", Variant::R4(absorption[j][0]));
                p.item("Density", Variant::R4(absorption[j][1]));
                p.item("mustar", Variant::R4(absorption[j][2]));
            }
            ASSERT_EQ(db.AddPattern(p, names[j]), 0);
        }
    }
    MixtureRunInput Input(const std::string& results) {
        MixtureRunInput in;
        in.outputFolder = folder_.string();
        in.sampleDatabase = samples_;
        in.referenceDatabase = references_;
        // The text is captured by value because the lambda outlives the parameter: where the input
        // is kept in a variable, the string made from the literal is gone before the fit is
        // called.
        in.fit = [results](DataArchive&, DataArchive&, const std::string& file) {
            // The stream is a temporary, so it is flushed and closed at the end of this statement
            // and the caller finds a complete file when the fit returns.
            std::ofstream(file, std::ios::binary) << results;
            return 0;
        };
        return in;
    }
    // Opens the database anew on each call, so it shows what was stored on disk and not what a
    // stage held in memory. Records count from 1. An absent record or item gives "<missing>",
    // which keeps it apart from an item that holds an empty text. The check is an EXPECT because
    // an ASSERT cannot return from a function with a value.
    std::string SampleItem(int i, const char* name) {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(samples_, false), 0);
        auto p = db.GetPattern(i);
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }

    fs::path folder_;
    std::string samples_, references_;
};

TEST_F(DatasetStagesTest, FractionsStoredAndPieWritten) {
    MakeSamples({{1, "0"}, {1, "0"}, {0, "2"}});
    MakeReferences({"A", "B"});
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(Input("1\n1\t1.2\t0\n2\t0.8\t0\n"), Prefs(), arrays), 0);
    EXPECT_EQ(SampleItem(1, "componentFractions"), "0.6;0.4;");
    EXPECT_EQ(SampleItem(1, "possMixture"), "1");
    // Marked, but the fit wrote no block.
    EXPECT_EQ(SampleItem(2, "possMixture"), "0");
    // The item is there but empty, unlike a record whose fractions were not stored at all.
    EXPECT_EQ(SampleItem(2, "componentFractions"), "");
    // Each line gives the sample, its number of slices and then pairs of key position and share.
    // The key positions are A = 1, B = 2, Other = 3: sample 2 lost its mark and falls to Other,
    // while sample 3 was not marked and takes phase 2 from its "nearestKnownPhase".
    EXPECT_EQ(ReadAll(folder_ / "pie.dat"),
              "KEYTABLE  A B Other Amorph.\r\n"
              "P1 2\t 1 0.6 2 0.4\r\n"
              "P2 1\t3 1.0\r\n"
              "P3 1\t2 1.0\r\n");
    const std::string log = ReadAll(RunLogFile());
    EXPECT_NE(log.find("Quantitative Analysis starting..."), std::string::npos);
    EXPECT_NE(log.find("Known phase index 1 (A) = 60% \t(Calc. Error = 0)."), std::string::npos);
}

TEST_F(DatasetStagesTest, OneSurvivorAndAllDroppedLogExactly) {
    MakeSamples({{1, "0"}, {1, "0"}});
    MakeReferences({"A", "B", "C"});
    MixtureArrays arrays;
    // The block for sample 2 comes first, yet sample 1 is logged first, so the order of blocks
    // does not matter. In sample 1 the 0.03 is under 5% and drops out, and the remaining 0.97 is
    // scaled up to 1. In sample 2 an error of 0.9 on a scale of 0.5 is 180%, over the 100% limit,
    // so both phases drop out.
    ASSERT_EQ(CheckForMixtures(Input("2\n1\t0.5\t0.9\n2\t0.5\t0.9\n3\t0\t0\n"
                                     "1\n1\t0.97\t0\n2\t0.03\t0\n3\t0\t0\n"),
                               Prefs(), arrays),
              0);
    EXPECT_EQ(ReadAll(RunLogFile()),
              "Quantitative Analysis starting...\r\n"
              "Returning a maximum of 6 phases per mixture; only phases over 5%, or with raw max. errors below 100% "
              "considered.\r\n"
              "Quantitative analysis on possible mixture: s1\r\n"
              "Scale Fractions\r\n"
              "Known phase index 1 (A) = 100% \t(Calc. Error = 0).\r\n"
              "No results above minimum cut-off levels.\r\n");
    EXPECT_EQ(SampleItem(1, "componentFractions"), "1;0;0;");
    EXPECT_EQ(SampleItem(1, "possMixture"), "1");
    EXPECT_EQ(SampleItem(2, "possMixture"), "0");
    // With all phases dropped the mark is cleared but no fractions are stored, and the pie line
    // puts the sample under Other, position 4 behind three phases.
    EXPECT_EQ(SampleItem(2, "componentFractions"), "<missing>");
    EXPECT_EQ(ReadAll(folder_ / "pie.dat"), "KEYTABLE  A B C Other Amorph.\r\nP1 1\t 1 1\r\nP2 1\t4 1.0\r\n");
}

// Three records with one name show that results are stored by position: a lookup by name could not
// tell the first from the second, whose fractions are opposite.
TEST_F(DatasetStagesTest, RecordsSharingANameKeepTheirOwnItems) {
    MakeSamples({{1, "0"}, {1, "0"}, {1, "0"}}, "same.raw");
    MakeReferences({"A", "B"});
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(Input("1\n1\t1\t0\n2\t0\t0\n2\n1\t0\t0\n2\t1\t0\n"), Prefs(), arrays), 0);
    EXPECT_EQ(SampleItem(1, "componentFractions"), "1;0;");
    EXPECT_EQ(SampleItem(2, "componentFractions"), "0;1;");
    EXPECT_EQ(SampleItem(3, "possMixture"), "0");
    EXPECT_EQ(SampleItem(3, "componentFractions"), "");
    DataArchive db;
    ASSERT_EQ(db.OpenFile(samples_, false), 0);
    // Rewriting a record has to replace it in place, so neither the count nor the names may
    // change.
    ASSERT_EQ(db.count(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(db.itemName(i), "same.raw");
}

TEST_F(DatasetStagesTest, WeightFractionsOfTwoPhases) {
    MakeSamples({{1, "0"}});
    // For both phases mustar equals abscoeff divided by Density: 50 / 1 = 50 and 200 / 2 = 100.
    // That agreement is what lets the weight step run. The scales stand 3 to 1, and the second
    // phase then counts half as much, so the weights stand 6 to 1: 6/7 is 85.7% and 1/7 is 14.3%.
    MakeReferences({"A", "B"}, {{50.0f, 1.0f, 50.0f}, {200.0f, 2.0f, 100.0f}});
    MixtureRunInput in = Input("1\n1\t0.75\t0\n2\t0.25\t0\n");
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    EXPECT_NE(ReadAll(RunLogFile()).find("Quantitative analysis on possible mixture: s1\r\nWeight Fractions\r\n"
                                         "Known phase index 1 (A) = 85.7% \t(Calc. Error = 0).\r\n"
                                         "Known phase index 2 (B) = 14.3% \t(Calc. Error = 0).\r\n"),
              std::string::npos)
        << ReadAll(RunLogFile());
    // The rounded weight fractions over their sum before rounding, in fifteen digits.
    const std::string fractions = SampleItem(1, "componentFractions");
    const auto cut = fractions.find(';');
    ASSERT_NE(cut, std::string::npos) << fractions;
    EXPECT_NEAR(std::stod(fractions.substr(0, cut)), 0.857, 1e-6) << fractions;
    EXPECT_NEAR(std::stod(fractions.substr(cut + 1)), 0.143, 1e-6) << fractions;
}

TEST_F(DatasetStagesTest, AbsorptionMismatchWarnsInBothLogsAndKeepsScaleFractions) {
    MakeSamples({{1, "0"}});
    // The second phase breaks the relation: 200 / 2 is 100, but its mustar says 101.5. One such
    // reference stops the weight step for the run, and the scale fractions 0.75 and 0.25 are
    // stored instead.
    MakeReferences({"A", "B"}, {{50.0f, 1.0f, 50.0f}, {200.0f, 2.0f, 101.5f}});
    MixtureRunInput in = Input("1\n1\t0.75\t0\n2\t0.25\t0\n");
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    const std::string warning =
        "Warning: Problem with absorption coefficient entries. Please re-enter the required information in the "
        "Pattern Editor for each reference.\r\nWeight fractions will not be calculated for this run.\r\n";
    const std::string log = ReadAll(RunLogFile());
    EXPECT_NE(log.find("Known phase index 2 (B) = 25% \t(Calc. Error = 0).\r\n" + warning), std::string::npos) << log;
    EXPECT_EQ(log.find("Weight Fractions"), std::string::npos);
    // The error log stamps each entry with the time.
    const std::string errors = ReadAll(ErrorLogFile());
    // Without this check a shorter log would make the subtraction below wrap around, and substr
    // would throw instead of reporting a failed test.
    ASSERT_GE(errors.size(), warning.size());
    EXPECT_EQ(errors.substr(errors.size() - warning.size()), warning);
    // The first and the last match being the same means that the warning was written exactly once.
    EXPECT_EQ(errors.find("Warning"), errors.rfind("Warning"));
    EXPECT_EQ(SampleItem(1, "componentFractions"), "0.75;0.25;");
    // The box unticked: no weight step, so no warning.
    fs::remove(RunLogFile());
    fs::remove(ErrorLogFile());
    in.chkWT = 0;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    EXPECT_EQ(ReadAll(RunLogFile()).find("Warning"), std::string::npos);
    EXPECT_FALSE(fs::exists(ErrorLogFile()));
}

TEST_F(DatasetStagesTest, DatabaseErrorGoesThroughThePrompter) {
    const auto report = DatabaseErrorThroughPrompter(window_);
    report("Database error: please reload all patterns.");
    ASSERT_EQ(prompter_->messages(), (std::vector<std::string>{"Database error: please reload all patterns."}));
    EXPECT_EQ(prompter_->asked().front().message.style, MsgStyle::OKOnly);
    // The report also switches the busy state off, once, so the window does not stay busy after
    // the error.
    EXPECT_EQ(window_.busyChanges, (std::vector<bool>{false}));
}

// The driver's stages for one set read their values from the run.
class KnownPhaseStagesTest : public DatasetStagesTest {
protected:
    void SetUp() override {
        DatasetStagesTest::SetUp();
        UnloadOptions();
        // Index 1 is the second set, which is why the messages below speak of set 2. These values
        // together let RunKnownPhaseStages go ahead; the tests spoil one at a time to see it
        // refuse.
        run_.sourceKind[1] = "DATABASE";
        run_.dataSetUsed[1] = 1;
        run_.useKnownPhases[1] = 1;
        run_.dataTypeName[1] = "Raman";
        run_.dataTypeLabel[1] = "Raman";
        run_.sampleDatabase[1] = samples_;
        run_.referenceDatabase[1] = references_;
        run_.combinationFolder[1] = folder_.string() + "/";
    }
    void TearDown() override {
        UnloadOptions();
        DatasetStagesTest::TearDown();
    }
};

TEST_F(KnownPhaseStagesTest, FailuresAreReportedAndDropTheSet) {
    RunContext context = Context();
    run_.sampleDatabase[1] = (folder_ / "none.par").string();
    MakeReferences({"A"});
    MixtureArrays arrays;
    // True means that the stages were started, not that they succeeded; the failure shows in the
    // set being dropped and in the logs.
    ASSERT_TRUE(RunKnownPhaseStages(context, 1, arrays));
    EXPECT_EQ(run_.dataSetUsed[1], 0);
    const std::string compare = "Problems occurred when trying to compare data to known phases for set 2 (Raman).\r\n\r\n";
    const std::string quant = "Problems occurred when attempting quantitative analysis for set 2 (Raman).\r\n\r\n";
    const std::string errors = ReadAll(ErrorLogFile());
    // A sample database that does not open fails the comparison; the mixture analysis counts it
    // as empty and has nothing to fail on.
    EXPECT_NE(errors.find(compare), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Error calculating phases for possible mixtures."), std::string::npos) << errors;
    EXPECT_EQ(errors.find(quant), std::string::npos) << errors;
    // An exact match: the run log holds the one message, so the mixture analysis after the failed
    // comparison added no line of its own.
    EXPECT_EQ(ReadAll(RunLogFile()), compare);
}

TEST_F(KnownPhaseStagesTest, OnlyUsedSetsWithKnownPhasesFromFilesOrDatabases) {
    // The context is taken once, before the values change, and still has to follow every later
    // change to run_.
    RunContext context = Context();
    MakeSamples({{0, ""}});
    MakeReferences({"A"});
    MixtureArrays arrays;
    for (const char* kind : {"MATRIX", "NUMERIC"}) {
        run_.sourceKind[1] = kind;
        EXPECT_FALSE(RunKnownPhaseStages(context, 1, arrays));
    }
    run_.sourceKind[1] = "FILES";
    run_.useKnownPhases[1] = 0;
    EXPECT_FALSE(RunKnownPhaseStages(context, 1, arrays));
    // Put back so that the next refusal can come from dataSetUsed alone.
    run_.useKnownPhases[1] = 1;
    run_.dataSetUsed[1] = 0;
    EXPECT_FALSE(RunKnownPhaseStages(context, 1, arrays));
    // No log file at all shows that a refused set ends before either stage writes its first line.
    EXPECT_FALSE(fs::exists(RunLogFile()));
}

TEST_F(KnownPhaseStagesTest, RunValuesReachTheStages) {
    RunContext context = Context();
    MakeSamples({{0, "1"}});
    MakeReferences({"A"});
    // Set after the context was made, so the switch has to be read when the stage runs.
    values_.saltScreen = true;
    ASSERT_EQ(matchKnownPhases(context, 1), 0);
    // Raman's cut-off from the label; the empty sample matches nothing.
    EXPECT_NE(ReadAll(RunLogFile()).find("dataset \t2\r\nRank value similarity cut-off level is: 0.9"),
              std::string::npos);
    // The sample was made with "1" here, so the "0" proves that the comparison overwrote the old
    // verdict. The mixture analysis reads this item, hence the order of the two calls.
    EXPECT_EQ(SampleItem(1, "nearestKnownPhase"), "0");
    MixtureArrays arrays;
    ASSERT_EQ(checkForMixtures(context, 1, arrays), 0);
    EXPECT_EQ(arrays.samples, 1);
    EXPECT_EQ(arrays.phases, 1);
    // The salt screen's count reached the log; the pie file lies in the set's folder.
    EXPECT_NE(ReadAll(RunLogFile()).find("samples were flagged as similar to starting materials (Salt Screen Mode)."),
              std::string::npos);
    EXPECT_TRUE(fs::exists(folder_ / "pie.dat"));
    EXPECT_TRUE(fs::exists(folder_ / "QuantitativeResults.dat"));
}

TEST_F(DatasetStagesTest, FailuresReturnOneWithTheErrorLine) {
    MakeSamples({{1, "0"}, {1, "0"}});
    MakeReferences({"A", "B"});
    // A field that is no number, and a phase the fit left at 0 with an error (its error cannot
    // be normalised): sample 1 is rewritten before sample 2 fails.
    for (const std::string results : {"1\n1\tx\t0\n", "1\n1\t0.5\t0\n2\t0.5\t0\n2\n1\t0\t0.1\n2\t1\t0\n"}) {
        // Each pass needs an empty error log, or the line left by the first text would satisfy the
        // check for the second.
        fs::remove(ErrorLogFile());
        MixtureArrays arrays;
        EXPECT_EQ(CheckForMixtures(Input(results), Prefs(), arrays), 1) << results;
        EXPECT_NE(ReadAll(ErrorLogFile()).find("Error calculating phases for possible mixtures."), std::string::npos);
    }
    // The second text splits sample 1 evenly. Its fractions stay stored although the run returned
    // 1: a failure does not undo the records already rewritten.
    EXPECT_EQ(SampleItem(1, "componentFractions"), "0.5;0.5;");
    // The pie data needs all samples, so a run that fails on one of them leaves no file.
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
}

TEST_F(DatasetStagesTest, AnIndexBelowOneEndsWithZeroAtOnce) {
    MakeSamples({{1, "0"}, {1, "0"}});
    MakeReferences({"A"});
    MixtureArrays arrays;
    // The first block is well formed and would give sample 1 a fraction of 1. It is still not
    // stored, because the index 0 of the second block ends the run before any record is rewritten.
    EXPECT_EQ(CheckForMixtures(Input("1\n1\t1\t0\n0\n1\t1\t0\n"), Prefs(), arrays), 0);
    // Nothing after the reading: no item, no log line, no pie data.
    EXPECT_EQ(SampleItem(1, "componentFractions"), "<missing>");
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
    const std::string log = ReadAll(RunLogFile());
    EXPECT_EQ(log.find("Quantitative analysis on possible mixture"), std::string::npos);
    EXPECT_EQ(ReadAll(ErrorLogFile()).find("Error calculating phases"), std::string::npos);
}

TEST_F(DatasetStagesTest, ASampleDatabaseThatDoesNotOpenHasNoRecords) {
    MakeReferences({"A"});
    MixtureRunInput missing = Input("1\n1\t1\t0\n");
    missing.sampleDatabase = (folder_ / "none.par").string();
    MixtureArrays arrays;
    EXPECT_EQ(CheckForMixtures(missing, Prefs(), arrays), 0);
    EXPECT_EQ(arrays.samples, 0);
    EXPECT_EQ(arrays.phases, 1);
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
    EXPECT_EQ(ReadAll(ErrorLogFile()).find("Error calculating phases"), std::string::npos);
    // The references still must open and hold records.
    missing.referenceDatabase = (folder_ / "none either.par").string();
    // Here neither database opens, and the result turns from 0 to 1 on account of the references.
    EXPECT_EQ(CheckForMixtures(missing, Prefs(), arrays), 1);
}

TEST_F(DatasetStagesTest, SwitchedOffLogsOnly) {
    MakeSamples({{1, "0"}});
    MakeReferences({"A"});
    Prefs().ZTdoQuant = 0;
    MixtureArrays arrays;
    EXPECT_EQ(CheckForMixtures(Input("1\n1\t1\t0\n"), Prefs(), arrays), 0);
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
    EXPECT_NE(ReadAll(RunLogFile()).find("Quantitative Analysis not performed as per user settings."),
              std::string::npos);
    // The counts are filled in even when the analysis is switched off, so a caller can rely on
    // them after a result of 0.
    EXPECT_EQ(arrays.samples, 1);
}

// Neither sample is marked as a mixture and each names a reference as its nearest phase, so both
// count as similar. With none left over, the flags file must come out byte for byte as it went in.
TEST_F(DatasetStagesTest, SaltScreenAllLikeStartingMaterialsKeepsTheFlagsFile) {
    MakeSamples({{0, "1"}, {0, "2"}});
    MakeReferences({"A", "B"});
    std::ofstream(folder_ / "amorphous.dat", std::ios::binary) << "1\r\n2\r\n";
    MixtureRunInput in = Input("");
    in.saltScreen = true;
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    EXPECT_EQ(ReadAll(folder_ / "amorphous.dat"), "1\r\n2\r\n");
    EXPECT_NE(ReadAll(RunLogFile()).find("2 samples were flagged as similar to starting materials (Salt Screen Mode)."),
              std::string::npos);
}

TEST_F(DatasetStagesTest, SaltScreenNoneLikeRewritesTheFlagsFile) {
    MakeSamples({{0, "-99"}});
    MakeReferences({"A"});
    // Two old lines for a single sample: the file has to be written anew with one line per sample,
    // since changing lines in place would leave the second one behind.
    std::ofstream(folder_ / "amorphous.dat", std::ios::binary) << "1\r\n1\r\n";
    MixtureRunInput in = Input("");
    in.saltScreen = true;
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    EXPECT_EQ(ReadAll(folder_ / "amorphous.dat"), "0\r\n");
}

TEST_F(DatasetStagesTest, KnownPhasesWithoutReferencesAreAllPossibleMixtures) {
    // Both items start out different from what is expected below, so the values found there must
    // come from the comparison.
    MakeSamples({{0, ""}, {0, ""}});
    MakeReferences({});
    ASSERT_EQ(MatchKnownPhases(samples_, references_, "PXRD", 0, Prefs()), 0);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(SampleItem(i, "nearestKnownPhase"), "0");
        EXPECT_EQ(SampleItem(i, "possMixture"), "1");
    }
    const std::string log = ReadAll(RunLogFile());
    EXPECT_NE(log.find("Comparing imported patterns to known phases for dataset \t1\r\nRank value similarity cut-off "
                       "level is: 0.78"),
              std::string::npos);
    // An empty reference database is accepted, but a sample database that does not open is an
    // error.
    EXPECT_EQ(MatchKnownPhases((folder_ / "none.par").string(), references_, "PXRD", 0, Prefs()), 1);
}

}  // namespace
}  // namespace trov::app::test
