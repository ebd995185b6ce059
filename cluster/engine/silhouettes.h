#pragma once
// Silhouettes of the clustering in the membership file: "silhouettes.dat", the silhouette
// section of the reports and the listing that the fuzzy clusters read.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// clusterCount: the number of clusters in the membership file. status 1 for fewer than four
// patterns or a membership file that is short or names a pattern outside 1..n.
void SILHOUETTES(EngineState& e, RealMatrix& matrix, int n, int& clusterCount, int dissimilarityFlag,
                 int& status);
// a(i) of the member at list position index (from 1) over the first count members.
float AV_DISS(const EngineState& e, int index, const RealMatrix& d, int count);
// Relabels the cluster numbers of the first count members of ClusterMemberList 1, 2, 3, ...
// by runs of equal numbers.
void TIDY_CLUSTER(EngineState& e, int count);

}  // namespace trovclus
