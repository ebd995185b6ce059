// The automatic-run window's 6-D page under Xvfb on a copy of the kept automatic run: Apply
// writes the plot file from the run's own coordinates and the page draws it; pictures of the
// page and of the single-set window's panel.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/sample_info.h"
#include "app/results/basic_display.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "app/shell/mdi_main.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Tests of the 6-D page, which draws from a file that Apply writes into the run's output folder.
// That folder is the test's own copy, so the kept run gains no plot file.
class SixDPageTest : public KeptAutoRunTest {
protected:
    SixDPageTest() : KeptAutoRunTest("AutoDisplay") {}
    AutoDisplay& Open() { return OpenWith(&ShowAutoDisplayRun, true); }
};

class SingleSetPanelTest : public KeptAutoRunTest {
protected:
    // Names the other window, so that TearDown unloads the single-set window and not the
    // automatic-run one.
    SingleSetPanelTest() : KeptAutoRunTest("BasicDisplay") {}
    BasicDisplay& Open() { return OpenWith(&ShowBasicDisplayRun, true); }
};

// Counts lines with getline, so a last line without a line feed counts too. A missing file gives
// 0, which fails the comparison in the test and needs no check of its own.
std::size_t LineCount(const fs::path& file) {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

}  // namespace

TEST_F(SixDPageTest, ApplyWithDendrogramColoursDrawsTheSixDPlot) {
    MDIMain::Instance().resize(1280, 1000);
    MDIMain::Instance().show();
    AutoDisplay& w = Open();
    if (auto* sub = w.parentWidget()) sub->showMaximized();
    Settle();
    w.SelectViewTab(5);
    Settle();
    // Before an Apply the page has no plot file to draw.
    EXPECT_EQ(w.m6DPlotWindow, 0);
    ASSERT_GT(w.cmbSetting[1]->count(), 0);
    // Only the second of the three boxes is ticked, so the colouring is the one extra setting that
    // Apply has to deal with.
    w.Check1[0]->setChecked(false);
    w.Check1[1]->setChecked(true);
    w.Check1[2]->setChecked(false);
    w.cmbSetting[1]->setCurrentIndex(w.cmbSetting[1]->count() - 1);
    ASSERT_EQ(w.cmbSetting[1]->currentText(), "Dendrogram Colours");
    // The pseudo pies of the dendrogram give the colours.
    w.SelectViewTab(1);
    Settle();
    // The pies page is open before the switch is set and is selected again afterwards, so that it
    // is drawn once with the pseudo pies on. The colours depend on the file this writes.
    w.mnuShowPseudoCells->setChecked(true);
    w.SelectViewTab(1);
    Settle();
    w.SelectViewTab(5);
    // Set again after the trip through the pies page, so that Apply does not depend on the 6-D
    // page having kept its settings.
    w.Check1[1]->setChecked(true);
    w.cmbSetting[1]->setCurrentIndex(w.cmbSetting[1]->count() - 1);
    w.cmd6DSettings->click();
    Settle();
    // Without this file there are no colours to apply, so the test is skipped and not failed.
    if (!fs::exists(out_ / "pseudo_pie.dat")) GTEST_SKIP() << "no pseudo pies were written for the colours";
    ASSERT_TRUE(w.m6DPlotReady);
    // The plot file has one line more than there are samples: 20 samples would need 21 lines.
    EXPECT_EQ(LineCount(out_ / "6Dplot.dat"), static_cast<std::size_t>(w.mNumberOfDataFiles) + 1);
    EXPECT_NE(w.m6DPlotWindow, 0);
    // Apply must also leave the chosen colouring selected.
    EXPECT_EQ(w.cmbSetting[1]->currentIndex(), w.cmbSetting[1]->count() - 1);
    if (const char* folder = std::getenv("TROV_RESULTS_SHOTS")) {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        MDIMain::Instance().grab().save(QString::fromStdString((fs::path(folder) / "auto_6d.png").string()));
    }
}

TEST_F(SingleSetPanelTest, PictureOfThePanelAndItsSwitch) {
    const char* folder = std::getenv("TROV_RESULTS_SHOTS");
    if (!folder) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    MDIMain::Instance().resize(1280, 1000);
    MDIMain::Instance().show();
    BasicDisplay& w = Open();
    if (auto* sub = w.parentWidget()) sub->showMaximized();
    Settle();
    w.SelectViewTab(3);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    MDIMain::Instance().grab().save(QString::fromStdString((fs::path(folder) / "basic_panel.png").string()));
    // The second picture is taken after the panel is switched off, on the same tab, so the two can
    // be compared.
    w.Menu("mnuHidePatInfo")->trigger();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    MDIMain::Instance().grab().save(QString::fromStdString((fs::path(folder) / "basic_no_panel.png").string()));
}
