/*
 * Draws grid, axis lines, series, peaks and labels onto a painter that the caller supplies. The
 * plot painters return at once when the mapping is not valid, then turn plot units into pixels
 * through PlotMapping. Only PaintPeaks restores the painter's state; the others leave their pen
 * set, so each painter sets its own before drawing. FitLabels paints nothing: it returns labels
 * already moved and left-aligned, which PaintLabels can draw with the same font.
 */
#include "graph/graph_render.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

#include "platform/qt/qt_text.h"

namespace trov::graph {

namespace {

// A pen of one pixel or less is a hairline, which the raster engine draws fastest.
QPen Pen(const QColor& colour, double width) {
    QPen pen(colour);
    // Qt treats width 0 as a cosmetic pen, one pixel wide whatever the painter's scale; 1.5 stays
    // 1.5.
    pen.setWidthF(width <= 1 ? 0 : width);
    return pen;
}

}  // namespace

QColor RgbColour(std::int32_t rgb) {
    // Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue; the top byte is
    // ignored.
    const auto v = static_cast<std::uint32_t>(rgb);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

void PaintGrid(QPainter& p, const PlotMapping& m, const AxesLayout& axes, const QColor& colour, double penWidth) {
    if (!m.valid()) return;
    p.setPen(Pen(colour, penWidth));
    // Grid y values are already in plot units, so yFactor is not applied again here.
    for (double y : axes.yGrid) {
        const double py = m.PixelY(y);
        p.drawLine(QPointF(m.left, py), QPointF(m.left + m.width, py));
    }
    for (double x : axes.xGrid) {
        const double px = m.PixelX(x);
        p.drawLine(QPointF(px, m.top), QPointF(px, m.top + m.height));
    }
}

void PaintAxisLines(QPainter& p, const PlotMapping& m, double penWidth) {
    if (!m.valid()) return;
    p.setPen(Pen(Qt::black, penWidth));
    const double zero = m.PixelY(0.0001);
    p.drawLine(QPointF(m.left, zero), QPointF(m.left + m.width, zero));
    // The left edge of the plot itself would be half outside the image; the first column shows it.
    const double x = m.PixelX(m.view.viewLeft) + penWidth / 2;
    p.drawLine(QPointF(x, m.top), QPointF(x, m.top + m.height));
}

void PaintSeries(QPainter& p, const PlotMapping& m, const GraphSeries& s, bool fastDraw, double penWidth) {
    if (!m.valid()) return;
    // The path's y values come back multiplied by yFactor. Visible is not consulted here or in
    // SeriesPath, so leaving out a hidden series is up to the caller.
    const std::vector<PathPoint> path = SeriesPath(s, m.view, m.yFactor, static_cast<int>(m.width), fastDraw);
    if (path.empty()) return;
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(path.size()));
    for (const PathPoint& v : path) line.append(QPointF(m.PixelX(v.x), m.PixelY(v.y)));
    p.setPen(Pen(RgbColour(s.Color), penWidth));
    // A polyline needs two points to show anything, so a lone vertex is drawn as a dot.
    if (line.size() == 1)
        p.drawPoint(line.front());
    else
        p.drawPolyline(line);
}

void PaintPeaks(QPainter& p, const PlotMapping& m, const GraphSeries& s, double radius, double penWidth) {
    if (!m.valid() || !s.HasPeakArray()) return;
    // The brush set below would otherwise fill shapes drawn later with the same painter.
    p.save();
    p.setBrush(RgbColour(s.Color));
    for (std::int32_t pos = s.PeaksLowerBound(); pos <= s.PeaksUpperBound(); ++pos) {
        const std::optional<std::int32_t> index = s.PeakIndex(pos);
        if (!index) continue;
        const std::optional<double> value = s.Value(*index);
        if (!value) continue;
        // SelectedPeak is a position within Peaks, so it is compared with pos and not with the
        // data index found there.
        p.setPen(Pen(pos == s.SelectedPeak ? QColor(255, 0, 0) : QColor(Qt::black), penWidth));
        p.drawEllipse(QPointF(m.PixelX(s.IndexToAngle(*index)), m.PixelY(*value * m.yFactor)), radius, radius);
    }
    p.restore();
}

void PaintLabels(QPainter& p, const std::vector<TickLabel>& labels) {
    // Metrics are taken for the painter's device, so that widths match on a printer as well as on
    // the screen.
    const QFontMetricsF fm(p.font(), p.device());
    p.setPen(Qt::black);
    for (const TickLabel& l : labels) {
        const QString text = ToQString(l.text);
        const double w = fm.horizontalAdvance(text);
        double x = l.x;
        if (l.align == LabelAlign::Right) x -= w;
        if (l.align == LabelAlign::Centre) x -= w / 2;
        // drawText places the baseline, while l.top is the upper edge of the text; the ascent
        // bridges the two.
        p.drawText(QPointF(x, l.top + fm.ascent()), text);
    }
}

std::vector<TickLabel> FitLabels(const std::vector<TickLabel>& labels, const QFontMetricsF& fm, const QRectF& surface,
                                 const std::vector<QRectF>& keepOut) {
    std::vector<TickLabel> fitted;
    for (const TickLabel& l : labels) {
        const double w = fm.horizontalAdvance(ToQString(l.text));
        double x = l.x;
        if (l.align == LabelAlign::Right) x -= w;
        if (l.align == LabelAlign::Centre) x -= w / 2;
        // On a surface from 0 to 500 a label 30 wide at 485 moves to 470. The left limit is
        // applied last, so a label wider than the surface starts at its left edge.
        x = std::max(surface.left(), std::min(x, surface.right() - w));
        const QRectF box(x, l.top, w, fm.height());
        // The box is tested after the move, since moving a label inwards can push it onto a
        // keep-out rectangle.
        if (std::any_of(keepOut.begin(), keepOut.end(), [&box](const QRectF& r) { return r.intersects(box); })) continue;
        // x is now the left edge; keeping the old alignment would make PaintLabels shift the label
        // a second time.
        fitted.push_back({l.text, x, l.top, LabelAlign::Left});
    }
    return fitted;
}

}  // namespace trov::graph
