// The automatic-run results windows' review commands offscreen on one-set runs: the nearest
// known phase, the crystallinity and mixture overrides written back into the record shown,
// the MRP list with the wording of the tab shown, and the MRP re-run that starts the next run;
// the single-set window's own menu states, MRP lines and cluster listing.
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "app/core/run_log.h"
#include "app/core/variant_convert.h"
#include "app/results/basic_display.h"
#include "app/results/review_dialogs.h"
#include "app/runs/amorphous_check.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/program_values.h"
#include "app/results/tests/auto/auto_display_fixture.h"
#include "app/runs/tests/recording_stages.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The captions of a top-level menu's items, by object name, in order.
std::vector<std::string> MenuItems(const AutoDisplay& w, const char* menu) {
    // A missing menu, or an item without a submenu, gives an empty list, so a lookup in the result
    // fails as a test failure instead of dereferencing null. Actions without an object name, such
    // as unnamed separators, are left out; each entry reads like "mnuExit=Quit".
    std::vector<std::string> out;
    QAction* top = w.Menu(menu);
    if (!top || !top->menu()) return out;
    for (QAction* a : top->menu()->actions())
        if (!a->objectName().isEmpty()) out.push_back(a->objectName().toStdString() + "=" + a->text().toStdString());
    return out;
}

// The whole "name=caption" text must match, so a changed caption fails just as a missing item
// does.
bool Has(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// An absent item gives items.size(), which sorts after every present one. An order check alone
// could therefore pass for a missing item, so the callers assert Has on each item as well.
std::ptrdiff_t Position(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) - items.begin();
}

// Common ground of these tests: Open builds the run on disk and a window over it, Item and Log
// read back what reached the files, and started_ records re-runs instead of letting them start.
// Assertions on the window's labels and mCurrentPattern show its memory, which can differ from the
// file.
class AutoReviewTest : public SingleSetWindowTestBase {
protected:
    void SetUp() override {
        SingleSetWindowTestBase::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before going on.
        if (IsSkipped()) return;
        // The log file and report folder are kept here because TearDown puts them back for the
        // next test.
        runLog_ = RunLogFile();
        // The "before-" texts are markers: a test that finds one still in place knows that the
        // command did not touch that setting.
        SetRunDataLocation("before-data");
        SetRunReferenceLocation("before-known");
        reportFolder_ = ReportFolder();
        Program().LastAutoRunFolders[2] = "before-out";
    }
    void TearDown() override {
        // Windows go first, while the fixture's members still exist: they hold a pointer to views_
        // and callbacks that capture this fixture.
        for (const char* name : {"AutoDisplay", "BasicDisplay"}) UnloadAll(name);
        SetRunLogFile(runLog_);
        SetReportFolder(reportFolder_);
        SingleSetWindowTestBase::TearDown();
    }
    // A one-set run of `samples` samples (sample 1's nearest phase 1) with the known phases
    // RefA, RefB and RefC, handed to a new window of type W.
    template <class W>
    W* Open(int samples = 6, const std::function<void()>& prepare = {}, bool withPhases = true,
            bool writable = true) {
        // folder_ and fixture_ have to be set before `prepare` runs, because its callbacks write
        // into folder_ and reach the sample database through fixture_.
        folder_ = Root() / "review";
        fixture_ = fixture::OneSetRun(folder_, samples);
        WriteKnownPhases(Phases());
        // Record 1 points at phase 1, which the window shows as RefA; the other records get no
        // such item here, so they read "<missing>".
        SetItem(1, "nearestKnownPhase", Variant::I2(1));
        // Runs before the window's archives are opened, so what it stores is already in the file
        // when the window first reads it.
        if (prepare) prepare();
        auto db = std::make_shared<DataArchive>();
        // With `writable` false the window can show the samples but its writes back fail, which is
        // how the failure messages are brought about.
        EXPECT_EQ(db->OpenFile(Samples(), writable), 0);
        auto phases = std::make_shared<DataArchive>();
        // Without phases the window still gets an archive object, only one that was never opened,
        // rather than a null pointer.
        if (withPhases) {
            EXPECT_EQ(phases->OpenFile(Phases(), true), 0);
        }
        auto* w = new W;
        // Set before the window is shown, so that view calls made while showing it are recorded
        // too.
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        std::string out = folder_.string(), data = "/data/pxrd/", runType = "AUTO_FILES";
        float cut = 0.5f;
        bool offsets = false;
        std::int16_t amorphous = 0;
        w->setDataSources(db, phases, out, data, cut, runType, offsets, amorphous);
        // Takes the place of the real start: it copies the three run locations as they stand at
        // the moment of the call, so a test can check that they were set before the run was
        // started.
        w->rerunStart = [this] { started_.push_back({runDataLocation(), runReferenceLocation(), runOutputFolder()}); };
        QApplication::processEvents();
        return w;
    }
    std::string Samples() const { return fixture_.description.sampleDatabase[0]; }
    std::string Phases() const { return fixture_.description.referenceDatabase[0]; }
    // By position: the fixture's records may share a name.
    void SetItem(int record, const char* name, const Variant& value) {
        // Uses an archive of its own that is gone on return. An ASSERT here leaves only this
        // helper: the calling test is marked failed but goes on.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(Samples(), true), 0);
        auto p = db.GetPattern(record);
        ASSERT_TRUE(p);
        p->item(name, value);
        ASSERT_EQ(UpdatePatternAt(db, record, *p), 0);
        db.Flush();
    }
    // Opens the file anew, read-only, so the answer is what was stored and not what the window
    // holds in memory. A record that cannot be read gives "<missing>" too, the same as an absent
    // item.
    std::string Item(int record, const char* name) const {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(Samples(), false), 0);
        auto p = db.GetPattern(record);
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }
    // The whole log is returned. Tests take it before a command and then either compare it for
    // equality or cut off the old length to see only what was appended.
    std::string Log() const { return ReadFile(folder_ / "TROVlog.txt"); }
    static QLabel* Nearest(const AutoDisplay& w) { return w.frmPatInfo->findChild<QLabel*>("lblMostSimilar"); }

    struct Started {
        std::string data, known, output;
    };
    RecordingViews views_;
    fs::path folder_;
    fixture::RunFixture fixture_;
    std::vector<Started> started_;
    std::string runLog_, reportFolder_;
};

}  // namespace

