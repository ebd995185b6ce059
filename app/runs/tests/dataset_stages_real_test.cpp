// The known-phase and mixture stages of a data set on the real instrument files, as the run
// driver calls them: samples made of two measured patterns with counting noise against
// references A, B and an unrelated C. The screening's verdicts are checked against scipy's
// Spearman and Pearson correlations, the library's fits (plain and regression) against the
// fractions the samples were made with.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/options/current_options.h"
#include "app/runs/dataset_stages.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

constexpr int kPoints = kMixturePoints;

// How a sample is made: shares of A, B and C, or flat counts of 100 when all are 0.
struct Recipe {
    double a, b, c;
};

// The order matters. LibraryFitsRecoverTheShares reads samples 5 to 7 as the 0.75 / 0.25 mixtures,
// and all samples draw from one random generator, so an inserted recipe shifts the numbers and
// changes the noise of those after it.
const Recipe kRecipes[] = {
    {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.75, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.25, 0}, {0.5, 0.5, 0},
    {0, 0, 0},
};

// Builds a complete data set in entry 0 of run_, with one archive of references and one of
// samples, so that the tests can call the stages with index 0 and read the results back from the
// sample archive.
class DatasetStagesRealTest : public RunsTest {
protected:
    // refs_ has to be filled before MakeReferences and MakeSamples, which both read it. Without
    // the real data the skip returns here, and googletest leaves out the test body but still calls
    // TearDown.
    void SetUp() override {
        RunsTest::SetUp();
        UnloadOptions();
        if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        // The position sets the known phase index: A is 1, B is 2 and C is 3 in verdicts and
        // fraction lists.
        refs_ = {Resampled("Cu3Au-2.raw"), Resampled("xy_text.txt"), Resampled("BT86.raw")};
        for (const auto& r : refs_) ASSERT_EQ(r.size(), static_cast<std::size_t>(kPoints));
        folder_ = Folder("set1");
        LogInto(folder_);
        samplesPath_ = (folder_ / "samples.par").string();
        referencesPath_ = (folder_ / "refs.par").string();
        MakeReferences();
        MakeSamples();
        run_.sourceKind[0] = "FILES";
        run_.dataSetUsed[0] = 1;
        run_.useKnownPhases[0] = 1;
        run_.dataTypeName[0] = "Powder XRD";
        run_.dataTypeLabel[0] = "PXRD";
        run_.sampleDatabase[0] = samplesPath_;
        run_.referenceDatabase[0] = referencesPath_;
        run_.combinationFolder[0] = folder_.string() + "/";
    }
    // The options are unloaded at both ends of a test because the tests change them, as with the
    // weight box in UntickedWeightBoxKeepsScaleFractions.
    void TearDown() override {
        UnloadOptions();
        RunsTest::TearDown();
    }

    static std::unique_ptr<Pattern> PatternOf(const std::vector<float>& y, const std::string& name) {
        return MeasuredPattern(y, name);
    }

    // A, B and C with the same mass absorption, so weight fractions equal scale fractions.
    void MakeReferences() {
        DataArchive db;
        ASSERT_EQ(db.NewFile(referencesPath_), 0);
        const char* names[] = {"A.raw", "B.raw", "C.raw"};
        for (std::size_t j = 0; j < refs_.size(); ++j) {
            auto p = PatternOf(std::vector<float>(refs_[j].begin(), refs_[j].end()), names[j]);
            // With density 1 the absorption values agree at 50, and a common value cancels: 0.75 /
            // 50 and 0.25 / 50 are 0.015 and 0.005, again 0.75 and 0.25 of their sum.
            for (const char* item : {"cell_vol", "form_mass", "abscoeff", "mustar"}) p->item(item, Variant::R4(50.0f));
            p->item("Density", Variant::R4(1.0f));
            ASSERT_EQ(db.AddPattern(*p, names[j]), 0);
        }
        db.Flush();
    }

    // Each recipe with counting noise.
    void MakeSamples() {
        DataArchive db;
        ASSERT_EQ(db.NewFile(samplesPath_), 0);
        // The fixed seed repeats the same noise on each run with a given standard library. Another
        // library may draw other Poisson counts from it, so the checks need some tolerance.
        std::mt19937 random(35);
        int n = 0;
        for (const Recipe& r : kRecipes) {
            std::vector<float> y(kPoints);
            for (std::size_t i = 0; i < y.size(); ++i) {
                double mean = r.a * refs_[0][i] + r.b * refs_[1][i] + r.c * refs_[2][i];
                // The last recipe has no shares and would have a mean of 0 everywhere. A level of
                // 100 gives it noise without peaks, a sample that resembles none of the
                // references.
                if (r.a == 0 && r.b == 0 && r.c == 0) mean = 100;
                y[i] = static_cast<float>(std::poisson_distribution<int>(std::max(mean, 0.0))(random));
            }
            const std::string name = "sample" + std::to_string(++n) + ".raw";
            // Keeps the very counts that go into the archive, so scipy later judges the same data
            // as the screening. The index here starts at 0, while sample names and SampleItem
            // start at 1.
            samples_.push_back(y);
            ASSERT_EQ(db.AddPattern(*PatternOf(y, name), name), 0);
        }
        db.Flush();
    }

