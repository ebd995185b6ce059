#pragma once
// Metric multidimensional scaling of the dissimilarities, the distances of a display, the
// CoordinatesFile that both displays are written as, and the report that says which
// three-dimensional display fits the input better.

#include <string>
#include <string_view>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Classical scaling of the n patterns whose distances are in the leading block of distances
// (centring 1; any other value analyses the matrix as it is, without comparison or file).
// The matrix metric scaling solves, into the lower triangle of b (n x n, leading dimension
// n): with centring 1 the centred scalar products -1/2 (d^2 - row mean - column mean +
// overall mean) of the distances, otherwise the distances themselves.
void ScalarProducts(const RealMatrix& distances, int n, int centring, float* b);
// coords receives six dimensions, vectors the sorted eigenvectors (the first six columns),
// plotted the distances of the display; the fit goes to FitStatistics and the display to unit.
// Status 1 when the eigen solution failed, else that of the rank correlation.
void MMDS(EngineState& e, RealMatrix& distances, RealMatrix& coords, RealMatrix& vectors,
          RealMatrix& plotted, const RealMatrix& observed, IntVector& numbers, int n, int centring,
          int& estimate, int unit, int reduced, bool coordinatesOnly, int& status);
// coords(i, j) = sqrt(value j) vectors(i, j), j = 1 .. 6, negative values set to 0 first;
// nothing for n <= 2.
void GENERATE_MMDS_COORDS(RealVector& values, const RealMatrix& vectors, RealMatrix& coords, int n);
// Euclidean distances between the patterns over coordinates 1 to 3, zero diagonal; the verbose
// log lists them under title.
void GEN_DISTANCE_MATRIX(EngineState& e, const RealMatrix& coords, RealMatrix& distances, int n,
                         std::string_view title = " Calculated distance matrix:");
// Writes one CoordinatesFile of the metric-scaling display on unit.
void OUT_MMDS_COORDS(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers,
                     int reduced);
// Size code of a display of n patterns: 1 from 200, 2 from 50, else 3.
int SPHERE_SIZE(int n);
// Appends coordinates 1 to 3 of every pattern to the stream on unit.
void OUT_MMDS_COORDS_INDSCAL(EngineState& e, const RealMatrix& coords, int n, int unit);
// The display report; preferredPlot 1 metric scaling, 2 principal components, 0 neither.
void OUTPUT_CORRELATIONS(EngineState& e, int& preferredPlot);
// "DavuvodUdizuz.dat" of a data matrix of up to 20 variables (status 1 beyond, nothing written).
void WRITE_DAVUVODUDIZUZ_FILE(const RealMatrix& data, int rows, int variables, int& status);

// --- shared with the principal components ---

// The CoordinatesFile of a display: quality on line 1, then one line per pattern.
void WriteCoordinatesFile(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers,
                          int reduced, float quality);
// The number of leading eigenvalues (descending, none negative) whose cumulative share of
// total comes closest to target; the smallest such number on a tie, 1 when total is 0.
int CumulativeShareEstimate(const RealVector& values, int n, float total, float target);
// " There is approximately one cluster" or " There are approximately k clusters".
void LogClusterEstimate(EngineState& e, int estimate);
// The eigenvalue table: components 1 .. min(estimate + 2, n) with a positive eigenvalue.
void LogEigenvalueTable(EngineState& e, const RealVector& values, int n, int estimate, float total);
// The verbose eigenvector table: for i = 1..n, i, values(i) and row i of the n x n
// column-major matrix vectors, six values to a line.
void LogEigenvectors(EngineState& e, const RealVector& values, const std::vector<double>& vectors, int n);
// "P" and the pattern number, blank-padded to 6 columns (and likewise "X" for scree lines).
std::string NumberLabel(char letter, int number);

}  // namespace trovclus
