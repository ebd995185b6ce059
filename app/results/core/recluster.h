#pragma once
// What every results window does to cluster its shown result set again: the confirmation for
// large sets, the choice of method (a dialog, or the settings in quiet mode), the control
// file, the cluster program started in the results folder and waited for, and the result
// read back. Also the fragment cluster program's scatter-plot run of two variables. One
// program run at a time: a second start while one runs is refused.
//
// The window's texts and its dialog come in as parameters; the window takes the new files
// over (labels, views, bookkeeping) when the run is done.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/core/cluster_program.h"

namespace trov::app {

// What the user chose in the clustering dialog.
struct ReclusterChoice {
    bool bestMethod = false;  // "Automatically Select Best Method"
    std::int32_t method = 7;  // 1..7, used when bestMethod is false
    bool verbose = false;
    bool debug = false;
};

struct ReclusterTexts {
    std::string confirmLarge = "Are you sure you wish to re-run the clustering? This may take some time";
    std::string missingStart = "Sorry, unable to complete request as the file ";
    std::string missingEnd =
        " is not in the current output directory.\nPlease replace the file, or re-run this data set from scratch.";
    std::string logMethod = "Re-running clustering using method #";
    std::string logStart = "Starting clustering at ";
    std::string failed = "Sorry, the cluster program did not complete the re-clustering.";
    std::string logFile = "TROVlog.txt";
    std::string matrixFile = "correlations.txt";
};

struct ReclusterRequest {
    std::filesystem::path folder;  // the shown result set's folder
    int numObjects = 0;
    bool quiet = false;             // no dialog, no log: the settings' method, a full re-run
    std::int32_t clusterType = 7;   // the setting ClusterType; -1: best method
    std::int32_t clusterMethod = 7; // the window's method; the dialog's choice is kept here
    float cutLevel = 0.0f;          // line 5
    std::int32_t lastClusterCount = 0;  // line 7 (1 when below 1)
    float silhouetteLow = 0.5f, silhouetteHigh = 0.5f;
    ControlForm form = ControlForm::Fragment;
    std::string program = kFragmentClusterProgram;
    std::int32_t noProcrustes = 0, noProcrustesScaling = 0;  // the 14-line form only
    std::int32_t largeSet = 200;    // more objects than this ask first
};

struct ReclusterHooks {
    // The dialog: preselects from clusterType and clusterMethod; nothing on Cancel.
    std::function<std::optional<ReclusterChoice>(std::int32_t clusterType, std::int32_t clusterMethod)> dialog;
    std::function<std::string()> now;     // the date and time as the log shows it
    std::function<void(bool)> busy;       // the busy pointer on and off
    // Once the run is decided, before the program rewrites the tree: the window lets go of
    // the views that show the old one (and saves what the user changed in them), so that
    // nothing saved from the old tree later replaces the new.
    std::function<void()> beforeRun;
};

enum class ReclusterEnd {
    Done,                 // the program ran; result as read back (if any)
    Cancelled,            // at the confirmation or in the dialog: nothing written
    MissingMatrix,        // no similarity matrix: the message shown, nothing started
    Failed,               // did not start or left the control file: message, error log
    Busy,                 // a cluster program of ours runs already
};

struct ReclusterOutcome {
    ReclusterEnd end = ReclusterEnd::Cancelled;
    std::int32_t method = 0;                  // line 2 written
    std::optional<ClusteringResult> result;   // "cluster_output.dat" after the run
};

// Runs the re-clustering. request.clusterMethod takes the dialog's method (not the best
// method). Before the program rewrites "dendrogram.dat", a folder without
// "dendrogram_original.dat" keeps the shown tree under that name.
ReclusterOutcome Recluster(ReclusterRequest& request, const ReclusterHooks& hooks, const ReclusterTexts& texts = {});

// Puts the cluster program's cut into the re-clustered tree "dendrogram.dat" of the folder. The
// pattern cluster program writes a re-run's tree without its header line (the cut and the
// confidence levels): read so, the tree is uncut, and the copies relabelled from it lose their
// places. A tree that has no header takes one with the cut and no confidence levels; one that has
// its header, or a cut outside 0 to 1, leaves the file as it is. False when the tree cannot be
// read or written.
bool GiveTreeItsCut(const std::filesystem::path& folder, float cut);

// The control values of a re-clustering (the window's column of the control file).
ClusteringControl ReclusterControl(const ReclusterRequest& request, std::int32_t method, bool verbose, bool debug,
                                   bool dendrogramOnly);
// The control values of the scatter plot of columns x and y.
ClusteringControl LinearPlotControl(const std::filesystem::path& folder, std::int32_t x, std::int32_t y);

// Writes a fresh control file, starts the program in the folder and waits until it has
// deleted the file. False when it did not start or ended leaving the file (the file is then
// removed) or when one of ours runs already.
bool RunClusterProgramOnce(const std::filesystem::path& folder, const ClusteringControl& control, ControlForm form,
                           const std::string& program);
// Whether a run of RunClusterProgramOnce is under way.
bool ClusterProgramBusy();

// The folder's control file with a trailing "/" on its folder line, as the programs read it.
std::string FolderLine(const std::filesystem::path& folder);

}  // namespace trov::app
