#pragma once
// The known-phase and mixture stages of one data set over its two pattern databases: every
// sample screened against the known phases, then the possible mixtures fitted by the pattern
// library, cleaned up, stored and drawn as pies.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/runs/dataset_mixtures.h"
#include "app/runs/run_context.h"

namespace trov::app {

// Screens every sample of the data set against its known phases and stores "nearestKnownPhase"
// and "possMixture". 0, or 1 when a database does not open or a record fails.
std::int16_t MatchKnownPhases(const std::string& sampleDatabase, const std::string& referenceDatabase,
                              const std::string& dataTypeLabel, std::int16_t dataset, const Settings& settings);

// How a screening runs: its cut-off, whether every sample is flagged for the mixture analysis,
// and the decimal separator of the cut-off in the run log.
struct KnownPhaseScreening {
    float cutoff = 0.0f;
    bool quantifyAll = false;
    char separator = '.';
};
std::int16_t MatchKnownPhases(const std::string& sampleDatabase, const std::string& referenceDatabase,
                              std::int16_t dataset, const KnownPhaseScreening& screening);

// The library fit into the results file (both databases open): the library's result, 0 when
// every sample was fitted.
using MixtureFit = std::function<std::int32_t(DataArchive& samples, DataArchive& references, const std::string& resultsFile)>;
// calcMixturesRegression or calcMixtures with the settings, as the run hands them on.
MixtureFit LibraryMixtureFit(const Settings& settings, const std::string& runLogPath);

// What the weight-fraction step reads of every known phase, in database order.
std::vector<WeightReference> ReadWeightReferences(DataArchive& references);
// What the pie step reads of a sample record, and the pie key's label of a known phase.
PieSample PieSampleOf(const Pattern& sample);
std::string PieLabelOf(const Pattern& knownPhase);

struct MixtureRunInput {
    std::string outputFolder;  // without a trailing separator
    std::string sampleDatabase;
    std::string referenceDatabase;
    bool saltScreen = false;
    int chkWT = 1;  // the options' weight-fraction box: 0 unticked, 1 ticked, 2 greyed
    char separator = '.';
    MixtureFit fit;
    // "Database error: please reload all patterns." through the prompter; when empty (a
    // control-file run) it goes to both logs and nothing waits.
    std::function<void(const std::string&)> databaseError;
    // The results window's rules: no weight fractions; a fit that fails is logged to both logs
    // and leaves every sample a single slice; a flagged sample whose phases all fall below the
    // cut-offs stays flagged with zero fractions; a record is rewritten only when flagged; the
    // settings are logged with the separator; the pie keeps its whole key and names the key by
    // file name or chemical name.
    bool resultsWindow = false;
};

// The mixture analysis of a data set: 0 when done or switched off, 1 on failure (with
// "Error calculating phases for possible mixtures." in the error log). arrays holds the working
// arrays afterwards.
std::int16_t CheckForMixtures(const MixtureRunInput& input, const Settings& settings, MixtureArrays& arrays);

// The stages as the run driver calls them for data set d (0 to 3) of the context's run: its
// databases, label and folder from the run description, the weight-fraction box from the
// program's options, the user's decimal separator, the pattern library's fit and the run's
// salt-screen switch. The reload message goes through the prompter, or only to both logs in a
// control-file run.
std::int16_t matchKnownPhases(RunContext& context, std::int16_t dataset);
std::int16_t checkForMixtures(RunContext& context, std::int16_t dataset, MixtureArrays& arrays);

// "Database error: please reload all patterns." through the prompter (which, in an unattended
// run, logs it and does not wait), then the run window's normal pointer.
std::function<void(const std::string&)> DatabaseErrorThroughPrompter(RunWindow& window);

// Known phases and mixtures of data set d as the driver runs them, when the set takes part,
// has known phases and comes from files or a database: the screening, then regardless the
// mixture analysis; a failure of either goes to both logs as "Problems occurred ..." and
// leaves the set out of the rest of the run. False when the set was not for these stages.
bool RunKnownPhaseStages(RunContext& context, std::int16_t dataset, MixtureArrays& arrays);

}  // namespace trov::app
