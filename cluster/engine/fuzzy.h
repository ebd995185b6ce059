#pragma once
// Fuzzy clusters: memberships of every pattern in every cluster, flagged against two
// cut-offs, written to "fuzzy.dat" and the reports.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// c: the correlations of the n patterns; the work areas are the engine's. errorFlag 1 when
// no fuzzy clustering was made.
void FUZZY(EngineState& e, RealMatrix& c, int clusterCount, int n, int scan, float lowCutoff,
           float highCutoff, int& errorFlag);

}  // namespace trovclus
