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
#include <string>
#include <vector>

#include "app/core/settings.h"
#include "app/matching/correlation_matrix_text.h"
#include "app/runs/run_context.h"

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

// The range the profile tests compare within: the set-up's matching range of the data set when
// it is in use, else 0 to 9999999.
struct ProfileRange {
    bool limited = false;
    float from = 0.0f;
    float to = 9999999.0f;
};
ProfileRange ProfileRangeOfSet(std::int16_t setIndex);

// The stage for data set setIndex (0 to 3): 0 when "correlations.txt" was written, 1 on
// failure (every reason is in the run log and the error log). threads 0 uses every hardware
// thread for the peak tests.
std::int16_t matchAllPatterns(RunContext& context, std::int16_t setIndex, std::int32_t threads = 0);

}  // namespace trov::app
