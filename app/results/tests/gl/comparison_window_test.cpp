// The results comparison window over a two-set run whose sets carry the cluster program's
// results, with its views drawn; a picture is kept when TROV_RESULTS_SHOTS names a folder.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/m_display_pane.h"
#include "app/results/multi_display2.h"
#include "app/results/multi_display_pane.h"
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the carriage return of a CRLF line, so it is dropped here to let callers
// compare plain text. A missing or empty file gives an empty string.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Keeps a two-set run on disk and its description. Tests reach the comparison window through the
// results window's own menu, and TearDown unloads whatever comparison windows a test left open.
class ComparisonWindowTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        // The counter is shared by the whole process and the tests compare it with absolute
        // numbers, so it has to start from zero.
        OpenDetachedViews() = 0;
        const fs::path engine = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine.empty()) << "the cluster program made no result folder";
        count_ = static_cast<int>(views::testing::kFamilySizes[0] + views::testing::kFamilySizes[1] +
                                  views::testing::kFamilySizes[2] + views::testing::kFamilySizes[3]);
        const fixture::RunFixture f = fixture::TwoSetRun(Root() / "compare", count_);
        run_ = f.description;
        // Both sets get the same cluster results, so the two folders differ by name and not by the
        // results installed.
        for (const char* set : {"PXRD", "Other"}) fixture::InstallClusterResults(engine, Root() / "compare" / set, count_);
    }
    void TearDown() override {
        for (QWidget* pane : LoadedForms("multiDisplayPane")) UnloadForm(pane);
        // Unloaded windows are deleted here, before the base class tears down what they may still
        // use.
        FlushDeletes();
        ResultsWindowTestBase::TearDown();
    }
    // Ticks both sets, triggers the menu command and returns the window it opened. The result is
    // null when there is no comparison window or more than one, so it suits only the first
    // comparison in a test.
    multiDisplayPane* CompareBoth() {
        auto* w = OpenRunResultsWindow(MakeResultsRun(run_, false));
        for (int i : {0, 1}) w->lstDatasets->topLevelItem(i)->setCheckState(0, Qt::Checked);
        w->Menu("mnuCompareResults")->trigger();
        QApplication::processEvents();
        const auto panes = LoadedForms("multiDisplayPane");
        return panes.size() == 1 ? static_cast<multiDisplayPane*>(panes[0]) : nullptr;
    }
    RunDescription run_;
    int count_ = 0;
};

}  // namespace

TEST_F(ComparisonWindowTest, BothSetsColouredEachByItsOwnTree) {
    multiDisplayPane* pane = CompareBoth();
    ASSERT_NE(pane, nullptr) << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(pane->windowTitle().toStdString(), "Comparing results for: PXRD, Other");
    for (const char* set : {"PXRD", "Other"}) {
        const fs::path folder = Root() / "compare" / set;
        ASSERT_TRUE(fs::exists(folder / "mmds_coloured.dat")) << set;
        EXPECT_TRUE(fs::exists(folder / "pseudo_pie.dat")) << set;
        // The title line carries the set's own name, so a file written for one set into the
        // other's folder would fail here.
        EXPECT_EQ(FirstLine(folder / "mmds_coloured.dat"), std::string("TITLE ") + set);
    }
    EXPECT_NE(pane->mComparisonWindow, 0);
    EXPECT_EQ(ViewsIn(pane->frmDisplay).size(), 1u);
    EXPECT_EQ(OpenDetachedViews(), 1);

    // Three switches leave one view; the dendrogram colours nothing.
    for (const char* set : {"PXRD", "Other"}) fs::remove(Root() / "compare" / set / "mmds_coloured.dat");
    // No events are processed between these two changes, so the second view replaces the first
    // straight away. Since the MMDS files were removed beforehand, their absence afterwards proves
    // that neither change wrote them again.
    pane->cmbDisplayType->setCurrentIndex(1);
    pane->cmbDisplayType->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(ViewsIn(pane->frmDisplay).size(), 1u);
    for (const char* set : {"PXRD", "Other"}) {
        EXPECT_TRUE(fs::exists(Root() / "compare" / set / "pca_coloured.dat")) << set;
        EXPECT_FALSE(fs::exists(Root() / "compare" / set / "mmds_coloured.dat")) << set;
    }
    // Going back to the first entry is the third switch. The counter must still be 1, so each
    // replaced view has to be taken off as the new one is added.
    pane->cmbDisplayType->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(ViewsIn(pane->frmDisplay).size(), 1u);
    EXPECT_EQ(OpenDetachedViews(), 1);

    if (const char* shots = std::getenv("TROV_RESULTS_SHOTS")) {
        fs::create_directories(shots);
        pane->resize(1000, 760);
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        pane->grab().save(QString::fromStdString((fs::path(shots) / "comparison.png").string()));
    }

    // A second comparison opens a second window, which counts its own view.
    auto* w = static_cast<multiDisplay2*>(LoadedForms("multiDisplay2")[0]);
    // The first window stays open, so the totals become two windows and two views while the first
    // frame still holds just its own.
    w->Menu("mnuCompareResults")->trigger();
    EXPECT_EQ(LoadedForms("multiDisplayPane").size(), 2u);
    EXPECT_EQ(OpenDetachedViews(), 2);
    EXPECT_EQ(ViewsIn(pane->frmDisplay).size(), 1u);

    // Closing both windows must bring the counter from 2 to 0, one for each view.
    for (QWidget* window : LoadedForms("multiDisplayPane")) UnloadForm(window);
    FlushDeletes();
    EXPECT_EQ(OpenDetachedViews(), 0);
}

TEST_F(ComparisonWindowTest, AWindowThatMadeNoViewLowersNothing) {
    // A start value other than zero makes a wrong decrement visible: if closing the window lowered
    // the counter regardless, 3 would become 2.
    OpenDetachedViews() = 3;
    auto* pane = new multiDisplayPane;
    pane->show();
    std::array<std::string, 6> folders{};
    folders[0] = (Root() / "nowhere").string();
    folders[1] = (Root() / "nowhere2").string();
    // Signals are blocked so that changing the index can't load a view by itself. The direct call
    // below is then the one load under test, with no entry chosen.
    pane->cmbDisplayType->blockSignals(true);
    pane->cmbDisplayType->setCurrentIndex(-1);
    pane->cmbDisplayType->blockSignals(false);
    // Only the first two of the six folder slots are filled, and this count matches them.
    pane->mComparisonSetCount = 2;
    pane->mComparisonFolders = folders;
    // No entry chosen: no view is made.
    pane->LoadComparisonView();
    EXPECT_EQ(pane->mComparisonWindow, 0);
    UnloadForm(pane);
    FlushDeletes();
    EXPECT_EQ(OpenDetachedViews(), 3);
    // The shared counter is put back so the made-up 3 doesn't carry over into later tests.
    OpenDetachedViews() = 0;
}
