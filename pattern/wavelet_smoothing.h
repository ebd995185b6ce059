#pragma once
// Wavelet shrinkage of a profile: Daubechies-20 periodic transform, noise level from the
// finest details, soft thresholds chosen per level by Stein's unbiased risk estimate.
// Arrays are 0-based in the transform's layout (pattern/wvlt/lib/wxfrm_t.h).

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern {

// Noise estimate from the finest level c[n/2 .. n-1], which is replaced by its absolute values
// and rearranged: (m / 0.6745) * ((n / 8) * scale), m the (n/4)-th smallest of them.
float NoiseLevelFromFinest(float* c, std::int32_t n, float scale);

// Soft-thresholds every detail level of w[0 .. n-1] in place; w[0] is never changed.
void SureShrinkLevels(float* w, std::int32_t n);

// The SURE threshold of b absolute values sorted ascending: the smallest minimiser of the risk,
// 0 when no candidate beats thresholding at 0.
float SureThreshold(const float* a, std::int32_t b);

// The whole smoothing of a record's processed profile (see SureSmooth_Pattern). atScanStep: a
// profile read onto the grid from a coarser scan has its noise judged in the detail levels the
// scan's own points reach (see SureSmoothScan_Pattern).
void SureSmooth(PatternRecord& record, float factor, bool atScanStep = false);

}  // namespace trov::pattern
