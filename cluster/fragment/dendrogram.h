#pragma once
// The dendrogram of a pass (seven linkage rules, the engine's agglomeration and cut), its cut
// at NClust clusters, "dendrogram.dat", the membership file and the method in the reports;
// and the silhouettes of the clusters in the membership file.

#include "cluster/fragment/run_state.h"

namespace dtrov {

// method as line 2 of the control file (6 becomes 7). Sets CutValue; Status 1 when the matrix
// cannot be read.
void DENDROGRAM(RunState& r, int& method);
// Sets NClust to the clusters of the membership file; Status 1 when the matrix or the
// membership file cannot be read. Fewer than four objects: nothing at all.
void SILHOUETTES(RunState& r);

}  // namespace dtrov
