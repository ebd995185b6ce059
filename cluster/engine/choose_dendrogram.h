#pragma once
// Choice of the linkage method by how well each candidate's clusters separate in the two
// three-dimensional displays, and the plot points and cluster labels it shares with the
// dendrogram.

#include <array>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Returns the method to use (7 when nothing better was established); errorFlag 1 when no
// choice was made; bestPlot 1 metric scaling, 2 principal components.
int CHOOSE_DENDROGRAM(EngineState& e, RealMatrix& scratch, RealMatrix& matrix, int oneAndSeven,
                      IntVector& clusterSizes, IntMatrix& membership, int n,
                      float& largestCorrelation, int clusterCount, int& bestPlot, int& errorFlag);

// x, y, z of the n patterns of the CoordinatesFile on unit (columns 19-48) into PlotPoints;
// header 1 skips the file's first line. Blank fields and missing lines read as zeros.
void READ_COORDS(EngineState& e, int unit, int n, int header);
// The cluster number of pattern i becomes |label(i, k)|.
void ASSIGN_CLUSTER(EngineState& e, const IntMatrix& labels, int k, int n);
// How many of the values 1..n occur as |label(i, k)|, i = 1..n.
int COUNT_CL(const IntMatrix& labels, int k, int n);

// Half-width in pixels of the box drawn around each point, from the number of patterns.
int LENGTH(EngineState& e, int n);
// Overlap of the clusters of ClusterMemberList (sorted and renumbered) on one plot.
void GET_OVERLAP(EngineState& e, int n, float& result, int plot, int h);
// Adds a box of side 2h + 1 around the point to the count grid of the plot (1 metric
// scaling, other principal components). pass > 0: a cell this pass has reached already is
// not counted again.
void SET_PIXELS(float x, float y, float z, int h, int plot, int pass = 0);
// Count of one cell (indices 1..100) of a plot's grid, and the clearing of the grid.
int PixelCount(int plot, int ix, int iy, int iz);
void ClearPixels(int plot);
// Dispersion of the clusters in PlotPoints: mode 0 between members, 1 from the centres.
void AVERAGE_CLUSTER_DISTANCE(EngineState& e, int n, int mode, float& result);
int IRANGE(int i);

// The clustering that method gives at cut level c: the label column K it ends in, or 0
// when the matrix cannot be read.
int ReclusterAtCut(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, IntVector& sizes, IntMatrix& labels,
                   int n, int method, float c, float& largestCorrelation);
// The method whose mean figure of the two plots is lowest (the first of equal ones); the
// group average method unless that one is more than 20% better.
int SelectDendrogramMethod(const std::vector<int>& candidates, const std::array<std::array<float, 3>, 8>& figure);

}  // namespace trovclus
