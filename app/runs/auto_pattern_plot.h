#pragma once
// What the automatic-run window's graphs draw of a pattern: its profile over its angle range
// divided by its scale factor (one between 0.0001 and 100, else 1), the grid when Grid2 is 1,
// and its file name.

#include <string>

#include "app/core/pattern.h"

namespace trov::app {

struct PatternPlot {
    Variant profile;
    float start = 0.0f;
    float end = 0.0f;
    bool grid = false;
    std::string fileName;  // the item "fileName"
};

// Each part that cannot be read is left at its default.
PatternPlot PatternPlotOf(const Pattern& pattern);

}  // namespace trov::app
