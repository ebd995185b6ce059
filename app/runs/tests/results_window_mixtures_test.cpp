// The known-phase screening and the mixture analysis under the results window's rules, and the
// rows the mixtures review reads back from the library's results file.
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/options/current_options.h"
#include "app/runs/dataset_stages.h"
#include "app/runs/mixture_rows.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// Drives the mixture check, the known-phase matching, the pie text and the review rows over small
// archives built for each test, and compares the files and records they leave. The fixture sets
// paths and logs; MakeSamples and MakeReferences must write the two archives before the code under
// test opens them. Input supplies a fit that writes a prepared results text in place of the
// library, so the path runs from that text through CheckForMixtures to pie.dat, the logs and the
// sample records, which Item reads back from disk. One test takes its expected verdicts from
// scipy, computed on the same counts that the archives hold.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An unset field means that MakeSamples writes no such item, which is a different case from an
// item holding "0" or an empty text.
struct Sample {
    std::optional<int> possMixture;
    std::optional<std::string> nearest;
    std::optional<int> crystalline;
};

// K = 3 known phases and nine samples: 1 a mixture, 2 a mixture whose phases all go, 3 flagged
// without a block, 4 cleared by an override but analysed (one phase with an error above twice
// its fraction), 5 far from all (-99), 6 without a verdict, 7 non-crystalline and analysed,
// 8 non-crystalline and matched, 9 matched phase 2.
const std::vector<Sample> kSamples = {
    {1, "0", 1}, {1, "0", 1}, {1, "0", {}}, {0, "-1", 1}, {0, "-99", 1},
    {0, {}, 1},  {1, "0", 0}, {0, "2", 0},  {0, "2", 1},
};

// One block per analysed sample: a line with its number from 1, then K lines of phase number,
// fraction and error, parted by tabs. The errors are shares as the fractions are, so 0.01 is
// logged as 1%. Samples 3, 5, 6, 8 and 9 have no block, and sample 3 is the flagged one among
// them.
const char* const kResults =
    "1\n1\t0.6\t0.01\n2\t0.3\t0.01\n3\t0.1\t0.01\n"
    "2\n1\t0.5\t5\n2\t0.3\t5\n3\t0.2\t5\n"
    "4\n1\t0.7\t0\n2\t0.2\t0\n3\t0.1\t0.5\n"
    "7\n1\t0.5\t0\n2\t0.5\t0\n3\t0\t0\n";