// ---------------------------------------------------------------- menus

TEST_F(AutoReviewTest, TheToolsAndPatternMenusCarryTheReviewCommands) {
    AutoDisplay* w = Open<AutoDisplay>();
    const auto tools = MenuItems(*w, "mnuTools");
    const std::vector<std::string> listed = {"mnuListBadPats=List Non-crystalline Patterns...",
                                             "mnuListMixtures=List Mixture Patterns...",
                                             "mnuListClusters=List Pattern Cluster Members...",
                                             "mnuExportClusters=Export Pattern Clusters...",
                                             "mnuListMRPs=List Most Representative Patterns..."};
    // Each item is asserted present before its place is compared with the one before it; other
    // items may stand between them.
    for (std::size_t k = 0; k < listed.size(); ++k) {
        ASSERT_TRUE(Has(tools, listed[k])) << listed[k];
        if (k > 0) {
            EXPECT_LT(Position(tools, listed[k - 1]), Position(tools, listed[k])) << listed[k];
        }
    }
    const auto pattern = MenuItems(*w, "mnuPattern");
    const std::vector<std::string> overrides = {"mnuEditNearPhase=View/Edit Nearest Known Phase...",
                                                "mnuOverrideCryst=Override Crystallinity Indicator...",
                                                "mnuOverrideMixture=Override Mixture Analysis..."};
    for (std::size_t k = 0; k < overrides.size(); ++k) {
        ASSERT_TRUE(Has(pattern, overrides[k])) << overrides[k];
        if (k > 0) {
            EXPECT_LT(Position(pattern, overrides[k - 1]), Position(pattern, overrides[k]));
        }
    }
    // With known phases their commands are on once the run is handed over.
    for (const char* name :
         {"mnuEditNearPhase", "mnuOverrideCryst", "mnuOverrideMixture", "mnuListMixtures", "mnuEditReference"})
        EXPECT_TRUE(w->Menu(name)->isEnabled()) << name;
    // The MRP list stands only on the two 3-D pages, as its re-run.
    for (int tab = 1; tab <= 9; ++tab) {
        // Selecting the tab is what switches the two commands, so each page is visited in turn and
        // both states are checked on it.
        w->SelectViewTab(tab);
        EXPECT_EQ(w->Menu("mnuListMRPs")->isEnabled(), tab == 3 || tab == 4) << tab;
        EXPECT_EQ(w->Menu("mnuRerunMRPs")->isEnabled(), tab == 3 || tab == 4) << tab;
    }
}

// The archive of known phases is left unopened. Besides the menu states, the handlers are called
// directly, since their own guards must hold when the menu is bypassed.
TEST_F(AutoReviewTest, WithoutKnownPhasesTheKnownPhaseCommandsAreOffAndDoNothing) {
    AutoDisplay* w = Open<AutoDisplay>(6, {}, false);
    ASSERT_FALSE(w->mHaveKnownPhases);
    for (const char* name : {"mnuListMixtures", "mnuOverrideMixture", "mnuEditReference"})
        EXPECT_FALSE(w->Menu(name)->isEnabled()) << name;
    EXPECT_TRUE(w->Menu("mnuOverrideCryst")->isEnabled());
    // The number of questions asked is compared before and after: a handler that returns early
    // asks nothing, so the count stays.
    const std::size_t asked = prompter_->asked().size();
    w->mnuEditNearPhase_Click();
    w->mnuListMixtures_Click();
    EXPECT_EQ(prompter_->asked().size(), asked);
}

// ---------------------------------------------------------------- overrides

