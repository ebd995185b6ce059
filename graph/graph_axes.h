#pragma once
// Where the axes of a graph go, worked out without a display: the mapping between data units
// and the pixels of a plot rectangle, and the grid lines, tick labels and exponent captions of a
// view. The widget and the printer paint what this computes, each with its own text measures.

#include <string>
#include <vector>

#include "graph/graph_series.h"
#include "graph/vistrel_export.h"

namespace trov::graph {

// Data units of a view on a rectangle of pixels: x as it is, y in plot units (value times
// yFactor), growing upwards.
struct VISTREL_API PlotMapping {
    double left = 0, top = 0, width = 0, height = 0;  // the plot rectangle in pixels
    ViewRect view;
    float yFactor = 1;

    // A rectangle with an area and a view with a width and a height.
    bool valid() const;
    double PixelX(double x) const { return left + (x - view.viewLeft) / view.viewWidth * width; }
    double PixelY(double plotY) const {
        return top + (static_cast<double>(view.viewTop) * yFactor - plotY) / (static_cast<double>(view.viewHeight) * yFactor) *
                         height;
    }
    double PlotX(double pixelX) const { return view.viewLeft + (pixelX - left) * view.viewWidth / width; }
    double PlotY(double pixelY) const {
        return static_cast<double>(view.viewTop) * yFactor -
               (pixelY - top) * (static_cast<double>(view.viewHeight) * yFactor) / height;
    }
};

enum class LabelAlign { Left = 0, Right = 1, Centre = 2 };

// A tick label: its text, the x its alignment refers to and the y of its top, in the pixels of
// the surface the labels are printed on.
struct VISTREL_API TickLabel {
    std::string text;
    double x = 0;
    double top = 0;
    LabelAlign align = LabelAlign::Left;
};

struct VISTREL_API AxesInput {
    ViewRect view;
    float yFactor = 1;
    float scaler = 1;
    bool flipped = false;
    // Plot rectangle on the label surface, in that surface's pixels.
    double targetLeft = 0, targetTop = 0, targetWidth = 0, targetHeight = 0;
    double textHeight = 0;  // th: height of the spacing text (SpacingTexts)
    double textWidth = 0;   // tw: width of the spacing word
    double labelGap = 0;    // space between the y labels' right edges and the plot
    char decimalPoint = '.';
};

// The texts whose height and width space the ticks: ("100.00", "100"), or ("1000.0", "1000")
// for an inverted graph, whose labels run wider.
struct SpacingTexts {
    const char* height;
    const char* width;
};
VISTREL_API SpacingTexts SpacingTextsFor(bool inverted);

struct VISTREL_API AxesLayout {
    int xExponent = 0;
    int yExponent = 0;
    std::string xCaption;  // "10^3", or empty for exponent 0
    std::string yCaption;
    std::vector<TickLabel> labels;
    std::vector<double> xGrid;  // x of the vertical grid lines (data units)
    std::vector<double> yGrid;  // y of the horizontal grid lines (plot units)
};

// Exponents from viewRight and viewTop; y ticks NiceStep(2 th viewHeight / targetHeight) apart,
// labelled right-aligned beside the plot and centred on the tick; x ticks
// NiceStep(2 tw viewWidth / targetWidth) apart, labelled centred under the plot with the tick
// value times scaler (negated for a flipped axis). A tick on the lower edge of an axis gets
// neither label nor grid line.
VISTREL_API AxesLayout ComputeAxes(const AxesInput& in);

}  // namespace trov::graph