// Keeps the paths that the helpers and tests share. The archives are opened anew by each helper,
// so what a test reads back has been through the file.
class ResultsWindowMixturesTest : public RunsTest {
protected:
    // The two archive names are plain paths at this point; no archive exists until a test calls
    // MakeSamples or MakeReferences, and a test may leave one out, as the review rows test does.
    void SetUp() override {
        RunsTest::SetUp();
        folder_ = Folder("set1");
        LogInto(folder_);
        samples_ = (folder_ / "samples.par").string();
        references_ = (folder_ / "refs.par").string();
    }
    // Records are named s1.raw, s2.raw and so on in the order of the list, so entry i of the list
    // is sample i + 1 in the results text, in pie.dat and in Item. A failed ASSERT leaves this
    // helper, not the test that called it.
    void MakeSamples(const std::vector<Sample>& items) {
        DataArchive db;
        ASSERT_EQ(db.NewFile(samples_), 0);
        int i = 0;
        for (const Sample& s : items) {
            Pattern p;
            const std::string name = "s" + std::to_string(++i) + ".raw";
            p.fileName("/data/" + name);
            if (s.possMixture) p.item("possMixture", Variant::I2(static_cast<std::int16_t>(*s.possMixture)));
            if (s.nearest) p.item("nearestKnownPhase", Variant::Str(BStr(*s.nearest)));
            if (s.crystalline) p.item("crystalline", Variant::I2(static_cast<std::int16_t>(*s.crystalline)));
            ASSERT_EQ(db.AddPattern(p, name), 0);
        }
    }
    // Records RefA.. whose files are alpha.raw..; a phase without a file is named by its
    // chemical name.
    void MakeReferences(int count = 3) {
        // The count must lie between 0 and 3, the length of the list of files; 0 leaves a valid
        // archive without phases. File names and record names differ on purpose here: the pie key
        // shows alpha, taken from the file, while the run log shows RefA, the record's name.
        DataArchive db;
        ASSERT_EQ(db.NewFile(references_), 0);
        const char* files[] = {"/k/alpha.raw", "/k/beta.raw", "/k/gamma.raw"};
        for (int j = 0; j < count; ++j) {
            Pattern p;
            p.fileName(files[j]);
            ASSERT_EQ(db.AddPattern(p, std::string("Ref") + static_cast<char>('A' + j)), 0);
        }
    }
    // Sets the results window's rules; a test of the data set's rules turns that one field off
    // afterwards. A nonzero fitResult plays a library that fails.
    MixtureRunInput Input(const std::string& results, std::int32_t fitResult = 0) {
        MixtureRunInput in;
        in.outputFolder = folder_.string();
        in.sampleDatabase = samples_;
        in.referenceDatabase = references_;
        in.resultsWindow = true;
        // Both values are captured by copy, as the callers pass a literal that becomes a temporary
        // string: a captured reference would dangle by the time the check calls the fit.
        in.fit = [results, fitResult](DataArchive&, DataArchive&, const std::string& file) {
            // The unnamed stream is closed at the end of this statement, so the text is on disk
            // before the fit returns. On failure no file is made.
            if (fitResult == 0) std::ofstream(file, std::ios::binary) << results;
            return fitResult;
        };
        return in;
    }
    // Takes the sample's number from 1. The text "<missing>" keeps an absent item apart from an
    // empty one: after the same run sample 3 has empty fractions and sample 4 has none.
    std::string Item(int i, const char* name) {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(samples_, false), 0);
        auto p = db.GetPattern(i);
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }
    // ReadAll gives an empty text for a file that does not exist, so comparing with "" holds
    // whether the log is absent or empty.
    std::string ErrorLog() { return ReadAll(ErrorLogFile()); }

    fs::path folder_;
    std::string samples_, references_;
};

// The expected fraction texts of samples 1 and 7 are given beside the separator they were written
// with.
struct SeparatorCase {
    char separator;
    const char* fractions1;
    const char* fractions7;
};

