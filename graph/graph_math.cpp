/*
 * Turns an axis range into tick positions and label texts, and converts between a series' point
 * numbers and x values. NiceStep rounds a raw step up, TickValues lays multiples of a step between
 * two edges, and AxisExponent picks the power of ten that FormatTickLabel divides by; FlippedLabel
 * reworks a finished text. The point conversions count from 1, and SeriesAngleToIndex reports
 * failure by throwing GraphError. No state is kept between calls.
 */
#include "graph/graph_math.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/classic_format.h"
#include "platform/text_number.h"

namespace trov::graph {

namespace {

std::string WithDecimalPoint(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

}  // namespace

double SafeLog10(double x) { return x > 0 ? std::log10(x) : 0.0; }

double NiceStep(double x) {
    // For 0 or less SafeLog10 gives 0, so scale is 1, the mantissa is not above 1 and the step
    // comes out as 1.
    const double e = std::floor(SafeLog10(x));
    const double scale = std::pow(10.0, e);
    const double m = x / scale;
    double nice = 1;
    if (m > 5)
        nice = 10;
    else if (m > 2)
        nice = 5;
    else if (m > 1)
        nice = 2;
    return nice * scale;
}

// Floor instead of truncation matters below 1: 0.8 gives -0.097 / 3, floored to -1 and so -3,
// where truncation would give 0.
int AxisExponent(double edge) { return 3 * static_cast<int>(std::floor(SafeLog10(edge) / 3)); }

std::string FormatTickLabel(int exponent, double value, char decimalPoint) {
    std::string text = ClassicFormat("%.2f", value / std::pow(10.0, exponent));
    if (text == "-0.00") text = "0.00";
    return WithDecimalPoint(text, '.', decimalPoint);
}

std::string ExponentCaption(int exponent) { return exponent == 0 ? std::string() : "10^" + std::to_string(exponent); }

std::string FlippedLabel(const std::string& label, char decimalPoint) {
    const double value = -ParseLeadingNumber(WithDecimalPoint(label, decimalPoint, '.'));
    // Negating 0 yields -0.0, which would print as "-0".
    std::string text = ClassicFormat("%.15G", value == 0 ? 0.0 : value);
    return WithDecimalPoint(text, '.', decimalPoint);
}

std::vector<double> TickValues(double low, double high, double step) {
    std::vector<double> ticks;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
    const float first = static_cast<float>(std::floor(low / step) * step);
    if (first + static_cast<float>(step) == first) return ticks;
    // Ticks are counted rather than summed, so that a long axis does not drift; the slack lets a
    // tick that equals an edge up to rounding count as equal.
    const double slack = 1e-6 * step;
    // From 0 to 50 by 10 the count is 5; k = 0 falls on the low edge and is dropped, leaving 10 to
    // 50. The small addend keeps a quotient of 4.9999999 from losing the last tick.
    const double count = std::floor((high - first) / step + 1e-6);
    if (count > 100000) return ticks;  // a degenerate axis; nothing sensible to label
    for (int k = 0; k <= static_cast<int>(count); ++k) {
        const double tick = first + k * step;
        if (tick > low + slack && tick <= high + slack) ticks.push_back(tick);
    }
    return ticks;
}

double SeriesIndexToAngle(double start, double end, std::int32_t n, std::int32_t i) {
    if (n < 2) return start;
    return start + (static_cast<double>(i) - 1) * (end - start) / (static_cast<double>(n) - 1);
}

std::int32_t SeriesAngleToIndex(double start, double end, std::int32_t n, double x) {
    if (end == start) throw GraphError("Division by zero");
    const double span = n < 2 ? 0.0 : static_cast<double>(n) - 1;
    return RoundToLong((x - start) * span / (end - start) + 1);
}

std::int32_t RoundToLong(double value) {
    const double rounded = std::nearbyint(value);
    // NaN and out-of-range values have to be caught before the cast, whose result would be
    // undefined.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        throw GraphError("Overflow");
    return static_cast<std::int32_t>(rounded);
}

}  // namespace trov::graph
