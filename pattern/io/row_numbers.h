#pragma once
// Whether a text pattern's first column numbers its rows: a data frame written with its index
// (pandas' to_csv and to_string, R's write.csv and write.table), or an instrument's listing with a
// point number before each x. x and y are then the two columns after it. Judged on the whole file,
// and only on what marks the column so: a column of whole numbers beside others is as often the
// file's x (pixels, channels, wavenumbers, kelvin, seconds). Header-only for the same reason as
// text_scan.h.

#include <algorithm>
#include <array>
#include <cmath>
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
    std::vector<std::string> all;  // every name, as written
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

// Whether the name is one a column of intensities is given ("intensity", "counts", "%T", "I").
inline bool IntensityName(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    for (std::string_view part : {"intens", "count", "cps", "%", "absorb", "transm", "reflect", "signal", "flow"})
        if (lower.find(part) != std::string::npos) return true;
    for (std::string_view known : {"i", "y", "int", "abs", "i(q)", "iobs", "yobs", "obs", "y_obs", "i_obs"})
        if (lower == known) return true;
    return false;
}

// Whether the name is one of a column of uncertainties ("esd", "sigma", "error"), which holds no intensities.
inline bool ErrorName(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    for (std::string_view part : {"err", "sigma", "esd", "std", "uncert"})
        if (lower.find(part) != std::string::npos) return true;
    for (std::string_view known : {"sd", "s", "e", "dy", "di", "u"})
        if (lower == known) return true;
    return false;
}

// Whether the name is one of a detector's channels or pixels, beside which a calibrated x is given.
inline bool ChannelName(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (lower.find("channel") != std::string::npos || lower.find("pixel") != std::string::npos) return true;
    for (std::string_view known : {"ch", "chan", "px", "pix", "chn"})
        if (lower == known) return true;
    return false;
}

// The value of the last digit written in a number, as LastDigitUnit gives it, without a power
// for the usual exponents: it is taken for every cell of a file.
inline double DigitUnit(std::string_view number) {
    static constexpr double kPowers[] = {1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
                                         1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1,     1e1,
                                         1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10};
    int decimals = 0, exponent = 0;
    const std::size_t mark = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, mark);
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos) decimals = static_cast<int>(mantissa.size() - point - 1);
    if (mark != std::string_view::npos) {
        std::size_t pos = mark + 1;
        ScanInt(number, pos, exponent);
    }
    const int power = exponent - decimals;
    return power >= -20 && power <= 10 ? kPowers[power + 20] : LastDigitUnit(number);
}

// Whether a column's values go on steadily as an x does: every step the same way, and each step
// close to the one before it within the digits the values are written with (a quarter of the
// step, and two of the last digit), as an axis computed from another does (2-theta from
// channels, micrometres from wavenumbers). Counts, with their noise, go back and forth; a curve
// that falls in steps of the last digit (a slow decay written coarsely) keeps its steps. One line
// in a hundred may break it (a stray line of numbers). Fed value by value; once more lines break
// it than a hundredth of the file's lines, it is no axis and is fed no more.
struct AxisTrack {
    std::int64_t values = 0, up = 0, down = 0, uneven = 0;
    double last = 0, step = 0, lastUnit = 0, stepUnit = 0;
    bool given = false;  // fed: the cell was a number

    std::int64_t Broken() const { return std::min(up, down) + uneven; }
    bool Hopeless(std::int64_t lines) const { return Broken() * 100 > lines; }
    void Add(double v, double unit) {
        if (values > 0) {
            const double next = v - last;
            if (next > 0) ++up;
            else if (next < 0) ++down;
            if (values > 1) {
                const double digits = std::max({stepUnit, lastUnit, unit});
                if (std::fabs(next - step) > 2 * digits + 0.25 * std::max(std::fabs(step), std::fabs(next))) ++uneven;
            }
            step = next;
            stepUnit = lastUnit;
        }
        last = v;
        lastUnit = unit;
        ++values;
    }
    bool Axis() const {
        if (values < 8) return false;
        if (std::max(up, down) * 2 < values - 1) return false;  // mostly level: no axis
        return Broken() * 100 <= values;
    }
};

