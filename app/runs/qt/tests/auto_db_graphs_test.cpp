// The automatic-run window's graphs and pattern grid as the import draws them, and a real
// import of files into the window.
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/options/current_options.h"
#include "app/runs/auto_import.h"
#include "app/runs/qt/auto_db.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/runs/tests/auto_import_support.h"
#include "pattern/tests/reader_test_support.h"
#include "graph/graph.h"

namespace trov::app::test {
namespace {

// Puts a real AutoDB window on the host, stages and clock of the import fixture. The tests either
// call its drawing methods directly or let an import drive them, then read the result back from
// the named child widgets.
class AutoDBGraphsTest : public AutoImportTest {
protected:
    void SetUp() override {
        AutoImportTest::SetUp();
        window_ = std::make_unique<AutoDB>(host_, stages_, autoClock_);
        window_->resize(900, 650);
    }
    // The window goes before the fixture it was built on, the reverse of SetUp.
    void TearDown() override {
        window_.reset();
        AutoImportTest::TearDown();
    }
    trov::graph::Graph* GraphNamed(const char* name) { return window_->findChild<trov::graph::Graph*>(name); }
    // Makes 200 points at a level of 10 with five peaks of 310, at indices 20, 60, 100, 140 and
    // 180. A scale of 0 leaves the "Scale Factor" item unset, so that case tests a pattern without
    // one.
    std::unique_ptr<Pattern> Sample(const std::string& name, float start, float end, float scale = 0) {
        auto p = std::make_unique<Pattern>();
        std::vector<float> y(200);
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = 10.0f + (i % 40 == 20 ? 300.0f : 0.0f);
        p->profile(Singles(y));
        p->StartAngle(start);
        p->EndAngle(end);
        p->item("fileName", Variant::Str(BStr(name)));
        p->fileName(name);
        if (scale != 0) p->item("Scale Factor", Variant::R4(scale));
        return p;
    }
    std::unique_ptr<AutoDB> window_;
};

// The second drawing must replace the first series, not add to it. Graph2 has to stay empty, since
// the latest pattern belongs to Graph1 alone.
TEST_F(AutoDBGraphsTest, DrawingTwiceLeavesOneLightRedSeriesAndTheFileName) {
    auto p = Sample("first.txt", 10, 40);
    window_->ShowLatestPattern(*p);
    window_->ShowLatestPattern(*p);
    trov::graph::Graph* g = GraphNamed("Graph1");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->SeriesCount(), 1);
    EXPECT_EQ(g->SeriesColor(1), 0x0000FF);
    EXPECT_FLOAT_EQ(g->SeriesStartAngle(1), 10.0f);
    EXPECT_FLOAT_EQ(g->SeriesEndAngle(1), 40.0f);
    EXPECT_EQ(window_->findChild<QLabel*>("lblLastPat")->text(), "first.txt");
    EXPECT_FALSE(window_->findChild<QLabel*>("lblLastPat")->isHidden());
    EXPECT_FALSE(window_->findChild<QLabel*>("Label3")->isHidden());
    EXPECT_EQ(GraphNamed("Graph2")->SeriesCount(), 0);
}

// A factor of 2 turns 10 to 40 into 5 to 20, and 100 still counts, giving 0.1 to 0.4. With 200,
// 0.00001 or no factor at all the range stays as it was.
TEST_F(AutoDBGraphsTest, TheScaleFactorDividesTheRangeWhenItIsUsable) {
    const struct {
        float scale;
        float start, end;
    } cases[] = {{0, 10, 40}, {2, 5, 20}, {200, 10, 40}, {0.00001f, 10, 40}, {100, 0.1f, 0.4f}};
    for (const auto& c : cases) {
        auto p = Sample("s.txt", 10, 40, c.scale);
        window_->ShowSelectedPattern(*p);
        trov::graph::Graph* g = GraphNamed("Graph2");
        // The window is shared by all the cases, so a count of one also shows that each pattern
        // replaced the one before.
        EXPECT_EQ(g->SeriesCount(), 1);
        EXPECT_FLOAT_EQ(g->SeriesStartAngle(1), c.start) << c.scale;
        EXPECT_FLOAT_EQ(g->SeriesEndAngle(1), c.end) << c.scale;
        EXPECT_EQ(window_->findChild<QLabel*>("lblFirstPat")->text(), "s.txt");
    }
}

// The settings change after the window was made, so this passes only if each drawing reads them
// anew.
TEST_F(AutoDBGraphsTest, Grid2DrawsGridsInBothGraphs) {
    for (std::int16_t grid : {0, 1}) {
        Prefs().Grid2 = grid;
        auto p = Sample("g.txt", 10, 40);
        window_->ShowLatestPattern(*p);
        window_->ShowSelectedPattern(*p);
        EXPECT_EQ(GraphNamed("Graph1")->useGrid(), grid == 1);
        EXPECT_EQ(GraphNamed("Graph2")->useGrid(), grid == 1);
    }
    frmOptionsInstance()("optFast").SetOption(true);
    auto p = Sample("g.txt", 10, 40);
    window_->ShowLatestPattern(*p);
    EXPECT_TRUE(GraphNamed("Graph1")->FastDraw());
}

TEST_F(AutoDBGraphsTest, TheGridHasThreeColumnsAndAClickShowsThatRecordInGraph2) {
    window_->show();
    window_->SetupPatternGrid();
    auto* grid = window_->findChild<QTableView*>("grdPats");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->columnWidth(0), 30);  // 450 twips at 96 dpi
    // The records start at 10 and 20 degrees, so the start angle in Graph2 tells which of them a
    // click has loaded.
    for (int i = 1; i <= 2; ++i) {
        auto p = Sample("rec" + std::to_string(i) + ".txt", 10.0f * i, 40);
        ASSERT_EQ(autoRun_.db->AddPattern(*p, "rec" + std::to_string(i) + ".txt"), 0);
    }
    // The window has a run of its own; it must be given the fixture's database, or the click would
    // not find the records added above.
    window_->run().db = autoRun_.db;
    window_->AddPatternRow(1, "/data/rec1.txt");
    window_->AddPatternRow(2, "/data/rec2.txt");
    EXPECT_EQ(window_->PatternRowCount(), 2);
    // Model rows count from 0 and records from 1, so row 1 is record 2, "rec2.txt".
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window_->findChild<QLabel*>("lblselectedSample")->text(), "Selected sample:");
    EXPECT_EQ(window_->findChild<QLabel*>("lblFirstPat")->text(), "rec2.txt");
    EXPECT_FLOAT_EQ(GraphNamed("Graph2")->SeriesStartAngle(1), 20.0f);
    // Setting the grid up again also empties it.
    window_->SetupPatternGrid();
    EXPECT_EQ(window_->PatternRowCount(), 0);
}

