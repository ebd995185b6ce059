/*
 * Picks which of two patterns supplies the peak windows, carries each window to the other pattern
 * by an index shift, tests the two stretches against each other and passes the formatted values to
 * a callback. The walk takes its threshold from the input, so a caller who wants the slider or the
 * override fetches it first. Failures while peaks are listed or counted, or the override is read,
 * are absorbed; an exception from the test or the callback leaves the walk.
 */
#include "app/matching/peak_comparison.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/core/variant_convert.h"
#include "app/matching/matching_options.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/matching/residual.h"

namespace trov::app {

namespace {

// An empty array gives an empty list, not nullopt, so the walk can still start. Halves round away
// from zero: 2.5 becomes 3.
std::optional<std::vector<std::int32_t>> PeakList(const Pattern& p) {
    try {
        const Variant v = p.peaks();
        if (!v.deref().isArray()) return std::nullopt;
        const auto values = ArraySingles(v);
        if (!values) return std::nullopt;
        std::vector<std::int32_t> out;
        out.reserve(values->size());
        for (float x : *values) out.push_back(static_cast<std::int32_t>(std::lround(x)));
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

// Peaks strictly inside (lo, hi), placed on the processed profile; none without one.
std::int32_t PeaksInRange(const Pattern& p, const std::vector<std::int32_t>& peaks, float lo, float hi) {
    // Declared outside the try so that peaks counted before an exception still count.
    std::int32_t n = 0;
    try {
        const Variant processed = p.ProcessedProfile();
        if (processed.deref().isNull() || processed.deref().isEmpty()) return 0;
        for (std::int32_t index : peaks) {
            const float x = p.IndexToAngle(index, processed);
            if (lo < x && x < hi) ++n;
        }
    } catch (...) {
    }
    return n;
}

}  // namespace

// A slider at 5 gives 0.05. The override replaces it only once ToSingle has returned, so a failed
// conversion keeps the slider's value.
float PeakComparisonThreshold(const Pattern& sample) {
    float threshold = static_cast<float>(PeakThresholdSlider()) / 100.0f;
    try {
        const Variant over = sample.item("PeakThreshOverride");
        if (!over.deref().isNull() && !over.deref().isEmpty()) threshold = ToSingle(over);
    } catch (...) {
    }
    return threshold;
}

// A missing peak list counts as zero peaks. On equal counts, record numbers 7 and 3 make the
// reference the base, 3 and 3 the sample.
bool ReferenceIsBase(const Pattern& sample, const Pattern& reference, std::int32_t sampleIndex,
                     std::int32_t referenceIndex) {
    const float lo = std::max(sample.StartAngle(), reference.StartAngle());
    const float hi = std::min(sample.EndAngle(), reference.EndAngle());
    const auto ps = PeakList(sample), pr = PeakList(reference);
    const std::int32_t nS = ps ? PeaksInRange(sample, *ps, lo, hi) : 0;
    const std::int32_t nR = pr ? PeaksInRange(reference, *pr, lo, hi) : 0;
    if (nS != nR) return nS < nR;
    return sampleIndex > referenceIndex;
}

std::int32_t WalkPeakComparison(const Pattern& sample, const Pattern& reference, const PeakComparisonInput& input,
                                const std::function<bool(const ComparedPeak&, bool referenceIsBase)>& view) {
    const auto sampleList = PeakList(sample), referenceList = PeakList(reference);
    if (!sampleList || !referenceList) return -1;
    const float lo = std::max(sample.StartAngle(), reference.StartAngle());
    const float hi = std::min(sample.EndAngle(), reference.EndAngle());
    // Written as a negation so that a NaN bound also ends the walk here.
    if (!(hi > lo)) return -1;

    const bool referenceBase = ReferenceIsBase(sample, reference, input.sampleIndex, input.referenceIndex);
    const Pattern& base = referenceBase ? reference : sample;
    const Pattern& other = referenceBase ? sample : reference;
    const std::vector<std::int32_t>& peaks = referenceBase ? *referenceList : *sampleList;
    const std::vector<float> baseProfile = ShownProfile(base), otherProfile = ShownProfile(other);
    const auto baseLast = static_cast<std::int32_t>(baseProfile.size());
    const auto otherLast = static_cast<std::int32_t>(otherProfile.size());
    // The resolution divides the window indices below, so zero ends the walk before any peak.
    if (input.dataResolution == 0.0f) return 0;

    // An index of the base's profile carried to the same x in the other's.
    const double shift =
        (static_cast<double>(base.StartAngle()) - other.StartAngle()) * static_cast<double>(input.dataResolution);
    // With starts 10 and 5 and resolution 50 the offset is 250: base index 100 and other index 350
    // both stand at x = 12. The clamp keeps the cast within 32 bits.
    const auto offset = static_cast<std::int32_t>(std::nearbyint(std::clamp(shift, -2.0e9, 2.0e9)));

    std::int16_t compared = 0;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        std::int32_t left = 0, right = 0;
        FindPeakWindow(baseProfile, peaks[i], baseLast, input.threshold, left, right);
        // Summed in 64 bits because an offset near 2e9 plus an index could overflow 32.
        std::int64_t from = static_cast<std::int64_t>(left) + offset;
        std::int64_t to = static_cast<std::int64_t>(right) + offset;
        if (from > otherLast) continue;
        // With otherLast 1000, a stretch 980 to 1020 is cut to 980 to 999.
        if (to > otherLast) to = otherLast - 1;
        if (from < 1) from = 1;
        if (to < 1 || from > to || left > right) continue;
        const float xLeft = static_cast<float>(left) / input.dataResolution + base.StartAngle();
        const float xRight = static_cast<float>(right) / input.dataResolution + base.StartAngle();
        // The whole window must lie in the common range, and one of zero width is dropped.
        if (!(lo <= xLeft && xRight <= hi && xLeft != xRight)) continue;

        float d = 1.0f, probability = 0.0f, para = 0.0f;
        other.KolSmir_OnePeak(base, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), left, right, d,
                              probability, para);
        para = std::fabs(para);
        ++compared;
        ComparedPeak peak;
        peak.left = left;
        peak.right = right;
        peak.xLeft = xLeft;
        peak.xRight = xRight;
        const char sep = UserSeparator();
        peak.info = "Kol-Smir d-value: " + FixedText(d, 3, sep) + "\r\nKol-Smir prob: " + FixedText(probability, 3, sep) +
                    "\r\n Para Peak: " + FixedText(para, 3, sep);
        peak.compared = compared;
        // Skipped peaks count here but not in compared: if the first is skipped, the second has
        // number 2 and compared 1.
        peak.peakNumber = static_cast<std::int16_t>(i + 1);
        if (view(peak, referenceBase)) break;
    }
    return compared;
}

}  // namespace trov::app
