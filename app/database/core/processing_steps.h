#pragma once
// The processing steps a pattern carries with it and the re-processing of one pattern by them,
// as the pattern editor and the mask-region window use them: the state items "Background
// Subtracted", "Peak Searched" and "Smoothed" ("True" or "False"), the per-pattern factors
// "SmoothFactorOverride" and "PeakThreshOverride", and the editor's mask of a region of the
// processed profile.

#include <cstdint>
#include <string>

#include "app/core/pattern.h"

namespace trov::app {

// Which steps ran (or are to run): 1 on, 0 off.
struct ProcessingStates {
    int background = 0;  // background subtracted
    int peaks = 0;       // peak searched
    int smooth = 0;      // smoothed
    friend bool operator==(const ProcessingStates&, const ProcessingStates&) = default;
};

// The states the pattern records; a missing state item counts as off and, with
// createMissing, is created with the text "False".
ProcessingStates RecordedStates(Pattern& pattern, bool createMissing);
// Writes the three items: "True" for 1, "False" for any other value.
void WriteStates(Pattern& pattern, const ProcessingStates& states);

// The pattern's "SmoothFactorOverride" when it is a number, else the default text's number
// (ConversionError when that is none either).
float SmoothFactorOf(const Pattern& pattern, const std::string& defaultText);
// The pattern's "PeakThreshOverride" when it is a number, else the default text's number.
float PeakThresholdOf(const Pattern& pattern, const std::string& defaultText);

// Re-processes the pattern from its raw profile, normalised, with the steps that are on.
void Reprocess(Pattern& pattern, float peakThreshold, const ProcessingStates& steps, float smoothFactor,
               float backgroundFactor);
// Re-processes the pattern with the steps and factors it records; the texts stand in for a
// factor the pattern does not carry. A masked region goes; hand-made peaks give way to a new
// peak search when the pattern records one.
void ReprocessByOwnSteps(Pattern& pattern, const std::string& peakThresholdText, const std::string& smoothFactorText);

// The editor's mask boxes: the region in displayed x units and the value to set.
struct MaskBoxes {
    std::string between;
    std::string andValue;
    std::string value;
};
constexpr const char* kMaskNotNumbers = "Sorry, the region and the value of the mask must be numbers.";

// Sets the processed profile between the boxes' x values (displayed units, xScale being the
// factor from stored to displayed x) to the value, after pulling the boxes inside the
// pattern's range; the first point damped is never below the second, the last never beyond
// the third from the end, and a value outside -1..1 becomes 0. The peak list is dropped and
// the peaks are searched again with the threshold. False, with nothing changed, when a box
// does not hold a number.
bool MaskProcessedRegion(Pattern& pattern, float xScale, MaskBoxes& boxes, float peakThreshold);

}  // namespace trov::app
