// The database results window's views drawn: the dendrogram and its first listing, the pies
// from an empty pie file, the Validation views, and the picks the views report.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QTabBar>

#include <fstream>
#include <sstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/core/settings.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/tests/db_display_fixture.h"
#include "app/results/tests/results_fixture.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class DbViewsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MultiRun() = MultiRunValues{};
        MDIMainValues().ZT_DataSource = "MATRIX";
        MDIMain::Instance();
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        run_ = Root() / "out" / "run";
        ASSERT_TRUE(CopyNumericRun(run_)) << "the fragment cluster program made no run";
        elsewhere_ = Root() / "elsewhere";
        fs::create_directories(elsewhere_);
        fs::current_path(elsewhere_);
    }
    void TearDown() override {
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        FlushDeletes();
        ShellTest::TearDown();
    }
    dbDisplay2& Open() {
        std::string given = run_.string(), frames, runType = "AUTO";
        float cut = 0.5f;
        bool shift = false;
        std::int16_t count = 0;
        dbDisplay2& w = ShowDbDisplayRun(given, frames, cut, runType, shift, count);
        QApplication::processEvents();
        return w;
    }
    // The user's choice in the Validation list, its tab shown.
    void Choose(dbDisplay2& w, int position) {
        if (w.SelectedViewTab() != 4) w.SelectViewTab(4);
        w.cmbAdvanced->setCurrentIndex(position);
        w.cmbAdvanced_Click();
    }
    fs::path run_, elsewhere_;
};

TEST_F(DbViewsTest, TheDendrogramTabListsTheGroupsOnce) {
    dbDisplay2& w = Open();
    EXPECT_EQ(w.windowTitle().toStdString(), "Results Display -  Data Analysis");
    w.SelectViewTab(2);
    ASSERT_NE(w.hwnd_tree, 0);
    EXPECT_EQ(ViewsIn(w.frmDendro).size(), 1u);
    const std::string log = ReadFile(run_ / "TROVlog.txt");
    EXPECT_EQ(Occurrences(log, "The current clusters at cut-level "), 1) << log;
    EXPECT_GE(w.mNumberOfClusters, 2);
    EXPECT_NE(log.find("Group A ("), std::string::npos);
    EXPECT_NE(log.find(":\tS"), std::string::npos);
    EXPECT_TRUE(w.Menu("mnuSetCutLevel")->isEnabled());
    EXPECT_TRUE(w.Menu("mnuViewSelectedFragments")->isEnabled());
    w.SelectViewTab(1);
    EXPECT_EQ(w.hwnd_tree, 0);
    w.SelectViewTab(2);
    EXPECT_NE(w.hwnd_tree, 0);
    EXPECT_EQ(Occurrences(ReadFile(run_ / "TROVlog.txt"), "The current clusters at cut-level "), 1);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(DbViewsTest, AnEmptyPieFileGivesPseudoPiesBesideTheirDendrogram) {
    dbDisplay2& w = Open();
    std::ofstream(run_ / "pie.dat").close();
    w.SelectViewTab(3);
    w.SelectViewTab(1);
    EXPECT_NE(w.hwnd_pie, 0);
    EXPECT_EQ(ViewsIn(w.frmPies).size(), 1u);
    EXPECT_TRUE(fs::exists(run_ / "pseudo_pie.dat"));
    EXPECT_TRUE(fs::is_empty(elsewhere_));
}

TEST_F(DbViewsTest, ValidationViewsReplaceEachOtherAndAMissingOneSaysSo) {
    dbDisplay2& w = Open();
    Choose(w, 1);
    ASSERT_NE(w.hwnd_Advanced, 0);
    Choose(w, 1);
    EXPECT_EQ(ViewsIn(w.frmAdvanced).size(), 1u);
    EXPECT_EQ(w.mAdvancedView, 1);
    Choose(w, 0);
    EXPECT_EQ(ViewsIn(w.frmAdvanced).size(), 1u);
    Choose(w, 3);
    EXPECT_NE(w.hwnd_Advanced, 0);
    EXPECT_TRUE(fs::exists(run_ / "mmds_coloured.dat"));
    EXPECT_TRUE(prompter_->messages().empty());
    for (const char* name : {"silhouettes.dat", "silhouettes_coloured.dat"}) fs::remove(run_ / name);
    // The colouring writes no silhouettes without them.
    Choose(w, 1);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), "Sorry, Silhouette results are not available for this data set.");
}

TEST_F(DbViewsTest, APickTakesTheViewsSelection) {
    dbDisplay2& w = Open();
    w.SelectViewTab(2);
    ASSERT_NE(w.hwnd_tree, 0);
    ASSERT_NE(FindItemBySeq(w.hwnd_tree, 3, -1, 0), 0);
    w.FramePick(DbFrame::Dendro, PackPick(3, 0));
    EXPECT_EQ(w.mSelectedLabels[2].substr(0, 2), "S3");
    w.FramePick(DbFrame::Dendro, PackPick(3, -1));
    EXPECT_EQ(w.mSelectedLabels[2], "");
    // A pick while no view holds the handle is ignored.
    w.SelectViewTab(5);
    w.FramePick(DbFrame::Dendro, PackPick(3, 0));
    EXPECT_EQ(w.mSelectedLabels[2], "");
}

TEST_F(DbViewsTest, ASilhouettePickListsItsItemsAndF4VisitsThem) {
    dbDisplay2& w = Open();
    Choose(w, 1);
    ASSERT_NE(w.hwnd_Advanced, 0);
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    // The first bar with items.
    std::vector<std::int32_t> items(4000, 0);
    int cluster = 1, channel = 1;
    bool found = false;
    for (cluster = 1; cluster <= 4 && !found; ++cluster)
        for (channel = 1; channel <= 20 && !found; ++channel) {
            std::fill(items.begin(), items.end(), 0);
            GetSilhouetteChannel(w.hwnd_Advanced, items.data(), cluster, channel, static_cast<std::int32_t>(items.size()));
            found = items[0] > 0;
        }
    if (!found) GTEST_SKIP() << "no silhouette bar was drawn";
    --cluster;
    --channel;
    w.FramePick(DbFrame::Advanced, PackPick(static_cast<std::int16_t>(cluster), static_cast<std::int16_t>(channel)));
    ASSERT_GE(w.mSilhouetteItems.size(), 2u);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back().rfind("Selected items: ", 0), 0u);
    // F4 in the 3-D plot visits the items in order and starts again.
    const std::vector<std::string> picked = w.mSilhouetteItems;
    w.SelectViewTab(3);
    ASSERT_NE(w.hwnd_3dtree, 0);
    const std::size_t count = picked.size() - 1;
    for (std::size_t k = 0; k <= count; ++k) {
        EXPECT_EQ(w.mSilhouetteCursor, static_cast<std::int16_t>(k % count));
        w.CycleSilhouetteItem();
    }
    EXPECT_EQ(w.mSilhouetteCursor, static_cast<std::int16_t>(1 % count));
    EXPECT_EQ(prompter_->messages().back().rfind("Selected items: ", 0), 0u);
    // A number no view holds: the message, the cursor kept.
    w.mSilhouetteItems = {"999", ""};
    w.mSilhouetteCursor = 0;
    w.CycleSilhouetteItem();
    EXPECT_EQ(prompter_->messages().back(), "Pattern not found");
    EXPECT_EQ(w.mSilhouetteCursor, 0);
}

}  // namespace
