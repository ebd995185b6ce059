// The automatic-run results window offscreen: the hand-over of the kept automatic run and of
// one-set runs, the picks the views report to their frames, the grid and the closing, over a
// recording stand-in of the view library's panel calls.
#include <QGroupBox>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>

#include "app/core/edition.h"
#include "app/results/core/picks.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Runs the automatic-run results window without a screen and checks what it leaves in its widgets,
// in the run's folder and in two call records, the window's StandInCalls and the views' recorder.
// A test prepares a run folder, opens the sample database and hands both over through
// setDataSources, then calls the window's handlers directly and reads the result. The recorder has
// to be attached before the hand-over, because the hand-over itself already draws sample 1. The
// edition, the preferences and the difference plot are shared by the whole process, so whoever
// changes one puts it back.
class AutoDisplayTest : public AutoWindowTestBase {
protected:
    void TearDown() override {
        // The windows hold a plain pointer to views_, a member of this fixture, so they must be
        // gone before the fixture is destroyed.
        UnloadAll("AutoDisplay");
        // The grid test installs a callback that refers to one of its local variables; clearing it
        // here keeps the callback from outliving that variable.
        AutoDisplay::SetDifferencePlot({});
        AutoWindowTestBase::TearDown();
    }
    struct Opened {
        AutoDisplay* window = nullptr;
        std::string runType;
    };
    // A one-set run's sample database and folder handed over as an automatic run's.
    Opened Hand(const fs::path& folder, int samples, std::string runType = "AUTO_FILES", bool withPhases = false) {
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        auto db = std::make_shared<DataArchive>();
        db->OpenFile(f.description.sampleDatabase[0], true);
        // Without phases the archive is created but not opened, so the window still receives an
        // object and treats the run as one without known phases.
        auto phases = std::make_shared<DataArchive>();
        if (withPhases) phases->OpenFile(f.description.referenceDatabase[0], true);
        return HandArchives(folder, db, phases, runType);
    }
    Opened HandArchives(const fs::path& folder, std::shared_ptr<DataArchive> db, std::shared_ptr<DataArchive> phases,
                        std::string runType) {
        auto* w = new AutoDisplay;
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        std::string out = folder.string(), data = "/data/pxrd/";
        float cut = 0.5f;
        bool offsets = false;
        std::int16_t amorphous = 0;
        // runType is this function's own copy. The call may change it through a reference, and the
        // returned Opened carries the value after the hand-over, for example "MATRIX" for an empty
        // database.
        w->setDataSources(db, phases, out, data, cut, runType, offsets, amorphous);
        return {w, runType};
    }
    RecordingViews views_;
};

TEST_F(AutoDisplayTest, TheKeptAutomaticRunIsHandedOverWithItsFilesAndMenus) {
    const fs::path kept = fs::path(AUTO_RUN_FIXTURE_DIR) / "zentrov" / "out";
    // The kept run is prepared outside this test, so its absence skips the test instead of failing
    // it.
    if (!fs::exists(kept / "dendrogram.dat")) GTEST_SKIP() << "the automatic run's fixture was not made";
    const fs::path out = Root() / "auto_out";
    fs::copy(kept, out, fs::copy_options::recursive);
    // With the clean copy removed, the comparison further down can only hold if the hand-over
    // wrote the file again.
    fs::remove(out / "dendrogram_clean.dat");
    fs::path runDb;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().filename().string().rfind("Run ", 0) == 0) runDb = e.path();
    // The database is recognised by its name starting with "Run "; without such a file nothing
    // below can be opened, so the test ends here.
    ASSERT_FALSE(runDb.empty());
    auto db = std::make_shared<DataArchive>();
    ASSERT_EQ(db->OpenFile(runDb.string(), true), 0);
    auto phases = std::make_shared<DataArchive>();
    ASSERT_EQ(phases->OpenFile((out / "knownPhaseDB.par").string(), true), 0);
    // The process's current folder is elsewhere and stays there.
    const fs::path here = fs::current_path();
    const Opened o = HandArchives(out, db, phases, "AUTO_FILES");
    AutoDisplay& w = *o.window;
    EXPECT_EQ(fs::current_path(), here);
    EXPECT_EQ(w.objectName(), "AutoDisplay");
    EXPECT_EQ(w.mNumberOfDataFiles, db->count());
    EXPECT_TRUE(w.mHaveKnownPhases);
    EXPECT_TRUE(w.mnuShowPseudoCells->isEnabled());
    EXPECT_EQ(ReadFile(out / "dendrogram_clean.dat"), ReadFile(out / "dendrogram.dat"));
    // Equality alone would also hold for two empty files.
    EXPECT_FALSE(ReadFile(out / "dendrogram_clean.dat").empty());
    EXPECT_EQ(w.fileloc_trov, out.string() + "/");
    // The nine tabs, the grid filled from the match-all's matrix.
    EXPECT_EQ(w.TabStrip1->count(), 9);
    EXPECT_EQ(w.gridModel->rowCount(), db->count());
    EXPECT_TRUE(Recorded(w, "SetupReportPane"));
}

