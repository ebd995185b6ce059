#pragma once
// The distance matrix of the fragment geometries: the additional structures and the data rows
// of "generate_matrix.dat", every column scaled by its range, a weighted Minkowski distance
// between every two rows (the engine's), written as the similarities of "correlations.txt",
// with the labels in "labels.dat" and a description of the matrix in the run log.

#include "cluster/fragment/run_state.h"

namespace dtrov {

// Does nothing without a data matrix. Sets N; Status 1, with the message and the error-log
// line, when the matrix cannot be read or is beyond the capacity.
void GEN_DIST(RunState& r);

}  // namespace dtrov
