#pragma once
// The graph's series records and the view they are shown in, with what the graph computes from
// them without a display: the full-view bounds, the part of a series inside the view and the
// line a series is drawn as.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph/vistrel_export.h"
#include "platform/automation/variant.h"

namespace trov::graph {

// One series. Data and Peaks are kept as the host gave them (copies); the numbers of Data are
// also kept as doubles, element by element, for drawing.
struct VISTREL_API GraphSeries {
    std::string Name;
    Variant Data;                   // the y values, indexed from 1, or Empty
    Variant Peaks;                  // data indices of the peaks, or anything else for none
    std::int32_t SelectedPeak = 0;  // position within Peaks of the highlighted peak
    std::int32_t PointCount = 0;    // upper bound of Data, 0 when Data is not an array
    float StartAngle = 0;           // x of point 1
    float EndAngle = 0;             // x of point PointCount
    std::int32_t Color = 0;         // RGB, 0x00BBGGRR
    bool Visible = true;

    // Data as numbers: values[k] is the element at index valuesLowerBound + k; NaN where an
    // element is not a finite number.
    std::vector<double> values;
    std::int32_t valuesLowerBound = 1;

    // Stores a copy of data (or no data when it is not an array) and its numbers.
    void SetValues(const Variant& data);
    // The value at a data index, or nothing outside the array or for an element that is not a
    // finite number.
    std::optional<double> Value(std::int32_t index) const;
    // The data indices that hold a value: [first, last], empty when last < first.
    std::int32_t FirstStoredIndex() const;
    std::int32_t LastStoredIndex() const;
    // The peak at a position of Peaks as a data index (rounded half to even), or nothing when
    // Peaks is no array, the position lies outside it or the element is not a number.
    std::optional<std::int32_t> PeakIndex(std::int32_t position) const;
    // Lower and upper bound of Peaks; (1, 0) when it is no array.
    std::int32_t PeaksLowerBound() const;
    std::int32_t PeaksUpperBound() const;
    bool HasPeakArray() const;
    bool HasDataArray() const;

    double IndexToAngle(std::int32_t index) const;
    std::int32_t AngleToIndex(double x) const;  // throws GraphError as SeriesAngleToIndex
};

// The data-unit rectangle the plot area shows.
struct VISTREL_API ViewRect {
    float viewLeft = 0, viewRight = 0, viewWidth = 0;
    float viewBottom = 0, viewTop = 0, viewHeight = 0;

    static ViewRect FromEdges(float left, float top, float right, float bottom);
};

// Smallest and largest x and y over all series.
struct VISTREL_API FullBounds {
    float fullXMin = 0, fullXMax = 0, fullYMin = 0, fullYMax = 0;
};

struct VISTREL_API FullView {
    FullBounds bounds;
    ViewRect view;    // the full view
    float yFactor = 1;  // 1e8 / height when the y span exceeds 1e8, else 1
};

// The full-view bounds over every series, visible or not: x from the start and end angles, y
// from every value 1..PointCount that is a number. All 0 without series.
VISTREL_API FullView ComputeFullBounds(const std::vector<GraphSeries>& series);

// The indices of a series that lie in the view's x range and the x of the first of them;
// ok is false when none does (or the series has no points).
struct VISTREL_API VisibleSpan {
    bool ok = false;
    std::int32_t first = 1;
    std::int32_t last = 0;
    double x = 0;
};
VISTREL_API VisibleSpan VisibleRange(const GraphSeries& s, const ViewRect& view);

// One vertex of the drawn line: the data index it ends at, its x in data units and its y in
// plot units (value times yFactor).
struct VISTREL_API PathPoint {
    std::int32_t index;
    double x;
    double y;
};

// The line of a series as drawn in a plot widthPixels wide: from the first visible point,
// widened to the point before and five after when fewer than three points are visible, one
// vertex per point, or with fastDraw one vertex per step = round(n / widthPixels) points at
// the indices that are multiples of step, each at the mean of the values since the last
// vertex. Only indices that hold a value are read. Empty when nothing of the series is visible.
VISTREL_API std::vector<PathPoint> SeriesPath(const GraphSeries& s, const ViewRect& view, float yFactor,
                                              int widthPixels, bool fastDraw);

}  // namespace trov::graph
