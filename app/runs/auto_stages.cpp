/*
 * Runs the later stages of an automatic run by handing each to the free function of the same name,
 * after noting the stage in calls, so that list shows their order. The trov::app:: prefix is
 * needed: without it each method would find itself.
 */
#include "app/runs/auto_stages.h"

#include "app/runs/auto_cluster.h"
#include "app/runs/auto_match_all.h"
#include "app/runs/auto_mixtures.h"
#include "app/runs/auto_pie.h"

namespace trov::app {

std::int16_t AutoRunComputingStages::quantifyPossibleMixtures(AutoRun& run) {
    calls.emplace_back("quantifyPossibleMixtures");
    return trov::app::quantifyPossibleMixtures(run);
}

std::int16_t AutoRunComputingStages::matchAutomatically(AutoRun& run) {
    calls.emplace_back("matchAutomatically");
    return trov::app::matchAutomatically(run, matchThreads);
}

std::int16_t AutoRunComputingStages::runClusterAnalysis(AutoRun& run) {
    calls.emplace_back("runClusterAnalysis");
    return trov::app::runClusterAnalysis(run);
}

std::int16_t AutoRunComputingStages::writePieData(AutoRun& run) {
    calls.emplace_back("writePieData");
    return trov::app::writePieData(run);
}

}  // namespace trov::app
