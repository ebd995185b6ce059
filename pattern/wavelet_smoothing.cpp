#include "pattern/wavelet_smoothing.h"

#include <cmath>
#include <vector>

#include "pattern/numerics.h"
#include "pattern/pattern_handles.h"
#include "pattern/processing_exports.h"
#include "pattern/processing_grid.h"
#include "pattern/processing_items.h"
#include "pattern/profile_helpers.h"
#include "pattern/wvlt/lib/wxfrm_t.h"

namespace trov::pattern {

float NoiseLevelFromFinest(float* c, std::int32_t n, float scale) {
    const std::int32_t half = n / 2, quarter = n / 4;
    if (quarter < 1) return 0.0f;  // too short for a finest level worth the name
    float* finest = c + half;
    for (std::int32_t i = 0; i < n - half; ++i) finest[i] = std::fabs(finest[i]);
    const float m = SelectKthSmallest(finest, static_cast<std::size_t>(n - half), static_cast<std::size_t>(quarter));
    return static_cast<float>(m / 0.6745) * (static_cast<float>(n / 8) * scale);
}

float SureThreshold(const float* a, std::int32_t b) {
    std::int32_t z = 0;
    while (z < b && !(a[z] > 0.0f)) ++z;
    float best = static_cast<float>(b - 2 * z), t = 0.0f, sum = 0.0f;
    for (std::int32_t j = 1; j <= b; ++j) {
        const float v = a[j - 1];
        sum += v * v;
        const float risk = static_cast<float>(b - j) * v * v + sum + static_cast<float>(b - 2 * j);
        if (risk < best) {
            best = risk;
            t = v;
        }
    }
    return t;
}

void SureShrinkLevels(float* w, std::int32_t n) {
    std::vector<float> a(w, w + n);
    for (float& v : a) v = std::fabs(v);
    float t = 0.0f;  // a level too weak for its own threshold before any other level: shrink nothing
    for (std::int32_t b = 1; b + 1 < n; b *= 2) {
        float s = 0.0f;
        for (std::int32_t i = b; i < 2 * b; ++i) s += w[i] * w[i];
        const double gamma = std::pow(std::log(static_cast<double>(b)) / std::log(2.0), 1.5) / std::sqrt(static_cast<double>(b)) + 1.0;
        if (s >= gamma) {
            HeapSort(a.data() + b, static_cast<std::size_t>(b));
            t = SureThreshold(a.data() + b, b);
        }
        for (std::int32_t i = b; i < 2 * b; ++i) {
            const float v = std::fabs(w[i]) - t;
            w[i] = v < 0.0f ? 0.0f : (w[i] < 0.0f ? -v : v);
        }
    }
}

namespace {

// Coefficients at a level's end mix the data with the padding after it.
constexpr std::int32_t kFilterReach = 10;

// A profile read onto the grid from a scan step grid points apart holds the scan's noise only in
// the levels the scan's own points reach: the finest detail places of its transform c (size in
// all, the profile's n points from place `first` on, round the frame's end) take those of the
// finest level wholly within that band, spread over the same places. The places of the padding
// keep theirs.
void TakeScanLevel(float* c, std::int32_t size, std::int32_t n, std::int32_t first, double step) {
    std::int32_t level = 1;
    while (std::ldexp(1.0, -level) > step / 2 * (1 + 1e-9) && (size >> level) > 1) ++level;
    if (level == 1) return;
    const std::int32_t from = (n >> level) - kFilterReach, to = n / 2 - kFilterReach;
    if (from < 1 || to < 1) return;
    // Each level's places, and the first of them that holds the profile's points alone.
    const std::int32_t places = size >> level, finest = size / 2;
    const std::int32_t at = (first + (1 << level) - 1) >> level, atFinest = (first + 1) >> 1;
    for (std::int32_t i = 0; i < to; ++i)
        c[finest + (atFinest + i) % finest] =
            c[places + (at + static_cast<std::int32_t>(static_cast<double>(i) * from / to)) % places];
}

}  // namespace

void SureSmooth(PatternRecord& record, float factor, bool atScanStep) {
    if (!(factor >= 0.0f)) factor = 1.0f;  // negative or not a number
    std::int32_t n = 0;
    const float* data = record.ProcessedProfile(n, true);
    if (!data || n < 1) return;
    const std::int32_t size = NextPowerOfTwo(n);
    // The transform's blocks stand at whole multiples of their length from x = 0 (FramePlace):
    // the profile's points go in at their grid place and the padding closes the circle. A record
    // stored before the anchors keeps its blocks from its first point.
    const std::int32_t first = AnchoredAtZero(record) ? FramePlace(HeldValue(record.StartAngle()), size) : 0;
    const auto place = [first, size](std::int32_t i) { return static_cast<std::size_t>((first + i) & (size - 1)); };
    std::vector<float> w(static_cast<std::size_t>(size), 0.0f);
    for (std::int32_t i = 0; i < n; ++i) w[place(i)] = data[i];

    // Whether the profile is the grid a coarser scan was read onto, and how far apart its points are.
    GridPlacement scan;
    if (atScanStep) {
        std::int32_t measured = 0;
        if (record.Profile(measured))
            scan = PlaceOnGrid(measured, HeldValue(record.StartAngle()), HeldValue(record.EndAngle()));
        if (!(scan.step < 1.0) || scan.count != static_cast<double>(n)) scan = {};
    }

    float sigma = 0.0f;
    const bool transformable = size >= 4;
    if (transformable) {
        wvlt::TransformSingle(w.data(), size, wvlt::Direction::Analysis, wvlt::Daubechies20Filter(), w.data());
        std::vector<float> c = w;
        if (scan.placed) TakeScanLevel(c.data(), size, n, first, scan.step);
        sigma = NoiseLevelFromFinest(c.data(), size, 0.75f * factor);
    }
    const bool noisy = sigma > 5e-8f;
    const float noise = noisy ? sigma : 0.0f, divisor = noisy ? sigma : 1.0f;
    const float root = static_cast<float>(std::sqrt(static_cast<double>(size)));
    for (float& v : w) v = root * v / divisor;
    StoreFloat(record, "Noise Level", noise);
    if (!noisy) return;

    SureShrinkLevels(w.data(), size);
    wvlt::TransformSingle(w.data(), size, wvlt::Direction::Synthesis, wvlt::Daubechies20Filter(), w.data());
    std::vector<float> smoothed(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) smoothed[static_cast<std::size_t>(i)] = sigma * w[place(i)] / root;
    StoreFloatArray(record, "Processed Profile", smoothed.data(), n);
}

}  // namespace trov::pattern

using namespace trov::pattern;

TALVEX_API void SureSmooth_Pattern(PatternHandle h, float factor) {
    try {
        if (PatternRecord* r = RecordOf(h)) SureSmooth(*r, factor);
    } catch (...) {
        // items stored before the failure stay
    }
}

TALVEX_API void SureSmoothScan_Pattern(PatternHandle h, float factor) {
    try {
        if (PatternRecord* r = RecordOf(h)) SureSmooth(*r, factor, true);
    } catch (...) {
        // items stored before the failure stay
    }
}
