// The reruns on part of the data: the kept records and their thumbnails, the kept matrix rows
// and the changed copy of the run description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/results/core/partial_rerun.h"

using namespace trov;
using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they are, so the text can be compared byte for byte.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test works under its own temporary root, with out_ as the output folder of the old run.
// MakeDatabase and OneSet build that run's data and description, and Names reads back which
// records a copy holds.
class PartialRerun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "rerun_XXXXXX").string();
        root_ = mkdtemp(t.data());
        out_ = root_ / "run";
        fs::create_directories(out_ / "thumbs");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // n records s1.raw ... with the crystalline items given (-1: no item) and a thumbnail each.
    std::string MakeDatabase(const fs::path& folder, const std::vector<int>& crystalline) {
        fs::create_directories(folder / "thumbs");
        DataArchive db;
        const std::string path = (folder / "SampleDatabase.par").string();
        // EXPECT is used here and in Names because the ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_EQ(db.NewFile(path), 0);
        for (std::size_t i = 0; i < crystalline.size(); ++i) {
            Pattern p;
            // The last point is the record's index, so the profiles differ from one record to the
            // next.
            const float y[3] = {1, 2, static_cast<float>(i)};
            p.profile(Variant::Array(SafeArray::FromValues(VT_R4, y, 3)));
            const std::string name = "s" + std::to_string(i + 1) + ".raw";
            p.fileName("/data/" + name);
            // A negative entry leaves the item out altogether, which is not the same as storing 0:
            // CrystallineFlags then has to use its default.
            if (crystalline[i] >= 0) p.item("crystalline", Variant::I2(static_cast<std::int16_t>(crystalline[i])));
            EXPECT_EQ(db.AddPattern(p, name), 0);
            // The thumbnail is named after the full record name, ending included, as in
            // "s1.raw.jpg".
            std::ofstream(folder / "thumbs" / (name + ".jpg")) << "jpg";
        }
        // The archive is flushed and closed before its path is handed out, because the tests open
        // the same file again.
        db.Flush();
        db.CloseArchive();
        return path;
    }
    // Describes a run with data set slot 0 only. The output folder ends in a slash and doubles as
    // the combination folder, which lets a test see both of them redirected by the plan.
    RunDescription OneSet(const std::string& database, int n) {
        RunDescription run;
        run.numDataSets = 1;
        run.dataSetUsed[0] = 1;
        run.sourceKind[0] = "FILES";
        run.dataTypeLabel[0] = "PXRD";
        run.sampleCount[0] = static_cast<std::int16_t>(n);
        run.sampleDatabase[0] = database;
        run.outputFolder = out_.string() + "/";
        run.combinationFolder[0] = run.outputFolder;
        return run;
    }
    std::vector<std::string> Names(const std::string& path) {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(path, false), 0);
        std::vector<std::string> names;
        // Records are numbered from 1, so the loop includes count() itself.
        for (std::int32_t i = 1; i <= db.count(); ++i) names.push_back(db.itemName(i));
        return names;
    }
    fs::path root_, out_;
};

