#pragma once
// Whether a text pattern's first column numbers its rows: a data frame written with its index
// (pandas' to_csv and to_string, R's write.csv and write.table), or an instrument's listing with a
// point number before each x. x and y are then the two columns after it. Judged on the whole file,
// and only on what marks the column so: a column of whole numbers beside others is as often the
// file's x (pixels, channels, wavenumbers, kelvin, seconds). Header-only for the same reason as
// text_scan.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/left_out_lines.h"
#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

// The first cells of a line as a reader parts them, without quotes.
struct LeadingCells {
    std::string_view first, second;
    bool third = false;  // a third cell follows the second, empty or not
};

// The line that names the columns: the last line before the first line of numbers that is none
// itself, without a comment's "#" before it.
struct ColumnNames {
    bool found = false;
    std::int32_t line = 0;     // from 1
    std::string first;         // its first name, without quotes and blanks; empty for an empty cell
    std::int32_t cells = 0;    // the names it holds
    std::int32_t dataCells = 0;  // the cells of the first line of numbers under it
};

// A cell written as a whole number alone, digits only ("150", not "150.0" or "1e2").
inline bool WrittenAsRowNumber(std::string_view cell) {
    if (cell.empty() || cell.size() > 15) return false;
    for (char c : cell)
        if (!IsDigit(c)) return false;
    return true;
}

// The names that pandas, R and instruments give a column of row numbers: pandas' name of an
// unnamed index read back, and the usual index and point-number names, in any case.
inline bool RowNumbersName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ':')) name.remove_suffix(1);
    for (std::string_view known : {"unnamed: 0", "index", "idx", "id", "no", "nr", "num", "number", "row", "rows",
                                   "rownames", "row.names", "row names", "point", "points", "pt", "pnt", "point no",
                                   "pt no", "n", "level_0"})
        if (SameLetters(name, known)) return true;
    return false;
}

// Which reading of the first column is taken, and why: its name in the names line (empty, pandas'
// "Unnamed: 0", an index name such as "No."), a names line one name short of the rows under it (as
// pandas' to_string and R's write.table leave the row names unnamed), or, without names, whole
// numbers from 0 or 1 going on by whole steps (a listing's point numbers). The column's values must
// be whole numbers on most lines of three cells or more. Strays (a header of three numbers, a
// count) are allowed for one line in ten. A column taken for x whose whole numbers go on as row
// numbers do, beside a second column that goes on in one direction, is said so (xLooksLikeRows).
inline FirstColumnReading JudgeFirstColumn(const std::vector<LeadingCells>& lines, const ColumnNames& names) {
    FirstColumnReading reading;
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
    if (n < 4 || three * 2 <= numeric || n * 10 < three * 9) return reading;
    reading.firstRow = rows.front();
    if (names.found) {
        reading.name = names.first;
        reading.namesLine = names.line;
        if (names.cells + 1 == names.dataCells) reading.why = RowNumbersWhy::FewerNames;
        else if (names.first.empty()) reading.why = RowNumbersWhy::EmptyName;
        else if (RowNumbersName(names.first)) reading.why = RowNumbersWhy::IndexName;
    }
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
    const bool looksLikeRows = rowSteps * 10 >= steps * 9 && xSteps * 10 >= steps * 9 && xStrict * 2 > steps;
    if (reading.why == RowNumbersWhy::None && !names.found && looksLikeRows &&
        (reading.firstRow == 0 || reading.firstRow == 1))
        reading.why = RowNumbersWhy::Listing;
    reading.rowNumbers = reading.why != RowNumbersWhy::None;
    reading.xLooksLikeRows = !reading.rowNumbers && looksLikeRows;
    return reading;
}

}  // namespace trov::pattern::io
