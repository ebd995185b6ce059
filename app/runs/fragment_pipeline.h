#pragma once
// The road of a fragment-geometry or numeric run without windows, in the two calls that the
// automatic run makes too: the preparation of the output folder (the data matrix, and the
// additional structures as "new_data.dat"), then the cluster stage that writes the 12-line
// "clustering.dat", starts "dTROVv2" there, waits for it and reads "cluster_output.dat".

#include <cstdint>
#include <string>

#include "app/runs/cluster_launch.h"
#include "app/runs/run_context.h"

namespace trov::app {

inline constexpr const char* kFragmentParseFailure =
    "Sorry, an error occurred when trying to parse the data and cqs files.";

// What a failed preparation tells the user: why it refused the input (an empty file, a line of a
// table that is no row of numbers, a ConQuest file that is none, an output folder that cannot be
// written), else kFragmentParseFailure.
std::string FragmentParseFailureText(const std::string& dataPath);

struct FragmentRoadResult {
    // PrepareFragmentRun's result (countRequested False): 0 prepared.
    std::int16_t prepared = 0;
    // Set when the preparation gave -1: the symmetry mapping itself failed.
    bool symmetryMappingFailed = false;
    // The cluster stage's result: 0 done, 1 failed; 1 also when the stage was not reached.
    std::int16_t clustered = 1;
    ClusterRunValues cluster;

    bool ok() const { return prepared == 0 && clustered == 0; }
};

// First call: PrepareFragmentRun on dataPath (a trailing separator removed) into outputFolder
// (a separator added), then a copy of additionalStructures, when given, to "new_data.dat" there.
// A non-zero preparation shows FragmentParseFailureText once and writes it to both logs (when
// their folder takes files).
void PrepareFragmentRoad(const std::string& dataPath, const std::string& outputFolder,
                         const std::string& additionalStructures, FragmentRoadResult& result);

// Second call: the cluster stage over a one-set numeric run of the context's output folder
// (ZT_DataType "NUMERIC"). Afterwards RunInputPath names the run's data file.
void ClusterFragmentRoad(RunContext& context, const std::string& dataPath, FragmentRoadResult& result);

// Both calls; the cluster stage only after a successful preparation. The context's run gets
// the output folder.
FragmentRoadResult RunFragmentPipeline(RunContext& context, const std::string& dataPath,
                                       const std::string& outputFolder, const std::string& additionalStructures = {});

}  // namespace trov::app