TEST_F(PartialRerun, NonCrystallineRecordsAreLeftOut) {
    // Records 2 and 5 are non-crystalline; record 4 has no item and stays.
    const std::string db = MakeDatabase(out_, {1, 0, 1, -1, 0, 1});
    DataArchive source;
    ASSERT_EQ(source.OpenFile(db, false), 0);
    const std::vector<std::int16_t> flags = CrystallineFlags(source, 6);
    source.CloseArchive();
    // Six records give seven flags: entry 0 is unused, so that flags[i] belongs to record i.
    // Record 4 has no item and gets 1, the value used when no default is passed.
    EXPECT_EQ(flags, (std::vector<std::int16_t>{0, 1, 0, 1, 1, 0, 1}));

    const RunDescription run = OneSet(db, 6);
    const RerunPlan plan = PlanPartialRerun(run, RerunKind::NoAmorph, flags, 6);
    ASSERT_TRUE(plan.ok) << plan.message;
    const fs::path target = out_ / "Rerun_NoAmorph";
    // Comparing as paths goes element by element, so a doubled slash in the stored string makes no
    // difference.
    EXPECT_EQ(fs::path(plan.run.sampleDatabase[0]), target / "NoAmorph.par");
    EXPECT_EQ(Names(plan.run.sampleDatabase[0]), (std::vector<std::string>{"s1.raw", "s3.raw", "s4.raw", "s6.raw"}));
    // Records 1, 3, 4 and 6 are kept, which is exactly the minimum of four.
    EXPECT_EQ(plan.run.sampleCount[0], 4);
    EXPECT_EQ(plan.run.outputFolder, target.string() + "/");
    EXPECT_EQ(plan.run.combinationFolder[0], target.string() + "/");
    // Only the kept patterns' thumbnails are in the new folder; the old run keeps all of its own.
    for (int i = 1; i <= 6; ++i) {
        const std::string jpg = "s" + std::to_string(i) + ".raw.jpg";
        EXPECT_EQ(fs::exists(target / "thumbs" / jpg), flags[static_cast<std::size_t>(i)] == 1) << jpg;
        EXPECT_TRUE(fs::exists(out_ / "thumbs" / jpg));
    }
    // The description handed in is unchanged.
    EXPECT_EQ(run.sampleDatabase[0], db);
    EXPECT_EQ(run.outputFolder, out_.string() + "/");
}

TEST_F(PartialRerun, FourKeptRunThreeRefuse) {
    const std::string db = MakeDatabase(out_, {1, 1, 1, 1, 1});
    // Entry 0 is unused; patterns 1, 2, 4 and 5 are kept. Clearing entry 5 below leaves three, one
    // short of the minimum.
    std::vector<std::int16_t> keep = {0, 1, 1, 0, 1, 1};
    EXPECT_TRUE(PlanPartialRerun(OneSet(db, 5), RerunKind::Selection, keep, 5).ok);
    keep[5] = 0;
    const RerunPlan three = PlanPartialRerun(OneSet(db, 5), RerunKind::Selection, keep, 5);
    EXPECT_FALSE(three.ok);
    EXPECT_EQ(three.message, "Sorry, at least 4 patterns must be selected to re-run the analysis.");
    // The same three patterns are refused for either kind, but the message speaks of available
    // patterns here and of selected ones above.
    const RerunPlan amorph = PlanPartialRerun(OneSet(db, 5), RerunKind::NoAmorph, keep, 5);
    EXPECT_EQ(amorph.message, "Sorry, at least 4 patterns must be available to re-run the analysis.");
}

TEST_F(PartialRerun, TwoSetsMakeOneSubfolderPerPatternType) {
    RunDescription run;
    run.numDataSets = 2;
    run.outputFolder = out_.string() + "/";
    const char* types[] = {"PXRD", "Other"};
    for (std::size_t k = 0; k < 2; ++k) {
        // Each set has its own database in its own folder, so the two copies can only end up under
        // one rerun folder if the plan puts them there.
        const fs::path folder = out_ / ("set" + std::to_string(k));
        run.dataSetUsed[k] = 1;
        run.sourceKind[k] = k == 0 ? "FILES" : "DATABASE";
        run.dataTypeLabel[k] = types[k];
        run.sampleDatabase[k] = MakeDatabase(folder, {1, 1, 1, 1, 1, 1});
        run.combinationFolder[k] = folder.string() + "/";
    }
    // One list of flags applies to both sets: patterns 1, 3, 4 and 6 are kept in each database.
    const std::vector<std::int16_t> keep = {0, 1, 0, 1, 1, 0, 1};
    const RerunPlan plan = PlanPartialRerun(run, RerunKind::Selection, keep, 6);
    ASSERT_TRUE(plan.ok) << plan.message;
    for (std::size_t k = 0; k < 2; ++k) {
        // With more than one set the pattern type label names a folder below the rerun folder.
        // Both copies have the same file name, so without it the second would land on the first.
        const fs::path sub = out_ / "Rerun_SelectedSamples" / types[k];
        EXPECT_EQ(fs::path(plan.run.sampleDatabase[k]), sub / "SelectedSamples.par");
        EXPECT_EQ(Names(plan.run.sampleDatabase[k]).size(), 4u);
        EXPECT_EQ(plan.run.sampleCount[k], 4);
    }
}

