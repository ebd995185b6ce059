/*
 * Holds a series' numbers and reduces them to what a view needs. SetValues comes first: it fills
 * values, valuesLowerBound and PointCount together, while the angles are set separately. From
 * these ComputeFullBounds finds the extent of all series, VisibleRange turns a view's x edges into
 * point indices, and SeriesPath builds the vertices to draw from that range. A NaN in values marks
 * an element without a usable number, and every reader of values skips it.
 */
#include "graph/graph_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graph/graph_math.h"

namespace trov::graph {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An element as a number; NaN for one that is not.
double ElementValue(const SafeArray& a, std::int32_t index) {
    // An element that cannot be read or converted costs only its own value, not the whole series.
    try {
        switch (a.elementType()) {
        case VT_R4: return a.at<float>(index);
        case VT_R8: return a.at<double>(index);
        case VT_I2:
        // Automation stores a Boolean in 16 bits with True as -1, so True counts as the number -1.
        case VT_BOOL: return a.at<std::int16_t>(index);
        case VT_I4: return a.at<std::int32_t>(index);
        case VT_UI1: return a.at<std::uint8_t>(index);
        case VT_VARIANT: return a.at<Variant>(index).deref().toDouble();
        case VT_BSTR: return Variant::Str(a.at<BStr>(index)).toDouble();
        default: return kNaN;
        }
    } catch (const std::exception&) {
        return kNaN;
    }
}

const SafeArray* ArrayOf(const Variant& v) {
    // Following the reference first lets a variant that merely refers to an array count as one.
    const Variant& d = v.deref();
    return d.isArray() ? d.array() : nullptr;
}

}  // namespace

void GraphSeries::SetValues(const Variant& data) {
    const SafeArray* a = ArrayOf(data);
    if (!a) {
        Data = Variant();
        PointCount = 0;
        values.clear();
        valuesLowerBound = 1;
        return;
    }
    Data = data.deref();
    // This is the upper bound, not the element count. An array indexed 0 to 9 holds ten values but
    // has nine points, since points are numbered from 1; element 0 stays in values and is never
    // drawn.
    PointCount = a->upperBound();
    valuesLowerBound = a->lowerBound();
    values.resize(static_cast<std::size_t>(a->count()));
    // Float and double arrays are copied in one go; other element types go through ElementValue
    // one at a time.
    switch (a->elementType()) {
    case VT_R4: std::copy(a->data<float>(), a->data<float>() + a->count(), values.begin()); break;
    case VT_R8: std::copy(a->data<double>(), a->data<double>() + a->count(), values.begin()); break;
    default:
        for (std::int32_t k = 0; k < a->count(); ++k) values[static_cast<std::size_t>(k)] = ElementValue(*a, a->lowerBound() + k);
    }
    // An infinite value would stretch the full view beyond drawing; it counts as no value.
    for (double& v : values)
        if (!std::isfinite(v)) v = kNaN;
}

std::optional<double> GraphSeries::Value(std::int32_t index) const {
    // The difference is taken in 64 bits because an extreme index minus the lower bound can
    // overflow 32.
    const std::int64_t k = static_cast<std::int64_t>(index) - valuesLowerBound;
    if (k < 0 || k >= static_cast<std::int64_t>(values.size())) return std::nullopt;
    const double v = values[static_cast<std::size_t>(k)];
    if (std::isnan(v)) return std::nullopt;
    return v;
}

std::int32_t GraphSeries::FirstStoredIndex() const { return std::max(1, valuesLowerBound); }

std::int32_t GraphSeries::LastStoredIndex() const {
    const std::int64_t upper = static_cast<std::int64_t>(valuesLowerBound) + static_cast<std::int64_t>(values.size()) - 1;
    // PointCount is a public field and may differ from the stored range, so the smaller limit
    // wins. Without values this gives 0, below the first index 1, and loops over the range do
    // nothing.
    return static_cast<std::int32_t>(std::min<std::int64_t>(upper, PointCount));
}

