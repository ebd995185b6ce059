#pragma once
// Processing exports of the pattern library: background model, wavelet smoothing, peak search
// and spike removal. None of them throws; each returns its documented failure value.

#include <cstdint>

#include "pattern/talvex.h"

// flags bit 0: store the background-subtracted profile instead of the background;
// bit 1 (Background_Model only): work on "Processed Profile" (falling back to "Profile").
// Stores "Background Profile" (not persistent).
TALVEX_API void Background_Model(PatternHandle h, std::int32_t flags, float windowSize, float jumpTolerance,
                                  float retryWindowSize, float maxRetries, float retryFactor, float interpFactor,
                                  float degreesPerSeg, float overlapDegrees);
// The background's share of the profile in percent after the first rise; -1 when the start is
// above the end, there is no usable profile or the profile sum is 0; 0 after an internal failure.
TALVEX_API float Amorphous_Model(PatternHandle h, std::int32_t flags, float windowSize, float jumpTolerance,
                                 float retryWindowSize, float maxRetries, float retryFactor, float interpFactor,
                                 float degreesPerSeg, float overlapDegrees);

// Wavelet shrinkage of the profile; stores "Noise Level" and "Processed Profile".
TALVEX_API void SureSmooth_Pattern(PatternHandle h, float factor);
// The same as patterns are smoothed before they are compared: where the profile is the grid of 50
// points per x unit that a coarser scan was read onto, the reading hides the scan's finest noise,
// so the noise is judged in the finest detail level the scan's own points reach. Quick and slow
// scans of one sample are then smoothed alike.
TALVEX_API void SureSmoothScan_Pattern(PatternHandle h, float factor);

// Peaks from the zero crossings of a smoothed derivative; stores "Peaks" and "Derivative".
TALVEX_API void PeakSearch_Pattern(PatternHandle h, float threshold, std::int32_t kind);
// Running median over window points of a single-precision array, in place.
TALVEX_API void RamanRemoveSpikes(trov::Variant* array, std::int32_t count, std::int32_t window);
