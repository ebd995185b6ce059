#pragma once
// The multi-dataset run driver (multiDB.ZTrunMultipleData): one call carries a run from its
// set-up through loading, known phases, mixtures, match-all and clustering to its results
// window, or to the one failure end that shows the output folder's error log. It also opens
// saved runs ("results.ptrov") and results archives. The windows it opens are its host's:
// the program's host shows Qt windows, tests and trov_classify use hosts without a screen.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/runs/dataset_mixtures.h"
#include "app/runs/load_dataset.h"
#include "app/runs/run_context.h"
#include "app/runs/setup_multiple_data.h"

namespace trov::app {

class DataArchive;

// What the quality-control options dialog (qRunOptions) leaves for the driver.
struct QualityControlChoice {
    bool doneCancel = true;
    std::string dataLocation;
    std::string knownLocation;
};

// The windows and program ends that a run reaches.
class RunDriverHost {
public:
    enum class WindowState { Maximised, Normal, Hidden, Unloaded };

    virtual ~RunDriverHost();

    // The run window (multiDB) that shows the run's progress.
    virtual RunWindow& Window() = 0;
    virtual void SetWindowState(WindowState state) = 0;
    // A second call while a run is under way brings the window forward.
    virtual void BringWindowForward() {}
    // Shows the loaded set-up dialog modally; it answers through its controls and doneCancel.
    virtual void ShowSetupDialog(setupMultipleData& dialog) = 0;
    // Shows qRunOptions modally with its data location preset.
    virtual QualityControlChoice ShowQualityControlOptions(const std::string& presetDataLocation) = 0;
    // The data folder of the multi-pattern options (multiOptions.lblDataDir).
    virtual std::string OptionsDataFolder() { return {}; }
    virtual void HideMainWindow() {}
    // After an archive that shows nothing: the main window, so that the program has a window.
    virtual void ShowMainWindow() {}
    virtual void CloseWelcomeWindow() {}
    virtual void RemoveTrayIcon() {}
    // EndProgram after a control-file run without display.
    virtual void EndProgram() = 0;
    // A new multiDisplay2 given the run (setDataSources(0, 0, False, False)), shown and in front.
    virtual void OpenResultsWindow(const RunDescription& run, bool folderMadeByProgram) = 0;
    // A new frmQdisplay given setDataSources(database, outputFolder, dataLocation, False).
    virtual void OpenQualityControlWindow(DataArchive& database, const std::string& outputFolder,
                                          const std::string& dataLocation) = 0;
    // A new AutoDB in archive view (MDIMain.mode "Auto_ArchiveView", autoRunDatabase, reportFolder).
    virtual void OpenAutoRunWindow() = 0;
};

// Values of the driver window and of the program that the driver reads and sets.
struct RunDriverValues {
    // The run was started with "Control"; lives until the next run's start (a re-run keeps it).
    bool haveControlFile = false;
    // A re-run of the last run is pending: the next call starts at match-all.
    bool rerunRequested = false;
    // controlFilePath (the main window's RunControlFilePath).
    std::string controlFilePath;
    // Set when saved results are viewed.
    std::string resultsDisplayMode;
    // What the automatic-run window opens in archive view.
    std::string autoRunDatabase;
    std::string reportFolder;
    // An archive that holds only a correlation matrix runs the results in this edition.
    std::string editionName;
    // The run's output folder was made by the driver (a temporary or unpack folder).
    bool folderMadeByProgram = false;
    // The folder a control-file run writes into, given apart from the control file (trov_classify's
    // "--output"): it goes before the one the control file names. Empty: the control file's.
    std::string outputFolderGiven;
};

// How the last call ended.
enum class RunEnd {
    None,          // nothing happened (a call during a run, a cancelled dialog)
    Results,       // a results window was opened
    QualityControl,
    AutoRunWindow,
    ProgramEnd,    // a control-file run without display
    Failure,       // the failure end
};

class RunDriver {
public:
    RunDriver(RunDriverHost& host, MainWindowLink main, RunDriverValues& values,
              RunDescription& run = CurrentRunDescription(), RunValues& runValues = CurrentRunValues(),
              const Clock& clock = SystemClock());

