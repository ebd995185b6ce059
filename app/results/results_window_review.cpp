// The results windows' review of the sample shown (its nearest known phase, crystallinity and
// mixture mark, written back into the sample database at the record it was read from), the
// lists of non-crystalline samples and possible mixtures, and the list of the most
// representative patterns a 3-D view marks, with the database the reruns build from them.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/results/core/choosers.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/mrp_listing.h"
#include "app/results/result_view_calls_library.h"
#include "app/results/results_window_base.h"
#include "app/results/review_dialogs.h"
#include "app/runs/amorphous_check.h"
#include "pattern/archive_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrystLabel =
    "To override the program assignation, mark this pattern as either Crystalline or Non-crystalline:";
constexpr const char* kNearPhaseFailure = "Sorry, an error occurred. Unable to display the selected pattern.";
constexpr const char* kOverrideFailure = "Sorry, an error occurred. Unable to complete request.";
constexpr const char* kMrpFailure = "Sorry, an error occurred. Unable to retrieve the MRP list.";

// Thrown by WriteBack and caught by the command handlers' catch (...), which show their own
// message; the text "write" is not shown to the user.
struct WriteFailed : std::runtime_error {
    WriteFailed() : std::runtime_error("write") {}
};

// Reads a numeric item as a whole number and throws when the item is missing, so the caller's
// catch reports it. lround rounds halves away from zero: 2.5 becomes 3 and -0.5 becomes -1.
std::int16_t IntegerItem(const Pattern& p, std::string_view name) {
    if (!p.exists(name)) throw std::runtime_error("no item");
    return static_cast<std::int16_t>(std::lround(ToSingle(p.item(name))));
}

// The record back at its own place, then to the file: both checked, so a database opened for
// reading only fails here. Names are not looked up: two records may carry one name.
void WriteBack(DataArchive& db, std::int32_t record, Pattern& p) {
    // Records are numbered from 1 to count(); the range is tested before the update because the
    // record number alone decides which record is overwritten.
    if (record < 1 || record > db.count() || db.ReadOnly()) throw WriteFailed();
    if (UpdatePatternAt(db, record, p) != 0) throw WriteFailed();
    p.SetClean();
    if (Archive_Flush(db.GetHandle()) != 0) throw WriteFailed();
}

}  // namespace

// One path for the whole process, not one per window: the static is created empty at the first
// call and then shared by each caller through the reference. listMRPs sets it.
std::string& ResultsWindowBase::MrpDatabasePath() {
    static std::string path;
    return path;
}

void ResultsWindowBase::RewireMenu(const char* name, const std::function<void()>& handler) {
    QAction* action = Menu(name);
    if (!action) return;
    // Drops whatever this window had connected to the action's triggered signal, lambdas included,
    // so rewiring replaces the earlier handler. Without it one click would run both the old and
    // the new one, and calling this twice would run the new one twice.
    disconnect(action, &QAction::triggered, this, nullptr);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
}

void ResultsWindowBase::WireReviewCommands() {
    // The multi-set window's menus name two of the items otherwise.
    const std::pair<const char*, void (ResultsWindowBase::*)()> commands[] = {
        {"mnuEditNearPhase", &ResultsWindowBase::mnuEditNearPhase_Click},
        {"mnuOverrideCryst", &ResultsWindowBase::mnuOverrideCryst_Click},
        {"mnuOverrideCrystallinity", &ResultsWindowBase::mnuOverrideCryst_Click},
        {"mnuOverrideMixture", &ResultsWindowBase::mnuOverrideMixture_Click},
        {"mnuListBadPats", &ResultsWindowBase::mnuListBadPats_Click},
        {"mnuListAmorphous", &ResultsWindowBase::mnuListBadPats_Click},
        {"mnuListMixtures", &ResultsWindowBase::mnuListMixtures_Click},
        {"mnuListMRPs", &ResultsWindowBase::mnuListMRPs_Click},
    };
    // h is a copy of the member pointer, as the table is a local that no longer exists when a
    // command fires. Names the window's menu lacks are passed over by RewireMenu.
    for (const auto& [name, handler] : commands) RewireMenu(name, [this, h = handler] { (this->*h)(); });
}

