#pragma once
// Principal components of the pattern matrix and the scree file: part 1 analyses the matrix
// as it is (for an estimate of the number of clusters), part 2 the cross-product of the
// column-standardised matrix, whose loadings give the three-dimensional display "pca.dat".

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Status 1 on failure.
void PCA(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, RealMatrix& vectors,
         RealVector& values, RealVector& vectorE, RealVector& vectorS, IntVector& numbers, int n,
         int& estimate, int part, int reduced, int& status);
// matrix(i, j) := 1 - |copy(i, j)| for the n x n block.
void RESTORE_DISTANCE(RealMatrix& matrix, const RealMatrix& copy, int n);
// Plot coordinates of the n patterns from the loadings left by part 2.
void GENERATE_PCA_COORDS(EngineState& e, RealMatrix& matrix, RealMatrix& vectors, RealMatrix& coords,
                         int n);
// Writes one CoordinatesFile on unit.
void OUT_PCA_COORDS(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers,
                    int reduced);

}  // namespace trovclus
