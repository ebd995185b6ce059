#pragma once
// The file sets of a run (the run's folder and its subfolder "Variables"), the keep-or-delete
// rule of their closing, the check of the object count, and the reading of the similarity
// matrix that the analysis modules share.

#include "cluster/fragment/run_state.h"
#include "platform/list_directed.h"

namespace dtrov {

// Opens the standard set, builds the distance matrix (GEN_DIST) and sets N; Status 1 when the
// matrix could not be made or no correlation matrix is there.
void OPEN_FILES(RunState& r);
// Opens the variables set in the current folder; a file already open on a slot of the set
// stays as it is.
void OPEN_FILES_V2(RunState& r);
// Closes the set: intermediate after the objects' pass (the data matrix and the additional
// structures stay open for the variables pass), else the final form.
void CLOSE_FILES(RunState& r, bool intermediate);
// Status 0 when 1 <= N <= 4000, else 1 with the log lines and the message.
void GET_READY(RunState& r);
// Rows 1..n of "correlations.txt" into the leading block of m (sized to n first), as they
// stand; Status 1 when the file is short or unreadable.
void READ_CORRELATION_MATRIX(RunState& r, RealMatrix& m, int n, int& status);
// List-directed reads from the lines of a slot.
trov::ListReader SlotReader(RunState& r, int slot);

}  // namespace dtrov