// ---------------------------------------------------------------- the sample shown

void ResultsWindowBase::mnuEditNearPhase_Click() {
    if (!HaveKnownPhases() || !mCurrentPattern) return;
    Pattern& p = *mCurrentPattern;
    DataArchive& phases = ReferenceDatabase();
    try {
        const std::int16_t old = IntegerItem(p, "nearestKnownPhase");
        // Only a positive value is a phase number. mnuOverrideMixture_Click writes 0 or -1 into
        // the same item, and a sample marked that way ends here without a dialog.
        if (old <= 0) return;
        frmNearestPhase dialog;
        dialog.setDataSources(p, phases, old);
        dialog.Show();
        if (dialog.doneCancel) return;
        const std::int16_t chosen = dialog.result;
        p.item("nearestKnownPhase", Variant::I2(chosen));
        QLabel* shown = frmPatInfo->findChild<QLabel*>("lblMostSimilar");
        QAction* edit = Menu("mnuEditNearPhase");
        if (chosen == 0) {
            // Kept in the pattern shown only.
            if (shown) shown->setText("None.");
            if (edit) edit->setEnabled(false);
            return;
        }
        if (shown) shown->setText(QString::fromStdString(phases.itemName(chosen)));
        if (edit) edit->setEnabled(true);
        // Writing comes before the log entry: if WriteBack throws, control goes to the catch and
        // the log gets no line for the change.
        WriteBack(SampleDatabase(), mCurrentRecord, p);
        const std::string now = RegionalDateTimeText(std::time(nullptr));
        AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt",
                       {"", "User-modified the nearest known phase for a pattern at " + now,
                        "Pattern " + p.fileName() + " (" + p.ChemicalName() + ")",
                        "was changed from " + phases.itemName(old) + " to " + phases.itemName(chosen), ""});
    } catch (...) {
        MsgBox(kNearPhaseFailure);
    }
}

void ResultsWindowBase::mnuOverrideCryst_Click() {
    frmZTcrystOverride chooser;
    chooser.Label1 = kCrystLabel;
    chooser.Show();
    if (chooser.doneCancel) return;
    if (!mCurrentPattern) mCurrentPattern = std::make_unique<Pattern>();
    try {
        mCurrentPattern->item("crystalline", Variant::I2(chooser.result ? 1 : 0));
        WriteBack(SampleDatabase(), mCurrentRecord, *mCurrentPattern);
    } catch (...) {
        MsgBox(kOverrideFailure);
    }
}

void ResultsWindowBase::mnuOverrideMixture_Click() {
    frmZTcrystOverride chooser;
    chooser.cmdCryst = "Mixture";
    chooser.cmdNonCryst = "Single Phase";
    chooser.Label1 = "Mark the selected pattern as a mixture or a single phase:";
    chooser.Show();
    if (chooser.doneCancel) return;
    if (!mCurrentPattern) mCurrentPattern = std::make_unique<Pattern>();
    try {
        // The mark shares the item with the phase number: 0 for a true answer, -1 for a false one.
        // Either replaces a phase number stored there before, so mnuEditNearPhase_Click no longer
        // opens its dialog for this sample.
        mCurrentPattern->item("nearestKnownPhase", Variant::I2(chooser.result ? 0 : -1));
        WriteBack(SampleDatabase(), mCurrentRecord, *mCurrentPattern);
    } catch (...) {
        MsgBox(kOverrideFailure);
    }
}

// ---------------------------------------------------------------- the lists

void ResultsWindowBase::mnuListBadPats_Click() {
    try {
        frmZTamorphList list;
        list.setDataSources(SampleDatabase(), 1);
        list.Show();
    } catch (...) {
    }
}

