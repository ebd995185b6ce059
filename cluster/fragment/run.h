#pragma once
// The fragment cluster program: started in an output folder after the main program wrote
// "clustering.dat" there, it runs the analysis the control file asks for (a cluster analysis
// of the objects and then of the variables, or a scatter plot of two variables) and deletes
// the control file when it has finished, which is the main program's signal.

#include "cluster/fragment/run_state.h"

namespace dtrov {

// Lines 2 to 12 of the control file open on its slot, each value from the start of its line
// (a line without a value passes to the next); false when one is missing or unreadable.
bool ReadControlFile(RunState& r);
// One run in the working folder, on the given state; returns when the control file is gone
// (or was never there).
void RunDtrov(RunState& r);
// The module sequence of an analysis or a scatter plot.
void CLUSTERF(RunState& r);
// The program: one run, then the process ends with status 0.
[[noreturn]] void RUN_DTROV();

}  // namespace dtrov
