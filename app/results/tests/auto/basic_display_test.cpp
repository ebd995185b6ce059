// The professional edition's single-set results window offscreen on one-set runs: its six tabs,
// the hand-over's files and menus, and tab clicks that close the views and redraw sample 1.
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>

#include "app/core/helpers.h"
#include "app/core/variant_convert.h"
#include "app/results/basic_display.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/results_run.h"
#include "app/runs/amorphous_check.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/program_values.h"
#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Opens the single-set results window over small generated runs and checks its tabs, its menus,
// the files it renews or deletes, and how it shares the pattern view with other windows. HandRun
// makes a run and opens its databases; Hand creates the window, attaches the recorder and calls
// setDataSources. The window settles its menus and files during that call, so whatever a test
// wants it to find in the folder is written before. The data source, the view hint and the viewed
// results file reach it as program-wide values instead of arguments and must also be set first.
class BasicDisplayTest : public SingleSetWindowTestBase {
protected:
    void TearDown() override {
        // Unloading comes first, while views_, which the windows point to, still exists.
        UnloadAll("BasicDisplay");
        MDIMainValues().ZT_DataSource.clear();
        // A hint left at 2 would mark the PCA tab in the windows of later tests.
        CurrentClusterRunValues().clusterViewHint = 0;
        SingleSetWindowTestBase::TearDown();
    }
    struct Opened {
        BasicDisplay* window = nullptr;
        std::string runType;
    };
    Opened Hand(const fs::path& folder, std::shared_ptr<DataArchive> db, std::shared_ptr<DataArchive> phases,
                std::string runType) {
        auto* w = new BasicDisplay;
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        std::string out = folder.string(), data = "/data/pxrd/";
        float cut = 0.5f;
        bool offsets = false;
        std::int16_t amorphous = 0;
        // The call can rewrite runType, so the value returned is the one after the hand-over.
        w->setDataSources(db, phases, out, data, cut, runType, offsets, amorphous);
        return {w, runType};
    }
    Opened HandRun(const fs::path& folder, int samples, std::string runType, bool withPhases = false) {
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        auto db = std::make_shared<DataArchive>();
        db->OpenFile(f.description.sampleDatabase[0], true);
        auto phases = std::make_shared<DataArchive>();
        // Without this call the phase archive stays unopened, which the window takes as a run
        // without known phases.
        if (withPhases) phases->OpenFile(f.description.referenceDatabase[0], true);
        return Hand(folder, db, phases, runType);
    }
    RecordingViews views_;
};

TEST_F(BasicDisplayTest, SixTabsOverTheirPagesAndTheSingleSetCaption) {
    BasicDisplay& w = *HandRun(Root() / "tabs", 4, "AUTO_FILES").window;
    EXPECT_EQ(w.objectName(), "BasicDisplay");
    EXPECT_EQ(w.windowTitle(), "Results Display");
    ASSERT_EQ(w.TabStrip1->count(), 6);
    const char* const captions[] = {"Cell Display", "Dendrograms", "3D Plot (MMDS)", "3D Plot (PCA)",
                                    "Numerical Results", "View Logfile"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.TabStrip1->tabText(i).toStdString(), captions[i]) << i;
    // Tab 5 shows the grid's page, tab 6 the log's.
    const int pages[] = {0, 1, 2, 3, 6, 7};
    for (int tab = 0; tab < 6; ++tab) {
        w.TabStrip1->setCurrentIndex(tab);
        // All nine pages are checked, so a page left over from the tab before is noticed too.
        // isVisibleTo looks at the page's state relative to the window and does not need the
        // window itself to be on screen.
        for (int page = 0; page < 9; ++page)
            EXPECT_EQ(w.Picture1[static_cast<std::size_t>(page)]->isVisibleTo(&w), page == pages[tab]) << tab << " " << page;
    }
    EXPECT_FALSE(w.cmdViewImage->isVisibleTo(&w));
    EXPECT_FALSE(w.mnuRerun->isVisible());
}

