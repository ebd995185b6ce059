// The peak comparison window offscreen on a database of real-data mixtures, drawing through a
// recorder of the result-window library's calls.
#define TROV_RESULTS_WINDOW_TESTS
#include <QResizeEvent>
#include <gtest/gtest.h>
#include <QTableView>

#include "app/results/peak_viewer.h"
#include "app/results/tests/results_fixture.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Drives the peak comparison window over a small database while a recording library takes the
// drawing calls, so what would appear on screen can be checked as lists of numbers. The fixture
// builds five records, opens them read-only and gives the recorder to the window. The cases then
// set the data and read back the grid, the drawn pattern numbers and the start angles. The handle
// the recorder gives out becomes the shared pattern view, whose owner decides whether a click may
// draw. Data has to be set before a case reads the grid or clicks a row.
class Views : public PatternViewLibrary {
public:
    void SetInitialParam1(float, float, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    std::int32_t CreatePatternWindow(QWidget*, float, float, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t) override {
        // A new window starts with nothing drawn. The returned handle is the old value of next, so
        // next - 1 names the newest window from here on: the first is 21, the second 22.
        drawn.clear();
        return next++;
    }
    void DestroyOGLWindow(std::int32_t handle) override { destroyed.push_back(handle); }
    std::int32_t AddPattern(std::int32_t handle, std::int32_t number, std::int32_t, std::int32_t, const float*,
                            std::int32_t, const float*, float xStart, float, const char*, std::int32_t) override {
        // Only calls on the newest window count, so a draw sent to a stale or foreign handle
        // leaves the list as it was. The start angles below are recorded for any handle.
        if (handle == next - 1) drawn.push_back(number);
        starts.push_back(xStart);
        return 0;
    }
    std::int32_t RemovePattern(std::int32_t handle, std::int32_t number, std::int32_t) override {
        if (handle == next - 1) std::erase(drawn, number);
        return 0;
    }
    std::int32_t ResizeOGLWindow(std::int32_t) override { return ++resized; }
    std::int32_t SaveWindowPicture(std::int32_t, const char*, std::int32_t) override { return 0; }

    std::int32_t next = 21;
    std::vector<std::int32_t> destroyed, drawn;
    std::vector<float> starts;
    int resized = 0;
};

class PeakViewerTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // The base set-up may skip the test without leaving this function, so the skip has to be
        // checked before the database is built. TearDown then resets an empty pointer, which does
        // nothing.
        if (IsSkipped()) return;
        file_ = Root() / "db" / "samples.par";
        names_ = fixture::MakeSampleDatabase(file_, 5, 1);
        ASSERT_EQ(db_.OpenFile(file_.string(), false), 0);
        viewer_ = std::make_unique<peakViewer>(views_);
    }
    void TearDown() override {
        // The window goes before the base takes down what it set up. It was built on views_, which
        // therefore has to outlive it.
        viewer_.reset();
        ResultsWindowTestBase::TearDown();
    }
    // The flags are indexed by record number counted from 1, so element 0 selects nothing: {0, 0,
    // 1, 0, 1, 0} picks records 2 and 4, which are names_[1] and names_[3].
    void Fill(std::vector<std::int16_t> selected) {
        std::vector<std::string> labels = {"L1", "L2", "L3", "L4", "L5"};
        viewer_->setDataSources(db_, labels, selected);
    }
    fs::path file_;
    std::vector<std::string> names_;
    DataArchive db_;
    Views views_;
    std::unique_ptr<peakViewer> viewer_;
};

TEST_F(PeakViewerTest, NoSelectionListsEveryRecordAndDrawsTheFirst) {
    Fill({0, 0, 0, 0, 0, 0});
    QTableView* grid = viewer_->findChild<QTableView*>("grdResults");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Pattern:");
    EXPECT_EQ(grid->model()->index(0, 0).data().toString().toStdString(), names_[0]);
    EXPECT_TRUE(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    // The processed mixtures have peaks: some cells hold them, coloured.
    int cells = 0, coloured = 0;
    // Column 0 holds the pattern's name, so the peak cells start at 1. Equal totals show that as
    // many cells are coloured as hold a value.
    for (int c = 1; c < grid->model()->columnCount(); ++c) {
        cells += !grid->model()->index(0, c).data().toString().isEmpty();
        coloured += grid->model()->index(0, c).data(Qt::BackgroundRole).isValid();
    }
    EXPECT_GT(cells, 0);
    EXPECT_EQ(coloured, cells);
    EXPECT_EQ(views_.drawn, std::vector<std::int32_t>{1});
    EXPECT_TRUE(OwnsPatternView(viewer_.get()));
    if (const char* shot = std::getenv("TROV_PEAK_SHOT")) {
        viewer_->show();
        viewer_->grab().save(shot);
    }
    // The viewer only reads the caller's database and leaves it open.
    EXPECT_TRUE(db_.ReadOnly());
    EXPECT_EQ(db_.count(), 5);
}

TEST_F(PeakViewerTest, SelectionRowsAndClicksTogglePatterns) {
    Fill({0, 0, 1, 0, 1, 0});
    QTableView* grid = viewer_->grdResults;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString().toStdString(), names_[1]);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString().toStdString(), names_[3]);
    EXPECT_EQ(views_.drawn, std::vector<std::int32_t>{2});
    viewer_->grdResults_Click(0);
    EXPECT_TRUE(views_.drawn.empty());
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    viewer_->grdResults_Click(0);
    EXPECT_EQ(views_.drawn, std::vector<std::int32_t>{2});
    EXPECT_TRUE(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    viewer_->grdResults_Click(1);
    // Clicking a row toggles that row alone: record 2 stays drawn and record 4 is added behind it.
    EXPECT_EQ(views_.drawn, (std::vector<std::int32_t>{2, 4}));
}

