#pragma once
// Whether a text pattern's first column numbers its rows: a data frame written with its index
// (pandas' to_csv and to_string, R's write.csv and write.table), or an instrument's listing with a
// point number before each x. x and y are then the two columns after it. Judged on the whole file.
// Header-only for the same reason as text_scan.h.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

// The first cells of a line as a reader parts them, without quotes.
struct LeadingCells {
    std::string_view first, second;
    bool third = false;  // a third cell follows the second, empty or not
};

// A cell written as a whole number alone, digits only ("150", not "150.0" or "1e2").
inline bool WrittenAsRowNumber(std::string_view cell) {
    if (cell.empty() || cell.size() > 15) return false;
    for (char c : cell)
        if (!IsDigit(c)) return false;
    return true;
}

// The first column numbers the rows when most lines of numbers hold a third column, and, on those
// lines, the first value is a number written whole that goes on in one direction by whole steps
// (from whatever row the frame was cut at, with gaps where rows were dropped), while the second goes
// on in one direction too: an x column beside it. A file whose first column is its only x (channel
// numbers against intensities, with or without a third column of errors) keeps it as x: its second
// column does not go on in one direction. Strays (a header of three numbers, a count) are allowed
// for one line in ten.
inline bool FirstColumnNumbersRows(const std::vector<LeadingCells>& lines) {
    std::int64_t numeric = 0, three = 0;
    std::vector<double> rows, xs;
    for (const LeadingCells& line : lines) {
        std::string_view a, b;
        if (ReadItem(line.first, false, a) != Item::Number || ReadItem(line.second, false, b) != Item::Number) continue;
        ++numeric;
        if (!line.third) continue;
        ++three;
        if (!WrittenAsRowNumber(a)) continue;
        rows.push_back(ConvertDecimal<double>(a));
        xs.push_back(ConvertDecimal<double>(b));
    }
    const auto n = static_cast<std::int64_t>(rows.size());
    if (n < 4 || three * 2 <= numeric || n * 10 < three * 9) return false;
    // The direction most steps take, and how many steps take it.
    auto onward = [&](const std::vector<double>& v, double least, std::int64_t& strict) {
        std::int64_t up = 0, down = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            if (v[i] > v[i - 1]) ++up;
            else if (v[i] < v[i - 1]) ++down;
        }
        const double direction = down > up ? -1 : 1;
        std::int64_t along = 0;
        strict = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            const double step = (v[i] - v[i - 1]) * direction;
            if (step >= least) ++along;
            if (step > 0) ++strict;
        }
        return along;
    };
    const std::int64_t steps = n - 1;
    std::int64_t rowsStrict = 0, xStrict = 0;
    const std::int64_t rowSteps = onward(rows, 1, rowsStrict);
    const std::int64_t xSteps = onward(xs, 0, xStrict);
    return rowSteps * 10 >= steps * 9 && xSteps * 10 >= steps * 9 && xStrict * 2 > steps;
}

}  // namespace trov::pattern::io
