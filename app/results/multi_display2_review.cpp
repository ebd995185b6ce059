// The results window's review of the sample shown (its nearest known phase, crystallinity and
// mixture mark, written back into the sample database), the lists of non-crystalline samples
// and possible mixtures, and the most representative patterns: their list and the rerun that
// takes them as the data set's known phases. The steps without windows are the data set
// run's (app/runs), with the window's own rules.
#include <QAction>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/results/core/choosers.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/mrp_listing.h"
#include "app/results/multi_display2.h"
#include "app/results/review_dialogs.h"
#include "app/runs/amorphous_check.h"
#include "app/runs/dataset_stages.h"
#include "pattern/archive_exports.h"
#include "platform/prompter.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrystLabel =
    "To override the program assignation, mark this pattern as either Crystalline or Non-crystalline:";
constexpr const char* kNearPhaseFailure = "Sorry, an error occurred. Unable to display the selected pattern.";
constexpr const char* kOverrideFailure = "Sorry, an error occurred. Unable to complete request.";
constexpr const char* kMrpFailure = "Sorry, an error occurred. Unable to retrieve the MRP list.";
constexpr const char* kRerunQuestion =
    "Are you sure? This option will replace the the current Pie Display using the Most Representative Pattern from "
    "each cluster as a pseudo-known phase.\r\nYou can revert to the standard view by selecting 'Show Pseudo Pie "
    "Display' from the Display menu.";

struct WriteFailed : std::runtime_error {
    WriteFailed() : std::runtime_error("write") {}
};

std::int16_t IntegerItem(const Pattern& p, std::string_view name) {
    if (!p.exists(name)) throw std::runtime_error("no item");
    return static_cast<std::int16_t>(std::lround(ToSingle(p.item(name))));
}

// The record back at its own place, then to the file: both checked, so a database opened for
// reading only fails here.
void WriteBack(DataArchive& db, std::int32_t record, Pattern& p) {
    if (record < 1 || record > db.count() || db.ReadOnly()) throw WriteFailed();
    if (UpdatePatternAt(db, record, p) != 0) throw WriteFailed();
    p.SetClean();
    if (Archive_Flush(db.GetHandle()) != 0) throw WriteFailed();
}

std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

}  // namespace

std::string& multiDisplay2::MrpDatabasePath() {
    static std::string path;
    return path;
}

void multiDisplay2::WireReviewCommands() {
    auto rewire = [this](const char* name, void (multiDisplay2::*handler)()) {
        QAction* action = Menu(name);
        if (!action) return;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    rewire("mnuEditNearPhase", &multiDisplay2::mnuEditNearPhase_Click);
    rewire("mnuOverrideCrystallinity", &multiDisplay2::mnuOverrideCryst_Click);
    rewire("mnuOverrideMixture", &multiDisplay2::mnuOverrideMixture_Click);
    rewire("mnuListAmorphous", &multiDisplay2::mnuListBadPats_Click);
    rewire("mnuListMixtures", &multiDisplay2::mnuListMixtures_Click);
    rewire("mnuListMRPs", &multiDisplay2::mnuListMRPs_Click);
    rewire("mnuRerunMRPs", &multiDisplay2::mnuRerunMRPs_Click);
    // Enabled like the crystallinity override; the window's loading disables it without known phases.
    if (QAction* mixture = Menu("mnuOverrideMixture")) mixture->setEnabled(true);
}

// ---------------------------------------------------------------- the sample shown

void multiDisplay2::mnuEditNearPhase_Click() {
    if (!mHaveReferenceDB) return;
    if (!mCurrentPattern) mCurrentPattern = std::make_unique<Pattern>();
    Pattern& p = *mCurrentPattern;
    try {
        const std::int16_t old = IntegerItem(p, "nearestKnownPhase");
        if (old <= 0) return;
        frmNearestPhase dialog;
        dialog.setDataSources(p, *mReferenceDB, old);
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
        if (shown) shown->setText(QString::fromStdString(mReferenceDB->itemName(chosen)));
        if (edit) edit->setEnabled(true);
        WriteBack(*mSampleDB, mCurrentRecord, p);
        const std::string now = RegionalDateTimeText(std::time(nullptr));
        AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt",
                       {"", "User-modified the nearest known phase for a pattern at " + now,
                        "Pattern " + p.fileName() + " (" + p.ChemicalName() + ")",
                        "was changed from " + mReferenceDB->itemName(old) + " to " + mReferenceDB->itemName(chosen),
                        ""});
    } catch (...) {
        MsgBox(kNearPhaseFailure);
    }
}

