/*
 * Compares two series point by point over the x range they share. CommonRange turns start and end
 * angles into point offsets, FitWindow clips them to the points that exist, and
 * JointlyMeasuredRuns copies out the pairs measured in both when either has gaps. The runs then go
 * to the correlation or distance functions. SpearmanMatch and FullProfileDistance first bring
 * series of different factors to one x. Rank orders of whole series come from the memo of their
 * records, so a comparison filters a finished order instead of sorting again.
 */
#include "pattern/similarity.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <numeric>

#include "pattern/profile_helpers.h"
#include "pattern/statistics.h"
#include "pattern/stored_factor.h"

namespace trov::pattern {

namespace {

// Strict order of values with NaN after every number (and NaN never before NaN).
inline bool ValueLess(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// Whole number of points from a product, truncated toward zero; none when it
// does not fit a 32-bit count.
std::optional<std::int32_t> Truncate(double v) {
    // The negated test also turns away NaN, and the bound lies below 2147483647, so the cast
    // cannot overflow.
    if (!(std::fabs(v) < 2.0e9)) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The series borrows both the values and the record, which must outlive it. Without values the
// count is 0 whatever was passed in, so length checks are enough for callers.
PatternSeries SeriesFrom(PatternRecord& record, const float* y, std::int32_t count) {
    PatternSeries s;
    s.y = y;
    s.count = y ? count : 0;
    s.start = record.StartAngle();
    s.end = record.EndAngle();
    s.record = &record;
    s.unmeasured = UnmeasuredRangesOf(record);
    s.factor = StoredFactor(record);
    return s;
}

// Walks indices in ascending order of value and gives each the doubled mid-rank of its tie
// group; returns the tie sum. position(i) maps an index to its slot in doubledRanks.
template <class Indices, class Slot>
double AssignRanks(const Indices& sorted, const float* y, Slot slot, double* doubledRanks) {
    double ties = 0.0;
    std::int64_t rank = 0;  // points ranked so far
    std::size_t k = 0;
    const std::size_t n = sorted.size();
    while (k < n) {
        std::size_t end = k + 1;
        // NaN equals nothing, itself included, so each NaN forms a group of one and gets its own
        // rank.
        const float v = y[sorted[k]];
        while (end < n && y[sorted[end]] == v) ++end;
        const auto t = static_cast<std::int64_t>(end - k);
        // Doubling keeps mid-ranks whole. For the sorted values 3, 5, 5, 9 the doubled ranks are
        // 2, 5, 5, 8: the pair has rank = 1 and t = 2, so 2 + 2 + 1 = 5.
        const double doubled = static_cast<double>(2 * rank + t + 1);  // 2 x mean of rank+1 .. rank+t
        for (std::size_t q = k; q < end; ++q) doubledRanks[slot(sorted[q])] = doubled;
        // The pair in that example adds 8 - 2 = 6 to the tie sum.
        if (t > 1) ties += static_cast<double>(t * t * t - t);
        rank += t;
        k = end;
    }
    return ties;
}

}  // namespace

// A processed profile shorter than the minimum gives way to the raw one. The raw length is not
// held to the minimum here, so the caller still has to check the count.
PatternSeries ComparisonSeries(PatternRecord& record, std::int32_t minimum) {
    std::int32_t n = 0;
    const float* processed = record.ProcessedProfile(n, false);
    if (processed && n >= minimum) return SeriesFrom(record, processed, n);
    const float* raw = record.Profile(n);
    return SeriesFrom(record, raw, n);
}

PatternSeries ProcessedOrRawSeries(PatternRecord& record) {
    std::int32_t n = 0;
    const float* processed = record.ProcessedProfile(n, false);
    if (processed && n > 0) return SeriesFrom(record, processed, n);
    const float* raw = record.Profile(n);
    return SeriesFrom(record, raw, n);
}

// False means that neither series has gaps: a and b are left untouched and the caller reads the
// window directly. True means that they hold the remaining pairs, possibly none. The window must
// already be fitted, as the indices are not checked here.
bool JointlyMeasuredRuns(const PatternSeries& s1, const PatternSeries& s2, const CommonWindow& window,
                         std::vector<float>& a, std::vector<float>& b) {
    if (!s1.unmeasured.Any() && !s2.unmeasured.Any()) return false;
    a.clear();
    b.clear();
    const double start1 = HeldValue(s1.start), start2 = HeldValue(s2.start);
    const auto held1 = s1.unmeasured.Held(), held2 = s2.unmeasured.Held();
    for (std::int32_t k = 0; k < window.count; ++k) {
        const std::int32_t i = window.first1 + k, j = window.first2 + k;
        // A point unmeasured in one series is dropped from both, which keeps a[k] and b[k] at the
        // same x.
        if (held1.Inside(start1 + i / static_cast<double>(kPointsPerUnit))) continue;
        if (held2.Inside(start2 + j / static_cast<double>(kPointsPerUnit))) continue;
        a.push_back(s1.y[i]);
        b.push_back(s2.y[j]);
    }
    return true;
}

std::optional<CommonWindow> CommonRange(float s1, float e1, float s2, float e2, const RangeOptions& options) {
    if (options.shift != 0.0f) {
        // The shift is given in points and moves the second series alone.
        s2 += options.shift / kPointsPerUnit;
        e2 += options.shift / kPointsPerUnit;
    }
    if (options.raiseNegativeStart && s2 < 0.0f) s2 = 0.0f;
    float lo = std::max(s1, s2);
    float hi = std::min(e1, e2);
    if (options.limits) {
        // A limit counts just when it lies strictly inside the range. For a range of 10 to 50 with
        // limits 5 and 40, the 5 is passed over and the result is 10 to 40. The upper limit is
        // tested against the start as already raised.
        if (lo < options.from && options.from < hi) lo = options.from;
        if (lo < options.to && options.to < hi) hi = options.to;
    }
    // Ranges that merely touch give no window either.
    if (!(lo < hi)) return std::nullopt;
    // Points counted from the values the ends hold: a series starting at 5.04 (5.03999996 as a
    // single) meets one starting at 5 two points in, not one.
    const double held = HeldValue(lo);
    const auto points = [](double v) { return Truncate(WholePoints(v)); };
    // For series from 5.04 to 10 and from 5 to 12, the shared 4.96 units at 50 points each make
    // 248 steps, so the count is 247. The offsets are 0 in the first series and 2 in the second.
    const auto c = points((HeldValue(hi) - held) * kPointsPerUnit - 1.0);
    const auto o1 = points((held - HeldValue(s1)) * kPointsPerUnit);
    const auto o2 = points((held - HeldValue(s2)) * kPointsPerUnit);
    if (!c || !o1 || !o2) return std::nullopt;
    CommonWindow w;
    w.first1 = *o1;
    w.first2 = *o2;
    w.count = *c;
    w.lo = lo;
    return w;
}

// The result is the number of pairs that can be read from both series. A window of 247 points
// starting at index 2 of a series of 200 leaves 198, if the other series is long enough.
std::int32_t PointsInside(const CommonWindow& window, std::int32_t n1, std::int32_t n2) {
    if (window.first1 < 0 || window.first2 < 0) return 0;
    if (window.first1 >= n1 || window.first2 >= n2) return 0;
    return std::max(0, std::min({window.count, n1 - window.first1, n2 - window.first2}));
}

// Judges by the angles alone, without knowing how many points are really stored;
// PointsComparedWithItself takes that count into account.
bool ComparableWithItself(float start, float end) {
    const std::optional<CommonWindow> window = CommonRange(start, end, start, end, {});
    return window && window->count >= kMinComparedPoints;
}

std::int32_t PointsComparedWithItself(float start, float end, std::int32_t count) {
    const std::optional<CommonWindow> common = CommonRange(start, end, start, end, {});
    if (!common) return 0;
    const std::optional<CommonWindow> window = FitWindow(*common, count, count);
    return window ? window->count : 0;
}

// A returned window has offsets and a count that lie inside both series, which the later pointer
// arithmetic relies on.
std::optional<CommonWindow> FitWindow(CommonWindow window, std::int32_t n1, std::int32_t n2) {
    window.count = PointsInside(window, n1, n2);
    if (window.count < kMinComparedPoints) return std::nullopt;
    return window;
}

// Needs c above 0, as the sum is divided by it. The caller supplies room for c deviations and gets
// the sum of their squares back.
double PearsonDeviations(const float* a, std::int32_t c, double* deviations) {
    double sum = 0.0;
    for (std::int32_t k = 0; k < c; ++k) sum += a[k];
    // The mean and the differences are rounded to single precision before the squares are summed
    // in double, so computing them in double throughout would change the last digits of the
    // result.
    const auto mean = static_cast<float>(sum / c);
    double squares = 0.0;
    for (std::int32_t k = 0; k < c; ++k) {
        const double d = static_cast<float>(a[k] - mean);
        deviations[k] = d;
        squares += d * d;
    }
    return squares;
}

float PearsonFromSums(double sab, double saa, double sbb) {
    const double product = saa * sbb;
    // A constant run has no deviations; 0 is returned for it in place of 0 / 0.
    if (product == 0.0) return 0.0f;
    const double root = std::sqrt(product);
    if (root == 0.0) return 0.0f;
    return static_cast<float>(sab / root);
}

float PearsonCorrelation(const float* a, const float* b, std::int32_t c) {
    if (c <= 0) return 0.0f;
    // Scratch kept per thread: one comparison after another allocates nothing.
    thread_local std::vector<double> da, db;
    // The vectors keep their size from the last call on this thread, so they are set to c before
    // their data is written.
    da.resize(static_cast<std::size_t>(c));
    db.resize(static_cast<std::size_t>(c));
    const double saa = PearsonDeviations(a, c, da.data());
    const double sbb = PearsonDeviations(b, c, db.data());
    double sab = 0.0;
    for (std::int32_t k = 0; k < c; ++k) sab += da[k] * db[k];
    return PearsonFromSums(sab, saa, sbb);
}

std::vector<std::int32_t> RankOrder(const float* y, std::int32_t n) {
    // Sorted as 64-bit keys: the value's bits mapped so that unsigned order is numeric order
    // (every NaN made the same quiet NaN, above infinity), with the index below them.
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    std::vector<std::uint64_t> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float v = std::isnan(y[i]) ? std::numeric_limits<float>::quiet_NaN() : y[i];
        const auto bits = std::bit_cast<std::uint32_t>(v);
        // Negative values have all bits flipped, so larger magnitudes come first; the others get
        // the top bit set and land above them. 1.0 goes from 3F800000 to BF800000 and -1.0 from
        // BF800000 to 407FFFFF, which is smaller, as it should be.
        const std::uint32_t ordered = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
        // The index makes each key unique, so an unstable sort still has one possible result.
        keys[i] = static_cast<std::uint64_t>(ordered) << 32 | i;
    }
    if (count < 256) {
        std::sort(keys.begin(), keys.end());
    } else {
        // A stable radix sort on the value's 32 bits, a byte a pass: the indices start in
        // ascending order, so equal values keep it, as the full sort orders them.
        std::vector<std::uint64_t> other(count);
        for (int shift = 32; shift < 64; shift += 8) {
            std::size_t start[257] = {};
            // Counts go one slot above their byte so that the running sum turns start[b] into the
            // first output position of byte b. Three keys with byte 0 and two with byte 1 give
            // starts 0 and 3.
            for (std::uint64_t key : keys) ++start[((key >> shift) & 0xFF) + 1];
            // Reading keys[0] relies on this branch having at least 256 keys.
            if (start[((keys[0] >> shift) & 0xFF) + 1] == count) continue;  // one byte value: nothing moves
            for (std::size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
            for (std::uint64_t key : keys) other[start[(key >> shift) & 0xFF]++] = key;
            // The swap follows each pass that moved keys, so keys holds the latest order even when
            // later passes are skipped.
            keys.swap(other);
        }
    }
    std::vector<std::int32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::int32_t>(keys[i] & 0xFFFFFFFFu);
    return order;
}

// Filtering the sorted order of the whole series leaves the window's points in sorted order, so no
// new sort is needed. The order must belong to the same y, and first and count must lie inside it.
double WindowRanks(const std::vector<std::int32_t>& order, const float* y, std::int32_t first, std::int32_t count,
                   double* doubledRanks) {
    if (first == 0 && static_cast<std::size_t>(count) == order.size())
        return AssignRanks(order, y, [](std::int32_t i) { return i; }, doubledRanks);
    // Scratch kept per thread: ranking run after run allocates nothing.
    thread_local std::vector<std::int32_t> inside;
    inside.clear();
    inside.reserve(static_cast<std::size_t>(count));
    const auto lo = static_cast<std::uint32_t>(first);
    for (std::int32_t i : order)
        if (static_cast<std::uint32_t>(i) - lo < static_cast<std::uint32_t>(count)) inside.push_back(i);
    return AssignRanks(inside, y, [first](std::int32_t i) { return i - first; }, doubledRanks);
}

double RunRanks(const float* y, std::int32_t count, double* doubledRanks) {
    const std::vector<std::int32_t> order = RankOrder(y, count);
    return AssignRanks(order, y, [](std::int32_t i) { return i; }, doubledRanks);
}

// Here d is the sum of squared differences of plain ranks, not doubled ones. With n = 4, d = 2 and
// no ties, en3n is 60 and the result is 1 - 0.1 x 2 = 0.8.
double SpearmanFromSums(double n, double d, double tiesA, double tiesB) {
    const double en3n = n * n * n - n;
    const double fac = (1.0 - tiesA / en3n) * (1.0 - tiesB / en3n);
    return (1.0 - (6.0 / en3n) * (d + (tiesA + tiesB) / 12.0)) / std::sqrt(fac);
}

float SpearmanCorrelation(const float* a, const float* b, std::int32_t c) {
    if (c <= 0) return 0.0f;
    std::vector<double> ra(static_cast<std::size_t>(c)), rb(static_cast<std::size_t>(c));
    const double tiesA = RunRanks(a, c, ra.data());
    const double tiesB = RunRanks(b, c, rb.data());
    double d4 = 0.0;  // exact: whole numbers far below 2^53
    for (std::int32_t k = 0; k < c; ++k) {
        const double diff = ra[k] - rb[k];
        d4 += diff * diff;
    }
    // Doubled ranks make each squared difference four times too large, hence the division by 4.
    return static_cast<float>(SpearmanFromSums(c, d4 / 4.0, tiesA, tiesB));
}

// Gives what SpearmanCorrelation gives for the two runs, but from orders of the whole series. Each
// order must have been found for the values passed beside it.
float SpearmanCorrelationOfRuns(const std::vector<std::int32_t>& orderA, const float* a, std::int32_t firstA,
                                const std::vector<std::int32_t>& orderB, const float* b, std::int32_t firstB,
                                std::int32_t c) {
    if (c <= 0) return 0.0f;
    // Scratch kept per thread: one comparison after another allocates nothing.
    thread_local std::vector<double> ra, rb;
    ra.resize(static_cast<std::size_t>(c));
    rb.resize(static_cast<std::size_t>(c));
    const double tiesA = WindowRanks(orderA, a, firstA, c, ra.data());
    const double tiesB = WindowRanks(orderB, b, firstB, c, rb.data());
    double d4 = 0.0;  // the same sum in the same order as SpearmanCorrelation
    for (std::int32_t k = 0; k < c; ++k) {
        const double diff = ra[k] - rb[k];
        d4 += diff * diff;
    }
    return static_cast<float>(SpearmanFromSums(c, d4 / 4.0, tiesA, tiesB));
}

KendallResult KendallTau(const float* a, const float* b, std::int32_t n) {
    // Knight's O(n log n) count: sort by (a, b); pairs tied in a and in both are counted over
    // the runs; discordant pairs are the strict inversions of b left in that order, counted
    // by a merge sort, which also leaves b sorted for its own tie count.
    KendallResult result;
    // With no points all three results are NaN, not 0, which would read as no correlation.
    if (n <= 0) {
        result.tau = std::nan("");
        result.z = result.tau;
        result.probability = result.tau;
        return result;
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // NaN is placed after all numbers because std::sort needs a consistent order, which a plain <
    // does not give when NaN is present.
    std::sort(order.begin(), order.end(), [a, b](std::int32_t i, std::int32_t j) {
        if (ValueLess(a[i], a[j])) return true;
        if (ValueLess(a[j], a[i])) return false;
        return ValueLess(b[i], b[j]);
    });
    // Counted in 64 bits: 100000 points already make 4999950000 pairs.
    const auto pairs = [](std::int64_t t) { return t * (t - 1) / 2; };
    std::int64_t tiedA = 0, tiedBoth = 0;
    for (std::size_t k = 0; k < order.size();) {
        std::size_t end = k + 1;
        while (end < order.size() && a[order[end]] == a[order[k]]) ++end;
        tiedA += pairs(static_cast<std::int64_t>(end - k));
        // Inside a run of equal a the points are sorted by b, so pairs tied in both are
        // neighbours.
        for (std::size_t q = k; q < end;) {
            std::size_t e2 = q + 1;
            while (e2 < end && b[order[e2]] == b[order[q]]) ++e2;
            tiedBoth += pairs(static_cast<std::int64_t>(e2 - q));
            q = e2;
        }
        k = end;
    }
    std::vector<float> seq(order.size()), buffer(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) seq[k] = b[order[k]];
    std::int64_t discordant = 0;
    for (std::size_t width = 1; width < seq.size(); width *= 2) {
        for (std::size_t left = 0; left < seq.size(); left += 2 * width) {
            // Both bounds are clamped because the last run may be short or have no partner; it is
            // then copied over unchanged.
            const std::size_t mid = std::min(left + width, seq.size()), right = std::min(left + 2 * width, seq.size());
            std::size_t i = left, j = mid, out = left;
            while (i < mid && j < right) {
                if (ValueLess(seq[j], seq[i])) {
                    // The value from the right half is smaller than all mid - i values still
                    // waiting on the left, so it forms that many discordant pairs at once. Equal
                    // values take the left one first and add nothing.
                    discordant += static_cast<std::int64_t>(mid - i);
                    buffer[out++] = seq[j++];
                } else {
                    buffer[out++] = seq[i++];
                }
            }
            while (i < mid) buffer[out++] = seq[i++];
            while (j < right) buffer[out++] = seq[j++];
        }
        seq.swap(buffer);
    }
    // The values now stand in ascending order, so ties in b are neighbours whatever their a was.
    std::int64_t tiedB = 0;
    for (std::size_t k = 0; k < seq.size();) {
        std::size_t end = k + 1;
        while (end < seq.size() && seq[end] == seq[k]) ++end;
        tiedB += pairs(static_cast<std::int64_t>(end - k));
        k = end;
    }
    const std::int64_t all = pairs(n);
    // Pairs tied in both were subtracted twice and are added back once; the rest is concordant
    // minus discordant. For a = 1, 2, 3 and b = 1, 3, 2 there are 3 pairs, no ties and 1
    // discordant pair, so the score is 1 and tau is 1/3.
    const std::int64_t score = all - tiedA - tiedB + tiedBoth - 2 * discordant;
    const auto n1 = static_cast<double>(all - tiedA), n2 = static_cast<double>(all - tiedB);
    result.tau = static_cast<double>(score) / (std::sqrt(n1) * std::sqrt(n2));
    const double en = n;
    // The variance of tau for independent series, taken without a correction for ties: 50 / 810,
    // about 0.062, for 10 points.
    const double variance = (4.0 * en + 10.0) / (9.0 * en * (en - 1.0));
    result.z = result.tau / std::sqrt(variance);
    // Two-sided probability from the normal distribution: z of 1.96 in either direction gives
    // about 0.05.
    result.probability = Erfc(std::fabs(result.z) / std::sqrt(2.0));
    return result;
}

float MeanAbsoluteDifference(const float* a, const float* b, std::int32_t c) {
    // Four running sums in a fixed interleaving: the same result on every run and every thread.
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    std::int64_t counted = 0;
    for (std::int32_t k = 0; k < c; ++k) {
        // Points where neither value is above 0 count neither in the sum nor in the mean. For 0,
        // 2, 5 against 0, 4, 5 the first pair is skipped and the result is 2 / 2 = 1.
        if (std::max(a[k], b[k]) > 0.0f) {
            sum[k & 3] += std::fabs(a[k] - b[k]);
            ++counted;
        }
    }
    const double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    // The value 0 therefore stands for equal runs and also for runs without a positive point.
    if (counted == 0 || total == 0.0) return 0.0f;
    return static_cast<float>(total / static_cast<double>(counted));
}

ChiSquareResult ChiSquareObservedExpected(const float* observed, const float* expected, std::int32_t bins,
                                          std::int32_t dfCount, std::int32_t constraints) {
    ChiSquareResult result;
    // The degrees of freedom come from the caller's count and are not lowered for bins skipped
    // below.
    result.df = static_cast<double>(dfCount) - constraints;
    for (std::int32_t k = 0; k < bins; ++k) {
        // A positive expected value is needed for the division. An observed 12 against an expected
        // 10 adds 4 / 10 = 0.4.
        if (expected[k] > 0.0f && observed[k] > 0.0f) {
            const double diff = static_cast<double>(observed[k]) - expected[k];
            result.chisq += diff * diff / expected[k];
        }
    }
    result.probability = ChiSquareProbability(result.chisq, result.df);
    return result;
}

namespace {

// The two measures of a pair whose series stand at one x.
SpearmanResult SpearmanAtOneX(const PatternSeries& sample, const PatternSeries& reference, SpearmanVariant variant,
                              float shift, float from, float to) {
    SpearmanResult result;
    // Each early return below hands back the result as it was default-constructed.
    const std::int32_t minimum = variant == SpearmanVariant::Range ? kRangeMinPoints : kSpearmanMinPoints;
    if (!sample.y || !reference.y || sample.count < minimum || reference.count < minimum) return result;
    RangeOptions options;
    // The plain variant ignores the shift, and from and to matter just for the range variant,
    // which alone turns the limits on.
    if (variant != SpearmanVariant::Plain) options.shift = shift;
    options.raiseNegativeStart = variant == SpearmanVariant::Shifted;
    options.limits = variant == SpearmanVariant::Range;
    options.from = from;
    options.to = to;
    const auto common = CommonRange(sample.start, sample.end, reference.start, reference.end, options);
    if (!common) return result;
    const auto window = FitWindow(*common, sample.count, reference.count);
    if (!window) return result;
    thread_local std::vector<float> measuredA, measuredB;
    if (JointlyMeasuredRuns(sample, reference, *window, measuredA, measuredB)) {
        const auto c = static_cast<std::int32_t>(measuredA.size());
        // Leaving out gaps can bring a window that fitted below the minimum, so the length is
        // checked again.
        if (c < kMinComparedPoints) return result;
        result.pearson = PearsonCorrelation(measuredA.data(), measuredB.data(), c);
        // The copied runs no longer match the stored series, so they are sorted afresh and the
        // memo is not used.
        result.rs = SpearmanCorrelation(measuredA.data(), measuredB.data(), c);
        return result;
    }
    const float* a = sample.y + window->first1;
    const float* b = reference.y + window->first2;
    result.pearson = PearsonCorrelation(a, b, window->count);
    if (sample.record && reference.record) {
        // Each record's series is sorted once however many patterns it is compared with.
        const auto orderA = sample.record->Ranks().OrderOf(sample.y, sample.count);
        const auto orderB = reference.record->Ranks().OrderOf(reference.y, reference.count);
        // The two shared pointers keep the orders alive during the call even if another thread
        // replaces a memo's entry.
        result.rs = SpearmanCorrelationOfRuns(*orderA, sample.y, window->first1, *orderB, reference.y, window->first2,
                                              window->count);
    } else {
        result.rs = SpearmanCorrelation(a, b, window->count);
    }
    return result;
}

// Returns 0 when the pair cannot be compared, the same value as for identical profiles, so a
// caller cannot tell these cases apart by the result.
float DistanceAtOneX(const PatternSeries& sample, const PatternSeries& reference, float shift, float from, float to) {
    if (!sample.y || !reference.y || sample.count < kRangeMinPoints || reference.count < kRangeMinPoints) return 0.0f;
    RangeOptions options;
    options.shift = shift;
    options.raiseNegativeStart = true;
    options.limits = true;
    options.from = from;
    options.to = to;
    const auto common = CommonRange(sample.start, sample.end, reference.start, reference.end, options);
    // CommonRange lifts a negative start of the reference alone, so a sample that starts below 0
    // is turned away here.
    if (!common || sample.start < 0.0f || common->lo < 0.0f) return 0.0f;
    const auto window = FitWindow(*common, sample.count, reference.count);
    if (!window) return 0.0f;
    thread_local std::vector<float> measuredA, measuredB;
    if (JointlyMeasuredRuns(sample, reference, *window, measuredA, measuredB)) {
        const auto c = static_cast<std::int32_t>(measuredA.size());
        return c < kMinComparedPoints ? 0.0f : MeanAbsoluteDifference(measuredA.data(), measuredB.data(), c);
    }
    return MeanAbsoluteDifference(sample.y + window->first1, reference.y + window->first2, window->count);
}

}  // namespace

// Each measure is taken once, at the meeting x: a series without points stays where it is and
// meets nothing, so the pair gives the measure of an empty comparison.
SpearmanResult SpearmanMatch(const PatternSeries& sample, const PatternSeries& reference, SpearmanVariant variant,
                             float shift, float from, float to) {
    // Series of equal factor already stand at one x and are compared as they are, without building
    // the converted pair.
    if (sample.factor == reference.factor) return SpearmanAtOneX(sample, reference, variant, shift, from, to);
    // Shift and limits are given in the sample's x.
    const SeriesAtOneX pair(sample, reference);
    return SpearmanAtOneX(pair.A(), pair.B(), variant, static_cast<float>(shift * pair.RatioA()),
                          pair.AtMeeting(from), pair.AtMeeting(to));
}

float FullProfileDistance(const PatternSeries& sample, const PatternSeries& reference, float shift, float from,
                          float to) {
    if (sample.factor == reference.factor) return DistanceAtOneX(sample, reference, shift, from, to);
    const SeriesAtOneX pair(sample, reference);
    // The shift is scaled by a ratio, while the limits are positions and are converted one by one;
    // all three must be in the same x as the converted pair.
    return DistanceAtOneX(pair.A(), pair.B(), static_cast<float>(shift * pair.RatioA()), pair.AtMeeting(from),
                          pair.AtMeeting(to));
}

}  // namespace trov::pattern
