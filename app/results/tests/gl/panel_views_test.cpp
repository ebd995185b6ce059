// The results window's groups and selection with the real views: a one-set run whose folder
// holds the cluster program's result files.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QListView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStandardItemModel>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/results/multi_display2.h"
#include "app/shell/mdi_main.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Each test gets a results window on a one-set run, shown in the main window, with the cluster
// program's files in its folder. Membership reads the grouping from the program's own file and
// Listed reads it from the text the window writes, both as sets of sets, so they can be compared
// directly. The other tests drive the selection flags, the pattern overlay and the thumbnail
// strip.
class PanelViewsTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        engine_ = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine_.empty()) << "the cluster program made no result folder";
        count_ = 0;
        for (int n : views::testing::kFamilySizes) count_ += n;
        const fixture::RunFixture f = fixture::OneSetRun(Root() / "one", count_);
        fixture::InstallClusterResults(engine_, Root() / "one", count_);
        w_ = new multiDisplay2(MakeResultsRun(f.description, true));
        bool switchOnly = false, reserved = false;
        w_->setDataSources(0, 1, switchOnly, reserved);
        MDIMain::Instance().ShowChild(w_);
    }
    // The engine's partition: the sets of members of each cluster of "membership.dat".
    std::set<std::set<std::int32_t>> Membership() const {
        std::map<long, std::set<std::int32_t>> byGroup;
        std::ifstream in(engine_ / "membership.dat");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            long index = 0, group = 0;
            // A line counts only if it begins with two numbers, so headings and blank lines are
            // passed over.
            if (fields >> index >> group) byGroup[group].insert(static_cast<std::int32_t>(index));
        }
        std::set<std::set<std::int32_t>> out;
        // The group numbers are dropped here: {1, 2} and {3} are the same partition whichever of
        // them is called group 1.
        for (auto& [g, members] : byGroup) out.insert(members);
        return out;
    }
    // The listing's groups: the member numbers under each "Group" line.
    static std::set<std::set<std::int32_t>> Listed(const std::string& listing) {
        std::set<std::set<std::int32_t>> out;
        std::set<std::int32_t> current;
        std::istringstream in(listing);
        std::string line;
        // Set at the first "Group" line, so that the empty set held before it is not stored as a
        // group.
        bool any = false;
        while (std::getline(in, line)) {
            if (line.rfind("Group ", 0) == 0) {
                if (any) out.insert(current);
                current.clear();
                any = true;
            } else if (line.rfind("Sample # ", 0) == 0) {
                // "Sample # " is nine characters long, so the number starts at position 9. The
                // conversion stops at the first character that is not a digit: "Sample # 12 x"
                // gives 12.
                current.insert(std::stoi(line.substr(9)));
            }
        }
        // A group is stored when the next one begins, so the last has to be stored after the loop.
        if (any) out.insert(current);
        return out;
    }
    fs::path engine_;
    int count_ = 0;
    multiDisplay2* w_ = nullptr;
};

TEST_F(PanelViewsTest, TheDendrogramsGroupsAreTheEnginesPartition) {
    w_->SelectViewTab(2);
    ASSERT_NE(w_->mTreeWindow, 0);
    w_->ListGroups(true, false, false, false, false);
    const auto listed = Listed(w_->mGroupListing);
    // A set keeps equal groups once, so a group listed twice would show up as a difference from
    // the window's own number of clusters.
    EXPECT_EQ(static_cast<std::size_t>(w_->mNumberOfClusters), listed.size());
    EXPECT_EQ(listed, Membership()) << w_->mGroupListing;
}

TEST_F(PanelViewsTest, APickInTheMmdsViewShowsItsSelection) {
    w_->SelectViewTab(3);
    ASSERT_NE(w_->m3DPlotWindow, 0);
    // Nothing is selected in a fresh view: the flags are cleared, the display stays.
    const std::int32_t overlay = w_->mPatternWindow;
    // All flags are raised first, as otherwise flags that were clear from the start would pass for
    // cleared ones.
    w_->mPatternSelected.assign(w_->mPatternSelected.size(), 1);
    w_->Deal_Selections(3, 3);
    // Patterns are numbered from 1, so entry 0 is left out of the count.
    EXPECT_EQ(std::count(w_->mPatternSelected.begin() + 1, w_->mPatternSelected.end(), 1), 0);
    EXPECT_EQ(w_->mPatternWindow, overlay);
    // The window's overlay draws two patterns into a real pattern view.
    w_->FillGraph(3, 1, 1);
    w_->AddSelectedPattern(7);
    // Pattern 3 is drawn first and 7 added to it, which makes two. If no pattern view could be
    // made, nothing is counted as drawn, and the title is not looked at either.
    EXPECT_EQ(w_->mNumProfilesOnGraph, w_->mPatternWindow != 0 ? 2 : 0);
    if (w_->mPatternWindow != 0)
        EXPECT_EQ(w_->frmPatInfo->title().toStdString().rfind("Selected Samples (3, 7 - PXRD Rank: ", 0), 0u);
}

TEST_F(PanelViewsTest, PictureOfTheStripAndTwoPatterns) {
    const char* shot = std::getenv("TROV_PANEL_SHOT");
    if (!shot) GTEST_SKIP() << "set TROV_PANEL_SHOT to a PNG path to keep a picture";
    fs::create_directories(Root() / "one" / "thumbs");
    for (int k = 1; k <= count_; ++k) {
        QImage picture(96, 72, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString("sample %1").arg(k));
        // Painting has to end before the image is saved, as the painter is still active on it
        // until then.
        painter.end();
        picture.save(QString::fromStdString((Root() / "one" / "thumbs" / ("sample_" + std::to_string(k) + ".raw.jpg")).string()));
    }
    // The pictures must be in the folder before this call, since it fills the strip from them.
    w_->FillThumbnailStrip();
    auto* sub = qobject_cast<QMdiSubWindow*>(w_->parentWidget());
    MDIMain::Instance().resize(1280, 960);
    if (sub) sub->showMaximized();
    w_->SelectViewTab(5);
    QItemSelectionModel* selection = w_->ImageThumbnailCP1->selectionModel();
    selection->select(w_->thumbnailModel->index(1, 0), QItemSelectionModel::Select);
    // Rows count from 0, so these are the second and the fifth. Select without clearing adds to
    // the selection, so the first choice stays selected.
    selection->select(w_->thumbnailModel->index(4, 0), QItemSelectionModel::Select);
    for (int k = 0; k < 20; ++k) QApplication::processEvents();
    MDIMain::Instance().grab().save(shot);
}

}  // namespace
