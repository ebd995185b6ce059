#pragma once
// Individual-differences scaling: the weighting of the data types of a combination folder.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Acts only in multi-dataset runs (status untouched otherwise): status 0 success, 1 failure,
// 2 data sets that cannot be told apart.
void SINDSCAL(EngineState& e, RealMatrix& matrix, RealMatrix& copy, RealMatrix& coords, int n,
              int& status);

}  // namespace trovclus
