// The results window's review commands offscreen over a one-set run: the nearest known phase,
// the crystallinity and mixture overrides written back into the sample shown, the lists of
// non-crystalline samples and possible mixtures, and the MRP list and rerun over a stand-in
// of the view's marks and of the library's fit.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <fstream>
#include <sstream>

#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/multi_display2.h"
#include "app/matching/number_text.h"
#include "app/matching/qt/frm_residual.h"
#include "platform/qt/testing/modal_answers.h"
#include "app/results/review_dialogs.h"
#include "app/runs/nearest_phase_values.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "platform/qt/qt_prompter.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Each test queues its answers on prompter_ before it starts a command, because the command asks
// its questions before it returns. Expected results are then read back with Item and Log, as well
// as from the window's own fields.
class ReviewTest : public OneSetReviewTest {
protected:
    // A one-set run of `samples` samples (record 1 matched to phase 1, the others as given)
    // with three known phases RefA, RefB, RefC.
    multiDisplay2* Open(int samples = 6, const std::function<void(const fs::path&)>& prepare = {}) {
        return OpenReviewRun("review", samples, true, prepare);
    }
    // Reads the whole log at each call. Tests take a copy before a command and compare or cut it
    // off afterwards, so text logged while the window opened doesn't count.
    std::string Log() const { return ReadFile(folder_ / "TROVlog.txt"); }
    // Looks the menu entry up by name. The assertion on a missing entry leaves only this helper,
    // not the calling test, so answers queued for the command would then stay unused.
    void Trigger(multiDisplay2* w, const char* name) {
        QAction* a = w->Menu(name);
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
};

TEST_F(ReviewTest, ThePhaseChangedIsWrittenBackAndLoggedInFiveLines) {
    multiDisplay2* w = Open();
    ASSERT_EQ(w->mCurrentRecord, 1);
    const std::string before = Log();
    // Two questions follow in this order: the input box for the phase number, then the
    // confirmation. Record 1 starts at phase 1, so entering 3 gives the change from RefA to RefC
    // in the log.
    prompter_->QueueInput("3");
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(w, "mnuEditNearPhase");
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "3");
    const std::string added = Log().substr(before.size());
    const auto lines = Lines(added);
    ASSERT_EQ(lines.size(), 5u) << added;
    EXPECT_EQ(lines[0], "");
    // rfind with position 0 tests only how the line begins; whatever follows "at " is left
    // unchecked.
    EXPECT_EQ(lines[1].rfind("User-modified the nearest known phase for a pattern at ", 0), 0u);
    EXPECT_EQ(lines[2], "Pattern /data/sample_1.raw (" + std::string(w->mCurrentPattern->ChemicalName()) + ")");
    EXPECT_EQ(lines[3], "was changed from RefA to RefC");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(w->frmPatInfo->findChild<QLabel*>("lblMostSimilar")->text(), "RefC");
    EXPECT_TRUE(w->Menu("mnuEditNearPhase")->isEnabled());
    // Record order and names stay.
    DataArchive db;
    // A second handle, opened read-only through the false argument, so the order is checked in the
    // file itself and not in the window's copy.
    ASSERT_EQ(db.OpenFile(Samples(), false), 0);
    for (int i = 1; i <= db.count(); ++i) EXPECT_EQ(db.itemName(i), "sample_" + std::to_string(i) + ".raw");
}

