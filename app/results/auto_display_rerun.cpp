// The automatic-run results window's re-clustering, its re-runs of the analysis on part of the
// run and the results archive. The re-clustering and the archive are the results-window
// base's; the partial databases are made in app/results/core.
#include <QAction>
#include <QApplication>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/cluster_program.h"
#include "app/core/data_archive.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/results/auto_display.h"
#include "app/results/core/choosers.h"
#include "app/results/core/partial_rerun.h"
#include "app/results/core/selection_rerun.h"
#include "app/results/handler_step.h"
#include "app/runs/auto_run.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/relaunchers.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMrpQuestion =
    "Are you sure?\nThis option will rerun the entire analysis using the Most Representative Pattern from each "
    "cluster as a pseudo-known phase.\nOutput will be saved in a subdirectory of the current output folder.";

// What the two re-runs on part of the run differ in.
struct PartRerun {
    // Shown in the chooser between "Are you sure?" and the note about the default folder.
    const char* description;
    // Appended straight to fileloc_trov, so that path has to end in a separator already.
    const char* subfolder;
    const char* database;
    bool selection;         // the selected samples; else the crystalline ones
    std::int32_t minimum;   // fewer records end the command
    const char* logLine;
};

// A single crystalline pattern is enough here. Unlike the selection, having too few ends the
// command without a message.
const PartRerun kNoAmorph{"The entire analysis will be re-run excluding all patterns flagged as non-crystalline.",
                          "Rerun_noAmorph", "NoAmorph.par", false, 1,
                          "Re-running analysis excluding all patterns marked as non-crystalline."};
const PartRerun kSelection{"The entire analysis will be re-run using only patterns currently selected in the display.",
                           "Rerun_SelectedSamples", "SelectedSamples.par", true, 4,
                           "Re-running analysis using only patterns currently selected."};

}  // namespace

// Menu items that are not found are skipped. Each connection captures its own copy of the handler,
// because the local array is gone when the action fires.
void AutoDisplay::WireRerunCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuRerunSelection", [this] { mnuRerunSelection_Click(); }},
        {"mnuRerunNoAmorph", [this] { mnuRerunNoAmorph_Click(); }},
        {"mnuRerunMRPs", [this] { mnuRerunMRPs_Click(); }},
    };
    for (const auto& [name, handler] : commands)
        if (QAction* action = Menu(name)) connect(action, &QAction::triggered, this, [handler] { handler(); });
}

void AutoDisplay::UpdateRerunMenus(int tab) {
    for (const char* name : {"mnuRerunMRPs", "mnuListMRPs"})
        if (QAction* mrps = Menu(name)) mrps->setEnabled(tab == 3 || tab == 4);
    // The cluster lists need the dendrogram's groups: its tab, or a listing already made.
    for (const char* name : {"mnuListClusters", "mnuExportClusters"})
        if (QAction* clusters = Menu(name)) clusters->setEnabled(tab == 2 || mClusterListing.size() >= 2);
}

// The run is looked up once and then kept in mRun. While the lookup gives null it is tried again
// on the next call, and callers have to cope with a null result.
std::shared_ptr<ResultsRun> AutoDisplay::ShownRun() {
    if (!mRun) mRun = KeptRun(*this);
    return mRun;
}

// ---------------------------------------------------------------- re-clustering

ReclusterRequest AutoDisplay::ReclusterRequestOfRun() {
    const Settings& p = Prefs();
    ReclusterRequest r;
    r.folder = fs::path(fileloc_trov);
    r.numObjects = mNumberOfDataFiles;
    r.clusterType = p.ClusterType;
    // The type setting doubles as the method while it lies in 1 to 7, and anything else falls back
    // to 7: 3 stays 3, 0 becomes 7. clusterType above keeps the raw setting.
    r.clusterMethod = p.ClusterType >= 1 && p.ClusterType <= 7 ? p.ClusterType : 7;
    r.silhouetteLow = p.ZTsilCutoffLow;
    r.silhouetteHigh = p.ZTsilCutoffHigh;
    // The run's own data type decides the program, not the main window's of a later run.
    const std::shared_ptr<ResultsRun> run = ShownRun();
    // The main window's data type is consulted only when no run is kept. The answer also picks the
    // form, the program and the result file read below, so these have to stay in step.
    const bool numeric =
        run ? run->description().sourceKind[0] == "NUMERIC" : MDIMainValues().ZT_DataType == "NUMERIC";
    r.form = numeric ? ControlForm::Fragment : ControlForm::Pattern;
    r.program = numeric ? kFragmentClusterProgram : kPatternClusterProgram;
    // The request states the opposite of the setting: 0 turns into 1, any other value into 0.
    r.noProcrustes = p.ZTuseProcrustes == 0 ? 1 : 0;
    r.noProcrustesScaling = p.ZTuseProcrustesScaling == 0 ? 1 : 0;
    // This folder's last cluster count, not that of the last clustering anywhere.
    const auto last = ReadClusteringResultFile(r.folder, numeric ? "NUMERIC" : "PXRD");
    // 0 stands for no result read from this folder.
    r.lastClusterCount = last ? last->clusters : 0;
    return r;
}

