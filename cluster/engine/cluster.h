#pragma once
// One clusterF call: the switches it sets, the quality-control or multi-dataset branch, and
// per result folder the fixed order of modules with every condition between them.

#include <cstdint>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// The thirteen values of a call, in argument order.
struct ClusterArguments {
    std::int32_t method = -1;
    std::int32_t verbose = 0;
    std::int32_t debug = 0;
    float cutLevel = 0.0f;
    std::int32_t redoDendrogram = 0;
    std::int32_t clusters = 0;
    std::int32_t fullAnalysis = 1;
    std::int32_t spare = 0;
    std::int32_t preferredPlot = 0;
    float fuzzyOwnLimit = 0.0f;
    float fuzzyOtherLimit = 0.0f;
    std::int32_t procrustesOff = 0;
    std::int32_t scalingOff = 0;
};

// Runs the whole sequence in the current folder and leaves cutLevel, clusters and
// preferredPlot in the arguments.
void RunClusterF(EngineState& e, ClusterArguments& a);

// The run-log line of the process's CPU time, written only when Verbose.
void CPU_TIME_LINE(EngineState& e);

}  // namespace trovclus