TEST_F(ReviewTest, TheDialogShowsTheMatchValuesOfTheProposedPhase) {
    multiDisplay2* w = Open();
    const std::unique_ptr<Pattern> sample = w->mSampleDB->GetPattern(1);
    ASSERT_TRUE(sample);
    frmNearestPhase dialog;
    // The 2 is the proposed phase. showMatchValues can still show the values of another phase, as
    // the loop below does for each record of the reference database.
    dialog.setDataSources(*sample, *w->mReferenceDB, 2);
    bool measured = false;  // the fixture's patterns have peaks: some value is not 0
    for (std::int16_t k = 1; k <= static_cast<std::int16_t>(w->mReferenceDB->count()); ++k) {
        dialog.showMatchValues(k);
        const std::unique_ptr<Pattern> reference = w->mReferenceDB->GetPattern(k);
        const NearestPhaseValues v = NearestPhaseMatchValues(*sample, reference.get());
        // The expected texts are worked out here from the shared value and rank functions, so the
        // loop checks that the right phase reaches the right label with three decimals and a
        // point. It sets no fixed numbers.
        EXPECT_EQ(dialog.lblSpear, FixedText(v.spearman, 3, '.')) << k;
        EXPECT_EQ(dialog.lblPara, FixedText(v.parametric, 3, '.')) << k;
        EXPECT_EQ(dialog.lblRankValue, CombinedRankText(NearestPhaseRank(v, Prefs()), '.')) << k;
        measured = measured || v.spearman != 0.0f;
    }
    // Without this the loop would also pass if each correlation came out as 0 for dialog and
    // expectation alike.
    EXPECT_TRUE(measured);
    // Phase numbers start at 1, so 0 stands for no phase: the rank label shows an error text and
    // the single values a dash instead of a number.
    dialog.showMatchValues(0);
    EXPECT_EQ(dialog.lblRankValue, "Error!");
    EXPECT_EQ(dialog.lblSpear, "-");
    // Without a peak list every value is 0 over the enabled weights.
    sample->item("Peaks", Variant::I2(0));
    // The peak list was replaced after setDataSources, and the dialog is expected to notice
    // without being given the sample again.
    dialog.showMatchValues(1);
    EXPECT_EQ(dialog.lblRankValue, "0.000 / 1.000");
    EXPECT_EQ(dialog.lblKS, "0.000");
    // The input box shows the proposed phase's values; kept unchanged it asks nothing more.
    prompter_->QueueInput("2");
    // Read afresh from the database, since the first copy has just lost its peaks in memory.
    const std::unique_ptr<Pattern> again = w->mSampleDB->GetPattern(1);
    dialog.setDataSources(*again, *w->mReferenceDB, 2);
    const std::size_t asked = prompter_->asked().size();
    dialog.Show();
    // Exactly one more question: the answer 2 equals the proposed phase, so no confirmation
    // follows. The dialog then ends as if cancelled, with doneCancel set and result at -1.
    ASSERT_EQ(prompter_->asked().size(), asked + 1);
    EXPECT_NE(prompter_->asked().back().text.find("Overall Rank: " + dialog.lblRankValue + "\nSpearman: "),
              std::string::npos)
        << prompter_->asked().back().text;
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_EQ(dialog.result, -1);
}

TEST_F(ReviewTest, CancelOrTheSamePhaseOrNoChangesNothing) {
    multiDisplay2* w = Open();
    const std::string before = Log();
    // An empty optional is the Cancel of the input box, which differs from an entered empty text.
    prompter_->QueueInput(std::nullopt);  // Cancel
    Trigger(w, "mnuEditNearPhase");
    prompter_->QueueInput("1");  // unchanged
    Trigger(w, "mnuEditNearPhase");
    prompter_->QueueInput("2");
    prompter_->QueueMessage(MsgAnswer::No);
    Trigger(w, "mnuEditNearPhase");
    prompter_->QueueMessage(MsgAnswer::Cancel);  // the override dialogs' close box
    Trigger(w, "mnuOverrideCrystallinity");
    prompter_->QueueMessage(MsgAnswer::Cancel);
    Trigger(w, "mnuOverrideMixture");
    // An empty queue proves that each dialog really opened and took its answer. Without this check
    // the test would also pass if the commands had done nothing at all.
    EXPECT_EQ(prompter_->pending(), 0u);
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "1");
    // The item was never in the record, and a cancelled override must not create it with a default
    // value.
    EXPECT_EQ(Item(1, "crystalline"), "<missing>");
    EXPECT_EQ(Log(), before);
}

TEST_F(ReviewTest, TheConfirmationsCancelAsksAgain) {
    multiDisplay2* w = Open();
    // Cancel at the confirmation leads back to the input box, whereas No ends the command. The
    // first choice, 2, is therefore dropped and only the second, 3, is stored.
    prompter_->QueueInput("2");
    prompter_->QueueMessage(MsgAnswer::Cancel);
    prompter_->QueueInput("3");
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(w, "mnuEditNearPhase");
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "3");
}

