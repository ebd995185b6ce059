/*
 * Runs showErrorLog on a run folder with and without an error log in it. A run window derived from
 * the recording one opens the real log window and keeps the pointer, through which the test reads
 * the window's state and text. A log that exists must come up without a prompt, each call in a new
 * window; a missing one must end in a message.
 */
#include "app/runs/qt/log_window.h"

#include <QApplication>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/core_gui/frm_log_file.h"
#include "app/runs/recording_run_window.h"
#include "app/runs/run_archive.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// The run window's way of showing a log, over the real log window.
class LogShowingRunWindow : public RecordingRunWindow {
public:
    bool ShowLogWindow(const std::string& path) override {
        // The base class still records the call. Each call overwrites shown, so a test that needs
        // the earlier window has to copy the pointer first.
        RecordingRunWindow::ShowLogWindow(path);
        shown = ShowLogFileWindow(path);
        return shown != nullptr;
    }
    frmLogFile* shown = nullptr;
};

class LogWindowTest : public RunsTest {};

TEST_F(LogWindowTest, TheErrorLogOfAFailedRunOpensInALogWindow) {
    const fs::path out = Folder("out");
    WriteFile(out / "errorlog.txt", "31/12/2009 17:05:09\r\nNo data found in any of the specified locations.\r\n");
    run_.outputFolder = out.string();
    LogShowingRunWindow window;
    RunContext context{window, main_.Link(), clock_, run_, values_};
    showErrorLog(context);
    ASSERT_NE(window.shown, nullptr);
    EXPECT_TRUE(window.shown->isVisible());
    EXPECT_FALSE(window.shown->isModal());
    EXPECT_EQ(window.shown->objectName(), "frmLogFile");
    EXPECT_TRUE(window.shown->txtLogFile->toPlainText().contains("No data found in any of the specified locations."));
    EXPECT_TRUE(prompter_->asked().empty());
    // A second failure gets a window of its own.
    frmLogFile* first = window.shown;
    showErrorLog(context);
    EXPECT_NE(window.shown, first);
    first->close();
    window.shown->close();
    QApplication::processEvents();

    // shown still points at the second window here, so it can turn null only if ShowLogWindow is
    // called again and gets no window for the missing file.
    fs::remove(out / "errorlog.txt");
    showErrorLog(context);
    EXPECT_EQ(window.shown, nullptr);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Sorry, an error occurred. Unable complete request."});
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible() && w->objectName() == "frmLogFile");
}

}  // namespace
}  // namespace trov::app::test
