// Pictures of the database results window's menus and of a plot of two variables, kept
// when TROV_RESULTS_SHOTS names a folder.
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include "app/results/tests/db_commands_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Pictures of the window's menus and of a plot of two variables, kept when
// TROV_RESULTS_SHOTS names a folder.
TEST_F(LinearPlotTest, Pictures) {
    const char* shots = std::getenv("TROV_RESULTS_SHOTS");
    if (!shots) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    const fs::path folder(shots);
    fs::create_directories(folder);
    StandIn();
    dbDisplay2& w = Open();
    MDIMain::Instance().resize(1280, 960);
    MDIMain::Instance().show();
    if (auto* sub = qobject_cast<QWidget*>(w.parentWidget())) sub->showMaximized();
    w.SelectViewTab(2);
    QApplication::processEvents();
    for (const char* name : {"mnuFile", "mnuEdit", "mnuTools", "mnuDisplay", "mnuWindow", "mnuHelp"}) {
        auto* menu = w.menuBar->findChild<QMenu*>(name);
        ASSERT_NE(menu, nullptr) << name;
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        menu->grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()));
        menu->hide();
    }
    MDIMain::Instance().grab().save(QString::fromStdString((folder / "db_window.png").string()));
    w.TabStrip2->setCurrentIndex(1);
    WritePlotInputs(run_ / "Variables");
    w.ShowLinearPlot(3, 7);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const auto panes = LoadedForms("mDisplayPane");
    ASSERT_EQ(panes.size(), 1u);
    panes[0]->grab().save(QString::fromStdString((folder / "linear_plot.png").string()));
}

}  // namespace
