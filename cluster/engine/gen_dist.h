#pragma once
// A data matrix ("generate_matrix.dat") turned into the correlation matrix of its rows, and
// the labels of its rows.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Reads unit 40, writes unit 21 and "labels.dat"; n := the number of data rows; status 1
// when the data matrix cannot be used.
void GEN_DIST(EngineState& e, RealMatrix& matrix, RealMatrix& work, int& n, int& status);
void WRITE_LABELS(EngineState& e, int n);

}  // namespace trovclus
