#pragma once
// Painting of what graph_axes and graph_series compute, on any QPainter: the plot area's image
// on the screen or a printed page. Pen widths and radii are in the painter's pixels so that a
// printer at 1200 dpi gets lines as visible as the screen's.

#include <QColor>

#include <cstdint>
#include <vector>

#include "graph/graph_axes.h"
#include "graph/graph_series.h"

class QFont;
class QFontMetricsF;
class QRectF;
class QPainter;
class QPaintDevice;

namespace trov::graph {

// An RGB value 0x00BBGGRR as a colour.
QColor RgbColour(std::int32_t rgb);

// Grid lines of the layout over the plot rectangle.
void PaintGrid(QPainter& p, const PlotMapping& m, const AxesLayout& axes, const QColor& colour, double penWidth);
// The zero line (at plot y 0.0001) and the left axis line, black.
void PaintAxisLines(QPainter& p, const PlotMapping& m, double penWidth);
// The series' line in its colour (SeriesPath over the plot rectangle's width).
void PaintSeries(QPainter& p, const PlotMapping& m, const GraphSeries& s, bool fastDraw, double penWidth);
// The series' peaks: filled circles in its colour, the selected one outlined red, the others
// black. Peaks outside the data are left out.
void PaintPeaks(QPainter& p, const PlotMapping& m, const GraphSeries& s, double radius, double penWidth);
// Tick labels, each placed by its alignment with the painter's font.
void PaintLabels(QPainter& p, const std::vector<TickLabel>& labels);
// The labels as they fit on a surface: each moved inside the surface's width where it would be
// cut at an edge, and left out where it would cover one of the keep-out rectangles (the exponent
// captions, which a reader cannot do without).
std::vector<TickLabel> FitLabels(const std::vector<TickLabel>& labels, const QFontMetricsF& fm, const QRectF& surface,
                                 const std::vector<QRectF>& keepOut);

}  // namespace trov::graph
