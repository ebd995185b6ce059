/*
 * Checks the steps that lay out a run's output: the log header, the label of each data set, the
 * folders named after the labels, and the databases or copied inputs placed in them. The steps
 * pass their results on through run_: labels come first, folders are built from labels, and
 * databases go into those folders, so the tests call them in that order. A step returns 0 when the
 * run can go on, even if a data set was dropped, and 1 when the run has to end.
 */
#include "app/runs/output_preparation.h"

#include <gtest/gtest.h>

#include "app/core/accounts.h"
#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class OutputPreparationTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        out_ = Folder("out");
        // The path has no trailing separator here; the folder test adds one later to show that
        // both forms give the same paths.
        run_.outputFolder = out_.string();
    }
    // Data set i of the run as the driver leaves it after the set-up.
    void Use(int i, const std::string& type, const std::string& kind, const std::string& location) {
        const auto k = static_cast<std::size_t>(i);
        run_.dataSetUsed[k] = 1;
        run_.dataTypeName[k] = type;
        run_.sourceKind[k] = kind;
        // Only the kind of the known phases is preset. They stay switched off until a test sets
        // useKnownPhases.
        run_.knownKind[k] = "FILES";
        run_.dataLocation[k] = location;
        // The count goes up on each call, so a test calls this once for each data set; a repeated
        // index would be counted twice.
        ++run_.numDataSets;
    }
    // The labels, folders and databases of the sets in use, as the driver makes them; whether
    // each step went well.
    bool PrepareTheSets() {
        RunContext context = Context();
        populateDatatypeLabels(context, false);
        // The databases are tried only if the folders were made, since they are placed in them.
        return createCombinationFolders(context) == 0 && createDatabases(context) == 0;
    }
    fs::path out_;
};

