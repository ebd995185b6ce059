/*
 * Writes log lines into a fresh folder and compares the resulting files byte for byte. The fixture
 * points the run log, the error log and the report parts at that folder, so a test only passes
 * switches, text and a part number to WriteReportLine. A failed write shows up as a question
 * recorded by the prompter, not as a return value. The later tests build header texts from the
 * account queries and send unattended questions into the same run log.
 */
#include "app/core/run_log.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>

#include "app/core/accounts.h"
#include "core_test_support.h"

namespace trov::app::test {
namespace {

class RunLogTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // A fixed format gives a stamp of 19 characters, which the size check and the character
        // positions 2 and 13 in the first test depend on.
        SetRegionalDateTimeFormat("%d/%m/%Y %H:%M:%S");
        out_ = Home() / "run";
        // The writer does not create a missing folder, so it has to exist before the first line is
        // written.
        std::filesystem::create_directory(out_);
        SetRunLogFile(RunLogFileIn(out_.string()));
        // The slash is added here and left off for the run log, so both spellings of a folder are
        // covered.
        SetErrorLogFile(ErrorLogFileIn(out_.string() + "/"));
        SetReportFolder(out_.string());
    }
    void TearDown() override {
        SetRegionalDateTimeFormat("%x %X");
        CoreTest::TearDown();
    }
    std::filesystem::path out_;
};

TEST_F(RunLogTest, RunLogAndErrorLogAreCreatedAndAppended) {
    WriteReportLine(true, true, "text", false, 0);
    // The error switch is off, so the error log keeps its single entry while the run log gets
    // both. The line end inside the text passes through unchanged.
    WriteReportLine(true, false, "two\r\nlines", false, 0);
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"), "text\r\ntwo\r\nlines\r\n");
    const std::string error = ReadFile(out_ / "errorlog.txt");
    // "dd/mm/yyyy hh:mm:ss" CR LF "text" CR LF
    ASSERT_EQ(error.size(), 19u + 2 + 4 + 2);
    EXPECT_EQ(error[2], '/');
    EXPECT_EQ(error[13], ':');
    EXPECT_EQ(error.substr(19), "\r\ntext\r\n");
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_EQ(RunLogFileIn("/a/b/"), "/a/b/TROVlog.txt");
    EXPECT_EQ(RunLogFileIn("/a/b"), "/a/b/TROVlog.txt");
}

TEST_F(RunLogTest, ReportPartsByNumber) {
    struct Case {
        int number;
        const char* file;
    };
    // Numbers below 1 go to part 1: 0 and -2 append to the same file, which therefore ends up with
    // two lines.
    for (const Case& c : {Case{3, "report_temp3.tmp"}, Case{0, "report_temp1.tmp"}, Case{-2, "report_temp1.tmp"},
                          Case{12, "report_temp12.tmp"}}) {
        WriteReportLine(false, false, "part", true, c.number);
        EXPECT_TRUE(std::filesystem::exists(out_ / c.file)) << c.number;
    }
    EXPECT_EQ(ReadFile(out_ / "report_temp1.tmp"), "part\r\npart\r\n");
    EXPECT_FALSE(std::filesystem::exists(out_ / "TROVlog.txt"));
}

TEST_F(RunLogTest, MissingFolderWarnsOnceAndWritesNothing) {
    std::filesystem::remove_all(out_);
    WriteReportLine(true, true, "lost", true, 1);
    // Three targets are asked for and none can be written, yet the user is told once per call.
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text, "Warning! Unable to write to the logfile.");
    EXPECT_EQ(prompter_->asked()[0].message.buttons(), MsgStyle::OKOnly);
    EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(RunLogTest, EarlierTargetsKeepTheirEntryWhenALaterOneFails) {
    // Targets are served in the order run log, error log, report part. The failing error log stops
    // the call there, so the part is not created.
    SetErrorLogFile((Home() / "gone" / "errorlog.txt").string());
    WriteReportLine(true, true, "kept", true, 2);
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"), "kept\r\n");
    EXPECT_FALSE(std::filesystem::exists(out_ / "report_temp2.tmp"));
    EXPECT_EQ(prompter_->asked().size(), 1u);
}

