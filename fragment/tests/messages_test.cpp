// The library's message box, file-name routine, dialog launchers, messages and run logs.

#include <gtest/gtest.h>

#include <cctype>

#include "fragment/frame.h"
#include "fragment/messages.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

TEST(ShowMessageBox, AsksThroughThePrompterWithTheLibraryTitle) {
    ScriptedBoxes boxes;
    // Only the first box gets a queued answer; the second one shows that the scripted prompter
    // answers OK when nothing is queued.
    boxes->QueueMessage(MsgAnswer::Cancel);
    // The explicit length of 15 keeps the NUL and the word after it in the string; built from the
    // plain literal it would already end at the NUL and test nothing.
    EXPECT_EQ(ShowMessageBox(std::string("Careful\0ignored", 15), 1, 1), kBoxCancel);
    EXPECT_EQ(ShowMessageBox("Failed", 0, 0), kBoxOK);
    ASSERT_EQ(boxes->asked().size(), 2u);
    const MessageRequest& warn = boxes->asked()[0].message;
    EXPECT_EQ(warn.text, "Careful") << "the text ends at its NUL";
    EXPECT_EQ(warn.title, "dTROV");
    EXPECT_EQ(warn.buttons(), MsgStyle::OKCancel);
    EXPECT_EQ(warn.icon(), MsgStyle::Exclamation);
    const MessageRequest& error = boxes->asked()[1].message;
    EXPECT_EQ(error.buttons(), MsgStyle::OKOnly);
    EXPECT_EQ(error.icon(), MsgStyle::Critical);
}

