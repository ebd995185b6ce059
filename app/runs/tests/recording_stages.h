#pragma once
// Stages for tests: each records that it was asked for and gives what `status` holds for it
// (0 by default), so a test can run the pipeline, or part of it, over stages it controls.

#include <cstdint>
#include <map>
#include <string>

#include "app/runs/auto_import.h"
#include "app/runs/auto_run.h"

namespace trov::app {

// Recorded computing stages over the import stages of Base.
template <class Base>
class RecordingComputingStages : public Base {
public:
    std::int16_t quantifyPossibleMixtures(AutoRun&) override { return StandIn("quantifyPossibleMixtures"); }
    std::int16_t matchAutomatically(AutoRun&) override { return StandIn("matchAutomatically"); }
    std::int16_t runClusterAnalysis(AutoRun&) override { return StandIn("runClusterAnalysis"); }
    std::int16_t writePieData(AutoRun&) override { return StandIn("writePieData"); }
    std::int16_t prepareFragmentRun(AutoRun&, const std::string&, const std::string&) override {
        return StandIn("prepareFragmentRun");
    }

    std::map<std::string, std::int16_t> status;

protected:
    std::int16_t StandIn(const char* stage) {
        this->calls.emplace_back(stage);
        const auto found = status.find(stage);
        return found == status.end() ? 0 : found->second;
    }
};

// Every stage recorded.
class RecordingAutoRunStages : public RecordingComputingStages<AutoRunStages> {
public:
    std::int16_t importKnownPhases(AutoRun&, const std::string&, DataArchive*, std::int16_t& result) override {
        result = 0;
        return StandIn("importKnownPhases");
    }
    std::int16_t importNewDataFiles(AutoRun&) override { return StandIn("importNewDataFiles"); }
    std::int16_t examineImportedData(AutoRun&) override { return StandIn("examineImportedData"); }
};

// The real import stages, the computing ones recorded.
using RecordingImportStages = RecordingComputingStages<AutoImportStages>;

}  // namespace trov::app
