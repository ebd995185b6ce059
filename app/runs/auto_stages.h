#pragma once
// The computing stages of an automatic run: the preparation of numeric and fragment input,
// mixtures, match-all, cluster analysis and pie data, over the import stages
// (AutoRunPipelineStages, the program's stages).

#include <cstdint>

#include "app/runs/auto_cluster.h"
#include "app/runs/auto_import.h"
#include "app/runs/auto_match_all.h"
#include "app/runs/auto_mixtures.h"
#include "app/runs/auto_pie.h"
#include "app/runs/auto_run.h"
#include "app/runs/fragment_run_preparation.h"

namespace trov::app {

template <class ImportStages>
class ComputingStagesOver : public ImportStages {
public:
    std::int16_t quantifyPossibleMixtures(AutoRun& run) override {
        this->calls.emplace_back("quantifyPossibleMixtures");
        return trov::app::quantifyPossibleMixtures(run);
    }
    std::int16_t matchAutomatically(AutoRun& run) override {
        this->calls.emplace_back("matchAutomatically");
        return trov::app::matchAutomatically(run, matchThreads);
    }
    std::int16_t runClusterAnalysis(AutoRun& run) override {
        this->calls.emplace_back("runClusterAnalysis");
        return trov::app::runClusterAnalysis(run);
    }
    std::int16_t writePieData(AutoRun& run) override {
        this->calls.emplace_back("writePieData");
        return trov::app::writePieData(run);
    }
    std::int16_t prepareFragmentRun(AutoRun& run, const std::string& dataFile, const std::string& outputFolder) override {
        this->calls.emplace_back("prepareFragmentRun");
        return PrepareFragmentRun(dataFile, outputFolder, false, run.rawDataChosen);
    }

    // Threads of the match-all's peak tests; 0 every hardware thread.
    std::int32_t matchThreads = 0;
};

using AutoRunPipelineStages = ComputingStagesOver<AutoImportStages>;

}  // namespace trov::app