TEST_F(OutputPreparationTest, LabelsFollowTheTypeAndTheNumbering) {
    struct Case {
        const char* type;
        bool numbered;
        int number;
        std::optional<std::string> label;
    };
    // The number is added only when numbering is on, so IR with number 4 stays "IR". Numeric
    // changes its stem as well, "Number" alone but "Num3" with a number, and "None" takes no
    // number at all. Text after a known type is accepted, as in "Powder XRD (Data set 1)", but the
    // case has to match: "raman" gives no label.
    const Case cases[] = {
        {"Powder XRD", false, 1, "PXRD"},
        {"Powder XRD (Data set 1)", true, 1, "PXRD1"},
        {"Raman", true, 2, "Raman2"},
        {"DSC", true, 3, "DSC3"},
        {"IR", false, 4, "IR"},
        {"Numeric", false, 3, "Number"},
        {"Numeric", true, 3, "Num3"},
        {"Other", true, 4, "Other4"},
        {"None", true, 2, "None"},
        {"raman", false, 1, std::nullopt},
        {"", false, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DataTypeLabel(c.type, c.numbered, c.number), c.label) << c.type;

    RunContext context = Context();
    run_.dataTypeName = {"Powder XRD", "Raman", "None", "unknown"};
    // An unknown type yields no label, so the entry keeps what it held before.
    run_.dataTypeLabel[3] = "kept";
    populateDatatypeLabels(context, true);
    EXPECT_EQ(run_.dataTypeLabel[0], "PXRD1");
    EXPECT_EQ(run_.dataTypeLabel[1], "Raman2");
    EXPECT_EQ(run_.dataTypeLabel[2], "None");
    EXPECT_EQ(run_.dataTypeLabel[3], "kept");
    // A second pass replaces the numbered labels, so the numbering can be changed after labels
    // were made.
    populateDatatypeLabels(context, false);
    EXPECT_EQ(run_.dataTypeLabel[0], "PXRD");
    EXPECT_EQ(run_.dataTypeLabel[1], "Raman");
}

TEST_F(OutputPreparationTest, CombinationFoldersJoinTheLabels) {
    RunContext context = Context();
    Use(0, "Powder XRD", "FILES", "/p/");
    Use(1, "Raman", "FILES", "/r/");
    run_.dataTypeName[2] = "None";
    run_.dataTypeName[3] = "None";
    // A leftover path for a set of type "None" has to be cleared, or later steps could write to an
    // old folder.
    run_.combinationFolder[3] = "old";
    populateDatatypeLabels(context, true);
    ASSERT_EQ(createCombinationFolders(context), 0);
    const std::string base = out_.string() + "/";
    EXPECT_EQ(run_.combinationFolder[0], base + "PXRD1");
    EXPECT_EQ(run_.combinationFolder[1], base + "Raman2");
    EXPECT_EQ(run_.combinationFolder[2], "");
    EXPECT_EQ(run_.combinationFolder[3], "");
    // Entries 0 to 3 are the single sets and the joined ones follow: 4 is sets 1 and 2, 5 is sets
    // 1 and 3, and 14 is all four, with the other pairs and the triples between. A set of type
    // "None" has no folder of its own, yet its label still appears in the joined names.
    EXPECT_EQ(run_.combinationFolder[4], base + "PXRD1&Raman2");
    EXPECT_EQ(run_.combinationFolder[5], base + "PXRD1&None");
    EXPECT_EQ(run_.combinationFolder[14], base + "PXRD1&Raman2&None&None");
    EXPECT_TRUE(fs::is_directory(out_ / "PXRD1"));
    EXPECT_TRUE(fs::is_directory(out_ / "Raman2"));
    // A joined folder is only named at this step; the folders of the single sets are the ones
    // made.
    EXPECT_FALSE(fs::exists(out_ / "PXRD1&Raman2"));
    // A trailing separator is not doubled.
    run_.outputFolder = out_.string() + "/";
    ASSERT_EQ(createCombinationFolders(context), 0);
    EXPECT_EQ(run_.combinationFolder[0], base + "PXRD1");
}

TEST_F(OutputPreparationTest, OneDataSetMakesNoSubfolderAndItsDatabaseLiesInTheOutputFolder) {
    RunContext context = Context();
    Use(0, "Powder XRD", "FILES", "/p/");
    run_.useKnownPhases[0] = 1;
    // Both fields start at the user's known phases. createDatabases then points referenceDatabase
    // at the new file, while knownLocation keeps the source.
    run_.knownLocation[0] = run_.referenceDatabase[0] = "/known/";
    populateDatatypeLabels(context, false);
    ASSERT_EQ(createCombinationFolders(context), 0);
    EXPECT_FALSE(fs::exists(out_ / "PXRD"));
    ASSERT_EQ(createDatabases(context), 0);
    // The date in the names is the day of the test clock, month first, with dashes that are valid
    // in a file name.
    EXPECT_EQ(run_.sampleDatabase[0], out_.string() + "/SampleDatabase_12-31-2009.par");
    EXPECT_EQ(run_.referenceDatabase[0], out_.string() + "/ReferenceDatabase_12-31-2009.par");
    EXPECT_EQ(run_.knownLocation[0], "/known/");
    // With one data set the first four entries all hold the output folder itself, including those
    // of the unused sets.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(run_.combinationFolder[i], out_.string()) << i;
    DataArchive db;
    EXPECT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    EXPECT_EQ(db.count(), 0);
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(out_)) entries.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison. Comparing the full list also shows that nothing else was left in the folder.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"ReferenceDatabase_12-31-2009.par", "SampleDatabase_12-31-2009.par"}));

    // Another day in the same folder: new names beside the old ones.
    clock_.Advance(86400);
    RunContext next = Context();
    ASSERT_EQ(createDatabases(next), 0);
    EXPECT_EQ(run_.sampleDatabase[0], out_.string() + "/SampleDatabase_01-01-2010.par");
    EXPECT_TRUE(fs::exists(out_ / "SampleDatabase_12-31-2009.par"));
}

