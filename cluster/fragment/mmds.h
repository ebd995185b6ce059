#pragma once
// Metric multidimensional scaling of the objects of a pass (classical scaling of the
// dissimilarities of "correlations.txt"), the number of clusters from its eigenvalues,
// "scree.dat", "mmds.dat", and how well three dimensions reproduce the dissimilarities.

#include "cluster/fragment/run_state.h"

namespace dtrov {

// Sets NClust; Status 1 when the matrix cannot be read or no eigen solution is found. Moves
// the progress bar five times.
void MMDS(RunState& r);

}  // namespace dtrov
