#pragma once
// The interface to the cluster programs: the pattern cluster program "trovclus" (a host of the
// cluster engine's clusterF) and the fragment cluster program "dTROVv2". The main program and a
// cluster program meet only in the run's output folder: the main program writes the control
// file "clustering.dat", starts the program there, waits until the program has deleted the
// control file and reads "cluster_output.dat".
//
// Programs are started with an argument vector and a working folder, never through a shell.
// The wait watches the child we started: the control file gone means done; the child gone
// while the control file stays means failure.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

inline constexpr const char* kPatternClusterProgram = "trovclus";
inline constexpr const char* kFragmentClusterProgram = "dTROVv2";
inline constexpr const char* kClusteringControlFile = "clustering.dat";
inline constexpr const char* kClusteringResultFile = "cluster_output.dat";
// The most objects the pattern cluster program clusters (its engine's storage): rows of a data
// matrix or of a correlation matrix.
inline constexpr std::size_t kPatternClusterProgramObjects = 2000;
// The fewest objects it clusters.
inline constexpr std::size_t kPatternClusterProgramLeastObjects = 3;

// The values of "clustering.dat", line by line. Lines 2 to 14 are clusterF's arguments.
struct ClusteringControl {
    std::string outputFolder;            // 1: not read by the engine
    std::int32_t method = 0;             // 2: -1 best, 1..7 linkage methods
    std::int32_t verbose = 0;            // 3
    std::int32_t debug = 0;              // 4
    float cutLevel = 0.0f;               // 5: an output of the engine
    std::int32_t rerun = 0;              // 6
    std::int32_t clusters = 0;           // 7: previous run's count for a re-run, else 0
    std::int32_t laterStages = 0;        // 8: 14 lines: later stages; 12 lines: scatter-plot x
    std::int32_t line9 = 0;              // 9: 14 lines: not read; 12 lines: scatter-plot y
    std::int32_t viewIndicator = 0;      // 10: 0 on input
    float silhouetteLow = 0.0f;          // 11
    float silhouetteHigh = 0.0f;         // 12
    std::int32_t noProcrustes = 0;       // 13 (14-line form only)
    std::int32_t noProcrustesScaling = 0;  // 14 (14-line form only)
};

enum class ControlForm {
    Pattern,   // 14 lines, for trovclus
    Fragment,  // 12 lines, for dTROVv2
};

// The method of a first run from the setting ClusterType: below -1 or above 7 becomes 6.
std::int32_t ClusterMethodFromSetting(std::int32_t clusterType);
// A first run's control values from the settings (ClusterType, ClusterVerbose, ClusterDebug,
// ZTsilCutoffLow/High, ZTuseProcrustes, ZTuseProcrustesScaling); lines 8 and 9 as given.
ClusteringControl FirstRunControl(const std::string& outputFolder, std::int32_t laterStages, std::int32_t line9);
// Which form a run writes: the 12-line form for "NUMERIC" data when fast clustering is on
// (first runs) or always (re-runs); the 14-line form otherwise. Fragment data and the scatter
// plot always take the 12-line form; their callers ask for it directly.
ControlForm ControlFormFor(const std::string& dataType, bool rerun);

// The file's text: one value per line, CR LF line ends, reals with "." in their shortest form.
std::string ClusteringControlText(const ClusteringControl& control, ControlForm form);
// Deletes an old "clustering.dat" of the folder, then writes the whole file. False when it
// could not be written.
bool WriteClusteringControlFile(const std::filesystem::path& folder, const ClusteringControl& control,
                                ControlForm form);

struct ClusteringResult {
    float cutLevel = 0.0f;
    std::int32_t clusters = 0;       // -999 when the engine failed
    std::int32_t viewIndicator = 0;  // 0 after the fragment cluster program
};
// Reads "cluster_output.dat" of the folder; line 3 only when the data type is not "NUMERIC".
// Nothing when the file is missing or a value does not read as a number.
std::optional<ClusteringResult> ReadClusteringResultFile(const std::filesystem::path& folder,
                                                         const std::string& dataType);

// The folder the cluster programs are taken from: the main program's own folder unless set.
std::filesystem::path ClusterProgramFolder();
void SetClusterProgramFolder(const std::filesystem::path& folder);

// Starts a program (or opens a document) for the verb "open" (or an empty verb), with the
// arguments given and the working folder (the current one when empty). An executable file is
// started as our child; another existing file goes to the desktop's opener. Surrounding double
// quotes of file and folder are ignored. The window state is accepted and not used. On failure
// the number and text of the failure are shown (OK button, application title) and the result
// is false.
bool OpenWithShell(const std::string& file, std::int32_t windowState, const std::vector<std::string>& parameters,
                   const std::string& folder, const std::string& verb);
// The number and text shown for a failed start, by the start failure's code (0 to 32).
std::pair<std::int32_t, std::string> ShellFailureMessage(std::int32_t code);
// The message of a cluster program that is not in its folder: the program's name, the folder
// looked in and what to do.
std::string MissingClusterProgramText(const std::string& programName, const std::filesystem::path& folder);
// Starts a cluster program from ClusterProgramFolder() with no arguments in the output folder.
// A program that is not there is reported (MissingClusterProgramText) on the screen and in the
// error log when one is set.
bool StartClusterProgram(const std::string& programName, const std::filesystem::path& outputFolder);

// 0 when the control file has gone; -1 when the cluster program we started has ended and the
// control file is still there after the grace time. Looks every poll interval, yielding to the
// windows, so the wait ends as soon as the program does; the skip flag (set for the fragment
// cluster program) chooses which program's child is watched: "trovclus" when 0, "dTROVv2"
// otherwise.
std::int16_t WaitForClusteringProgram(const std::filesystem::path& controlFile, std::int16_t skipProcessCheck);
// The wait's usual poll interval and grace time, in seconds. The grace time only delays the
// failure answer: a program removes its control file before it ends.
inline constexpr float kClusterPollSeconds = 0.02f;
inline constexpr float kClusterGraceSeconds = 0.5f;
// Poll interval and grace time of the wait, in seconds.
void SetClusterWaitTimes(float pollSeconds = kClusterPollSeconds, float graceSeconds = kClusterGraceSeconds);

// Whether a child that we started under that program name still runs. Every child is reaped
// as soon as it ends.
bool IsChildRunning(const std::string& programName);
// Stops every child we started under that program name that still runs (asked to end, then
// killed when it has not ended within two seconds) and reaps it; true when one was stopped.
// A wait for the program then finds it gone.
bool StopChildProgram(const std::string& programName);
// Whether a process of that executable name (exact, case-sensitive) runs on this computer:
// our own children first, then every live process's name.
bool IsProcessRunning(const std::string& name);
// Returns 0 once no process named "kavimx" runs any more (checked every tenth of a second).
std::int16_t WaitForKavimx();

}  // namespace trov::app
