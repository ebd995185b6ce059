// The automatic-run results window re-clustered with the pattern cluster program (under Xvfb)
// after the user moved the dendrogram's cut: the view's question whether to save its change
// comes before the program writes the new tree, and a Yes never puts the old tree back.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include "app/core/cluster_program.h"
#include "app/options/frm_cluster_opts.h"
#include "app/options/modal_form.h"
#include "app/results/auto_display.h"
#include "app/results/core/recluster.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "app/results/tests/dendrogram_joins.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class AutoDisplayReclusterTest : public KeptAutoRunTest {
protected:
    AutoDisplayReclusterTest() : KeptAutoRunTest("AutoDisplay") {}
    void SetUp() override {
        KeptAutoRunTest::SetUp();
        if (IsSkipped()) return;
        SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    }
    AutoDisplay& Open() { return OpenWith(&ShowAutoDisplayRun, true); }
    void TearDown() override {
        SetModalShower(nullptr);
        SetClusterProgramFolder({});
        KeptAutoRunTest::TearDown();
    }
};

}  // namespace

TEST_F(AutoDisplayReclusterTest, ACutMovedBeforeAnotherMethodNeverReplacesTheNewTree) {
    // The single-link tree of the same run, made by the program on a copy.
    const fs::path reference = Root() / "reference";
    fs::copy(out_, reference, fs::copy_options::recursive);
    const std::vector<std::string> singleLink =
        JoinsOfMethod(reference, 1, 0, ControlForm::Pattern, kPatternClusterProgram);
    ASSERT_FALSE(singleLink.empty());
    ASSERT_NE(DendrogramJoins(ReadFile(out_ / "dendrogram.dat")), singleLink);

    AutoDisplay& w = Open();
    for (int i = 0; i < w.TabStrip1->count(); ++i)
        if (w.TabStrip1->tabText(i) == "Dendrograms")
            QTest::mouseClick(w.TabStrip1, Qt::LeftButton, Qt::NoModifier, w.TabStrip1->tabRect(i).center());
    Settle();
    ASSERT_NE(w.mTreeWindow, 0);
    QWidget* area = w.frmDendro->findChild<QWidget*>("sceneArea");
    ASSERT_NE(area, nullptr);
    if (!area->isVisible()) GTEST_SKIP() << "the dendrogram view is not on a screen";
    // The wheel moves the cut: the view's tree counts as changed.
    const QPoint middle = area->rect().center();
    QWheelEvent wheel(middle, area->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    Settle();

    const std::size_t before = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::Yes);  // "Save changes to dendrogram?"
    SetModalShower([](ModalForm& form) {
        auto& d = dynamic_cast<frmClusterOpts&>(form);
        d.chkBestMethod.SetCheck(0);
        d.optCluster(0).SetOption(true);  // single link
        d.cmdOK.Click();
    });
    w.Menu("mnuRedoClustering")->trigger();
    const std::vector<std::string> messages = prompter_->messages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<long>(before), messages.end()),
              (std::vector<std::string>{"Save changes to dendrogram?"}));
    EXPECT_EQ(DendrogramJoins(ReadFile(out_ / "dendrogram.dat")), singleLink);
    EXPECT_NE(w.mTreeWindow, 0);
    EXPECT_FALSE(fs::exists(out_ / "tree_mod.dat"));
}
