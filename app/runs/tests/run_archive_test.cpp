/*
 * Drives the functions of run_archive.h against real folders and compares the files, log lines and
 * prompts they leave behind. The fixture fills an output folder, sends the logs into that same
 * folder and sets the archive path in the preferences; the archive tests then call
 * archiveRunResults and look at the ZIP or the warnings. Output folder, preferences and clock are
 * fixture state, so a test changes the conditions between calls by setting them, not by passing
 * arguments. The last three tests use the output folder for the index records, the error-log
 * display and the data-matrix file.
 */
#include "app/runs/run_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <clocale>
#include <cstdio>
#include <set>

#include "app/core/results_archive.h"
#include "app/runs/cluster_launch.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class RunArchiveTest : public RunsTest {
protected:
    // The three files lie at depths zero, one and two below the output folder, so a pack that
    // stops at the first level shows up as missing entries. The archive folder itself is not made
    // here: the first archive has to create it.
    void SetUp() override {
        RunsTest::SetUp();
        out_ = Folder("out");
        run_.outputFolder = out_.string();
        LogInto(out_);
        WriteFile(out_ / "correlations.txt", "1\r\n");
        fs::create_directories(out_ / "PXRD1" / "thumbs");
        WriteFile(out_ / "PXRD1" / "SampleDatabase_12-31-2009.par", "db");
        WriteFile(out_ / "PXRD1" / "thumbs" / "a.raw.jpg", "jpg");
        archives_ = Home() / "archive";
        Prefs().MTarchiveResultsPath = archives_.string() + "/";
        Prefs().MTsaveArchive = 1;
    }
    std::string RunLog() { return ReadFile(out_ / "TROVlog.txt"); }
    std::string ErrorLog() { return ReadFile(out_ / "errorlog.txt"); }

    fs::path out_;
    fs::path archives_;
};

// One text serves both an archive switched off and an archive that failed; the two differ in
// whether errorlog.txt receives it too.
const char* kNoArchive = "Warning: no automatic archiving of results has taken place for this run.";

// The entry names of a ZIP archive as libzip lists them.
std::set<std::string> EntryNames(const fs::path& archive) {
    // An archive that cannot be opened gives an empty set, so the comparison in the test fails
    // instead of the helper. Names are copied into the set because libzip owns the strings and
    // frees them with the archive.
    std::set<std::string> names;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.insert(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return names;
}

// The clock stands at 31 December 2009, 17:05:09; the name puts month, day and year before the
// time, each part padded with zeros.
TEST_F(RunArchiveTest, TheArchiveIsNamedByTheClockAndHoldsEveryFile) {
    RunContext context = Context();
    archiveRunResults(context);
    const fs::path archive = archives_ / "Run_12-31-2009_17-05-09.ptrovarchive";
    ASSERT_TRUE(fs::exists(archive)) << RunLog();
    // The run log's own line is written after the packing.
    const std::set<std::string> expected = {"PXRD1/SampleDatabase_12-31-2009.par", "PXRD1/thumbs/a.raw.jpg",
                                            "correlations.txt"};
    EXPECT_EQ(EntryNames(archive), expected);
    EXPECT_EQ(RunLog(), "Copy of results archived to " + archive.string() + "\r\n");
    EXPECT_FALSE(fs::exists(out_ / "errorlog.txt"));
    EXPECT_TRUE(prompter_->asked().empty());

    // An independent lister sees the same files.
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
    // GTEST_SKIP returns from the test, so this point is reached only with unzip installed. The
    // quotes keep a path with blanks one argument.
    const std::string command = "unzip -l '" + archive.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string listing;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) listing += buffer;
    pclose(pipe);
    for (const std::string& name : expected) EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
    // The total catches what the set comparison hides: a name stored twice collapses in a set but
    // counts twice here.
    EXPECT_NE(listing.find("3 files"), std::string::npos) << listing;
}

// The clock does not move between the three calls, so they compete for one name and the later ones
// take _2 and _3.
TEST_F(RunArchiveTest, ASecondArchiveInTheSameSecondKeepsTheFirst) {
    RunContext context = Context();
    archiveRunResults(context);
    WriteFile(out_ / "later.txt", "later");
    archiveRunResults(context);
    archiveRunResults(context);
    const fs::path first = archives_ / "Run_12-31-2009_17-05-09.ptrovarchive";
    const fs::path second = archives_ / "Run_12-31-2009_17-05-09_2.ptrovarchive";
    const fs::path third = archives_ / "Run_12-31-2009_17-05-09_3.ptrovarchive";
    ASSERT_TRUE(fs::exists(second));
    ASSERT_TRUE(fs::exists(third));
    // later.txt was written after the first pack, so finding it here would mean the first archive
    // had been replaced.
    EXPECT_EQ(EntryNames(first).count("later.txt"), 0u);
    EXPECT_EQ(EntryNames(second).count("later.txt"), 1u);
    EXPECT_NE(RunLog().find("Copy of results archived to " + second.string() + "\r\n"), std::string::npos);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(archives_)) ++files;
    EXPECT_EQ(files, 3u);  // no temporary file left behind
    // A time before ten o'clock keeps its leading zero.
    clock_.Set(FixedClock::At(2010, 1, 2, 8, 4, 3).Now());
    // The new time gives a name not yet taken, so no number is appended.
    archiveRunResults(context);
    EXPECT_TRUE(fs::exists(archives_ / "Run_01-02-2010_08-04-03.ptrovarchive"));
}

