/*
 * Tests the automatic-run window with recorded stages and a scripted prompter in place of real
 * work and real questions. Form_Load carries out the run and returns when it has ended, so a test
 * that must act in the middle does so from a callback in the import stage. Answers are queued
 * before the click, key or close that asks for them. Afterwards the tests look at the run's
 * values, the messages asked and the windows the host was told to open.
 */
#include "app/runs/qt/auto_db.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/runs/tests/runs_test_support.h"
#include "app/shell/program_values.h"
#include "app/runs/tests/recording_stages.h"

namespace trov::app::test {
namespace {

// Each test starts from reset program and run values, with fresh data and output folders and the
// mode set to "Auto". These values are global, so a test that leaves them changed would otherwise
// affect the next.
class AutoDBTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        data_ = Folder("data");
        out_ = Folder("out");
        SetEdition("ZenTROV", "ZenTROV");
        MDIMainValues().mode = "Auto";
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        SetRunDataLocation(data_.string());
        SetRunOutputFolder(out_.string());
        SetRunReferenceLocation("<None>");
    }
    // The options are unloaded and the program values reset before the base fixture is taken down,
    // so nothing set here lasts into another test.
    void TearDown() override {
        UnloadOptions();
        ResetProgramValues();
        RunsTest::TearDown();
    }
    // Finds a child by type and object name. A missing one is recorded as a failure and null is
    // returned; EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
    // value.
    template <class W> static W* Named(QWidget& window, const char* name) {
        W* widget = window.findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    RecordingAutoRunHost host_;
    fs::path data_, out_;
};

// A stage that lets a test act on the window while the run is going on.
class Acting : public RecordingAutoRunStages {
public:
    // Called inside Form_Load, on the same thread, while the run is under way. Left empty, the
    // stage goes straight to its result.
    std::function<void()> duringImport;
    std::int16_t importNewDataFiles(AutoRun& run) override {
        if (duringImport) duringImport();
        // The result is read after the callback, so a cancel made there already counts: 3 for a
        // cancelled run, 0 for one that goes on.
        return run.manualCancelRun ? 3 : 0;
    }
};

TEST_F(AutoDBTest, TheControlsCarryTheirNamesAndCaptions) {
    // The stages are declared before the window, here and in the other tests, so that they outlive
    // the window that uses them.
    RecordingAutoRunStages stages;
    AutoDB window(host_, stages);
    EXPECT_EQ(Named<QLabel>(window, "Label5")->text(), "Looking for data in:");
    EXPECT_EQ(Named<QLabel>(window, "Label10")->text(), "Output files saved in:");
    EXPECT_EQ(Named<QLabel>(window, "lblGotKnownPhases")->text(), "Reference phases have been provided.");
    EXPECT_EQ(Named<QLabel>(window, "Label2")->text(), "files loaded of a possible");
    EXPECT_EQ(Named<QGroupBox>(window, "Frame1")->title(), "Status");
    EXPECT_EQ(Named<QLabel>(window, "lblStatus")->text(), "Waiting for data...");
    EXPECT_EQ(Named<QPushButton>(window, "cmdMatchNow")->text(), "Match Now");
    EXPECT_EQ(Named<QPushButton>(window, "CmdPrefs")->text(), "Preferences");
    EXPECT_EQ(Named<QPushButton>(window, "cmdQuit")->text(), "Exit Auto Mode");
    EXPECT_NE(Named<QTableView>(window, "grdPats"), nullptr);
    EXPECT_NE(Named<QProgressBar>(window, "pbProgress"), nullptr);
    EXPECT_NE(window.findChild<QWidget*>("Graph1"), nullptr);
    EXPECT_NE(window.findChild<QWidget*>("Graph2"), nullptr);
}

// With nothing cancelled the run passes through its stages to the end, and the host is asked for
// exactly one window, "AutoDisplay". No message may appear on the way.
TEST_F(AutoDBTest, ARunEndsInTheResultsWindowWithTheWindowHidden) {
    RecordingAutoRunStages stages;
    AutoDB window(host_, stages);
    window.show();
    window.Form_Load();
    EXPECT_FALSE(window.Running());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "ZenTROV - Automatic Mode");
    EXPECT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
    EXPECT_FALSE(Named<QPushButton>(window, "cmdQuit")->isEnabled());
    EXPECT_EQ(window.startedMode(), "Auto");
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(AutoDBTest, RemappedModesRunNoSetUp) {
    // Both values are set anew in each pass, so the second mode does not depend on what the first
    // run left behind.
    for (const char* mode : {"Auto_ArchiveView", "Auto_DB_Quiet"}) {
        RecordingAutoRunStages stages;
        AutoDB window(host_, stages);
        MDIMainValues().mode = mode;
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        window.Form_Load();
        // Asking for a file would be a sign of the set-up, so no question of that kind may be
        // recorded.
        for (const auto& asked : prompter_->asked()) EXPECT_NE(asked.kind, ScriptedPrompter::Kind::File) << mode;
        // No set-up filled the location labels.
        EXPECT_EQ(Named<QLabel>(window, "lblFileLoc")->text(), "") << mode;
        EXPECT_EQ(window.startedMode(), mode);
    }
}

TEST_F(AutoDBTest, AQuestionAnsweredNoChangesNothing) {
    Acting stages;
    // The callback is written before the window exists, so it reaches the window through this
    // pointer, which is set before Form_Load runs.
    AutoDB* seen = nullptr;
    std::int16_t totalBefore = 0, totalAfter = 0;
    stages.duringImport = [&] {
        totalBefore = seen->run().TotalFiles;
        // Three buttons and then Escape ask one question each, which makes the four messages
        // expected below. After four refusals the run still has its file total and ends in the
        // results window.
        for (const char* button : {"cmdMatchNow", "CmdPrefs", "cmdQuit"}) {
            prompter_->QueueMessage(MsgAnswer::No);
            Named<QPushButton>(*seen, button)->click();
        }
        prompter_->QueueMessage(MsgAnswer::No);
        QTest::keyClick(seen, Qt::Key_Escape);
        totalAfter = seen->run().TotalFiles;
    };
    AutoDB window(host_, stages);
    seen = &window;
    window.show();
    window.Form_Load();
    EXPECT_EQ(totalAfter, totalBefore);
    EXPECT_EQ(prompter_->messages().size(), 4u);
    EXPECT_EQ(host_.optionsShown, 0);
    EXPECT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
}

TEST_F(AutoDBTest, MatchNowBeforeAnyPatternLeavesNoFilesToWaitFor) {
    Acting stages;
    AutoDB* seen = nullptr;
    // Starts at -1, a value the run is not expected to give, so a final 0 also proves that the
    // callback ran.
    std::int16_t total = -1;
    stages.duringImport = [&] {
        prompter_->QueueMessage(MsgAnswer::Yes);
        // Return stands for the Match Now button here. With no pattern loaded yet, Yes brings the
        // number of files to wait for down to 0, and the time-out in the options to "0".
        QTest::keyClick(seen, Qt::Key_Return);
        total = seen->run().TotalFiles;
    };
    AutoDB window(host_, stages);
    seen = &window;
    window.show();
    window.Form_Load();
    EXPECT_EQ(total, 0);
    EXPECT_EQ(seen->run().currentFilesToLoad, 0);
    EXPECT_EQ(frmOptionsInstance()("txtTimeOut").Text(), "0");
}

// Only one answer is queued, for the button. The close that follows must not ask again, as the run
// is already cancelled; it hides the window while the run finishes. No results window opens and no
// error log is written.
TEST_F(AutoDBTest, ExitAnsweredYesEndsTheRunSilently) {
    Acting stages;
    AutoDB* seen = nullptr;
    stages.duringImport = [&] {
        prompter_->QueueMessage(MsgAnswer::Yes);
        Named<QPushButton>(*seen, "cmdQuit")->click();
        // Closing the window while its run goes on is refused.
        seen->close();
        EXPECT_TRUE(seen->Running());
        EXPECT_FALSE(seen->isVisible());
    };
    AutoDB window(host_, stages);
    seen = &window;
    window.show();
    window.Form_Load();
    EXPECT_EQ(prompter_->messages().size(), 1u);  // the question only
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_TRUE(window.run().manualCancelRun);
    EXPECT_FALSE(fs::exists(out_ / "errorlog.txt"));
    EXPECT_FALSE(window.isVisible());
}

// The window's close box during the run asks as Exit Auto Mode does: Yes ends the run as Exit
// does, No leaves it going.
TEST_F(AutoDBTest, ClosingTheWindowDuringTheRunAsksAsExitAutoModeDoes) {
    for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        // The prompter's messages pile up over both passes, so the check is for one more than
        // before, not for one in all. The host's list is cleared instead.
        const std::size_t asked = prompter_->messages().size();
        host_.windows.clear();
        MDIMainValues().mode = "Auto";
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        Acting stages;
        AutoDB* seen = nullptr;
        stages.duringImport = [&] {
            prompter_->QueueMessage(answer);
            seen->close();
        };
        AutoDB window(host_, stages);
        seen = &window;
        window.show();
        window.Form_Load();
        ASSERT_EQ(prompter_->messages().size(), asked + 1);
        EXPECT_EQ(prompter_->messages().back(),
                  "Are you sure you want to exit automatic mode? This will end the current run prematurely!");
        EXPECT_EQ(window.run().manualCancelRun, answer == MsgAnswer::Yes);
        // Yes leaves no results window behind; No lets the run go on to open it.
        EXPECT_EQ(host_.windows.empty(), answer == MsgAnswer::Yes);
        // Once the run has ended the window closes.
        EXPECT_TRUE(window.close());
    }
}

