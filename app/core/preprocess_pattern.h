#pragma once
// The pre-processing pipeline: turns a loaded pattern into the processed form that matching,
// clustering and the result views work on, and records on the pattern which steps ran. Every
// run starts again from the raw profile: the processed profile, the peaks, the background and
// every item an earlier run left behind are removed first, so a re-run leaves exactly the
// items of its own run. Neither operation raises a failure to its caller.

#include <array>
#include <cstdint>

#include "app/core/pattern.h"

namespace trov::app {

// The general pipeline. keepIntensities 0 normalises the profile at the start and allows the
// later normalisations; jumpTolerance receives 1.01 when strict background subtraction is on.
// Afterwards "Background Subtracted", "Smoothed" and "Peak Searched" hold "True" or "False",
// except when no optional step was asked for (or the only one was a background step on a flat
// pattern): then they stay absent. A failing step is skipped.
void PreprocessPattern(bool subtract, Pattern& pattern, float peakThreshold, bool doBackground, bool doSmooth,
                       bool doPeaks, std::int16_t keepIntensities, float smoothingFactor, float& jumpTolerance);

// Masked x ranges of a data set: row i holds (1 when used, start, end) in the x units shown.
using MaskedRanges = std::array<std::array<float, 3>, 3>;

// The pipeline of one data set of a multi-dataset run. peakMode 1 searches peaks and records
// it, 2 searches without recording, others do not search. Stops at the first failure and
// writes "Error processing pattern <file name>" to the run log and the error log.
void PreprocessDatasetPattern(Pattern& pattern, std::int16_t peakMode, float peakThreshold, std::int16_t doBackground,
                              float jumpTolerance, bool subtract, std::int16_t useRamanBackground,
                              std::int16_t removeSpikes, std::int16_t doSmooth, float smoothingFactor,
                              std::int16_t normalise, std::int16_t doMask, const MaskedRanges& ranges,
                              std::int16_t doDerivative, std::int16_t derivativeOrder, std::int16_t doFourier);

// The largest of an array's elements, starting from 0 (so never below 0); -999 when the value
// is not a numeric array.
float LargestElement(const Variant& array);

}  // namespace trov::app
