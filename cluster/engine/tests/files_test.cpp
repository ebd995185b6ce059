/*
 * Checks which files of a run are created, kept or removed and what the logs say at the end, using
 * real files in the test's folder. Most tests put input and leftover files in place, call the
 * opening routines, set or leave entries of KeepFlags, and look at the disk after CLOSE_FILES.
 * Order matters: unit contents are read while the units are still open, and the log files after
 * CLOSE_LOGFILE and ALL_DONE.
 */
#include "cluster/engine/files.h"

#include <gtest/gtest.h>

#include <cctype>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

using Files = testing::EngineFolder;

TEST_F(Files, NoCorrelationMatrix) {
    EngineState& e = *engine;
    OPEN_ERRORLOG(e);
    int n = 0, status = 0;
    OPEN_FILES(e, n, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Lines(e.Units.Content(kLogUnit)), (std::vector<std::string>{"", " No correlation matrix file found."}));
    EXPECT_EQ(Lines(e.Units.Content(kErrorUnit)),
              (std::vector<std::string>{"", " ERROR: No correlation matrix file found."}));
    // The message is compared exactly, with its four trailing blanks.
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|No correlation matrix found    "}));
    CLOSE_FILES(e);
    CLOSE_LOGFILE(e);
    ALL_DONE(e);
    EXPECT_FALSE(Exists("fort.10"));
    EXPECT_FALSE(Exists("dendrogram.dat"));
    const auto errors = Lines(ReadFile("errorlog.txt"));
    ASSERT_EQ(errors.size(), 2u + 5u);  // the failure, then the footer of a written error log
    // The failure takes indexes 0 and 1, so index 5 is the fourth line of the footer. Calling
    // rfind with position 0 matches a prefix only.
    EXPECT_EQ(errors[5].rfind(" Error log file closed at local time: ", 0), 0u);
}