TEST_F(ReviewTest, NoPhaseChosenStaysInThePatternShown) {
    multiDisplay2* w = Open();
    const std::string before = Log();
    prompter_->QueueInput("0");
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(w, "mnuEditNearPhase");
    // Phase 0, though confirmed with Yes, changes only what the window shows: the label reads
    // "None." and the menu entry goes off, while the stored item keeps its 1 and nothing is
    // logged.
    EXPECT_EQ(w->frmPatInfo->findChild<QLabel*>("lblMostSimilar")->text(), "None.");
    EXPECT_FALSE(w->Menu("mnuEditNearPhase")->isEnabled());
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "1");
    EXPECT_EQ(Log(), before);
}

// One answer to one override dialog: the menu entry that opens it, the button pressed, and the
// item of the sample record with the text it must hold afterwards.
struct OverrideCase {
    const char* menu;
    MsgAnswer answer;
    const char* item;
    const char* stored;
};

class OverrideTest : public ReviewTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideTest, TheAnswerIsStoredInTheRecordShown) {
    const OverrideCase c = GetParam();
    multiDisplay2* w = Open();
    // Moves away from record 1, which the window shows after opening, so that a write to a fixed
    // first record would be noticed.
    w->UpdatePatternInformation(4, 0);
    ASSERT_EQ(w->mCurrentRecord, 4);
    const std::string before = Log();
    prompter_->QueueMessage(c.answer);
    Trigger(w, c.menu);
    EXPECT_EQ(Item(4, c.item), c.stored);
    // The neighbouring record must stay untouched. Record 3 has neither of the two items in this
    // run, so "<missing>" fits all four cases.
    EXPECT_EQ(Item(3, c.item), "<missing>");
    EXPECT_EQ(Log(), before);
    const auto& asked = prompter_->asked();
    ASSERT_FALSE(asked.empty());
    // Both dialogs run through the same test, so the expected question and the meaning of Yes and
    // No are picked by the menu name.
    const bool mixture = std::string(c.menu) == "mnuOverrideMixture";
    EXPECT_NE(asked.back().text.find(mixture ? "Mark the selected pattern as a mixture or a single phase:"
                                             : "To override the program assignation, mark this pattern as either "
                                               "Crystalline or Non-crystalline:"),
              std::string::npos);
    EXPECT_NE(asked.back().text.find(mixture ? "Yes: Mixture\nNo: Single Phase" : "Yes: Crystalline\nNo: Non-Crystalline"),
              std::string::npos);
}

// The mixture override has no item of its own: it writes nearestKnownPhase, with 0 for a mixture
// and -1 for a single phase without a known match. Numbers from 1 up are phases. The crystallinity
// override writes 1 or 0 into "crystalline".
INSTANTIATE_TEST_SUITE_P(
    Answers, OverrideTest,
    ::testing::Values(OverrideCase{"mnuOverrideMixture", MsgAnswer::Yes, "nearestKnownPhase", "0"},
                      OverrideCase{"mnuOverrideMixture", MsgAnswer::No, "nearestKnownPhase", "-1"},
                      OverrideCase{"mnuOverrideCrystallinity", MsgAnswer::Yes, "crystalline", "1"},
                      OverrideCase{"mnuOverrideCrystallinity", MsgAnswer::No, "crystalline", "0"}));

TEST_F(ReviewTest, TwoRecordsOfOneNameKeepTheirOwnItems) {
    multiDisplay2* w = Open(6, [this](const fs::path&) {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(Samples(), true), 0);
        auto p = db.GetPattern(3);
        ASSERT_EQ(db.AddPattern(*p, "sample_3.raw"), 0);  // record 7, named as record 3
    });
    // Seven patterns show that the prepare function ran before the window read the database.
    ASSERT_EQ(w->mNumPatterns, 7);
    // Record 7 is written first, then record 3, with opposite answers. If the write looked the
    // record up by name, both would land in the same one, and the other would lack its item.
    w->UpdatePatternInformation(7, 0);
    prompter_->QueueMessage(MsgAnswer::No);
    Trigger(w, "mnuOverrideCrystallinity");
    w->UpdatePatternInformation(3, 0);
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(w, "mnuOverrideCrystallinity");
    EXPECT_EQ(Item(7, "crystalline"), "0");
    EXPECT_EQ(Item(3, "crystalline"), "1");
}

