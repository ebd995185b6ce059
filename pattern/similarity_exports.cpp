// Exports of the rank and peak similarity measures over pattern handles and automation arrays.

#include "pattern/similarity_exports.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pattern/pattern_handles.h"
#include "pattern/similarity.h"
#include "pattern/statistics.h"
#include "pattern/stored_factor.h"

using namespace trov;
using namespace trov::pattern;

namespace {

// Replaces a probability that is exactly 0 as a single, so that Kendall_Peaks and
// KolSmir_Peak_Match report a positive value for a computed test.
constexpr float kSmallestProbability = 1e-7f;

// Lets callers pass null for a result they don't want, so the exports never have to test their
// result pointers themselves.
void Put(float* target, float value) {
    if (target) *target = value;
}

// A handle without a record gives an empty series (null y, count 0), so a missing pattern takes
// the same path as one that is too short.
PatternSeries SeriesOf(PatternHandle h, std::int32_t minimum) {
    PatternRecord* record = RecordOf(h);
    return record ? ComparisonSeries(*record, minimum) : PatternSeries{};
}

// The array of a single or double automation value; null for anything else.
const SafeArray* RealArray(const Variant* v) {
    // A value that holds a reference is followed first, so the kind tested is that of the array
    // itself. The array returned may still be null, hence callers test the result.
    if (!v) return nullptr;
    const Variant& value = v->deref();
    if (!value.isArray() || (value.kind() != VT_R4 && value.kind() != VT_R8)) return nullptr;
    return value.array();
}

// The elements of a single or double array as singles.
std::vector<float> Singles(const SafeArray& a) {
    // A negative count becomes 0 here; converted to size_t unchecked it would ask for a huge
    // vector.
    std::vector<float> out(static_cast<std::size_t>(std::max(a.count(), 0)));
    // Everything that isn't VT_R4 is read as double, so only arrays that passed RealArray may come
    // here.
    if (a.elementType() == VT_R4) std::copy_n(a.data<float>(), out.size(), out.begin());
    else std::transform(a.data<double>(), a.data<double>() + out.size(), out.begin(),
                        [](double v) { return static_cast<float>(v); });
    return out;
}

// Common body of the three pattern exports. Pearson's r is set to 0 before anything can throw, so
// after a failure both correlations read 0.
float Spearman(PatternHandle sample, PatternHandle reference, SpearmanVariant variant, float shift, float* pearson,
               float from, float to) {
    Put(pearson, 0.0f);
    try {
        // The minimum also decides which series is read: a processed profile of 7 points is used
        // for Range, while the other variants, which ask for 10, turn to "Profile".
        const std::int32_t minimum = variant == SpearmanVariant::Range ? kRangeMinPoints : kSpearmanMinPoints;
        const SpearmanResult r =
            SpearmanMatch(SeriesOf(sample, minimum), SeriesOf(reference, minimum), variant, shift, from, to);
        Put(pearson, r.pearson);
        return r.rs;
    } catch (...) {
        return 0.0f;
    }
}

// Index range rules shared by the peak tests: an upper index past the series is cut to its
// last point, a lower index below 1 becomes 1.
void ClampRange(std::int32_t count, std::int32_t& from, std::int32_t& to) {
    // Indices are 0-based, so point 0 is never part of a range. The result can be empty: with
    // count 1, a range 0 .. 5 becomes 1 .. 0, of length 0. Callers must therefore check the length
    // before they read.
    if (to >= count) to = count - 1;
    if (from < 1) from = 1;
}

}  // namespace

float Spearman_Match(PatternHandle sample, PatternHandle reference, float* pearson) {
    return Spearman(sample, reference, SpearmanVariant::Plain, 0.0f, pearson, 0.0f, 0.0f);
}

float Spearman_Match2(PatternHandle sample, PatternHandle reference, float shift, float* pearson) {
    return Spearman(sample, reference, SpearmanVariant::Shifted, shift, pearson, 0.0f, 0.0f);
}

float Spearman_Match_range(PatternHandle sample, PatternHandle reference, float shift, float* pearson, float from,
                           float to) {
    return Spearman(sample, reference, SpearmanVariant::Range, shift, pearson, from, to);
}

float Spearman_Match_columns(Variant* column1, Variant* column2, std::int32_t n, float* pearson) {
    try {
        if (!column1 || !column2) return 0.0f;
        const Variant& v1 = column1->deref();
        const Variant& v2 = column2->deref();
        // Only single-precision arrays pass, because their data is read in place as float without
        // the conversion Singles makes.
        if (!v1.isArray() || v1.kind() != VT_R4 || !v1.array()) return 0.0f;
        if (!v2.isArray() || v2.kind() != VT_R4 || !v2.array()) return 0.0f;
        const SafeArray& a = *v1.array();
        const SafeArray& b = *v2.array();
        // A negative n counts as 0 and a large one is cut to the shorter array: n = 20 with arrays
        // of 12 and 15 elements compares 12.
        const std::int32_t count = std::clamp(n, 0, std::min(a.count(), b.count()));
        Put(pearson, 0.0f);
        Put(pearson, PearsonCorrelation(a.data<float>(), b.data<float>(), count));
        return SpearmanCorrelation(a.data<float>(), b.data<float>(), count);
    } catch (...) {
        return 0.0f;
    }
}

