#pragma once
// Estimation of the number of clusters from the cut estimators, and its report.

#include <array>
#include <string_view>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// The window of join steps that CUT examines, from the metric-scaling estimate.
void GET_RANGE(EngineState& e, int& firstStep, int& lastStep, int m, int estimate);
// Sets clusterNumber and, through its report, the confidence limits in firstStep/lastStep;
// status 1 on failure.
void CUT(EngineState& e, RealMatrix& matrix, int n, std::array<int, 21>& estimates, int& entry,
         int& firstStep, int& lastStep, int& clusterNumber, int& status, int summaryOnly,
         std::string_view label);

}  // namespace trovclus