TEST_F(ReviewTest, AReadOnlyDatabaseShowsTheMessageAndChangesNothing) {
    multiDisplay2* w = Open();
    // Replaces the window's writable database with one opened read-only on the same file. Reading
    // and showing still work, but storing an item fails.
    w->mSampleDB = std::make_unique<DataArchive>();
    ASSERT_EQ(w->mSampleDB->OpenFile(Samples(), false), 0);
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(w, "mnuOverrideCrystallinity");
    prompter_->QueueInput("2");
    prompter_->QueueMessage(MsgAnswer::Yes);
    Trigger(w, "mnuEditNearPhase");
    const auto messages = prompter_->messages();
    // The input box isn't counted among the messages, so the phase command adds only its
    // confirmation and its failure. The failure messages need no queued answer.
    ASSERT_EQ(messages.size(), 4u);  // the chooser, its failure, the confirmation, its failure
    EXPECT_EQ(messages[1], "Sorry, an error occurred. Unable to complete request.");
    EXPECT_EQ(messages.back(), "Sorry, an error occurred. Unable to display the selected pattern.");
    EXPECT_EQ(Item(1, "crystalline"), "<missing>");
    EXPECT_EQ(Item(1, "nearestKnownPhase"), "1");
    EXPECT_EQ(Log(), before);
}

TEST_F(ReviewTest, MixturesAndUnmatchedSamplesHaveNoPhaseToEdit) {
    multiDisplay2* w = Open(6, [this](const fs::path&) {
        SetItem(2, "nearestKnownPhase", Variant::I2(0));
        SetItem(3, "nearestKnownPhase", Variant::I2(-1));
    });
    for (int record : {2, 3, 5}) {  // 5 has no item at all
        w->UpdatePatternInformation(record, 0);
        EXPECT_FALSE(w->Menu("mnuEditNearPhase")->isEnabled());
        // The handler is called directly because the menu entry is disabled: it has to refuse
        // these records by itself. Of the three calls just one gives a message, and none asks for
        // a phase.
        w->mnuEditNearPhase_Click();
    }
    const auto messages = prompter_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Sorry, an error occurred. Unable to display the selected pattern.");
    EXPECT_EQ(prompter_->pending(), 0u);
}

TEST_F(ReviewTest, NoNonCrystallineSampleGivesOnlyTheMessage) {
    multiDisplay2* w = Open(6, [](const fs::path&) {});
    const std::size_t shown = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::OK);
    Trigger(w, "mnuListAmorphous");
    ASSERT_EQ(prompter_->messages().size(), shown + 1);
    EXPECT_EQ(prompter_->messages().back(), frmZTamorphList::kNone);
}

// One decimal, with the whole part filled up to two digits and the sign put in front: 7.25 gives
// 07.3 and -3.2 gives -03.2. The half is rounded up, and numbers of three digits aren't cut.
TEST(AmorphIndicatorText, TwoDigitsBeforeTheSeparator) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "00.0"}, {7.25, "07.3"}, {12.34, "12.3"}, {123.45, "123.5"}, {-3.2, "-03.2"}, {0.04, "00.0"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(AmorphIndicatorText(value, '.'), text) << value;
    EXPECT_EQ(AmorphIndicatorText(5.5, ','), "05,5");
}

TEST_F(ReviewTest, WithoutKnownPhasesTheNearestPhaseAndMixtureCommandsDoNothing) {
    // Index 0 is the first data set. The flag is cleared before the window opens, so no reference
    // database is loaded.
    multiDisplay2* w = Open(6, [this](const fs::path&) { fixture_.description.useKnownPhases[0] = 0; });
    ASSERT_FALSE(w->mHaveReferenceDB);
    const std::size_t asked = prompter_->asked().size();
    w->mnuEditNearPhase_Click();
    w->mnuListMixtures_Click();
    EXPECT_EQ(prompter_->asked().size(), asked);
}

