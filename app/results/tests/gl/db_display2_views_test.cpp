// The database results window's views drawn: the dendrogram and its first listing, the pies
// from an empty pie file, the Validation views, and the picks the views report; leaves picked
// with the mouse and clustered again on their own.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/core/cluster_program.h"
#include "app/core/settings.h"
#include "app/results/tests/user_clicks.h"
#include "app/results/core/picks.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/review_dialog_windows.h"
#include "app/results/tests/db_display_fixture.h"
#include "app/results/tests/results_fixture.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/qt/testing/modal_answers.h"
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

// Which leaves the dendrogram view draws where, found as a user finds them: by clicking. A
// click at a point selects the leaf drawn there; a Ctrl+click at the same point deselects it
// again, which tells a hit from a click beside every leaf (that keeps the selection as it was).
class LeafFinder {
public:
    LeafFinder(std::int32_t view, QWidget& area, int leaves) : view_(view), area_(area), leaves_(leaves) {}
    // The leaf drawn at the point (1-based), 0 for none; nothing stays selected.
    int At(QPoint p) {
        QTest::mouseClick(&area_, Qt::LeftButton, Qt::NoModifier, p);
        const std::vector<int> picked = Selected();
        if (picked.size() != 1) return 0;
        QTest::mouseClick(&area_, Qt::LeftButton, Qt::ControlModifier, p);
        QApplication::processEvents();
        return Selected().empty() ? picked[0] : 0;
    }
    std::vector<int> Selected() {
        std::vector<std::int32_t> a(static_cast<std::size_t>(leaves_), 0), b(a);
        GetSelections(view_, a.data(), b.data(), leaves_);
        std::vector<int> out;
        for (int i = 0; i < leaves_; ++i)
            if (a[static_cast<std::size_t>(i)] >= 1) out.push_back(i + 1);
        return out;
    }
    // The middle of each leaf's bar on the row of the bars, that row found by clicking the
    // middle fifth of the view from its lowest row upwards. The far left, where the similarity
    // axis stands (a click there sets the cut), is not clicked.
    std::map<int, QPoint> Leaves() {
        const int left = area_.width() * 3 / 20, right = area_.width() * 17 / 20;
        int row = -1;
        for (int y = area_.height() - 2; y > area_.height() / 3 && row < 0; y -= 2)
            for (int x = area_.width() * 2 / 5; x < area_.width() * 3 / 5 && row < 0; x += 2)
                if (At(QPoint(x, y)) != 0) row = y - 2;
        std::map<int, std::pair<long, int>> sums;
        if (row >= 0)
            for (int x = left; x < right; ++x)
                if (const int k = At(QPoint(x, row))) {
                    sums[k].first += x;
                    ++sums[k].second;
                }
        std::map<int, QPoint> out;
        for (const auto& [k, sum] : sums) out[k] = QPoint(static_cast<int>(sum.first / sum.second), row);
        return out;
    }

private:
    std::int32_t view_;
    QWidget& area_;
    int leaves_;
};

std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> TrimmedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!Trimmed(line).empty()) lines.push_back(Trimmed(line));
    return lines;
}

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

namespace {

// The database results window on a copy of the fragment road's run of its numeric table (what
// "trov 5 families.dat" makes): a user's picks on its dendrogram and the re-run on them.
class FragmentRoadPicksTest : public DbViewsTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const fs::path road = fs::path(FRAGMENT_ROAD_DIR) / "numeric" / "output";
        if (!fs::exists(road / "dendrogram.dat")) GTEST_SKIP() << "no fragment road run (no real data)";
        MultiRun() = MultiRunValues{};
        MDIMainValues().ZT_DataSource = "MATRIX";
        MDIMain::Instance();
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        run_ = Root() / "out" / "dTROV_output";
        fs::create_directories(run_.parent_path());
        fs::copy(road, run_, fs::copy_options::recursive);
        fs::current_path(Root());
        SetClusterProgramFolder(fs::path(DTROV_PROGRAM).parent_path());
        InstallDbDisplayHandOver();
        InstallReviewDialogWindows();
    }
    // Tools > Re-Run Analysis On Selected Samples... > Use Default.
    static void RerunOnTheSelection(dbDisplay2& w) {
        qt::testing::ModalAnswers answers;
        answers.Then("frmZTcrystOverride", [](QDialog& d) { d.findChild<QPushButton*>("cmdCryst")->click(); });
        w.Menu("mnuRerunSelection")->trigger();
        EXPECT_TRUE(answers.done());
        FlushDeletes();
    }
    void TearDown() override {
        RemoveReviewDialogWindows();
        SetDbDisplayHandOver(nullptr);
        SetClusterProgramFolder({});
        DbViewsTest::TearDown();
    }
};