// Joins the shared fixture with a parameter, so the one test body runs for both separators.
class ResultsWindowPieTest : public ResultsWindowMixturesTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(ResultsWindowPieTest, PieFileFractionsAndLogByteForByte) {
    const SeparatorCase c = GetParam();
    MakeSamples(kSamples);
    MakeReferences();
    MixtureRunInput in = Input(kResults);
    in.separator = c.separator;
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    const std::string sep(1, c.separator);
    // Slices 1 to 3 are the phases, 4 is Other and 5 is Amorph. Sample 2 lost its phases and falls
    // to Other; 7 and 8 are non-crystalline and go to 5, though 7 has fractions and 8 has a match;
    // 9 takes its matched phase. The fractions keep the point under both separators, unlike the
    // record items below.
    EXPECT_EQ(ReadAll(folder_ / "pie.dat"),
              "KEYTABLE  alpha beta gamma Other Amorph.\r\n"
              "P1 3\t 1 0.6 2 0.3 3 0.1\r\n"
              "P2 1\t4 1.0\r\n"
              "P3 1\t4 1.0\r\n"
              "P4 3\t 1 0.7 2 0.2 3 0.1\r\n"
              "P5 1\t4 1.0\r\n"
              "P6 1\t4 1.0\r\n"
              "P7 1\t5 1.0\r\n"
              "P8 1\t5 1.0\r\n"
              "P9 1\t2 1.0\r\n");
    EXPECT_EQ(Item(1, "componentFractions"), c.fractions1);
    EXPECT_EQ(Item(1, "possMixture"), "1");
    // Every phase dropped: flagged still, with K zeros.
    EXPECT_EQ(Item(2, "componentFractions"), "0;0;0;");
    // Losing the phases and having no block end differently: sample 2 keeps its flag with zeros,
    // whereas sample 3 below loses its flag and gets an empty text.
    EXPECT_EQ(Item(2, "possMixture"), "1");
    // Flagged without a block.
    EXPECT_EQ(Item(3, "possMixture"), "0");
    EXPECT_EQ(Item(3, "componentFractions"), "");
    // Cleared by an override: logged, record as it was.
    EXPECT_EQ(Item(4, "possMixture"), "0");
    EXPECT_EQ(Item(4, "componentFractions"), "<missing>");
    EXPECT_EQ(Item(4, "nearestKnownPhase"), "-1");
    // The fractions are recorded although the pie shows this sample as one Amorph slice. The phase
    // with fraction 0 keeps its place in the text but has no line in the log.
    EXPECT_EQ(Item(7, "componentFractions"), c.fractions7);
    // The blocks are logged in the file's order. Sample 2 leaves just the line on cut-off levels
    // between s1 and s4, without its name, and sample 3 leaves nothing. The separator shows in a
    // single number, the error of sample 4's third phase.
    EXPECT_EQ(ReadAll(RunLogFile()),
              "Quantitative Analysis starting...\r\n"
              "Returning a maximum of 6 phases per mixture; only phases over 5%, or with raw max. errors below 100% "
              "considered.\r\n"
              "Quantitative analysis on possible mixture: s1.raw\r\n"
              "Scale Fractions\r\n"
              "Known phase index 1 (RefA) = 60% \t(Calc. Error = 1).\r\n"
              "Known phase index 2 (RefB) = 30% \t(Calc. Error = 1).\r\n"
              "Known phase index 3 (RefC) = 10% \t(Calc. Error = 1).\r\n"
              "No results above minimum cut-off levels.\r\n"
              "Quantitative analysis on possible mixture: s4.raw\r\n"
              "Scale Fractions\r\n"
              "Known phase index 1 (RefA) = 70% \t(Calc. Error = 0).\r\n"
              "Known phase index 2 (RefB) = 20% \t(Calc. Error = 0).\r\n"
              "Known phase index 3 (RefC) = 10% \t(Calc. Error = 50" + sep + "1).\r\n"
              "Quantitative analysis on possible mixture: s7.raw\r\n"
              "Scale Fractions\r\n"
              "Known phase index 1 (RefA) = 50% \t(Calc. Error = 0).\r\n"
              "Known phase index 2 (RefB) = 50% \t(Calc. Error = 0).\r\n");
    EXPECT_EQ(ErrorLog(), "");
}

// The comma case shows that the separator reaches the fraction items and the log while the pie
// text stays as it is.
INSTANTIATE_TEST_SUITE_P(Separators, ResultsWindowPieTest,
                         ::testing::Values(SeparatorCase{'.', "0.6;0.3;0.1;", "0.5;0.5;0;"},
                                           SeparatorCase{',', "0,6;0,3;0,1;", "0,5;0,5;0;"}));

TEST_F(ResultsWindowMixturesTest, SwitchedOffWritesOneLineAndNoFile) {
    MakeSamples(kSamples);
    MakeReferences();
    // Prefs() gives the same settings object on later calls, so this change would reach other
    // tests if it were not undone below.
    Prefs().ZTdoQuant = 0;
    MixtureArrays arrays;
    // EXPECT rather than ASSERT, since an early return here would skip the line that puts the
    // setting back.
    EXPECT_EQ(CheckForMixtures(Input(kResults), Prefs(), arrays), 0);
    Prefs().ZTdoQuant = 1;
    EXPECT_EQ(ReadAll(RunLogFile()), "Quantitative Analysis not performed as per user settings.\r\n");
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
    EXPECT_FALSE(fs::exists(folder_ / "QuantitativeResults.dat"));
    EXPECT_EQ(Item(1, "componentFractions"), "<missing>");
}