void multiDisplay2::mnuOverrideCryst_Click() {
    frmZTcrystOverride chooser;
    chooser.Label1 = kCrystLabel;
    chooser.Show();
    if (chooser.doneCancel) return;
    if (!mCurrentPattern) mCurrentPattern = std::make_unique<Pattern>();
    try {
        mCurrentPattern->item("crystalline", Variant::I2(chooser.result ? 1 : 0));
        WriteBack(*mSampleDB, mCurrentRecord, *mCurrentPattern);
    } catch (...) {
        MsgBox(kOverrideFailure);
    }
}

void multiDisplay2::mnuOverrideMixture_Click() {
    frmZTcrystOverride chooser;
    chooser.cmdCryst = "Mixture";
    chooser.cmdNonCryst = "Single Phase";
    chooser.Label1 = "Mark the selected pattern as a mixture or a single phase:";
    chooser.Show();
    if (chooser.doneCancel) return;
    if (!mCurrentPattern) mCurrentPattern = std::make_unique<Pattern>();
    try {
        mCurrentPattern->item("nearestKnownPhase", Variant::I2(chooser.result ? 0 : -1));
        WriteBack(*mSampleDB, mCurrentRecord, *mCurrentPattern);
    } catch (...) {
        MsgBox(kOverrideFailure);
    }
}

void multiDisplay2::mnuListBadPats_Click() {
    try {
        frmZTamorphList list;
        list.setDataSources(*mSampleDB, 1);
        list.Show();
    } catch (...) {
    }
}

void multiDisplay2::mnuListMixtures_Click() {
    if (!mHaveReferenceDB) return;
    try {
        frmZTExamineMixtures& dialog = ExamineMixturesDialog();
        dialog.setDataSources(*mSampleDB, 1, *mReferenceDB, fileloc_trov);
        if (mMixtureListForReport) return;
        dialog.Show();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- the MRPs

void multiDisplay2::mnuListMRPs_Click() {
    std::int32_t view = 0;
    for (const std::int32_t h : {m3DPlotWindow, m6DPlotWindow, m2DPlotWindow})
        if (view == 0) view = h;
    if (view != 0) listMRPs(view, false);
}

std::int16_t multiDisplay2::listMRPs(std::int32_t view, bool makeDatabase) {
    if (view == 0) return 0;
    try {
        std::vector<std::int32_t> numbers;
        if (mrpReader) {
            numbers = mrpReader(view);
        } else {
            numbers.assign(static_cast<std::size_t>(MaxPatterns()), 0);
            const std::int32_t n = GetMRPs(view, numbers.data(), static_cast<std::int32_t>(numbers.size()));
            numbers.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, MaxPatterns())));
        }
        if (numbers.empty()) return 0;
        // Only the records listed are read for their names.
        const std::int32_t records = mSampleDB->count();
        std::vector<std::string> labels(static_cast<std::size_t>(std::max(records, 0)));
        for (const std::int32_t r : numbers) {
            if (r < 1 || r > records) throw std::runtime_error("no such record");
            const auto p = mSampleDB->GetPattern(r);
            if (!p) throw std::runtime_error("no pattern");
            labels[static_cast<std::size_t>(r - 1)] = GetFileNamePart(p->fileName());
        }
        MrpListingTexts texts;
        texts.messageHead = "The index numbers of the MRPs ";
        texts.logHead = "The Most Representative Pattern for each cluster ";
        const MrpListing listing = ListMostRepresentativeMembers(numbers, labels, SelectedViewTab() == 3, texts);
        if (!makeDatabase) MsgBox(listing.message);
        AppendLogLines(fs::path(fileloc_trov) / "TROVlog.txt", listing.logLines);
        if (!makeDatabase) return 1;
        const std::string path = (fs::path(fileloc_trov) / "mrpDatabase.par").string();
        DataArchive mrps;
        if (mrps.NewFile(path) != 0) throw std::runtime_error("no database");
        for (const std::int32_t r : numbers) {
            const auto p = mSampleDB->GetPattern(r);
            if (!p || mrps.AddPattern(*p, GetFileNamePart(p->fileName())) != 0)
                throw std::runtime_error("not added");
        }
        mrps.Flush();
        MrpDatabasePath() = mrps.fileName();
        return 1;
    } catch (...) {
        MsgBox(kMrpFailure);
        return -1;
    }
}

