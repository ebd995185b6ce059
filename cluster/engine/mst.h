#pragma once
// The minimum spanning tree of the patterns, written to "mst.dat".

#include "cluster/engine/engine_state.h"

namespace trovclus {

void MINIMUM_SPANNING_TREE(EngineState& e, RealMatrix& matrix, IntMatrix& membership, int n,
                           int clusterNumber, int distanceSwitch);

}  // namespace trovclus