TEST_F(ReviewTest, TheListsOfNonCrystallineSamplesAndMixtures) {
    multiDisplay2* w = Open(6, [this](const fs::path& folder) {
        SetItem(2, "crystalline", Variant::I2(0));
        SetItem(2, "amorphIndicator", Variant::R4(7.25f));
        SetItem(5, "crystalline", Variant::I2(0));
        SetItem(3, "possMixture", Variant::I2(1));
        // A line with the sample record, then a line for each known phase with its number, its
        // amount and a third value. RefB has amount 0 and gets no row in the results grid, so RefC
        // becomes the second row there.
        fixture::WriteText(folder / "QuantitativeResults.dat", "3\n1\t0.25\t0\n2\t0\t0\n3\t0.75\t0\n");
    });
    prompter_->QueueMessage(MsgAnswer::OK);
    Trigger(w, "mnuListAmorphous");
    ASSERT_FALSE(prompter_->messages().empty());
    // Sample 2's stored indicator; sample 5's from its amorphous model, two digits before the point.
    frmZTamorphList amorph;
    amorph.setDataSources(*w->mSampleDB, 1);
    ASSERT_EQ(amorph.rows.size(), 2u);
    EXPECT_EQ(amorph.rows[0].record, 2);
    EXPECT_EQ(amorph.rows[0].name, "sample_2.raw");
    EXPECT_EQ(amorph.rows[0].indicator, "07.3");
    EXPECT_EQ(amorph.rows[1].record, 5);
    // Sample 5 has no stored indicator, so only the form is checked: two digits, a point and one
    // decimal.
    ASSERT_EQ(amorph.rows[1].indicator.size(), 4u) << amorph.rows[1].indicator;
    EXPECT_EQ(amorph.rows[1].indicator[2], '.');
    // The message comes from the menu command above, the lines from the separate dialog object, so
    // both ways of building the list must agree.
    EXPECT_EQ(prompter_->messages().back(), "Non-crystalline samples:\nIndex\tSample\tPeaks\tIndicator\n" +
                                                amorph.lines[0] + "\n" + amorph.lines[1] + "\n");
    EXPECT_EQ(amorph.lines[0], "2\tsample_2.raw\t" + std::to_string(amorph.rows[0].peaks) + "\t07.3");
    // For the report: the rows filled, nothing shown.
    w->mMixtureListForReport = true;
    const std::size_t shown = prompter_->messages().size();
    w->mnuListMixtures_Click();
    EXPECT_EQ(prompter_->messages().size(), shown);
    // The dialog the command has just filled, shared with the window and not a new one. It keeps
    // its rows when nothing is shown, which is what the report relies on.
    frmZTExamineMixtures& dialog = ExamineMixturesDialog();
    ASSERT_EQ(dialog.grid.size(), 1u);
    EXPECT_EQ(dialog.grid[0].record, 3);
    EXPECT_EQ(dialog.grid[0].file, "sample_3.raw");
    // Takes the sample's record number, not a row of the grid: the grid has one row here, and that
    // row is record 3.
    dialog.UpdateDisplay(3);
    ASSERT_EQ(dialog.gridResults.size(), 2u);
    EXPECT_EQ(dialog.gridResults[0].phase, "RefA");
    EXPECT_EQ(dialog.gridResults[0].fraction, "25.00");
    EXPECT_EQ(dialog.gridResults[1].phase, "RefC");
    EXPECT_EQ(dialog.gridResults[1].fraction, "75.00");
    EXPECT_EQ(dialog.gridResults[1].raw, "0.75");
    // "View Residual..." hands the raw amounts of the known phases to the residual window.
    const auto phases = dialog.ResidualPhases();
    ASSERT_TRUE(phases);
    ASSERT_EQ(phases->size(), 2u);
    // The residual needs the phase's record in the reference database. The row number would be
    // wrong, since RefC is in row 2 but is record 3.
    EXPECT_EQ((*phases)[0].record, w->mReferenceDB->ItemIndex("RefA"));
    EXPECT_FLOAT_EQ((*phases)[0].coefficient, 0.25f);
    EXPECT_EQ((*phases)[1].record, w->mReferenceDB->ItemIndex("RefC"));
    EXPECT_FLOAT_EQ((*phases)[1].coefficient, 0.75f);
    EXPECT_FLOAT_EQ((*phases)[1].offset, 0.0f);
    EXPECT_FLOAT_EQ((*phases)[1].scale, 1.0f);
    // Editing a cell: only while allowed, only values from 0 to 100 other than "0"; the residual
    // reads the raw column as edited.
    const std::size_t asked = prompter_->asked().size();
    // Rows count from 1 and columns from 0: column 1 is the fraction and column 3 the raw amount.
    // Editing is still off, so no question may appear.
    dialog.gridResults_DblClick(1, 3);
    EXPECT_EQ(prompter_->asked().size(), asked);
    dialog.chkAllowEdit = true;
    // Zero is refused by its text and not by its value: "0" is turned down here, while "0.0" is
    // taken further down. The others are out of range or not numbers.
    for (const char* refused : {"0", "-1", "101", "x", ""}) {
        prompter_->QueueInput(std::string(refused));
        dialog.gridResults_DblClick(1, 1);
        EXPECT_EQ(dialog.gridResults[0].fraction, "25.00") << refused;
    }
    prompter_->QueueInput(std::nullopt);
    dialog.gridResults_DblClick(1, 1);
    EXPECT_EQ(dialog.gridResults[0].fraction, "25.00");
    prompter_->QueueInput("0.0");
    dialog.gridResults_DblClick(1, 1);
    EXPECT_EQ(dialog.gridResults[0].fraction, "0.0");
    prompter_->QueueInput("100");
    dialog.gridResults_DblClick(2, 3);
    EXPECT_EQ(dialog.gridResults[1].raw, "100");
    EXPECT_EQ(prompter_->asked().back().text, "Enter the replacement value:");
    EXPECT_FLOAT_EQ(dialog.ResidualPhases()->at(1).coefficient, 100.0f);
    EXPECT_EQ(prompter_->pending(), 0u);
    // Puts the raw amount back so that the residual window below starts from the amounts of the
    // file and not from the edited 100.
    dialog.gridResults[1].raw = "0.75";
    dialog.chkAllowEdit = false;
    {
        bool addOff = false;
        qt::testing::ModalAnswers answers;
        // Must be registered before the click, which doesn't return until the modal window is
        // closed. The handler notes whether the add button is off, then rejects the window.
        answers.Then("frmResidual", [&addOff](QDialog& d) {
            addOff = !static_cast<frmResidual&>(d).cmdAddToDatabase->isEnabled();
            d.reject();
        });
        const std::size_t before = prompter_->messages().size();
        dialog.cmdResidual_Click();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(addOff);
        EXPECT_EQ(prompter_->messages().size(), before);
    }
    // With the flag off the command shows its list again. The text has RefA at 25.00 although its
    // cell was left at 0.0, so the command fills the rows anew from the file.
    w->mMixtureListForReport = false;
    prompter_->QueueMessage(MsgAnswer::OK);
    Trigger(w, "mnuListMixtures");
    EXPECT_EQ(prompter_->messages().back(),
              "Possible mixtures:\n3\tsample_3.raw\n\tRefA\t25.00\t0.00\t0.25\n\tRefC\t75.00\t0.00\t0.75\n");
}

