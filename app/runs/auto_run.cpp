/*
 * Drives an automatic run from the loading of its window to the display of results. FormLoad picks
 * a set-up by the main window's mode, the set-up fills the AutoRun with folders, databases and
 * switches, and mainAutomaticFunction then runs Pipeline, which calls the stages in order. A
 * failing stage throws Failure, which ReportFailure turns into log lines and a message. An end by
 * the user is a flag instead: EndRunByUser sets manualCancelRun, and Pipeline looks at it around
 * the later stages. Locations and the run type are also kept in program-wide values, which set-ups
 * and Pipeline share.
 */
#include "app/runs/auto_run.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/core/accounts.h"
#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/numeric_file_kind.h"
#include "app/core/regional_format.h"
#include "app/core/results_archive.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/temp_folder.h"
#include "app/options/current_options.h"
#include "app/runs/auto_run_output.h"
#include "app/runs/auto_run_setups.h"
#include "app/runs/fragment_pipeline.h"
#include "app/runs/fragment_run_preparation.h"
#include "app/runs/numeric_dataset.h"
#include "app/runs/run_driver_entry.h"
#include "app/runs/viewed_archive.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

std::string WithSeparator(std::string path) {
    if (!EndsWithSeparator(path)) path += '/';
    return path;
}

// The wildcard tests of the set-ups: only these two spellings count.
bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}
bool IsDatabaseName(const std::string& path) { return EndsWith(path, ".par") || EndsWith(path, ".PAR"); }
bool IsTextName(const std::string& path) { return EndsWith(path, ".txt") || EndsWith(path, ".TXT"); }

bool FolderExists(const std::string& folder) {
    // The error_code form reports an unreachable drive as false instead of throwing, so the caller
    // can give its own message.
    std::error_code ec;
    return !folder.empty() && fs::is_directory(fs::path(folder), ec);
}

}  // namespace

// A folder the options dialog holds in a label: the full path is its tool tip.
std::string OptionsFolder(const char* label) {
    // An empty tool tip means that the caption was short enough to hold the whole path, so the
    // caption is then the answer.
    const Control& control = frmOptionsInstance()(label);
    return control.ToolTip().empty() ? control.Caption() : control.ToolTip();
}

// The whole number at the start of a text box's text; nothing when there is none.
bool WholeNumber(const std::string& text, long& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number. "12 files" gives 12, while "files" returns false and leaves
    // value untouched.
    errno = 0;
    const long n = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE) return false;
    value = n;
    return true;
}

namespace {

// Swallows whatever the step throws, so the steps after it still run. Assignments made before the
// throw stay, and the rest keep their earlier values. Do not call Fail inside a step: its message
// would be lost here.
void Step(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
    }
}

std::string NowText(const AutoRun& run) { return RegionalDateTimeText(run.clock.Now()); }

void SetStatus(AutoRun& run, const std::string& text) { run.window.SetText("lblStatus", text); }

}  // namespace

// Each switch has its own Step, so a control or setting that cannot be read keeps its previous
// value without holding back the others.
void ReadProcessingSwitches(AutoRun& run) {
    Step([&] { run.currentTimeOut = Prefs().ZTTimeOut; });
    Step([&] { run.currentBGsub = frmOptionsInstance()("cbxZTbgsub").Check() == 1; });
    Step([&] { run.currentSmooth = frmOptionsInstance()("cbxZTsmooth").Check() == 1; });
    Step([&] { run.currentShift = Prefs().ZTuseOffsetsLinear == 1; });
    Step([&] { run.currentAmorph = Prefs().ZTignoreNonCryst == 1; });
}

// The sample database of a run on a database: a copy under its own name in the output folder,
// so the examination's items never reach the user's file and a read-only file can run.
// Where the copy would be the file itself, the file is opened for reading only.
void OpenSampleCopy(AutoRun& run, const std::string& source) {
    const fs::path target = fs::path(run.fileloc_trov) / fs::path(source).filename();
    std::error_code ec;
    // equivalent compares the files themselves, so a link or another spelling of the same path is
    // recognised too. The existence test comes first because equivalent reports an error when the
    // target is missing.
    if (fs::exists(target, ec) && fs::equivalent(fs::path(source), target, ec)) {
        run.db->OpenFile(source, false);
        return;
    }
    // When the copy fails nothing is opened, and run.db stays as the caller left it.
    if (!fs::copy_file(fs::path(source), target, fs::copy_options::overwrite_existing, ec)) return;
    // copy_file takes the source's permissions along, so the copy of a read-only file is read-only
    // as well until the owner's write bit is added. This has to come before the file is opened for
    // writing.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (run.db->OpenFile(target.string(), true) != 0) run.db->OpenFile(target.string(), false);
}

