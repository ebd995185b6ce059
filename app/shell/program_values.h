#pragma once
// The program-wide values of the main program's shell: those that start-up owns and the
// public values of the main window through which the windows hand each other a run.
// The edition's name, title, version and pattern limit live in app/core/edition.h.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace trov::app {

struct ProgramValues {
    // When false, start-up shows neither the splash, nor the main window, nor a welcome window.
    bool ShowMainWindow = true;
    // When true, start-up shows the edition's welcome window after the main window.
    bool ShowWelcome = false;
    // The quiet database run of the command line is under way.
    bool QuietRun = false;
    // The run control file named on the command line.
    std::string RunControlFilePath;
    // The next automatic or multi-dataset run repeats the analysis of the previous one: set by
    // the re-run launchers, cleared when that run ends (and by the run-on dialog's OK).
    bool RerunAnalysis = false;
    // Known-phase database, data folder, output folder and two further folders of the last
    // automatic run, kept for a relaunch.
    std::array<std::string, 5> LastAutoRunFolders;
    // Credits, support contact and subtitle of the edition for the About window.
    std::string AboutDescription;
    std::string AboutDisclaimer;
    std::string AboutSubtitle;
    // The quiet numeric-matrix database run was selected by the command line: set once by the
    // main window's start-up, never cleared while the program runs.
    bool NumericDataMode = false;
    // The settings asked for a weights line, which the command line's table run reads none of:
    // set by that run's start, cleared by the preparation that tells it in the run log (and by the
    // run-on dialog's OK).
    bool WeightsSettingSetAside = false;
    // Whether the table's first line names the columns, as the user ticked it in the numeric data
    // options against what the line itself holds: set there only when the tick differs from the
    // file's own reading, taken by the next preparation of a table (and cleared by the run-on
    // dialog's OK).
    std::optional<bool> NamesRowChosen;
    // A run goes on without anyone at the screen: set by the launchers of unattended runs,
    // cleared by the run-on dialog's OK.
    bool UnattendedRun = false;
    // The run-on dialog's two options for the preparation of fragment-geometry input: 1 asks
    // for CIF files to include; 1 says all CIF files have the same atoms in the same order.
    // 0 until the dialog's first OK.
    int IncludeCIFs = 0;
    int CIFsTheSame = 0;
    // The input the numeric data options last took, and whether as a correlation matrix (else
    // as raw numeric data): the run-on dialog takes it the same way when it is run on again
    // without being chosen anew.
    std::string NumericOptionsInput;
    bool NumericOptionsMatrix = false;
    // The tick of "Data file contains variable column names" the user turned there against what
    // that input's first line holds: offered again when the input is run on again (none when the
    // box was left as the file reads).
    std::optional<bool> NumericOptionsNamesRow;
    // What the preparation of a fragment-geometry run leaves for the later steps: the run's
    // fragment geometry and coordinate files in its output folder, and the input the automatic
    // run reads ("generate_matrix.dat", or "correlations.txt" for a similarity matrix).
    std::string FragmentGeometryPath;
    std::string FragmentCoordinatesPath;
    std::string RunInputPath;
    // The query file of a fragment run as the run dialog shows it; empty: the one beside the data.
    std::string QueryFileLocation;
    // The protein front window has handed a score matrix to the automatic run, whose set-up
    // then takes the window's matrixFile and OutputDir instead of asking for them.
    bool ProteinFrontRun = false;
    // The front window's OutputDir and matrixFile at that hand-over.
    std::string ProteinFrontOutputDir;
    std::string ProteinFrontMatrixFile;
};

ProgramValues& Program();

// Public values of the main window (MDIMain): the run mode and the data of a run.
struct MainWindowValues {
    std::string mode;                 // "Man", "Auto", "Auto_Files", ... ; empty until set
    std::string ZT_SelectedZenTROV;   // "TRUE" while a run started from a command is under way
    std::string ZT_DataSource;        // "MATRIX", "DATABASE" or a path
    std::string ZT_DataType;          // "NUMERIC" or a pattern type
    std::string ZT_Report_StartTime;
    std::string ZT_Report_EndTime;
    std::string ZT_Report_UserMachine;
    std::string fileloc_frames;       // the data file of the quiet database run
    std::string fileloc_trov;         // the output folder of that run
    bool velk = false;
    int velk_superuser = 0;
    int velk_mode = 0;
    std::string velk_path;
    // The working database of a list submission (a private temporary file); the database
    // window that shows it deletes it when it closes. Empty when there is none.
    std::string velk_workingDatabase;
    bool started = false;             // the multi-pattern welcome window has started something
    bool loadPatEditor = false;       // the database window's edit command opens the editor
};

MainWindowValues& MDIMainValues();

// The program's command line as one text (arguments joined by blanks, those holding blanks
// in double quotes), as the main window's loading reads it.
const std::string& CommandLineText();
void SetCommandLineText(std::string text);
std::string CommandLineFromArguments(int argc, const char* const* argv);

// The folder the program was started in; relative paths of the command line are taken from
// there, since start-up changes the current folder to the per-user folder.
const std::filesystem::path& StartFolder();
void SetStartFolder(std::filesystem::path folder);

// Back to the values of a fresh process (tests).
void ResetProgramValues();

}  // namespace trov::app