// The dialogs as the user sees them, kept when TROV_REVIEW_SHOTS names a folder.
TEST_F(ReviewTest, Pictures) {
    const char* shots = std::getenv("TROV_REVIEW_SHOTS");
    if (!shots) GTEST_SKIP() << "set TROV_REVIEW_SHOTS to a folder to keep pictures";
    const fs::path folder(shots);
    fs::create_directories(folder);
    multiDisplay2* w = Open(6, [this](const fs::path& f) {
        SetItem(3, "possMixture", Variant::I2(1));
        fixture::WriteText(f / "QuantitativeResults.dat", "3\n1\t0.25\t0.01\n2\t0\t0\n3\t0.75\t0.02\n");
    });
    // The real prompter makes the dialogs appear on screen, where they can be grabbed. The
    // scripted one is put back at the end, as the setting is shared with later tests.
    const auto old = SetPrompter(std::make_shared<QtPrompter>());
    // Call this before the command: a modal dialog runs its own event loop, and the timer fires
    // inside it. Rejecting the dialog lets the command return. The name is captured by value
    // because the timer outlives this call.
    auto grabNext = [&](const std::string& name) {
        QTimer::singleShot(300, [&, name] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                d->grab().save(QString::fromStdString((folder / (name + ".png")).string()));
                d->reject();
            }
        });
    };
    grabNext("nearest_phase");
    w->mnuEditNearPhase_Click();
    grabNext("override_mixture");
    w->mnuOverrideMixture_Click();
    grabNext("mixtures");
    w->mnuListMixtures_Click();
    SetPrompter(old);
}

// ---------------------------------------------------------------- MRPs

