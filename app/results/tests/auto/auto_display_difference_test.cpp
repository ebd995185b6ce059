// The automatic-run results window's grid: the right button's difference plot reaching the real
// difference window, which shows the pair the grid's current cell names.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include <cmath>

#include "app/matching/qt/frm_difference.h"
#include "app/matching/residual.h"
#include "app/results/auto_display.h"
#include "app/results/tests/auto/recording_views.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/runs/auto_run.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "graph/graph.h"
#include "platform/qt/testing/modal_answers.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class AutoDisplayDifferenceTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        AutoRunValues() = AutoRunGlobals{};
        Prefs().ZTextractWellIDs = 0;
        AutoDisplay::SetDifferencePlot({});
    }
    void TearDown() override {
        for (QWidget* w : LoadedForms("AutoDisplay")) UnloadForm(w);
        ResultsWindowTestBase::TearDown();
    }
    RecordingViews views_;
};

TEST_F(AutoDisplayDifferenceTest, TheGridsDifferencePlotShowsTheCurrentCellsPairInTheDifferenceWindow) {
    const fs::path folder = Root() / "grid";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 6);
    auto db = std::make_shared<DataArchive>();
    db->OpenFile(f.description.sampleDatabase[0], true);
    auto* w = new AutoDisplay;
    w->viewCalls = &views_;
    MDIMain::Instance().ShowChild(w);
    std::string out = folder.string(), data = "/data/pxrd/", runType = "AUTO_FILES";
    float cut = 0.5f;
    bool offsets = false;
    std::int16_t amorphous = 0;
    w->setDataSources(db, std::make_shared<DataArchive>(), out, data, cut, runType, offsets, amorphous);

    const auto first = db->GetPattern(2);
    const auto second = db->GetPattern(5);
    ASSERT_TRUE(first && second);
    const std::optional<DifferenceData> expected = PatternDifference(*first, *second, 1.0f);
    ASSERT_TRUE(expected);

    struct Shown {
        int windows = 0;
        std::string first, second, percent;
        std::vector<double> values;
        float start = 0, end = 0;
    } shown;
    qt::testing::ModalAnswers answers;
    answers.Then("frmDifference", [&](QDialog& d) {
        auto& window = static_cast<frmDifference&>(d);
        ++shown.windows;
        shown.first = window.lblPatname->text().toStdString();
        shown.second = window.lblDBPatName->text().toStdString();
        shown.percent = window.lblPercent->text().toStdString();
        if (window.Graph1->SeriesCount() == 1) {
            const graph::GraphSeries& s = window.Graph1->SeriesAt(1);
            shown.start = s.StartAngle;
            shown.end = s.EndAngle;
            const Variant& v = s.Data.deref();
            if (v.isArray() && v.array())
                for (std::int32_t i = v.array()->lowerBound(); i <= v.array()->upperBound(); ++i)
                    shown.values.push_back(v.array()->at<double>(i));
        }
        d.accept();
    });
    // The right button on the grid, then its one offer with cell (2, 5) current.
    w->SelectViewTab(7);
    w->grdResults_MouseDown(2, 5, 5);
    w->mnuLogFileClick->hide();
    w->grdResults->setCurrentIndex(w->gridModel->index(1, 4));
    w->Menu("mnuShowDiffPlot")->trigger();

    ASSERT_EQ(shown.windows, 1);
    EXPECT_NE(shown.first.find(fs::path(first->fileName()).stem().string()), std::string::npos) << shown.first;
    EXPECT_NE(shown.second.find(fs::path(second->fileName()).stem().string()), std::string::npos) << shown.second;
    EXPECT_EQ(shown.percent, "100");
    EXPECT_FLOAT_EQ(shown.start, expected->start);
    EXPECT_FLOAT_EQ(shown.end, expected->end);
    ASSERT_EQ(shown.values.size(), expected->values.size());
    EXPECT_EQ(shown.values, expected->values);
    // Pattern 2 less pattern 5: not all nothing, as two different samples.
    double largest = 0;
    for (double v : shown.values) largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.0);
}

}  // namespace