// The columns after the first, as the readers feed them from each line whose first two cells are
// numbers: column k (from 1) in tracks[k - 1].
struct ColumnTracks {
    static constexpr int kColumns = 6;
    std::array<AxisTrack, kColumns - 1> tracks{};
    std::int64_t lines = 0;  // the lines of the file, an upper bound of the values of any column
    std::int64_t numeric = 0;
    std::array<std::int64_t, kColumns - 1> numbers{};  // the lines that give each column a number

    // Whether column k still needs its cells: none past the columns kept, or of a column that
    // cannot be an axis any more (the cells are then only counted).
    bool Wants(int k) const { return k >= 1 && k < kColumns; }
    void Add(int k, std::string_view cell) {
        std::string_view number;
        if (!Wants(k) || ReadItem(cell, false, number) != Item::Number) return;
        ++numbers[static_cast<std::size_t>(k - 1)];
        AxisTrack& track = tracks[static_cast<std::size_t>(k - 1)];
        if (track.Hopeless(lines)) return;
        track.Add(ConvertDecimal<double>(number), DigitUnit(number));
    }
};

// Where the column after x goes on steadily as an x does and no name marks it as intensities, the
// intensities are the first column after it that does not and is named as no uncertainties; x
// is read from the column after a first one named as channels or pixels. Without such a column
// the file is refused. A column counts where most lines of numbers give it.
inline void JudgeIntensityColumn(const ColumnTracks& columns, const ColumnNames& names, FirstColumnReading& reading) {
    const int x = reading.rowNumbers ? 1 : 0;
    // A names line one name short names the columns after the row numbers.
    const int shift = reading.why == RowNumbersWhy::FewerNames ? 1 : 0;
    if (names.found) {
        reading.namesLine = names.line;
        reading.names.assign(static_cast<std::size_t>(shift), std::string());
        reading.names.insert(reading.names.end(), names.all.begin(), names.all.end());
    }
    auto nameOf = [&](int k) {
        return static_cast<std::size_t>(k) < reading.names.size() ? std::string_view(reading.names[static_cast<std::size_t>(k)])
                                                                 : std::string_view();
    };
    auto given = [&](int k) {
        if (!columns.Wants(k)) return false;
        const std::int64_t n = columns.numbers[static_cast<std::size_t>(k - 1)];
        return n >= 8 && n * 10 >= columns.numeric * 9;
    };
    auto axis = [&](int k) { return columns.tracks[static_cast<std::size_t>(k - 1)].Axis(); };
    if (!given(x + 1) || !given(x + 2) || !axis(x + 1) || IntensityName(nameOf(x + 1))) return;
    reading.axisColumn = x + 1;
    for (int k = x + 2; given(k); ++k) {
        if (ErrorName(nameOf(k)) || axis(k)) continue;
        reading.yColumn = k;
        reading.channels = ChannelName(nameOf(x));
        reading.xColumn = reading.channels ? x + 1 : x;
        return;
    }
    reading.noIntensity = true;
}

// Which reading of the first column is taken, and why: its name in the names line (empty, pandas'
// "Unnamed: 0", an index name such as "No."), a names line one name short of the rows under it (as
// pandas' to_string and R's write.table leave the row names unnamed), or, without names, whole
// numbers from 0 or 1 going on by whole steps (a listing's point numbers). The column's values must
// be whole numbers on most lines of three cells or more. Strays (a header of three numbers, a
// count) are allowed for one line in ten. A column taken for x whose whole numbers go on as row
// numbers do, beside a second column that goes on in one direction, is said so (xLooksLikeRows).
inline FirstColumnReading JudgeFirstColumn(const std::vector<LeadingCells>& lines, const ColumnNames& names,
                                           const ColumnTracks& columns = {}) {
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
    if (n < 4 || three * 2 <= numeric || n * 10 < three * 9) {
        JudgeIntensityColumn(columns, names, reading);
        return reading;
    }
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
    JudgeIntensityColumn(columns, names, reading);
    if (reading.yColumn >= 0 || reading.noIntensity) reading.xLooksLikeRows = false;
    return reading;
}

}  // namespace trov::pattern::io