class MrpTest : public ReviewTest {
protected:
    // The log paths are global and point into this test's folder, so the saved ones are put back
    // before the base class clears up.
    void TearDown() override {
        SetRunLogFile(oldRunLog_);
        SetErrorLogFile(oldErrorLog_);
        ReviewTest::TearDown();
    }
    // Opens a run of eight samples and replaces the two parts that need a drawn view or the
    // library: the reader of the marks and the mixture fit.
    multiDisplay2* OpenWithMarks(std::vector<std::int32_t> marks) {
        multiDisplay2* w = Open(8);
        // The run's logs, as the driver leaves them.
        oldRunLog_ = RunLogFile();
        // Both old paths must be saved before the new ones are set, or TearDown would restore the
        // test's own.
        oldErrorLog_ = ErrorLogFile();
        SetRunLogFile(RunLogFileIn(folder_.string()));
        SetErrorLogFile(ErrorLogFileIn(folder_.string()));
        marks_ = std::move(marks);
        // Reads marks_ at the time of the call, so a test can change the marks between two
        // commands. The argument is ignored.
        w->mrpReader = [this](std::int32_t) { return marks_; };
        w->TabStrip1->setCurrentIndex(2);  // "3D MMDS", its view not drawn
        // Any number other than 0 counts as an open view; the tests set it to 0 to take the view
        // away.
        w->m3DPlotWindow = 901;
        // A fit that gives every sample flagged as a mixture the MRPs in equal parts.
        w->mixtureFit = [this](DataArchive& samples, DataArchive& refs, const std::string& file) {
            ++fits_;
            std::ofstream out(file, std::ios::binary);
            for (std::int32_t i = 1; i <= samples.count(); ++i) {
                auto p = samples.GetPattern(i);
                // Unreadable samples and those not flagged are passed over, so without a flagged
                // sample the file is created but stays empty. With three phases each share is 1.0
                // / 3.
                if (!p || !p->exists("possMixture") || ToSingle(p->item("possMixture")) != 1) continue;
                out << i << "\n";
                for (std::int32_t j = 1; j <= refs.count(); ++j) out << j << "\t" << 1.0 / refs.count() << "\t0\n";
            }
            return 0;
        };
        return w;
    }
    std::vector<std::int32_t> marks_;
    // Counts the fits, so tests can tell that a rerun fitted once, or that a refused one never got
    // that far.
    int fits_ = 0;
    std::string oldRunLog_, oldErrorLog_;
};

TEST_F(MrpTest, TheListShownAndLogged) {
    multiDisplay2* w = OpenWithMarks({2, 5});
    const std::string before = Log();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuListMRPs_Click();
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(),
              "The index numbers of the MRPs (calculated from the MMDS) are:\n2 - sample_2.raw\n5 - sample_5.raw\n");
    // The log ends its lines with CR LF, the message box with LF alone, hence the two separate
    // texts.
    EXPECT_EQ(Log().substr(before.size()),
              "\r\nThe Most Representative Pattern for each cluster (calculated from the MMDS) are:\r\n"
              "2 - sample_2.raw\r\n5 - sample_5.raw\r\n");
    EXPECT_FALSE(fs::exists(folder_ / "mrpDatabase.par"));
    // The next tab takes its marks from the 2D view instead. The 3D window is set to 0, so only
    // the 2D one can supply the list, and the heading names the PCA.
    w->TabStrip1->setCurrentIndex(3);
    w->m3DPlotWindow = 0;
    w->m2DPlotWindow = 902;
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuListMRPs_Click();
    EXPECT_EQ(prompter_->messages().back().rfind("The index numbers of the MRPs (calculated from the PCA) are:\n", 0),
              0u);
}

TEST_F(MrpTest, NoViewOrNoMarkDoesNothing) {
    multiDisplay2* w = OpenWithMarks({});
    const std::string before = Log();
    w->mnuListMRPs_Click();
    // First a view without marks, then no view at all: both end silently, without message or log
    // entry.
    w->m3DPlotWindow = 0;
    w->mnuListMRPs_Click();
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(Log(), before);
}

