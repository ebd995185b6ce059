#pragma once
// The options-dialog controls that the matching commands read as the dialog shows them, handed
// to each command as one plain input, and the peak threshold that MatchPeaks reads for its
// callers outside the matching window. Both are read from the program-wide frmOptions, which
// the first read creates hidden and fills from the settings.

#include <cstdint>
#include <string>

namespace trov::app {

struct MatchingOptions {
    // sldPeakThreshold: the peak threshold in hundredths, 0 to 100.
    std::int32_t peakThresholdHundredths = 5;
    // chkUseRawScale: the decomposition multiplies every profile by its "maxIntensity".
    bool useRawScale = false;
    // chkWT: weight fractions when every phase has the data they need.
    bool calcWeightFractions = true;
    // txtZeroed(0), txtWtolerance, txtLoops(0), txtComponent: as typed; a text that is not a
    // number makes the command take its own default.
    std::string zeroedText = "0.001";
    std::string matrixToleranceText = "1E-05";
    std::string loopsText = "3";
    std::string componentText = "6";
    // chkHideZeroQuant: quantitative layouts leave out rows without a positive share.
    bool hideZeroQuant = false;
    // chkIR ("Flip Vertical"): the range boxes show one decimal.
    bool flipVertical = false;
    // The setting UseFilenameForDisplay: rows are named by their record name.
    bool useFilenameForDisplay = false;
};

// The options as the dialog shows them now (UseFilenameForDisplay, which no control shows,
// from the settings).
MatchingOptions CurrentMatchingOptions();

// sldPeakThreshold's position. Safe to call from the threads of a long comparison.
std::int32_t PeakThresholdSlider();

// The component count a window takes once when it loads: the whole part of the text's
// number, 6 when it is not a number.
std::int32_t ComponentCount(const MatchingOptions& options);

}  // namespace trov::app