TEST_F(RunLogTest, EmptyTargetsWarnAndAllSwitchesOffDoNothing) {
    WriteReportLine(false, false, "nothing", false, 0);
    EXPECT_TRUE(prompter_->asked().empty());
    SetRunLogFile("");
    WriteReportLine(true, false, "x", false, 0);
    SetReportFolder("");
    WriteReportLine(false, false, "x", true, 1);
    EXPECT_EQ(prompter_->asked().size(), 2u);
}

TEST_F(RunLogTest, HeaderLinesComeFromTheAccountQueries) {
    const CNTUserWKstn who;
    char host[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is offered, so the zero at its end survives a name that fills
    // the rest.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string user = pw->pw_name;
    EXPECT_EQ(who.UserName(), user);
    EXPECT_EQ(who.ComputerName(), host);

    const std::time_t when = 1329208205;  // some moment; only its text form is checked
    // RunHeader holds a line end between its two lines but none at the end; WriteReportLine adds
    // that one.
    WriteReportLine(true, false, RunHeader(when, who), false, 0);
    const std::string expected = "dTROV run started at " + RegionalDateTimeText(when) + "\r\nStarted by user '" + user +
                                 "' on computer '" + host + "' in domain '" + who.Domain() + "'.\r\n";
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"), expected);

    EXPECT_EQ(AutoRunDatabaseHeader(when, who, "/data/"),
              "dTROV Auto-mode run started at " + RegionalDateTimeText(when) + "\r\n" + StartedByLine(who) +
                  "\r\nPattern data directory: /data/");
    EXPECT_EQ(AutoRunFilesHeader(when, who, "/data/", "/out/"),
              "dTROV Auto-mode run started at " + RegionalDateTimeText(when) + "\r\n" + StartedByLine(who) +
                  "\r\nData loaded from: /data/\r\ndTROV working & output directory: /out/");
    EXPECT_EQ(DatasetHeader(2, "Raman", "/d/", "/k/"),
              "Dataset 2 (Raman):\r\nData location: /d/\r\nKnown Phase Location: /k/");
    EXPECT_EQ(ExpectedDatasetsLine(3), "Expecting to load 3 datasets.");
    EXPECT_EQ(DataTypeNote("NUMERIC"), "Output generated from raw numeric data.");
    EXPECT_EQ(DataTypeNote("MATRIX"), "Output generated directly from correlation matrix.");
    EXPECT_EQ(DataTypeNote("FILES"), "");
}

TEST_F(RunLogTest, UnattendedPrompterWritesToTheRunLogAndTakesTheDefault) {
    SetPrompter(std::make_shared<UnattendedPrompter>(LogUnattendedQuestion));
    SetDefaultTitleSource([] { return AppTitle(); });
    // No title is given, so the default title source supplies "dTROV". The answer taken is logged
    // in brackets for a yes/no question, but not for a plain OK message.
    EXPECT_EQ(MsgBox("Carry on?", MsgStyle::YesNo), MsgAnswer::Yes);
    EXPECT_EQ(MsgBox("Note", MsgStyle::OKOnly, "Title"), MsgAnswer::OK);
    SetDefaultTitleSource({});
    EXPECT_EQ(ReadFile(out_ / "TROVlog.txt"), "dTROV: Carry on? [Yes]\r\nTitle: Note\r\n");
    // A log that cannot be written must not come back to the prompter.
    std::filesystem::remove_all(out_);
    // The unattended prompter is still installed here. A warning about the failed write would be
    // logged, fail again and warn again without end, so returning from this call is the check.
    WriteReportLine(true, false, "lost", false, 0);
    SetPrompter(prompter_);
}

}  // namespace
}  // namespace trov::app::test