// A fit result of 5 is not passed on: the check still returns 0, reports the failure in both logs
// and writes a pie from the samples' own verdicts. Samples 1 and 4, which had three slices with
// results, fall to Other.
TEST_F(ResultsWindowMixturesTest, ALibraryFailureLogsBothAndLeavesSingleSlices) {
    MakeSamples(kSamples);
    MakeReferences();
    MixtureArrays arrays;
    EXPECT_EQ(CheckForMixtures(Input(kResults, 5), Prefs(), arrays), 0);
    const std::string log = ReadAll(RunLogFile());
    EXPECT_NE(log.find("Error calculating phases in possible mixtures.\r\n"), std::string::npos);
    EXPECT_NE(ErrorLog().find("\r\nError calculating phases in possible mixtures.\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll(folder_ / "pie.dat"),
              "KEYTABLE  alpha beta gamma Other Amorph.\r\n"
              "P1 1\t4 1.0\r\nP2 1\t4 1.0\r\nP3 1\t4 1.0\r\nP4 1\t4 1.0\r\nP5 1\t4 1.0\r\n"
              "P6 1\t4 1.0\r\nP7 1\t5 1.0\r\nP8 1\t5 1.0\r\nP9 1\t2 1.0\r\n");
    // No record changed.
    EXPECT_EQ(Item(3, "possMixture"), "1");
    EXPECT_EQ(Item(1, "componentFractions"), "<missing>");
}

TEST_F(ResultsWindowMixturesTest, ABlockBelowOneEndsWithZeroAndWritesNothingMore) {
    // Sample 1 is read, then a block names sample 0: nothing after the reading happens.
    MakeSamples(kSamples);
    MakeReferences();
    // Text left in the log from before would spoil the search at the end of the test. Removing a
    // file that does not exist is no error for fs::remove.
    fs::remove(ErrorLogFile());
    MixtureArrays arrays;
    EXPECT_EQ(CheckForMixtures(Input("1\n1\t0.6\t0\n2\t0.4\t0\n3\t0\t0\n0\n1\t1\t0\n2\t0\t0\n3\t0\t0\n"), Prefs(),
                               arrays),
              0);
    // Sample 1's block was complete and came first, yet its record is untouched: nothing is stored
    // before the whole file has been read.
    EXPECT_EQ(Item(1, "componentFractions"), "<missing>");
    EXPECT_EQ(Item(3, "possMixture"), "1");
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
    EXPECT_EQ(ReadAll(RunLogFile()).find("Quantitative analysis on possible mixture"), std::string::npos);
    // This ending is silent, unlike the broken file in the next test, which returns 1 and is
    // logged.
    EXPECT_EQ(ErrorLog().find("Error calculating phases"), std::string::npos);
}

TEST_F(ResultsWindowMixturesTest, ABrokenFileFails) {
    MakeSamples(kSamples);
    MakeReferences();
    fs::remove(ErrorLogFile());
    MixtureArrays arrays;
    // The text stops after the second value of the first phase line, so the error and two more
    // phases are wanting. The message looked for says "for possible mixtures", while the one for a
    // failing library says "in possible mixtures".
    EXPECT_EQ(CheckForMixtures(Input("1\n1\t0.5\n"), Prefs(), arrays), 1);
    EXPECT_NE(ErrorLog().find("Error calculating phases for possible mixtures."), std::string::npos);
}

TEST_F(ResultsWindowMixturesTest, NoKnownPhaseFails) {
    MakeSamples(kSamples);
    MakeReferences(0);
    MixtureArrays arrays;
    EXPECT_EQ(CheckForMixtures(Input(kResults), Prefs(), arrays), 1);
    EXPECT_FALSE(fs::exists(folder_ / "pie.dat"));
}

TEST_F(ResultsWindowMixturesTest, TheDataSetRunKeepsItsOwnRules) {
    // The same file under a data set's rules: the uncertain phase of sample 4 goes, the errors
    // are shares, and a sample whose phases all go is no longer flagged.
    MakeSamples(kSamples);
    MakeReferences();
    MixtureRunInput in = Input(kResults);
    in.resultsWindow = false;
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    EXPECT_EQ(Item(2, "possMixture"), "0");
    const std::string pie = ReadAll(folder_ / "pie.dat");
    // Sample 4's third phase goes because its error 0.5 is above twice its fraction, 0.2. The
    // other two are scaled to a sum of 1 again: 0.7 / 0.9 = 0.7777778 and 0.2 / 0.9 = 0.2222222.
    EXPECT_NE(pie.find("P4 2\t 1 0.7777778 2 0.2222222\r\n"), std::string::npos) << pie;
}

TEST(ResultsWindowPieKeyTest, TheWholeKeyAndOtherForAPhaseOutOfRange) {
    MixtureArrays arrays;
    arrays.Reset(3, 30);
    std::vector<std::string> labels;
    std::string names;
    for (int j = 1; j <= 30; ++j) {
        labels.push_back("mrp_sample" + std::to_string(j));
        names += " " + labels.back();
    }
    // With 30 phases, Other is slice 31. Both -1 and 31 are outside 1 to 30 and land there, while
    // 30 is the last index that still names a phase.
    const std::vector<PieSample> samples = {{"-1", false}, {"31", false}, {"30", false}};
    const PieData window = BuildPieData(arrays, samples, labels, false, PieForm::ResultsWindow);
    EXPECT_EQ(window.text, "KEYTABLE " + names + " Other Amorph.\r\nP1 1\t31 1.0\r\nP2 1\t31 1.0\r\nP3 1\t30 1.0\r\n");
    const PieData dataSet = BuildPieData(arrays, samples, labels, false, PieForm::DataSet);
    // A data set's key is cut to 200 characters after "KEYTABLE ". The names alone take 9 * 12 +
    // 21 * 13 = 381 characters, so the cut is sure to apply, and the first line ends at 9 + 200 =
    // 209.
    EXPECT_EQ(dataSet.text.find("\r\n"), std::string("KEYTABLE ").size() + 200);
}

TEST(ResultsWindowCutoffTest, ByTheFirstCharactersIROnItsOwn) {
    // Five different values, so that a type reading another type's setting would show.
    Settings s;
    s.MTRamanRankCutoff = 0.95f;
    s.MTPXRDankCutoff = 0.78f;
    s.MTDSCRankCutoff = 0.7f;
    s.MTIRankCutoff = 0.6f;
    s.MTOtherrankCutoff = 0.5f;
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("Raman1", s), 0.95f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("PXRD", s), 0.78f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("DSC3", s), 0.7f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("IR2", s), 0.6f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("Other1", s), 0.5f);
    // A type that fits none of the beginnings gets 0, not the value for Other. The comparison
    // minds case, as "raman" on the next line gets 0 too.
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("Powder", s), 0.0f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("raman", s), 0.0f);
}