void AutoDisplay::mnuRedoClustering_Click() {
    Record("mnuRedoClustering_Click");
    ReclusterRequest request = ReclusterRequestOfRun();
    // The first callback takes over the outcome and the second tears down the views;
    // RedoClustering decides when each runs.
    RedoClustering(request, true, [this](const ReclusterOutcome& outcome, bool quiet) {
        // A cut level outside 0 to 1, or none read back, draws the tree uncut.
        const float cut = outcome.result ? outcome.result->cutLevel : 0.0f;
        // A level of 0.35 is kept, while 1.2 or -1 gives 0. A NaN fails both comparisons and gives
        // 0 too.
        mCutLevel = cut >= 0.0f && cut <= 1.0f ? cut : 0.0f;
        if (outcome.result) CurrentClusterRunValues().clusterViewHint = static_cast<std::int16_t>(outcome.result->viewIndicator);
        mListGroupsPending = true;
        QApplication::processEvents();
        // The windows of the old clusters close before the index files are rewritten and the first
        // pattern is drawn again.
        Step([this] { CloseResultWindows(); });
        mNewClusterResults = true;
        Step([this] { WriteClusterIndexFiles(); });
        Step([this] { showFirstPattern(); });
        // A quiet re-clustering leaves out the tab refresh and the dendrogram file update.
        if (!quiet) {
            Step([this] { TabStrip1_Click(); });
            Step([this] { UpdateDendrogramFiles(true); });
        }
    }, [this] { TearDownViews(); });
}

// ---------------------------------------------------------------- re-runs

void AutoDisplay::mnuRerunMRPs_Click() {
    if (MsgBox(kMrpQuestion, MsgStyle::OKCancel) != MsgAnswer::OK) return;
    std::int32_t view = 0;
    // The first plot window with a nonzero handle wins, in the order 3-D, 6-D, 2-D. With none open
    // the command ends silently.
    for (const std::int32_t h : {m3DPlotWindow, m6DPlotWindow, m2DPlotWindow})
        if (view == 0) view = h;
    if (view == 0) return;
    // With true as its second argument this call also prepares and starts the re-run, and it
    // reports its own failures, so the result is not needed here.
    listMostRepresentativePatterns(view, true);
}

void AutoDisplay::mnuRerunNoAmorph_Click() { RerunOnPart(false); }

void AutoDisplay::mnuRerunSelection_Click() { RerunOnPart(true); }