TEST_F(OutputPreparationTest, ChosenDatabasesAndMatricesAreCopiedUnderTheirNames) {
    const fs::path in = Folder("in");
    for (const char* name : {"samples.par", "refs.par"}) {
        DataArchive db;
        ASSERT_EQ(db.NewFile((in / name).string()), 0);
    }
    WriteFile(in / "matrix.txt", "1 0.5\r\n0.5 1\r\n");
    RunContext context = Context();
    Use(0, "Powder XRD", "DATABASE", (in / "samples.par").string());
    Use(1, "Raman", "MATRIX", (in / "matrix.txt").string());
    run_.useKnownPhases[0] = 1;
    run_.knownKind[0] = "DATABASE";
    run_.knownLocation[0] = run_.referenceDatabase[0] = (in / "refs.par").string();
    run_.dataTypeName[2] = run_.dataTypeName[3] = "None";
    populateDatatypeLabels(context, false);
    ASSERT_EQ(createCombinationFolders(context), 0);
    ASSERT_EQ(createDatabases(context), 0);
    EXPECT_EQ(run_.sampleDatabase[0], (out_ / "PXRD" / "samples.par").string());
    EXPECT_EQ(ReadFile(out_ / "PXRD" / "samples.par"), ReadFile(in / "samples.par"));
    // A copied sample database keeps its own file name, but a copied reference database takes the
    // dated name that a new one would have.
    EXPECT_EQ(run_.referenceDatabase[0], (out_ / "PXRD" / "ReferenceDatabase_12-31-2009.par").string());
    EXPECT_EQ(ReadFile(run_.referenceDatabase[0]), ReadFile(in / "refs.par"));
    EXPECT_EQ(run_.knownLocation[0], (in / "refs.par").string());
    // A matrix is always copied under the name correlations.txt, whatever the source is called,
    // and sampleDatabase then holds the path of that text file.
    EXPECT_EQ(run_.sampleDatabase[1], (out_ / "Raman" / "correlations.txt").string());
    EXPECT_EQ(ReadFile(run_.sampleDatabase[1]), "1 0.5\r\n0.5 1\r\n");
    // Overwriting an older copy.
    WriteFile(in / "matrix.txt", "1\r\n");
    // The new source is shorter than the earlier copy, so any text left over from the old one
    // would show.
    ASSERT_EQ(createDatabases(context), 0);
    EXPECT_EQ(ReadFile(run_.sampleDatabase[1]), "1\r\n");
    EXPECT_EQ(ReadFile(in / "matrix.txt"), "1\r\n");
}

// A chosen matrix saved with a UTF-8 byte-order mark is copied without it, for the cluster
// programs; the user's file keeps it.
TEST_F(OutputPreparationTest, AMatrixIsCopiedWithoutAByteOrderMark) {
    const fs::path in = Folder("in");
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow: "\xBF1" would be read as one escape.
    WriteFile(in / "matrix.txt", "\xEF\xBB\xBF" "1\t0.5\r\n0.5\t1\r\n");
    Use(0, "Numeric", "MATRIX", (in / "matrix.txt").string());
    ASSERT_TRUE(PrepareTheSets());
    EXPECT_EQ(run_.sampleDatabase[0], (out_ / "correlations.txt").string());
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "1\t0.5\r\n0.5\t1\r\n");
    EXPECT_EQ(ReadFile(in / "matrix.txt"), "\xEF\xBB\xBF" "1\t0.5\r\n0.5\t1\r\n");
}

TEST_F(OutputPreparationTest, AFileThatIsItsOwnTargetIsUsedAsItIs) {
    // The chosen matrix already is the copy in the output folder.
    WriteFile(out_ / "correlations.txt", "1 0.25\r\n0.25 1\r\n");
    Use(0, "Numeric", "MATRIX", (out_ / "correlations.txt").string());
    ASSERT_TRUE(PrepareTheSets());
    EXPECT_EQ(run_.sampleDatabase[0], (out_ / "correlations.txt").string());
    // Source and target are the same path here. Opening the target for writing before reading the
    // source would empty the user's matrix.
    EXPECT_EQ(ReadFile(out_ / "correlations.txt"), "1 0.25\r\n0.25 1\r\n");
}