std::int32_t Kendall_Peaks(PatternHandle sample, PatternHandle reference, std::int32_t from1, std::int32_t to1,
                           std::int32_t from2, std::int32_t to2, float* tau, float* probability, std::int32_t) {
    try {
        const PatternSeries a = SeriesOf(sample, kSpearmanMinPoints);
        const PatternSeries b = SeriesOf(reference, kSpearmanMinPoints);
        // This return comes before any result is written, so tau and probability keep the values
        // the caller put there.
        if (!a.y || !b.y || a.count < kSpearmanMinPoints || b.count < kSpearmanMinPoints) return 0;
        ClampRange(b.count, from2, to2);
        ClampRange(a.count, from1, to1);
        // Points are paired from the start of each range, so the longer one loses its tail: 1 ..
        // 20 against 5 .. 14 compares 10 pairs.
        const std::int32_t length = std::min(to1 - from1 + 1, to2 - from2 + 1);
        if (length < 2) {
            // No pair of points to rank: no association and no evidence against chance.
            Put(tau, 0.0f);
            Put(probability, 1.0f);
            return 0;
        }
        const KendallResult r = KendallTau(a.y + from1, b.y + from2, length);
        auto p = static_cast<float>(r.probability);
        // A tiny positive double such as 1e-50 becomes 0 when narrowed to single, so the test has
        // to follow the cast.
        if (p == 0.0f) p = kSmallestProbability;
        Put(tau, static_cast<float>(r.tau));
        Put(probability, p);
        return 0;
    } catch (...) {
        return 0;
    }
}

float Kendall_Match(PatternHandle sample, PatternHandle reference, std::int32_t* out) {
    if (out) *out = 0;
    try {
        PatternRecord* s = RecordOf(sample);
        PatternRecord* r = RecordOf(reference);
        if (!s || !r) return 0.0f;
        std::int32_t n1 = 0, n2 = 0;
        const float* a = s->ProcessedProfile(n1, false);
        const float* b = r->ProcessedProfile(n2, false);
        if (!a || !b || n1 < kSpearmanMinPoints || n2 < kSpearmanMinPoints) return 0.0f;
        PatternSeries sa, sb;
        sa.y = a;
        sa.count = n1;
        sa.start = s->StartAngle();
        sa.end = s->EndAngle();
        // The factors must be set before the pair is built, since SeriesAtOneX chooses the common
        // x by them.
        sa.factor = StoredFactor(*s);
        sb.y = b;
        sb.count = n2;
        sb.start = r->StartAngle();
        sb.end = r->EndAngle();
        sb.factor = StoredFactor(*r);
        // Both at one x, whatever factor each was stored with.
        const SeriesAtOneX pair(sa, sb);
        const PatternSeries& x = pair.A();
        const PatternSeries& y = pair.B();
        // Default options mean no shift and no limits, and a negative start is left as it is.
        const auto common = CommonRange(x.start, x.end, y.start, y.end, {});
        if (!common) return 0.0f;
        // Keeps the reads below inside both series. If the second has 60 points and its run starts
        // at 40, at most 20 pairs remain; from 55 only 5 would, and the result is 0.
        const auto window = FitWindow(*common, x.count, y.count);
        if (!window) return 0.0f;
        return static_cast<float>(KendallTau(x.y + window->first1, y.y + window->first2, window->count).tau);
    } catch (...) {
        return 0.0f;
    }
}

std::int32_t KolSmir_Peak_Match(PatternHandle sample, PatternHandle reference, std::int32_t from1, std::int32_t to1,
                                std::int32_t from2, std::int32_t to2, float* d, float* probability, float* pearson) {
    try {
        PatternRecord* s = RecordOf(sample);
        PatternRecord* r = RecordOf(reference);
        const PatternSeries a = s ? ProcessedOrRawSeries(*s) : PatternSeries{};
        const PatternSeries b = r ? ProcessedOrRawSeries(*r) : PatternSeries{};
        if (!a.y || !b.y || a.count < 1 || b.count < 1) {
            Put(d, 1.0f);
            Put(probability, 0.0f);
            return 0;
        }
        ClampRange(b.count, from2, to2);
        ClampRange(a.count, from1, to1);
        // Written before the test runs, so an exception further down leaves distance 1 and
        // probability 0.
        Put(d, 1.0f);
        Put(probability, 0.0f);
        const std::int32_t n1 = to1 - from1 + 1, n2 = to2 - from2 + 1;
        // An empty range is told apart from a missing series: distance 0 with the smallest
        // probability, against distance 1 with probability 0.
        if (n1 <= 0 || n2 <= 0) {
            Put(d, 0.0f);
            Put(probability, kSmallestProbability);
        } else {
            // The upper index is inclusive, so the end of the copy lies one past it; ClampRange
            // has kept that within the series.
            std::vector<float> x(a.y + from1, a.y + to1 + 1), y(b.y + from2, b.y + to2 + 1);
            const KolmogorovSmirnovResult ks = KolmogorovSmirnovTwoSample(x.data(), x.size(), y.data(), y.size());
            auto p = static_cast<float>(ks.probability);
            if (p == 0.0f) p = kSmallestProbability;
            Put(d, static_cast<float>(ks.d));
            Put(probability, p);
        }
        // The Kolmogorov-Smirnov test accepts runs of different lengths, but Pearson's r needs
        // pairs. Ranges of 30 and 20 points give the test all 50 values and r the first 20 of
        // each.
        const std::int32_t shorter = std::min(n1, n2);
        Put(pearson, shorter > 0 ? PearsonCorrelation(a.y + from1, b.y + from2, shorter) : 0.0f);
        return 0;
    } catch (...) {
        return 0;
    }
}