// A run of type "AUTO_FILES" gets a clean tree equal to its dendrogram.dat, while "AUTO_DISPLAY",
// the viewing of an earlier run, keeps the clean tree it finds.
TEST_F(AutoDisplayTest, AnEarlierRunKeepsItsCleanTreeAndAFreshRunWithoutPhasesHasPseudoCells) {
    const fs::path folder = Root() / "one";
    {
        const Opened o = Hand(folder, 5);
        EXPECT_EQ(ReadFile(folder / "dendrogram_clean.dat"), ReadFile(folder / "dendrogram.dat"));
        EXPECT_FALSE(o.window->mHaveKnownPhases);
        // Without known phases the pseudo cells are the only choice, so the item is ticked and
        // locked, and the commands that need phases are disabled.
        EXPECT_TRUE(o.window->mnuShowPseudoCells->isChecked());
        EXPECT_FALSE(o.window->mnuShowPseudoCells->isEnabled());
        EXPECT_FALSE(o.window->Menu("mnuMatchAgainstKnownPhases")->isEnabled());
        EXPECT_FALSE(o.window->mnuShowAmorph->isEnabled());
        UnloadForm(o.window);
    }
    fixture::WriteText(folder / "dendrogram_clean.dat", "the user's clean tree\r\n");
    const fs::path again = Root() / "again";
    const fixture::RunFixture f = fixture::OneSetRun(again, 5);
    fixture::WriteText(again / "dendrogram_clean.dat", "the user's clean tree\r\n");
    auto db = std::make_shared<DataArchive>();
    db->OpenFile(f.description.sampleDatabase[0], true);
    const Opened o = HandArchives(again, db, std::make_shared<DataArchive>(), "AUTO_DISPLAY");
    EXPECT_EQ(ReadFile(again / "dendrogram_clean.dat"), "the user's clean tree\r\n");
}

TEST_F(AutoDisplayTest, MorePatternsThanTheLimitSetTheCountsAndNoView) {
    SetEditionPatternLimit(3);
    const Opened o = Hand(Root() / "many", 4);
    // Only the hand-over needs the low limit of 3, which four samples exceed. It goes back up
    // before the checks, so a failing check cannot leave it low for later tests.
    SetEditionPatternLimit(4000);
    EXPECT_EQ(o.window->mNumberOfDataFiles, 4);
    EXPECT_FALSE(o.window->mHaveKnownPhases);
    // A handle of 0 means that no such view was made.
    for (std::int32_t view : {o.window->mPieWindow, o.window->mTreeWindow, o.window->m3DPlotWindow})
        EXPECT_EQ(view, 0);
    EXPECT_FALSE(fs::exists(Root() / "many" / "indexes.dat"));
}

TEST_F(AutoDisplayTest, ThePieSettingChoosesPiesOrStacks) {
    const Opened o = Hand(Root() / "pies", 4);
    const bool kept = Prefs().OGLPiesMode;
    for (bool pies : {true, false}) {
        // The same window is asked twice without a new hand-over, so loaderInputs has to read the
        // preference at each call and not keep an earlier value.
        Prefs().OGLPiesMode = pies;
        EXPECT_EQ(o.window->loaderInputs().piesMode, pies);
    }
    Prefs().OGLPiesMode = kept;
}