TEST_F(BasicDisplayTest, ADatabaseRunRenewsTheCleanTreeAndViewingEarlierResultsKeepsIt) {
    struct Case {
        const char* runType;
        bool renewed;
    };
    for (const Case c : {Case{"DATABASE", true}, Case{"AUTO_DISPLAY", false}}) {
        const fs::path folder = Root() / c.runType;
        const fixture::RunFixture f = fixture::OneSetRun(folder, 5);
        // A text that differs from dendrogram.dat shows afterwards whether the file was renewed or
        // left alone.
        fixture::WriteText(folder / "dendrogram_clean.dat", "an edited tree's clean copy\r\n");
        auto db = std::make_shared<DataArchive>();
        ASSERT_EQ(db->OpenFile(f.description.sampleDatabase[0], true), 0);
        // Both cases use the same data source, so only the run type can account for the different
        // outcome.
        MDIMainValues().ZT_DataSource = "DATABASE";
        const fs::path here = fs::current_path();
        const Opened o = Hand(folder, db, std::make_shared<DataArchive>(), c.runType);
        EXPECT_EQ(fs::current_path(), here);
        if (c.renewed) EXPECT_EQ(ReadFile(folder / "dendrogram_clean.dat"), ReadFile(folder / "dendrogram.dat"));
        else EXPECT_EQ(ReadFile(folder / "dendrogram_clean.dat"), "an edited tree's clean copy\r\n");
        EXPECT_EQ(o.window->fileloc_trov, folder.string() + "/");
        // The window of one case is gone before the next case opens its own.
        UnloadForm(o.window);
    }
}

// Two files of one name in different folders: reading the database's sample information on a
// "DATABASE" run leaves each record under its own name and the file as it was.
TEST_F(BasicDisplayTest, ReadingTheSampleInformationKeepsRecordsWhoseFilesShareAName) {
    const fs::path folder = Root() / "samename";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 5);
    const std::string samples = f.description.sampleDatabase[0];
    {
        // This archive lives only in the inner block, so it is released before the file is read as
        // bytes and opened again.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(samples, true), 0);
        // Both paths end in "x.raw", so a lookup by bare file name could not tell record 2 from
        // record 4.
        for (const auto& [record, file] : {std::pair<int, const char*>{2, "/data/a/x.raw"}, {4, "/data/b/x.raw"}}) {
            auto p = db.GetPattern(record);
            ASSERT_TRUE(p);
            p->item("longfilename", Variant::Str(file));
            // The record is written back by its number, which does not depend on its name.
            ASSERT_EQ(UpdatePatternAt(db, record, *p), 0);
        }
        db.Flush();
    }
    const std::string before = ReadFile(samples);
    auto db = std::make_shared<DataArchive>();
    ASSERT_EQ(db->OpenFile(samples, true), 0);
    MDIMainValues().ZT_DataSource = "DATABASE";
    BasicDisplay* w = Hand(folder, db, std::make_shared<DataArchive>(), "DATABASE").window;
    EXPECT_EQ(w->mNumberOfDataFiles, 5);
    // The window is unloaded, its deferred deletion is run and the last owner is dropped before
    // the comparison, so a write made on closing would show up in the file as well.
    UnloadForm(w);
    FlushDeletes();
    db.reset();
    EXPECT_EQ(ReadFile(samples), before);
    // Opening the file again shows that the records can still be read, each with its own name and
    // the two long names unmixed.
    DataArchive again;
    ASSERT_EQ(again.OpenFile(samples, false), 0);
    ASSERT_EQ(again.count(), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(again.itemName(i), "sample_" + std::to_string(i) + ".raw") << i;
    EXPECT_EQ(ToText(again.GetPattern(2)->item("longfilename")), "/data/a/x.raw");
    EXPECT_EQ(ToText(again.GetPattern(4)->item("longfilename")), "/data/b/x.raw");
}

TEST_F(BasicDisplayTest, AnEmptyKnownPhaseDatabaseDeletesThePieFileAndDisablesTheKnownPhaseItems) {
    const fs::path folder = Root() / "nophases";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 5);
    // The file is put there first, so that its absence later can only come from the hand-over.
    fixture::WriteText(folder / "pie.dat", "1 1 0.5\r\n");
    auto db = std::make_shared<DataArchive>();
    ASSERT_EQ(db->OpenFile(f.description.sampleDatabase[0], true), 0);
    BasicDisplay& w = *Hand(folder, db, std::make_shared<DataArchive>(), "AUTO_FILES").window;
    EXPECT_FALSE(fs::exists(folder / "pie.dat"));
    EXPECT_FALSE(w.mHaveKnownPhases);
    // With no known phases the pseudo cells are ticked and cannot be switched off.
    EXPECT_TRUE(w.mnuShowPseudoCells->isChecked());
    EXPECT_FALSE(w.mnuShowPseudoCells->isEnabled());
    EXPECT_FALSE(w.Menu("mnuMatchAgainstKnownPhases")->isEnabled());
    for (const char* name : {"mnuListMixtures", "mnuEditNearPhase", "mnuOverrideMixture", "mnuEditReference"})
        EXPECT_FALSE(w.Menu(name)->isEnabled()) << name;
}

