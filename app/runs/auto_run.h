#pragma once
// The automatic run of one data folder or database: the blackboard the set-ups, the stages
// and the automatic-run window's buttons share (AutoRun), the window as the run uses it
// (AutoRunWindow), the stages it calls (AutoRunStages) and what it needs of the rest of the
// program (AutoRunHost: the main window and the results windows). The Qt window AutoDB runs
// FormLoad inside its loading; tests run it on a recording window.
//
//   AutoRun run(window, host, stages);
//   FormLoad(run);   // set-up of the main window's mode, then mainAutomaticFunction

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/runs/dataset_mixtures.h"
#include "app/runs/run_clock.h"

namespace trov::app {

// Program-wide values of automatic runs. The three locations and the unattended start are the
// shell's relaunch values (Program().LastAutoRunFolders 0 to 2, RerunAnalysis / UnattendedRun),
// so that a relauncher reaches the run by setting them.
struct AutoRunGlobals {
    std::string viewedResultsFile;  // results file of an earlier run chosen for viewing
    std::string currentRunType;     // run type of the current run
    std::int32_t filesPerRun = 0;
    // The match range of a file run; -999 at both ends when off.
    bool matchWithinRange = false;
    float matchRangeFrom = -999;
    float matchRangeTo = -999;
};
AutoRunGlobals& AutoRunValues();

std::string runReferenceLocation();
void SetRunReferenceLocation(const std::string& location);
std::string runDataLocation();
void SetRunDataLocation(const std::string& location);
std::string runOutputFolder();
// Sets the report folder of the logs as well.
void SetRunOutputFolder(const std::string& folder);
bool unattendedStart();

// The automatic-run window as the set-ups and the stages use it. Controls are named as the
// window names them ("lblStatus", "cmdMatchNow", ...).
class AutoRunWindow {
public:
    virtual ~AutoRunWindow();
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetText(const std::string& control, const std::string& text) = 0;
    virtual std::string Text(const std::string& control) const = 0;
    virtual void SetToolTip(const std::string& control, const std::string& tip) = 0;
    virtual void SetVisible(const std::string& control, bool visible) = 0;
    virtual void SetEnabled(const std::string& control, bool enabled) = 0;
    virtual void SetProgressRange(std::int32_t minimum, std::int32_t maximum) = 0;
    // grdPats, Graph1, Graph2 and their captions together.
    virtual void ShowPatternViews(bool visible) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    // Pending window events are processed once.
    virtual void Yield() = 0;
    // The window itself shown or hidden.
    virtual void ShowWindow(bool visible) = 0;
    // The import's views: the newest pattern (Graph1), the chosen one (Graph2), the pattern
    // grid and the progress bar's value. A window without them shows nothing.
    virtual void ShowLatestPattern(Pattern& pattern);
    virtual void ShowSelectedPattern(Pattern& pattern);
    virtual void SetupPatternGrid();
    virtual void AddPatternRow(std::int32_t index, const std::string& fileName);
    virtual std::int32_t PatternRowCount() const;
    virtual void SetProgressValue(std::int32_t value);
};

// A window without a screen that keeps what it was told.
class RecordingAutoRunWindow : public AutoRunWindow {
public:
    struct ControlState {
        std::string text;
        std::string toolTip;
        bool visible = true;
        bool enabled = true;
    };
    void SetCaption(const std::string& caption) override { this->caption = caption; }
    void SetText(const std::string& control, const std::string& text) override;
    std::string Text(const std::string& control) const override;
    void SetToolTip(const std::string& control, const std::string& tip) override { controls[control].toolTip = tip; }
    void SetVisible(const std::string& control, bool visible) override { controls[control].visible = visible; }
    void SetEnabled(const std::string& control, bool enabled) override { controls[control].enabled = enabled; }
    void SetProgressRange(std::int32_t minimum, std::int32_t maximum) override;
    void ShowPatternViews(bool visible) override { patternViewsVisible = visible; }
    void SetBusyPointer(bool busy) override { this->busy = busy; }
    void Yield() override { ++yields; }
    void ShowWindow(bool visible) override;
    void ShowLatestPattern(Pattern& pattern) override { latestShown.push_back(pattern.fileName()); }
    void ShowSelectedPattern(Pattern& pattern) override { selectedShown.push_back(pattern.fileName()); }
    void SetupPatternGrid() override;
    void AddPatternRow(std::int32_t index, const std::string& fileName) override;
    std::int32_t PatternRowCount() const override { return static_cast<std::int32_t>(patternRows.size()); }
    void SetProgressValue(std::int32_t value) override { progressValue = value; }

