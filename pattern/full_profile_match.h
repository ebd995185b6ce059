#pragma once
// Full-profile matching of every pattern of a database against every other one: the square
// matrix of weighted Spearman, Pearson and full-profile-distance values, optionally searched
// over x shifts of the second pattern, and the match matrix file that holds it.
//
// A pair where either pattern has unmeasured ranges is compared on its own, over the points
// measured in both (JointlyMeasuredRuns).
//
// Cost: n^2 / 2 pairs x (shifts) correlations of c points. Each pattern's values are put in
// rank order once. Patterns ordered by range meet their partners over few distinct windows
// (even when every pattern has a range of its own); all pairs over one window are compared
// together: each pattern's run over it is ranked once, in one pass over that order, and the
// pairs' sums come from panel products (O(c) per pair, vectorised) spread over threads. Every
// pair's value is the one the single-pair measures of similarity.h give, whatever the number of
// threads.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pattern/pattern_record.h"
#include "pattern/similarity.h"
#include "pattern/slight_overlaps.h"

namespace trov::pattern {

// Pairs not compared hold this value; the matrix files write it as 0.
constexpr float kNotCompared = -9999.0f;

// What matching needs of one pattern, held in memory for the whole run.
struct MatchPattern {
    std::vector<float> y;  // the comparison series (processed profile when it has 5 points)
    float start = 0.0f;
    float end = 0.0f;
    bool ignored = false;  // "Ignore" is exactly 1
    float scale = 0.0f;    // "Scale Factor"
    std::vector<float> unmeasured;  // [from, to] pairs where its points were made up (UnmeasuredRanges)

    PatternSeries Series() const {
        return {y.data(), static_cast<std::int32_t>(y.size()), start, end, nullptr,
                {unmeasured.data(), static_cast<std::int32_t>(unmeasured.size() / 2)}};
    }
};
MatchPattern MatchPatternFrom(PatternRecord& record);

struct FullProfileSettings {
    float from = 0.0f;      // x limits of every comparison (times the first pattern's scale)
    float to = 0.0f;
    float maxShift = 0.0f;  // x units; 0: no shift search
    std::int32_t useSpearman = 1;  // 1 or more: yes
    std::int32_t usePearson = 0;   // 1 or more: yes
    std::int32_t useFull = 0;      // exactly 1: yes
    float wSpearman = 1.0f;
    float wPearson = 0.0f;
    float wFull = 0.0f;
};

struct MatchMatrix {
    std::int32_t n = 0;
    bool withShift = false;
    std::vector<float> value;         // row-major n x n
    std::vector<std::int32_t> shift;  // best shift of each pair in points (0 without a search)
    bool hasLastPearson = false;      // whether any pair was compared
    float lastPearson = 0.0f;         // Pearson's r of the last comparison in row order
    // Pairs of patterns (1-based) that met at no shift over enough points to be compared.
    SlightOverlaps slight;
};

// Shifts searched, in points, for a maximum shift in x units: -max .. max in steps of
// max / 20 (at least 1); just 0 without a search. step receives the step.
std::vector<std::int32_t> SearchShifts(float maxShift, std::int32_t& step);

// The whole matrix. progress(rows) is called on the caller's thread with the number of rows'
// worth of work done so far (0 .. n), never decreasing.
MatchMatrix MatchAllFullProfile(const std::vector<MatchPattern>& patterns, const FullProfileSettings& settings,
                                const std::function<void(std::int32_t)>& progress = {});

// Appends v as printf's "%.4f" (or with the given decimals) would write it.
void AppendFixed(std::string& out, float v, int decimals = 4);

// n lines of n values "%.4f\t" (below -9900 written as 0), formatted on several threads.
// Throws std::runtime_error when the file refuses them.
void WriteValueRows(std::FILE* file, std::int32_t n, const std::function<float(std::size_t)>& value);

// n lines of n values "%.4f\t" (below -9900 written as 0), and with a shift search "\n\n" and
// the shifts in x units in the same form. Throws std::runtime_error when the file cannot be
// created or written.
void WriteMatchMatrixFile(const std::filesystem::path& path, const MatchMatrix& matrix);

}  // namespace trov::pattern
