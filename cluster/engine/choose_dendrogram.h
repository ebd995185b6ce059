#pragma once
// Choice of the linkage method by how well each candidate's clusters separate in the two
// three-dimensional displays, and the plot points and cluster labels it shares with the
// dendrogram.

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

}  // namespace trovclus
