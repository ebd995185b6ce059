// The results grid offscreen: the matrix and labels in the model, the click on a diagonal
// and an off-diagonal cell, the title cells and the right button's pop-up.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/results/core/picks.h"
#include "app/results/multi_display2.h"
#include "views/zentrovogl.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class ResultsGridTest : public ResultsWindowTestBase {};

}  // namespace

TEST_F(ResultsGridTest, CellsClicksAndPopUp) {
    const fixture::RunFixture f = fixture::TwoSetRun(Root() / "grid");
    const fs::path folder = Root() / "grid" / "PXRD";
    {
        std::ofstream out(folder / "correlations.txt", std::ios::binary);
        for (int r = 1; r <= 6; ++r) {
            for (int c = 1; c <= 6; ++c) out << (r == c ? 1.0 : 0.1 * r + 0.01 * c + 0.0004) << (c < 6 ? " " : "\r\n");
        }
    }
    multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
    ASSERT_EQ(w->fileloc_trov, folder.string() + "/");
    ASSERT_EQ(w->gridModel->rowCount(), 6);
    ASSERT_EQ(w->gridModel->columnCount(), 7);  // and the hidden last one
    EXPECT_TRUE(w->grdResults->isColumnHidden(6));
    EXPECT_EQ(w->gridModel->index(1, 4).data().toString(), "0.250");
    // The titles are the record names first.
    EXPECT_EQ(w->gridModel->headerData(0, Qt::Horizontal).toString().toStdString(), w->mSampleDB->itemName(1));
    // Laid out once the grid was filled, the window shared the grid's width, less 2300 twips,
    // out among the columns the grid had (the names, six patterns and the hidden last) less two.
    const int shared = std::max(500, static_cast<int>(std::nearbyint((w->layout.grdResults.width - 2300) / 6.0)));
    EXPECT_EQ(w->grdResults->horizontalHeader()->defaultSectionSize(), LayoutPixels(*w, shared));

    w->mPatternSelected.assign(7, 1);
    w->grdResults_Click(0, 0, 0, 0);  // the corner only clears
    EXPECT_EQ(w->mPatternSelected, std::vector<std::int16_t>(7, 0));
    w->StandInCalls.clear();

    w->grdResults_Click(3, 3, 3, 3);
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Sample (3):");
    EXPECT_EQ(w->StandInCalls, (std::vector<std::string>{"FillGraph(3, 0, 0)", "UpdatePatternInformation(3, 0)"}));
    EXPECT_EQ(w->mPatternSelected, std::vector<std::int16_t>(7, 0));
    EXPECT_EQ(w->gridToolTip, "Pattern 3 (" + w->mSampleDB->itemName(3) + ")");
    w->StandInCalls.clear();

    w->grdResults_Click(2, 5, 2, 5);
    EXPECT_EQ(w->mPatternSelected, (std::vector<std::int16_t>{0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(w->StandInCalls, (std::vector<std::string>{"FillGraph(2, 0, -1)", "AddSelectedPattern(5)"}));
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Samples (2, 5 - PXRD Rank: 0.250):");

    // A title cell only clears the flags.
    w->grdResults_Click(4, 0, 4, 0);
    EXPECT_EQ(w->mPatternSelected, std::vector<std::int16_t>(7, 0));

    w->grdResults_MouseDown(1, 5, 5);
    EXPECT_FALSE(w->mnuLogFileClick->isVisible());
    w->grdResults_MouseDown(2, 5, 5);
    EXPECT_TRUE(w->mnuLogFileClick->isVisible());
    w->mnuLogFileClick->hide();
    EXPECT_TRUE(w->Menu("mnuShowDiffPlot")->isVisible());
    EXPECT_EQ(w->Menu("mnuShowDiffPlot")->text(), "Show Difference Plot...");
    EXPECT_FALSE(w->Menu("mnuSaveLogfile")->isEnabled());
}

namespace {

void Post(QWidget* frame, std::int16_t x, std::int16_t y,
          views::ResultWindowNotice notice = views::ResultWindowNotice::Picked) {
    views::ResultWindowNotification event(1, notice, PackPick(x, y));
    QCoreApplication::sendEvent(frame, &event);
}

}  // namespace

TEST_F(ResultsGridTest, PicksReachTheirFrames) {
    const fixture::RunFixture f = fixture::TwoSetRun(Root() / "picks");
    multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
    ASSERT_EQ(w->mNumPatterns, 6);

    // The dendrogram's slot is empty: ignored.
    Post(w->frmDendro, -1, 4500, views::ResultWindowNotice::Cut);
    EXPECT_EQ(w->mUserTreeCutoff, 0.0f);
    w->mTreeWindow = 999999;
    Post(w->frmDendro, -1, 4500, views::ResultWindowNotice::Cut);
    EXPECT_FLOAT_EQ(w->mUserTreeCutoff, 0.45f);
    Post(w->frmDendro, -1, 10000, views::ResultWindowNotice::Cut);
    EXPECT_FLOAT_EQ(w->mUserTreeCutoff, 1.0f);
    Post(w->frmDendro, -1, 0, views::ResultWindowNotice::Cut);
    EXPECT_FLOAT_EQ(w->mUserTreeCutoff, 1.0f);
    Post(w->frmDendro, -2, 0, views::ResultWindowNotice::TreeEdited);
    EXPECT_TRUE(w->mUserModifiedTree);
    w->mTreeWindow = 0;

    // An MMDS de-selection: the flag, and a profile only while more than one is drawn.
    w->m3DPlotWindow = 999998;
    w->mPatternSelected.assign(7, 1);
    w->mNumProfilesOnGraph = 1;
    w->mPatternWindow = 999997;
    Post(w->frm3Dplot, 5, -1, views::ResultWindowNotice::Unpicked);
    EXPECT_EQ(w->mPatternSelected[5], 0);
    EXPECT_EQ(w->mNumProfilesOnGraph, 1);
    w->mNumProfilesOnGraph = 3;
    Post(w->frm3Dplot, 4, -1, views::ResultWindowNotice::Unpicked);
    EXPECT_EQ(w->mPatternSelected[4], 0);
    EXPECT_EQ(w->mNumProfilesOnGraph, 2);
    Post(w->frm3Dplot, 5000, -1, views::ResultWindowNotice::Unpicked);
    EXPECT_EQ(w->mNumProfilesOnGraph, 2);
    EXPECT_EQ(w->mPatternSelected, (std::vector<std::int16_t>{1, 1, 1, 1, 0, 0, 1}));

    // Scree, parallel coordinates and Space Explorer picks do nothing.
    w->mAdvancedWindow = 999996;
    w->StandInCalls.clear();
    for (int position : {0, 4, 5}) {
        w->cmbAdvanced->blockSignals(true);
        w->cmbAdvanced->setCurrentIndex(position);
        w->cmbAdvanced->blockSignals(false);
        Post(w->frmAdvanced, 2, 0);
    }
    EXPECT_TRUE(w->StandInCalls.empty());
    EXPECT_EQ(w->mNumProfilesOnGraph, 2);
    w->m3DPlotWindow = w->mAdvancedWindow = w->mPatternWindow = 0;
}
