/*
 * Checks the quantitative analysis through its exported calls, on archive files built in a
 * temporary folder. Synthetic references are mixed with known weights, so the scales that come
 * back can be compared with the weights that went in. One group of tests keeps references and
 * sample in a single database and reads "SVDresult" and "Deviation" back from the rewritten
 * records. The other keeps them in two databases and parses the text file of results. Records are
 * numbered from 1 in the order they were added, so the expectations depend on the order of the Add
 * calls.
 */
#include "pattern/quant_analysis.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/parallel_work.h"
#include "pattern/quant_exports.h"
#include "pattern/tests/message_recorder.h"
#include "pattern/tests/quant_synthetic.h"
#include "pattern/tests/test_files.h"
#include "platform/dialogs/dialogs.h"

using namespace trov::pattern;
namespace fs = std::filesystem;
namespace syn = trov::pattern::synthetic;

using pattern_test::ReadFile;
using pattern_test::TempDir;

namespace {

constexpr std::int32_t kPoints = 2500;

// The argument's type picks the item's type: 2.0f makes a float item, 1 a short one. Anything that
// is not a float is narrowed to 16 bits, so a double would lose its fraction here.
template <class T> void SetItem(PatternRecord& r, const std::string& name, T value) {
    auto item = std::make_unique<PatternItem>(name);
    if constexpr (std::is_same_v<T, float>) item->SetFloat(value);
    else item->SetShort(static_cast<std::int16_t>(value));
    r.AddItem(std::move(item));
}

// Builds the record the analysis reads: the profile, its angle range and its maximum. An empty
// series gives a profile item of length 0, which one test uses to make a sample's analysis fail.
std::unique_ptr<PatternRecord> MakeRecord(const QuantPattern& p) {
    auto record = std::make_unique<PatternRecord>();
    PatternRecord& r = *record;
    auto profile = std::make_unique<PatternItem>("Processed Profile");
    profile->SetFloatArray(p.series.data(), static_cast<std::int32_t>(p.series.size()));
    r.AddItem(std::move(profile));
    SetItem(r, "Start Angle", p.start);
    SetItem(r, "End Angle", p.end);
    SetItem(r, "maxIntensity", p.maxIntensity);
    // Left out when it is 0, so ordinary references also show that a record without the item takes
    // part in the fit.
    if (p.ignore != 0) SetItem(r, "Ignore", static_cast<int>(p.ignore));
    return record;
}

// A database file made through the exports, open for writing.
class Db {
public:
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which gtest does not
    // allow in a constructor.
    explicit Db(const std::string& path) : path_(path) {
        h_ = Archive_New();
        EXPECT_EQ(Archive_NewFile(h_, path.c_str()), 0);
    }
    ~Db() { Archive_Destroy(&h_); }
    ArchiveHandle h() const { return h_; }
    PatternArchive& archive() { return *ArchiveOf(h_); }
    // A failed ASSERT here leaves only Add; the calling test runs on, already marked as failed.
    void Add(const PatternRecord& r, const std::string& name = "record") {
        ASSERT_EQ(archive().AddRecord(name, r), 0);
    }
    void Add(const QuantPattern& p) { Add(*MakeRecord(p)); }
    std::unique_ptr<PatternRecord> Get(std::int32_t i) { return LoadArchivePattern(archive(), i); }
    // Loads the record again on each call, so it sees what the analysis stored and not an earlier
    // copy. A record that cannot be loaded gives -12345, far from the scales the tests expect.
    float Item(std::int32_t i, const char* name) {
        auto r = Get(i);
        return r ? r->NumericItem(name) : -12345.0f;
    }
    // Tells an item that is missing from one stored as zero, which Item cannot be relied on to do.
    // Also false when the record itself cannot be loaded.
    bool Has(std::int32_t i, const char* name) {
        auto r = Get(i);
        return r && r->FindItem(name) != nullptr;
    }
    // Closes and opens the file on the same handle, so h() stays usable for the caller.
    void ReopenReadOnly() {
        Archive_Close(h_);
        ASSERT_EQ(Archive_Open(h_, path_.c_str(), 0), 0);
    }

private:
    std::string path_;
    ArchiveHandle h_;
};

QuantPattern Ref(std::uint32_t seed) { return syn::Reference(kPoints, seed); }

// One weight per reference, in the same order. The pointers lead into refs, which therefore has to
// live until the mixture is built; a braced list at the call does.
QuantPattern Mix(const std::vector<QuantPattern>& refs, const std::vector<double>& weights) {
    std::vector<const QuantPattern*> p;
    for (const auto& r : refs) p.push_back(&r);
    return syn::Mixture(p, weights, 0.004, 3);
}

// Records A, B, C (unrelated) and the sample 0.3 A + 0.7 B as record 4.
struct SameDatabase : ::testing::Test {
    // Must stay above the database: it supplies the path, and members are destroyed in reverse
    // order, so the archive handle is released before the folder object goes.
    TempDir dir;
    Db db{dir / "refs.par"};
    std::vector<QuantPattern> refs{Ref(1), Ref(2), Ref(3)};
    // The mixture goes in last and so becomes record 4, the sample number the tests pass.
    void SetUp() override {
        for (const auto& r : refs) db.Add(r);
        db.Add(Mix({refs[0], refs[1]}, {0.3, 0.7}));
    }
};

// Fixes the remaining settings, so tests vary only the handle, the sample and the window. Tests
// that do not narrow the window leave from and to at 0.
std::int32_t SendDb(ArchiveHandle h, std::int32_t sample, float from = 0, float to = 0) {
    return send_db(h, sample, from, to, 6, 1e-5f, 0.001f, 3, 0, 0);
}

}  // namespace

