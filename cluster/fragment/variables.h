#pragma once
// The variables pass's preparation in the subfolder "Variables" ("variables.dat", the
// correlation matrix of the columns and the labels), and the scatter plot of two columns of a
// variables folder with its least-squares line ("linear_plot.dat").

#include <string>

#include "cluster/fragment/run_state.h"

namespace dtrov {

// DataRows (NRows x NCols) as "variables.dat", the columns' correlations as
// "correlations.txt" with every pair's line fit in the run log, and "labels.dat".
void PrepareVariablesSpace(RunState& r);
// Scatter-plot mode: column y of "variables.dat" against column x; Status 1, with the
// message, when the matrix cannot be read (an earlier "linear_plot.dat" then stays).
void SCATTER_PLOT(RunState& r, int x, int y);
// "linear_plot.dat" and its echo in the run log, from the fit and points of the run state.
void WRITE_GRAPH_FILE(RunState& r, int x, int y);
// Makes the folder of that name, relative to the working folder, the working folder; status 1
// when that fails.
void GOTO_DIRECTORY(const std::string& name, int& status);

}  // namespace dtrov