TEST_F(AutoReviewTest, CrystallinityReachesTheRecordShownWhenAnotherCarriesItsLongFileName) {
    // Records 2 and 4 get paths that end in the same file name. An override that looked its record
    // up by that name could land in the wrong one, so the answers differ: Yes for record 4, No for
    // record 2.
    AutoDisplay* w = Open<AutoDisplay>(6, [this] {
        // Two files of one name in different folders.
        SetItem(2, "longfilename", Variant::Str("/data/a/sample_2.raw"));
        SetItem(4, "longfilename", Variant::Str("/data/b/sample_2.raw"));
    });
    // The later of the two records goes first, so a search from the start of the file that stopped
    // at the first match would be caught.
    w->UpdatePatternInformation(4, 0);
    ASSERT_EQ(w->mCurrentRecord, 4);
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->Menu("mnuOverrideCryst")->trigger();
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_NE(prompter_->asked().back().text.find("To override the program assignation, mark this pattern as either "
                                                  "Crystalline or Non-crystalline:"),
              std::string::npos);
    w->UpdatePatternInformation(2, 0);
    prompter_->QueueMessage(MsgAnswer::No);
    w->Menu("mnuOverrideCryst")->trigger();
    EXPECT_EQ(Log(), before);  // nothing is logged
    // The window is closed and its deferred deletion carried out before the file is read, so the
    // checks below rest on the file alone.
    UnloadForm(w);
    FlushDeletes();
    // Reopened: each record holds its own answer, the names and order stay.
    EXPECT_EQ(Item(4, "crystalline"), "1");
    // No is stored as an explicit 0, which differs from record 3, never asked about, where the
    // item does not exist at all.
    EXPECT_EQ(Item(2, "crystalline"), "0");
    EXPECT_EQ(Item(3, "crystalline"), "<missing>");
    DataArchive db;
    ASSERT_EQ(db.OpenFile(Samples(), false), 0);
    // Same count, names and order mean that the write replaced records in place and neither
    // appended nor moved one.
    ASSERT_EQ(db.count(), 6);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(db.itemName(i), "sample_" + std::to_string(i) + ".raw");
}

// Covers the full path of a change: number typed, confirmed, label refreshed, log extended, record
// stored.
TEST_F(AutoReviewTest, ANearestPhaseChangeIsWrittenBackAndLoggedInFiveLines) {
    AutoDisplay* w = Open<AutoDisplay>();
    ASSERT_EQ(w->mCurrentRecord, 1);
    EXPECT_EQ(Nearest(*w)->text(), "RefA");
    const std::string before = Log();
    // Answers are queued before the command because it asks while it runs: first the phase number,
    // then the confirmation. Nothing left pending afterwards shows that both were asked for.
    prompter_->QueueInput("3");
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->Menu("mnuEditNearPhase")->trigger();
    EXPECT_EQ(prompter_->pending(), 0u);
    // Only the appended text is split. The five lines are a blank one, a heading with something
    // after "at ", the pattern, the change, and a closing blank one.
    const auto lines = Lines(Log().substr(before.size()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    // rfind with position 0 is a prefix test. The rest of the line varies from run to run, so the
    // next check asks only that it is not empty.
    EXPECT_EQ(lines[1].rfind("User-modified the nearest known phase for a pattern at ", 0), 0u);
    EXPECT_GT(lines[1].size(), std::string("User-modified the nearest known phase for a pattern at ").size());
    EXPECT_EQ(lines[2], "Pattern /data/sample_1.raw (" + std::string(w->mCurrentPattern->ChemicalName()) + ")");
    EXPECT_EQ(lines[3], "was changed from RefA to RefC");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(Nearest(*w)->text(), "RefC");
    EXPECT_TRUE(w->Menu("mnuEditNearPhase")->isEnabled());
    UnloadForm(w);
    FlushDeletes();
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "3");
}

// Choosing 0 changes only the window: the label reads "None." and the pattern in memory holds 0,
// while the file keeps its 1 and the log gets no entry.
TEST_F(AutoReviewTest, NoPhaseChosenShowsNoneAndWritesNothing) {
    AutoDisplay* w = Open<AutoDisplay>();
    const std::string before = Log();
    prompter_->QueueInput("0");
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->mnuEditNearPhase_Click();
    EXPECT_EQ(Nearest(*w)->text(), "None.");
    // With no nearest phase left on the shown pattern its command goes off, unlike after a change
    // from one phase to another.
    EXPECT_FALSE(w->Menu("mnuEditNearPhase")->isEnabled());
    EXPECT_EQ(ToText(w->mCurrentPattern->item("nearestKnownPhase")), "0");
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "1");
    EXPECT_EQ(Log(), before);
}

// One answer to the mixture question and the text that nearestKnownPhase must then have in the
// file.
struct MixtureCase {
    MsgAnswer answer;
    const char* stored;
};

class AutoMixtureTest : public AutoReviewTest, public ::testing::WithParamInterface<MixtureCase> {};