    // Opens the archive anew on each call, so it reads what the stages stored and not a copy held
    // by the test. An absent pattern or item comes back as "<missing>", which no expected value
    // equals.
    std::string SampleItem(int i, const char* name) {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(samplesPath_, false), 0);
        auto p = db.GetPattern(i);
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }

    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    RunContext context_ = Context();
    std::vector<std::vector<double>> refs_;
    std::vector<std::vector<float>> samples_;
    fs::path folder_;
    std::string samplesPath_, referencesPath_;
};

// The screening runs first and stores its verdicts in the samples. The test then works out the
// same verdicts from scipy's figures and compares the two sample by sample. Without scipy only the
// screening's return value is checked.
TEST_F(DatasetStagesRealTest, VerdictsAgreeWithScipy) {
    ASSERT_EQ(matchKnownPhases(context_, 0), 0);
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    for (std::size_t s = 0; s < samples_.size(); ++s)
        for (std::size_t j = 0; j < refs_.size(); ++j)
            pairs.emplace_back(std::to_string(s) + "-" + std::to_string(j), samples_[s],
                               std::vector<float>(refs_[j].begin(), refs_[j].end()));
    const auto scipy = ScipyCorrelations(pairs, Home());
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";
    // The test sets no cut-off itself, so this must equal the one the preferences hold for PXRD.
    const double c = 0.78;
    std::set<std::string> verdicts;
    for (std::size_t s = 0; s < samples_.size(); ++s) {
        // Correlations lie between -1 and 1, so the first reference replaces this start value. The
        // strict comparison below keeps the earlier reference on a tie.
        double best = -100;
        std::size_t index = 0;
        for (std::size_t j = 0; j < refs_.size(); ++j) {
            const auto& [rs, r] = scipy.at(std::to_string(s) + "-" + std::to_string(j));
            const double score = 0.5 * rs + 0.5 * r;
            if (score > best) {
                best = score;
                index = j + 1;
            }
        }
        // Far enough from the limits for single precision to agree.
        ASSERT_GT(std::fabs(best - c), 1e-4) << s;
        ASSERT_GT(std::fabs(best - 0.65 * c), 1e-4) << s;
        // The lower limit is 0.65 * 0.78 = 0.507. A best score of 0.8 names the reference, 0.6
        // gives "0" for a possible mixture and 0.4 gives "-99". Only the middle case sets
        // possMixture.
        const std::string expected = best >= c ? std::to_string(index) : best >= 0.65 * c ? "0" : "-99";
        const int i = static_cast<int>(s) + 1;
        EXPECT_EQ(SampleItem(i, "nearestKnownPhase"), expected) << "sample " << i << " best " << best;
        EXPECT_EQ(SampleItem(i, "possMixture"), expected == "0" ? "1" : "0") << "sample " << i;
        verdicts.insert(expected == "0" || expected == "-99" ? expected : "index");
    }
    // The data reach every kind of verdict.
    EXPECT_EQ(verdicts, (std::set<std::string>{"index", "0", "-99"}));
}

// Runs the stages twice on the same archive, with the plain fit and then with regression, and
// holds both to within 0.02 of the shares used in MakeSamples.
TEST_F(DatasetStagesRealTest, LibraryFitsRecoverTheShares) {
    Prefs().ZTdoQuantitativeOnAll = 1;
    for (const std::int16_t regression : {0, 1}) {
        SCOPED_TRACE(regression);
        Prefs().ZTuseQuantRegression = regression;
        MixtureArrays arrays;
        ASSERT_TRUE(RunKnownPhaseStages(context_, 0, arrays));
        EXPECT_EQ(run_.dataSetUsed[0], 1);
        // The list has one entry per reference, so C must appear with about 0 although it is not
        // in these samples. The semicolon at the end yields no fourth part, since getline finds
        // nothing after it.
        for (int i = 5; i <= 7; ++i) {
            std::vector<double> f;
            std::istringstream text(SampleItem(i, "componentFractions"));
            for (std::string part; std::getline(text, part, ';');) f.push_back(std::stod(part));
            ASSERT_EQ(f.size(), 3u) << i;
            EXPECT_NEAR(f[0], 0.75, 0.02) << i;
            EXPECT_NEAR(f[1], 0.25, 0.02) << i;
            EXPECT_NEAR(f[2], 0.0, 0.02) << i;
            // Quantifying all samples sets this flag whatever the verdict, so it holds even where
            // the screening matched a sample to A alone.
            EXPECT_EQ(SampleItem(i, "possMixture"), "1");
        }
        EXPECT_NE(ReadAll(RunLogFile()).find("Weight Fractions"), std::string::npos);
        EXPECT_TRUE(fs::exists(folder_ / "QuantitativeResults.dat"));
        EXPECT_TRUE(fs::exists(folder_ / "pie.dat"));
    }
}

// The box must be cleared before the stages run. The equal absorptions make both kinds of fraction
// the same, so only the heading in the log can tell them apart. Finding "Scale Fractions" also
// proves that the report was written at all.
TEST_F(DatasetStagesRealTest, UntickedWeightBoxKeepsScaleFractions) {
    Prefs().ZTdoQuantitativeOnAll = 1;
    frmOptionsInstance().chkWT.SetCheck(0);
    MixtureArrays arrays;
    ASSERT_TRUE(RunKnownPhaseStages(context_, 0, arrays));
    const std::string log = ReadAll(RunLogFile());
    EXPECT_NE(log.find("Scale Fractions"), std::string::npos);
    EXPECT_EQ(log.find("Weight Fractions"), std::string::npos);
}

}  // namespace
}  // namespace trov::app::test
