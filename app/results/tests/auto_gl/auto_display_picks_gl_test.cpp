// The automatic-run results window with real views (under Xvfb) on a copy of the kept run: a
// channel picked in the silhouette view and found in turn with F4 in a 3-D plot, and the
// detached view windows closing with the window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>

#include <fstream>
#include <iterator>

#include "app/results/auto_display.h"
#include "app/results/core/detached_view.h"
#include "app/results/m_display_pane.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "app/shell/forms.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class AutoDisplayPicksGlTest : public KeptAutoRunTest {
protected:
    AutoDisplayPicksGlTest() : KeptAutoRunTest("AutoDisplay") {}
    AutoDisplay& Open() { return OpenWith(&ShowAutoDisplayRun, true); }
};

// The text of the tip a view shows beside the item it found; read before any event can hide it.
std::string ShownTip() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) return top->property("text").toString().toStdString();
    return {};
}

void HideTips() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel")) top->hide();
}

}  // namespace

TEST_F(AutoDisplayPicksGlTest, ASilhouetteChannelOfFiveAndNineIsFoundInTurnWithF4) {
    // The silhouettes take the dendrogram's groups: cut at 0.8 they are patterns 1 and 2, and
    // the other seven, whose bar 14 (0.3 to 0.4) holds patterns 5 and 9 alone.
    const std::string tree = [&] {
        std::ifstream in(out_ / "dendrogram.dat", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // The cut level is the first field of the tree's first line, whatever the run's scores made it.
    const std::size_t cut = tree.find_first_not_of(' ');
    ASSERT_NE(cut, std::string::npos);
    const std::size_t cutEnd = tree.find(' ', cut);
    ASSERT_EQ(cutEnd - cut, 7u) << tree.substr(0, 40);
    fixture::WriteText(out_ / "dendrogram.dat", tree.substr(0, cut) + "0.80000" + tree.substr(cutEnd));
    fixture::WriteText(out_ / "silhouettes.dat",
                       "                1      3      0.852\r\n"
                       "                2      3      0.855\r\n"
                       "                3      1      0.659\r\n"
                       "                4      1      0.659\r\n"
                       "                5      2      0.340\r\n"
                       "                6      2      0.790\r\n"
                       "                7      1      0.569\r\n"
                       "                8      1      0.484\r\n"
                       "                9      1      0.310\r\n");
    AutoDisplay& w = Open();
    w.cmbAdvanced->setCurrentIndex(2);
    w.SelectViewTab(6);
    Settle();
    const std::int32_t silhouettes = w.mAdvancedWindow;
    ASSERT_NE(silhouettes, 0);
    // The view's report of a click on that bar: the second cluster, bar 14.
    const std::size_t before = prompter_->messages().size();
    QApplication::sendEvent(w.frmAdvanced, std::make_unique<views::ResultWindowNotification>(
                                               silhouettes, views::ResultWindowNotice::SilhouetteBar, (14u << 16) | 2u)
                                               .get());
    EXPECT_TRUE(w.mChannelPicked);
    EXPECT_EQ(w.mPickedPatterns, (std::vector<std::string>{"5", "9", ""}));
    const auto messages = prompter_->messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().rfind("Selected patterns: 5, 9.\r\n", 0), 0u) << messages.back();

    // In the PCA plot F4 finds the first, the second, then the first again.
    w.SelectViewTab(4);
    Settle();
    ASSERT_NE(w.m2DPlotWindow, 0);
    ASSERT_EQ(w.mPickedPatterns, (std::vector<std::string>{"5", "9", ""}));
    std::vector<std::string> tips;
    for (int press = 0; press < 3; ++press) {
        HideTips();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        key.setTimestamp(static_cast<unsigned long>(100 + press));
        QApplication::sendEvent(w.frm2Dplot, &key);
        tips.push_back(ShownTip());
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"P5: Here", "P9: Here", "P5: Here"}));
    EXPECT_EQ(prompter_->messages().size(), before + 1);
}

TEST_F(AutoDisplayPicksGlTest, TheDetachedViewWindowsCloseWithTheWindow) {
    AutoDisplay& w = Open();
    for (std::int16_t kind : {kDetachedDendrogram, kDetachedMMDS})
        ASSERT_NE(OpenDetachedView(kind, w.fileloc_trov, 9, "Detached"), nullptr);
    Settle();
    ASSERT_EQ(LoadedForms("mDisplayPane").size(), 2u);
    EXPECT_EQ(OpenDetachedViews(), 2);
    for (QWidget* p : LoadedForms("mDisplayPane")) EXPECT_NE(qobject_cast<mDisplayPane*>(p)->hwnd_ogl, 0);
    prompter_->QueueMessage(MsgAnswer::No);
    UnloadForm(&w);
    FlushDeletes();
    EXPECT_TRUE(LoadedForms("mDisplayPane").empty());
    EXPECT_EQ(OpenDetachedViews(), 0);
}
