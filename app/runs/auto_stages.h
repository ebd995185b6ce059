#pragma once
// The computing stages of an automatic run over the seam's stand-ins for the rest: mixtures,
// match-all, cluster analysis and pie data.

#include <cstdint>

#include "app/runs/auto_run.h"

namespace trov::app {

class AutoRunComputingStages : public AutoRunStages {
public:
    std::int16_t quantifyPossibleMixtures(AutoRun& run) override;
    std::int16_t matchAutomatically(AutoRun& run) override;
    std::int16_t runClusterAnalysis(AutoRun& run) override;
    std::int16_t writePieData(AutoRun& run) override;

    // Threads of the match-all's peak tests; 0 every hardware thread.
    std::int32_t matchThreads = 0;
};

}  // namespace trov::app