TEST_F(SameDatabase, SendDbWritesEachReferenceItsScale) {
    ASSERT_EQ(SendDb(db.h(), 4), 0);
    // The tolerance is one percent of each weight. The unrelated reference gets a bound instead of
    // an exact 0, because this fit keeps every reference and leaves it a small coefficient; the
    // stepwise regression below does give 0.
    EXPECT_NEAR(db.Item(1, "SVDresult"), 0.3f, 0.003f);
    EXPECT_NEAR(db.Item(2, "SVDresult"), 0.7f, 0.007f);
    EXPECT_LT(db.Item(3, "SVDresult"), 0.01f);
    EXPECT_EQ(db.Item(4, "SVDresult"), 0.0f);  // the sample's own record
    EXPECT_EQ(db.Item(4, "Deviation"), 0.0f);
    EXPECT_GT(db.Item(1, "Deviation"), 0.0f);
    auto r = db.Get(1);
    // Item() returns only a number, so the type and persistence have to be read from the item
    // itself. The record owns the item, so r must outlive this pointer.
    const PatternItem* item = r->FindItem("SVDresult");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Type(), ItemType::Float);
    EXPECT_TRUE(item->Persistent());
    EXPECT_EQ(db.archive().Count(), 4);  // rewritten in place, same order
}

TEST_F(SameDatabase, TheSampleStaysOutOfAWindowThatEndsEarly) {
    // From the sample's start to well before its end: the last row of y is set to 0, which
    // must not make the sample's own record look different from the sample.
    ASSERT_EQ(SendDb(db.h(), 4, 10.0f, 50.0f), 0);
    EXPECT_EQ(db.Item(4, "SVDresult"), 0.0f);
    // The shorter window leaves fewer rows to the fit, so the tolerances are about three times
    // those for the full range.
    EXPECT_NEAR(db.Item(1, "SVDresult"), 0.3f, 0.01f);
    EXPECT_NEAR(db.Item(2, "SVDresult"), 0.7f, 0.02f);
}

TEST_F(SameDatabase, IgnoredReferencesGetZeroes) {
    auto r = db.Get(3);
    SetItem(*r, "Ignore", 1);
    // The flag has to be in the stored record before the run, since changing the loaded copy alone
    // does not touch the archive.
    ASSERT_EQ(db.archive().RewriteRecord(3, *r), 0);
    ASSERT_EQ(SendDb(db.h(), 4), 0);
    EXPECT_EQ(db.Item(3, "SVDresult"), 0.0f);
    EXPECT_EQ(db.Item(3, "Deviation"), 0.0f);
    EXPECT_NEAR(db.Item(1, "SVDresult"), 0.3f, 0.003f);
}