TEST_F(AutoDisplayTest, AnEmptyDatabaseWithAMatrixChosenTurnsTheRunTypeIntoMatrix) {
    const fs::path folder = Root() / "empty";
    fixture::OneSetRun(folder, 3);
    auto db = std::make_shared<DataArchive>();
    // NewFile gives an archive with no records, which is what sends the hand-over to the viewed
    // results file, here a matrix of two rows. That path is a program-wide value and has to be set
    // before the hand-over.
    ASSERT_EQ(db->NewFile((folder / "empty.par").string()), 0);
    fixture::WriteText(folder / "chosen.txt", "1.0 0.5\r\n0.5 1.0\r\n");
    AutoRunValues().viewedResultsFile = (folder / "chosen.txt").string();
    const Opened o = HandArchives(folder, db, std::make_shared<DataArchive>(), "AUTO_FILES");
    // The change must reach both the caller's variable and the window's own mode.
    EXPECT_EQ(o.runType, "MATRIX");
    EXPECT_EQ(o.window->mZTMode, "MATRIX");
}

TEST_F(AutoDisplayTest, PicksReachTheFramesAsTheViewsReportThem) {
    AutoDisplay& w = *Hand(Root() / "picks", 10).window;
    // The recorder answers Selections from its own list whatever handle it is given, so these
    // numbers need not belong to real views.
    w.m3DPlotWindow = 71;
    w.mTreeWindow = 72;
    w.mPieWindow = 73;
    // The list holds sample numbers. For ten samples the recorder turns {3} into ten flags with
    // the third one set, which is the form the window reads.
    views_.selection = {3};
    w.FramePick(PickFrame::MMDS, PackPick(3, 0));
    EXPECT_TRUE(Recorded(w, "Deal_Selections(3, 3)"));
    EXPECT_EQ(w.frmPatInfo->title().toStdString(), "Selected Sample: (3)");
    // Marks are indexed by sample number from 1, so slot 0 is spare and ten samples need eleven
    // slots.
    EXPECT_EQ(w.mPatternSelected[3], 1);

    // A group pick only through the pie frame.
    w.StandInCalls.clear();
    w.FramePick(PickFrame::Dendro, PackPick(0, 2));
    w.FramePick(PickFrame::MMDS, PackPick(0, 2));
    EXPECT_TRUE(w.StandInCalls.empty());
    w.FramePick(PickFrame::Pies, PackPick(0, 2));
    EXPECT_TRUE(Recorded(w, "Deal_Selections(0, 1)"));

    // The dendrogram's cut moved to 0.4; other buttons do nothing.
    w.FramePick(PickFrame::Dendro, PackPick(-1, 4000), 1);
    EXPECT_FLOAT_EQ(w.mUserTreeCutoff, 0.0f);
    // With -1 as the item the second number carries the cut in ten-thousandths: 4000 / 10000 =
    // 0.4.
    w.FramePick(PickFrame::Dendro, PackPick(-1, 4000));
    EXPECT_FLOAT_EQ(w.mUserTreeCutoff, 0.4f);

    // Un-picks: two profiles leave one; with one the view keeps it and only the mark goes.
    w.mPatternSelected[3] = 1;
    w.mNumProfilesOnGraph = 2;
    // A second number of -1 tells that the view has dropped item 3 from its selection.
    w.FramePick(PickFrame::MMDS, PackPick(3, -1));
    EXPECT_EQ(w.mNumProfilesOnGraph, 1);
    EXPECT_EQ(w.mPatternSelected[3], 0);
    w.mPatternSelected[3] = 1;
    w.FramePick(PickFrame::MMDS, PackPick(3, -1));
    EXPECT_EQ(w.mNumProfilesOnGraph, 1);
    EXPECT_EQ(w.mPatternSelected[3], 0);

    // Three selected: the overlay holds them in order.
    views_.selection = {9, 2, 7};
    w.FramePick(PickFrame::MMDS, PackPick(7, 0));
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{2, 7, 9}));
    EXPECT_EQ(w.mNumProfilesOnGraph, 3);
    // An item outside 1..count indexes nothing.
    views_.selection = {};
    // Item 11 would be one past the last of the eleven slots, so both the un-pick and the pick
    // must leave the array alone.
    w.FramePick(PickFrame::MMDS, PackPick(11, -1));
    w.FramePick(PickFrame::MMDS, PackPick(11, 0));
    EXPECT_EQ(w.mPatternSelected.size(), 11u);
}

