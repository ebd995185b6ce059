#include "app/runs/qt/setup_multiple_data_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/core/helpers.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

class SetupWindowTest : public RunsTest {};

TEST_F(SetupWindowTest, TheWindowsSizeFollowsTheSingleOrMultipleChoice) {
    SetScreenDpi(96);
    setupMultipleData model;
    model.Load();
    SetupMultipleDataWindow window(model);
    EXPECT_EQ(window.size(), QSize(446, 560));
    EXPECT_TRUE(window.findChild<QWidget*>("Frame3")->isHidden());
    window.findChild<QAbstractButton*>("Option2(1)")->click();
    EXPECT_TRUE(model.Option2(1).Option());
    EXPECT_EQ(window.size(), QSize(877, 616));
    EXPECT_FALSE(window.findChild<QWidget*>("Frame3")->isHidden());
    window.findChild<QAbstractButton*>("Option2(0)")->click();
    EXPECT_EQ(window.size(), QSize(446, 560));
    EXPECT_EQ(model.TypeText(1), "None");

    window.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_TRUE(model.doneCancel);
    window.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_FALSE(model.doneCancel);
}

}  // namespace
}  // namespace trov::app::test
