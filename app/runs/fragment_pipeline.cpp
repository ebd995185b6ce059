/*
 * Takes a fragment or numeric run from its input file to its cluster results in two stages that
 * share one FragmentRoadResult. The preparation sets prepared, and RunFragmentPipeline goes on to
 * the cluster stage only when that is 0. The folder reaches the second stage through
 * context.run.outputFolder, so a caller that makes the two calls itself must set it before the
 * second.
 */
#include "app/runs/fragment_pipeline.h"

#include <filesystem>
#include <system_error>

#include "app/core/run_log.h"
#include "app/results/fragment_prep/fragment_run_preparation.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string WithSeparator(std::string folder) {
    // A folder that already ends in a separator stays as it is, so RunFragmentPipeline and
    // PrepareFragmentRoad can both apply this: "out" and "out/" both give "out/".
    if (!EndsInSeparator(folder)) folder += '/';
    return folder;
}

// Drops trailing separators but keeps at least one character, so "data//" gives "data" and "/"
// stays "/".
std::string WithoutSeparator(std::string path) {
    while (path.size() > 1 && EndsInSeparator(path)) path.pop_back();
    return path;
}

}  // namespace

std::string FragmentParseFailureText(const std::string& dataPath) {
    // A recorded refusal takes precedence; the input is examined for emptiness only without one.
    if (!PreparationRefusal().empty()) return PreparationRefusal();
    const std::string empty = EmptyRunInput(WithoutSeparator(dataPath));
    return empty.empty() ? std::string(kFragmentParseFailure) : EmptyRunInputText(empty);
}

void PrepareFragmentRoad(const std::string& dataPath, const std::string& outputFolder,
                         const std::string& additionalStructures, FragmentRoadResult& result) {
    const std::string out = WithSeparator(outputFolder);
    result.prepared = PrepareFragmentRun(WithoutSeparator(dataPath), out, false);
    result.symmetryMappingFailed = result.prepared == -1;
    if (result.prepared != 0) {
        const std::string failure = FragmentParseFailureText(dataPath);
        MsgBox(failure, MsgStyle::OKOnly);
        // Logs that cannot be written (the output folder's) would only add a warning of their own.
        if (RunLogsWritable()) WriteReportLine(true, true, failure, false, 0);
        return;
    }
    if (additionalStructures.empty()) return;
    // The cluster program reads the additional structures under this one name.
    const fs::path target = fs::path(out) / "new_data.dat";
    std::error_code ec;
    // Copying a file onto itself would fail, so additional structures already in place are left
    // alone.
    if (fs::exists(target, ec) && fs::equivalent(additionalStructures, target, ec)) return;
    fs::copy_file(additionalStructures, target, fs::copy_options::overwrite_existing, ec);
    // A failed copy is only logged: prepared stays 0, and RunFragmentPipeline still goes on to the
    // cluster stage.
    if (ec) WriteReportLine(true, true, "Unable to copy the additional structures file " + additionalStructures +
                                            " to " + target.string() + ".", false, 0);
}

void ClusterFragmentRoad(RunContext& context, const std::string& dataPath, FragmentRoadResult& result) {
    RunDescription& run = context.run;
    run.numDataSets = 1;
    run.dataSetUsed = {1, 0, 0, 0};
    run.dataTypeLabel[0] = "NUMERIC";
    run.dataTypeName[0] = "Numeric";
    context.main.ZT_DataType = "NUMERIC";
    context.main.ZT_DataSource = "MATRIX";
    result.clustered = runClusterAnalysis(context);
    result.cluster = CurrentClusterRunValues();
    Program().RunInputPath = WithoutSeparator(dataPath);
}

FragmentRoadResult RunFragmentPipeline(RunContext& context, const std::string& dataPath,
                                       const std::string& outputFolder, const std::string& additionalStructures) {
    FragmentRoadResult result;
    context.run.outputFolder = WithSeparator(outputFolder);
    PrepareFragmentRoad(dataPath, context.run.outputFolder, additionalStructures, result);
    // clustered keeps its initial 1 here, so ok() is false.
    if (result.prepared != 0) return result;
    ClusterFragmentRoad(context, dataPath, result);
    return result;
}

}  // namespace trov::app