// A database that cannot be written is no error: the call still gives 0, and the records simply
// stay without results.
TEST_F(SameDatabase, AReadOnlyDatabaseKeepsItsRecords) {
    db.ReopenReadOnly();
    EXPECT_EQ(SendDb(db.h(), 4), 0);
    EXPECT_FALSE(db.Has(1, "SVDresult"));
}

TEST_F(SameDatabase, FailuresOfTheArguments) {
    EXPECT_EQ(SendDb(0, 4), 1);
    EXPECT_EQ(SendDb(db.h(), 9), 1);  // no such sample
    EXPECT_FALSE(db.Has(1, "SVDresult"));
}

// Five records against five rows is the boundary case. The sample, record 1, counts among the
// five. The last value of each series differs, 0 to 4, so no two records are equal.
TEST(SendDb, AsManyRecordsAsRowsFailsAndWritesNothing) {
    TempDir dir;
    Db db(dir / "small.par");
    for (int i = 0; i < 5; ++i) {
        QuantPattern p;
        p.series = {1, 2, 3, 2, 1, static_cast<float>(i)};  // 6 points: 5 rows
        p.start = 10;
        p.end = 11;
        db.Add(p);
    }
    EXPECT_EQ(SendDb(db.h(), 1), 1);
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(db.Has(i, "SVDresult"));
}