TEST_F(BasicDisplayTest, WithKnownPhasesThePieFileStays) {
    const fs::path folder = Root() / "phases";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 5);
    fixture::WriteText(folder / "pie.dat", "1 1 0.5\r\n");
    auto db = std::make_shared<DataArchive>();
    ASSERT_EQ(db->OpenFile(f.description.sampleDatabase[0], true), 0);
    auto phases = std::make_shared<DataArchive>();
    ASSERT_EQ(phases->OpenFile(f.description.referenceDatabase[0], true), 0);
    // A phase database without records would count as having no phases, and the checks below would
    // then test the other case.
    if (phases->count() < 1) GTEST_SKIP() << "the one-set fixture has no known phases";
    BasicDisplay& w = *Hand(folder, db, phases, "AUTO_FILES").window;
    EXPECT_TRUE(fs::exists(folder / "pie.dat"));
    EXPECT_TRUE(w.mHaveKnownPhases);
    EXPECT_TRUE(w.mnuShowPseudoCells->isEnabled());
}

TEST_F(BasicDisplayTest, ShowingAmorphousSamplesNeedsBothFiles) {
    struct Case {
        bool mmds, pca, enabled;
    };
    int n = 0;
    // All four combinations of the two files; only the last one, with both present, enables the
    // item.
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, true}}) {
        // A counter gives each case a fresh folder, "na0" to "na3".
        const fs::path folder = Root() / ("na" + std::to_string(n++));
        const fixture::RunFixture f = fixture::OneSetRun(folder, 4);
        // Both files are removed first, so the case alone decides which of them exist, whatever
        // the generated run contains.
        fs::remove(folder / "mmds_na.dat");
        fs::remove(folder / "pca_na.dat");
        if (c.mmds) fixture::WriteText(folder / "mmds_na.dat", "0 0 0\r\n");
        if (c.pca) fixture::WriteText(folder / "pca_na.dat", "0 0 0\r\n");
        auto db = std::make_shared<DataArchive>();
        ASSERT_EQ(db->OpenFile(f.description.sampleDatabase[0], true), 0);
        const Opened o = Hand(folder, db, std::make_shared<DataArchive>(), "AUTO_FILES");
        EXPECT_EQ(o.window->mnuShowAmorph->isEnabled(), c.enabled) << c.mmds << c.pca;
        UnloadForm(o.window);
    }
}

TEST_F(BasicDisplayTest, TheScreenResolutionGivesTheTwipsPerPixel) {
    // An inch has 1440 twips, so 120 dots per inch give 1440 / 120 = 12. For 72 the same division
    // would give 20, but the function answers 15, the value for 96 dots per inch.
    EXPECT_EQ(TwipsPerPixel(120), 12);
    EXPECT_EQ(TwipsPerPixel(72), 15);
    BasicDisplay& w = *HandRun(Root() / "dpi", 3, "AUTO_FILES").window;
    EXPECT_EQ(w.mWinToVB, TwipsPerPixel(GetScreenDpi()));
}

TEST_F(BasicDisplayTest, ThePreferredPcaPlotMarksTabFour) {
    // The hint is read while the window opens, so it comes before HandRun. The value 2 marks the
    // tab at index 3 with "**" and leaves its MMDS neighbour plain.
    CurrentClusterRunValues().clusterViewHint = 2;
    BasicDisplay& w = *HandRun(Root() / "preferred", 3, "AUTO_FILES").window;
    EXPECT_EQ(w.TabStrip1->tabText(3).toStdString(), "3D Plot (PCA) **");
    EXPECT_EQ(w.TabStrip1->tabText(2).toStdString(), "3D Plot (MMDS)");
}

