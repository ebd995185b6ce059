#pragma once
// Quality-control runs: new patterns measured against the centroid of reference patterns
// listed in "qtrov.dat".

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Opens the quality-control file set and counts the patterns; status 1 on failure.
void OPEN_QTROV_FILES(EngineState& e, int& n, int& status);
// The whole quality-control run; preferredPlot as argument 9 of clusterF; status 1 on failure.
void RUN_QTROV(EngineState& e, int n, float fuzzyOwnLimit, int& preferredPlot, int& status);
// Closes the set, deletes "qtrov.dat" and any "amorphous.dat".
void CLOSE_QTROV_FILES(EngineState& e);

}  // namespace trovclus
