#pragma once
// Whether a column of a data matrix tells its rows apart. The cluster programs scale each column
// by its range and keep every value in single precision: a column adds to the distances only when
// its values differ by more than single precision's last step at their largest size, however
// small or large its units. A column of one value, or of values written alike but for what single
// precision cannot hold, adds nothing. The test is the same in a table of metres and in the same
// table in micrometres.

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace trov {

// lo and hi: the smallest and the largest value of the column.
inline bool ColumnVaries(float lo, float hi) {
    // The largest size, not the middle: a column centred on 0 varies by its whole range.
    const double largest = std::max(std::fabs(static_cast<double>(lo)), std::fabs(static_cast<double>(hi)));
    return static_cast<double>(hi) - static_cast<double>(lo) > largest * FLT_EPSILON;
}

}  // namespace trov