TEST_F(PartialRerun, AMatrixSetKeepsItsHeaderAndTheSelectedRows) {
    RunDescription run = OneSet((out_ / "generate_matrix.dat").string(), 4);
    run.sourceKind[0] = "MATRIX";
    // The first three lines are the header and are copied as they stand; row r1 is pattern 1. With
    // flags {0, 0, 1, 0, 1} the rows r2 and r4 follow the header.
    std::ofstream(out_ / "generate_matrix.dat", std::ios::binary) << "title\nA B C\n0\nr1 1 2\nr2 3 4\nr3 5 6\nr4 7 8\n";
    const RerunPlan plan = PlanPartialRerun(run, RerunKind::Selection, {0, 0, 1, 0, 1}, 4);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(ReadAll(plan.run.sampleDatabase[0]), "title\nA B C\n0\nr2 3 4\nr4 7 8\n");
    EXPECT_EQ(plan.run.sampleCount[0], 2);  // no minimum for a matrix
    // A matrix shorter than its patterns fails.
    EXPECT_FALSE(PlanPartialRerun(run, RerunKind::Selection, {0, 0, 1, 0, 1, 1}, 5).ok);
}

TEST_F(PartialRerun, ARemovedDatabaseGivesTheMessage) {
    // All five patterns are flagged as kept, so the minimum is met and the refusal comes from the
    // database that does not exist.
    const RerunPlan plan = PlanPartialRerun(OneSet((out_ / "gone.par").string(), 5), RerunKind::NoAmorph,
                                            {0, 1, 1, 1, 1, 1}, 5);
    EXPECT_FALSE(plan.ok);
    EXPECT_EQ(plan.message, kRerunFailedMessage);
}

}  // namespace

TEST_F(PartialRerun, ACopyBesideTheSourceKeepsItsThumbnailsAndTakesItsMinimum) {
    // Records 2 and 5 are non-crystalline; a missing item counts as asked.
    const std::string db = MakeDatabase(out_, {1, 0, 1, -1, 0, 1});
    DataArchive source;
    ASSERT_EQ(source.OpenFile(db, false), 0);
    // The third argument is the flag for a record without the item: record 4 gets 0 here, where
    // the call without it in NonCrystallineRecordsAreLeftOut gives 1.
    EXPECT_EQ(CrystallineFlags(source, 6, 0), (std::vector<std::int16_t>{0, 1, 0, 1, 0, 0, 1}));
    // Seven zeros stand for six records of which none is kept, with entry 0 unused as before.
    const std::vector<std::int16_t> none(7, 0);
    source.CloseArchive();
    // No thumbnails copied: the folder's own stay, also those of the records left out.
    const CopyResult copied = CopyKeptRecords(db, {}, out_, "NoAmorph.par", {0, 1, 0, 1, 0, 0, 1}, 6, 1);
    EXPECT_EQ(copied.status, CopyStatus::Copied);
    EXPECT_EQ(copied.count, 3);
    EXPECT_EQ(Names(copied.database), (std::vector<std::string>{"s1.raw", "s3.raw", "s6.raw"}));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(fs::exists(out_ / "thumbs" / ("s" + std::to_string(i) + ".raw.jpg"))) << i;
    // The same with the folder as its own source of thumbnails.
    EXPECT_EQ(CopyKeptRecords(db, out_, out_, "NoAmorph.par", {0, 1, 0, 1, 0, 0, 1}, 6, 1).status, CopyStatus::Copied);
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(fs::exists(out_ / "thumbs" / ("s" + std::to_string(i) + ".raw.jpg"))) << i;
    // Nothing kept is too few for a minimum of one; three are too few for the default four.
    EXPECT_EQ(CopyKeptRecords(db, {}, out_, "NoAmorph.par", none, 6, 1).status, CopyStatus::TooFew);
    EXPECT_EQ(CopyKeptRecords(db, {}, out_, "Three.par", {0, 1, 0, 1, 0, 0, 1}, 6).status, CopyStatus::TooFew);
}