TEST_F(ResultsWindowMixturesTest, DefaultCutoffsByType) {
    LoadPreferences();
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("Raman1", Prefs()), 0.95f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("PXRD", Prefs()), 0.78f);
    // By default IR and PXRD share one value, so this check cannot tell their settings apart; the
    // test above does that with 0.6 and 0.78.
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("IR2", Prefs()), 0.78f);
    EXPECT_FLOAT_EQ(ResultsWindowCutoff("Powder", Prefs()), 0.0f);
}

TEST_F(ResultsWindowMixturesTest, AnEmptyReferenceDatabaseFlagsEverySample) {
    MakeSamples(kSamples);
    MakeReferences(0);
    // The data set is numbered from 0 here and from 1 in the log, hence the "1" expected below.
    ASSERT_EQ(MatchKnownPhases(samples_, references_, 0, {ResultsWindowCutoff("Powder", Prefs()), false, ','}), 0);
    const std::string log = ReadAll(RunLogFile());
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // log begins with the text.
    EXPECT_EQ(log.rfind("Comparing imported patterns to known phases for dataset \t1\r\n"
                        "Rank value similarity cut-off level is: 0\r\n", 0),
              0u)
        << log;
    DataArchive db;
    ASSERT_EQ(db.OpenFile(samples_, false), 0);
    ASSERT_EQ(db.count(), static_cast<std::int32_t>(kSamples.size()));
    for (int i = 1; i <= db.count(); ++i) {
        // Names and order must survive the matching, as the later stages find a sample by its
        // number. The verdicts below replace what the records held, such as "2" for sample 9 and
        // "-99" for sample 5.
        EXPECT_EQ(db.itemName(i), "s" + std::to_string(i) + ".raw");
        EXPECT_EQ(Item(i, "nearestKnownPhase"), "0");
        EXPECT_EQ(Item(i, "possMixture"), "1");
    }
}

