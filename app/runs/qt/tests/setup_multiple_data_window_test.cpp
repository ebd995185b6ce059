/*
 * Checks the window for setting up a run with one or several data sets: its two layouts, the lists
 * that depend on one another, and its keys. Most tests build the window directly over a loaded
 * model, work its controls, and read the result from either side without a modal loop. The test of
 * Enter and Escape goes through ShowModal instead and answers with OnModal. Load must come before
 * the window is made or shown.
 */
#include "app/runs/qt/setup_multiple_data_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/helpers.h"
#include "app/core/settings_store.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// Fixture that fixes the screen resolution, installs the windows, and undoes the hooks that
// outlive a test.
class SetupWindowTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        // Positions laid out in twips turn into pixels by the resolution: at 96 dpi, 1440 twips to
        // the inch make 15 twips a pixel. The exact sizes in the tests hold only for this value.
        SetScreenDpi(96);
        previous_ = SetModalShower({});
        InstallRunSetupWindows();
    }
    void TearDown() override {
        SetModalShower(previous_);
        // The closer is held by the class and not by an object, so it would stay in place for
        // later tests if it were not cleared.
        setupMultipleData::SetWelcomeCloser(nullptr);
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

TEST_F(SetupWindowTest, TheWindowsSizeFollowsTheSingleOrMultipleChoice) {
    setupMultipleData model;
    model.Load();
    SetupMultipleDataWindow window(model);
    EXPECT_EQ(window.windowTitle(), "Run ZenTROV on...");
    EXPECT_EQ(window.size(), QSize(446, 560));
    EXPECT_TRUE(window.findChild<QWidget*>("Frame3")->isHidden());
    window.findChild<QAbstractButton*>("Option2(1)")->click();
    EXPECT_TRUE(model.Option2(1).Option());
    EXPECT_EQ(window.size(), QSize(877, 616));
    EXPECT_FALSE(window.findChild<QWidget*>("Frame3")->isHidden());
    // OK and Cancel stand where the layout's twips put them.
    EXPECT_EQ(window.findChild<QPushButton*>("cmdOK")->pos(), QPoint(776, 560));
    EXPECT_EQ(window.findChild<QPushButton*>("cmdCancel")->pos(), QPoint(680, 560));
    window.findChild<QAbstractButton*>("Option2(0)")->click();
    EXPECT_EQ(window.size(), QSize(446, 560));
    // The buttons move with the lower edge: OK is at 504 in a height of 560 and at 560 in a height
    // of 616, 56 pixels above the edge both times.
    EXPECT_EQ(window.findChild<QPushButton*>("cmdOK")->pos(), QPoint(344, 504));
    EXPECT_EQ(model.TypeText(1), "None");

    window.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_TRUE(model.doneCancel);
    // Clicked after Cancel on the same window, so OK must turn the flag back and not merely leave
    // it alone.
    window.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_FALSE(model.doneCancel);
}

TEST_F(SetupWindowTest, NothingIsCutOffInEitherLayout) {
    setupMultipleData model;
    model.Load();
    SetupMultipleDataWindow window(model);
    // The window has to be shown and its events handled before sizes and visibility can be relied
    // on.
    window.show();
    QApplication::processEvents();
    auto allFit = [&window](const char* layout) {
        for (const char* name : {"Frame1(0)", "Frame4", "Frame2", "chkSaltScreen", "chkIncludeKnowns", "Label11"}) {
            QWidget* w = window.findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << layout << " " << name;
            // Controls inside a frame have positions relative to that frame; mapping them to the
            // window makes them comparable with the button and the window's edge. QRect::bottom()
            // is the last row inside, so a control from 500 with height 60 ends at 559 and clears
            // a button at 560.
            const QRect area(w->mapTo(&window, QPoint(0, 0)), w->size());
            // Nothing runs under OK and Cancel or out of the window.
            EXPECT_LE(area.bottom(), window.findChild<QWidget*>("cmdOK")->y()) << layout << " " << name;
            EXPECT_LE(area.right(), window.width()) << layout << " " << name;
        }
        for (QLabel* caption : window.findChildren<QLabel*>()) {
            // Captions of the hidden layout are passed over, since only what is on the screen has
            // to fit.
            if (caption->text() != "Data type:" || !caption->isVisible()) continue;
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << layout;
        }
    };
    allFit("single");
    window.findChild<QAbstractButton*>("Option2(1)")->click();
    QApplication::processEvents();
    allFit("multiple");
}

TEST_F(SetupWindowTest, TheListsChainOnTheScreen) {
    setupMultipleData model;
    model.Load();
    SetupMultipleDataWindow window(model);
    window.findChild<QAbstractButton*>("Option2(1)")->click();
    auto* listB = window.findChild<QComboBox*>("Combo1(1)");
    auto* listC = window.findChild<QComboBox*>("Combo1(2)");
    auto* listD = window.findChild<QComboBox*>("Combo1(3)");
    EXPECT_EQ(window.findChild<QComboBox*>("Combo1(0)")->count(), 6);
    EXPECT_EQ(listB->count(), 7);
    // Emitting activated stands for a user's choice but does not itself move the list. The text
    // checked next is there only if the choice went through the model and came back.
    emit listB->activated(1);  // "Raman"
    EXPECT_EQ(listB->currentText(), "Raman");
    EXPECT_TRUE(listC->isEnabled());
    // Each list waits for the one before it: B has a type now, which frees C, while D still waits
    // for C.
    EXPECT_FALSE(listD->isEnabled());
    emit listC->activated(4);  // "Numeric"
    // Numeric data leaves the database button as the way to choose the source; the folder button
    // and the known-phase box go off.
    EXPECT_FALSE(window.findChild<QWidget*>("cmdBrowseData(2)")->isEnabled());
    EXPECT_FALSE(window.findChild<QWidget*>("chkUseKnown(2)")->isEnabled());
    EXPECT_TRUE(window.findChild<QWidget*>("cmdGetDatabase(2)")->isEnabled());
    EXPECT_TRUE(listD->isEnabled());
    // Clearing B takes everything that hangs on it along: C falls back to "None" and is disabled.
    emit listB->activated(6);  // "None"
    EXPECT_EQ(listC->currentText(), "None");
    EXPECT_FALSE(listC->isEnabled());
    EXPECT_FALSE(window.findChild<QWidget*>("chkAmorphDataset(1)")->isEnabled());
}

TEST_F(SetupWindowTest, EnterIsOkAndEscapeIsCancelWhenShown) {
    // The file's absence at the start is what gives the later checks their meaning: Escape must
    // not create it, and Enter must.
    ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
    setupMultipleData model;
    model.Load();
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "setupMultipleData");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    model.ShowModal();
    EXPECT_TRUE(model.doneCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    OnModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    // The same model is shown again, so the earlier cancel must not carry over into this answer.
    model.ShowModal();
    EXPECT_FALSE(model.doneCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// Both windows are visible at first; Load must hide the one named "multiWelcome" and leave the
// other, which shows that the choice goes by object name.
TEST_F(SetupWindowTest, LoadingHidesTheMultiPatternWelcomeWindow) {
    QWidget welcome;
    welcome.setObjectName("multiWelcome");
    welcome.show();
    QWidget other;
    other.setObjectName("dbWelcome");
    other.show();
    setupMultipleData model;
    model.Load();
    EXPECT_FALSE(welcome.isVisible());
    EXPECT_TRUE(other.isVisible());
}

}  // namespace
}  // namespace trov::app::test