TEST_F(OutputPreparationTest, NumericDataGetTheirDataMatrixOnce) {
    const fs::path in = Folder("in");
    WriteFile(in / "numbers.dat", "a 1 2\r\nb 3 4\r\n");
    RunContext context = Context();
    Use(0, "Numeric", "NUMERIC", (in / "numbers.dat").string());
    populateDatatypeLabels(context, false);
    ASSERT_EQ(createCombinationFolders(context), 0);
    ASSERT_EQ(createDatabases(context), 0);
    EXPECT_EQ(run_.sampleDatabase[0], (out_ / "generate_matrix.dat").string());
    // Three header lines come before the unchanged table: the second is the lambda value, and the
    // third is 0 because the table has no weights line (1 with one).
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat"), "1\r\n2\r\n0\r\na 1 2\r\nb 3 4\r\n");
    // The marker text shows that an existing matrix is kept. setupNumericDataset writes a file of
    // this name too, with the options chosen there, and preparing it again would overwrite that.
    WriteFile(out_ / "generate_matrix.dat", "prepared");
    ASSERT_EQ(createDatabases(context), 0);
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat"), "prepared");
}

TEST_F(OutputPreparationTest, FailuresDropADataSetOrEndTheRun) {
    LogInto(out_);
    RunContext context = Context();
    // The data set's folder is a file: its database cannot be made.
    Use(0, "Powder XRD", "FILES", "/p/");
    Use(1, "Raman", "FILES", "/r/");
    run_.useKnownPhases[1] = 1;
    run_.dataTypeName[2] = run_.dataTypeName[3] = "None";
    populateDatatypeLabels(context, false);
    ASSERT_EQ(createCombinationFolders(context), 0);
    // The folder is swapped for a file only after the folder step went well, so it is the database
    // step that fails.
    fs::remove(out_ / "Raman");
    WriteFile(out_ / "Raman", "not a folder");
    // A new database that cannot be made costs only its own data set, so the step still returns 0
    // and set 1 stays in use.
    ASSERT_EQ(createDatabases(context), 0);
    EXPECT_EQ(run_.dataSetUsed[0], 1);
    EXPECT_EQ(run_.dataSetUsed[1], 0);
    EXPECT_EQ(run_.useKnownPhases[1], 0);
    const std::string path = out_.string() + "/Raman/SampleDatabase_12-31-2009.par";
    const std::string known = out_.string() + "/Raman/ReferenceDatabase_12-31-2009.par";
    // The whole log is compared, which also fixes the order: the sample database is reported
    // first, then the known phases of the same set.
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"), "Error creating database at " + path +
                                                  "\r\nData set 2 (Raman) will not be used.\r\n"
                                                  "Error creating known phase database at " +
                                                  known + "\r\nKnown phases will not be used for data set 2 (Raman).\r\n");
    EXPECT_NE(ReadFile(out_ / "errorlog.txt").find("Known phases will not be used for data set 2 (Raman)."),
              std::string::npos);

    // A database that cannot be copied, and a kind the run does not know, end it.
    for (const char* kind : {"DATABASE", "SOMETHING"}) {
        // The log is removed on each pass because the comparison below expects this pass's message
        // alone.
        fs::remove(out_ / "TROVlog.txt");
        // The set was dropped above, so it is switched on again to have its source handled.
        run_.dataSetUsed[1] = 1;
        run_.sourceKind[1] = kind;
        run_.dataLocation[1] = (Home() / "missing.par").string();
        EXPECT_EQ(createDatabases(context), 1) << kind;
        EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"), "A major error occurred when trying to create the output databases.\r\n");
    }

    // Known phases of an unused data set without a folder are not made at the root.
    run_.sourceKind[1] = "FILES";
    run_.dataSetUsed[1] = 0;
    // Set 3 has the type "None" and so an empty folder; joining a file name to it would give a
    // path at the root of the file system. Its known phases are switched off instead, and the run
    // goes on.
    run_.useKnownPhases[2] = 1;
    run_.knownKind[2] = "FILES";
    fs::remove(out_ / "TROVlog.txt");
    EXPECT_EQ(createDatabases(context), 0);
    EXPECT_EQ(run_.useKnownPhases[2], 0);
    EXPECT_FALSE(fs::exists("/ReferenceDatabase_12-31-2009.par"));
    EXPECT_NE(ReadFile(out_ / "TROVlog.txt").find("Known phases will not be used for data set 3 (None)."),
              std::string::npos);
}

