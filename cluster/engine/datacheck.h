#pragma once
// Reading and checking the correlation matrix of a pass: the pattern count from the lines of
// the file, the capacity check, the kept copy, and the test by singular values that the
// matrix carries more than one independent direction.

#include <string_view>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// n := the number of lines of the open file that hold a value; the file is rewound.
void GET_LEN(EngineState& e, int& n, int unit);
// Checks n, sizes the work areas for it, shows the progress bar, reads the matrix and keeps
// its copy; status 1 on failure, with the reasons in the logs.
void INPUT_CC_MX(EngineState& e, RealMatrix& matrix, RealMatrix& copy, int n, std::string_view label,
                 int& status);
// Status 1 when the decomposition fails or at most one singular value reaches 1.0E-4; the
// matrix is restored from the copy either way. A symmetric matrix is judged on its eigen
// solution (the singular values are the magnitudes of its eigenvalues), any other by a general
// decomposition; a failed check lists the values largest first. The singular vectors are not
// formed, so the vector matrix is left as it was.
void PRE_SCAN(EngineState& e, RealMatrix& matrix, const RealMatrix& copy, RealMatrix& vectors,
              RealVector& w, int n, int& status);
// The report of an unusable matrix.
void OUTW(EngineState& e, const RealVector& w, int n);

}  // namespace trovclus
