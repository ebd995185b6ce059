#pragma once
// Non-crystalline (amorphous) patterns listed in "amorphous.dat": read once per result
// folder, removed from the matrices of the reduced analyses, made dissimilar to everything
// before a tree is built, and mapped back to their numbers when coordinates are written.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Reads the list open on unit 31 for n patterns. Status 1 when it lists more patterns than
// the capacity or a pattern number outside 1..n.
void READ_AMORPHOUS(EngineState& e, int n, int& status);
// Keeps the rows and columns of the unflagged patterns as the leading M x M block; scratch
// (at least as large as the matrix) is destroyed.
void REDUCE_MATRIX(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, int n, int& status);
// Flagged patterns get similarity 0 to every other pattern of the first n, 1 to themselves.
void PERTURB_MATRIX(EngineState& e, RealMatrix& matrix, int n);
// Entry r of list: the number in the full list of the r-th pattern of the analysis.
void SET_NUMBER(EngineState& e, IntVector& list, int count, int reduced);
bool IS_THIS_AMORPHOUS(const EngineState& e, int i, int j);

}  // namespace trovclus