TEST_F(OutputPreparationTest, AFolderThatCannotBeMadeEndsTheRun) {
    LogInto(out_);
    RunContext context = Context();
    Use(0, "Powder XRD", "FILES", "/p/");
    Use(1, "DSC", "FILES", "/d/");
    run_.dataTypeName[2] = run_.dataTypeName[3] = "None";
    populateDatatypeLabels(context, false);
    // A plain file already has the name the folder needs, so the folder cannot be made. Unlike a
    // new database that fails, this ends the whole run.
    WriteFile(out_ / "DSC", "a file where the folder goes");
    EXPECT_EQ(createCombinationFolders(context), 1);
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"),
              "A major problem occurred when trying to create the output folders in " + out_.string() + "\r\n");
    EXPECT_NE(ReadFile(out_ / "errorlog.txt").find("A major problem occurred"), std::string::npos);
}

TEST_F(OutputPreparationTest, TheRunLogHeaderNamesWhoWhereAndWhat) {
    SetEdition("dTROV", "dTROV");
    RunContext context = Context();
    Use(0, "Powder XRD", "FILES", "/powder/");
    Use(1, "Raman", "FILES", "/raman/");
    run_.referenceDatabase[0] = "/known/";
    // The set is left out of the list, but numDataSets is not lowered, so the header still expects
    // 2 datasets.
    run_.dataSetUsed[1] = 0;  // dropped on the way: not announced
    main_.ZT_DataSource = "MATRIX";
    ASSERT_EQ(writeRunLogHeader(context), 0);
    EXPECT_EQ(RunLogFile(), out_.string() + "/TROVlog.txt");
    EXPECT_EQ(ErrorLogFile(), out_.string() + "/errorlog.txt");
    // The expected names are read from the machine the test runs on, so the comparison holds on
    // any computer.
    const CNTUserWKstn who;
    // The log writes the date day first, unlike the month-first date in the database names.
    EXPECT_EQ(main_.ZT_Report_StartTime, "31/12/2009 17:05:09");
    EXPECT_EQ(main_.ZT_Report_UserMachine, who.UserName() + " on " + who.ComputerName());
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"),
              "dTROV run started at 31/12/2009 17:05:09\r\nStarted by user '" + who.UserName() + "' on computer '" +
                  who.ComputerName() + "' in domain '" + who.Domain() +
                  "'.\r\n\r\n"
                  "Expecting to load 2 datasets.\r\n"
                  "Dataset 1 (Powder XRD):\r\nData location: /powder/\r\nKnown Phase Location: /known/\r\n\r\n"
                  "Output generated directly from correlation matrix.\r\n\r\n");
    // The header sets the path of the error log but does not create the file.
    EXPECT_FALSE(fs::exists(out_ / "errorlog.txt"));
}

TEST_F(OutputPreparationTest, OneDataSetIsNotAnnouncedAndNumericDataHaveTheirNote) {
    RunContext context = Context();
    Use(0, "Numeric", "NUMERIC", "/n.dat");
    main_.ZT_DataType = "NUMERIC";
    // Both notes could apply here; the numeric data type takes precedence, and the matrix note is
    // left out.
    main_.ZT_DataSource = "MATRIX";
    ASSERT_EQ(writeRunLogHeader(context), 0);
    const std::string log = ReadFile(out_ / "TROVlog.txt");
    EXPECT_EQ(log.find("Expecting to load"), std::string::npos);
    EXPECT_NE(log.find("\r\nOutput generated from raw numeric data.\r\n\r\n"), std::string::npos);
    EXPECT_EQ(log.find("correlation matrix"), std::string::npos);
}

TEST_F(OutputPreparationTest, AHeaderWithoutItsFolderStopsTheRun) {
    RunContext context = Context();
    // This folder is never created, so the logs have nowhere to go and the failure is told in a
    // message to the user.
    run_.outputFolder = (Home() / "gone").string();
    EXPECT_EQ(writeRunLogHeader(context), 1);
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{
                  "An error occurred when trying to setup the logfile and errorlog for output. Unable to continue."});
}

}  // namespace
}  // namespace trov::app::test
