#pragma once
// The 6-D page's plot file "6Dplot.dat": each pattern's line of "mmds.dat" or "pca.dat" with
// its ball size, colour and shape taken from sample-information fields or, for the colour,
// from the dendrogram's groups. The file is written beside and renamed in, so a failure keeps
// the previous one whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/core/sample_info.h"

namespace trov::app {

inline constexpr const char* kSixDPlotFile = "6Dplot.dat";
inline constexpr const char* kSixDFailedMessage = "Sorry, an error occured that prevented that command from being completed.";
inline constexpr const char* kSixDSameProperty = "Sorry, the same property cannot be set for both Colour and Size.";
inline constexpr const char* kSixDShapeWarning =
    "Warning: only patterns with variables corresponding to the first 6 different shapes will be plotted.";

struct SixDPlotRequest {
    std::filesystem::path folder;  // the output folder of the data set shown
    std::int32_t patterns = 0;     // n
    bool pca = false;              // the source is "pca.dat" instead of "mmds.dat"
    // Each ball attribute: whether its box is ticked and the sample-information field chosen
    // (-1: no entry chosen, a failure when ticked).
    bool size = false, colour = false, shape = false;
    int sizeField = -1, colourField = -1, shapeField = -1;
    bool dendrogramColours = false;  // the colour list's last entry is chosen
    char decimalSeparator = '.';     // the locale's; every one in the file becomes "."
    // The most distinct shape values drawn without the warning: six in the multi-set window,
    // seven in the automatic-run window (the shapes run on past them either way).
    std::size_t quietShapes = 6;
};

// Apply's refusal: size and colour both ticked with the same list entry chosen.
bool SixDSameSizeAndColour(bool size, bool colour, int sizeEntry, int colourEntry);

struct SixDPlotOutcome {
    bool written = false;       // "6Dplot.dat" replaced
    bool shapeWarning = false;  // the shape field has more than six values (shown, not a failure)
};

SixDPlotOutcome WriteSixDPlotFile(const SixDPlotRequest& request,
                                  const std::array<SampleInfoField, kSampleInfoMaxFields>& fields,
                                  const SampleInfoTableData& table);

// The ball size (1 to 9) and colour (0 to 15) of a value within a field's range, halves to even.
int SixDBallSize(float value, float smallest, float largest);
int SixDBallColour(float value, float smallest, float largest);

}  // namespace trov::app