// The mixture mark shares the item nearestKnownPhase with the phase number: Yes replaces record
// 1's 1 by 0, No replaces it by -1. Neither is a phase number, so the nearest phase command has
// nothing to edit afterwards.
TEST_P(AutoMixtureTest, TheMarkIsStoredAndTheNearestPhaseCommandThenDoesNothing) {
    const MixtureCase c = GetParam();
    AutoDisplay* w = Open<AutoDisplay>();
    const std::string before = Log();
    prompter_->QueueMessage(c.answer);
    w->Menu("mnuOverrideMixture")->trigger();
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_NE(prompter_->asked().back().text.find("Mark the selected pattern as a mixture or a single phase:"),
              std::string::npos);
    EXPECT_NE(prompter_->asked().back().text.find("Yes: Mixture\nNo: Single Phase"), std::string::npos);
    // Read while the window is still open, so the override must have reached the file at once and
    // not on closing.
    EXPECT_EQ(Item(1, "nearestKnownPhase"), c.stored);
    EXPECT_EQ(Item(2, "nearestKnownPhase"), "<missing>");
    EXPECT_EQ(Log(), before);
    // The handler is called directly and must return before its first question, so the count of
    // questions stays the same.
    const std::size_t asked = prompter_->asked().size();
    w->mnuEditNearPhase_Click();
    EXPECT_EQ(prompter_->asked().size(), asked);
    EXPECT_EQ(Item(1, "nearestKnownPhase"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Answers, AutoMixtureTest,
                         ::testing::Values(MixtureCase{MsgAnswer::Yes, "0"}, MixtureCase{MsgAnswer::No, "-1"}));

// Goes through each point where the user can back out: the input itself, the confirmation after a
// valid input, and the two override questions.
TEST_F(AutoReviewTest, EveryCancelChangesNothing) {
    AutoDisplay* w = Open<AutoDisplay>();
    const std::string before = Log();
    // The file is compared byte for byte, so even a rewrite that leaves the checked items alone
    // but alters other content would show.
    const std::string file = ReadFile(Samples());
    // An empty optional stands for a cancelled input box, which is different from typing 0, the
    // choice of no phase.
    prompter_->QueueInput(std::nullopt);
    w->mnuEditNearPhase_Click();
    // A valid number is typed here but the confirmation is refused, so phase 2 must not be taken
    // over.
    prompter_->QueueInput("2");
    prompter_->QueueMessage(MsgAnswer::No);
    w->mnuEditNearPhase_Click();
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuOverrideCryst_Click();
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuOverrideMixture_Click();
    EXPECT_EQ(prompter_->pending(), 0u);
    EXPECT_EQ(ReadFile(Samples()), file);
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(Nearest(*w)->text(), "RefA");
    EXPECT_EQ(ToText(w->mCurrentPattern->item("nearestKnownPhase")), "1");
    // The item must still be absent: a cancel may not leave a default value behind.
    EXPECT_FALSE(w->mCurrentPattern->exists("crystalline"));
}

// Each command is answered as for a real change, so that it gets as far as the write, which then
// fails.
TEST_F(AutoReviewTest, AWriteThatFailsGivesTheCommandsMessage) {
    AutoDisplay* w = Open<AutoDisplay>(6, {}, true, false);  // the samples opened for reading only
    const std::string before = Log();
    const std::string file = ReadFile(Samples());
    prompter_->QueueInput("2");
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->mnuEditNearPhase_Click();
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->mnuOverrideCryst_Click();
    prompter_->QueueMessage(MsgAnswer::No);
    w->mnuOverrideMixture_Click();
    const auto messages = prompter_->messages();
    // The last six messages are three pairs of question and failure, in order of the commands.
    // Counted from the end, the failures stand at 5, 3 and 1; anything shown earlier does not
    // matter.
    ASSERT_GE(messages.size(), 6u) << ::testing::PrintToString(messages);
    // Each failure follows its own question.
    EXPECT_EQ(messages[messages.size() - 5], "Sorry, an error occurred. Unable to display the selected pattern.");
    EXPECT_EQ(messages[messages.size() - 3], "Sorry, an error occurred. Unable to complete request.");
    EXPECT_EQ(messages.back(), "Sorry, an error occurred. Unable to complete request.");
    EXPECT_EQ(prompter_->pending(), 0u);
    // A failed write must leave no trace in the file and also no log entry that claims a change.
    EXPECT_EQ(ReadFile(Samples()), file);
    EXPECT_EQ(Log(), before);
}

// ---------------------------------------------------------------- lists

TEST_F(AutoReviewTest, TheListsOfNonCrystallineSamplesAndMixturesFromTheToolsMenu) {
    // Record 2 is set up as the one non-crystalline sample and record 3 as the one possible
    // mixture, so each list should hold one known entry.
    AutoDisplay* w = Open<AutoDisplay>(6, [this] {
        SetItem(2, "crystalline", Variant::I2(0));
        // 7.25 is expected in the list as "07.3": two digits before the point and one after it.
        SetItem(2, "amorphIndicator", Variant::R4(7.25f));
        SetItem(3, "possMixture", Variant::I2(1));
        // The fractions are 0.25, 0 and 0.75. The entry with 0 gives no row, so the dialog ends
        // with two rows for sample 3: RefA first, and 0.75 shown as "75.00".
        fixture::WriteText(folder_ / "QuantitativeResults.dat", "3\n1\t0.25\t0\n2\t0\t0\n3\t0.75\t0\n");
    });
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListBadPats")->trigger();
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_NE(prompter_->messages().back().find("2\tsample_2.raw\t"), std::string::npos) << prompter_->messages().back();
    EXPECT_NE(prompter_->messages().back().find("\t07.3"), std::string::npos);
    // Quiet, as for the report: the rows are filled, nothing is shown.
    w->mQuietMode = true;
    const std::size_t shown = prompter_->messages().size();
    // No answer is queued for this call, and the message count has to stay as it was.
    w->mnuListMixtures_Click();
    EXPECT_EQ(prompter_->messages().size(), shown);
    // The dialog object is fetched after the command, so its rows show that the list was filled
    // although nothing was displayed.
    frmZTExamineMixtures& dialog = ExamineMixturesDialog();
    ASSERT_EQ(dialog.grid.size(), 1u);
    EXPECT_EQ(dialog.grid[0].record, 3);
    dialog.UpdateDisplay(3);
    ASSERT_EQ(dialog.gridResults.size(), 2u);
    EXPECT_EQ(dialog.gridResults[0].phase, "RefA");
    EXPECT_EQ(dialog.gridResults[1].fraction, "75.00");
    w->mQuietMode = false;
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListMixtures")->trigger();
    // With quiet mode off again the same command shows exactly one message more.
    ASSERT_EQ(prompter_->messages().size(), shown + 1);
    EXPECT_NE(prompter_->messages().back().find("sample_3.raw"), std::string::npos);
    EXPECT_EQ(prompter_->pending(), 0u);
}

// ---------------------------------------------------------------- MRPs

class AutoMrpTest : public AutoReviewTest {
protected:
    // Puts a reader in place of the 3-D view's marks. The lambda reads marks_ when it is called,
    // so a test can change the marks between two commands without setting the reader again.
    template <class W> W* OpenWithMarks(std::vector<std::int32_t> marks, int samples = 8) {
        W* w = Open<W>(samples);
        marks_ = std::move(marks);
        w->mrpReader = [this](std::int32_t view) {
            views_asked_.push_back(view);
            return marks_;
        };
        return w;
    }
    // The tab shown, then the 3-D view handle (a tab click closes the views).
    static void ShowTab(AutoDisplay& w, int tab, std::int32_t mmds, std::int32_t pca) {
        // The handles must come after the tab selection, which would clear them. They are made-up
        // numbers with no view behind them, so the tests set them back to 0 before the window is
        // closed.
        w.SelectViewTab(tab);
        w.m3DPlotWindow = mmds;
        w.m2DPlotWindow = pca;
    }
    std::vector<std::int32_t> marks_;
    std::vector<std::int32_t> views_asked_;
};

TEST_F(AutoMrpTest, TheListShownAndLoggedInTheWordsOfTheTabShown) {
    AutoDisplay* w = OpenWithMarks<AutoDisplay>({2, 5});
    ShowTab(*w, 3, 901, 0);
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListMRPs")->trigger();
    // The reader was called once, with the MMDS handle.
    EXPECT_EQ(views_asked_, (std::vector<std::int32_t>{901}));
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(),
              "The index numbers of the MRPs (calculated from the MMDS) are:\n2 - sample_2.raw\n5 - sample_5.raw\n");
    // The message and the log carry the same entries, but the log has its own heading, starts with
    // a blank line and ends its lines with CR LF instead of LF.
    EXPECT_EQ(Log().substr(before.size()),
              "\r\nThe Most Representative Pattern for each cluster (calculated from the MMDS) are:\r\n"
              "2 - sample_2.raw\r\n5 - sample_5.raw\r\n");
    // Listing alone creates no database; that belongs to the re-run.
    EXPECT_FALSE(fs::exists(folder_ / "mrpDatabase.par"));
    // The PCA tab shown while the MMDS view answers: the tab decides the words.
    ShowTab(*w, 4, 901, 902);
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuListMRPs_Click();
    // With both handles set the MMDS one is asked even on tab 4, although the text says PCA.
    EXPECT_EQ(views_asked_.back(), 901);
    EXPECT_EQ(prompter_->messages().back(),
              "The index numbers of the MRPs (calculated from the PCA) are:\n2 - sample_2.raw\n5 - sample_5.raw\n");
    ShowTab(*w, 3, 0, 0);
}

// With 8 records the valid numbers are 1 to 8, so 0, 99 and -4 drop out and 3 and 8 stay, 8 being
// the highest allowed.
TEST_F(AutoMrpTest, NumbersOutsideTheRecordsAreSkippedAndNoneListsNothing) {
    AutoDisplay* w = OpenWithMarks<AutoDisplay>({0, 3, 99, -4, 8});
    ShowTab(*w, 3, 901, 0);
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuListMRPs_Click();
    EXPECT_EQ(prompter_->messages().back(),
              "The index numbers of the MRPs (calculated from the MMDS) are:\n3 - sample_3.raw\n8 - sample_8.raw\n");
    const std::string before = Log();
    const std::size_t shown = prompter_->messages().size();
    // Two ways of having nothing to list: no marks at all, and marks that are all out of range, 9
    // being one past the last record. Neither may show a message or write to the log.
    for (const std::vector<std::int32_t>& none : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{0, 9}}) {
        marks_ = none;
        w->mnuListMRPs_Click();
    }
    // No 3-D view: the view is not even asked.
    marks_ = {1};
    // A mark that would be valid is in place, so only the missing view handle can stop the
    // command; the reader's call count proves that it stopped before asking.
    const std::size_t asked = views_asked_.size();
    ShowTab(*w, 3, 0, 0);
    w->mnuListMRPs_Click();
    EXPECT_EQ(views_asked_.size(), asked);
    EXPECT_EQ(prompter_->messages().size(), shown);
    EXPECT_EQ(Log(), before);
}

