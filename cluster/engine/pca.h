#pragma once
// Principal components of the pattern matrix and the scree file: part 1 analyses the matrix
// as it is (for an estimate of the number of clusters), part 2 the cross-product of the
// column-standardised matrix, whose loadings give the three-dimensional display "pca.dat".

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Status 1 on failure: fewer than two patterns, a column without spread (part 2), or an
// eigenvalue that would not split off (the table and file are then still written).
void PCA(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, RealMatrix& vectors,
         RealVector& values, RealVector& vectorE, RealVector& vectorS, IntVector& numbers, int n,
         int& estimate, int part, int reduced, int& status);
// b(i, j) = (a(j, i) - mean of column j) / standard deviation of column j; status 1 for n = 1
// or a column with standard deviation 0 (columns from there on are not written).
void STANDARDIZE(const RealMatrix& a, RealMatrix& b, int n, int& status);
// y = x x^T over the leading n x n block.
void MXMXT(const RealMatrix& x, RealMatrix& y, int n);
// The matrix the transformed analysis solves, into the lower triangle of a (n x n, leading
// dimension n): the cross-products of the column-standardised matrix (scratch receives the
// standardised one); false when a column has no spread.
bool TransformedProducts(const RealMatrix& matrix, RealMatrix& scratch, int n, float* a);
// Writes "scree.dat": components 1 .. min(estimate + 10, n).
void SCREE_PLOT(EngineState& e, const RealVector& values, int n, int estimate);
// matrix(i, j) := 1 - |copy(i, j)| for the n x n block.
void RESTORE_DISTANCE(RealMatrix& matrix, const RealMatrix& copy, int n);
// Plot coordinates of the n patterns from the loadings left by part 2.
void GENERATE_PCA_COORDS(EngineState& e, RealMatrix& matrix, RealMatrix& vectors, RealMatrix& coords,
                         int n);
// Writes one CoordinatesFile on unit.
void OUT_PCA_COORDS(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers,
                    int reduced);

}  // namespace trovclus
