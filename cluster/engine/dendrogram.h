#pragma once
// Agglomerative dendrograms with seven linkage methods, their cut, and the files
// "dendrogram.dat", "membership.dat" and "cut_points.dat".

#include "cluster/engine/engine_state.h"

namespace trovclus {

// method is handed by reference (6 becomes 7); status 1 when the matrix cannot be read.
void DENDROGRAM(EngineState& e, int& method, RealMatrix& scratch, RealMatrix& matrix,
                RealMatrix& secondScratch, IntVector& clusterSizes, IntMatrix& membership, int n,
                float& largestCorrelation, int clusterNumber, float& cutValue, int lowLimit,
                int highLimit, int preferredPlot, int& status, int trial);

}  // namespace trovclus
