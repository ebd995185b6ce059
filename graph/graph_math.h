#pragma once
// The arithmetic of the graph that needs no display: logarithms and tick steps, axis exponents,
// tick label texts, the tick positions of one axis and the point mapping of a series.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/vistrel_export.h"

namespace trov::graph {

// A member of the graph that cannot do what it was asked ("Subscript out of range",
// "Division by zero", "Type mismatch", "Overflow"); the graph is left as it was.
class VISTREL_API GraphError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base-10 logarithm; 0 for values that are not above 0.
VISTREL_API double SafeLog10(double x);

// The tick step at or above x with mantissa 1, 2, 5 or 10 (0.37 -> 0.5, 2.5 -> 5, 7 -> 10).
VISTREL_API double NiceStep(double x);

// 3 * Int(SafeLog10(edge) / 3), Int rounding towards minus infinity: the power of ten that the
// tick labels of an axis are divided by (viewRight for x, viewTop for y).
VISTREL_API int AxisExponent(double edge);

// value / 10^exponent with at least one digit before the decimal point and exactly two after
// it ("#0.00"); a value that rounds to zero reads "0.00", never "-0.00".
VISTREL_API std::string FormatTickLabel(int exponent, double value, char decimalPoint = '.');

// "10^" and the exponent ("10^3", "10^-3"); empty for exponent 0.
VISTREL_API std::string ExponentCaption(int exponent);

// The label of a flipped x axis: the text read back as a number, negated, and written in the
// general number format ("12.50" -> "-12.5", "-20.00" -> "20").
VISTREL_API std::string FlippedLabel(const std::string& label, char decimalPoint = '.');

// Tick values of one axis: multiples of step from Int(low / step) * step on, those above low
// and not above high. Empty when step does not advance in single precision, or is not a
// positive finite number.
VISTREL_API std::vector<double> TickValues(double low, double high, double step);

// Point mapping of a series of n points from start to end: point i lies at
// start + (i - 1) * (end - start) / (n - 1), so point 1 lies at start and point n at end; a
// series of one point lies at start.
VISTREL_API double SeriesIndexToAngle(double start, double end, std::int32_t n, std::int32_t i);
// The inverse, (x - start) * (n - 1) / (end - start) + 1 rounded to the nearest index with
// halves to even. Throws GraphError "Division by zero" when start equals end, "Overflow" when
// the index does not fit in 32 bits.
VISTREL_API std::int32_t SeriesAngleToIndex(double start, double end, std::int32_t n, double x);

// Rounds half to even to a 32-bit integer, as the automation conversions do; throws
// GraphError "Overflow" outside the range.
VISTREL_API std::int32_t RoundToLong(double value);

}  // namespace trov::graph