TEST(PathStrip, LeavesTheFileNameWithOrWithoutItsExtension) {
    struct Case {
        const char* path;
        int keep;
        // Both kinds of slash separate directories. Only the last extension goes, so b.tar.gz
        // becomes b.tar, and a dot in a directory name, as in /d.ir/name, must not cut the path.
        const char* name;
    } cases[] = {
        {"/a/X.cif", 1, "X.cif"},       {"/a/X.cif", 0, "X"},         {"C:\\a\\X.cif", 1, "X.cif"},
        {"C:\\a\\X.cif", 0, "X"},       {"X.cif", 1, "X.cif"},        {"X.cif", 0, "X"},
        {"/d.ir/name", 0, "name"},      {"/a/b.tar.gz", 0, "b.tar"},  {"", 0, ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        PathStrip(path, c.keep);
        EXPECT_EQ(path, c.name) << c.path << " keep " << c.keep;
    }
    // The slash after the NUL is the trap: a search for the last separator over all 14 characters
    // would give junk.
    std::string withNul("/a/X.cif\0/junk", 14);
    PathStrip(withNul, 1);
    EXPECT_EQ(withNul, "X.cif") << "the path ends at its NUL";
}

TEST(DialogLaunchers, ShowNothingByDefaultAndRefuseEmptyRequests) {
    std::vector<std::int32_t> map(2, 0), chosen(3, 1);
    const std::vector<std::string> labels = {"C1", "C2"};
    // With no launcher installed, the CIF and selection dialogs report -1 and the view reports 1,
    // so a caller sees a failure and not an empty answer.
    EXPECT_EQ(ShowCifInDialog("x.cif", "search.fgd", labels, map, 0), -1);
    EXPECT_EQ(ShowSelectDialog("search.fgd", 0, {{0, 0}}, chosen), -1);
    ViewFragment one;
    one.elements = {"C "};
    one.positions = {{0, 0}};
    one.atomFlags = {1};
    EXPECT_EQ(ShowViewDialog(one), 1);

    LaunchersInstalled launchers;
    // From here on launchers are installed, so these refusals come from the empty requests
    // themselves; the call counts below confirm that no launcher was reached.
    EXPECT_EQ(ShowCifInDialog("x.cif", "", labels, map, 0), -1);
    EXPECT_EQ(ShowSelectDialog("", 0, {{0, 0}}, chosen), -1);
    EXPECT_EQ(ShowViewDialog(ViewFragment{}), 1);
    EXPECT_EQ(launchers->cifCalls + launchers->selectCalls + launchers->viewCalls, 0)
        << "an empty fragment file or a view of no atoms creates no dialog";
    // The same fragment gave 1 above. The 0 now shows that the missing launcher was the cause
    // there and not the request.
    EXPECT_EQ(ShowViewDialog(one), 0);
    EXPECT_EQ(ShowSelectDialog("search.fgd", 0, {{0, 0}}, chosen), 0);
    EXPECT_EQ(launchers->viewCalls, 1);
    EXPECT_EQ(launchers->selectCalls, 1);
}

TEST(ShowError, LogsThenShowsAndABlankMessageDoesNothing) {
    TempDir dir;
    const fs::path logFile = dir.path() / "TROVlog.txt";
    ScriptedBoxes boxes;
    LogUnit log;
    ASSERT_EQ(OPEN_LOG(log, logFile.string()), kRunLogUnit);
    SHOW_ERROR("   ", log);
    // A blank warning returns 0, the same value as OK: the caller goes on without anyone having
    // been asked.
    EXPECT_EQ(SHOW_WARN_OKCANCLE("", log), 0);
    EXPECT_TRUE(boxes->asked().empty());
    SHOW_ERROR("No RES atom   ", log);
    // The log is closed before it is read back, so that what was written is in the file.
    log.Close();
    ASSERT_EQ(boxes->messages(), std::vector<std::string>{"No RES atom"});
    EXPECT_EQ(boxes->asked()[0].message.icon(), MsgStyle::Critical);
    const std::vector<std::string> lines = FileLines(logFile);
    // The count also shows that the two blank messages left nothing in the log.
    ASSERT_EQ(lines.size(), 3u) << "empty line, time stamp, message";
    EXPECT_EQ(lines[2], " No RES atom") << "a free-format line: one blank, then the text";
}

TEST(ShowError, WithoutALogOnlyTheBoxIsShown) {
    TempDir dir;
    ScriptedBoxes boxes;
    // A LogUnit that was never opened has unit -1. SHOW_ERROR must accept it and still show the
    // box.
    LogUnit none;
    EXPECT_EQ(none.unit(), -1);
    SHOW_ERROR("Error open CIF file", none);
    EXPECT_EQ(boxes->messages(), std::vector<std::string>{"Error open CIF file"});
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // Standard error is unit 0 and needs no OPEN_LOG, so the captured text is the message line
    // alone, without the empty line and the time stamp.
    LogUnit standardError = LogUnit::StandardError();
    EXPECT_EQ(standardError.unit(), 0);
    ::testing::internal::CaptureStderr();
    SHOW_ERROR("to standard error", standardError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " to standard error\n");
}

TEST(ShowWarnOkCancle, OnlyOkConsents) {
    TempDir dir;
    ScriptedBoxes boxes;
    LogUnit log;
    ASSERT_GE(OPEN_LOG(log, (dir.path() / "log.txt").string()), 0);
    // The answers are used in the order they are queued. Anything but OK has to count as refusal,
    // so the Abort must give 1 just as Cancel does.
    boxes->QueueMessage(MsgAnswer::OK);
    boxes->QueueMessage(MsgAnswer::Cancel);
    boxes->QueueMessage(MsgAnswer::Abort);  // a box closed by other means than its buttons
    EXPECT_EQ(SHOW_WARN_OKCANCLE("Continue?", log), 0);
    EXPECT_EQ(SHOW_WARN_OKCANCLE("Continue?", log), 1);
    EXPECT_EQ(SHOW_WARN_OKCANCLE("Continue?", log), 1);
    ASSERT_EQ(boxes->asked().size(), 3u);
    EXPECT_EQ(boxes->asked()[0].message.icon(), MsgStyle::Exclamation);
    EXPECT_EQ(boxes->asked()[0].message.buttons(), MsgStyle::OKCancel);
    log.Close();
    EXPECT_EQ(FileLines(dir.path() / "log.txt").back(), " Continue?");
}

TEST(OpenLog, AppendsAnEmptyLineAndATimeStamp) {
    TempDir dir;
    const fs::path file = dir.path() / "TROVlog.txt";
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the first OPEN_LOG.
    std::ofstream(file) << "earlier run\n";
    ScriptedBoxes boxes;
    for (int round = 0; round < 2; ++round) {
        // There is no Close here: the end of the scope has to release the file, since the next
        // round opens it again and the lines are read back afterwards.
        LogUnit log;
        EXPECT_EQ(OPEN_LOG(log, file.string()), kRunLogUnit);
        EXPECT_EQ(log.unit(), kRunLogUnit);
        log.WriteFree("Done");
    }
    EXPECT_TRUE(boxes->asked().empty());
    const std::vector<std::string> lines = FileLines(file);
    // One earlier line and two rounds of three lines, an empty one, the stamp and the message,
    // make 1 + 2 * 3 = 7.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "earlier run") << "an existing log is never truncated";
    // "yyyy-mm-dd hh:mm:ss.sss"
    const auto isStamp = [](const std::string& text) {
        // Each d stands for any digit and every other character for itself, 23 characters in all.
        const std::string shape = "dddd-dd-dd dd:dd:dd.ddd";
        if (text.size() != shape.size()) return false;
        for (std::size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
        return true;
    };
    // The empty line of each round is at index 1 and 4, and its stamp follows directly.
    for (int at : {1, 4}) {
        EXPECT_EQ(lines[static_cast<std::size_t>(at)], "");
        EXPECT_EQ(lines[static_cast<std::size_t>(at + 1)].size(), 23u);
        EXPECT_TRUE(isStamp(lines[static_cast<std::size_t>(at + 1)])) << lines[static_cast<std::size_t>(at + 1)];
    }
    EXPECT_EQ(lines[6], " Done");

    LogUnit other;
    EXPECT_EQ(OPEN_LOG(other, file.string(), kPreprocessingLogUnit), kPreprocessingLogUnit);
    // OPEN_LOG has already written its empty line and stamp; this call adds two more lines, so the
    // file grows from 7 to 11.
    EXPECT_EQ(CALL_DATE_TIME(other), kPreprocessingLogUnit);
    other.Close();
    EXPECT_EQ(FileLines(file).size(), 11u);
}

TEST(OpenLog, ALogThatCannotBeOpenedGivesOneBoxAndNoUnit) {
    TempDir dir;
    ScriptedBoxes boxes;
    // The three names fail in different ways: a directory that doesn't exist, a directory in place
    // of a file, and no name at all.
    for (const std::string& name : {(dir.path() / "missing" / "log.txt").string(), dir.path().string(), std::string()}) {
        LogUnit log;
        EXPECT_EQ(OPEN_LOG(log, name), -1) << name;
        EXPECT_EQ(log.unit(), -1);
        // Writing to a unit that did not open must do nothing. The three boxes counted below, one
        // for each name, show that it raises no further message.
        log.WriteFree("dropped");
    }
    EXPECT_EQ(boxes->messages(), std::vector<std::string>(3, "Error open/seek LOG file"));
    // A failed opening must not create the missing directory.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}
