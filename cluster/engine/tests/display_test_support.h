#pragma once
// What the tests of the displays and of the cluster-count estimate share: the file set of a
// result folder opened on its handles, a correlation matrix from a measured profile, and R.

#include <string>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus::testing {

// Sizes the work areas for n patterns and opens the run log, the error log, the display and
// scree files and the report pieces of the current folder on their handles.
void OpenDisplayFiles(EngineState& e, int n);

// Correlations (3 decimals, as "correlations.txt" holds them) between windows of the measured
// profile xy_text.txt, shifted along it; empty when the real data are absent.
std::vector<std::vector<double>> ProfileWindowCorrelations(int patterns);

// Runs an R script with Debian's Rscript; false when R is missing or the script fails.
bool RunR(const std::string& script, std::string& output);

// Numbers of a text, in order.
std::vector<double> Numbers(const std::string& text);

}  // namespace trovclus::testing
