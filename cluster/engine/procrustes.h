#pragma once
// Alignment of the weaker three-dimensional display onto the better one by an orthogonal
// Procrustes fit, optionally with scaling.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Three coordinates of the n patterns of the CoordinatesFile on unit into target.
void GET_REFERENCE_COORDS(EngineState& e, int unit, RealMatrix& target, int n, int& status);
// Turns the display on unit onto y and rewrites its file; status 1 when the fit failed.
void PROCRUSTES(EngineState& e, const RealMatrix& y, RealMatrix& x, const RealMatrix& input,
                RealMatrix& distances, int n, int unit, int p1, int p2, int& status);
// Sum of the squares of the n x 3 values.
float MATRIX_NORM(const RealMatrix& a, int n);

}  // namespace trovclus