namespace {

// Carries the text that the user will see. It does not derive from std::exception, so a handler
// for that type lets it pass; mainAutomaticFunction catches it by its own type.
class Failure {
public:
    explicit Failure(std::string text) : text(std::move(text)) {}
    std::string text;
};

void Fail(const std::string& text) { throw Failure(text); }

// A run the user ended (Exit Auto Mode) stops at the next stage, as a failure without a message.
void EndIfEndedByUser(const AutoRun& run) {
    // The empty text reaches no one: ReportFailure tests manualCancelRun first and closes the run
    // quietly.
    if (run.manualCancelRun) Fail("");
}

// The quiet end, used for a completed, refused or cancelled run alike. ReportFailure does these
// steps itself, because its message has to come between hiding the window and setting finished.
void Finish(AutoRun& run) {
    run.window.SetBusyPointer(false);
    run.window.ShowWindow(false);
    run.finished = true;
}

void ReportFailure(AutoRun& run, const std::string& text) {
    // Tested before anything else, because a stage may return a failure just because the user
    // ended the run, and that deserves no error message.
    if (run.manualCancelRun) {
        Finish(run);
        return;
    }
    std::string message;
    // A text of fewer than two characters counts as no text. The catch-all in
    // mainAutomaticFunction passes an empty one and so gets the general wording.
    if (text.size() < 2) {
        WriteReportLine(false, true, "Sorry, an unidentified error occurred during the automatic process.", false, 0);
        message = "Sorry, an error occurred during the automatic process. Cancelling run.\r\n"
                  "Consult the errorlog.txt file for more information.";
    } else if (!RunLogsWritable()) {
        // The logs' folder takes no files: nothing to write to, nothing in them to point to.
        message = text + "\r\nAutomatic run has been cancelled.";
    } else {
        WriteReportLine(false, true, text, false, 0);
        message = text + "\r\nAutomatic run has been cancelled. The errorlog.txt and TROVlog.txt files may contain more "
                         "information.";
    }
    run.gotoTimer = false;
    run.window.SetBusyPointer(false);
    run.window.ShowWindow(false);
    MsgBox(message);
    // Set after the message has been answered, so finished does not become true while the failure
    // is still on the screen.
    run.finished = true;
}

// Copies a matrix into the output folder as "correlations.txt", never onto itself.
void CopyMatrix(const std::string& matrix, const std::string& outputFolder) {
    // These are plain runtime errors, not Failure, so the run ends with the general message and
    // their own texts are not shown.
    if (outputFolder.empty()) throw std::runtime_error("no output folder");
    if (!CopyMatrixAsClusterProgramsRead(matrix, fs::path(WithSeparator(outputFolder) + "correlations.txt")))
        throw std::runtime_error("cannot copy " + matrix);
}

// Only a private folder the set-up made, or an archive's unpack folder, is the program's: a
// folder the run took from elsewhere afterwards is the user's.
bool ProgramMadeOutputFolder(const AutoRun& run) {
    if (!run.outputFolderMadeByProgram || run.fileloc_trov.empty()) return false;
    fs::path folder(run.fileloc_trov);
    // A path with a trailing separator has an empty filename: for "/tmp/ptrov_ab/" the parent path
    // is "/tmp/ptrov_ab", whose last part is the name to test.
    if (!folder.has_filename()) folder = folder.parent_path();
    const std::string name = folder.filename().string();
    return IsPrivateFolderName(name, "ptrov_") || IsTempFolderName(name);
}

void ShowResults(AutoRun& run) {
    SetStatus(run, "Preparing results display, please wait...");
    for (const char* button : {"cmdMatchNow", "CmdPrefs", "cmdQuit"}) {
        if (AppTitle() == "macroTROV" || AppTitle() == "dTROV") run.window.SetVisible(button, false);
        else run.window.SetEnabled(button, false);
    }
    run.window.Yield();
    // Replaces run.db with the database chosen for viewing, and does so in display mode only. It
    // must be called before results(), which hands over the run.db of that moment.
    auto viewed = [&] {
        if (run.AutoMode != "AUTO_DISPLAY") return;
        run.db = std::make_shared<DataArchive>();
        run.db->OpenFile(AutoRunValues().viewedResultsFile, false);
    };
    // Built at the call, not here, so that the fallback for an empty output folder in the branches
    // below still gets into the results.
    auto results = [&] {
        return AutoRunResults{run.db,           run.phaseDB,     run.fileloc_trov,
                              run.fileloc_frames, run.cut_level, run.AutoMode,
                              run.currentShift,   run.amorphousCount, ProgramMadeOutputFolder(run)};
    };
    const std::string& edition = EditionName();
    // The order of these tests matters: this edition shows a matrix run in its basic display too,
    // while the other editions send one to ShowDbDisplay2 because MATRIX is tested before qTROV.
    if (edition == "TROV-1D Pro") {
        viewed();
        run.host.ShowBasicDisplay(results());
    } else if (edition == "dTROV" || run.AutoMode == "MATRIX") {
        if (run.fileloc_trov.empty()) run.fileloc_trov = runOutputFolder();
        run.host.ShowDbDisplay2(results());
    } else if (edition == "qTROV") {
        run.host.ShowQDisplay(results());
    } else {
        viewed();
        if (run.fileloc_trov.empty()) run.fileloc_trov = runOutputFolder();
        run.host.ShowAutoDisplay(results());
    }
    Finish(run);
}

void Pipeline(AutoRun& run) {
    AutoRunGlobals& globals = AutoRunValues();
    MainWindowValues& main = MDIMainValues();
    // A run without a mode of its own takes the type left by the run before it; the next line then
    // stores the mode in force for the run after.
    if (!globals.currentRunType.empty() && run.AutoMode.empty()) run.AutoMode = globals.currentRunType;
    globals.currentRunType = run.AutoMode;

    main.mode = "Man";
    if (!run.host.MainWindowVisible()) run.gotoTimer = false;
    // The value works as a ticket for one start. It must read TRUE here and is cleared on the next
    // line, so a later call cannot start again without a launcher setting it anew.
    if (main.ZT_SelectedZenTROV != "TRUE") run.gotoTimer = false;
    main.ZT_SelectedZenTROV.clear();
    if (!run.gotoTimer) {
        Finish(run);
        return;
    }

    bool matrixRun = false;
    if (run.AutoMode != "AUTO_DISPLAY") {
        if (main.ZT_DataSource == "MATRIX") {
            matrixRun = true;
            run.AutoMode = "MATRIX";
            // A location of fewer than five characters counts as not set and is taken from the
            // main window's values.
            if (run.fileloc_frames.size() < 5) run.fileloc_frames = main.fileloc_frames;
            if (run.fileloc_trov.size() < 5) run.fileloc_trov = main.fileloc_trov;
            // The location names a table file in this mode, so one trailing separator is taken
            // off: "/d/table.txt/" becomes "/d/table.txt".
            if (EndsWithSeparator(run.fileloc_frames)) run.fileloc_frames.pop_back();
            // Other data is a ready matrix and only needs copying into the output folder; a
            // numeric table has to go through the fragment preparation first. Both ways lead
            // straight to the cluster analysis.
            if (main.ZT_DataType != "NUMERIC") {
                CopyMatrix(run.fileloc_frames, run.fileloc_trov);
            } else {
                // A symmetry mapping that failed (-1) is a failure like any other: the user is told.
                if (run.stages.prepareFragmentRun(run, run.fileloc_frames, run.fileloc_trov) != 0) {
                    // A table refused that the user could have taken for a matrix: the other choice.
                    const bool refused = !PreparationRefusal().empty();
                    Fail(FragmentParseFailureText(run.fileloc_frames) +
                         (refused && run.rawDataChosen ? MatrixChoiceAdvice(run.fileloc_frames) : std::string()));
                }
            }
            // Every question of the preparation has its answer: the run starts here.
            if (const std::function<bool()> start = std::exchange(run.onStart, nullptr); start && !start())
                Fail("Sorry, unable to delete existing files in the selected output folder.\r\n"
                     "Please select a different folder and try again.");
        } else {
            // An unattended start skips this comparison, but the folder tests below apply to it as
            // well.
            if (!unattendedStart() && SameRunLocation(run.fileloc_frames, run.fileloc_trov))
                Fail("Error: Input folder was set the same as the output folder. Please change the settings and re-run.");
            // Stored before the folders are tested, so a run refused below still leaves its
            // locations for the next set-up to offer.
            SetRunOutputFolder(run.fileloc_trov);
            SetRunDataLocation(run.fileloc_frames);
            if (!FolderExists(run.fileloc_frames))
                Fail("Error: Input folder is on a drive that is not accessible, or does not exist.\r\n"
                     "Please check the settings and re-run.");
            if (!FolderExists(run.fileloc_trov))
                Fail("Error: Output folder is on a drive that is not accessible. Please change the settings and re-run.");
        }
    }
    if (matrixRun) {
        // A table goes straight to the cluster program: no files are loaded and no reference
        // phases take part, and the one long stage has no count to show.
        for (const char* label : {"lblGotKnownPhases", "lblKnownPhaseLoc", "lblNumLoaded", "Label2", "lblNumLeft"})
            run.window.SetVisible(label, false);
        run.window.SetProgressRange(0, 0);
        run.window.SetEnabled("cmdMatchNow", false);
        // A run started without a set-up (the command line's table) shows the table it works on
        // and the folder its results go to; a caption without a location goes.
        for (const auto& [caption, location, path] :
             {std::tuple<const char*, const char*, const std::string&>{"Label5", "lblFileLoc", run.fileloc_frames},
              {"Label10", "lblOutputLoc", run.fileloc_trov}}) {
            // Labels that a set-up has already filled are left alone. The full path goes into the
            // tool tip only when the shown text was shortened.
            if (run.window.Text(location).empty() && !path.empty()) {
                if (ShortenedLocation(path) != path) run.window.SetToolTip(location, path);
                run.window.SetText(location, ShortenedLocation(path));
            }
            if (run.window.Text(location).empty()) run.window.SetVisible(caption, false);
        }
    }
    run.window.ShowWindow(true);

    const bool qTROV = EditionName() == "qTROV";
    std::int16_t status = 0;
    // A matrix run passes over import, examination, mixtures and matching, and joins the others at
    // the cluster analysis.
    if (!matrixRun) {
        if (run.AutoMode != "AUTO_DISPLAY") {
            if (run.AutoMode != "AUTO_DB") {
                createRunDatabase(run, run.fileloc_trov, run.fileloc_knownphaseDB, run.haveKnownPhases, status);
                if (status != 0) Fail("Error during setting up database files.");
            } else {
                // The set-up has already opened the samples in run.db, so no run database is
                // created, and a null pointer goes where createRunDatabase passes its new
                // database.
                std::int16_t result = 0;
                run.stages.importKnownPhases(run, run.fileloc_knownphaseDB, nullptr, result);
            }
        }
        if (run.AutoMode != "AUTO_DB" && run.AutoMode != "AUTO_DISPLAY") {
            SetStatus(run, "Waiting for new data files...");
            status = run.stages.importNewDataFiles(run);
            // Import tells a cancelled import from a failed one. If the cancelling came through
            // EndRunByUser, ReportFailure drops the text.
            if (status == 3) Fail("User cancelled import process.");
            if (status != 0) Fail("Error during importing data files.");
        }
        // Viewing ends here: nothing is examined, matched or clustered again, and none of the
        // checks for an ended run is reached.
        if (run.AutoMode == "AUTO_DISPLAY") {
            ShowResults(run);
            return;
        }
        SetStatus(run, "Examining imported data files...");
        run.window.Yield();
        if (run.stages.examineImportedData(run) != 0)
            Fail("Error during comparing data files to known phases, or looking for non-crystalline files.");
        // This has to come before writePieData, which reads the tables filled here. Without known
        // phases there is nothing to fit against, and qTROV skips both steps.
        if (!qTROV && run.haveKnownPhases && run.stages.quantifyPossibleMixtures(run) != 0)
            Fail("Error during checking for mixtures.");
        run.window.SetBusyPointer(true);
        SetStatus(run, "Beginning matching process...");
        // Leaving during the peak pass returns 3 and also lands in Fail, but manualCancelRun is
        // then set and the run closes without a message.
        if (run.stages.matchAutomatically(run) != 0) Fail("Error during matching process.");
    }
    // Matching looks for a cancel during its peak pass, so an end that came later may still have
    // returned 0 and is caught here.
    EndIfEndedByUser(run);
    SetStatus(run, "Performing cluster analysis. Please wait...");
    run.window.Yield();
    if (run.stages.runClusterAnalysis(run) != 0) Fail("Error during cluster analysis.");
    EndIfEndedByUser(run);
    if (!qTROV && run.phaseDB->count() >= 1 && run.stages.writePieData(run) != 0)
        Fail("Error during creating data for OGL pies display.");
    // Archiving comes after the pie data so that pie.dat is already in the output folder. Its
    // outcome is logged and does not stop the run.
    if (AppTitle() == "ZenTROV 2") archiveRunResults(run);
    // A run the user ended while its last stage finished shows no results.
    EndIfEndedByUser(run);
    ShowResults(run);
}

}  // namespace