// Runs both re-runs in the same order: ask for the target folder, copy the kept records into a new
// database, point the next run's inputs and output at them, then start it. Leaving before the
// locations are set keeps the current run's settings.
void AutoDisplay::RerunOnPart(bool selection) {
    const PartRerun& how = selection ? kSelection : kNoAmorph;
    // Said before anything is asked: too few picked is no re-run at all.
    if (selection && KeptCount(mPatternSelected, mNumberOfDataFiles) < kFewestRerunPatterns) {
        MsgBox(kTooFewSelectedMessage);
        return;
    }
    frmZTcrystOverride chooser;
    chooser.Label1 = std::string("Are you sure?\n") + how.description +
                     "\nBy default, the output files from this will be stored in a subdirectory of the current "
                     "output folder.";
    chooser.cmdCryst = "Use Default";
    chooser.cmdNonCryst = "Change Folder";
    chooser.Show();
    // Has to be tested before result, which means nothing after a cancel.
    if (chooser.doneCancel) return;
    std::string target;
    // True is the first button, captioned "Use Default" above; false is "Change Folder".
    if (chooser.result) {
        target = fileloc_trov + how.subfolder;
    } else {
        FolderRequest request;
        request.title = "Select a folder location:";
        request.initialFolder = fileloc_trov;
        const std::optional<std::string> chosen = CurrentPrompter().Folder(request);
        // The empty text is refused here, which also makes the back() call below valid.
        if (!chosen || chosen->empty()) return;
        target = *chosen;
        if (target.back() != '/') target += '/';
        // However it is spelt: the re-run would overwrite this run's files.
        if (SameFolder(target, fileloc_trov)) {
            MsgBox("Sorry, the current output folder cannot be selected.\nPlease select a different location.");
            return;
        }
    }
    try {
        const fs::path folder(target);
        // create_directories gives false for a folder that already exists, so is_directory tells
        // that case from a failure. The selection needs its folder this early because its database
        // is written into it.
        if (selection && !fs::create_directories(folder) && !fs::is_directory(folder))
            throw std::runtime_error("the folder was not made");
        DataArchive& samples = SampleDatabase();
        const std::int32_t n = mNumberOfDataFiles;
        std::vector<std::int16_t> keep;
        if (selection) {
            // Records count from 1, so the flags have one extra element and index 0 stays unused.
            keep.assign(static_cast<std::size_t>(n) + 1, 0);
            // Stops at the shorter of the record count and the selection list. Records beyond the
            // list keep their 0 and are left out, as is any mark other than 1.
            for (std::int32_t i = 1; i <= n && static_cast<std::size_t>(i) < mPatternSelected.size(); ++i)
                keep[static_cast<std::size_t>(i)] = mPatternSelected[static_cast<std::size_t>(i)] == 1 ? 1 : 0;
        } else {
            // A pattern without the item is not known to be crystalline.
            keep = CrystallineFlags(samples, n, 0);
        }
        // The crystalline database goes into the current output folder, not into the re-run's own.
        const fs::path databaseFolder = selection ? folder : fs::path(fileloc_trov);
        const CopyResult copied =
            CopyKeptRecords(samples.fileName(), {}, databaseFolder, how.database, keep, n, how.minimum);
        if (copied.status == CopyStatus::Failed) throw std::runtime_error("the database was not made");
        // Too few records is an ordinary ending, not an error, so it returns instead of throwing
        // to the failure message.
        if (copied.status == CopyStatus::TooFew) {
            if (selection) MsgBox(kTooFewSelectedMessage);
            return;
        }
        // Made only after the copy has succeeded, so a run with too few crystalline patterns
        // leaves no empty subfolder behind.
        if (!selection && !fs::create_directories(folder) && !fs::is_directory(folder))
            throw std::runtime_error("the folder was not made");
        // The two lines below go to the log in the current output folder, and the second tells
        // where the new output is.
        SetRunLogFile(RunLogFileIn(fileloc_trov));
        WriteReportLine(true, false, how.logLine, false, 0);
        WriteReportLine(true, false, "Output saved in " + target, false, 0);
        if (selection) {
            samples.CloseArchive();
            mCurrentPattern.reset();
        }
        // The inputs of the next run change only now, so a failed re-run leaves them.
        SetRunDataLocation(copied.database);
        // "<None>" is passed when the run has no known phases or their archive is not there.
        SetRunReferenceLocation(mHaveKnownPhases && mPhaseArchive ? mPhaseArchive->fileName() : std::string("<None>"));
        SetRunOutputFolder(target);
        // A rerunStart that is set takes the place of the usual start.
        if (rerunStart) rerunStart();
        else RerunAutoMode();
    } catch (...) {
        // Exceptions from the file system calls and the throws above all end in this one message.
        MsgBox(kRerunFailedMessage);
    }
}

// ---------------------------------------------------------------- the archive

void AutoDisplay::mnuSaveAs_Click() { SaveResultsArchive(); }

void AutoDisplay::SaveResultsArchive() {
    Record("SaveResultsArchive");
    const std::shared_ptr<ResultsRun> run = ShownRun();
    // Falls back to fileloc_trov when no run is kept or the run names no output folder.
    const std::string folder = run && !run->outputFolder().empty() ? run->outputFolder().string() : fileloc_trov;
    SaveResultsArchiveOf(folder);
}

}  // namespace trov::app