TEST_F(AutoMrpTest, AFailedListingGivesItsMessage) {
    AutoDisplay* w = OpenWithMarks<AutoDisplay>({2});
    ShowTab(*w, 3, 901, 0);
    // An exception from the view must end in the command's message and not leave the handler.
    w->mrpReader = [](std::int32_t) -> std::vector<std::int32_t> { throw std::runtime_error("the view is gone"); };
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuListMRPs_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable to retrieve the MRP list.");
    // The re-run's database cannot be made in a folder that is gone.
    w->mrpReader = [](std::int32_t) { return std::vector<std::int32_t>{2}; };
    // The folder does not exist, so creating the database in it fails although the mark itself is
    // valid.
    w->fileloc_trov = (folder_ / "gone").string() + "/";
    // Two answers are needed: one for the re-run's question and one for the failure message.
    prompter_->QueueMessage(MsgAnswer::OK);
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable to retrieve the MRP list.");
    EXPECT_TRUE(started_.empty());
    // The failure comes before the known-phase location is changed, so the marker is still there.
    EXPECT_EQ(runReferenceLocation(), "before-known");
    ShowTab(*w, 3, 0, 0);
}

// Checks the three things a re-run hands on: the database of marked patterns, the output folder,
// and the run locations as they stood when the start was called.
TEST_F(AutoMrpTest, TheRerunBuildsTheDatabaseAndTheFolderAndStartsTheNextRun) {
    AutoDisplay* w = OpenWithMarks<AutoDisplay>({2, 5, 7});
    ShowTab(*w, 3, 901, 0);
    const std::string before = Log();
    const std::size_t shown = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuRerunMRPs")->trigger();
    EXPECT_EQ(prompter_->pending(), 0u);
    EXPECT_EQ(prompter_->messages().size(), shown + 1);  // the question only: the list is not shown
    DataArchive mrps;
    // The marked records are copied in order and numbered anew: samples 2, 5 and 7 become records
    // 1, 2 and 3.
    ASSERT_EQ(mrps.OpenFile((folder_ / "mrpDatabase.par").string(), false), 0);
    ASSERT_EQ(mrps.count(), 3);
    EXPECT_EQ(mrps.itemName(1), "sample_2.raw");
    EXPECT_EQ(mrps.itemName(2), "sample_5.raw");
    EXPECT_EQ(mrps.itemName(3), "sample_7.raw");
    const fs::path rerun = folder_ / "MRP_rerun";
    EXPECT_TRUE(fs::is_directory(rerun));
    ASSERT_EQ(started_.size(), 1u);
    // Compared as paths and not as text, so that a difference in repeated separators does not
    // count.
    EXPECT_EQ(fs::path(started_[0].data), fs::path(Samples()));
    EXPECT_EQ(fs::path(started_[0].known), folder_ / "mrpDatabase.par");
    EXPECT_EQ(started_[0].output, rerun.string());
    // The list is logged in this run's log although it is not shown on screen.
    EXPECT_EQ(Log().substr(before.size()),
              "\r\nThe Most Representative Pattern for each cluster (calculated from the MMDS) are:\r\n"
              "2 - sample_2.raw\r\n5 - sample_5.raw\r\n7 - sample_7.raw\r\n");
    // The whole content is compared: the new folder's log begins with these two lines and holds
    // nothing else yet.
    EXPECT_EQ(ReadFile(rerun / "TROVlog.txt"),
              "Re-running analysis using Most Representative Patterns as known phases.\r\nOutput saved in " +
                  rerun.string() + "\r\n");
    ShowTab(*w, 3, 0, 0);
}

