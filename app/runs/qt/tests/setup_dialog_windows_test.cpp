/*
 * Drives the Qt windows of the set-up dialogs and checks that clicks, typing and keys reach the
 * models behind them. Each test makes a model, queues a step with OnModal, and calls ShowModal,
 * which blocks until the step ends the window. The step checks what is on the screen; the lines
 * after ShowModal check what the model kept. The order matters, since a step queued after
 * ShowModal would never meet its window.
 */
#include "app/runs/qt/setup_dialog_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/runs/auto_run_options.h"
#include "app/runs/numeric_options.h"
#include "app/runs/range_dialogs.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// Fixture that installs the run set-up windows for one test and puts the earlier modal shower back
// afterwards.
class SetupDialogWindowsTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        previous_ = SetModalShower({});
        InstallRunSetupWindows();
    }
    void TearDown() override {
        SetModalShower(previous_);
        RunsTest::TearDown();
    }
    // Runs the step on the modal window once it is up.
    static void OnModal(std::function<void(QWidget*)> step) {
        // A zero timer waits for the next event loop, here the modal window's own. The step is
        // copied into the lambda, so the caller's function object may be gone by then.
        QTimer::singleShot(0, [step] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            step(window);
        });
    }
    ModalShower previous_;
};

// The typed 2.4 travels from the field to the model, OK rounds it to 2, which is within the
// allowed orders 1 and 2, and the dialog closes with the rounded text in the field.
TEST_F(SetupDialogWindowsTest, TheTransformWindowRoundsAndAccepts) {
    frmTransform dialog;
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmTransform");
        EXPECT_EQ(w->windowTitle(), "Transform Dataset");
        w->findChild<QAbstractButton*>("opt1(1)")->click();
        auto* order = w->findChild<QLineEdit*>("txtOrder");
        order->setText("2.4");
        // Setting the text from code does not emit textEdited, so it is emitted here as typing
        // would do.
        emit order->textEdited(order->text());
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.canceled);
    EXPECT_EQ(dialog.txtOrder.Text(), "2");
    EXPECT_TRUE(dialog.opt1(1).Option());
}

TEST_F(SetupDialogWindowsTest, EscapeInTheMaskedRangeWindowIsCancel) {
    frmAutoRunAdvanced dialog;
    dialog.SetCaption("Set Masked Regions for Dataset 2");
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Set Masked Regions for Dataset 2");
        w->findChild<QCheckBox*>("chkRange1")->click();
        EXPECT_TRUE(w->findChild<QLineEdit*>("txtMinRange1")->isEnabled());
        // Ticking row 1 frees the fields of row 1 and the check box of row 2; the fields of row 2
        // wait for their own tick.
        EXPECT_FALSE(w->findChild<QLineEdit*>("txtMinRange2")->isEnabled());
        // QDialog answers Escape by calling reject(), so this takes the same way out.
        static_cast<QDialog*>(w)->reject();
    });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.canceled);
    // Cancel only sets the flag: the tick made in the window stays in the model, and callers must
    // look at canceled before they read the controls.
    EXPECT_EQ(dialog.chkRange1.Check(), 1);
}

