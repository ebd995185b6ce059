// The asking set-ups over their real windows, offscreen: the dialogs are answered by their
// controls' object names while they are shown modally.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/runs/auto_run_setups.h"
#include "app/runs/q_run_options.h"
#include "app/runs/qt/auto_db.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "app/runs/tests/runs_test_support.h"
#include "app/shell/program_values.h"
#include "app/options/qt/form_binder.h"
#include "app/runs/tests/recording_stages.h"

namespace trov::app::test {
namespace {

// Drives the set-up dialogs of automatic and quality-control runs through their Qt windows and
// checks what reaches the run or the dialog object. The fixture resets the program-wide values,
// installs the windows and points the preferences at temporary folders. Each test queues a step
// with OnModal before the call that blocks in a modal dialog. The step fires inside that dialog's
// event loop, works its controls and closes it, so the blocked call returns and the test can look
// at the outcome.
class AutoRunSetupsWindowsTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        FileRunValues() = FileRunMemory{};
        // The shower in force before the test is kept in previous_ and handed back in TearDown, so
        // the exchange does not outlast the test.
        previous_ = SetModalShower({});
        InstallRunSetupWindows();
        data_ = Folder("data");
        out_ = Folder("out");
        SetEdition("ZenTROV", "ZenTROV");
        MDIMainValues() = MainWindowValues{};
        MDIMainValues().ZT_SelectedZenTROV = "TRUE";
        Prefs().ZTlastDataDirectory = data_.string() + "/";
        Prefs().ZTlastOutputDirectory = out_.string() + "/";
        Prefs().ZTlastKnownDirectory = "<None>";
    }
    void TearDown() override {
        SetModalShower(previous_);
        UnloadOptions();
        ResetProgramValues();
        MDIMainValues() = MainWindowValues{};
        RunsTest::TearDown();
    }
    // Runs the step on the modal window once it is up.
    static void OnModal(std::function<void(QWidget*)> step) {
        // A zero-delay timer waits for the next event loop, so OnModal returns at once and the
        // step runs within the dialog opened afterwards. The step has to close that window, or the
        // call that opened it never returns.
        QTimer::singleShot(0, [step] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            step(window);
        });
    }
    static void Shot(QWidget* window, const char* name) {
        if (const char* folder = std::getenv("TROV_SCREENSHOT_DIR"))
            window->grab().save(QString(folder) + "/" + name + ".png");
    }

    ModalShower previous_;
    RecordingAutoRunHost host_;
    RecordingAutoRunStages stages_;
    fs::path data_, out_;
};

TEST_F(AutoRunSetupsWindowsTest, AFileRunAnsweredInItsWindowRunsToTheResults) {
    MDIMainValues().mode = "Auto_Files";
    AutoDB window(host_, stages_);
    window.show();
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "AutoRunOptions");
        EXPECT_EQ(w->windowTitle(), "Run ZenTROV on...");
        EXPECT_FALSE(w->findChild<QWidget*>("Frame3")->isHidden());
        Shot(w, "AutoRunOptions");
        w->findChild<QCheckBox*>("chkWait")->click();
        auto* files = w->findChild<QLineEdit*>("txtNumFilesToLoad");
        files->setText("12");
        // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand
        // to make the 12 count as typed.
        emit files->textEdited(files->text());
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    // Blocks in the options window until the queued step presses cmdOK; the recorded stages then
    // carry the run to its end before the call returns.
    window.Form_Load();
    EXPECT_FALSE(window.Running());
    EXPECT_EQ(window.startedMode(), "Auto_Files");
    EXPECT_EQ(host_.windows, std::vector<std::string>{"AutoDisplay"});
    EXPECT_EQ(window.run().TotalFiles, 12);
    EXPECT_EQ(window.run().AutoMode, "AUTO_FILES");
    EXPECT_EQ(FileRunValues().lastFilesToLoad, "12");
    EXPECT_NE(ReadFile(out_ / "TROVlog.txt").find("Data loaded from: " + data_.string() + "/"), std::string::npos);
}

TEST_F(AutoRunSetupsWindowsTest, ZenTrov2LeavesOutTheOutputFrame) {
    int fullHeight = 0;
    // Capturing fullHeight by reference is sound because setupFileRun does not return before the
    // step has run.
    OnModal([&](QWidget* w) {
        fullHeight = w->height();
        w->findChild<QPushButton*>("cmdCancel")->click();
    });
    RecordingAutoRunWindow recording;
    AutoRun full(recording, host_, stages_);
    setupFileRun(full);
    EXPECT_TRUE(full.cancelRun);

    SetEdition("ZenTROV", "ZenTROV 2");
    OnModal([&](QWidget* w) {
        EXPECT_TRUE(w->findChild<QWidget*>("Frame3")->isHidden());
        // At 96 dpi a pixel is 15 twips, so 1195 twips come to about 79.7 pixels; window heights
        // are whole pixels, hence the tolerance of one.
        EXPECT_NEAR(fullHeight - w->height(), TwipsToPixels(w, 1195), 1);
        EXPECT_FALSE(w->findChild<QWidget*>("Frame4")->isHidden());
        Shot(w, "AutoRunOptions_ZenTROV2");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    AutoRun narrow(recording, host_, stages_);
    setupFileRun(narrow);
    EXPECT_TRUE(narrow.cancelRun);
}

TEST_F(AutoRunSetupsWindowsTest, TheQualityControlWindowShowsItsFoldersAndEscapeCancels) {
    Prefs().ZTknownPhasesDir = "<None>";
    Prefs().QTstrictnessLevel = 0.5f;
    qRunOptions dialog;
    dialog.lblDataLocation.SetCaption(data_.string() + "/");
    OnModal([this](QWidget* w) {
        EXPECT_EQ(w->objectName(), "qRunOptions");
        EXPECT_EQ(w->windowTitle(), "Run On...");
        EXPECT_EQ(w->findChild<QGroupBox*>("Frame1")->title(), "Select folder containing new sample data files:");
        EXPECT_EQ(w->findChild<QGroupBox*>("Frame2")->title(), "Select folder containing reference data files:");
        EXPECT_EQ(w->findChild<QGroupBox*>("Frame3")->title(), "Select folder to save output files:");
        EXPECT_EQ(w->findChild<QGroupBox*>("Frame4")->title(), "Current run settings:");
        EXPECT_EQ(w->findChild<QLabel*>("lblKnownLocation")->text(), "<None>");
        EXPECT_EQ(w->findChild<QLabel*>("lblStrict")->text(), "0.5");
        EXPECT_EQ(w->findChild<QLabel*>("lblDataLocation")->text().toStdString(), data_.string() + "/");
        // The folder answer must be queued before the click, because the click asks for it
        // straight away.
        prompter_->QueueFolder((Home() / "refs").string());
        w->findChild<QPushButton*>("cmdBrowseKnown")->click();
        EXPECT_EQ(w->findChild<QLabel*>("lblKnownLocation")->text().toStdString(), (Home() / "refs").string() + "/");
        Shot(w, "qRunOptions");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, Home().string() + "/");

    // The same dialog is shown a second time: Return has to clear the doneCancel left by Escape,
    // while the reference folder browsed to before Escape is kept.
    OnModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.doneCancel);
    EXPECT_EQ(dialog.lblKnownLocation.Caption(), (Home() / "refs").string() + "/");
}

}  // namespace
}  // namespace trov::app::test