TEST_F(BasicDisplayTest, LoadingStampsTheReportStartTime) {
    // Cleared first, so that a stamp from an earlier window cannot pass for this one's.
    MDIMainValues().ZT_Report_StartTime.clear();
    HandRun(Root() / "stamp", 3, "AUTO_FILES");
    EXPECT_FALSE(MDIMainValues().ZT_Report_StartTime.empty());
}

TEST_F(BasicDisplayTest, AnEmptyDatabaseThatTheViewedFileCannotReplaceHidesThePanelAndTurnsIntoMatrix) {
    const fs::path folder = Root() / "empty";
    fixture::OneSetRun(folder, 3);
    auto db = std::make_shared<DataArchive>();
    ASSERT_EQ(db->NewFile((folder / "empty.par").string()), 0);
    // No such file is created, so there is nothing to fill the empty archive with.
    AutoRunValues().viewedResultsFile = (folder / "missing.par").string();
    const Opened o = Hand(folder, db, std::make_shared<DataArchive>(), "AUTO_FILES");
    EXPECT_EQ(o.runType, "MATRIX");
    // Without any records the sample panel has nothing to show.
    EXPECT_FALSE(o.window->frmPatInfo->isVisibleTo(o.window));
}

TEST_F(BasicDisplayTest, EveryTabClickClosesTheViewsAndRedrawsSampleOne) {
    BasicDisplay& w = *HandRun(Root() / "clicks", 4, "AUTO_FILES").window;
    // setCurrentIndex signals only a change of tab, so no two neighbouring entries may be equal.
    for (int tab : {4, 5, 1}) {
        // Planted handles stand for open views, so that each can be found again among the
        // destroyed ones.
        w.mPieWindow = 31;
        w.mTreeWindow = 32;
        w.m3DPlotWindow = 33;
        w.m2DPlotWindow = 34;
        views_.destroyed.clear();
        views_.curves.clear();
        w.TabStrip1->setCurrentIndex(tab);
        // At least four and not exactly four, since the pattern view of the tab before may be
        // destroyed along with them.
        EXPECT_TRUE(views_.destroyed.size() >= 4u) << tab;
        for (std::int32_t h : {31, 32, 33, 34})
            EXPECT_NE(std::find(views_.destroyed.begin(), views_.destroyed.end(), h), views_.destroyed.end()) << tab << " " << h;
        // The list was emptied above, so this curve was drawn by the tab click itself.
        EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{1})) << tab;
        EXPECT_GT(w.mPatternWindow, 0) << tab;
    }
}

TEST_F(BasicDisplayTest, APickDrawsOnlyIntoThePatternViewThisWindowOwns) {
    BasicDisplay& w = *HandRun(Root() / "owner", 5, "AUTO_FILES").window;
    const ResultsWindowBase* self = &w;
    w.FillGraph(1, 0, 0);
    ASSERT_GT(w.mPatternWindow, 0);
    EXPECT_TRUE(OwnsPatternView(self));
    // The shared handle and the window's own copy agree for as long as the window is the owner.
    EXPECT_EQ(patternViewHandle().handle, w.mPatternWindow);
    // Another window (a viewer of another database) makes the shared view its own.
    const int viewer = 0;
    // An owner is known by its address alone, so the address of a local variable is enough to play
    // another window.
    SetPatternView(999, &viewer);
    const std::int32_t profiles = w.mNumProfilesOnGraph;
    views_.curves.clear();
    // The window still has a handle, but the shared view belongs to another owner now, so neither
    // a curve nor the profile count may change.
    w.AddSelectedPattern(2);
    EXPECT_TRUE(views_.curves.empty());
    EXPECT_EQ(w.mNumProfilesOnGraph, profiles);
    // Closing leaves the viewer's view alone.
    views_.destroyed.clear();
    w.CloseResultWindows();
    EXPECT_TRUE(views_.destroyed.empty());
    EXPECT_EQ(patternViewHandle().handle, 999);
    // Drawing a sample again takes the shared view back, destroying the viewer's.
    w.FillGraph(3, 0, 0);
    EXPECT_EQ(views_.destroyed, (std::vector<std::int32_t>{999}));
    EXPECT_TRUE(OwnsPatternView(self));
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{3}));
}

}  // namespace
