#pragma once
// The work behind the matching window's commands on a fitted mixture, without windows: the
// phases read from the rows of the quantitative results grid, the residual and the calculated
// pattern turned into database patterns through a private temporary file, and the missing-phase
// check that proposes the positive residual as a simulated phase.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/matching/residual.h"
#include "app/matching/results_grid.h"

namespace trov::app {

// Which command reads the rows: "Residual..." takes rows with a share ("Scale %" or "Weight %"),
// the reference's fitted share and its "maxIntensity" as scale; the missing-phase check takes
// rows with a standard deviation, the fitted share, scale 1 and each phase's error.
enum class PhaseCollection { Residual, MissingPhases };

struct FitPhases {
    std::vector<MixturePhase> phases;
    float largestError = 0.0f;  // the largest "Deviation" x 100 of the phases (missing phases)
};

// The phases of the fit in grid order. A row whose "ID" names no record is left out. The offset
// is the a0 of column 6 when that column is headed "Offset used" and offsetCheck is on. None when
// a row's offset cell has no number (the residual command then stops with its message); the
// missing-phase check takes such an offset as 0.
std::optional<FitPhases> CollectFitPhases(const ResultsGrid& grid, const DataArchive& database, bool offsetCheck,
                                          PhaseCollection kind);

// The message of "Residual..." when the phases cannot be read.
inline constexpr const char* kResidualFailure = "Sorry, an error occured when calculating the residual.";
// The message of an add that cannot write or read back its file.
inline constexpr const char* kAddFailure = "Sorry, the pattern could not be added to the database.";

// Writes text to a private temporary file (name ending ".txt"), loads it as a pattern with the
// program's reader and removes the file again; null when either step fails.
std::unique_ptr<Pattern> PatternFromText(const std::string& text);

// What an add to the database did: the record name used (empty when nothing was stored).
struct AddOutcome {
    std::string recordName;
    std::string error;  // the message to show when nothing was stored
};

// "Add to Database" of the residual: the positive residual as a pattern ("Format" "dsp" after
// the d-spacing conversion when dSpacings, else "2th"), "fileName" and "longfilename" "Pattern
// generated from residual", the given chemical name, peaks searched at the threshold, stored
// under a record name no record has.
AddOutcome AddResidualToDatabase(const ResidualData& data, DataArchive& database, const std::string& chemicalName,
                                 bool dSpacings, float peakThreshold);
// "Add to Database" of the calculated pattern: the PRN layout read back, normalised and
// resampled, named "Calculated_Pattern" ("VCD_Calculated_Pattern" in that edition).
AddOutcome AddCalculatedToDatabase(const ResidualData& data, DataArchive& database, const std::string& edition);

// The options the missing-phase check reads from the options dialog.
struct MissingPhaseSettings {
    std::string scaleErrorMaxText = "18";    // txtScaleErrorMax
    std::string residualNumPeaksText = "1";  // txtResidualNumPeaks
    bool useOriginal = true;                 // chkUseRawResidual
    bool dSpacings = false;                  // optdSp
    bool recalculateUnasked = false;         // chkMissedPhase
    float peakThreshold = 0.05f;             // the setting PeakThreshold
};
MissingPhaseSettings CurrentMissingPhaseSettings();

struct MissingPhaseFinding {
    bool suspected = false;  // more peaks than the limit and an error above the largest allowed
    std::int32_t peakCount = 0;
    float largestError = 0.0f;
    std::string name;                // "Simulated Missing Phase for mixture " + the sample's file name
    std::unique_ptr<Pattern> phase;  // the positive residual as a pattern; null when none was made
};

// The check itself: the positive residual of the phases turned into a pattern, its peaks
// counted against the limits. Nothing is stored.
MissingPhaseFinding FindMissingPhase(const FitPhases& fit, const Pattern& sample, const DataArchive& database,
                                     const MissingPhaseSettings& settings);

// Stores the simulated phase under a name no record has (its own name when free); the name used,
// empty when it could not be stored.
std::string AddSimulatedPhase(const MissingPhaseFinding& finding, DataArchive& database);

}  // namespace trov::app