// The program's end ends a run under way at once, without the question, and a close after it
// asks nothing either.
TEST_F(AutoDBTest, TheProgramsEndEndsTheRunWithoutAQuestion) {
    Acting stages;
    AutoDB* seen = nullptr;
    // No answer is queued, as neither call may ask. EndRunAtOnce marks the run as cancelled, and
    // the close then only hides the window, which still counts as running until the stage returns.
    stages.duringImport = [&] {
        seen->EndRunAtOnce();
        seen->close();
        EXPECT_TRUE(seen->Running());
        EXPECT_FALSE(seen->isVisible());
    };
    AutoDB window(host_, stages);
    seen = &window;
    window.show();
    window.Form_Load();
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_TRUE(window.run().manualCancelRun);
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_TRUE(window.close());
}

TEST_F(AutoDBTest, ResizingUpTo13000By10000TwipsMovesNothing) {
    RecordingAutoRunStages stages;
    AutoDB window(host_, stages);
    QWidget* grid = Named<QTableView>(window, "grdPats");
    QWidget* quit = Named<QPushButton>(window, "cmdQuit");
    // This size is still within the limit, so the layout must equal the design one. The positions
    // taken here are the base for the comparison after the larger size.
    window.Form_Resize(13000, 10000);
    const QRect gridBefore = grid->geometry();
    const QRect quitBefore = quit->geometry();
    EXPECT_EQ(window.Layout(), DesignAutoRunLayout());
    // One pixel more at the screen's dpi lays the window out.
    const int pixel = static_cast<int>(1440.0 / window.logicalDpiX() + 0.999);
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so this asks for 13015 by 10015. The 0.999 added
    // above rounds a fractional pixel size up, so the step is not less than a whole pixel.
    window.Form_Resize(13000 + pixel, 10000 + pixel);
    EXPECT_NE(window.Layout(), DesignAutoRunLayout());
    EXPECT_GT(grid->geometry().height(), gridBefore.height());
    EXPECT_GT(quit->geometry().left(), quitBefore.left());
    // The button keeps its left edge 1585 twips from the right side: at 96 dpi 13015 - 1585 =
    // 11430.
    EXPECT_EQ(window.Layout().controls.at("cmdQuit").left, 13000 + pixel - 1585);
}

TEST_F(AutoDBTest, ChoosingAGridRowShowsThePattern) {
    RecordingAutoRunStages stages;
    AutoDB window(host_, stages);
    const fs::path path = out_ / "samples.par";
    {
        // The inner block ends the writing archive's life before the window's database opens the
        // same file.
        DataArchive db;
        ASSERT_EQ(db.NewFile(path.string()), 0);
        Pattern p;
        ASSERT_EQ(db.AddPattern(p, "one"), 0);
    }
    ASSERT_EQ(window.run().db->OpenFile(path.string(), false), 0);
    // The row is tied to record 1, the only pattern in the file; the grid itself was not filled by
    // a run here.
    window.AddPatternRow(1, "/data/one.xy");
    auto* grid = Named<QTableView>(window, "grdPats");
    window.show();
    // The click goes to the viewport because a Qt table view takes its mouse events there, and
    // visualRect gives positions in the viewport's coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_EQ(Named<QLabel>(window, "lblselectedSample")->text(), "Selected sample:");
}

}  // namespace
}  // namespace trov::app::test
