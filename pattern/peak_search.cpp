/*
 * Finds peaks in a pattern and removes spikes from plain arrays. PeakSearch pads the profile to a
 * power of two, derives it with a smoothing filter, lets ScanPeaks look for falling zero crossings
 * of the derivative, and stores the results in the record. RemoveSpikes is independent of that and
 * works in place on an array. The two exported functions at the end wrap these and let no
 * exception out.
 */
#include "pattern/peak_search.h"

#include <algorithm>
#include <cmath>

#include "pattern/numerics.h"
#include "pattern/pattern_handles.h"
#include "pattern/processing_exports.h"
#include "pattern/processing_items.h"
#include "pattern/profile_helpers.h"

namespace trov::pattern {

namespace {

constexpr std::int32_t kHalfWidth = 20;  // derivative scan: peak window and end reserve
constexpr std::int32_t kSmoothing = 60;  // points each side of the derivative's fit

}  // namespace

std::vector<std::int32_t> ScanPeaks(const float* d, const float* p, std::int32_t n, float threshold, std::int32_t kind) {
    const float flankThreshold = kind == 1 ? 0.0001f : 0.0005f;
    const std::int32_t margin = kind == 1 ? 60 : 40;
    // 1-based views: D(j) is d[j - 1].
    auto D = [d](std::int32_t j) { return d[j - 1]; };
    auto P = [p](std::int32_t j) { return p[j - 1]; };
    std::vector<std::int32_t> peaks;
    // With n = 1000, last is 979 and j runs from 21 to 978. The margin then narrows accepted
    // positions to 41..938, or 61..918 for kind 1. Below 43 points the loop does not run at all.
    const std::int32_t last = n - (kHalfWidth + 1);
    float prev1 = 0.0f, prev2 = 0.0f;
    for (std::int32_t j = kHalfWidth + 1; j <= last - 1; ++j) {
        // prev2 and prev1 are the derivative at j - 2 and j - 1, so this is a change from rising
        // to falling. The starting zeros pass the test too, but the margin rejects those first
        // positions.
        if (prev2 >= 0.0f && prev1 <= 0.0f) {
            std::int32_t peak = j - kHalfWidth;
            float v = P(peak);
            // Walks back while the derivative does not fall, to the steepest slope of the rising
            // flank; right does the same forward to the lowest value.
            float left = D(j);
            for (std::int32_t k = j - 1; k >= 1 && D(k) >= left; --k) left = D(k);
            float right = D(j);
            for (std::int32_t k = j + 1; k <= last - 1 && D(k) <= right; ++k) right = D(k);
            // Together with the starting point this covers j - 20 to j + 10, for j = 100 the
            // points 80 to 110. The top is taken from the profile itself, and of equal values the
            // first wins.
            for (std::int32_t k = j - (kHalfWidth - 1); k <= j + kHalfWidth / 2; ++k) {
                if (P(k) > v) {
                    peak = k;
                    v = P(k);
                }
            }
            // A derivative that is exactly 0 at the top meets the test at two successive j;
            // the peak is listed once.
            const bool repeated = !peaks.empty() && peaks.back() == peak;
            if (v >= threshold && left > flankThreshold && right < flankThreshold && j > margin && j < last - margin &&
                !repeated) {
                peaks.push_back(peak);
                // The scan goes upward, so at the limit the peaks with the lowest indices are the
                // ones kept.
                if (static_cast<std::int32_t>(peaks.size()) >= kMaxPeaks) break;
            }
        }
        prev2 = prev1;
        prev1 = D(j);
    }
    return peaks;
}

void PeakSearch(PatternRecord& record, float threshold, std::int32_t kind) {
    std::int32_t n = 0;
    const float* data = record.ProcessedProfile(n, true);
    // Without a profile the record is left untouched, including peaks from an earlier search.
    if (!data || n < 1) return;
    const std::int32_t size = NextPowerOfTwo(n);
    // p is filled with zeros first, so the points after the profile's n are defined input for the
    // convolution.
    std::vector<float> p(static_cast<std::size_t>(size), 0.0f), d(static_cast<std::size_t>(size));
    std::copy(data, data + n, p.begin());
    const std::int32_t window = 2 * kSmoothing + 1;
    // 121 weights, 60 points on each side of the centre. No x step goes in, so the flank
    // thresholds in ScanPeaks apply to a slope per point.
    const std::vector<double> c = SavitzkyGolay(window, kSmoothing, kSmoothing, 1, 4);
    ConvolvePeriodic(p.data(), size, c.data(), window, d.data());

    // Missing angles both read as 0 and so count as an empty range: no peaks are searched and an
    // old list is removed.
    if (record.StartAngle() != record.EndAngle()) {
        const std::vector<std::int32_t> peaks = ScanPeaks(d.data(), p.data(), n, threshold, kind);
        if (!peaks.empty()) {
            StoreLongArray(record, "Peaks", peaks.data(), static_cast<std::int32_t>(peaks.size()));
        } else {
            record.Root().RemoveChild("Peaks");  // no stale list from an earlier search
        }
    } else {
        record.Root().RemoveChild("Peaks");
    }
    // Stored whether or not peaks were found, without the padded part beyond n.
    StoreFloatArray(record, "Derivative", d.data(), n, false);
}

template <class T> void RemoveSpikes(T* v, std::int32_t n, std::int32_t window) {
    // The end values are copied from v[3] and v[n - 4], which takes at least 4 points.
    if (window < 1 || n < 4) return;
    const std::int32_t half = (window + 1) / 2;
    // Points whose whole window lies inside the array; with the usual window of 5 that is 3 .. n-4.
    const std::int32_t first = std::max(3, half - 1);
    const std::int32_t last = std::min(n - 4, n - 1 - (window - half));
    // The medians are all taken before v changes, so no window sees a value that was already
    // replaced.
    std::vector<T> medians(static_cast<std::size_t>(n), T(0)), sorted(static_cast<std::size_t>(window));
    for (std::int32_t i = first; i <= last; ++i) {
        std::copy(v + (i - half + 1), v + (i - half + 1) + window, sorted.begin());
        HeapSort(sorted.data(), sorted.size(), [](T x, T y) { return x < y; });
        // For an even window this is the lower of the two middle values: index 1 of 4.
        medians[i] = sorted[half - 1];
    }
    for (std::int32_t i = 3; i <= n - 4; ++i) {
        const T a = std::fabs(v[i]);
        if (i < first || i > last) {
            v[i] = a;
            continue;
        }
        const T m = std::fabs(medians[i]);
        const T r = m != T(0) ? std::fabs(m - a) / m : T(0);
        // The result loses its sign. A median other than 0 replaces a point that differs from it;
        // with a median of 0 the point keeps its absolute value, which also avoids dividing by 0.
        v[i] = r > T(0) ? m : a;
    }
    // Has to come after the loop above, so that the ends take over finished values.
    for (std::int32_t i = 0; i < 3; ++i) v[i] = v[3];
    for (std::int32_t i = n - 3; i < n; ++i) v[i] = v[n - 4];
}

// The template's body is only in this file, so callers elsewhere can link just these two types.
template void RemoveSpikes<float>(float*, std::int32_t, std::int32_t);
template void RemoveSpikes<double>(double*, std::int32_t, std::int32_t);

}  // namespace trov::pattern

using namespace trov;
using namespace trov::pattern;

TALVEX_API void PeakSearch_Pattern(PatternHandle h, float threshold, std::int32_t kind) {
    try {
        // A handle that yields no record is ignored. After an exception, items stored before it
        // stay in the record.
        if (PatternRecord* r = RecordOf(h)) PeakSearch(*r, threshold, kind);
    } catch (...) {
    }
}

TALVEX_API void RamanRemoveSpikes(Variant* array, std::int32_t /*count*/, std::int32_t window) {
    // The element count is the array's own; the caller's count is not trusted to index with.
    try {
        if (!array || !array->deref().isArray()) return;
        SafeArray* a = array->array();
        if (!a) return;
        // The mask drops the array flag and leaves the element type; arrays of other types are
        // left unchanged.
        switch (array->deref().vt() & 0x1F) {
        case VT_R4: RemoveSpikes(a->data<float>(), a->count(), window); break;
        case VT_R8: RemoveSpikes(a->data<double>(), a->count(), window); break;
        default: break;
        }
    } catch (...) {
    }
}