// ---- Program-wide values

AutoRunGlobals& AutoRunValues() {
    // Created at the first call and then shared: each caller gets a reference to the same object,
    // so a change made by a set-up is seen by Pipeline.
    static AutoRunGlobals values;
    return values;
}

// The slots of LastAutoRunFolders are fixed by position: 0 is the reference location, 1 the data
// and 2 the output folder.
std::string runReferenceLocation() { return Program().LastAutoRunFolders[0]; }
void SetRunReferenceLocation(const std::string& location) { Program().LastAutoRunFolders[0] = location; }
std::string runDataLocation() { return Program().LastAutoRunFolders[1]; }
void SetRunDataLocation(const std::string& location) { Program().LastAutoRunFolders[1] = location; }
std::string runOutputFolder() { return Program().LastAutoRunFolders[2]; }
// More than a plain store: the report folder moves along with the output folder, so the two stay
// in step.
void SetRunOutputFolder(const std::string& folder) {
    Program().LastAutoRunFolders[2] = folder;
    SetReportFolder(folder);
}
bool unattendedStart() { return Program().RerunAnalysis || Program().UnattendedRun; }

// ---- Recording window and host

AutoRunWindow::~AutoRunWindow() = default;
AutoRunHost::~AutoRunHost() = default;
AutoRunStages::~AutoRunStages() = default;

