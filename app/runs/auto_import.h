#pragma once
// The first stages of an automatic run: the known phases into the run's known-phase database
// (importKnownPhases), the data folder's new files into the run database while the folder is
// watched (importNewDataFiles), and the examination of the imported patterns with the masking
// of excluded ranges (examineImportedData, auto_examine.h). AutoImportStages puts them in the
// pipeline.

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/data_archive.h"
#include "app/runs/auto_examine.h"
#include "app/runs/auto_run.h"

namespace trov::app {

// Seconds on a steady clock; the import's time-out counts on it.
using ElapsedSeconds = std::function<double()>;
double SteadySeconds();

// Known phases from `location` (a folder ending in "/", a ".par" already open in run.phaseDB,
// "<None>/" or empty) into run.phaseDB, and the run database where the edition or
// ZTincludeKnownsInMainCalculation says so. 1 when known phases are present, -1 when none.
// A run on a database ("AUTO_DB") passes no run database: its references go into the run's
// copy of the sample database, run.db.
std::int16_t ImportKnownPhases(AutoRun& run, const std::string& location, DataArchive* runDatabase);

// Known phase of a sample: the 1-based index as text, "0" for a possible mixture or nothing
// compared, "-99" for none; the verdict goes to the run log.
std::string matchNeareastPhase(Pattern& sample, DataArchive& phases);

// The import's file types: DPT SPC UXD MDI PRN CIF RAW CSV PAT TXT, all upper or all lower
// case, or a name ending in "0" or "1".
bool IsImportedDataFileName(const std::string& name);
// The time-out check at the start of the import (options dialog text, then the bounds);
// lines to both logs.
void CheckImportTimeOut(AutoRun& run);
// The one processing line under the import's heading.
std::string ImportProcessingLine(bool background, bool smoothing, bool peaks);
// The pause after a stored file, in milliseconds: the options dialog's seconds when ZTdowait
// is 1 (1 when not a number, below 1, above 60, or without a time-out), else 60.
std::int32_t ImportPauseMs(const std::string& pauseText, float timeOut, bool dowait);

// The import loop: 0 ended normally (count reached or time-out), 1 the output folder went
// away, 3 the user ended the run.
std::int16_t ImportNewDataFiles(AutoRun& run, const ElapsedSeconds& elapsed = SteadySeconds);

class AutoImportStages : public AutoRunStages {
public:
    std::int16_t importKnownPhases(AutoRun& run, const std::string& location, DataArchive* runDatabase,
                                   std::int16_t& result) override;
    std::int16_t importNewDataFiles(AutoRun& run) override;
    std::int16_t examineImportedData(AutoRun& run) override;

    ElapsedSeconds elapsed = SteadySeconds;
    AmorphousMeasure measure;  // empty: MeasureAmorphousContent
};

}  // namespace trov::app
