#pragma once
// The scene base of the flat plots: data bounds, tick units and label formats of the two axes,
// and the drawing of axes with ticks, tick labels and titles.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "views/core/ogl_scene.h"

namespace trov::views {

// The ticks of a scale over a data range: their step and the range's origin as fractions of the
// span (the unit square's -0.5 to 0.5 is the range), and the indexes of the whole steps from
// first to last that can fall within three spans of the middle. Nothing for a range or unit that
// is not a finite number, an empty range or a unit not above 0; no ticks (first == last) where
// they would be more than a scale draws.
struct ScaleSteps {
    double step = 0.0, origin = 0.0;
    long long first = 0, last = 0;
};
std::optional<ScaleSteps> ScaleStepsOf(const double range[2], double unit);

class COgl2DScene : public COglScene {
public:
    COgl2DScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);

    int InitGL(SceneHost* host) override;

    // An axis of the unit square with `intervals` even ticks and the given labels.
    void DrawXAxis(Renderer& r, std::string_view title, const std::vector<std::string>& labels, int intervals, bool both,
                   double charWidth, double charHeight);
    void DrawYAxis(Renderer& r, std::string_view title, const std::vector<std::string>& labels, int intervals, bool both,
                   double charWidth, double charHeight);
    // The lower axis of the unit square with ticks and labels where they are given (-0.5 to 0.5).
    void DrawXAxisAt(Renderer& r, std::string_view title, const std::vector<double>& ticks,
                     const std::vector<std::pair<double, std::string>>& labels, double charWidth, double charHeight);
    // An axis over a data range with ticks at whole multiples of the unit and grid lines.
    void DrawXScale(Renderer& r, bool labels, bool grid, bool flip, const double range[2], double charWidth,
                    double charHeight, double width, double offset, double zoom);
    void DrawYScale(Renderer& r, bool labels, bool grid, bool flip, const double range[2], double charWidth,
                    double charHeight, double width, double offset, double zoom);
    // A text written downwards, one character under the other.
    void DrawVerticalText(Renderer& r, std::string_view text, double x, double y, double step, bool whole);

    double unitX = 1.0, unitY = 1.0;
    float minX = 1e12f, maxX = -1e12f, minY = 1e12f, maxY = -1e12f;
    std::string formatX = "%.0f", formatY = "%.0f";
};

}  // namespace trov::views