float Brent_Match_Parametric(PatternHandle sample, PatternHandle reference, std::int32_t* out, float* pearson) {
    if (out) *out = 0;
    return Spearman_Match(sample, reference, pearson);
}

double Kolmogorov_Q(double lambda) { return KolmogorovQ(lambda); }

float chi_sq_0(Variant* array, std::int32_t, float* probability, float* d) {
    try {
        const SafeArray* a = RealArray(array);
        // RealArray also lets doubles through; the element size restricts this test to singles.
        if (!a || a->elementSize() != 4) return -1.0f;
        const std::vector<float> values = Singles(*a);
        // Element 0 is skipped below, so at least two elements are needed to leave one value to
        // test.
        if (values.size() < 2) {
            Put(d, 0.0f);
            Put(probability, 1.0f);
            return -1.0f;
        }
        std::vector<float> sampleA, ones(values.size() - 1, 1.0f);
        // The values 5, 0, -3 give the sample 1, 2, tested against 1, 1. Half of the sample lies
        // at or below 1 against all of the ones, so d is 0.5.
        for (std::size_t k = 1; k < values.size(); ++k) sampleA.push_back(std::fabs(values[k] + 1.0f));
        const KolmogorovSmirnovResult ks =
            KolmogorovSmirnovTwoSample(sampleA.data(), sampleA.size(), ones.data(), ones.size());
        Put(d, static_cast<float>(ks.d));
        Put(probability, static_cast<float>(ks.probability));
    } catch (...) {
    }
    return -1.0f;
}

float calc_chi_sq_pat(PatternHandle pattern, Variant* expected, float* probability, std::int32_t) {
    try {
        const SafeArray* e = RealArray(expected);
        if (!e) return 0.0f;
        PatternRecord* record = RecordOf(pattern);
        std::int32_t observedCount = 0;
        const float* observed = record ? record->ProcessedProfile(observedCount, false) : nullptr;
        // Without a profile the count must be 0, so that the length test below returns before the
        // null pointer is used.
        if (!observed) observedCount = 0;
        if (observedCount < 10 || e->count() < 10) return -1.0f;
        const std::vector<float> expectedValues = Singles(*e);
        const std::int32_t n = std::min(observedCount, e->count());
        // Both series start at their second element. With 100 observed and 80 expected values, n
        // is 80, 79 bins are summed and df is 80 - 1 = 79; bins skipped for a value not above 0
        // still count in df.
        const ChiSquareResult r = ChiSquareObservedExpected(observed + 1, expectedValues.data() + 1, n - 1, n, 1);
        Put(probability, static_cast<float>(r.probability));
        return static_cast<float>(r.chisq);
    } catch (...) {
        return -2.0f;
    }
}

float calc_chi_sq(Variant* observed, std::int32_t, Variant* expected, std::int32_t, float* probability, std::int32_t) {
    try {
        const SafeArray* o = RealArray(observed);
        const SafeArray* e = RealArray(expected);
        if (!o || !e) return 0.0f;
        // Two double arrays pass RealArray and end here with 6, whereas calc_chi_sq_pat converts
        // double expected values.
        if (o->elementSize() != 4 || e->elementSize() != 4) return 6.0f;
        std::vector<float> ov = Singles(*o), ev = Singles(*e);
        const std::int32_t n = std::min(o->count(), e->count());
        // Negative values become 0, and a bin with a 0 on either side adds nothing to the sum.
        for (auto* v : {&ov, &ev})
            for (float& x : *v) x = std::max(x, 0.0f);
        // With n of 0 or 1 there are no bins, and the pointers below stay at the start instead of
        // moving past an empty vector. df is then n - 1, at most 0, for which the chi-square
        // raises, so the result is -2.
        const std::int32_t bins = std::max(n - 1, 0);
        const ChiSquareResult r =
            ChiSquareObservedExpected(ov.data() + (bins > 0 ? 1 : 0), ev.data() + (bins > 0 ? 1 : 0), bins, n, 1);
        Put(probability, static_cast<float>(r.probability));
        return static_cast<float>(r.chisq);
    } catch (...) {
        return -2.0f;
    }
}