    std::string caption;
    std::map<std::string, ControlState> controls;
    std::vector<std::string> statuses;  // lblStatus texts in order
    std::int32_t progressMinimum = 0;
    std::int32_t progressMaximum = 100;
    bool patternViewsVisible = true;
    bool busy = false;
    bool visible = false;
    int yields = 0;
    std::vector<bool> shown;  // ShowWindow calls in order
    std::vector<std::string> latestShown, selectedShown;  // file names drawn in Graph1, Graph2
    int gridSetups = 0;
    std::vector<std::string> patternRows;  // "index<TAB>file name"
    std::int32_t progressValue = 0;
};

class AutoRun;

// The arguments every results window receives.
struct AutoRunResults {
    std::shared_ptr<DataArchive> db;
    std::shared_ptr<DataArchive> phaseDB;
    std::string outputFolder;
    std::string dataFolder;
    float cutLevel = 0;
    std::string runType;
    bool allowShift = false;
    std::int16_t amorphousCount = 0;
    // The output folder is the private one the set-up made: the window that keeps the run
    // removes it when it lets the run go.
    bool outputFolderMadeByProgram = false;
};

// What the run needs outside app/runs.
class AutoRunHost {
public:
    virtual ~AutoRunHost();
    virtual bool MainWindowVisible() const = 0;
    virtual void ShowMainWindow() = 0;
    // The options dialog (MDIMain.itmOptions_Click); returns when it is closed.
    virtual void ShowOptions() = 0;
    // The results windows, each filled through its setDataSources and shown.
    virtual void ShowBasicDisplay(const AutoRunResults& results) = 0;
    virtual void ShowDbDisplay2(const AutoRunResults& results) = 0;
    virtual void ShowQDisplay(const AutoRunResults& results) = 0;
    virtual void ShowAutoDisplay(const AutoRunResults& results) = 0;
};

// A host that records the hand-overs, for tests and callers without windows.
class RecordingAutoRunHost : public AutoRunHost {
public:
    bool MainWindowVisible() const override { return mainWindowVisible; }
    void ShowMainWindow() override;
    void ShowOptions() override;
    void ShowBasicDisplay(const AutoRunResults& results) override { Record("BasicDisplay", results); }
    void ShowDbDisplay2(const AutoRunResults& results) override { Record("dbDisplay2", results); }
    void ShowQDisplay(const AutoRunResults& results) override { Record("frmQdisplay", results); }
    void ShowAutoDisplay(const AutoRunResults& results) override { Record("AutoDisplay", results); }

    bool mainWindowVisible = true;
    int optionsShown = 0;
    std::vector<std::string> windows;  // the results windows asked for, in order
    std::vector<AutoRunResults> handedOver;

private:
    void Record(const char* window, const AutoRunResults& results);
};

// The stages of the pipeline and the set-ups built elsewhere. Each gives 0 for success; the
// import gives 3 when the user ended the run. The program's stages are AutoRunPipelineStages
// (auto_stages.h); the set-ups are the same for every kind of stages.
class AutoRunStages {
public:
    virtual ~AutoRunStages();
    // `result` is 1 when known phases were imported into `runDatabase` (null: only phaseDB).
    virtual std::int16_t importKnownPhases(AutoRun& run, const std::string& location, DataArchive* runDatabase,
                                           std::int16_t& result) = 0;
    virtual std::int16_t importNewDataFiles(AutoRun& run) = 0;
    virtual std::int16_t examineImportedData(AutoRun& run) = 0;
    virtual std::int16_t quantifyPossibleMixtures(AutoRun& run) = 0;
    virtual std::int16_t matchAutomatically(AutoRun& run) = 0;
    virtual std::int16_t runClusterAnalysis(AutoRun& run) = 0;
    virtual std::int16_t writePieData(AutoRun& run) = 0;
    // PrepareFragmentRun of a numeric matrix run: 0 prepared; anything else failed.
    virtual std::int16_t prepareFragmentRun(AutoRun& run, const std::string& dataFile, const std::string& outputFolder) = 0;
    virtual void setupFileRun(AutoRun& run);
    virtual void setupQualityControlRun(AutoRun& run);
    virtual void setupFilesDBRun(AutoRun& run);

    // The stages run so far, in order.
    std::vector<std::string> calls;
};

// The blackboard of one automatic run and the parts it runs with.
class AutoRun {
public:
    AutoRun(AutoRunWindow& window, AutoRunHost& host, AutoRunStages& stages, const Clock& clock = SystemClock());

