#pragma once
// Helpers of the graph's widget tests: arrays, a graph laid out at a known size, and the pixel
// of a point of the plot area.
#include <QLabel>
#include <QPoint>

#include <cmath>
#include <vector>

#include "graph/graph.h"

namespace graph_test {

inline trov::Variant Floats(const std::vector<float>& v, std::int32_t lowerBound = 1) {
    return trov::Variant::Array(
        trov::SafeArray::FromValues(trov::VT_R4, v.data(), static_cast<std::int32_t>(v.size()), lowerBound));
}

inline trov::Variant Longs(const std::vector<std::int32_t>& v) {
    return trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_I4, v.data(), static_cast<std::int32_t>(v.size())));
}

inline std::vector<float> Ramp(int n, float from = 0, float step = 1) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = from + step * static_cast<float>(i);
    return v;
}

inline QWidget* View(trov::graph::Graph& g) { return g.findChild<QWidget*>("View"); }
inline QLabel* Label(trov::graph::Graph& g, const char* name) { return g.findChild<QLabel*>(name); }

// The graph shown at width x height pixels, laid out.
inline void Show(trov::graph::Graph& g, int width, int height) {
    g.resize(width, height);
    g.show();
}

// The pixel of the plot area at data x and plot y (y times yFactor).
inline QPoint Pixel(trov::graph::Graph& g, double x, double plotY) {
    const trov::graph::PlotMapping m = g.ViewMapping();
    return QPoint(static_cast<int>(std::lround(m.PixelX(x))), static_cast<int>(std::lround(m.PixelY(plotY))));
}

}  // namespace graph_test