// Marks that exist but match no record differ from having no marks: with 0 and 40 the known-phase
// location is emptied, while the data location stays and no folder is made.
TEST_F(AutoMrpTest, ARerunWithNoneAddedClearsTheKnownPhasesAndStartsNothing) {
    AutoDisplay* w = OpenWithMarks<AutoDisplay>({0, 40});
    ShowTab(*w, 4, 0, 902);
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(runReferenceLocation(), "");
    EXPECT_EQ(runDataLocation(), "before-data");
    EXPECT_FALSE(fs::exists(folder_ / "MRP_rerun"));
    EXPECT_EQ(Log(), before);
    // A view without marks changes nothing at all.
    SetRunReferenceLocation("before-known");
    // With an empty list the command stops earlier, so the marker set just before survives.
    marks_.clear();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_EQ(runReferenceLocation(), "before-known");
    EXPECT_TRUE(started_.empty());
    ShowTab(*w, 3, 0, 0);
}

// Without a starter of its own the re-run goes through the program's relaunch: this window
// closes and the next automatic run starts, as a re-run, on this run's samples with the MRP
// database as its known phases, into "MRP_rerun".
TEST_F(AutoMrpTest, TheRerunRelaunchesTheAutomaticRunAndClosesThisWindow) {
    // Stands in for the analysis stages and notes what the new run looks like when its first stage
    // is reached.
    struct Seen : RecordingAutoRunStages {
        std::int16_t examineImportedData(AutoRun& run) override { return Note(run, "examine"); }
        std::int16_t runClusterAnalysis(AutoRun& run) override { return Note(run, "cluster"); }
        std::int16_t Note(AutoRun& run, const char* stage) {
            // Only the first stage called fills the fields; later ones just add their name to the
            // calls.
            if (mode.empty()) {
                mode = run.AutoMode;
                output = run.fileloc_trov;
                known = run.fileloc_knownphaseDB;
                // -1 marks a run without a database, which an empty one with count 0 would
                // otherwise resemble.
                samples = run.db ? run.db->count() : -1;
                // Asks at this moment whether a results window is still loaded, to show that the
                // old one closed before the new run began its work.
                windowOpen = !LoadedForms("AutoDisplay").empty();
            }
            calls.push_back(stage);
            return 0;
        }
        std::string mode, output, known;
        std::int32_t samples = 0;
        // Starts as true, so the check for a closed window fails if no stage ever ran.
        bool windowOpen = true;
    };
    // A QPointer turns null when the window is deleted, so it can still be tested after the
    // command has closed it.
    QPointer<AutoDisplay> w = OpenWithMarks<AutoDisplay>({2, 5});
    // Without this callback the command takes the program's own relaunch path.
    w->rerunStart = nullptr;
    ShowTab(*w, 3, 901, 0);
    auto stages = std::make_shared<Seen>();
    // The stages are set for the whole program, so they are in place before the command and
    // removed right after it. The relaunch has to reach them within trigger().
    SetAutoRunStages(stages);
    StartedAutoRuns().clear();
    Program().RerunAnalysis = false;
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuRerunMRPs")->trigger();
    SetAutoRunStages(nullptr);
    ASSERT_EQ(StartedAutoRuns().size(), 1u) << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto");
    EXPECT_TRUE(StartedAutoRuns()[0].rerun);
    ASSERT_FALSE(stages->calls.empty()) << ::testing::PrintToString(prompter_->messages());
    // The start is recorded as "Auto", but the run itself works in "AUTO_DB", since its data
    // location names a sample database and not a folder of files.
    EXPECT_EQ(stages->mode, "AUTO_DB");
    // All 8 samples are analysed again; the two marked ones serve only as known phases.
    EXPECT_EQ(stages->samples, 8);
    EXPECT_EQ(fs::path(stages->known), folder_ / "mrpDatabase.par");
    // The run's folder carries a trailing separator, which makes a different path from one without
    // it, so the expected value has one too.
    EXPECT_EQ(fs::path(stages->output), fs::path((folder_ / "MRP_rerun").string() + "/"));
    EXPECT_FALSE(stages->windowOpen);
    EXPECT_EQ(runReferenceLocation(), (folder_ / "mrpDatabase.par").string());
    // At this point the window may be unloaded but not yet deleted; FlushDeletes carries out what
    // is pending, after which the pointer must be null.
    EXPECT_TRUE(w.isNull() || IsUnloaded(w));
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

// ---------------------------------------------------------------- the single-set window

TEST_F(AutoReviewTest, SingleSetQuitAndTheMixtureOverrideStayDisabled) {
    // Both cases are run because the mixture list follows the known phases while the two commands
    // named in the test stay off either way.
    for (const bool withPhases : {true, false}) {
        BasicDisplay* w = Open<BasicDisplay>(6, {}, withPhases);
        QAction* quit = w->Menu("mnuExit");
        ASSERT_TRUE(quit);
        EXPECT_EQ(quit->text(), "Quit");
        EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));
        EXPECT_TRUE(Has(MenuItems(*w, "mnuFile"), "mnuExit=Quit"));
        for (const int tab : {1, 2, 3, 4, 7, 8}) {
            w->SelectViewTab(tab);
            EXPECT_FALSE(quit->isEnabled()) << tab;
            EXPECT_FALSE(w->Menu("mnuOverrideMixture")->isEnabled()) << tab;
            // Listed only on the two 3-D tabs.
            EXPECT_EQ(w->Menu("mnuListMRPs")->isEnabled(), tab == 3 || tab == 4) << tab;
        }
        const std::string file = ReadFile(Samples());
        // Triggering a disabled QAction does nothing, so no answer is queued and the file must
        // stay the same.
        w->Menu("mnuOverrideMixture")->trigger();
        EXPECT_EQ(ReadFile(Samples()), file);
        EXPECT_EQ(w->Menu("mnuListMixtures")->isEnabled(), withPhases);
        // The window has to be gone before the next pass, because Open builds the run again in the
        // same folder.
        UnloadForm(w);
        FlushDeletes();
    }
}