TEST_F(RunArchiveTest, ArchivingOffWritesOnlyTheRunLogWarning) {
    Prefs().MTsaveArchive = 0;
    RunContext context = Context();
    archiveRunResults(context);
    EXPECT_EQ(RunLog(), std::string(kNoArchive) + "\r\n");
    EXPECT_FALSE(fs::exists(out_ / "errorlog.txt"));
    EXPECT_FALSE(fs::exists(archives_));
}

// The context is built once, before the cases change run_ and the preferences. The pack case can
// fail as expected only if the context refers to run_ and does not hold a copy.
TEST_F(RunArchiveTest, AnArchiveThatCannotBeWrittenIsWarnedOfInBothLogs) {
    RunContext context = Context();
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        // Two levels below an existing folder: only one level is made.
        {"two levels", [&] { Prefs().MTarchiveResultsPath = (Home() / "a" / "b").string() + "/"; }},
        // A file where the folder should be.
        {"file", [&] {
             WriteFile(Home() / "taken", "x");
             Prefs().MTarchiveResultsPath = (Home() / "taken").string();
         }},
        // The pack itself fails: nothing to pack.
        {"pack", [&] {
             Prefs().MTarchiveResultsPath = archives_.string();
             run_.outputFolder = (Home() / "no-output").string();
         }},
    };
    for (const Case& c : cases) {
        // The run log is compared whole, so the lines of the previous case must go first.
        fs::remove(out_ / "TROVlog.txt");
        fs::remove(out_ / "errorlog.txt");
        c.prepare();
        archiveRunResults(context);
        EXPECT_EQ(RunLog(), std::string(kNoArchive) + "\r\n") << c.name;
        EXPECT_NE(ErrorLog().find(kNoArchive), std::string::npos) << c.name;
        // The pack case points at a missing folder. Without this reset the permission check below
        // would fail for that reason and prove nothing about permissions.
        run_.outputFolder = out_.string();
    }
    EXPECT_FALSE(fs::exists(Home() / "a"));
    // Root may write whatever the permission bits say, so the check makes sense for other users
    // only.
    if (geteuid() != 0) {
        fs::remove(out_ / "TROVlog.txt");
        fs::create_directories(archives_);
        Prefs().MTarchiveResultsPath = archives_.string();
        // Without the write bit the folder can be listed and entered, but no file can be created
        // in it.
        fs::permissions(archives_, fs::perms::owner_read | fs::perms::owner_exec);
        archiveRunResults(context);
        fs::permissions(archives_, fs::perms::owner_all);
        EXPECT_EQ(RunLog(), std::string(kNoArchive) + "\r\n");
    }
}

TEST_F(RunArchiveTest, IndexRecordsAreAppendedAfterOneBlank) {
    RunContext context = Context();
    for (std::int32_t index : {1, 2, 12}) qtNewPatIndexRecord(context, index);
    // The blank is a fixed prefix and no padding to a width: 12 has one blank before it just as 1
    // has.
    EXPECT_EQ(ReadFile(out_ / "qtrov.dat"), " 1\r\n 2\r\n 12\r\n");
    run_.outputFolder = (Home() / "gone").string();
    qtNewPatIndexRecord(context, 3);  // lost without a word
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(RunArchiveTest, TheErrorLogIsShownOrTheFailureSaid) {
    RunContext context = Context();
    WriteFile(out_ / "errorlog.txt", "failed\r\n");
    showErrorLog(context);
    EXPECT_EQ(window_.logWindows, std::vector<std::string>{(out_ / "errorlog.txt").string()});
    EXPECT_TRUE(prompter_->asked().empty());
    fs::remove(out_ / "errorlog.txt");
    showErrorLog(context);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Sorry, an error occurred. Unable complete request."});
}

TEST_F(RunArchiveTest, TheDataMatrixUsesAPointAndCrLfWhateverTheLocale) {
    const fs::path in = Folder("in");
    WriteFile(in / "numbers.txt", "label,x,y\n s1, 1.5,2,5\n\ns2,3,4\n");
    // setlocale returns a pointer to storage that a later call may overwrite, hence the copy into
    // a string.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    SetSystemDecimalSeparator(",");
    Prefs().DBThaveLabels = 1;
    Prefs().DBTlambdaValue = 2.0f;
    Prefs().DBTusingWeights = 0;
    ASSERT_TRUE(writeDataMatrixFile((in / "numbers.txt").string(), out_.string()));
    // Three header lines come first: the label flag 1, the lambda 2 without decimals and the
    // weights flag 0. The source text follows with its LF ends turned into CR LF; its commas and
    // its blank line stay.
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat"), "1\r\n2\r\n0\r\nlabel,x,y\r\n s1, 1.5,2,5\r\n\r\ns2,3,4\r\n");
    Prefs().DBTlambdaValue = 0.5f;
    ASSERT_TRUE(writeDataMatrixFile((in / "numbers.txt").string(), out_.string()));
    // Ten characters cover "1" and "0.5" with their line ends (3 + 5) and "0" with its CR (2). A
    // locale-dependent number would read "0,5" here.
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat").substr(0, 10), "1\r\n0.5\r\n0\r");
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_ALL, old.c_str());
    if (!german) std::printf("no German locale installed: the separator was pinned only\n");
    // A source that cannot be read leaves the file there as it was.
    EXPECT_FALSE(writeDataMatrixFile((in / "missing.txt").string(), out_.string()));
    EXPECT_FALSE(writeDataMatrixFile(in.string(), out_.string()));
    EXPECT_EQ(ReadFile(out_ / "generate_matrix.dat").substr(0, 10), "1\r\n0.5\r\n0\r");
}

}  // namespace
}  // namespace trov::app::test