TEST_F(MrpTest, TheRerunReplacesTheKnownPhasesAndThePies) {
    multiDisplay2* w = OpenWithMarks({2, 5, 7});
    const std::string sampleDb = Samples();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_EQ(prompter_->pending(), 0u);
    ASSERT_TRUE(fs::exists(folder_ / "mrpDatabase.par"));
    EXPECT_EQ(fits_, 1);
    // The rerun changes the run description itself: the first data set now uses known phases of
    // the kind DATABASE, taken from the new MRP file.
    const RunDescription& run = w->run()->description();
    EXPECT_EQ(run.useKnownPhases[0], 1);
    EXPECT_EQ(run.knownKind[0], "DATABASE");
    EXPECT_EQ(run.referenceDatabase[0], (folder_ / "mrpDatabase.par").string());
    EXPECT_EQ(run.dataSetUsed[0], 1);
    DataArchive mrps;
    ASSERT_EQ(mrps.OpenFile((folder_ / "mrpDatabase.par").string(), false), 0);
    // The marks 2, 5 and 7 become records 1, 2 and 3 in the order of the marks. Sample 7 must
    // therefore have 3 as its nearest phase further down, not 7.
    ASSERT_EQ(mrps.count(), 3);
    EXPECT_EQ(mrps.itemName(1), "sample_2.raw");
    EXPECT_EQ(mrps.itemName(3), "sample_7.raw");
    ASSERT_TRUE(fs::exists(folder_ / "QuantitativeResults.dat"));
    const std::string pie = ReadFile(folder_ / "pie.dat");
    EXPECT_EQ(pie.substr(0, pie.find("\r\n")), "KEYTABLE  sample_2 sample_5 sample_7 Other Amorph.");
    // Each MRP matches itself.
    EXPECT_EQ(Item(2, "nearestKnownPhase"), "1");
    EXPECT_EQ(Item(7, "nearestKnownPhase"), "3");
    EXPECT_EQ(Item(2, "possMixture"), "0");
    EXPECT_NE(pie.find("P2 1\t1 1.0\r\n"), std::string::npos) << pie;
    // The window shows the MRPs as its known phases.
    EXPECT_TRUE(w->mHaveReferenceDB);
    EXPECT_EQ(w->mReferenceDB->count(), 3);
    const std::string log = Log();
    EXPECT_NE(log.find("The Most Representative Pattern for each cluster (calculated from the MMDS) are:"),
              std::string::npos);
    EXPECT_NE(log.find("Comparing imported patterns to known phases for dataset \t1"), std::string::npos);
    EXPECT_EQ(log.find("Problems occurred"), std::string::npos) << log;

    // Twice in a row: the MRP database the window shows is rebuilt from the new marks.
    marks_ = {1, 8};
    // Set again because the second rerun also needs an open 3D view.
    w->m3DPlotWindow = 901;
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_EQ(fits_, 2);
    DataArchive again;
    ASSERT_EQ(again.OpenFile((folder_ / "mrpDatabase.par").string(), false), 0);
    // Two records, not five: the file is built anew from the marks 1 and 8 and not extended, even
    // though the window had it open as its reference database.
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.itemName(1), "sample_1.raw");
    const std::string pie2 = ReadFile(folder_ / "pie.dat");
    EXPECT_EQ(pie2.substr(0, pie2.find("\r\n")), "KEYTABLE  sample_1 sample_8 Other Amorph.");
    EXPECT_EQ(Item(8, "nearestKnownPhase"), "2");
    EXPECT_EQ(w->mReferenceDB->count(), 2);
    // One message for each rerun, the confirmation, so neither of them reported an error.
    EXPECT_EQ(prompter_->messages().size(), 2u) << ::testing::PrintToString(prompter_->messages());
}

TEST_F(MrpTest, CancelOrNoMarksChangeNoFile) {
    multiDisplay2* w = OpenWithMarks({});
    const std::string before = Log();
    const std::string pie = ReadFile(folder_ / "pie.dat");
    // Cancel at the confirmation ends the first try before the marks are read. The second is
    // confirmed, finds no marks and stops with the error message, before any file or the run
    // description is touched.
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuRerunMRPs_Click();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable to retrieve the MRP list.");
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(ReadFile(folder_ / "pie.dat"), pie);
    EXPECT_FALSE(fs::exists(folder_ / "mrpDatabase.par"));
    EXPECT_FALSE(fs::exists(folder_ / "QuantitativeResults.dat"));
    EXPECT_EQ(w->run()->description().referenceDatabase[0], fixture_.description.referenceDatabase[0]);
    EXPECT_EQ(fits_, 0);
    // With mDataSet at 4 the command returns before it even asks for confirmation, so no answer is
    // queued for it.
    w->mDataSet = 4;
    const std::size_t asked = prompter_->asked().size();
    w->mnuRerunMRPs_Click();
    EXPECT_EQ(prompter_->asked().size(), asked);
}

}  // namespace