TEST_F(AutoDisplayTest, TheGridShowsOneOrTwoPatternsAndOffersOnlyTheDifferencePlot) {
    AutoDisplay& w = *Hand(Root() / "grid", 6).window;
    std::vector<std::pair<int, int>> plotted;
    AutoDisplay::SetDifferencePlot([&](const Pattern& a, const Pattern& b) {
        plotted.push_back({static_cast<int>(a.fileName().size()), static_cast<int>(b.fileName().size())});
    });
    // The view tab of the hand-over drew sample 1; the header cell draws nothing.
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{1}));
    // Sample 1 is still recorded from the hand-over; it is cleared so that the header click can be
    // seen to draw nothing.
    views_.curves.clear();
    const QString before = w.frmPatInfo->title();
    w.grdResults_Click(0, 0, 0, 0);
    EXPECT_EQ(w.frmPatInfo->title(), before);
    EXPECT_TRUE(views_.curves.empty());
    // A cell on the diagonal pairs a pattern with itself and counts as one selected sample, so the
    // pattern menu is enabled; for a real pair it is disabled again.
    w.grdResults_Click(3, 3, 3, 3);
    EXPECT_EQ(w.frmPatInfo->title().toStdString(), "Selected Sample (3): ");
    EXPECT_TRUE(w.Menu("mnuPattern")->isEnabled());
    EXPECT_EQ(w.gridToolTip, "Patterns 3 and 3");
    w.grdResults_Click(2, 5, 2, 5);
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(w.frmPatInfo->title().toStdString(), "Selected Samples (2, 5 Rank: " + w.gridModel->CellText(2, 5) + "):");
    // An empty cell would let the caption check above pass without a rank in it.
    EXPECT_FALSE(w.gridModel->CellText(2, 5).empty());
    EXPECT_FALSE(w.Menu("mnuPattern")->isEnabled());
    EXPECT_EQ(w.gridToolTip, "Patterns 2 and 5");

    // Button 1 leaves the menu closed, button 2 opens it.
    w.grdResults_MouseDown(1, 5, 5);
    EXPECT_FALSE(w.mnuLogFileClick->isVisible());
    w.grdResults_MouseDown(2, 5, 5);
    EXPECT_TRUE(w.Menu("mnuShowDiffPlot")->isVisible());
    for (const char* name : {"mnuPrintLogfile", "mnuSaveLogfile", "mnuPrintAllLogfile"})
        EXPECT_FALSE(w.Menu(name)->isEnabled()) << name;
    w.mnuLogFileClick->hide();
    // The model counts rows and columns from 0 and the command from 1, so index(1, 4) is the pair
    // 2 and 5.
    w.grdResults->setCurrentIndex(w.gridModel->index(1, 4));
    w.Menu("mnuShowDiffPlot")->trigger();
    EXPECT_TRUE(Recorded(w, "mnuShowDiffPlot_Click(2, 5)"));
    // One plot in total, so the clicks before the menu command drew none.
    EXPECT_EQ(plotted.size(), 1u);
}

