/*
 * Draws the axes and scales of flat plots around a square running from -0.5 to 0.5. Axes with
 * given labels spread them evenly or put them at stated positions, while scales place ticks at
 * multiples of a data unit: ScaleStepsOf turns range and unit into fractions of the span, and the
 * scale methods then apply flip, offset and zoom to each tick. Character width and height set the
 * text distances, so they must be in the square's units.
 */
#include "views/core/ogl_2d_scene.h"

#include <algorithm>
#include <cmath>

#include "views/core/helpers.h"

namespace trov::views {

namespace {

void Line(Renderer& r, double x1, double y1, double x2, double y2) {
    r.Begin(Primitive::Lines);
    r.Vertex(x1, y1);
    r.Vertex(x2, y2);
    r.End();
}

void TextAt(Renderer& r, double x, double y, std::string_view text) {
    if (!r.Rendering()) return;
    r.RasterPos(x, y);
    r.Text(text);
}

}  // namespace

std::optional<ScaleSteps> ScaleStepsOf(const double range[2], double unit) {
    const double span = range[1] - range[0];
    // The negated comparisons also turn away NaN; a reversed range has a negative span and is
    // refused too.
    if (!std::isfinite(range[0]) || !std::isfinite(range[1]) || !std::isfinite(span) || !(span > 0.0) ||
        !std::isfinite(unit) || !(unit > 0.0))
        return std::nullopt;
    ScaleSteps s;
    // Data 10 to 30 with unit 5 gives step 0.25 and origin -1, the place of data value 0, so tick
    // 2 (value 10) falls at 2 x 0.25 - 1 = -0.5.
    s.step = unit / span;
    s.origin = (0.0 - range[0]) / span - 0.5;
    if (!std::isfinite(s.step) || !(s.step > 0.0) || !std::isfinite(s.origin)) return std::nullopt;
    // Converted only within what a whole number holds: more steps than that are never drawn.
    const double low = (-1.5 - s.origin) / s.step, high = (1.5 - s.origin) / s.step;
    constexpr double kMost = 1e15;
    // first and last are still 0 here, so the callers' loops draw no ticks.
    if (!(std::fabs(low) < kMost) || !(std::fabs(high) < kMost)) return s;
    // The cast truncates towards zero, so one step is added at each end; in the example above, low
    // -2 and high 10 become -3 and 11.
    s.first = static_cast<long long>(low) - 1;
    s.last = static_cast<long long>(high) + 1;
    return s;
}

COgl2DScene::COgl2DScene(COglViewSettings* v, COglColourSettings* w, std::filesystem::path f)
    : COglScene(v, w, std::move(f)) {}

int COgl2DScene::InitGL(SceneHost* h) {
    COglScene::InitGL(h);
    slices = 7 * RenderDetail(view->renderQuality);
    BuildLegendList(false, nullptr);
    return 0;
}

void COgl2DScene::DrawXAxis(Renderer& r, std::string_view title, const std::vector<std::string>& labels, int intervals,
                            bool both, double cw, double ch) {
    const int count = static_cast<int>(labels.size());
    for (int row = 0; row < (both ? 2 : 1); ++row) {
        const double y = row == 0 ? -0.5 : 0.5;
        const double tick = row == 0 ? -ch / 2 : ch / 2;
        Line(r, -0.5, y, 0.5, y);
        r.Begin(Primitive::Lines);
        // With intervals at 0 or below the loop body never runs, so the division by it is not
        // reached.
        for (int i = 0; i <= intervals && intervals > 0; ++i) {
            const double x = -0.5 + static_cast<double>(i) / intervals;
            r.Vertex(x, y);
            r.Vertex(x, y + tick);
        }
        r.End();
        const double ly = row == 0 ? -0.5 - 1.5 * ch : 0.5 + ch;
        for (int i = 0; i < count; ++i) {
            // Labels have a spacing of their own, apart from the ticks: three stand at -0.5, 0 and
            // 0.5, a single one in the middle.
            const double x = count > 1 ? -0.5 + static_cast<double>(i) / (count - 1) : 0.0;
            TextAt(r, x - static_cast<double>(labels[static_cast<std::size_t>(i)].size()) * cw / 2, ly, labels[static_cast<std::size_t>(i)]);
        }
    }
    TextAt(r, -(static_cast<double>(title.size()) / 2) * cw, -0.5 - 2.5 * ch, title);
}

void COgl2DScene::DrawXAxisAt(Renderer& r, std::string_view title, const std::vector<double>& ticks,
                              const std::vector<std::pair<double, std::string>>& labels, double cw, double ch) {
    Line(r, -0.5, -0.5, 0.5, -0.5);
    r.Begin(Primitive::Lines);
    for (double x : ticks) {
        r.Vertex(x, -0.5);
        r.Vertex(x, -0.5 - ch / 2);
    }
    r.End();
    for (const auto& [x, text] : labels) TextAt(r, x - static_cast<double>(text.size()) * cw / 2, -0.5 - 1.5 * ch, text);
    TextAt(r, -(static_cast<double>(title.size()) / 2) * cw, -0.5 - 2.5 * ch, title);
}

void COgl2DScene::DrawYAxis(Renderer& r, std::string_view title, const std::vector<std::string>& labels, int intervals,
                            bool both, double cw, double ch) {
    const int count = static_cast<int>(labels.size());
    std::size_t m = 0;
    for (const auto& l : labels) m = std::max(m, l.size());
    // Labels are left-aligned, so the column starts far enough left for the longest one to end
    // half a character before the axis.
    const double leftColumn = -0.5 - cw / 2 - static_cast<double>(m) * cw;
    for (int column = 0; column < (both ? 2 : 1); ++column) {
        const double x = column == 0 ? -0.5 : 0.5;
        const double tick = column == 0 ? -cw / 2 : cw / 2;
        Line(r, x, -0.5, x, 0.5);
        r.Begin(Primitive::Lines);
        for (int i = 0; i <= intervals && intervals > 0; ++i) {
            const double y = -0.5 + static_cast<double>(i) / intervals;
            r.Vertex(x, y);
            r.Vertex(x + tick, y);
        }
        r.End();
        const double lx = column == 0 ? leftColumn : 0.5 + cw / 2 + 0.2 * cw;
        for (int i = 0; i < count; ++i) {
            const double y = count > 1 ? -0.5 + static_cast<double>(i) / (count - 1) : 0.0;
            TextAt(r, lx, y, labels[static_cast<std::size_t>(i)]);
        }
    }
    // The title starts half its own height above the middle and runs down, which centres it beside
    // the axis.
    DrawVerticalText(r, title, leftColumn - 2 * cw, (static_cast<double>(title.size()) / 2) * ch, ch, true);
}

void COgl2DScene::DrawYScale(Renderer& r, bool labels, bool grid, bool flip, const double range[2], double cw, double ch,
                             double width, double offset, double zoom) {
    const std::optional<ScaleSteps> steps = ScaleStepsOf(range, unitY);
    if (!steps) return;
    r.PushAttrib(AttribBits::Line | AttribBits::Enable);
    r.Enable(Cap::LineStipple);
    const double d = steps->step;
    static constexpr int kTicks[4] = {1, 2, 5, 10};
    const double f = width <= 2.0 ? 1.0 : 2.0;
    int s = kTicks[3];
    // Takes the fewest subdivisions that bring ticks within 0.2 of each other (0.4 for a wide
    // plot), else 10; step 0.25 at zoom 1 and width 1 gives s = 2 and a spacing of 0.125.
    for (int i = 0; i < 3; ++i)
        if (zoom * d / kTicks[i] <= 0.2 * f) {
            s = kTicks[i];
            break;
        }
    const double b = steps->origin;
    const double sign = flip ? -1.0 : 1.0;
    const long long first = steps->first, last = steps->last;
    // last is exclusive, which the spare step added by ScaleStepsOf allows for. A scale of 100000
    // steps or more draws none of them.
    for (long long j = first; j < last && last - first < 100000; ++j) {
        // Flip mirrors about the middle before the offset is added, and zoom then scales both.
        const double y = ((j * d + b) * sign + offset) * zoom;
        if (std::fabs(y) <= 0.5 && grid) {
            r.LineStipple(1, j == 0 ? 0xFFFF : 0xAAAA);
            Line(r, -0.5 * width, y, 0.5 * width, y);
        }
        // A whole step outside the frame still goes through this loop, since some of its
        // subdivisions may lie inside.
        for (int k = 0; k < s; ++k) {
            const double yk = y + k * sign * d * zoom / s;
            if (std::fabs(yk) > 0.5) continue;
            if (grid && k > 0) {
                r.LineStipple(1, 0x2222);
                Line(r, -0.5 * width, yk, 0.5 * width, yk);
            }
            if (labels) {
                r.LineStipple(1, 0xFFFF);
                Line(r, (k == 0 ? -0.51 : -0.505) * width, yk, -0.5 * width, yk);
                // With unit 5, j = 2 and k = 1 of s = 2, the label value is 2.5 x 5 = 12.5.
                const std::string text = FormatValue(formatY, (static_cast<double>(j) + static_cast<double>(k) / s) * unitY);
                TextAt(r, -0.5 * width - (static_cast<double>(text.size()) + 1) * cw, yk - 0.2 * ch, text);
            }
        }
    }
    r.PopAttrib();
    if (labels) {
        // PopAttrib has brought back the caller's stipple state, so it is turned off for a solid
        // axis line, and it stays off after return.
        r.Disable(Cap::LineStipple);
        Line(r, -0.5 * width, -0.5, -0.5 * width, 0.5);
    }
}

void COgl2DScene::DrawXScale(Renderer& r, bool labels, bool grid, bool flip, const double range[2], double cw, double ch,
                             double width, double offset, double zoom) {
    const std::optional<ScaleSteps> steps = ScaleStepsOf(range, unitX);
    if (!steps) return;
    r.PushAttrib(AttribBits::Line | AttribBits::Enable);
    r.Enable(Cap::LineStipple);
    const double d = steps->step;
    static constexpr int kTicks[4] = {1, 2, 5, 10};
    int s = kTicks[3];
    for (int i = 0; i < 3; ++i)
        if (zoom * d / kTicks[i] <= 0.2) {
            s = kTicks[i];
            break;
        }
    const double b = steps->origin;
    const double sign = flip ? -1.0 : 1.0;
    const long long first = steps->first, last = steps->last;
    for (long long j = first; j < last && last - first < 100000; ++j) {
        // The fraction is multiplied by width before the offset is added, so the offset is in
        // drawing units, not in spans of the range.
        const double x = ((j * d + b) * sign * width + offset) * zoom;
        if (std::fabs(x) <= 0.5 * width && grid) {
            r.LineStipple(1, j == 0 ? 0xFFFF : 0xAAAA);
            Line(r, x, 0.5, x, -0.5);
        }
        for (int k = 0; k < s; ++k) {
            const double xk = x + k * sign * d * zoom * width / s;
            if (std::fabs(xk) > 0.5 * width) continue;
            if (grid && k > 0) {
                r.LineStipple(1, 0x2222);
                Line(r, xk, 0.5, xk, -0.5);
            }
            if (labels) {
                r.LineStipple(1, 0xFFFF);
                Line(r, xk, -0.5, xk, k == 0 ? -0.52 : -0.51);
                const std::string text = FormatValue(formatX, (static_cast<double>(j) + static_cast<double>(k) / s) * unitX);
                TextAt(r, xk - static_cast<double>(text.size()) * 0.5 * cw, -0.5 - ch, text);
            }
        }
    }
    r.PopAttrib();
    if (labels) {
        r.Disable(Cap::LineStipple);
        Line(r, -0.5 * width, -0.5, 0.5 * width, -0.5);
    }
}

void COgl2DScene::DrawVerticalText(Renderer& r, std::string_view text, double x, double y, double step, bool whole) {
    if (!r.Rendering() || windowState->renderMode != 0) return;
    // DrawYAxis passes whole as true because it centres the title on its full length; a shortened
    // text would sit too high.
    const std::string_view shown = whole ? text : LabelPart(text, windowState->labelLength);
    for (char c : shown) {
        r.RasterPos(x, y);
        r.Text(std::string_view(&c, 1));
        y -= step;
    }
}

}  // namespace trov::views