TEST_F(ResultsWindowMixturesTest, TheCutoffIsLoggedWithTheSeparator) {
    MakeSamples({{1, "0", 1}});
    MakeReferences(0);
    ASSERT_EQ(MatchKnownPhases(samples_, references_, 1, {0.78f, false, ','}), 0);
    EXPECT_NE(ReadAll(RunLogFile()).find("dataset \t2\r\nRank value similarity cut-off level is: 0,78\r\n"),
              std::string::npos);
}

// Samples made of real patterns against three of them at the window's powder cut-off: the
// verdicts are those of scipy's correlations weighted half and half.
TEST_F(ResultsWindowMixturesTest, VerdictsOnRealPatternsAgreeWithScipy) {
    const std::vector<std::vector<double>> refs = {Resampled("Cu3Au-2.raw"), Resampled("xy_text.txt"),
                                                   Resampled("BT86.raw")};
    for (const auto& r : refs)
        if (r.empty()) GTEST_SKIP() << "the real data folder is absent";
    // Keeps the very floats put into the archive, so that scipy and the matching work on the same
    // numbers.
    std::vector<std::vector<float>> refCounts;
    {
        DataArchive db;
        ASSERT_EQ(db.NewFile(references_), 0);
        for (std::size_t j = 0; j < refs.size(); ++j) {
            refCounts.emplace_back(refs[j].begin(), refs[j].end());
            const std::string name = "R" + std::to_string(j + 1) + ".raw";
            ASSERT_EQ(db.AddPattern(*MeasuredPattern(refCounts.back(), name), name), 0);
        }
    }
    // Two nearly pure samples, two mixtures of the first two references, one made mainly of the
    // third, and one of flat counts, for which NoisyMixture takes a mean of 100.
    const std::vector<std::vector<double>> shares = {{1, 0, 0},   {0, 1, 0},       {0.75, 0.25, 0},
                                                     {0.5, 0.5, 0}, {0.1, 0.1, 0.8}, {0, 0, 0}};
    // The seed fixes the generator, but the standard leaves the Poisson draws to the library, so
    // the expected verdicts are computed from the samples and not written down.
    std::mt19937 random(51);
    std::vector<std::vector<float>> samples;
    {
        DataArchive db;
        ASSERT_EQ(db.NewFile(samples_), 0);
        for (const auto& s : shares) {
            samples.push_back(NoisyMixture(refs, s, random));
            const std::string name = "S" + std::to_string(samples.size()) + ".raw";
            ASSERT_EQ(db.AddPattern(*MeasuredPattern(samples.back(), name), name), 0);
        }
    }
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    for (std::size_t s = 0; s < samples.size(); ++s)
        for (std::size_t j = 0; j < refs.size(); ++j)
            pairs.emplace_back(std::to_string(s) + "-" + std::to_string(j), samples[s], refCounts[j]);
    const auto scipy = ScipyCorrelations(pairs, Home());
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";

    LoadPreferences();
    const float cutoff = ResultsWindowCutoff("PXRD", Prefs());
    // The limits below are written as 0.78, so the test must stop here if the default is another
    // value.
    ASSERT_FLOAT_EQ(cutoff, 0.78f);
    ASSERT_EQ(MatchKnownPhases(samples_, references_, 0, {cutoff, false, '.'}), 0);
    std::set<std::string> kinds;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        double best = -100;
        std::size_t index = 0;
        for (std::size_t j = 0; j < refs.size(); ++j) {
            const auto& [rs, r] = scipy.at(std::to_string(s) + "-" + std::to_string(j));
            const double score = 0.5 * rs + 0.5 * r;
            // A strict comparison keeps the earlier reference on a tie; the stored index counts
            // from 1, as nearestKnownPhase does.
            if (score > best) {
                best = score;
                index = j + 1;
            }
        }
        // A score this close to a limit could fall on either side through rounding in float, so
        // the test demands a clear distance from both limits, 0.78 and 0.65 * 0.78 = 0.507.
        ASSERT_GT(std::fabs(best - 0.78), 1e-4);
        ASSERT_GT(std::fabs(best - 0.65 * 0.78), 1e-4);
        // A best score of 0.9 on the second reference gives "2", 0.6 gives "0" for a possible
        // mixture, and 0.4 gives "-99".
        const std::string expected = best >= 0.78 ? std::to_string(index) : best >= 0.65 * 0.78 ? "0" : "-99";
        EXPECT_EQ(Item(static_cast<int>(s) + 1, "nearestKnownPhase"), expected) << "sample " << s + 1 << " best " << best;
        EXPECT_EQ(Item(static_cast<int>(s) + 1, "possMixture"), expected == "0" ? "1" : "0");
        // Folds the reference numbers into one kind. The test on length works while there are
        // fewer than ten references.
        kinds.insert(expected.size() == 1 && expected != "0" ? "index" : expected);
    }
    // Without this the test could pass on samples that never reach one of the three verdicts.
    EXPECT_EQ(kinds, (std::set<std::string>{"index", "0", "-99"}));
    DataArchive db;
    ASSERT_EQ(db.OpenFile(samples_, false), 0);
    for (int i = 1; i <= db.count(); ++i) EXPECT_EQ(db.itemName(i), "S" + std::to_string(i) + ".raw");
}

