#pragma once
// The single-sample match: the window's sample against every record of its database by peak
// matching and rank correlation (over the whole common range or a chosen x range), or with a
// fitted x offset per reference in place of the rank correlation, one result record per
// reference, ranked and laid out for the results grid.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/data_archive.h"
#include "app/core/match_result.h"
#include "app/core/pattern.h"
#include "app/matching/command_progress.h"
#include "app/matching/matching_options.h"
#include "app/matching/result_layouts.h"

namespace trov::app {

// The window's values the command reads.
struct SingleMatchInput {
    std::int16_t sampleIndex = 0;           // mSampleIndex
    bool limitRange = false;                // chkRange2 (kept equal to chkRange)
    std::string minRangeText = "0";         // txtMinRange
    std::string maxRangeText = "180";       // txtMaxRange
    bool refineOffsets = false;             // offset_check2(1): fit an offset per reference
    std::string maxShiftText = "0.4";       // txtMatch_offset
    MatchResult rankWeights;                // RankWeights
    MatchingOptions options;
};

// What the window takes over afterwards.
struct SingleMatchOutcome {
    bool shown = false;                     // table holds the results to show
    std::optional<bool> haveResults;        // new value of mHaveResults, when the command sets one
    std::string status;                     // lblStatus at the end
    std::optional<std::string> minRangeText, maxRangeText;  // range boxes put back to the sample's range
    bool untickQuantOffsets = false;        // offset_check1 to be unticked (no shift allowed)
    MatchResults records;                   // mResults, ranked and heap-sorted when shown
    ResultTable table;                      // plain or offset layout
};

// Messages go through the prompter; with offsets the references' "Offset" items are written
// back and the database flushed.
SingleMatchOutcome RunSingleMatch(const SingleMatchInput& input, const Pattern& sample, DataArchive& database,
                                  CommandProgress& progress = SilentProgress());

}  // namespace trov::app