TEST_F(Files, ClosingKeepsCompletedFilesAndDeletesTheRest) {
    EngineState& e = *engine;
    WriteMatrix("correlations.txt", {{1, 0.5}, {0.5, 1}});
    WriteFile("dendrogram.dat", "earlier run\n");
    WriteFile("mmds.dat", "earlier run\n");
    WriteFile("pca_na.dat", "older copy\n");
    WriteFile("cut_points.dat", "kept\n");
    WriteFile("brief_report.tmp", "earlier report\n");
    OPEN_ERRORLOG(e);
    // The old report goes when the error log is opened, before OPEN_FILES has run.
    EXPECT_FALSE(Exists("brief_report.tmp"));
    int n = 0, status = -1;
    OPEN_FILES(e, n, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(n, 2);
    // There is no amorphous.dat here, so the reduced displays are not opened and the older
    // pca_na.dat below survives.
    EXPECT_EQ(e.NonCrystallineCount, 0);
    EXPECT_TRUE(e.Units.IsOpen(kScratchUnit));
    e.Units.Write(kDendrogramUnit, "one line");
    // The flag decides what stays, not the writing: the tree unit gets a line as well but no flag,
    // and mst.dat is gone after closing.
    e.KeepFlags[kDendrogramUnit] = 1;
    e.Units.Write(kMstUnit, "written but not completed");
    CLOSE_FILES(e);
    // The new line replaces the text of the earlier run; it is not appended to it.
    EXPECT_EQ(ReadFile("dendrogram.dat"), "one line\n");
    EXPECT_FALSE(Exists("mmds.dat"));
    EXPECT_FALSE(Exists("mst.dat"));
    EXPECT_FALSE(Exists("membership.dat"));
    EXPECT_EQ(ReadFile("pca_na.dat"), "older copy\n");
    EXPECT_EQ(ReadFile("cut_points.dat"), "kept\n");
    EXPECT_TRUE(Exists("correlations.txt"));
}

TEST_F(Files, ARerunConsumesUpdateDat) {
    EngineState& e = *engine;
    // Rerun has to be set before OPEN_ERRORLOG, the call that would otherwise clear an earlier
    // report.
    e.Rerun = true;
    WriteMatrix("correlations.txt", {{1, 0.5}, {0.5, 1}});
    WriteFile("update.dat", "    1    1\n    2    2\n");
    WriteFile("long_report.tmp", "report of the earlier run\n");
    OPEN_ERRORLOG(e);
    EXPECT_TRUE(Exists("long_report.tmp"));
    int n = 0, status = -1;
    OPEN_FILES(e, n, status);
    // With every flag set, the removal of update.dat cannot come from a missing flag.
    e.KeepFlags.fill(1);
    CLOSE_FILES(e);
    EXPECT_FALSE(Exists("update.dat"));
    EXPECT_TRUE(Exists("long_report.tmp"));
}

TEST_F(Files, FlagsListOpensTheReducedDisplays) {
    EngineState& e = *engine;
    WriteMatrix("correlations.txt", {{1, 0.5, 0.1}, {0.5, 1, 0.2}, {0.1, 0.2, 1}});
    // The first line is the count and the next the pattern number: one pattern, number 3.
    WriteFile("amorphous.dat", "1\n3\n");
    int n = 0, status = -1;
    OPEN_FILES(e, n, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(e.NonCrystallineCount, 1);
    EXPECT_TRUE(e.Units.IsOpen(kPcaNaUnit));
    EXPECT_TRUE(e.Units.IsOpen(kMmdsNaUnit));
    CLOSE_FILES(e);
    EXPECT_TRUE(Exists("amorphous.dat"));
    // The reduced display was opened but has no keep flag, so closing deletes it, while the input
    // list stays.
    EXPECT_FALSE(Exists("pca_na.dat"));
}

TEST_F(Files, RunLogFooter) {
    EngineState& e = *engine;
    e.Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    e.Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
    CLOSE_LOGFILE(e);
    ALL_DONE(e);
    const auto lines = Lines(ReadFile("TROVlog.txt"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].size(), std::string(" User name is: ").size() + 30);
    EXPECT_EQ(lines[1].rfind(" Hostname is: ", 0), 0u);
    EXPECT_EQ(lines[2], "");
    // " Log file closed at local time: hh:mm:ss and date: dd-Mon-yyyy"
    const std::string closed = " Log file closed at local time: ";
    // The 30 characters are 8 for the time, 11 for the words between and 11 for the date.
    ASSERT_EQ(lines[3].size(), closed.size() + 30) << lines[3];
    EXPECT_EQ(lines[3].substr(0, closed.size()), closed);
    const std::string when = lines[3].substr(closed.size());
    // Positions 0 to 7 hold the time, 19 and 20 the day, 26 to 29 the year; the month name at 22
    // to 24 is checked below.
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 19u, 20u, 26u, 27u, 28u, 29u})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(when[i]))) << when;
    EXPECT_EQ(when.substr(8, 11), " and date: ");
    EXPECT_EQ(when[2], ':');
    EXPECT_EQ(when[21], '-');
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(when.substr(22, 3)), std::string::npos);
    const std::string difference = " (The time difference with respect to GMT (UTC) is:";
    EXPECT_EQ(lines[4].substr(0, difference.size()), difference);
    EXPECT_EQ(lines[4].substr(lines[4].size() - 10), " minutes.)");
    // Five columns are left for the offset between the label and the 10 characters of the ending.
    EXPECT_EQ(lines[4].size(), std::string(" (The time difference with respect to GMT (UTC) is:").size() + 5 + 10);
    EXPECT_EQ(lines[6], " " + std::string(100, '-'));
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(ReadFile("errorlog.txt"), "");  // nothing failed: no footer there
}

TEST(ClosingTime, DateLine) {
    std::tm t{};
    // In std::tm years count from 1900 and months from 0, so 107 and 2 stand for March 2007.
    t.tm_year = 107;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_sec = 5;
    EXPECT_EQ(ClosingTimeText(t), "14:30:05 and date: 01-Mar-2007");
}

TEST_F(Files, StrayUnitFilesAreRemoved) {
    EngineState& e = *engine;
    WriteFile("fort.7", "x");
    WriteFile("fort.42", "x");
    // Number 51 lies outside the range that is swept, unlike 7 and 42.
    WriteFile("fort.51", "x");
    e.Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    // Writing to a unit that was not opened creates a file named after its number, here fort.11.
    e.Units.Write(11, "written without an open");
    TIDY_FORT_FILES(e);
    EXPECT_FALSE(Exists("fort.7"));
    EXPECT_FALSE(Exists("fort.42"));
    EXPECT_TRUE(Exists("fort.51"));
    EXPECT_TRUE(Exists("fort.11"));  // it was open: kept until a later call
    TIDY_FORT_FILES(e);
    EXPECT_FALSE(Exists("fort.11"));
}

TEST_F(Files, QualityControlSwitch) {
    // Without qtrov.dat the switch stays off; the second call, on the same engine, finds the file
    // and turns it on.
    RUNNING_QTROV(*engine);
    EXPECT_FALSE(engine->QualityControl);
    WriteFile("qtrov.dat", " 1\n");
    RUNNING_QTROV(*engine);
    EXPECT_TRUE(engine->QualityControl);
}

}  // namespace
}  // namespace trovclus