// The window has only OK: Escape and its close box cancel, so that no run starts from them.
TEST_F(SetupDialogWindowsTest, TheNumericOptionsWindowsEscapeAndCloseBoxCancelAndOkDoesNot) {
    RunDescription run;
    frmNumericOptions dialog(run);
    dialog.setDataSources(2, 2);
    // The same model is shown three times, with OK last, so its False must replace the True left
    // by the two cancelling ends.
    const std::vector<std::pair<std::string, std::function<void(QWidget*)>>> endings{
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"close box", [](QWidget* w) { w->close(); }},
        {"OK", [](QWidget* w) { w->findChild<QPushButton*>("cmdOK")->click(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        OnModal([end](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Select Numeric options for dataset 2");
            w->findChild<QAbstractButton*>("Option2")->click();
            EXPECT_FALSE(w->findChild<QLineEdit*>("txtLambda")->isEnabled());
            EXPECT_EQ(w->findChild<QPushButton*>("cmdCancel"), nullptr);
            end(w);
        });
        // ShowModal returns only after the queued step has ended the window, so doneCancel belongs
        // to this pass.
        dialog.ShowModal();
        EXPECT_EQ(dialog.doneCancel, name != "OK");
        EXPECT_TRUE(dialog.Option2.Option());
        EXPECT_FALSE(dialog.Showing());
    }
}

TEST_F(SetupDialogWindowsTest, TheAutomaticRunWindowShowsItsModelAndTurnsEscapeIntoCancel) {
    AutoRunOptions dialog(main_.Link());
    dialog.Load();
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "AutoRunOptions");
        EXPECT_EQ(w->windowTitle(), "Run " + QString::fromStdString(AppTitle()) + " on...");
        // The names are the contract between model and window: a control is found by its model
        // name, and one that is missing is reported by that name.
        for (const char* name : {"Frame1", "lblDataLocation", "cmdBrowseData", "cmdGetDatabase", "Frame2", "chkUseKnown",
                                 "lblKnownLocation", "cmdBrowseKnown", "cmdNone", "chkIncludeKnown", "Frame3",
                                 "lblOutputLocation", "cmdBrowseOutput", "Frame4", "chkBGsub", "chkSmooth", "chkShift",
                                 "chkAmorph", "chkWait", "txtNumFilesToLoad", "chkMask", "chkMatchRange", "txtMinRange",
                                 "txtMaxRange", "cmdOK", "cmdCancel"})
            EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
        // The fields sit in their boxes' gaps; the boxes keep the words before them.
        EXPECT_EQ(w->findChild<QCheckBox*>("chkWait")->text(), "Wait for");
        EXPECT_EQ(w->findChild<QCheckBox*>("chkMatchRange")->text(), "Only Match within the range");
        EXPECT_EQ(w->findChild<QLineEdit*>("txtMaxRange")->text(), "180");
        // The known-phase box enables its frame and is never disabled with it.
        auto* useKnown = w->findChild<QCheckBox*>("chkUseKnown");
        EXPECT_TRUE(useKnown->isEnabled());
        // Before the tick the browse button is off with its frame; the click on the box must
        // travel to the model and back to enable it.
        EXPECT_FALSE(w->findChild<QWidget*>("cmdBrowseKnown")->isEnabled());
        useKnown->click();
        EXPECT_TRUE(w->findChild<QWidget*>("cmdBrowseKnown")->isEnabled());
        EXPECT_TRUE(w->findChild<QWidget*>("chkIncludeKnown")->isEnabled());
        EXPECT_FALSE(w->findChild<QWidget*>("txtNumFilesToLoad")->isEnabled());
        w->findChild<QCheckBox*>("chkWait")->click();
        EXPECT_TRUE(w->findChild<QWidget*>("txtNumFilesToLoad")->isEnabled());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
    // Both ticks outlast the Escape, as cancelling does not undo entries.
    EXPECT_EQ(dialog.chkUseKnown.Check(), 1);
    EXPECT_EQ(dialog.chkWait.Check(), 1);
    UnloadOptions();
}

TEST_F(SetupDialogWindowsTest, EnterInTheAutomaticRunWindowIsOk) {
    const fs::path data = Folder("data");
    const fs::path out = Folder("out");
    AutoRunOptions dialog(main_.Link());
    dialog.Load();
    // The data folder is given with its closing slash and the output folder without, so that the
    // check after OK can show that the slash is added.
    dialog.lblDataLocation.SetCaption(data.string() + "/");
    dialog.lblOutputLocation.SetCaption(out.string());
    OnModal([](QWidget* w) {
        // A field that gets the focus is ready to be typed over.
        auto* files = w->findChild<QLineEdit*>("txtNumFilesToLoad");
        // The tick comes first because the field is disabled until "Wait for" is chosen.
        w->findChild<QCheckBox*>("chkWait")->click();
        // The focus event is sent directly, so the test does not depend on the offscreen platform
        // making the window active.
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(files, &focus);
        // Lets a selection that was queued by the focus event take place before it is checked.
        QApplication::processEvents();
        EXPECT_EQ(files->selectedText(), "96");
        QTest::keyClick(w, Qt::Key_Return);
    });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.doneCancel);
    EXPECT_EQ(dialog.lblOutputLocation.Caption(), out.string() + "/");
    UnloadOptions();
}

// Shows the same dialog with and without Frame3 and compares the heights, so no pixel size is
// fixed here.
TEST_F(SetupDialogWindowsTest, AHiddenOutputFrameTakesNoRoom) {
    AutoRunOptions full(main_.Link());
    full.Load();
    AutoRunOptions narrow(main_.Link());
    narrow.Load();
    narrow("Frame3").SetVisible(false);
    int fullHeight = 0;
    OnModal([&fullHeight](QWidget* w) {
        // The height is read while the window is up, when its layout has been applied.
        fullHeight = w->height();
        static_cast<QDialog*>(w)->reject();
    });
    full.ShowModal();
    // fullHeight is captured by value when this lambda is made. That has to be after
    // full.ShowModal() has returned, or the value would still be 0.
    OnModal([fullHeight](QWidget* w) {
        EXPECT_TRUE(w->findChild<QWidget*>("Frame3")->isHidden());
        EXPECT_LT(w->height(), fullHeight);
        static_cast<QDialog*>(w)->reject();
    });
    narrow.ShowModal();
    UnloadOptions();
}

}  // namespace
}  // namespace trov::app::test
