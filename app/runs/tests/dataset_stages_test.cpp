#include "app/runs/dataset_stages.h"

#include <fstream>
#include <sstream>

#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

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
        samples_ = (folder_ / "samples.par").string();
        references_ = (folder_ / "refs.par").string();
    }
    // Records named "s1".. (or all by one name) with the given "possMixture" and
    // "nearestKnownPhase".
    void MakeSamples(const std::vector<std::pair<int, std::string>>& items, const std::string& sharedName = {}) {
        DataArchive db;
        ASSERT_EQ(db.NewFile(samples_), 0);
        int i = 0;
        for (const auto& [flag, verdict] : items) {
            Pattern p;
            const std::string name = sharedName.empty() ? "s" + std::to_string(++i) : sharedName;
            p.fileName(name + ".raw");
            p.item("possMixture", Variant::I2(static_cast<std::int16_t>(flag)));
            p.item("nearestKnownPhase", Variant::Str(BStr(verdict)));
            ASSERT_EQ(db.AddPattern(p, name), 0);
        }
    }
    void MakeReferences(const std::vector<std::string>& names) {
        DataArchive db;
        ASSERT_EQ(db.NewFile(references_), 0);
        for (const std::string& name : names) {
            Pattern p;
            p.fileName(name + ".raw");
            ASSERT_EQ(db.AddPattern(p, name), 0);
        }
    }
    MixtureRunInput Input(const std::string& results) {
        MixtureRunInput in;
        in.outputFolder = folder_.string();
        in.sampleDatabase = samples_;
        in.referenceDatabase = references_;
        in.fit = [results](DataArchive&, DataArchive&, const std::string& file) {
            std::ofstream(file, std::ios::binary) << results;
        };
        return in;
    }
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
    EXPECT_EQ(SampleItem(2, "componentFractions"), "");
    EXPECT_EQ(ReadAll(folder_ / "pie.dat"),
              "KEYTABLE  A B Other Amorph.\r\n"
              "P1 2\t 1 0.6 2 0.4\r\n"
              "P2 1\t3 1.0\r\n"
              "P3 1\t2 1.0\r\n");
    const std::string log = ReadAll(RunLogFile());
    EXPECT_NE(log.find("Quantitative Analysis starting..."), std::string::npos);
    EXPECT_NE(log.find("Known phase index 1 (A) = 60% \t(Calc. Error = 0)."), std::string::npos);
}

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
    ASSERT_EQ(db.count(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(db.itemName(i), "same.raw");
}

TEST_F(DatasetStagesTest, FailuresReturnOneWithTheErrorLine) {
    MakeSamples({{1, "0"}});
    MakeReferences({"A"});
    for (const std::string results : {"0\n1\t1\t0\n", "1\n1\tx\t0\n"}) {
        MixtureArrays arrays;
        EXPECT_EQ(CheckForMixtures(Input(results), Prefs(), arrays), 1) << results;
    }
    MixtureRunInput missing = Input("1\n1\t1\t0\n");
    missing.sampleDatabase = (folder_ / "none.par").string();
    MixtureArrays arrays;
    EXPECT_EQ(CheckForMixtures(missing, Prefs(), arrays), 1);
    EXPECT_NE(ReadAll(ErrorLogFile()).find("Error calculating phases for possible mixtures."), std::string::npos);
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
    EXPECT_EQ(arrays.samples, 1);
}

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
    std::ofstream(folder_ / "amorphous.dat", std::ios::binary) << "1\r\n1\r\n";
    MixtureRunInput in = Input("");
    in.saltScreen = true;
    MixtureArrays arrays;
    ASSERT_EQ(CheckForMixtures(in, Prefs(), arrays), 0);
    EXPECT_EQ(ReadAll(folder_ / "amorphous.dat"), "0\r\n");
}

TEST_F(DatasetStagesTest, KnownPhasesWithoutReferencesAreAllPossibleMixtures) {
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
    EXPECT_EQ(MatchKnownPhases((folder_ / "none.par").string(), references_, "PXRD", 0, Prefs()), 1);
}

}  // namespace
}  // namespace trov::app::test
