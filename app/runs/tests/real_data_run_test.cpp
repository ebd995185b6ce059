// The preparation and the close of an unattended two-set run on the real instrument files:
// a control file names a folder of measured patterns with known phases from a database made
// of them, and a numeric data set from a real text file; the output folder is made ready,
// the data folder counted, the quality-control index written and the whole folder archived.

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/runs/file_lists.h"
#include "app/runs/folder_listing.h"
#include "app/runs/output_preparation.h"
#include "app/runs/run_archive.h"
#include "app/runs/run_control_file.h"
#include "app/runs/setup_multiple_data.h"
#include "pattern/tests/reader_test_support.h"
#include "platform/text_lines.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

// The measured patterns of the real data folder that the program reads.
const std::vector<std::string> kPatterns = {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "empyrean.xrdml",
                                            "1517474.cif", "xy_text.txt"};

std::set<std::string> EntryNames(const fs::path& archive) {
    std::set<std::string> names;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.insert(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return names;
}

// Every file below the folder, relative, with "/" between the parts.
std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), folder).generic_string());
    return names;
}

class RealDataRunTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    }

    // The set-up read into the run description as the driver does after OK; the numeric
    // stage has marked the second set's file as raw numeric data.
    void TakeSetUp(const setupMultipleData& dialog, const std::string& outputFolder) {
        run_.outputFolder = outputFolder;
        for (int i = 0; i < kSetupDatasets; ++i) {
            const auto k = static_cast<std::size_t>(i);
            run_.dataSetUsed[k] = dialog.Combo1(i).ListIndex() == kDataTypeNone ? 0 : 1;
            run_.numDataSets = static_cast<std::int16_t>(run_.numDataSets + run_.dataSetUsed[k]);
            run_.dataTypeName[k] = dialog.TypeText(i);
            run_.useKnownPhases[k] = static_cast<std::int16_t>(dialog.chkUseKnown(i).Check());
            run_.referenceDatabase[k] = dialog.lblKnownLocation(i).Caption();
            run_.knownLocation[k] = run_.referenceDatabase[k];
            run_.dataLocation[k] = dialog.lblDataLocation(i).Caption();
            const std::string& known = run_.knownLocation[k];
            run_.knownKind[k] = known.size() > 4 && known.substr(known.size() - 4) == ".par" ? "DATABASE" : "FILES";
            run_.sourceKind[k] = "FILES";
        }
        run_.sourceKind[1] = "NUMERIC";
    }
};