// A window that does not draw patterns can leave these as they are; the calls then have no effect
// and the row count reads 0.
void AutoRunWindow::ShowLatestPattern(Pattern&) {}
void AutoRunWindow::ShowSelectedPattern(Pattern&) {}
void AutoRunWindow::SetupPatternGrid() {}
void AutoRunWindow::AddPatternRow(std::int32_t, const std::string&) {}
std::int32_t AutoRunWindow::PatternRowCount() const { return 0; }
void AutoRunWindow::SetProgressValue(std::int32_t) {}

void RecordingAutoRunWindow::SetupPatternGrid() {
    // Setting up the grid again drops the recorded rows, while the counter goes on and shows how
    // often it happened.
    ++gridSetups;
    patternRows.clear();
}

void RecordingAutoRunWindow::AddPatternRow(std::int32_t index, const std::string& fileName) {
    // One string per row with a tab between the parts: index 3 and "a.raw" are kept as "3", a tab
    // and "a.raw".
    patternRows.push_back(std::to_string(index) + "\t" + fileName);
}

void RecordingAutoRunWindow::SetText(const std::string& control, const std::string& text) {
    controls[control].text = text;
    // The control keeps its latest text only, so status lines are also collected in order and the
    // course of a run can be read afterwards.
    if (control == "lblStatus") statuses.push_back(text);
}

std::string RecordingAutoRunWindow::Text(const std::string& control) const {
    // find adds no entry for an unknown control, which operator[] would do. Such a control reads
    // as empty, and Pipeline takes that as a label still to be filled.
    const auto found = controls.find(control);
    return found == controls.end() ? std::string() : found->second.text;
}

void RecordingAutoRunWindow::SetProgressRange(std::int32_t minimum, std::int32_t maximum) {
    progressMinimum = minimum;
    progressMaximum = maximum;
}

void RecordingAutoRunWindow::ShowWindow(bool visible) {
    this->visible = visible;
    // visible holds the last state and shown the whole sequence of calls.
    shown.push_back(visible);
}

void RecordingAutoRunHost::ShowMainWindow() { mainWindowVisible = true; }
void RecordingAutoRunHost::ShowOptions() { ++optionsShown; }

void RecordingAutoRunHost::Record(const char* window, const AutoRunResults& results) {
    // Both lists grow together, so windows[i] is the display that received handedOver[i].
    windows.emplace_back(window);
    handedOver.push_back(results);
}

