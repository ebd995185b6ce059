#pragma once
// The quantitative mixture analysis of the matching window's sample against the references of
// its database: a screening that scores every reference (profile correlations, optionally after
// an x-offset fit, and peak tests) and excludes those that fail all four thresholds, the
// decomposition of the sample into the remaining references by the pattern library, and the
// shares turned into scale percentages or weight fractions, laid out for the results grid.
//
// The window's sample is never written to the database: its record (found by the sample's file
// name) is marked "Ignore" = 1 for the decomposition and set back to 0 on every way out. The
// screening's exclusions last one analysis: the next run first clears the marks the previous
// one set; marks that were there before it stay.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/match_result.h"
#include "app/core/pattern.h"
#include "app/matching/command_progress.h"
#include "app/matching/matching_options.h"
#include "app/matching/result_layouts.h"

namespace trov::app {

struct QuantOutcome;

// The decomposition call (Pattern.sendpats with a new pattern object unless a caller puts
// another in): sample, its record number, database, from, to (both 0: the sample's range; set to
// the range used), components, invert flag, matrix tolerance, zero threshold, passes, raw-scale
// flag (1 or 0). Status 0 on success.
using Decomposition = std::function<std::int32_t(Pattern& sample, std::int32_t sampleRecord, DataArchive& database,
                                                 float& from, float& to, std::int32_t components, std::int16_t invert,
                                                 float tolerance, float zeroed, std::int16_t passes,
                                                 std::int16_t rawScale)>;
std::int32_t SendPatterns(Pattern& sample, std::int32_t sampleRecord, DataArchive& database, float& from, float& to,
                          std::int32_t components, std::int16_t invert, float tolerance, float zeroed,
                          std::int16_t passes, std::int16_t rawScale);

// The window's values the command reads.
struct QuantInput {
    std::int16_t sampleIndex = 0;             // mSampleIndex
    bool limitRange = false;                  // chkRange
    std::string minRangeText = "0";           // txtMinRange
    std::string maxRangeText = "180";         // txtMaxRange
    bool fitOffsets = false;                  // offset_check1
    std::string offsetToleranceText = "0.4";  // txtSet_Offset1
    bool exclude = true;                      // ckInclude
    // txtSpear_include, txtPara_include, txtKS_include, txtPP_include.
    std::array<std::string, 4> thresholdTexts{"0.2", "0.2", "0.2", "0.2"};
    std::int16_t invert = 0;                  // chkInvert (handed on, not used)
    std::int32_t componentCount = 6;          // mComponentCount, taken when the window loaded
    MatchResult rankWeights;                  // RankWeights
    MatchingOptions options;
    // The missing-phase check, run once the results are laid out (never in "TROV-1D VCD"); the
    // window shows the outcome's table before it checks.
    std::function<void(const QuantOutcome&)> missingPhaseCheck;
    Decomposition decompose = SendPatterns;
};

// What one analysis leaves for the next: the records it marked "Ignore" = 1. The window keeps
// one per database and empties it when it sets every mark to 0 itself.
struct QuantSession {
    std::vector<std::string> excluded;
};

struct QuantOutcome {
    bool shown = false;                 // results laid out; mHaveResults := True
    std::string status;                 // lblStatus at the end
    bool untickInclude = false;         // ckInclude to be unticked (a threshold was no number)
    bool untickOffsets = false;         // offset_check1 to be unticked (no shift allowed)
    std::optional<std::string> minRangeText, maxRangeText;  // range boxes put back
    bool weightLayout = false;          // weight fractions computed
    float from = 0.0f, to = 0.0f;       // x range of the decomposition as used
    MatchResults records;               // mResults (ranked and heap-sorted when shown)
    ResultTable table;                  // "Scale %" or "Weight %" layout
};

// The analysis keeps its marks and shares in the database's records; where they cannot be
// stored it ends with one of these messages and shows no result.
inline constexpr const char* kAnalysisReadOnly =
    "Sorry, the analysis could not be completed because the database is opened read only.";
inline constexpr const char* kAnalysisNotStored =
    "Sorry, the analysis could not be completed because its results could not be stored in the database.";
// lblStatus after an analysis that failed.
inline constexpr const char* kAnalysisFailedStatus = "Error - analysis failed! ";

QuantOutcome RunQuantitativeAnalysis(const QuantInput& input, Pattern& sample, DataArchive& database,
                                     QuantSession& session, CommandProgress& progress = SilentProgress());

// The shares of the decomposition normalised to fractions of their sum, each deviation
// propagated: StdDev := share x sqrt((d / s)^2 + (D^2 / S)^2) with S and D the sums of the
// shares and of the deviations. Records with a share of 0 are left as they are.
void NormaliseShares(MatchResults& records);

}  // namespace trov::app