TEST_F(RealDataRunTest, AnUnattendedTwoSetRunIsPreparedCountedIndexedAndArchived) {
    const fs::path real = readertest::RealDataDir();

    // The known phases: a database of the real patterns.
    const fs::path knownDatabase = Folder("known") / "phases.par";
    {
        DataArchive known;
        ASSERT_EQ(known.NewFile(knownDatabase.string()), 0);
        for (const std::string& name : kPatterns) {
            Pattern p;
            ASSERT_EQ(p.LoadFromFile((real / name).string(), ""), 0) << name;
            ASSERT_EQ(known.AddPattern(p, name), 0) << name;
        }
        known.Flush();
        known.CloseArchive();
    }

    // Set 1: powder patterns read from the real folder itself; set 2: a numeric file.
    const fs::path out = Home() / "out";
    const fs::path control = Home() / "runs" / "unattended.ctl";
    fs::create_directories(control.parent_path());
    WriteFile(control, "2\r\n0\r\n1\r\n\"" + knownDatabase.string() + "\"\r\n" + real.string() + "/\r\n4\r\n0\r\n" +
                           (real / "xy_text.txt").string() + "\r\n" + out.string() + "\r\nDISPLAY\r\n");
    setupMultipleData dialog;
    dialog.Load();
    const RunControlResult read = ReadRunControlFile(control.string(), dialog, values_);
    ASSERT_TRUE(read.ok);
    ASSERT_TRUE(read.outputFolder);
    fs::create_directories(*read.outputFolder);
    TakeSetUp(dialog, *read.outputFolder);
    ASSERT_EQ(run_.numDataSets, 2);
    ASSERT_EQ(run_.knownKind[0], "DATABASE");

    RunContext context = Context();
    populateDatatypeLabels(context, dialog.haveMultipleSameDatasets);
    EXPECT_EQ(run_.dataTypeLabel[0], "PXRD");
    EXPECT_EQ(run_.dataTypeLabel[1], "Number");
    ASSERT_EQ(createCombinationFolders(context), 0);
    ASSERT_EQ(createDatabases(context), 0);
    ASSERT_EQ(writeRunLogHeader(context), 0);

    // The copied known phases hold every real pattern under its name.
    EXPECT_EQ(run_.referenceDatabase[0], (out / "PXRD" / "ReferenceDatabase_12-31-2009.par").string());
    {
        DataArchive copy;
        ASSERT_EQ(copy.OpenFile(run_.referenceDatabase[0], false), 0);
        EXPECT_EQ(copy.count(), static_cast<std::int32_t>(kPatterns.size()));
        for (const std::string& name : kPatterns) EXPECT_GT(copy.ItemIndex(name), 0) << name;
        copy.CloseArchive();
    }
    EXPECT_TRUE(fs::exists(out / "PXRD" / "SampleDatabase_12-31-2009.par"));
    // The numeric file follows its three header lines unchanged.
    const auto source = ReadTextLines((real / "xy_text.txt").string());
    const auto matrix = ReadTextLines((out / "Number" / "generate_matrix.dat").string());
    ASSERT_TRUE(source && matrix);
    ASSERT_EQ(matrix->size(), source->size() + 3);
    EXPECT_EQ((std::vector<std::string>(matrix->begin(), matrix->begin() + 3)), (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_TRUE(std::equal(source->begin(), source->end(), matrix->begin() + 3));
    const std::string log = ReadFile(out / "TROVlog.txt");
    EXPECT_NE(log.find("Expecting to load 2 datasets."), std::string::npos) << log;
    EXPECT_NE(log.find("Data location: " + real.string() + "/"), std::string::npos) << log;

    // The data folder as the run counts it: every file but the notes passes the masks, and
    // the lists come in name order.
    const std::vector<std::string> all = getFileList(run_.dataLocation[0]);
    const std::vector<std::string> patterns = getKnownFileList(run_.dataLocation[0]);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), FolderNameLess));
    EXPECT_EQ(countFilesInFolder(run_.dataLocation[0]), static_cast<std::int32_t>(all.size()));
    EXPECT_NE(std::find(all.begin(), all.end(), "README.md"), all.end());
    EXPECT_EQ(std::find(patterns.begin(), patterns.end(), "README.md"), patterns.end());
    EXPECT_EQ(static_cast<std::size_t>(countPatternFiles(patterns)), all.size() - 1);
    for (const std::string& name : kPatterns)
        EXPECT_NE(std::find(patterns.begin(), patterns.end(), name), patterns.end()) << name;

    // The window list sorted twice by date shows every file, the newest last.
    window_.setupFileListColumns();
    const std::optional<std::vector<FolderFile>> listed = ListFolderFiles(run_.dataLocation[0]);
    ASSERT_TRUE(listed);
    for (const FolderFile& f : *listed) window_.addFileToList(f);
    window_.sortFileList(1);
    window_.sortFileList(1);
    ASSERT_EQ(window_.FileList().Count(), static_cast<int>(all.size()));
    const auto& entries = window_.FileList().Entries();
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const FileListEntry& a, const FileListEntry& b) { return *a.date < *b.date; }));

    // A quality-control index of the reference records, then the archive of the whole folder.
    for (std::int32_t record = 1; record <= static_cast<std::int32_t>(kPatterns.size()); ++record)
        qtNewPatIndexRecord(context, record);
    EXPECT_EQ(ReadFile(out / "qtrov.dat"), " 1\r\n 2\r\n 3\r\n 4\r\n 5\r\n 6\r\n");
    Prefs().MTsaveArchive = 1;
    Prefs().MTarchiveResultsPath = (Home() / "archive").string();
    const std::set<std::string> before = FilesBelow(out);
    archiveRunResults(context);
    const fs::path archive = Home() / "archive" / "Run_12-31-2009_17-05-09.ptrovarchive";
    ASSERT_TRUE(fs::exists(archive)) << ReadFile(out / "TROVlog.txt");
    EXPECT_EQ(EntryNames(archive), before);
    EXPECT_TRUE(before.count("PXRD/ReferenceDatabase_12-31-2009.par"));
    EXPECT_TRUE(before.count("Number/generate_matrix.dat"));
    EXPECT_NE(ReadFile(out / "TROVlog.txt").find("Copy of results archived to " + archive.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "errorlog.txt"));
    EXPECT_TRUE(prompter_->asked().empty());
}

}  // namespace
}  // namespace trov::app::test