bool GraphSeries::HasPeakArray() const { return ArrayOf(Peaks) != nullptr; }
bool GraphSeries::HasDataArray() const { return ArrayOf(Data) != nullptr; }

std::int32_t GraphSeries::PeaksLowerBound() const {
    const SafeArray* a = ArrayOf(Peaks);
    return a ? a->lowerBound() : 1;
}

std::int32_t GraphSeries::PeaksUpperBound() const {
    const SafeArray* a = ArrayOf(Peaks);
    return a ? a->upperBound() : 0;
}

std::optional<std::int32_t> GraphSeries::PeakIndex(std::int32_t position) const {
    const SafeArray* a = ArrayOf(Peaks);
    if (!a || position < a->lowerBound() || position > a->upperBound()) return std::nullopt;
    // The result is a data index that may still lie outside the data; Value makes that check. An
    // element of 2.5 names point 2, as halves go to the even number.
    const double v = ElementValue(*a, position);
    if (std::isnan(v)) return std::nullopt;
    try {
        return RoundToLong(v);
    } catch (const GraphError&) {
        return std::nullopt;
    }
}

double GraphSeries::IndexToAngle(std::int32_t index) const {
    return SeriesIndexToAngle(StartAngle, EndAngle, PointCount, index);
}

std::int32_t GraphSeries::AngleToIndex(double x) const { return SeriesAngleToIndex(StartAngle, EndAngle, PointCount, x); }

ViewRect ViewRect::FromEdges(float left, float top, float right, float bottom) {
    ViewRect v;
    v.viewLeft = left;
    v.viewRight = right;
    v.viewWidth = right - left;
    v.viewTop = top;
    v.viewBottom = bottom;
    // y grows upwards in data units, so the height is top minus bottom. The edges are taken as
    // given and not sorted.
    v.viewHeight = top - bottom;
    return v;
}

FullView ComputeFullBounds(const std::vector<GraphSeries>& series) {
    FullView f;
    if (!series.empty()) {
        // The limits start reversed, so the first value seen replaces both the minimum and the
        // maximum.
        f.bounds.fullXMax = f.bounds.fullYMax = -3e17f;
        f.bounds.fullXMin = f.bounds.fullYMin = 3e17f;
    }
    FullBounds& b = f.bounds;
    for (const GraphSeries& s : series) {
        // Both angles are compared with both limits, because a series may run from right to left.
        for (float x : {s.StartAngle, s.EndAngle}) {
            if (x > b.fullXMax) b.fullXMax = x;
            if (x < b.fullXMin) b.fullXMin = x;
        }
        const std::int32_t first = s.FirstStoredIndex(), last = s.LastStoredIndex();
        for (std::int32_t i = first; i <= last; ++i) {
            // Direct indexing stays in bounds because first is never below valuesLowerBound and
            // last never beyond the stored end.
            const double v = s.values[static_cast<std::size_t>(i - s.valuesLowerBound)];
            if (std::isnan(v)) continue;
            const float y = static_cast<float>(v);
            if (y > b.fullYMax) b.fullYMax = y;
            if (y < b.fullYMin) b.fullYMin = y;
        }
    }
    f.view = ViewRect::FromEdges(b.fullXMin, b.fullYMax, b.fullXMax, b.fullYMin);
    // A height of 2e8 gives 0.5, which brings the plot height down to 1e8.
    if (1e8f < f.view.viewHeight) f.yFactor = 1e8f / f.view.viewHeight;
    return f;
}