TEST_F(AutoDisplayTest, ClosingAsksToSaveOnlyUnderZenTrov2AndClosesTheDatabases) {
    // Each row is a program title, whether closing asks, the answer given and whether the results
    // are then saved.
    struct Case {
        const char* title;
        bool asked;
        MsgAnswer answer;
        bool saved;
    };
    for (const Case& c : {Case{"ZenTROV 2", true, MsgAnswer::No, false}, Case{"ZenTROV 2", true, MsgAnswer::Yes, true},
                          Case{"ZenTROV", false, MsgAnswer::No, false}}) {
        // The title is set before the window is made, since it also decides whether "Save As" is
        // enabled.
        SetEdition("ZenTROV", c.title);
        // Each case gets its own folder: "close_nZenTROV 2", "close_yZenTROV 2" and
        // "close_nZenTROV".
        const Opened o = Hand(Root() / (std::string("close_") + (c.saved ? "y" : "n") + c.title), 4);
        AutoDisplay* w = o.window;
        w->viewCalls = &views_;
        // This second owner keeps the archive alive after the window has let go of it, so its
        // handle can still be asked for.
        const std::shared_ptr<DataArchive> db = w->mSampleArchive;
        EXPECT_EQ(w->mnuSaveAs->isEnabled(), c.asked) << c.title;
        const std::size_t before = prompter_->messages().size();
        // The answer has to be waiting before close(), which asks its question within the call.
        if (c.asked) prompter_->QueueMessage(c.answer);
        std::vector<std::string> calls;
        QObject::connect(w, &QObject::destroyed, [&] {});
        w->close();
        // The calls are copied before any events are processed, because the window object must
        // still exist here.
        calls = w->StandInCalls;
        const auto messages = prompter_->messages();
        // Comparing with the count from before the close keeps a message of an earlier case from
        // being taken for this one.
        const bool asked = messages.size() > before &&
                           messages.back().find("Do you wish to save the results") != std::string::npos;
        EXPECT_EQ(asked, c.asked) << c.title;
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "SaveResultsArchive") != calls.end(), c.saved) << c.title;
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), "CheckReportSaved") != calls.end());
        EXPECT_EQ(db->GetHandle(), 0) << c.title;
        EXPECT_EQ(LoadedAutoDisplayWindow(), nullptr);
    }
    SetEdition("dTROV", "dTROV");
}

TEST_F(AutoDisplayTest, TheResultWindowsCloseInTheirOrderAndOnlyOnce) {
    AutoDisplay& w = *Hand(Root() / "order", 4).window;
    // The hand-over may have destroyed views already; only those of the close are of interest.
    views_.destroyed.clear();
    // The handles rise in the expected order of closing, so comparing the recorded list checks the
    // order as well as the set.
    w.mPieWindow = 11;
    w.mTreeWindow = 12;
    w.m3DPlotWindow = 13;
    w.m2DPlotWindow = 14;
    w.m6DPlotWindow = 15;
    w.mAdvancedWindow = 16;
    w.mPatternWindow = 17;
    w.CloseResultWindows();
    EXPECT_EQ(views_.destroyed, (std::vector<std::int32_t>{11, 12, 13, 14, 15, 16, 17}));
    for (std::int32_t h : {w.mPieWindow, w.mTreeWindow, w.m3DPlotWindow, w.m2DPlotWindow, w.m6DPlotWindow,
                           w.mAdvancedWindow, w.mPatternWindow})
        EXPECT_EQ(h, 0);
    // The handles are 0 by now, so a second close finds nothing to destroy and the list stays at
    // seven.
    w.CloseResultWindows();
    EXPECT_EQ(views_.destroyed.size(), 7u);
}

TEST_F(AutoDisplayTest, ANewHandOverClosesTheOpenWindowAndStartsFresh) {
    const fs::path folder = Root() / "twice";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 4);
    AutoRunResults r;
    r.db = std::make_shared<DataArchive>();
    r.db->OpenFile(f.description.sampleDatabase[0], true);
    r.phaseDB = std::make_shared<DataArchive>();
    r.outputFolder = folder.string();
    r.runType = "AUTO_FILES";
    // QPointer turns null once the window is deleted, so the check below can cope with the window
    // being either deleted or only unloaded.
    QPointer<AutoDisplay> first = &ShowAutoDisplayRun(r);
    // The marker identifies the first window's state; finding it in the second would mean that the
    // old log was carried over.
    first->StandInCalls.push_back("marker");
    AutoDisplay* second = &ShowAutoDisplayRun(r);
    // Deferred deletions run here, so the first window's fate is settled before it is checked.
    FlushDeletes();
    EXPECT_TRUE(!first || IsUnloaded(first));
    EXPECT_TRUE(std::find(second->StandInCalls.begin(), second->StandInCalls.end(), "marker") == second->StandInCalls.end());
    EXPECT_EQ(LoadedAutoDisplayWindow(), second);
}

}  // namespace
