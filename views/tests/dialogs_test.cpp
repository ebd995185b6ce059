/*
 * Opens the dialogs over a real score window and drives them through their widgets, found by
 * object names such as id1006. The fixture creates a window with four labelled items, and the
 * tests check what the dialogs change in that window or its current scene. Settings posted to the
 * window are checked after Flush, while find and colour changes are checked straight after the
 * click.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "views/dialogs/window_dialogs.h"
#include "views/tests/window_test_support.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;
using testing::FileList;
using testing::Flush;
using testing::WindowOf;

class WindowDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path file = fs::path(::testing::TempDir()) / "dialog_score.dat";
        std::ofstream(file) << "alpha 2 1 -0.3 0.2\nbeta 2 1 0.1 0.3\ngamma 2 2 0.2 -0.2\ndelta 2 3 -0.1 -0.4\n";
        host.show();
        const std::string list = FileList({file.string()});
        handle = CreateScoreWindow(&host, 1, list.c_str(), 0.01f, 0);
        // A failed creation ends the setup here, before WindowOf is asked about a handle of 0.
        ASSERT_NE(handle, 0);
        window = WindowOf(handle);
        Flush();
    }
    void TearDown() override { DestroyOGLWindow(handle); }
    // As a member it outlives the window, which TearDown destroys before the fixture's members go.
    testing::RecordingHost host;
    OglHandle handle = 0;
    COglWindow* window = nullptr;
};

TEST_F(WindowDialogs, FindItemByLabelAndByIndex) {
    FindItemDialog dialog(*window, &host);
    auto* text = dialog.findChild<QLineEdit*>("id1006");
    auto* byIndex = dialog.findChild<QRadioButton*>("id1008");
    auto* caseSensitive = dialog.findChild<QCheckBox*>("id1011");
    auto* select = dialog.findChild<QCheckBox*>("id1009");
    auto* centre = dialog.findChild<QCheckBox*>("id1010");
    auto* status = dialog.findChild<QLabel*>("id1012");
    ASSERT_TRUE(text && byIndex && caseSensitive && select && centre && status);
    EXPECT_TRUE(select->isChecked());
    EXPECT_EQ(status->text(), "Find Item:");
    text->setText("nothing here");
    QTest::mouseClick(dialog.findChild<QPushButton*>("id1"), Qt::LeftButton);
    EXPECT_EQ(status->text(), "Find Item......Sorry, No Match!");
    // A failed search does not accept the dialog, so the same one can search again below.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The label gamma is found although the text is in capitals and longer: neither case nor the
    // extra words prevent the match.
    text->setText("GAMMA and more");
    QTest::mouseClick(dialog.findChild<QPushButton*>("id1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // gamma stands on the third line of the file, which makes it order[2].
    EXPECT_EQ(window->CurrentSceneObject()->order[2]->selected, 1);

    // By index the case box is off and disabled; centring needs selecting.
    FindItemDialog again(*window, &host);
    auto* byIndex2 = again.findChild<QRadioButton*>("id1008");
    byIndex2->click();
    EXPECT_FALSE(again.findChild<QCheckBox*>("id1011")->isEnabled());
    again.findChild<QCheckBox*>("id1009")->click();
    EXPECT_FALSE(again.findChild<QCheckBox*>("id1010")->isEnabled());
    again.findChild<QCheckBox*>("id1009")->click();
    // Typed numbers count from 1, so 4 means delta, order[3].
    again.findChild<QLineEdit*>("id1006")->setText("4");
    QTest::mouseClick(again.findChild<QPushButton*>("id1"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentSceneObject()->order[3]->selected, 1);
    // KeptFlags is static, so this looks at what stays outside the dialog object after it was
    // accepted.
    EXPECT_TRUE(FindItemDialog::KeptFlags() & 0x1000u);
}

TEST_F(WindowDialogs, ObjectColourGivesTheChosenItemANewGroup) {
    ObjectColourDialog dialog(*window, window->CurrentSceneObject()->GetItemList(), &host);
    auto* list = dialog.findChild<QComboBox*>("id1017");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 4);
    // Row 3 is delta, whose group in the file is 3.
    list->setCurrentIndex(3);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("id1022")->text(), "3");
    dialog.findChild<QLineEdit*>("id1023")->setText("9");
    dialog.findChild<QPushButton*>("id1041")->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("id1022")->text(), "9");
    // id1041 changes the group shown in the dialog; the item itself is checked once id1 has
    // confirmed.
    dialog.findChild<QPushButton*>("id1")->click();
    EXPECT_EQ(window->CurrentSceneObject()->order[3]->group, 9);
}

TEST_F(WindowDialogs, RenderingAndGrandTourPostToTheirWindow) {
    RenderingDialog rendering(*window, 3, 3, 0x30003u, &host);
    EXPECT_FALSE(rendering.findChild<QPushButton*>("id1025")->isEnabled());
    rendering.findChild<QSlider*>("id1002")->setValue(7);
    // This slider sets the upper 16 bits and leaves the lower ones at 3, so 0x30003 becomes
    // 0x90003.
    rendering.findChild<QSlider*>("id1015")->setValue(9);
    Flush();
    EXPECT_EQ(window->renderQuality, 7);
    EXPECT_EQ(window->lightPosition, (9u << 16) | 3u);
    EXPECT_TRUE(rendering.findChild<QPushButton*>("id1025")->isEnabled());
    // Disabled until something changes, this button puts back both values the dialog was opened
    // with.
    rendering.findChild<QPushButton*>("id1025")->click();
    Flush();
    EXPECT_EQ(window->renderQuality, 3);
    EXPECT_EQ(window->lightPosition, 0x30003u);

    GrandTourDialog tour(*window, (3u << 16) | 1u, 2, 0, 3780, &host);
    EXPECT_TRUE(tour.findChild<QCheckBox*>("id1032")->isChecked());
    EXPECT_TRUE(tour.findChild<QCheckBox*>("id1037")->isEnabled());
    EXPECT_FALSE(tour.findChild<QCheckBox*>("id1038")->isEnabled());
    tour.findChild<QPushButton*>("id1035")->click();
    EXPECT_EQ(tour.CurrentStep(), 3780);
    // The low half of the first argument starts as 1 and the click adds 2, so fixedAxes becomes 3;
    // the speed of 2 given to the constructor arrives with it.
    tour.findChild<QCheckBox*>("id1036")->click();
    Flush();
    EXPECT_EQ(window->CurrentSceneObject()->fixedAxes, 3u);
    EXPECT_EQ(window->CurrentSceneObject()->tourSpeed, 2);
}

}  // namespace
}  // namespace trov::views