TEST_F(PeakViewerTest, ColoursOffLeavesValuesPlain) {
    Prefs().MTshowPeakGridColours = 0;
    Fill({});
    QAbstractItemModel* m = viewer_->grdResults->model();
    int cells = 0;
    for (int c = 1; c < m->columnCount(); ++c) {
        cells += !m->index(0, c).data().toString().isEmpty();
        EXPECT_FALSE(m->index(0, c).data(Qt::BackgroundRole).isValid());
    }
    EXPECT_GT(cells, 0);
}

TEST_F(PeakViewerTest, AScaleFactorDividesTheDrawnRange) {
    DataArchive scaled;
    ASSERT_EQ(scaled.NewFile((Root() / "scaled.par").string()), 0);
    std::unique_ptr<Pattern> p = db_.GetPattern(1);
    ASSERT_NE(p, nullptr);
    // The factor goes into a record in memory and from there into a new archive, because the
    // fixture's own database is open read-only.
    p->item("Scale Factor", Variant::R4(0.01f));
    ASSERT_EQ(scaled.AddPattern(*p, "scaled"), 0);
    std::vector<std::string> labels;
    std::vector<std::int16_t> selected;
    views_.starts.clear();
    viewer_->setDataSources(scaled, labels, selected);
    ASSERT_EQ(views_.starts.size(), 1u);
    // The drawn start is the angle divided by the factor, while the header rounds the angle first
    // and then multiplies by 100. A start of 5.2 would draw from 520 under a header of 500.
    EXPECT_FLOAT_EQ(views_.starts[0], p->StartAngle() / 0.01f);
    EXPECT_EQ(viewer_->grdResults->model()->headerData(1, Qt::Horizontal).toString().toStdString(),
              std::to_string(static_cast<int>(std::nearbyint(p->StartAngle())) * 100));
}

TEST_F(PeakViewerTest, AnEmptyDatabaseLeavesTheGrid) {
    Fill({});
    const int rows = viewer_->grdResults->model()->rowCount();
    DataArchive empty;
    ASSERT_EQ(empty.NewFile((Root() / "empty.par").string()), 0);
    std::vector<std::string> labels;
    std::vector<std::int16_t> selected;
    viewer_->setDataSources(empty, labels, selected);
    EXPECT_EQ(viewer_->grdResults->model()->rowCount(), rows);
}

TEST_F(PeakViewerTest, OnlyATallAndWideWindowIsLaidOutAgain) {
    Fill({});
    viewer_->show();
    const QRect before = viewer_->grdResults->geometry();
    // Sizes are in pixels at 15 twips each, and the integer division cuts them: 14000 / 15 is 933
    // and 10000 / 15 is 666.
    viewer_->resize(14000 / 15, 10000 / 15);  // 10000 twips high: kept
    EXPECT_EQ(viewer_->grdResults->geometry(), before);
    EXPECT_EQ(views_.resized, 0);
    viewer_->resize(20000 / 15, 12000 / 15);
    // 20000 twips less a margin of 300 leaves 19700, which is 1313 pixels. The graph frame then
    // sits 20 pixels below the grid's height.
    EXPECT_EQ(viewer_->grdResults->width(), (20000 - 300) / 15);
    EXPECT_EQ(viewer_->frmNewGraph->y(), viewer_->grdResults->height() + 300 / 15);
    EXPECT_EQ(views_.resized, 1);
}

TEST_F(PeakViewerTest, AnotherWindowsViewTakesItsOwnerAway) {
    Fill({});
    const std::int32_t mine = patternViewHandle().handle;
    int other = 0;
    // The address of a local serves as the owner, since it only has to differ from the viewer's.
    SetPatternView(99, &other);  // another window made the shared view
    viewer_->grdResults_Click(1);  // draws nothing into it
    EXPECT_EQ(views_.drawn, std::vector<std::int32_t>{1});
    // A refill destroys the other window's view and makes its own.
    Fill({});
    EXPECT_EQ(views_.destroyed.back(), 99);
    // The recorder counts its handles upwards and never reuses one, so a different number proves
    // that a new window was made.
    EXPECT_NE(patternViewHandle().handle, mine);
    EXPECT_TRUE(OwnsPatternView(viewer_.get()));
    viewer_.reset();
    EXPECT_EQ(patternViewHandle().handle, 0);
}

}  // namespace
