#pragma once
// The minimum spanning tree of the patterns over their correlation distances, written with a
// copy of the better three-dimensional display to "mst.dat" and, link by link, to the log.

#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// matrix: the correlations of the n patterns, turned into distances 1 - |r| in place unless
// distanceSwitch is nonzero (the matrix then holds distances and "mmds.dat" is copied).
void MINIMUM_SPANNING_TREE(EngineState& e, RealMatrix& matrix, IntMatrix& membership, int n,
                           int clusterNumber, int distanceSwitch);
// 1 when the first line of "mmds.dat" holds a greater value than that of "pca.dat", else 2.
void PCA_VS_MMDS(EngineState& e, int& choice);
// The pattern lines of the coordinate file on source, each as 80 columns, then "LINK_TABLE".
void COPY_COORDS(EngineState& e, int source, int target, int n);
// Builds the tree and writes it; total receives its length.
void MSTREE(EngineState& e, const RealMatrix& d, int n, int clusterNumber, float& total);
// Prim's method from the first pattern: links from[t] -> to[t] (positions 1..n), in the
// order found; returns how many links were found (n - 1 with finite distances). Among equal
// distances the pattern with the smallest number wins, both for the tree partner and for
// the pattern added. Cost O(n^2): each pattern's best distance to the tree is carried from
// step to step and refreshed only from the pattern just added.
int MIN_SPAN_TREE(const RealMatrix& d, int n, std::vector<int>& from, std::vector<int>& to);
// Log block and link section of "mst.dat" for count links.
void OUT_TREE(EngineState& e, int count, const std::vector<int>& from, const std::vector<int>& to,
              const std::vector<float>& distance, int clusterNumber, float& total);
// The older form: links as (from, to, unused) triples, distances from the matrix.
void OUTPUT_TREE(EngineState& e, const std::vector<int>& links, const RealMatrix& d, int count, float& total,
                 int clusterNumber);

}  // namespace trovclus
