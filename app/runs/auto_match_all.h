#pragma once
// The match-all stage of an automatic run: every sample of the run database against every
// other one through the data set's passes (peak tests row by row, profile tests in one library
// call), written as the output folder's "correlations.txt" for the cluster stage.

#include <cstdint>

#include "app/runs/auto_run.h"

namespace trov::app {

// 0 done; 1 refused (no matching allowed, too many or too few samples) or failed, with the
// reason in both logs; 3 when the user left the run during the peak pass (seen between rows).
// threads 0 uses every hardware thread for the peak tests.
std::int16_t matchAutomatically(AutoRun& run, std::int32_t threads = 0);

}  // namespace trov::app
