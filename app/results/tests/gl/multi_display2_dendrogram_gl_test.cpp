// The multi-dataset results window's dendrogram commands with real views and the project's
// cluster program: the tear-down takes an edited tree over with the view's groups, the cut
// level rebuilds the view, and a re-clustering keeps the run's tree and shows the new one.
#include <QAction>
#include <QApplication>

#include <sstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/core/cluster_program.h"
#include "app/options/frm_cluster_opts.h"
#include "app/results/core/recluster.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/dendrogram_joins.h"
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class DendrogramViewsTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        const fs::path engine = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine.empty()) << "the cluster program made no result folder";
        count_ = static_cast<int>(views::testing::kFamilySizes[0] + views::testing::kFamilySizes[1] +
                                  views::testing::kFamilySizes[2] + views::testing::kFamilySizes[3]);
        const fixture::RunFixture f = fixture::OneSetRun(Root() / "run", count_);
        fixture::InstallClusterResults(engine, Root() / "run", count_);
        run_ = MakeResultsRun(f.description, true);
        SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    }
    void TearDown() override {
        SetModalShower(nullptr);
        SetClusterProgramFolder({});
        ResultsWindowTestBase::TearDown();
    }
    multiDisplay2* Open() {
        multiDisplay2* w = OpenRunResultsWindow(run_);
        QApplication::processEvents();
        return w;
    }
    fs::path Folder() const { return Root() / "run"; }
    std::shared_ptr<ResultsRun> run_;
    int count_ = 0;
};

}  // namespace

TEST_F(DendrogramViewsTest, LeavingTheDendrogramTakesTheEditedTreeOverWithTheViewsGroups) {
    multiDisplay2* w = Open();
    w->SelectViewTab(2);
    ASSERT_NE(w->mTreeWindow, 0);
    const std::string first = ReadFile(Folder() / "dendrogram.dat");
    fs::remove(Folder() / "dendrogram_original.dat");
    // What the view saves when an edited tree is kept.
    WriteFile(Folder() / "tree_mod.dat", first);
    w->SelectViewTab(1);
    EXPECT_EQ(w->mTreeWindow, 0);
    EXPECT_FALSE(fs::exists(Folder() / "tree_mod.dat"));
    EXPECT_EQ(ReadFile(Folder() / "dendrogram_original.dat"), first);
    // "update.dat" holds every member of the view's groups once.
    std::istringstream update(ReadFile(Folder() / "update.dat"));
    int lines = 0, pattern = 0, group = 0;
    while (update >> pattern >> group) {
        ++lines;
        EXPECT_GE(group, 1);
    }
    EXPECT_EQ(lines, count_);
    const std::string log = ReadFile(Folder() / "TROVlog.txt");
    EXPECT_NE(log.find("User manually changed dendrogram at "), std::string::npos);
    EXPECT_NE(log.find("Listing group members..."), std::string::npos);
    // Without an edit nothing more happens.
    w->SelectViewTab(2);
    const std::string logBefore = ReadFile(Folder() / "TROVlog.txt");
    w->SelectViewTab(1);
    EXPECT_EQ(ReadFile(Folder() / "TROVlog.txt"), logBefore);
}

TEST_F(DendrogramViewsTest, TheCutLevelRebuildsTheViewOrRefuses) {
    multiDisplay2* w = Open();
    w->SelectViewTab(2);
    ASSERT_NE(w->mTreeWindow, 0);
    struct Case {
        std::string typed;
        bool redrawn, refused;
    };
    for (const Case& c : {Case{"1", true, false}, Case{"1.05", true, false}, Case{"0", false, true},
                          Case{"-0.2", false, true}, Case{"1.1", false, true}}) {
        prompter_->QueueInput(c.typed);
        const std::int32_t before = w->mTreeWindow;
        const std::size_t messages = prompter_->messages().size();
        w->Menu("mnuSetCutLevel")->trigger();
        EXPECT_EQ(w->mTreeWindow != before, c.redrawn) << c.typed;
        EXPECT_NE(w->mTreeWindow, 0) << c.typed;
        EXPECT_EQ(prompter_->messages().size(), messages + (c.refused ? 1 : 0)) << c.typed;
        if (c.refused) {
            EXPECT_EQ(prompter_->messages().back(), "Please enter a numeric value between 0 and 1.");
        }
    }
    // The value shown changes nothing.
    const std::int32_t before = w->mTreeWindow;
    prompter_->QueueInput(std::nullopt);
    w->mnuSetCutLevelManually_Click();
    EXPECT_EQ(w->mTreeWindow, before);
}