TEST_F(SameDatabase, QuantRegressionWritesTheSelectedScales) {
    // The block that writes this file closes its stream before the run starts, so the text is on
    // disk and the run has to append after it.
    const std::string log = dir / "run.log";
    { std::ofstream(log) << "earlier lines\n"; }
    ASSERT_EQ(quantRegression(db.h(), 4, 0, 0, 6, 1e-5f, 0.001f, 3, 0, log.c_str(), 0.45f, 0.75f, 0.0009f, 0.001f), 0);
    EXPECT_NEAR(db.Item(1, "SVDresult"), 0.3f, 0.003f);
    EXPECT_NEAR(db.Item(2, "SVDresult"), 0.7f, 0.007f);
    // Exactly 0: a reference the selection leaves out keeps no small remainder.
    EXPECT_EQ(db.Item(3, "SVDresult"), 0.0f);
    EXPECT_EQ(db.Item(4, "SVDresult"), 0.0f);
    EXPECT_GT(db.Item(2, "Deviation"), 0.0f);
    const std::string text = ReadFile(log);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The count
    // of 4 includes the sample's own record, which takes part as reference 4 but is given
    // probability 1 and so is not added.
    EXPECT_EQ(text.rfind("earlier lines\n\nTotal 4 references\n", 0), 0u);
    EXPECT_NE(text.find("Add reference 4 would result Prob = 1\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "\nRegression Finished\n");
}

TEST_F(SameDatabase, QuantRegressionOnAbsoluteIntensities) {
    // Each reference is multiplied by its "maxIntensity" (times "BGScale MaxInt"), the sample by its own.
    auto r = db.Get(2);
    SetItem(*r, "BGScale MaxInt", 2.0f);
    ASSERT_EQ(db.archive().RewriteRecord(2, *r), 0);
    ASSERT_EQ(quantRegression(db.h(), 4, 0, 0, 6, 1e-5f, 0.001f, 3, 1, nullptr, 0.45f, 0.75f, 0.0009f, 0.001f), 0);
    // A reference scaled up needs a smaller coefficient. If its maxIntensity were 4, the second
    // would become 0.7 / (2 * 4) = 0.0875. The sample adds no factor here, which holds for a
    // mixture whose own maxIntensity is 1.
    EXPECT_NEAR(db.Item(1, "SVDresult"), 0.3f / refs[0].maxIntensity, 0.003f / refs[0].maxIntensity);
    EXPECT_NEAR(db.Item(2, "SVDresult"), 0.7f / (2 * refs[1].maxIntensity), 0.007f / (2 * refs[1].maxIntensity));
}

// Here the negative coefficient is stored as fitted, whereas calcMixturesRegression writes 0 for
// it.
TEST_F(SameDatabase, QuantRegressionStoresANegativeCoefficient) {
    Db other(dir / "neg.par");
    for (const auto& ref : refs) other.Add(ref);
    other.Add(Mix({refs[0], refs[1]}, {0.8, -0.2}));
    ASSERT_EQ(quantRegression(other.h(), 4, 0, 0, 6, 0, 0, 3, 0, "", 0.45f, 0.75f, 0.0009f, 0.001f), 0);
    EXPECT_NEAR(other.Item(2, "SVDresult"), -0.2f, 0.005f);
}

// Through the library's own objects; tests/shared/library_sink_test.cpp makes the same call
// through libtalvex.so, as the programs do.
TEST_F(SameDatabase, QuantRegressionArgumentErrorIsShownAndGivesTwo) {
    std::int32_t code = 0;
    std::vector<std::string> messages;
    {
        pattern_test::ScopedSink sink;
        // Equal limits are already an error: the entry probability must lie strictly below the
        // removal probability. The code 2 sets this apart from the 1 that send_db gives for a bad
        // handle or sample.
        code = quantRegression(db.h(), 4, 0, 0, 6, 1e-5f, 0.001f, 3, 0, nullptr, 0.45f, 0.75f, 0.001f, 0.001f);
        // Copied inside the block, because the recorder is reached through the sink and the sink
        // ends with the block.
        messages = sink.recorder->messages;
    }
    EXPECT_EQ(code, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Regression: RegressProbIn (=0.001) >= RegressProbOut (=0.001)\n");
    EXPECT_FALSE(db.Has(1, "SVDresult"));
}

namespace {

// Samples and references databases for the mixture analysis.
struct TwoDatabases : ::testing::Test {
    TempDir dir;
    Db samples{dir / "samples.par"};
    Db references{dir / "refs.par"};
    std::vector<QuantPattern> refs{Ref(1), Ref(2), Ref(3), Ref(4), Ref(5)};
    std::string result = dir / "QuantitativeResults.dat";

    // Not called by the fixture, so a test can still change refs, for example set an ignore flag,
    // before the records are made from them.
    void AddReferences() {
        for (const auto& r : refs) references.Add(r);
    }
    // A negative value leaves the item out of the record. In these tests nearest 1 with
    // possMixture 0 is skipped, while 0 with 0, 2 with 1 and both missing are analysed.
    void AddSample(const QuantPattern& p, float nearest, float possMixture) {
        auto r = MakeRecord(p);
        if (nearest >= 0) SetItem(*r, "nearestKnownPhase", nearest);
        if (possMixture >= 0) SetItem(*r, "possMixture", static_cast<int>(possMixture));
        samples.Add(*r);
    }
    // Blocks of the result file: sample number -> (scale, deviation) per reference.
    struct Block {
        int sample;
        std::vector<int> j;
        std::vector<double> scale, deviation;
    };
    // Reads a sample number, then exactly refs.size() rows, so the file has to list every
    // reference, unused ones included; one row fewer would shift all later numbers. An empty file
    // gives no blocks.
    std::vector<Block> Blocks() {
        std::istringstream in(ReadFile(result));
        std::vector<Block> blocks;
        // The block is pushed after the body has filled it and then reused, hence the clearing of
        // its vectors on each pass.
        for (Block b; in >> b.sample; blocks.push_back(b)) {
            b.j.clear();
            b.scale.clear();
            b.deviation.clear();
            for (std::size_t k = 0; k < refs.size(); ++k) {
                int j;
                double s, d;
                in >> j >> s >> d;
                b.j.push_back(j);
                b.scale.push_back(s);
                b.deviation.push_back(d);
            }
        }
        return blocks;
    }
    // Both helpers write to the same result file, and a second run replaces the first run's
    // blocks.
    std::int32_t CalcSvd() {
        return calcMixtures(samples.h(), references.h(), result.c_str(), 4, 3, 0, 0.001f, 1e-5f);
    }
    std::int32_t CalcRegression(const char* log, float minR2 = 0.45f) {
        return calcMixturesRegression(samples.h(), references.h(), result.c_str(), 4, 3, 0, 0.001f, 1e-5f, log, minR2,
                                      0.75f, 0.0009f, 0.001f);
    }
};

}  // namespace

TEST_F(TwoDatabases, CalcMixturesWritesABlockPerPossibleMixture) {
    // Set before AddReferences, which copies the flag into the record.
    refs[1].ignore = 1;
    AddReferences();
    AddSample(refs[0], 1, 0);                                        // a known phase: skipped
    AddSample(Mix({refs[0], refs[2]}, {0.3, 0.7}), -1, -1);          // items missing: analysed
    AddSample(Mix({refs[3], refs[4], refs[2]}, {0.5, 0.2, 0.3}), 2, 1);  // a possible mixture
    ASSERT_EQ(CalcSvd(), 0);
    const std::string text = ReadFile(result);
    // The first block carries number 2 because sample 1 was skipped: the number is the position in
    // the sample database, not a count of blocks.
    EXPECT_EQ(text.rfind("2\n1\t0.", 0), 0u) << text.substr(0, 40);
    // An ignored reference still gets its row of zeroes, so row numbers keep matching the
    // reference database.
    EXPECT_NE(text.find("\n2\t0.000000\t0.000000\n"), std::string::npos);
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].sample, 2);
    EXPECT_EQ(blocks[1].sample, 3);
    EXPECT_EQ(blocks[0].j, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NEAR(blocks[0].scale[0], 0.3, 0.003);
    EXPECT_NEAR(blocks[0].scale[2], 0.7, 0.007);
    EXPECT_EQ(blocks[0].scale[1], 0.0);  // ignored
    EXPECT_EQ(blocks[0].deviation[1], 0.0);
    // Indices are one below the reference numbers: the weights 0.5, 0.2 and 0.3 belong to
    // references 4, 5 and 3.
    EXPECT_NEAR(blocks[1].scale[3], 0.5, 0.005);
    EXPECT_NEAR(blocks[1].scale[4], 0.2, 0.002);
    EXPECT_NEAR(blocks[1].scale[2], 0.3, 0.003);
    EXPECT_GT(blocks[1].deviation[3], 0.0);
}

TEST_F(TwoDatabases, CalcMixturesRegressionRecoversTheMixtureAndLogs) {
    AddReferences();
    AddSample(Mix({refs[0], refs[2]}, {0.3, 0.7}), 0, 0);
    AddSample(Mix({refs[0], refs[1]}, {0.8, -0.2}), 0, 0);  // a negative share: not used
    const std::string log = dir / "TROVlog.txt";
    { std::ofstream(log) << "run started\n"; }
    ASSERT_EQ(CalcRegression(log.c_str()), 0);
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NEAR(blocks[0].scale[0], 0.3, 0.003);
    EXPECT_NEAR(blocks[0].scale[2], 0.7, 0.007);
    EXPECT_EQ(blocks[0].scale[1], 0.0);
    EXPECT_NEAR(blocks[1].scale[0], 0.8, 0.008);
    EXPECT_EQ(blocks[1].scale[1], 0.0);
    EXPECT_EQ(blocks[1].deviation[1], 0.0);
    const std::string text = ReadFile(log);
    // Both samples log into one file, after the text already there, each under a heading with its
    // own number.
    EXPECT_EQ(text.rfind("run started\n\n==== Analysis Log For Mixture No. 1 ====\n\nTotal 5 references\n", 0), 0u);
    EXPECT_NE(text.find("\n==== Analysis Log For Mixture No. 2 ====\n"), std::string::npos);
}

TEST_F(TwoDatabases, APoorFitListsEveryReferenceWithZeroes) {
    AddReferences();
    AddSample(Mix({refs[0], refs[2]}, {0.3, 0.7}), 0, 0);
    const std::string log = dir / "TROVlog.txt";
    // The code is still 0: a rejected fit is a valid answer, not a failure, and its block is
    // written with zeroes.
    ASSERT_EQ(CalcRegression(log.c_str(), 1.5f), 0);  // no fit reaches an adjusted R**2 of 1.5
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].scale, std::vector<double>(5, 0.0));
    EXPECT_EQ(blocks[0].deviation, std::vector<double>(5, 0.0));
    EXPECT_NE(ReadFile(log).find(") < AutoRegressMinR2 (=1.50)\n"), std::string::npos);
}