// The qualified name is needed: inside the member, plain setupFileRun would find the member itself
// and call it without end. The next two are written this way for the same reason.
void AutoRunStages::setupFileRun(AutoRun& run) { trov::app::setupFileRun(run); }
void AutoRunStages::setupQualityControlRun(AutoRun& run) { trov::app::setupQualityControlRun(run); }
void AutoRunStages::setupFilesDBRun(AutoRun& run) { trov::app::setupFilesDBRun(run); }

// ---- The run

AutoRun::AutoRun(AutoRunWindow& window, AutoRunHost& host, AutoRunStages& stages, const Clock& clock)
    : window(window), host(host), stages(stages), clock(clock) {}

// The run of an archive that the run driver unpacked: its database (or correlation matrix) and
// the folder it lies in, viewed as an earlier run is viewed.
void TakeArchiveView(AutoRun& run) {
    const RunDriverValues& archive = CurrentRunDriverValues();
    run.AutoMode = "AUTO_DISPLAY";
    run.domatch = false;
    AutoRunValues().viewedResultsFile = archive.autoRunDatabase;
    if (IsTextName(archive.autoRunDatabase)) MDIMainValues().ZT_DataSource = "MATRIX";
    // Surplus separators are removed and one is put back: "/a/b//" becomes "/a/b/". The length
    // test in the loop keeps a lone "/" whole.
    std::string folder = archive.reportFolder;
    while (folder.size() > 1 && EndsWithSeparator(folder)) folder.pop_back();
    run.fileloc_trov = WithSeparator(folder);
    run.outputFolderMadeByProgram = archive.folderMadeByProgram;
    SetRunLogFile(run.fileloc_trov + "TROVlog.txt");
    SetErrorLogFile(run.fileloc_trov + "errorlog.txt");
    ReadProcessingSwitches(run);
}

void FormLoad(AutoRun& run) {
    run.window.SetCaption(AppTitle() + " - Automatic Mode");
    run.window.ShowPatternViews(false);
    run.cancelRun = false;
    run.gotoTimer = true;
    run.domatch = true;
    for (const char* label : {"Label4", "Label3", "lblLastPat"}) run.window.SetVisible(label, false);

    // A window that no launcher started, or behind a hidden main window, asks nothing and
    // writes nothing: the pipeline refuses it at once.
    if (MDIMainValues().ZT_SelectedZenTROV != "TRUE" || !run.host.MainWindowVisible()) {
        mainAutomaticFunction(run);
        return;
    }
    std::string& mode = MDIMainValues().mode;
    bool quiet = false;
    // EndRunByUser reads this flag and writes no log line while a set-up is still asking its
    // questions.
    run.settingUp = true;
    // The final else takes each mode not named here, so a new mode needs its own branch or it will
    // run as a known-phase run.
    if (mode == "Auto_Files") run.stages.setupFileRun(run);
    else if (mode == "Auto_Display") AutoSetup_Display_only(run);
    else if (mode == "Auto_qTROV") run.stages.setupQualityControlRun(run);
    else if (mode == "Auto_FilesDB") run.stages.setupFilesDBRun(run);
    else if (mode == "Auto_ArchiveView") {
        // Put back to the ordinary display mode, so that the archive branch is taken once and not
        // by a later window as well.
        mode = "Auto_Display";
        TakeArchiveView(run);
    }
    else if (mode == "Auto_DB_Quiet") {
        // No set-up is called in this branch. For a matrix source Pipeline fills in the missing
        // locations from the main window's values.
        mode = "Auto";
        quiet = true;
    }
    else setupKnownPhaseRun(run);
    run.settingUp = false;

    // cancelRun is for a set-up that was abandoned: Pipeline is not entered and the window just
    // closes.
    if (!run.cancelRun) {
        mainAutomaticFunction(run);
        // The quiet mode is the command line's table run only: the session after it asks as
        // any session does.
        if (quiet) Program().QuietRun = false;
        return;
    }
    run.gotoTimer = false;
    Finish(run);
}

// No exception from Pipeline gets past this function. Failure is caught first so that its text
// survives; anything else is reported in the general wording.
void mainAutomaticFunction(AutoRun& run) {
    try {
        Pipeline(run);
    } catch (const Failure& failure) {
        ReportFailure(run, failure.text);
    } catch (...) {
        ReportFailure(run, "");
    }
}

std::string RunDatabaseName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // The name takes 18 characters and its end mark, 19 of the 32 bytes. It is in local time and
    // precise to the day, so two runs on one day in the same folder get the same name.
    char text[32];
    std::strftime(text, sizeof text, "Run %m-%d-%Y.par", &local);
    return text;
}

void createRunDatabase(AutoRun& run, const std::string& outputFolder, const std::string& knownPhaseLocation,
                       bool& haveKnownPhases, std::int16_t& status) {
    try {
        // The two parts are joined as they are, so outputFolder must already end with a separator.
        const std::string name = outputFolder + RunDatabaseName(run.clock.Now());
        run.autoDBpath = name;
        if (run.db->NewFile(name) != 0) {
            WriteReportLine(true, true, "Sorry, a new database file could not be created.", false, 0);
            status = 1;
            return;
        }
        std::int16_t result = 0;
        run.stages.importKnownPhases(run, knownPhaseLocation, run.db.get(), result);
        // The value 1 is what counts as having known phases. The next line can raise the answer to
        // true but does not lower it. Pipeline passes run.haveKnownPhases by reference here, so
        // this decides whether mixtures are quantified.
        haveKnownPhases = result == 1;
        if (EditionName() == "qTROV" || Prefs().ZTincludeKnownsInMainCalculation == 1) haveKnownPhases = true;
        status = 0;
    } catch (...) {
        status = 1;
        // A failure part way through must not leave an answer from the import behind, so the flag
        // is taken back together with the bad status.
        haveKnownPhases = false;
    }
}

