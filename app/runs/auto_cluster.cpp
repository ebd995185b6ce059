/*
 * Runs the external cluster program for an automatic run and brings its results back.
 * runClusterAnalysis writes the control file into the output folder, starts the program there,
 * waits for it to end and reads its result file into the shared cluster values and the run's cut
 * level. The control file has to exist before the program starts, and the shared values are reset
 * before the results are read.
 */
#include "app/runs/auto_cluster.h"

#include <filesystem>
#include <optional>

#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/held_output.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/program_values.h"

namespace trov::app {

namespace fs = std::filesystem;

// Numbers without a method give an empty name, which leaves a gap in the log line but does not
// stop the run.
std::string ClusterMethodName(std::int32_t method) {
    switch (method) {
    case -1: return "auto-determining optimal method";
    case 1: return "single link method";
    case 2: return "complete link method";
    case 4: return "weighted average link method";
    case 5: return "centroid method";
    case 7: return "group average link method";
    default: return "";
    }
}

std::string& currentRunFolder() {
    static std::string folder;
    return folder;
}

std::int16_t runClusterAnalysis(AutoRun& run) {
    const Settings& s = Prefs();
    // Common way out for errors: logs the message, takes the busy pointer away and supplies the
    // return value 1.
    auto failure = [&] {
        WriteReportLine(true, true, "Error during Cluster Analysis functions.", false, 0);
        run.window.SetBusyPointer(false);
        return std::int16_t{1};
    };
    const std::int32_t method = ClusterMethodFromSetting(s.ClusterType);
    WriteReportLine(true, false,
                    "\r\nStarting cluster analysis with options - Clustering: " + ClusterMethodName(method) +
                        " (Verbose Mode: " + std::to_string(s.ClusterVerbose ? 1 : 0) +
                        " Debug Mode:" + std::to_string(s.ClusterDebug ? 1 : 0) + ").",
                    false, 0);

    std::string folder = run.fileloc_trov;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // Set before the program starts, so it names this run's folder even if the analysis then
    // fails. Trailing separators are gone ("out//" becomes "out"), but a lone "/" is kept.
    currentRunFolder() = folder;
    const fs::path output(folder);
    const std::string& dataType = MDIMainValues().ZT_DataType;

    const ControlForm form = ControlFormFor(dataType, false);
    const bool fragment = form == ControlForm::Fragment;
    const ClusteringControl control =
        fragment ? FirstRunControl(run.fileloc_trov, 0, 0)
                 : FirstRunControl(run.fileloc_trov, EditionName() == "TROV-1D Pro" ? 0 : 1, 1);
    if (!WriteClusteringControlFile(output, control, form)) return failure();

    run.window.SetBusyPointer(true);
    run.window.Yield();
    // No current folder changes hands: the program gets the output folder as its own.
    const std::string program = fragment ? kFragmentClusterProgram : kPatternClusterProgram;
    if (!StartClusterProgram(program, output)) return failure();
    // Names the program for as long as it is waited on, and is cleared right after the wait.
    run.clusterProgram = program;
    // The cluster program keeps the run's logs in memory and writes them back whole: a line the
    // window's buttons write meanwhile would be lost, so it waits until the program has ended.
    HeldOutput heldLines;
    std::int16_t waited = 1;
    {
        const HeldOutputScope holding(heldLines);
        waited = WaitForClusteringProgram(output / kClusteringControlFile, fragment ? 1 : 0);
    }
    run.clusterProgram.clear();
    // Comes before the tests for cancelling and failure, so the held lines reach the log whichever
    // way the method returns.
    heldLines.Give();
    // A run the user ended stopped the program: no failure of the analysis to report.
    if (run.manualCancelRun) {
        run.window.SetBusyPointer(false);
        return 1;
    }
    if (waited != 0) return failure();

    ClusterRunValues& values = CurrentClusterRunValues();
    // Keeps an earlier run's figures from passing for this one's when no result can be read.
    values = ClusterRunValues{};
    run.cut_level = 0.0f;
    if (const std::optional<ClusteringResult> result = ReadClusteringResultFile(output, dataType)) {
        values.cut_level = result->cutLevel;
        values.clusterCount = result->clusters;
        values.clusterViewHint = static_cast<std::int16_t>(result->viewIndicator);
    }
    run.window.SetBusyPointer(false);
    // Copied before the count is tested, so the run has the cut level that was read even when the
    // count means failure.
    run.cut_level = values.cut_level;
    if (values.clusterCount == -999 || values.clusterCount == 0) return failure();
    return 0;
}

}  // namespace trov::app
