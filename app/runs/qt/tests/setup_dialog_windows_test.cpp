#include "app/runs/qt/setup_dialog_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/runs/numeric_options.h"
#include "app/runs/range_dialogs.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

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
        QTimer::singleShot(0, [step] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            step(window);
        });
    }
    ModalShower previous_;
};

TEST_F(SetupDialogWindowsTest, TheTransformWindowRoundsAndAccepts) {
    frmTransform dialog;
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "frmTransform");
        EXPECT_EQ(w->windowTitle(), "Transform Dataset");
        w->findChild<QAbstractButton*>("opt1(1)")->click();
        auto* order = w->findChild<QLineEdit*>("txtOrder");
        order->setText("2.4");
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
        EXPECT_FALSE(w->findChild<QLineEdit*>("txtMinRange2")->isEnabled());
        static_cast<QDialog*>(w)->reject();
    });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.canceled);
    EXPECT_EQ(dialog.chkRange1.Check(), 1);
}

TEST_F(SetupDialogWindowsTest, TheNumericOptionsWindowClosesAsOk) {
    RunDescription run;
    frmNumericOptions dialog(run);
    dialog.setDataSources(2, 2);
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Select Numeric options for dataset 2");
        w->findChild<QAbstractButton*>("Option2")->click();
        EXPECT_FALSE(w->findChild<QLineEdit*>("txtLambda")->isEnabled());
        static_cast<QDialog*>(w)->reject();
    });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.Option2.Option());
    EXPECT_FALSE(dialog.Showing());
}

}  // namespace
}  // namespace trov::app::test