std::int16_t multiDisplay2::matchKnownPhases(std::int16_t ds) {
    const RunDescription& run = run_->description();
    if (ds < 0 || ds > 3) return 1;
    const auto d = static_cast<std::size_t>(ds);
    return MatchKnownPhases(run.sampleDatabase[d], run.referenceDatabase[d], ds,
                            {ResultsWindowCutoff(run.dataTypeLabel[d], Prefs()), false, UserSeparator()});
}

std::int16_t multiDisplay2::checkForMixtures(const std::string& folder, const std::string& sampleDatabasePath,
                                             const std::string& knownPhaseDatabasePath) {
    MixtureRunInput input;
    input.outputFolder = WithoutTrailingSeparator(folder);
    input.sampleDatabase = sampleDatabasePath;
    input.referenceDatabase = knownPhaseDatabasePath;
    input.separator = UserSeparator();
    input.resultsWindow = true;
    input.fit = mixtureFit ? MixtureFit(mixtureFit) : LibraryMixtureFit(Prefs(), RunLogFile());
    MixtureArrays arrays;
    return CheckForMixtures(input, Prefs(), arrays);
}

void multiDisplay2::mnuRerunMRPs_Click() {
    if (mDataSet > 3 || mDataSet < 0) return;
    if (MsgBox(kRerunQuestion, MsgStyle::OKCancel) != MsgAnswer::OK) return;
    const std::int16_t ds = mDataSet;
    const auto d = static_cast<std::size_t>(ds);
    std::int32_t view = 0;
    for (const std::int32_t h : {m3DPlotWindow, m6DPlotWindow, m2DPlotWindow})
        if (view == 0) view = h;
    // A second rerun: the known phases shown are the MRP database about to be rebuilt.
    const std::string mrpFile = (fs::path(fileloc_trov) / "mrpDatabase.par").string();
    const bool holdsMrps = mHaveReferenceDB && fs::path(mReferenceDB->fileName()) == fs::path(mrpFile);
    const bool referenceWritable = !mReferenceDB->ReadOnly();
    if (holdsMrps) {
        mReferenceDB->CloseArchive();
        mReferenceDB = std::make_unique<DataArchive>();
    }
    const std::int16_t listed = listMRPs(view, true);
    if (listed != 1) {
        if (listed == 0) MsgBox(kMrpFailure);
        if (holdsMrps && mReferenceDB->OpenFile(mrpFile, referenceWritable) != 0) mHaveReferenceDB = false;
        return;
    }
    RunDescription& run = run_->description();
    run.useKnownPhases[d] = 1;
    run.knownKind[d] = "DATABASE";
    run.referenceDatabase[d] = MrpDatabasePath();
    {
        BusyScope busy(*this);
        // The steps open the set's databases themselves, writable.
        mSampleDB->CloseArchive();
        mSampleDB = std::make_unique<DataArchive>();
        mReferenceDB->CloseArchive();
        mReferenceDB = std::make_unique<DataArchive>();
        mHaveReferenceDB = false;
        mCurrentPattern.reset();
        const std::string set = std::to_string(ds + 1) + " (" + run.dataTypeName[d] + ").\r\n";
        if (matchKnownPhases(ds) != 0) {
            run.dataSetUsed[d] = 0;
            WriteReportLine(true, true, "Problems occurred when trying to compare data to MRP-based known phases for set " + set,
                            false, 0);
        }
        // The set's folder as the window reads its pies from it (the output folder of a one-set run).
        const std::string folder = ChooseDataSource(run, ds).folder;
        if (checkForMixtures(folder, run.sampleDatabase[d], run.referenceDatabase[d]) != 0) {
            run.dataSetUsed[d] = 0;
            WriteReportLine(true, true, "Problems occurred when attempting quantitative analysis for set " + set, false, 0);
        }
    }
    TearDownViews();
    bool refresh = true, reserved = false;
    setDataSources(ds, windowNumber, refresh, reserved);
    TabStrip1_Click();
}

}  // namespace trov::app