    // ZTrunMultipleData: "Control" starts a control-file run; any other text starts the mode of
    // MDIMain.mode (in "ViewArchive" a text naming an archive is that archive).
    RunEnd ZTrunMultipleData(std::string& arg);

    bool running() const { return running_; }
    // The stages' texts of the last failure end written before the run had its own logs.
    const std::string& earlyErrors() const { return earlyErrors_; }
    // The sets of the last run whose tables or matrices were refused while the other sets ran,
    // named; empty when none was.
    const std::string& refusedSets() const { return refusedSets_; }

private:
    enum class Flow { Continue, ToResults, End, Failure };

    RunEnd Run(std::string& arg);
    Flow SetUpQualityControl();
    Flow SetUpFromDialog(bool& numbered);
    void ReadSetUp(const setupMultipleData& dialog, bool numbered);
    bool MakeOutputFolder();
    Flow Prepare(bool numbered);
    Flow CountData(std::vector<std::vector<std::string>>& lists);
    bool CheckNames(std::vector<std::vector<std::string>>& lists);
    Flow LoadAndCompare();
    Flow MatchAllAndCluster();
    RunEnd ShowResults();
    RunEnd FailureEnd();
    Flow ViewSavedResults(std::string& arg);
    Flow ViewArchive(std::string& arg);
    Flow EndArchiveView(const std::string& unpackFolder);
    void OpenSavedRun(const std::string& file);
    std::string RefusedSets(const std::array<std::int16_t, 4>& usedBefore) const;
    // The first set that takes part in the run (0-based): the others are counted against it.
    std::size_t FirstSetUsed() const;
    // Why the control file's run cannot write into its output folder: the folder holds the data of
    // one of its sets, which a later run of that folder would read the run's files with. Empty when
    // it can.
    std::string OutputFolderHoldsData() const;
    // The first set to be matched whose comparison tests cannot score a pattern 1 against
    // itself, refused with the settings to change; empty when every one can.
    std::string ComparisonTestsRefusal() const;
    // The count check's refusal when set i holds another number of samples than the first set
    // that takes part; why, when given, stands before its last line.
    bool CountsDiffer(int i, const std::string& why = {});
    std::string UnreadFilesNote(const std::vector<std::vector<std::string>>& lists) const;
    // After loading: whether files the sets lost stop the run (then it has said why).
    bool LostFilesStop(const std::array<std::vector<LeftOutFile>, 4>& leftOut,
                       const std::array<std::int16_t, 4>& counted);
    // After loading: whether a set of patterns holds too few for the cluster program (then it has
    // said how many were read).
    bool TooFewPatterns(const std::array<std::vector<LeftOutFile>, 4>& leftOut,
                        const std::array<std::int16_t, 4>& counted);
    // After loading: sets whose samples name those of another set are paired with them by name,
    // the others by place (the run log says which); false when names send samples elsewhere than
    // their places without pairing every one (then it has said which).
    bool PairRowsWithFiles();
    RunContext Context();
    // Removes the folder that held what the run wrote before it had its own.
    void DropEarlyLogs(bool resetTargets);

    RunDriverHost& host_;
    MainWindowLink main_;
    RunDriverValues& values_;
    RunDescription& run_;
    RunValues& runValues_;
    const Clock& clock_;
    bool running_ = false;
    std::string earlyLogFolder_;
    std::string earlyErrors_;
    std::string refusedSets_;
    std::string controlOutputFolder_;
    bool controlFilePresent_ = false;
    // The user chose to go on when told that the names of the folder sets differ at some place:
    // they stay paired by their places.
    bool placesChosen_ = false;
    // How a set-up path that ends the call ended.
    RunEnd endKind_ = RunEnd::None;
    // The driver window's working arrays of the mixture analysis.
    MixtureArrays mixtures_;
};

// The folder a fresh run's output goes to: "ptrov_" and a fresh name in the temporary folder.
std::string MakeRunOutputFolder();

}  // namespace trov::app
