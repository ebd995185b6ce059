#pragma once
// The peak-by-peak comparison of the matching window's sample with one reference, without
// windows: one pattern is the base; around each of its peaks inside the common x range the
// valley-to-valley window is cut out, the same x stretch of the other pattern is compared with
// it, and each compared peak is handed to a viewer (the overlay window) until it asks to stop.

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/pattern.h"

namespace trov::app {

// One compared peak as the viewer gets it.
struct ComparedPeak {
    std::int32_t left = 0, right = 0;  // the peak window on the base's profile (1-based)
    float xLeft = 0.0f, xRight = 0.0f;  // the same window in the base's stored x
    std::string info;                   // the three test values, CR LF between them
    std::int16_t compared = 0;          // peaks compared so far, this one included
    std::int16_t peakNumber = 0;        // the peak's place in the base's peak list
};

struct PeakComparisonInput {
    float threshold = 0.05f;      // the peak threshold (the slider / 100, or "PeakThreshOverride")
    float dataResolution = 50.0f;  // points per stored x unit
    std::int32_t sampleIndex = 0;  // the sample's record number (0 when the opener gave none)
    std::int32_t referenceIndex = 0;
};

// The threshold of the options dialog's slider, or the sample's "PeakThreshOverride".
float PeakComparisonThreshold(const Pattern& sample);

// Which pattern is the base: the one with more peaks inside the common range (counted only
// where a processed profile exists); on a tie the reference when the sample's record number is
// the larger, else the sample.
bool ReferenceIsBase(const Pattern& sample, const Pattern& reference, std::int32_t sampleIndex,
                     std::int32_t referenceIndex);

// Walks the base's peaks in list order and calls view for every peak that is compared; view
// returns true to stop. Returns the number of peaks compared; -1 when the walk could not start
// (no peak list, no common x range).
std::int32_t WalkPeakComparison(const Pattern& sample, const Pattern& reference, const PeakComparisonInput& input,
                                const std::function<bool(const ComparedPeak&, bool referenceIsBase)>& view);

}  // namespace trov::app
