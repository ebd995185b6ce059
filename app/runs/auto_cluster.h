#pragma once
// The cluster stage of an automatic run: the control file in the output folder, the cluster
// program started there as our child and waited on, and its results read into the values the
// results windows take (CurrentClusterRunValues, the run's cut level).

#include <cstdint>
#include <string>

#include "app/runs/auto_run.h"

namespace trov::app {

// The method's name in the log: empty for 0, 3, 6.
std::string ClusterMethodName(std::int32_t method);

// 0 when the program left at least one cluster; 1 otherwise, with "Error during Cluster
// Analysis functions." in both logs. Numeric data with fast clustering go to the fragment
// cluster program (12 lines), everything else to the pattern cluster program (14 lines).
std::int16_t runClusterAnalysis(AutoRun& run);

// The output folder of the run whose results are on screen, without its final separator.
std::string& currentRunFolder();

}  // namespace trov::app
