// The run driver over the program's run window and set-up dialog, offscreen: the failure end
// opens the error log in a log window and unloads the run window; a cancelled set-up dialog
// leaves no folder behind.

#include "app/runs/qt/run_driver_host.h"

#include <QApplication>
#include <QDialog>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/core_gui/frm_log_file.h"
#include "app/runs/run_driver.h"
#include "app/runs/tests/run_driver_support.h"
#include "app/runs/tests/runs_test_support.h"
#include "platform/tests/private_tmpdir.h"

namespace trov::app::test {
namespace {

// Fixture that runs the driver with the Qt host in place of a test double. Host and driver values
// are members, so they outlive the driver made in Run and can be inspected after it returns. The
// temporary directory is an optional because its folder is known only once the base SetUp has run.
class RunDriverHostTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        tmp_ = Folder("tmp");
        tmpdir_.emplace(tmp_);
        main_.mode = "Auto";
    }
    void TearDown() override {
        // The log window stays open after a run ends. It is closed here so that the next test's
        // search by object name cannot find an old one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmLogFile") w->close();
        tmpdir_.reset();
        RunsTest::TearDown();
    }
    // Each call builds a new driver over the fixture's shared state; the argument chooses the way
    // in, "Control" for a control file and empty for the set-up dialog.
    RunEnd Run(std::string arg) {
        RunDriver driver(host_, main_.Link(), driverValues_, run_, values_, clock_);
        return driver.ZTrunMultipleData(arg);
    }

    QtRunDriverHost host_;
    RunDriverValues driverValues_;
    fs::path tmp_;
    std::optional<trov::test::PrivateTmpdir> tmpdir_;
};

TEST_F(RunDriverHostTest, TheFailureEndShowsTheErrorLogAndUnloadsTheRunWindow) {
    Folder("A");
    Folder("B");
    // Five samples in A against six in B: the unequal counts are what brings about the failure
    // end.
    for (int i = 0; i < 5; ++i) WriteFile(Home() / "A" / ("s" + std::to_string(i) + ".xy"), "1 2\r\n");
    for (int i = 0; i < 6; ++i) WriteFile(Home() / "B" / ("s" + std::to_string(i) + ".xy"), "1 2\r\n");
    const fs::path out = Home() / "counts";
    WriteControlFile(Home() / "c.ctl", {{0, "", (Home() / "A").string()}, {5, "", (Home() / "B").string()}},
                     out.string(), "END");
    driverValues_.controlFilePath = (Home() / "c.ctl").string();
    EXPECT_EQ(Run("Control"), RunEnd::Failure);
    EXPECT_EQ(host_.LoadedWindow(), nullptr);
    frmLogFile* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmLogFile" && w->isVisible()) shown = static_cast<frmLogFile*>(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->txtLogFile->toPlainText().contains("Dataset 1 has 5 whereas Dataset 2 has 6 samples."));
    EXPECT_TRUE(fs::is_directory(out));
}

TEST_F(RunDriverHostTest, ACancelledSetUpDialogMakesNoFolder) {
    bool seen = false;
    // Only the set-up dialog is rejected and recorded, so another modal window cannot pass for it.
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == "setupMultipleData") {
            seen = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    EXPECT_EQ(Run(""), RunEnd::None);
    EXPECT_TRUE(seen);
    std::error_code ec;
    // The overload with an error code returns false on an error, so a missing folder fails the
    // check instead of throwing.
    EXPECT_TRUE(fs::is_empty(tmp_, ec));
    EXPECT_EQ(host_.LoadedWindow(), nullptr);
}

}  // namespace
}  // namespace trov::app::test