void ResultsWindowBase::mnuListMixtures_Click() {
    if (!HaveKnownPhases()) return;
    try {
        frmZTExamineMixtures& dialog = ExamineMixturesDialog();
        dialog.setDataSources(SampleDatabase(), 1, ReferenceDatabase(), fileloc_trov);
        // The data sources are set before this test, so the dialog object holds them even when a
        // report or a quiet run keeps its window closed.
        if (mMixtureListForReport || mQuietMode) return;
        dialog.Show();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- the MRPs

void ResultsWindowBase::mnuListMRPs_Click() {
    std::int32_t view = 0;
    // The first open view wins, in the order 3-D, 6-D, 2-D: with handles 0, 7 and 9 the marks are
    // taken from 7.
    for (const std::int32_t h : {m3DPlotWindow, m6DPlotWindow, m2DPlotWindow})
        if (view == 0) view = h;
    if (view != 0) listMRPs(view, false);
}

// Lists the patterns marked in a view and, when asked, builds a database of them. Returns 0 when
// there is no view or no mark, and also for an empty listing when no database is wanted; 1 on
// success; -1 after a failure, which has already been reported by a message box.
std::int16_t ResultsWindowBase::listMRPs(std::int32_t view, bool makeDatabase) {
    if (view == 0) return 0;
    try {
        const std::vector<std::int32_t> numbers = ViewMarks(view, mrpReader);
        if (numbers.empty()) return 0;
        // Only the records listed are read for their names; others are skipped, or end the
        // listing where the window says so.
        DataArchive& samples = SampleDatabase();
        const std::int32_t records = samples.count();
        // One slot per record, filled just for the marked ones: record 7 has its name at index 6.
        // A negative count would turn into a huge size, hence the max.
        std::vector<std::string> labels(static_cast<std::size_t>(std::max(records, 0)));
        std::vector<std::int32_t> held;
        for (const std::int32_t r : numbers) {
            if (r < 1 || r > records) {
                if (reviewRules.mrpUnknownRecordFails) throw std::runtime_error("no such record");
                continue;
            }
            const auto p = samples.GetPattern(r);
            if (!p) throw std::runtime_error("no pattern");
            labels[static_cast<std::size_t>(r - 1)] = GetFileNamePart(p->fileName());
            // held keeps the records that were really read, in the order of the marks; the
            // database is built from it, whereas the listing below receives the full list of
            // numbers.
            held.push_back(r);
        }
        MrpListingTexts texts;
        texts.messageHead = "The index numbers of the MRPs ";
        texts.logHead = "The Most Representative Pattern for each cluster ";
        texts.nameFirst = reviewRules.mrpNameFirst;
        // The wording follows the tab shown, not the view that answered.
        const bool fromMMDS = TabStrip1 && TabStrip1->currentIndex() == 2;
        const MrpListing listing = ListMostRepresentativeMembers(numbers, labels, fromMMDS, texts);
        if (!listing.lines.empty()) {
            // Building the database suppresses the message box only; the log lines are written
            // either way.
            if (!makeDatabase) MsgBox(listing.message);
            AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", listing.logLines);
        }
        if (!makeDatabase) return listing.lines.empty() ? 0 : 1;
        const std::string path = (fs::path(fileloc_trov) / "mrpDatabase.par").string();
        DataArchive mrps;
        if (mrps.NewFile(path) != 0) throw std::runtime_error("no database");
        for (const std::int32_t r : held) {
            const auto p = samples.GetPattern(r);
            if (!p || mrps.AddPattern(*p, GetFileNamePart(p->fileName())) != 0) throw std::runtime_error("not added");
        }
        mrps.Flush();
        // Set last: a failure while creating or filling the file throws before this, and the path
        // then keeps its earlier value.
        MrpDatabasePath() = mrps.fileName();
        return 1;
    } catch (...) {
        MsgBox(kMrpFailure);
        return -1;
    }
}

}  // namespace trov::app