void archiveRunResults(AutoRun& run) {
    constexpr const char* kNoArchive = "Warning: no automatic archiving of results has taken place for this run.";
    if (Prefs().MTsaveArchive != 1) {
        WriteReportLine(true, false, kNoArchive, false, 0);
        return;
    }
    const std::string archive = ArchiveRunOutput(run.fileloc_trov, true, run.clock.Now());
    // An empty name means that no archive was made. This is logged as a warning and the finished
    // run stays valid.
    if (archive.empty()) {
        WriteReportLine(true, true, kNoArchive, false, 0);
        return;
    }
    WriteReportLine(true, false, "Copy of results archived to " + archive, false, 0);
}

std::string ShortenedLocation(const std::string& location) {
    // A location of 80 characters keeps its first 10 and last 40 around the 5 of " ... ", 55 in
    // all. From 50 characters up the two pieces cannot overlap. The result is itself long enough
    // to be cut, so pass the full location and not a shown text.
    if (location.size() < 50) return location;
    return location.substr(0, 10) + " ... " + location.substr(location.size() - 40);
}

void TidyFileLocationInfo(AutoRun& run) {
    for (const char* label : {"lblFileLoc", "lblKnownPhaseLoc", "lblOutputLoc"}) {
        const std::string text = run.window.Text(label);
        if (text.size() < 50) continue;
        // The tool tip takes the full text before the label is shortened. Call this once for each
        // text set: a second call would store the shortened text as the tool tip.
        run.window.SetToolTip(label, text);
        run.window.SetText(label, ShortenedLocation(text));
    }
}

void tidyReportFiles(AutoRun& run) {
    static const char* const kFiles[] = {"brief_report.tmp",  "long_report.tmp",   "report_temp1.tmp", "report_temp2.tmp",
                                         "report_temp3.tmp", "report_temp4.tmp", "update.dat"};
    // With an empty folder the names below would be relative, and files of the current directory
    // would be deleted.
    if (run.fileloc_trov.empty()) return;
    for (const char* name : kFiles) {
        const fs::path file = fs::path(run.fileloc_trov) / name;
        std::error_code ec;
        // symlink_status does not follow links, so a link with one of these names is not a regular
        // file and stays. A missing file is passed over by the same test.
        const fs::file_status state = fs::symlink_status(file, ec);
        if (ec || !fs::is_regular_file(state)) continue;
        // A read-only file stays, as the user meant it to.
        if ((state.permissions() & fs::perms::owner_write) == fs::perms::none) continue;
        // The error is not looked at: a file that cannot be removed stays and the run goes on.
        fs::remove(file, ec);
    }
}

