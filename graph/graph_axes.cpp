/*
 * Turns a view in data units into label positions in pixels and grid lines, keeping no state
 * between calls. ComputeAxes takes both exponents first because the label texts depend on them. It
 * then handles y and x separately, so an axis without extent loses its ticks but keeps its
 * caption.
 */
#include "graph/graph_axes.h"

#include <cmath>

#include "graph/graph_math.h"

namespace trov::graph {

// The view extents and yFactor end up as divisors in PixelX and PixelY; NaN would pass the != 0
// tests, hence the finite checks.
bool PlotMapping::valid() const {
    return width > 0 && height > 0 && view.viewWidth != 0 && view.viewHeight != 0 && std::isfinite(view.viewWidth) &&
           std::isfinite(view.viewHeight) && yFactor != 0 && std::isfinite(yFactor);
}

SpacingTexts SpacingTextsFor(bool inverted) {
    return inverted ? SpacingTexts{"1000.0", "1000"} : SpacingTexts{"100.00", "100"};
}

AxesLayout ComputeAxes(const AxesInput& in) {
    AxesLayout out;
    const ViewRect& v = in.view;
    out.xExponent = AxisExponent(v.viewRight);
    out.yExponent = AxisExponent(v.viewTop);
    out.xCaption = ExponentCaption(out.xExponent);
    out.yCaption = ExponentCaption(out.yExponent);

    if (in.targetHeight > 0 && v.viewHeight != 0) {
        // Two text heights in data units: text 12 high and a view of 100 on 200 pixels give
        // NiceStep 12.
        const double step = NiceStep(2 * in.textHeight * v.viewHeight / in.targetHeight);
        for (double tick : TickValues(v.viewBottom, v.viewTop, step)) {
            // Pixels grow downwards, so with targetTop 10 and viewBottom 0, tick 50 gets top 104,
            // centring its text on 110.
            const double top = (in.targetTop + in.targetHeight - in.textHeight / 2) -
                               in.targetHeight * (tick - v.viewBottom) / v.viewHeight;
            out.labels.push_back({FormatTickLabel(out.yExponent, tick, in.decimalPoint), in.targetLeft - in.labelGap, top,
                                  LabelAlign::Right});
            out.yGrid.push_back(tick * in.yFactor);
        }
    }
    if (in.targetWidth > 0 && v.viewWidth != 0) {
        const double step = NiceStep(2 * in.textWidth * v.viewWidth / in.targetWidth);
        for (double tick : TickValues(v.viewLeft, v.viewRight, step)) {
            // Scaling and flipping change only the text; position and grid line keep the raw tick.
            std::string text = FormatTickLabel(out.xExponent, tick * in.scaler, in.decimalPoint);
            if (in.flipped) text = FlippedLabel(text, in.decimalPoint);
            const double x = in.targetLeft + in.targetWidth * (tick - v.viewLeft) / v.viewWidth;
            out.labels.push_back({text, x, in.targetTop + in.targetHeight + in.textHeight / 2, LabelAlign::Centre});
            out.xGrid.push_back(tick);
        }
    }
    return out;
}

}  // namespace trov::graph