    AutoRunWindow& window;
    AutoRunHost& host;
    AutoRunStages& stages;
    const Clock& clock;

    std::string fileloc_frames;
    std::string fileloc_control;
    std::string fileloc_trov;
    std::string fileloc_knownphaseDB;
    std::string datestamp;
    std::string autoDBpath;
    std::string knownPhaseDB;
    std::string AutoMode;
    float cut_level = 0;
    std::int16_t TotalFiles = 0;
    std::int32_t fileCounter = 0;
    bool domatch = false;
    bool haveKnownPhases = false;
    bool gotoTimer = false;
    bool manualCancelRun = false;
    bool cancelRun = false;
    // The numeric options of the set-up chose raw numeric data: the data file is a table,
    // whatever its name holds.
    bool rawDataChosen = false;
    // autoQuantResults, autoQuantErrors and fractionCount of the latest quantification, which
    // the pie step reads.
    MixtureArrays quant;
    // The output folder is a private folder the set-up made ("ptrov_").
    bool outputFolderMadeByProgram = false;
    // The set-up is asking its questions (Run On... and the dialogs after it): no run has started.
    bool settingUp = false;
    std::int16_t currentFilesToLoad = 0;
    float currentTimeOut = 0;
    bool currentSmooth = false;
    bool currentBGsub = false;
    bool currentShift = false;
    bool currentAmorph = false;

    // Shared with the results window, which keeps them open after the run's window is gone.
    std::shared_ptr<DataArchive> db = std::make_shared<DataArchive>();
    std::shared_ptr<DataArchive> phaseDB = std::make_shared<DataArchive>();
    std::string nearestPhaseText;
    std::int16_t amorphousCount = 0;

    // Set once the pipeline has ended (results shown, failure reported, cancelled or refused):
    // the window may unload.
    bool finished = false;
    // The cluster program the run is waiting for (empty when none): a user who ends the run
    // stops it.
    std::string clusterProgram;
    // What the set-up leaves until the run has its last answer and starts (an earlier run's
    // output in the folder goes then, never on a cancel); false when it could not be done.
    std::function<bool()> onStart;
};

// Form_Load: the caption, the set-up of MDIMain.mode, then the pipeline unless cancelled.
void FormLoad(AutoRun& run);
// The run itself; ends with the window hidden and `finished` set.
void mainAutomaticFunction(AutoRun& run);
void createRunDatabase(AutoRun& run, const std::string& outputFolder, const std::string& knownPhaseLocation,
                       bool& haveKnownPhases, std::int16_t& status);
void archiveRunResults(AutoRun& run);
// Locations of 50 characters or more show their first 10 and last 40, the whole as tool tip.
void TidyFileLocationInfo(AutoRun& run);
std::string ShortenedLocation(const std::string& location);
// Removes the report pieces and dendrogram edits of an earlier run in the output folder.
void tidyReportFiles(AutoRun& run);
// "Run 12-13-2026.par": the run database's name on that day.
std::string RunDatabaseName(std::time_t when);

// The set-ups (those that ask: auto_run_setups.h).
void setupKnownPhaseRun(AutoRun& run);
void AutoSetup_Display_only(AutoRun& run);
// Run mode "Auto_ArchiveView": the archive the run driver unpacked (CurrentRunDriverValues()'s
// autoRunDatabase and reportFolder) is viewed; nothing is asked.
void TakeArchiveView(AutoRun& run);
// What the set-ups share: a folder of the options dialog (its full path), the whole number at
// the start of a text, the options' processing switches with ZTTimeOut, and the sample
// database opened as a copy in the output folder.
std::string OptionsFolder(const char* label);
bool WholeNumber(const std::string& text, long& value);
void ReadProcessingSwitches(AutoRun& run);
void OpenSampleCopy(AutoRun& run, const std::string& source);

// The window's buttons and keys; each asks first.
void cmdMatchNow_Click(AutoRun& run);
void CmdPrefs_Click(AutoRun& run);
void cmdQuit_Click(AutoRun& run);
// Ends the run as Exit Auto Mode does once answered Yes (its cluster program stopped, the exit
// line in the run log, the window hidden), unasked; the pipeline stops at its next stage
// without a message. A run already ended is left; one whose set-up still asks has no exit line.
void EndRunByUser(AutoRun& run);
// Stops the cluster program the run waits for, and waits until it has gone, so that nothing
// it writes (the run log) meets what the program writes next.
void StopRunningClusterProgram(AutoRun& run);
// Esc (27) and Enter (13); other keys do nothing.
void FormKeyDown(AutoRun& run, int keyCode);

}  // namespace trov::app
