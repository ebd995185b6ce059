// The automatic-run results window with the real dendrogram view of the project's cluster
// program run: the listing the dendrogram page logs and the "update.dat" its tear-down writes
// hold the engine's groups.
#include <QApplication>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/auto_display.h"
#include "app/runs/auto_run.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

using Partition = std::set<std::set<std::int32_t>>;

// Turns "index group" pairs into a partition without group numbers; reading stops at the first
// text that is not a number. "1 2", "2 2", "3 1" give {{1, 2}, {3}}, the same as if the groups
// were numbered the other way round. It serves for both "membership.dat" and "update.dat".
Partition OfPairs(const std::string& text) {
    std::map<long, std::set<std::int32_t>> byGroup;
    std::istringstream in(text);
    for (long index = 0, group = 0; in >> index >> group;) byGroup[group].insert(static_cast<std::int32_t>(index));
    Partition out;
    for (auto& [g, members] : byGroup) out.insert(members);
    return out;
}

// Collects the sample numbers under each "Group " heading. A group is stored when the next heading
// comes, and the last one after the loop; the flag keeps an empty set from being stored ahead of
// the first heading.
Partition Listed(const std::string& listing) {
    Partition out;
    std::set<std::int32_t> current;
    bool any = false;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Group ", 0) == 0) {
            if (any) out.insert(current);
            current.clear();
            any = true;
        } else if (line.rfind("Sample # ", 0) == 0) {
            current.insert(std::stoi(line.substr(9)));
        }
    }
    if (any) out.insert(current);
    return out;
}

// Unloads the results windows a test left open and flushes the pending deletes before the base
// class tears down what they were using, also when a fatal check ended the test early.
class AutoDisplayClustersGl : public ResultsWindowTestBase {
protected:
    void TearDown() override {
        for (QWidget* w : LoadedForms("AutoDisplay")) UnloadForm(w);
        FlushDeletes();
        ResultsWindowTestBase::TearDown();
    }
};

}  // namespace

// Follows one window through opening the dendrogram page and leaving it, then compares the groups
// it kept, its listing and its log with the engine's partition.
TEST_F(AutoDisplayClustersGl, TheDendrogramPageListsAndTheTearDownRecordsTheEnginesGroups) {
    const fs::path engine = views::testing::EngineFixtureFolder();
    ASSERT_FALSE(engine.empty()) << "the cluster program made no result folder";
    int count = 0;
    for (int n : views::testing::kFamilySizes) count += n;
    // Set before the window is built, so that it does not start from values an earlier test left
    // behind.
    AutoRunValues() = AutoRunGlobals{};
    Prefs().ZTextractWellIDs = 0;
    const fs::path folder = Root() / "run";
    const fixture::RunFixture f = fixture::OneSetRun(folder, count);
    fixture::InstallClusterResults(engine, folder, count);
    auto db = std::make_shared<DataArchive>();
    ASSERT_EQ(db->OpenFile(f.description.sampleDatabase[0], true), 0);
    auto* w = new AutoDisplay;
    MDIMain::Instance().ShowChild(w);
    if (auto* sub = w->parentWidget()) sub->resize(1200, 900);
    std::string out = folder.string(), data = "/data/pxrd/", runType = "AUTO_FILES";
    float cut = 0.5f;
    bool offsets = false;
    std::int16_t amorphous = 0;
    w->setDataSources(db, std::make_shared<DataArchive>(), out, data, cut, runType, offsets, amorphous);
    w->SelectViewTab(2);
    // Gives the page some rounds of the event loop to finish its pending work before the view is
    // checked.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    ASSERT_GT(w->mTreeWindow, 0);
    // Taken from the engine's folder, not from the run folder the window works in, so the window
    // cannot alter what it is measured against.
    const Partition membership = OfPairs(views::testing::ReadWholeFile(engine / "membership.dat"));
    // Pictures are taken only when the environment variable names a folder. The block visits
    // another tab and ends on tab 2 again, because the checks below need to leave from the
    // dendrogram page.
    if (const char* shots = std::getenv("TROV_RESULTS_SHOTS")) {
        MDIMain::Instance().resize(1280, 1000);
        MDIMain::Instance().show();
        if (auto* sub = w->parentWidget()) sub->showMaximized();
        for (int k = 0; k < 20; ++k) QApplication::processEvents();
        MDIMain::Instance().grab().save(QString::fromStdString((fs::path(shots) / "auto_clusters_tree.png").string()));
        w->SelectViewTab(7);
        w->grdResults_Click(2, 5, 2, 5);
        for (int k = 0; k < 20; ++k) QApplication::processEvents();
        MDIMain::Instance().grab().save(QString::fromStdString((fs::path(shots) / "auto_clusters_grid.png").string()));
        w->SelectViewTab(2);
        for (int k = 0; k < 5; ++k) QApplication::processEvents();
    }
    // Leaving the page reads the groups before the view goes. The first listing is logged once:
    // at once when the view had its tree, else at the tear-down under the initial assignments.
    w->SelectViewTab(1);
    // Zero shows that the view is gone, so the groups checked next are those the window kept for
    // itself.
    EXPECT_EQ(w->mTreeWindow, 0);
    Partition kept;
    for (const auto& g : w->mClusterGroups) kept.insert(std::set<std::int32_t>(g.begin(), g.end()));
    EXPECT_EQ(kept, membership);
    EXPECT_EQ(Listed(w->mClusterListing), membership);
    const std::string log = ReadFile(folder / "TROVlog.txt");
    // The listing is given the log's line ends first; otherwise the search could miss text that is
    // there.
    const std::string logged = WithLogLineEnds(w->mClusterListing);
    const std::size_t at = log.find(logged);
    ASSERT_NE(at, std::string::npos);
    // Searching on from one character past the first hit finds a second copy, if there is one.
    EXPECT_EQ(log.find(logged, at + 1), std::string::npos);
    // Which way the listing was logged depends on when the view had its tree, so the text ahead of
    // it is checked only if the log has the initial assignments.
    if (log.find("Initial Program group assignments") != std::string::npos)
        EXPECT_NE(log.find("Listing group members...\r\n\r\n" + logged), std::string::npos);
    // With the page left, no listing may still be waiting to be logged.
    EXPECT_FALSE(w->mListGroupsPending);
    // An edit the view saved while it closed is recorded with those groups.
    if (fs::exists(folder / "dendrogram_original.dat")) EXPECT_EQ(OfPairs(ReadFile(folder / "update.dat")), membership);
}