TEST_F(AutoReviewTest, SingleSetCrystallineStoresOneSeenAfterReopening) {
    // Record 3 already holds 1, so answering Yes there writes the same value once more; record 5
    // gets the item for the first time, and record 6 is cancelled.
    BasicDisplay* w = Open<BasicDisplay>(6, [this] { SetItem(3, "crystalline", Variant::I2(1)); });
    w->UpdatePatternInformation(3, 0);
    // Also when the item already holds the value.
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->Menu("mnuOverrideCryst")->trigger();
    w->UpdatePatternInformation(5, 0);
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->Menu("mnuOverrideCryst")->trigger();
    w->UpdatePatternInformation(6, 0);
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->Menu("mnuOverrideCryst")->trigger();
    UnloadForm(w);
    FlushDeletes();
    EXPECT_EQ(Item(3, "crystalline"), "1");
    EXPECT_EQ(Item(5, "crystalline"), "1");
    EXPECT_EQ(Item(6, "crystalline"), "<missing>");
}

// Two changes follow each other: 1 to 2 is stored and logged, then 2 to none stays in the window
// only.
TEST_F(AutoReviewTest, SingleSetNearestPhaseChangeLogsFiveLinesAndNoneWritesNothing) {
    BasicDisplay* w = Open<BasicDisplay>();
    const std::string before = Log();
    prompter_->QueueInput("2");
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->Menu("mnuEditNearPhase")->trigger();
    // Taken after the first change, so it serves both to cut out the five lines and to show that
    // the second change added nothing.
    const std::string changed = Log();
    const auto lines = Lines(changed.substr(before.size()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "was changed from RefA to RefB");
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "2");
    EXPECT_EQ(Nearest(*w)->text(), "RefB");
    prompter_->QueueInput("0");
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->Menu("mnuEditNearPhase")->trigger();
    EXPECT_EQ(Nearest(*w)->text(), "None.");
    EXPECT_FALSE(w->Menu("mnuEditNearPhase")->isEnabled());
    // The file keeps the 2 from the first change, although the label says "None.".
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "2");
    EXPECT_EQ(Log(), changed);
}