// Only the sample database is empty here. The check has to come before the result file and the log
// are opened, or empty files would remain.
TEST_F(TwoDatabases, EmptyDatabasesGiveOneAndNoFile) {
    AddReferences();
    EXPECT_EQ(CalcSvd(), 1);
    EXPECT_EQ(CalcRegression((dir / "log.txt").c_str()), 1);
    EXPECT_FALSE(fs::exists(result));
    EXPECT_FALSE(fs::exists(dir / "log.txt"));
}

// Unlike an empty sample database, samples that are all skipped give success and create the file,
// with nothing in it.
TEST_F(TwoDatabases, NoPossibleMixtureGivesAnEmptyFile) {
    AddReferences();
    AddSample(refs[0], 1, 0);
    ASSERT_EQ(CalcSvd(), 0);
    EXPECT_TRUE(fs::exists(result));
    EXPECT_EQ(ReadFile(result), "");
}

TEST_F(TwoDatabases, AFailedSampleIsReportedEvenWhenALaterOneSucceeds) {
    AddReferences();
    QuantPattern empty;
    empty.start = 10;
    empty.end = 60;
    AddSample(empty, 0, 0);  // no points: its analysis fails
    AddSample(Mix({refs[0], refs[2]}, {0.3, 0.7}), 0, 0);
    // The failure of sample 1 is remembered while sample 2 is still analysed. The failed sample
    // keeps its block, filled with zeroes.
    EXPECT_EQ(CalcSvd(), 1);
    auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].scale, std::vector<double>(5, 0.0));
    EXPECT_NEAR(blocks[1].scale[0], 0.3, 0.003);
    EXPECT_EQ(CalcRegression(nullptr), 1);
    blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NEAR(blocks[1].scale[2], 0.7, 0.007);
}