TEST_F(ResultsWindowMixturesTest, TheReviewRowsOfASample) {
    MakeSamples(kSamples);
    // The file is written directly, so the rows are read without a mixture check having run.
    std::ofstream(folder_ / "QuantitativeResults.dat", std::ios::binary) << kResults;
    const MixtureTable table = ReadMixtureTable(folder_, 9, 3, QuantLimits{});
    ASSERT_TRUE(table.complete);
    const std::vector<std::string> names = {"RefA", "RefB", "RefC"};
    const auto rows = MixtureRows(table, 1, names, ',');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].phase, "RefA");
    EXPECT_EQ(rows[0].fraction, "60,00");
    EXPECT_EQ(rows[0].error, "1,00");
    EXPECT_EQ(rows[2].fraction, "10,00");
    // The review drops the phase whose error is above twice its fraction.
    const auto four = MixtureRows(table, 4, names, '.');
    ASSERT_EQ(four.size(), 2u);
    // 0.7 / 0.9 = 77.78% and 0.2 / 0.9 = 22.22% are shown to a tenth of a percent with a second
    // decimal of 0.
    EXPECT_EQ(four[0].fraction, "77.80");
    EXPECT_EQ(four[1].fraction, "22.20");
    // No rows come back for a sample whose phases all go, for one without a block, or for the
    // numbers 0 and 10 outside the table's 1 to 9.
    EXPECT_TRUE(MixtureRows(table, 2, names, '.').empty());
    EXPECT_TRUE(MixtureRows(table, 3, names, '.').empty());
    EXPECT_TRUE(MixtureRows(table, 0, names, '.').empty());
    EXPECT_TRUE(MixtureRows(table, 10, names, '.').empty());
    EXPECT_FALSE(ReadMixtureTable(folder_ / "none", 9, 3, QuantLimits{}).complete);
}

}  // namespace
}  // namespace trov::app::test
