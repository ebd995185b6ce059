#pragma once
// Metric multidimensional scaling of the dissimilarities, the distances of a display, and
// the report that says which three-dimensional display fits the input better.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Status 1 on failure.
void MMDS(EngineState& e, RealMatrix& distances, RealMatrix& coords, RealMatrix& vectors,
          RealMatrix& plotted, const RealMatrix& observed, IntVector& numbers, int n, int centring,
          int& estimate, int unit, int reduced, bool coordinatesOnly, int& status);
// Euclidean distances between the patterns over coordinates 1 to 3, zero diagonal.
void GEN_DISTANCE_MATRIX(EngineState& e, const RealMatrix& coords, RealMatrix& distances, int n);
// Appends coordinates 1 to 3 of every pattern to the stream on unit.
void OUT_MMDS_COORDS_INDSCAL(EngineState& e, const RealMatrix& coords, int n, int unit);
// The display report; preferredPlot 1 metric scaling, 2 principal components, 0 neither.
void OUTPUT_CORRELATIONS(EngineState& e, int& preferredPlot);

}  // namespace trovclus