void setupKnownPhaseRun(AutoRun& run) {
    AutoRunGlobals& globals = AutoRunValues();
    run.AutoMode = "AUTO";
    run.manualCancelRun = false;
    run.haveKnownPhases = false;
    // The location of the last run goes before the one in the options dialog; the reference and
    // data locations below are chosen in the same way.
    Step([&] { run.fileloc_trov = !runOutputFolder().empty() ? runOutputFolder() : OptionsFolder("lblOutputDir"); });
    run.fileloc_control.clear();
    Step([&] {
        if (!runReferenceLocation().empty()) {
            run.fileloc_knownphaseDB = runReferenceLocation();
            run.knownPhaseDB = GetFileNamePart(run.fileloc_knownphaseDB);
            // "<None>" is the stored mark for a run without reference phases, not a file name.
            run.haveKnownPhases = run.knownPhaseDB != "<None>";
        } else {
            run.fileloc_knownphaseDB = OptionsFolder("lblknownDir");
            run.knownPhaseDB = "knownPhaseDB.par";
            run.haveKnownPhases = true;
        }
    });
    run.fileloc_trov = WithSeparator(run.fileloc_trov);
    Step([&] { run.fileloc_frames = !runDataLocation().empty() ? runDataLocation() : OptionsFolder("lblDataDir"); });

    std::string sampleDatabase;
    // The ending decides the kind of run. "/d/set.par" becomes the sample database, the data
    // folder becomes "/d/" and the mode AUTO_DB; any other location is taken as a folder of data
    // files.
    if (!IsDatabaseName(run.fileloc_frames)) {
        run.fileloc_frames = WithSeparator(run.fileloc_frames);
    } else {
        sampleDatabase = run.fileloc_frames;
        run.fileloc_frames = WithSeparator(GetFolderPart(sampleDatabase));
        run.AutoMode = "AUTO_DB";
    }

    if (run.fileloc_knownphaseDB == "<None>") {
        run.haveKnownPhases = false;
    } else if (!IsDatabaseName(run.fileloc_knownphaseDB)) {
        // A folder is not opened here. Its contents are left to the importKnownPhases stage, and
        // phases are assumed present until createRunDatabase learns more.
        run.fileloc_knownphaseDB = WithSeparator(run.fileloc_knownphaseDB);
        run.knownPhaseDB = "knownPhaseDB.par";
        run.haveKnownPhases = true;
    } else {
        Step([&] {
            // Writing is tried first and reading only second, so a write-protected reference
            // database can still be used.
            if (run.phaseDB->OpenFile(run.fileloc_knownphaseDB, true) != 0)
                run.phaseDB->OpenFile(run.fileloc_knownphaseDB, false);
            // A database that opened without phases, or did not open, counts as no reference at
            // all. The path is replaced too, so it is not taken for a usable one later.
            if (run.phaseDB->count() < 1) {
                run.haveKnownPhases = false;
                run.fileloc_knownphaseDB = "None.";
            }
        });
    }

    tidyReportFiles(run);
    Step([&] {
        std::error_code ec;
        // Makes one level only. If the parent is missing the folder stays missing, and Pipeline's
        // folder test ends the run with a message.
        fs::create_directory(fs::path(run.fileloc_trov), ec);
    });
    if (!sampleDatabase.empty()) {
        // The copy goes into the output folder, so this must come after the folder has been
        // settled and created.
        Step([&] { OpenSampleCopy(run, sampleDatabase); });
        run.window.SetText("lblNumLoaded", std::to_string(run.db->count()));
        globals.filesPerRun = run.db->count();
    }

    Step([&] {
        long n = 0;
        if (!WholeNumber(frmOptionsInstance()("NumFilesAuto").Text(), n)) return;
        // With a limit of 500, an entry of 40 sets all three counts to 40, while 0 or 900 sets
        // TotalFiles to 500 and leaves the other two. Text without a leading number changes none
        // of them.
        if (n > 0 && n <= MaxPatterns()) {
            run.TotalFiles = static_cast<std::int16_t>(n);
            globals.filesPerRun = static_cast<std::int32_t>(n);
            run.currentFilesToLoad = static_cast<std::int16_t>(n);
        } else {
            run.TotalFiles = MaxPatterns();
        }
    });

    run.window.SetText("lblFileLoc", run.fileloc_frames);
    run.window.SetText("lblNumLoaded", "0");
    run.window.SetText("lblOutputLoc", run.fileloc_trov);
    run.window.SetText("lblNumLeft", std::to_string(run.TotalFiles));
    run.window.SetProgressRange(0, run.TotalFiles);

    const CNTUserWKstn who;
    // Both logs are pointed at the output folder before the first line is written, so the header
    // opens this run's log and not that of the run before.
    SetRunLogFile(run.fileloc_trov + "TROVlog.txt");
    SetErrorLogFile(run.fileloc_trov + "errorlog.txt");
    if (unattendedStart()) WriteReportLine(true, false, "Re-running analysis...", false, 0);
    WriteReportLine(true, false, AutoRunDatabaseHeader(run.clock.Now(), who, run.fileloc_frames) + "\r\n", false, 0);

    MDIMainValues().ZT_Report_StartTime = NowText(run);
    MDIMainValues().ZT_Report_UserMachine = who.UserName() + " on " + who.ComputerName();
    ReadProcessingSwitches(run);
    // Comes last because it works on the label texts set above; the full paths move into the tool
    // tips.
    TidyFileLocationInfo(run);
}

namespace {
std::string& ArchiveChosenForViewing() {
    static std::string archive;
    // A single slot that outlives the window: AutoSetup_Display_only fills it, and whoever opens
    // the archive after the window has gone takes it.
    return archive;
}
}  // namespace

void SetArchiveChosenForViewing(const std::string& archive) { ArchiveChosenForViewing() = archive; }

// Taking the name also empties the slot, so one choice opens one archive; an empty result means
// that none was chosen.
std::string TakeArchiveChosenForViewing() { return std::exchange(ArchiveChosenForViewing(), std::string()); }

void AutoSetup_Display_only(AutoRun& run) {
    // Starts from the cancelled state. Each early return below leaves gotoTimer false, and
    // Pipeline then closes the window without a display.
    run.gotoTimer = false;
    run.TotalFiles = static_cast<std::int16_t>(run.fileCounter);
    run.domatch = false;
    // Stays true while results are viewed. Pipeline leaves through its display branch before it
    // checks this flag, EndRunByUser returns at once, and a failure closes the window without a
    // message.
    run.manualCancelRun = true;
    run.AutoMode = "AUTO_DISPLAY";
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Open;
        request.fileMustExist = true;
        request.pathMustExist = true;
        if (AppTitle() == "macroTROV" || AppTitle() == "dTROV") {
            request.filter = "Correlation Matrix (*.txt)|correlations.txt|Results Archive (*.ptrovarchive)|*.ptrovarchive|";
            request.filterIndex = 3;
        } else {
            request.filter = "All Files (*.*)|*.*|Pattern Databses (*.par)|*.par|Correlation Matrix (*.txt)|*.txt|"
                             "Results Archive (*.ptrovarchive)|*.ptrovarchive|";
            request.filterIndex = 2;
        }
        if (!Prefs().ZTlastViewDirectory.empty()) request.initialFolder = Prefs().ZTlastViewDirectory;
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (!chosen.accepted || chosen.files.empty() || chosen.files[0].empty()) return;
        const std::string file = chosen.files[0];
        // A results archive opens as the command line opens one, once this window has gone:
        // nothing is read or written beside it here.
        if (EndsWith(file, ".ptrovarchive") || EndsWith(file, ".PTROVARCHIVE")) {
            // The window then closes through the false gotoTimer, with folders, logs and
            // preferences as they were.
            SetArchiveChosenForViewing(file);
            return;
        }

        // A matrix is shown from its run's folder: a text file elsewhere has nothing to show, and
        // nothing is written beside it.
        std::error_code ec;
        if (IsTextName(file) && !fs::is_regular_file(fs::path(GetFolderPart(file)) / "correlations.txt", ec)) {
            MsgBox("Correlation matrix file is missing; unable to display results.");
            return;
        }
        if (IsTextName(file)) MDIMainValues().ZT_DataSource = "MATRIX";
        // Folders, preferences and logs change only from here on, once the chosen file has been
        // accepted.
        run.fileloc_trov = GetFolderPart(file);
        Prefs().ZTlastViewDirectory = run.fileloc_trov;
        AutoRunValues().viewedResultsFile = file;

        SetRunLogFile(run.fileloc_trov + "TROVlog.txt");
        SetErrorLogFile(run.fileloc_trov + "errorlog.txt");
        WriteReportLine(true, false, "User viewing results run at " + NowText(run), false, 0);
        ReadProcessingSwitches(run);
        // Viewing leaves the earlier run's report pieces and dendrogram edits where they are.
        run.fileloc_trov = WithSeparator(run.fileloc_trov);
        // From here the display goes ahead even if one of the steps below throws, since they only
        // tidy the window and save preferences.
        run.gotoTimer = true;

        for (const char* label : {"lblNumLoaded", "lblNumLeft", "Label2"}) run.window.SetVisible(label, false);
        TidyFileLocationInfo(run);
        for (const char* label : {"lblFileLoc", "lblGotKnownPhases", "Label5", "Label2", "lblNumLeft", "lblNumLoaded",
                                  "lblOutputLoc", "Label10", "lblKnownPhaseLoc"})
            run.window.SetVisible(label, false);
        SetStatus(run, "Preparing Results Screen...");
        SavePreferences();
    } catch (...) {
    }
}

