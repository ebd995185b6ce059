#include "app/runs/load_dataset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/numeric_value.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/runs/folder_listing.h"
#include "pattern/tests/reader_test_support.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class LoadDatasetTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        out_ = Folder("out");
        set_ = Folder("out/PXRD");
        data_ = Folder("data");
        LogInto(out_);
        run_.numDataSets = 1;
        run_.dataSetUsed[0] = 1;
        run_.dataTypeName[0] = "Powder XRD";
        run_.dataTypeLabel[0] = "PXRD";
        run_.outputFolder = out_.string();
        run_.combinationFolder[0] = set_.string();
        run_.dataLocation[0] = data_.string();
        run_.sampleDatabase[0] = (set_ / "samples.par").string();
        run_.processingOptions[0].peakThreshold = 0.05f;
        DataArchive db;
        EXPECT_EQ(db.NewFile(run_.sampleDatabase[0]), 0);
        db.CloseArchive();
        Prefs().ZTcreateThumbnails = 0;
    }
    void XyFile(const std::string& name, int points) {
        std::ofstream out(data_ / name, std::ios::binary);
        for (int k = 0; k < points; ++k) out << 5.0 + 0.02 * k << " " << 100 + (k % 37 == 0 ? 900 : 0) << "\r\n";
    }
    fs::path out_, set_, data_;
};

TEST_F(LoadDatasetTest, SamplePassStoresReadableFilesAndLogsTheRest) {
    XyFile("a.xy", 300);
    XyFile("b.xy", 9);
    XyFile("c.xy", 10);
    WriteFile(data_ / "notes.doc", "words");
    WriteFile(data_ / "errorlog.txt", "old log");
    run_.sampleCount[0] = 5;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 2);
    EXPECT_EQ(db.itemName(1), "a.xy");
    EXPECT_EQ(db.itemName(2), "c.xy");
    EXPECT_EQ(ToText(db.GetPattern(1)->item("longfilename")), (data_ / "a.xy").string());
    EXPECT_EQ(run_.sampleCount[0], 2);
    const std::string log = ReadFile(RunLogFile());
    EXPECT_NE(log.find("Data file 1: a.xy loaded successfully."), std::string::npos);
    EXPECT_NE(log.find("Data file 3: c.xy loaded successfully."), std::string::npos);
    EXPECT_NE(log.find("File b.xy has too few data points in its profile."), std::string::npos);
    EXPECT_NE(log.find("Unable to import file errorlog.txt"), std::string::npos);
    EXPECT_NE(log.find("Data Set 1 completed; 2 files loaded out of a possible 5."), std::string::npos);
    EXPECT_NE(ReadFile(ReportPartFile(3)).find("File notes.doc was not in a format " + AppTitle() +
                                               " can import. It was not imported."),
              std::string::npos);
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n");
    EXPECT_FALSE(fs::exists(set_ / "thumbs"));
}

TEST_F(LoadDatasetTest, AtTheFileLimitTheStoredRecordsStillGetTheirStep) {
    SetEditionPatternLimit(5);
    for (int k = 1; k <= 6; ++k) XyFile("s" + std::to_string(k) + ".xy", 100);
    run_.sampleCount[0] = 6;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 5);
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(NumericValue(db.GetPattern(j)->item("crystalline")).value_or(-1), 1);
    EXPECT_NE(ReadFile(RunLogFile()).find("present in folder (6). Only importing the first 5"), std::string::npos);
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n");
}

TEST_F(LoadDatasetTest, AMissingFolderFailsThePass) {
    run_.dataLocation[0] = (Home() / "nowhere").string();
    RunContext context = Context();
    EXPECT_EQ(loadDataset(context, 0, true), 1);
    const std::string log = ReadFile(RunLogFile());
    EXPECT_NE(log.find(" does not exist or is not accessible."), std::string::npos);
    EXPECT_NE(log.find("A major problem occurred when trying to load data for set 1"), std::string::npos);
}

TEST_F(LoadDatasetTest, ThumbnailsInTheSamplePassOnlyAndTheReferencePassAppendsItsZero) {
    Prefs().ZTcreateThumbnails = 1;
    XyFile("a.xy", 100);
    XyFile("b.xy", 100);
    run_.referenceDatabase[0] = (set_ / "refs.par").string();
    run_.knownLocation[0] = data_.string();
    run_.knownCount[0] = 2;
    run_.sampleCount[0] = 2;
    {
        DataArchive db;
        ASSERT_EQ(db.NewFile(run_.referenceDatabase[0]), 0);
        db.CloseArchive();
    }
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, false), 0);
    EXPECT_TRUE(fs::is_directory(set_ / "thumbs"));
    EXPECT_TRUE(window_.pictures.empty());
    EXPECT_TRUE(window_.shownPatterns.empty());
    EXPECT_EQ(run_.knownCount[0], 2);
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    EXPECT_EQ(window_.pictures, (std::vector<std::string>{(set_ / "thumbs" / "a.xy.jpg").string(),
                                                          (set_ / "thumbs" / "b.xy.jpg").string()}));
    EXPECT_EQ(window_.shownPatterns.size(), 2u);
    EXPECT_EQ(window_.fileCaptions.back(), "(2) b.xy");
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n0\r\n");
}

TEST_F(LoadDatasetTest, RealFilesAreStoredInNameOrder) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path real = readertest::RealDataDir();
    run_.dataLocation[0] = real.string();
    run_.sampleCount[0] = 15;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    EXPECT_GT(db.count(), 3);
    for (int j = 1; j < db.count(); ++j) EXPECT_TRUE(FolderNameLess(db.itemName(j), db.itemName(j + 1))) << j;
    for (int j = 1; j <= db.count(); ++j) {
        auto p = db.GetPattern(j);
        EXPECT_EQ(ToText(p->item("fileName")), db.itemName(j));
        EXPECT_EQ(ToText(p->item("longfilename")), (real / db.itemName(j)).string());
    }
    EXPECT_NE(ReadFile(ReportPartFile(3)).find("File README.md was not in a format "), std::string::npos);
}

TEST_F(LoadDatasetTest, DscFilesAreReadFromAPlainTextCopyThatIsRemoved) {
    auto temps = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().starts_with("trov") && e.path().extension() == ".txt") ++n;
        return n;
    };
    const int before = temps();
    run_.dataTypeName[0] = "DSC";
    run_.dataTypeLabel[0] = "DSC";
    {
        std::ofstream out(data_ / "d.txt", std::ios::binary);
        for (int k = 0; k < 24; ++k) out << "header \xb0" << k << "\r\n";
        for (int k = 0; k < 100; ++k) out << k << " " << 50 + k << " " << 1000 + (k % 9) * 40 << "\r\n";
    }
    run_.sampleCount[0] = 1;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 1);
    EXPECT_EQ(db.GetPattern(1)->fileName(), (data_ / "d.txt").string());
    EXPECT_EQ(temps(), before);
}

}  // namespace
}  // namespace trov::app::test