VisibleSpan VisibleRange(const GraphSeries& s, const ViewRect& view) {
    VisibleSpan r;
    if (s.PointCount < 1) return r;
    r.first = 1;
    r.last = s.PointCount;
    r.x = s.StartAngle;
    try {
        // A series may run either way in x (a flipped axis stores it from right to left); the
        // indices inside the view lie between those of its two edges.
        const bool rising = s.StartAngle <= s.EndAngle;
        const float leftmost = rising ? s.StartAngle : s.EndAngle;
        const float rightmost = rising ? s.EndAngle : s.StartAngle;
        // ok is still false here, so a series wholly beside the view is reported as not visible.
        if (leftmost > view.viewRight || rightmost < view.viewLeft) return r;
        // With equal angles all points share one x, and AngleToIndex would throw for a division by
        // zero; the whole series counts as visible.
        if (s.StartAngle == s.EndAngle) {
            r.ok = true;
            return r;
        }
        // With 101 points from 0 to 100, a view from 20 to 40 gives points 21 to 41. The same
        // points running from 100 down to 0 give 61 to 81, since the right edge then meets the
        // lower index. Indices are rounded to the nearest, so an end point may lie up to half a
        // spacing outside the view.
        if (rising) {
            if (s.StartAngle < view.viewLeft) r.first = s.AngleToIndex(view.viewLeft);
            if (s.EndAngle > view.viewRight) r.last = s.AngleToIndex(view.viewRight);
        } else {
            if (s.StartAngle > view.viewRight) r.first = s.AngleToIndex(view.viewRight);
            if (s.EndAngle < view.viewLeft) r.last = s.AngleToIndex(view.viewLeft);
        }
    } catch (const GraphError&) {
        return r;
    }
    r.x = s.IndexToAngle(r.first);
    r.ok = r.first >= 1 && r.first <= r.last && r.last <= s.PointCount;
    return r;
}

std::vector<PathPoint> SeriesPath(const GraphSeries& s, const ViewRect& view, float yFactor, int widthPixels,
                                  bool fastDraw) {
    std::vector<PathPoint> path;
    const VisibleSpan span = VisibleRange(s, view);
    if (!span.ok) return path;
    std::int32_t first = span.first, last = span.last;
    // When zoomed in this far, the neighbours outside the view are needed for the line to run on
    // to its edges. first may become 0 here; the clamp to the stored range below brings it back.
    if (static_cast<std::int64_t>(last) - first + 1 < 3) {
        first -= 1;
        last = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(last) + 5, s.PointCount));
    }
    const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
    std::int64_t step = 1;
    // 4000 points across 400 pixels give a step of 10. A width of 0 or less leaves every point its
    // own vertex.
    if (fastDraw && widthPixels > 0) step = std::max<std::int64_t>(1, std::llround(static_cast<double>(n) / widthPixels));
    // Never read outside the values the series holds.
    first = std::max(first, s.FirstStoredIndex());
    last = std::min(last, s.LastStoredIndex());
    while (first <= last && !s.Value(first)) ++first;
    if (first > last) return path;

    path.reserve(static_cast<std::size_t>((last - first) / step + 2));
    const double* v = s.values.data();  // v[i - lower] is the value at data index i
    const std::int64_t lower = s.valuesLowerBound;
    const double start = s.StartAngle;
    // The same spacing that IndexToAngle uses, worked out once for the whole loop.
    const double dx = s.PointCount < 2 ? 0.0 : (static_cast<double>(s.EndAngle) - start) / (s.PointCount - 1);
    // The first vertex carries its own value, which does not enter the mean of the next one.
    path.push_back({first, start + (first - 1) * dx, v[first - lower] * yFactor});
    double sum = 0;
    std::int64_t count = 0;
    // Starting at 7 with step 5 the next vertex is at 10, then 15. Counting in multiples of step,
    // not from first, keeps vertices on the same data points when the view is scrolled at an
    // unchanged step. With step 1 every later index is a candidate.
    std::int64_t next = (first / step + 1) * step;  // the next multiple of step
    for (std::int64_t j = first + 1; j <= last; ++j) {
        const double y = v[j - lower];
        if (!std::isnan(y)) {
            sum += y;
            ++count;
        }
        if (j != next) continue;
        next += step;
        // A stretch without any value adds no vertex, so the line runs straight from the vertex
        // before the gap to the one after it.
        if (count == 0) continue;
        path.push_back({static_cast<std::int32_t>(j), start + static_cast<double>(j - 1) * dx,
                        sum / static_cast<double>(count) * yFactor});
        sum = 0;
        count = 0;
    }
    return path;
}

}  // namespace trov::graph