// ---- Buttons

void cmdMatchNow_Click(AutoRun& run) {
    // A table run waits for no patterns: there is no wait to end, and the button is not offered.
    if (run.AutoMode == "MATRIX") return;
    if (MsgBox("Are you sure you want to stop waiting for more patterns? This will end the current run prematurely!",
               MsgStyle::YesNo) != MsgAnswer::Yes)
        return;
    WriteReportLine(true, false, "Manual override at " + NowText(run) + " - proceeding to Match phase.", false, 0);
    // The expected number becomes the number counted so far, so no further file is due; the
    // time-out text of 0 leaves nothing to wait for either.
    run.TotalFiles = static_cast<std::int16_t>(run.fileCounter);
    run.currentFilesToLoad = run.TotalFiles;
    Step([] { frmOptionsInstance()("txtTimeOut").SetText("0"); });
}

void CmdPrefs_Click(AutoRun& run) {
    if (MsgBox("Are you sure you want to change settings? This may interfere with the current automatic run.",
               MsgStyle::YesNo) != MsgAnswer::Yes)
        return;
    run.host.ShowOptions();
    WriteReportLine(true, false, "User changed program preferences at \r\n" + NowText(run) + "\r\n", false, 0);
    Step([&] {
        long n = 0;
        // Only the number of files to load is taken over here. A text without a leading number
        // leaves it unchanged.
        if (WholeNumber(frmOptionsInstance()("NumFilesAuto").Text(), n)) run.currentFilesToLoad = static_cast<std::int16_t>(n);
    });
    run.window.ShowWindow(true);
}

void StopRunningClusterProgram(AutoRun& run) {
    // An empty name means that no cluster program is recorded for this run, so there is nothing to
    // stop.
    if (!run.clusterProgram.empty()) StopChildProgram(run.clusterProgram);
}

void EndRunByUser(AutoRun& run) {
    // A second call does nothing, so the log line is written once even if the button and the
    // closing of the program both lead here.
    if (run.manualCancelRun) return;
    // The cluster program writes the same run log: it goes before the line is written.
    StopRunningClusterProgram(run);
    // Ended while its set-up still asks (the program closing over Run On...), no run has started:
    // there is nothing to log, and no log of its own yet. A run whose logs' folder takes no files
    // (it failed for that, and may still be saying so) has none to write to: a warning there
    // would hold up the program's end until answered.
    if (!run.settingUp && RunLogsWritable())
        WriteReportLine(true, false, "Exit command received - returning to Manual mode at " + NowText(run), false, 0);
    run.window.ShowWindow(false);
    run.gotoTimer = false;
    MDIMainValues().ZT_SelectedZenTROV.clear();
    run.TotalFiles = static_cast<std::int16_t>(run.fileCounter);
    run.currentFilesToLoad = run.TotalFiles;
    run.domatch = false;
    // This only marks the run. Pipeline is still inside a stage and leaves at its next check, or
    // when the stage itself returns a failure.
    run.manualCancelRun = true;
}

void cmdQuit_Click(AutoRun& run) {
    if (MsgBox("Are you sure you want to exit automatic mode? This will end the current run prematurely!",
               MsgStyle::YesNo) != MsgAnswer::Yes)
        return;
    // EndRunByUser asks nothing itself, so the question has to be settled before this call.
    EndRunByUser(run);
    run.host.ShowMainWindow();
}

void FormKeyDown(AutoRun& run, int keyCode) {
    // Keys go through the button handlers and so meet the same questions; in a matrix run the
    // second one does nothing.
    if (keyCode == 27) cmdQuit_Click(run);
    else if (keyCode == 13) cmdMatchNow_Click(run);
}

}  // namespace trov::app