TEST_F(DendrogramViewsTest, TheProjectsClusterProgramMakesANewTreeAndTheRunsTreeIsKept) {
    multiDisplay2* w = Open();
    w->SelectViewTab(2);
    fs::remove(Folder() / "dendrogram_original.dat");
    const std::string first = ReadFile(Folder() / "dendrogram.dat");
    SetModalShower([](ModalForm& form) {
        auto& d = dynamic_cast<frmClusterOpts&>(form);
        d.chkBestMethod.SetCheck(0);
        d.optCluster(0).SetOption(true);  // single link
        d.cmdOK.Click();
    });
    w->mnuRedoClustering_Click();
    EXPECT_FALSE(fs::exists(Folder() / "clustering.dat"));
    EXPECT_EQ(ReadFile(Folder() / "dendrogram_original.dat"), first);
    EXPECT_FALSE(ReadFile(Folder() / "dendrogram.dat").empty());
    EXPECT_NE(ReadFile(Folder() / "TROVlog.txt").find("Re-running clustering using method #1"), std::string::npos);
    EXPECT_NE(w->mTreeWindow, 0);  // the page built again
    EXPECT_FALSE(w->mQuietMode);
    // Undo to the original: the run's first tree comes back.
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuUndoUserChanges_Click();
    EXPECT_NE(ReadFile(Folder() / "TROVlog.txt").find("Reverting to original dendrogram state."), std::string::npos);
    EXPECT_NE(w->mTreeWindow, 0);
}

// The cut set on the dendrogram, then another linkage method: the view's question whether to
// save its changes comes before the program writes the new tree, and a Yes never puts the old
// tree back in its place.
TEST_F(DendrogramViewsTest, ACutSavedBeforeAnotherMethodNeverReplacesTheNewTree) {
    // The single-link tree of the same run, made by the program on a copy.
    const fs::path reference = Root() / "reference";
    fs::copy(Folder(), reference, fs::copy_options::recursive);
    const std::vector<std::string> singleLink =
        JoinsOfMethod(reference, 1, count_, ControlForm::Pattern, kPatternClusterProgram);
    const std::string first = ReadFile(Folder() / "dendrogram.dat");
    ASSERT_FALSE(singleLink.empty());
    ASSERT_NE(DendrogramJoins(first), singleLink);

    multiDisplay2* w = Open();
    w->SelectViewTab(2);
    ASSERT_NE(w->mTreeWindow, 0);
    prompter_->QueueInput("0.75");
    w->Menu("mnuSetCutLevel")->trigger();
    const std::size_t before = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::Yes);  // "Save changes to dendrogram?"
    SetModalShower([](ModalForm& form) {
        auto& d = dynamic_cast<frmClusterOpts&>(form);
        d.chkBestMethod.SetCheck(0);
        d.optCluster(0).SetOption(true);  // single link
        d.cmdOK.Click();
    });
    w->Menu("mnuChangeClusterMethod")->trigger();
    const std::vector<std::string> messages = prompter_->messages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<long>(before), messages.end()),
              (std::vector<std::string>{"Save changes to dendrogram?"}));
    EXPECT_EQ(DendrogramJoins(ReadFile(Folder() / "dendrogram.dat")), singleLink);
    EXPECT_NE(w->mTreeWindow, 0);
    EXPECT_FALSE(fs::exists(Folder() / "tree_mod.dat"));
}
