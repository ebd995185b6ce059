#pragma once
// Similarity measures of two patterns: the common x range of two series read at 50 points per
// x unit, Spearman's rank correlation with Pearson's r over it, Kendall's tau, the two-sample
// Kolmogorov-Smirnov test on index ranges, the full-profile mean absolute difference and the
// chi-square test. Results are single precision; sums run in double precision.
//
// Ranks are carried doubled (2 x the mid-rank), so that every rank, every product of ranks
// and every sum of them is a whole number held exactly in a double: the rank correlation of a
// pair then comes out the same whichever way its sums are gathered.

#include <cstdint>
#include <optional>
#include <vector>

#include "pattern/pattern_record.h"
#include "pattern/profile_helpers.h"
#include "pattern/unmeasured_ranges.h"

namespace trov::pattern {

// Least series lengths of the measures.
constexpr std::int32_t kSpearmanMinPoints = 10;
constexpr std::int32_t kRangeMinPoints = 5;
// Fewest points two series must share over their common range to be compared: a correlation
// of a handful of points comes out near +-1 whatever the patterns are, so fewer count as no
// overlap (FitWindow decides it for every measure).
constexpr std::int32_t kMinComparedPoints = 10;

// A pattern's series for a comparison with its x range.
struct PatternSeries {
    const float* y = nullptr;
    std::int32_t count = 0;
    float start = 0.0f;
    float end = 0.0f;
    // The record the series belongs to, whose memo keeps the series' rank order; none for
    // series of their own.
    const PatternRecord* record = nullptr;
    // Where its points were made up across a gap in the data; they weigh nothing in a comparison.
    UnmeasuredRanges unmeasured = {};
    // The factor its x are stored with (StoredFactor): two series of different factors are
    // compared at the finer one (SeriesAtOneX).
    double factor = 1.0;
};

// "Processed Profile" when it holds at least minimum points, else "Profile". The count is
// that of the series chosen (0 when it is missing or not a single-precision array).
PatternSeries ComparisonSeries(PatternRecord& record, std::int32_t minimum);
// The processed profile, or "Profile" when the processed one has no points.
PatternSeries ProcessedOrRawSeries(PatternRecord& record);

struct RangeOptions {
    float shift = 0.0f;               // of the second series, in points (1/50 x unit)
    bool raiseNegativeStart = false;  // a shifted start below 0 becomes 0
    bool limits = false;              // narrow the range to from .. to where they fall inside it
    float from = 0.0f;
    float to = 0.0f;
};

// Compared runs: points first1 .. first1 + count - 1 of the first series against first2 ..
// of the second (0-based).
struct CommonWindow {
    std::int32_t first1 = 0;
    std::int32_t first2 = 0;
    std::int32_t count = 0;
    float lo = 0.0f;  // the common range after limits
};

// The common x range of two series, in single precision: none when it is empty.
std::optional<CommonWindow> CommonRange(float s1, float e1, float s2, float e2, const RangeOptions& options);

// The points the runs of a window hold inside series of n1 and n2 points (the window's count
// cut at either series' end); 0 when a run starts outside its series.
std::int32_t PointsInside(const CommonWindow& window, std::int32_t n1, std::int32_t n2);

// The narrowest x range (start to end) a series can have and still be compared, even with
// itself: kMinComparedPoints points at kPointsPerUnit and one more.
constexpr double kMinComparedRange = (kMinComparedPoints + 1) / static_cast<double>(kPointsPerUnit);
// Whether two series over start .. end meet over kMinComparedPoints points: a pattern that
// fails this is compared with nothing, not even itself.
__attribute__((visibility("default"))) bool ComparableWithItself(float start, float end);

// The points, from the first on, that a series of count points over start .. end is compared
// over when it is compared with itself; 0 when it cannot be.
__attribute__((visibility("default"))) std::int32_t PointsComparedWithItself(float start, float end,
                                                                             std::int32_t count);

// Shortens the runs so that they stay inside series of n1 and n2 points; none when fewer than
// kMinComparedPoints remain (too little overlap to be compared, as if there were none).
std::optional<CommonWindow> FitWindow(CommonWindow window, std::int32_t n1, std::int32_t n2);

// The runs of a window of two series (points first1 .. of the first at x start + i / 50, first2 ..
// of the second at its own x) cut to the points measured in both: those whose x lies in no
// unmeasured range of their series nor their partner's point in one of its. They are gathered
// into a and b. False, and a and b untouched, when neither series has unmeasured ranges: the runs
// are then compared as they stand.
bool JointlyMeasuredRuns(const PatternSeries& s1, const PatternSeries& s2, const CommonWindow& window,
                         std::vector<float>& a, std::vector<float>& b);

// Pearson's r of c points: deviations from the means in single precision, their products
// summed in double precision, in order. 0 for c <= 0 or when a series has no spread.
float PearsonCorrelation(const float* a, const float* b, std::int32_t c);

// The deviations a[k] - mean(a) (single precision, widened) and the sum of their squares,
// from which PearsonFromSums gives the same r as PearsonCorrelation.
double PearsonDeviations(const float* a, std::int32_t c, double* deviations);
float PearsonFromSums(double sab, double saa, double sbb);

// Indices 0 .. n-1 of a series in ascending order of value; NaN values last.
std::vector<std::int32_t> RankOrder(const float* y, std::int32_t n);

// Doubled mid-ranks (ties share the mean rank) of the points first .. first + count - 1, found
// from the order of the whole series in one pass. Returns sum (t^3 - t) over the tie groups.
double WindowRanks(const std::vector<std::int32_t>& order, const float* y, std::int32_t first, std::int32_t count,
                   double* doubledRanks);
// The same for one run on its own.
double RunRanks(const float* y, std::int32_t count, double* doubledRanks);

// Spearman's rank correlation with tie corrections from the sum of squared rank differences d
// (undoubled) and the tie sums of both series, for n points.
double SpearmanFromSums(double n, double d, double tiesA, double tiesB);

// Spearman's rank correlation of c points (mid-ranks for ties). The probability of rs is
// never asked for, so it is not computed.
float SpearmanCorrelation(const float* a, const float* b, std::int32_t c);
// The same for the runs a[firstA ..] and b[firstB ..] of c points, ranked from the orders of
// the whole series (RankOrder): the value SpearmanCorrelation gives for the runs, bit for bit.
float SpearmanCorrelationOfRuns(const std::vector<std::int32_t>& orderA, const float* a, std::int32_t firstA,
                                const std::vector<std::int32_t>& orderB, const float* b, std::int32_t firstB,
                                std::int32_t c);

// Kendall's tau-b of n points with its normal score and two-sided probability.
struct KendallResult {
    double tau = 0;
    double z = 0;
    double probability = 1;
};
KendallResult KendallTau(const float* a, const float* b, std::int32_t n);

// Mean |a - b| over the points where the larger of the two is above 0; 0 when no point
// counts or the sum is 0.
float MeanAbsoluteDifference(const float* a, const float* b, std::int32_t c);

// chisq = sum (o - e)^2 / e over the bins where both are above 0, df = dfCount - constraints,
// probability = Q(df / 2, chisq / 2). Raises for df <= 0.
struct ChiSquareResult {
    double chisq = 0;
    double df = 0;
    double probability = 0;
};
ChiSquareResult ChiSquareObservedExpected(const float* observed, const float* expected, std::int32_t bins,
                                          std::int32_t dfCount, std::int32_t constraints);

// Spearman's and Pearson's correlation of two patterns' series over their common range, at the
// points measured in both (JointlyMeasuredRuns); 0 when fewer than kMinComparedPoints are.
struct SpearmanResult {
    float rs = 0.0f;
    float pearson = 0.0f;
};
enum class SpearmanVariant { Plain, Shifted, Range };
SpearmanResult SpearmanMatch(const PatternSeries& sample, const PatternSeries& reference, SpearmanVariant variant,
                             float shift, float from, float to);

// Full-profile mean absolute difference of two series over their common range (shifted and
// limited), at the points measured in both; 0 when a series is too short, the range is empty or
// starts below 0, or fewer than kMinComparedPoints are measured in both.
float FullProfileDistance(const PatternSeries& sample, const PatternSeries& reference, float shift, float from,
                          float to);

}  // namespace trov::pattern
