#pragma once
// The match-all stage of a data set: every pattern of the set's sample database against every
// pattern of it, by the comparison tests chosen for the set's data type, summed into one square
// matrix written as the set's "correlations.txt" (read by the cluster programs). A profile test
// also leaves the pattern library's matrix, with the x-axis offsets when the set is shift
// corrected, as "correlations_offsets.txt" for the results windows.
//
// The peak tests go through the matching library's held patterns and row-parallel loop: every
// record is read once, the threshold, the data resolution and the test settings are read once
// before the loop, and the matrix is the same for any number of threads. Progress and yields
// stay on the calling thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/settings.h"
#include "app/matching/correlation_matrix_text.h"
#include "app/runs/run_context.h"
#include "pattern/slight_overlaps.h"

namespace trov::app {

// Use switches (1 = use) and weights of the five tests, in the order Spearman, Parametric,
// Kol-Smir, ParaPeaks, Full profile distance.
struct ComparisonTests {
    std::array<std::int16_t, 5> use{};
    std::array<float, 5> weight{};
};

// The settings family by the data type's name: "Powder..." the plain keys, "Raman..." the
// "_Raman" keys, "DSC..." the "_DSC" keys, any other type the "_Other" keys.
ComparisonTests ComparisonTestsFor(const std::string& dataTypeName, const Settings& settings);

// Why the tests of a data set of that type cannot score a pattern 1 against itself, in words for
// the user that name the settings to change; empty when they can. The weights of the tests
// switched on must sum to 1, as the options' Matching... requires (a sum of other weights would
// give every similarity on another scale); the full-profile distance is not computed where the
// set's x-axis offsets are fitted, so it cannot be on there.
std::string ComparisonTestsFault(const ComparisonTests& tests, const std::string& dataTypeName, bool offsets);

// "Match all performed using: " and a line per test switched on with its weight in general
// format, each ending CR LF.
std::string MatchAllUsedText(const ComparisonTests& tests, char separator);

// The range the profile tests compare within: the set-up's matching range of the data set when
// it is in use, else 0 to 9999999.
struct ProfileRange {
    bool limited = false;
    float from = 0.0f;
    float to = 9999999.0f;
};
ProfileRange ProfileRangeOfSet(std::int16_t setIndex);

class DataArchive;

// What the passes of one match-all read, taken once before they start.
struct MatchAllPlan {
    ComparisonTests tests;
    ProfileRange range;
    bool offsets = false;  // the correlations through matchAllNonlinearOffset
    float offsetA0 = 0.0f;
    float offsetA1 = 0.0f;
    std::int32_t shiftType = 0;
    std::filesystem::path folder;  // of "TROVtemp001.tmp" and "correlations_offsets.txt"
    std::int32_t threads = 0;      // 0: every hardware thread
};

// The caller's part in the passes; every hook runs on the calling thread and may be empty.
struct MatchAllHooks {
    std::function<void()> peakPassStarts;
    // After each row of the peak pass; false stops the pass between rows.
    std::function<bool(std::int32_t rowsDone)> rowDone;
    std::function<void()> peakPassEnded;
    std::function<void()> profilePassStarts;
    std::function<void()> yield;
};

enum class MatchAllPass { Done, Stopped, Failed };

struct MatchAllMatrix {
    std::vector<float> cells;  // n x n, row the sample, column the reference
    bool profileRan = false;
    bool offsetsUsed = false;
    pattern::SlightOverlaps slight;  // pairs the profile tests found overlapping too little
};

// The run log's block naming the pairs that overlapped too little to be compared, each by its
// records' names (name(k) of record k) with the points they shared, the first few only; empty
// when there were none.
std::string SlightOverlapText(const pattern::SlightOverlaps& slight,
                              const std::function<std::string(std::int32_t)>& name);

// The peak pass over every ordered pair (the diagonal included), then the profile pass: one
// call of the pattern library for the Spearman, Parametric and full-profile tests, whose matrix
// file is added to the cells and kept as "correlations_offsets.txt" in the plan's folder. Each
// cell is the weighted sum of the tests' similarities; the full-profile distance d (the mean
// absolute difference, 0 for identical profiles) enters as the similarity 1 - 2d, so that
// weights summing to 1 score a pattern 1 against itself whichever tests are on. The temporary
// file is gone afterwards whatever happened.
MatchAllPass ComputeMatchAllMatrix(DataArchive& db, std::int32_t n, const MatchAllPlan& plan,
                                   const MatchAllHooks& hooks, MatchAllMatrix& out);

// The stage for data set setIndex (0 to 3): 0 when "correlations.txt" was written, 1 on
// failure (every reason is in the run log and the error log). The first cell must be exactly 1.
// `threads` (0: every hardware thread) serve the peak
// tests, the library's profile tests and the reading and writing of the matrix files; the files
// are the same for any number.
std::int16_t matchAllPatterns(RunContext& context, std::int16_t setIndex, std::int32_t threads = 0);

}  // namespace trov::app
