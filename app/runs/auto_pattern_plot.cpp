/*
 * Gathers what a graph needs from one pattern, reading it in separate try blocks so that one
 * unreadable item does not cost the others.
 */
#include "app/runs/auto_pattern_plot.h"

#include "app/core/numeric_value.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"

namespace trov::app {

PatternPlot PatternPlotOf(const Pattern& pattern) {
    PatternPlot plot;
    float start = 0.0f, end = 0.0f, scale = 1.0f;
    try {
        start = pattern.StartAngle();
        end = pattern.EndAngle();
    } catch (...) {
    }
    try {
        plot.profile = pattern.profile();
    } catch (...) {
    }
    try {
        const auto value = NumericValue(pattern.item("Scale Factor"));
        if (value && *value >= 0.0001 && *value <= 100.0) scale = static_cast<float>(*value);
    } catch (...) {
    }
    // A scale of 2 turns the range 10 to 80 into 5 to 40; the lower limit on accepted scales keeps
    // zero out of the division.
    plot.start = start / scale;
    plot.end = end / scale;
    plot.grid = Prefs().Grid2 == 1;
    try {
        plot.fileName = ToText(pattern.item("fileName"));
    } catch (...) {
    }
    return plot;
}

}  // namespace trov::app