// An import of real files into the window; TROV_AUTODB_SHOT keeps a picture of it.
TEST_F(AutoDBGraphsTest, AnImportFillsTheGraphsAndTheGrid) {
    WriteSharpPattern(data_ / "a.txt", 1);
    WritePatternText(data_ / "b.txt", 2500, 10, 0.02, {{{30, 400, 6.0}}}, 30.0, 9);
    // The .raw files are linked into the data folder beside the two written patterns. How many
    // there are can vary, so the checks below compare with the database's count, not a fixed
    // number.
    for (const fs::path& file : readertest::RealFiles())
        if (file.extension() == ".raw") fs::create_symlink(file, data_ / file.filename());
    window_->show();
    // The import works on the window's own run, so the folders and the database of the fixture are
    // handed over before it starts.
    AutoRun& run = window_->run();
    run.fileloc_frames = autoRun_.fileloc_frames;
    run.fileloc_trov = autoRun_.fileloc_trov;
    run.TotalFiles = MaxPatterns();
    run.db = autoRun_.db;
    ASSERT_EQ(ImportNewDataFiles(run, FastClock()), 0);
    EXPECT_EQ(window_->PatternRowCount(), run.db->count());
    EXPECT_EQ(GraphNamed("Graph1")->SeriesCount(), 1);
    EXPECT_EQ(GraphNamed("Graph2")->SeriesCount(), 1);
    // Record numbers start at 1. Graph2 and its label keep the first pattern loaded, while Graph1
    // and its label end on the last.
    EXPECT_EQ(window_->findChild<QLabel*>("lblFirstPat")->text().toStdString(), run.db->itemName(1));
    EXPECT_EQ(window_->findChild<QLabel*>("lblselectedSample")->text(), "First sample loaded:");
    EXPECT_EQ(window_->findChild<QLabel*>("lblLastPat")->text().toStdString(), run.db->itemName(run.db->count()));
    if (const char* shot = std::getenv("TROV_AUTODB_SHOT")) window_->grab().save(shot);
}

}  // namespace
}  // namespace trov::app::test