// As a user picks samples for a re-run: the Dendrogram tab, a click on a leaf and Ctrl+clicks on
// four more, then Tools > Re-Run Analysis On Selected Samples... > Use Default. The automatic run
// that follows (the program's own, with the fragment cluster program) clusters those five alone.
TEST_F(FragmentRoadPicksTest, FiveLeavesPickedWithTheMouseAreClusteredOnTheirOwn) {
    dbDisplay2& w = Open();
    ASSERT_TRUE(ClickTab(*w.TabStrip1, "Dendrogram"));
    ASSERT_NE(w.hwnd_tree, 0);
    QWidget* area = w.frmDendro->findChild<QWidget*>("sceneArea");
    ASSERT_NE(area, nullptr);
    if (!area->isVisible()) GTEST_SKIP() << "the dendrogram view is not on a screen";
    const std::vector<std::string> labels = TrimmedLines(ReadFile(run_ / "labels.dat"));
    ASSERT_EQ(static_cast<int>(labels.size()), w.mNumObjects);

    // The five leaves nearest the middle of the drawing.
    const float cutBefore = w.mUserTreeCutoff;
    LeafFinder finder(w.hwnd_tree, *area, w.mNumObjects);
    const std::map<int, QPoint> leaves = finder.Leaves();
    ASSERT_GE(leaves.size(), 5u) << "the leaves were not found in the view";
    ASSERT_EQ(w.mUserTreeCutoff, cutBefore);
    std::vector<std::pair<int, QPoint>> byDistance(leaves.begin(), leaves.end());
    std::sort(byDistance.begin(), byDistance.end(), [&](const auto& a, const auto& b) {
        return std::abs(a.second.x() - area->width() / 2) < std::abs(b.second.x() - area->width() / 2);
    });
    byDistance.resize(5);
    for (std::size_t i = 0; i < byDistance.size(); ++i) {
        QTest::mouseClick(area, Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, byDistance[i].second);
        QApplication::processEvents();
    }
    std::vector<int> objects;
    for (const auto& [k, at] : byDistance) objects.push_back(k);
    std::sort(objects.begin(), objects.end());
    std::vector<std::string> expected;
    for (const int k : objects) expected.push_back(labels[static_cast<std::size_t>(k - 1)]);
    std::vector<std::string> marked;
    for (const std::string& m : w.mSelectedLabels)
        if (!m.empty()) marked.push_back(Trimmed(m));
    ASSERT_EQ(marked, expected);

    RerunOnTheSelection(w);

    for (const std::string& m : prompter_->messages())
        EXPECT_NE(m, "Sorry, at least 4 samples must be selected to re-run the analysis.");
    EXPECT_EQ(TrimmedLines(ReadFile(run_ / "SelectedSamples.dat")).size(), 7u);
    const fs::path rerun = run_ / "Rerun_SelectedSamples";
    EXPECT_EQ(TrimmedLines(ReadFile(rerun / "labels.dat")), expected) << ReadFile(rerun / "errorlog.txt");
    EXPECT_EQ(TrimmedLines(ReadFile(rerun / "membership.dat")).size(), 5u);
    // Its run log names the selection it read as the file it is, not as a folder.
    const std::string log = ReadFile(rerun / "TROVlog.txt");
    EXPECT_NE(log.find("\r\nData file: " + (run_ / "SelectedSamples.dat").string() + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("SelectedSamples.dat/"), std::string::npos) << log;
    // The re-run's results are shown.
    dbDisplay2* next = LoadedDbDisplay2();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(fs::path(next->fileloc_trov), fs::path(rerun.string() + "/"));
    EXPECT_EQ(next->mNumObjects, 5);
}

// Each view keeps its own selection: four leaves picked in the dendrogram, the View Logfile tab,
// back to the Dendrogram tab: the four are still picked there, two more Ctrl+clicked join them,
// and the re-run takes all six.
TEST_F(FragmentRoadPicksTest, PicksInTheDendrogramOutlastAVisitToAnotherTab) {
    dbDisplay2& w = Open();
    ASSERT_TRUE(ClickTab(*w.TabStrip1, "Dendrogram"));
    QWidget* area = w.frmDendro->findChild<QWidget*>("sceneArea");
    ASSERT_NE(area, nullptr);
    if (!area->isVisible()) GTEST_SKIP() << "the dendrogram view is not on a screen";
    const std::vector<std::string> labels = TrimmedLines(ReadFile(run_ / "labels.dat"));
    LeafFinder finder(w.hwnd_tree, *area, w.mNumObjects);
    const std::map<int, QPoint> leaves = finder.Leaves();
    ASSERT_GE(leaves.size(), 6u) << "the leaves were not found in the view";
    std::vector<std::pair<int, QPoint>> six(leaves.begin(), leaves.end());
    six.resize(6);
    for (std::size_t i = 0; i < 4; ++i) {
        QTest::mouseClick(area, Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, six[i].second);
        QApplication::processEvents();
    }
    const std::vector<int> four{six[0].first, six[1].first, six[2].first, six[3].first};
    ASSERT_EQ(finder.Selected(), four);

    ASSERT_TRUE(ClickTab(*w.TabStrip1, "View Logfile"));
    ASSERT_EQ(w.hwnd_tree, 0);
    ASSERT_TRUE(ClickTab(*w.TabStrip1, "Dendrogram"));
    ASSERT_NE(w.hwnd_tree, 0);
    area = w.frmDendro->findChild<QWidget*>("sceneArea");
    ASSERT_NE(area, nullptr);
    QApplication::processEvents();
    LeafFinder again(w.hwnd_tree, *area, w.mNumObjects);
    EXPECT_EQ(again.Selected(), four) << "the dendrogram's picks were lost on the tab change";
    for (std::size_t i = 4; i < 6; ++i) {
        QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, six[i].second);
        QApplication::processEvents();
    }
    std::vector<int> all;
    for (const auto& [k, at] : six) all.push_back(k);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(again.Selected(), all);
    std::vector<std::string> expected, marked;
    for (const int k : all) expected.push_back(labels[static_cast<std::size_t>(k - 1)]);
    for (const std::string& m : w.mSelectedLabels)
        if (!m.empty()) marked.push_back(Trimmed(m));
    EXPECT_EQ(marked, expected);

    RerunOnTheSelection(w);
    // The names row, the weights line and the six picked rows.
    EXPECT_EQ(TrimmedLines(ReadFile(run_ / "SelectedSamples.dat")).size(), 8u) << ReadFile(run_ / "SelectedSamples.dat");
}

}  // namespace