// This window puts the file name before the number, the other way round from the automatic one.
// The marks 4 and 1 come out in the order given and are not sorted.
TEST_F(AutoMrpTest, SingleSetMrpLinesNameTheFileFirstInTheWordsOfTheTab) {
    BasicDisplay* w = OpenWithMarks<BasicDisplay>({4, 1});
    for (const auto& [tab, words] : {std::pair<int, std::string>{3, "MMDS"}, std::pair<int, std::string>{4, "PCA"}}) {
        // The same MMDS handle is used for both tabs, so the change from MMDS to PCA in the text
        // can only come from the tab.
        ShowTab(*w, tab, 901, 0);
        const std::string before = Log();
        prompter_->QueueMessage(MsgAnswer::OK);
        w->Menu("mnuListMRPs")->trigger();
        EXPECT_EQ(prompter_->messages().back(), "The index numbers of the MRPs (calculated from the " + words +
                                                    ") are:\nsample_4.raw - 4\nsample_1.raw - 1\n");
        EXPECT_EQ(Log().substr(before.size()), "\r\nThe Most Representative Pattern for each cluster (calculated from the " +
                                                   words + ") are:\r\nsample_4.raw - 4\r\nsample_1.raw - 1\r\n");
    }
    ShowTab(*w, 3, 0, 0);
}

TEST_F(AutoReviewTest, SingleSetClusterListingWithoutADendrogramShowsTheLastOne) {
    BasicDisplay* w = Open<BasicDisplay>();
    // 0 means that no dendrogram is open, so the command falls back on the listing text held by
    // the window.
    w->mTreeWindow = 0;
    w->mClusterListing = "Cut level 0.500\r\nGroup 1: sample_1.raw, sample_2.raw\r\nGroup 2: sample_3.raw";
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuListClusters_Click();
    EXPECT_EQ(prompter_->messages().back(), w->mClusterListing);
    // The listing is logged unchanged, with a blank line before it and a line end after it, since
    // its last line has none.
    EXPECT_EQ(Log().substr(before.size()), "\r\n" + w->mClusterListing + "\r\n");
    // Export needs the dendrogram open.
    const std::size_t shown = prompter_->messages().size();
    // Unlike the listing, the export does not fall back on the held text: it returns without any
    // message.
    w->mnuExportClusters_Click();
    EXPECT_EQ(prompter_->messages().size(), shown);
}