TEST(CalcMixtures, ManySamplesGiveWhatOneAfterAnotherGives) {
    TempDir dir;
    Db samples(dir / "samples.par"), references(dir / "refs.par");
    std::vector<QuantPattern> refs;
    for (std::uint32_t k = 1; k <= 6; ++k) {
        refs.push_back(syn::Reference(400, k));
        references.Add(refs.back());
    }
    constexpr int kSamples = 70;  // more than one chunk of work
    syn::Lcg rng(4);
    for (int s = 0; s < kSamples; ++s) {
        // Relies on Uniform() staying below 1: 0.99 * 6 = 5.94 gives index 5, the last one. Both
        // draws may pick the same reference.
        const auto a = static_cast<std::size_t>(rng.Uniform() * 6), b = static_cast<std::size_t>(rng.Uniform() * 6);
        samples.Add(syn::Mixture({&refs[a], &refs[b]}, {0.2 + rng.Uniform(), 0.5}, 0.01, static_cast<std::uint32_t>(s)));
    }
    const std::string result = dir / "QuantitativeResults.dat";
    const int threads = WorkerThreads();
    SetWorkerThreads(4);
    const std::int32_t code = calcMixtures(samples.h(), references.h(), result.c_str(), 3, 3, 0, 0.001f, 1e-5f);
    // Put back before the assertion, so a failure cannot leave the thread count changed for later
    // tests.
    SetWorkerThreads(threads);
    ASSERT_EQ(code, 0);

    std::string expected;
    ArchiveReferences source(references.archive());
    // One object serves all samples, so each analysis has to replace what the previous one left.
    SampleResults results;
    for (int s = 1; s <= kSamples; ++s) {
        auto sample = samples.Get(s);
        ASSERT_EQ(AnalyseSampleBySvd(*sample, source, results, 3, 3, 0, 0.001f, 1e-5f), 0);
        char line[128];
        std::snprintf(line, sizeof line, "%i\n", s);
        expected += line;
        for (std::size_t j = 0; j < results.scale.size(); ++j) {
            std::snprintf(line, sizeof line, "%i\t%f\t%f\n", static_cast<int>(j + 1),
                          static_cast<double>(results.scale[j]), static_cast<double>(results.deviation[j]));
            expected += line;
        }
    }
    // The texts must match character for character, so this checks the order of the blocks as well
    // as the six decimals of each number.
    EXPECT_EQ(ReadFile(result), expected);
}
