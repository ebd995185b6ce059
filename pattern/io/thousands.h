#pragma once
// Numbers written with a comma between groups of three digits ("1,033", "4,790.5"), as a
// spreadsheet keeps a cell's "#,##0" format in its text and CSV exports. Such a comma parts
// thousands where the file writes its decimals with a point; in a file of whole numbers alone
// it may as well be a decimal comma ("1,033" as 1.033), and the file reads two ways. Judged on the
// whole file. Header-only for the same reason as text_scan.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

// Whether the cell is a number whose whole part is written in groups of three digits parted by
// commas, the first group of one to three ([sign] d{1,3} (,ddd)+ [. digits] [exponent]): digits
// then receives it without the commas, and point whether a decimal point follows the groups.
inline bool GroupedNumber(std::string_view cell, std::string& digits, bool& point) {
    std::size_t i = 0;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
    std::size_t lead = 0;
    while (i + lead < cell.size() && IsDigit(cell[i + lead])) ++lead;
    if (lead < 1 || lead > 3) return false;
    std::size_t p = i + lead;
    int groups = 0;
    while (p + 3 < cell.size() && cell[p] == ',' && IsDigit(cell[p + 1]) && IsDigit(cell[p + 2]) &&
           IsDigit(cell[p + 3]) && (p + 4 >= cell.size() || !IsDigit(cell[p + 4]))) {
        p += 4;
        ++groups;
    }
    if (groups == 0 || (p < cell.size() && cell[p] == ',')) return false;
    const std::string_view rest = cell.substr(p);
    point = !rest.empty() && rest.front() == '.';
    digits.clear();
    for (char c : cell.substr(0, p))
        if (c != ',') digits.push_back(c);
    digits.append(rest);
    // What follows the groups must make it a number as a whole: decimals, an exponent, nothing.
    return DecimalLength(digits) == digits.size();
}

// The cell as a number is read from it: without the commas of its groups where the file's
// thousands are read, else as written.
inline std::string_view WithoutThousands(std::string_view cell, bool thousands, std::string& buffer) {
    bool point = false;
    if (thousands && GroupedNumber(cell, buffer, point)) return buffer;
    return cell;
}

struct ThousandsReading {
    enum class Kind { None, Read, TwoWays };
    Kind kind = Kind::None;
    std::int32_t line = 0;  // the first line with such a number, from 1 (CR LF ends one line)
    std::string text;       // that line
    std::string cell;       // and the number
};

// How the file's numbers with commas read. Only the number cells of data lines count (lines
// whose first cell is a number; "#" comments and lines of words do not), and, in a CSV file,
// only cells in double quotes can hold such a comma (an unquoted one parts cells); in a text of
// values parted by blanks, a line of one such cell holds two values parted by a comma. Thousands are
// read when every number with a comma between digits is grouped and the file writes a decimal
// point, in a number of its own or after the groups ("4,790.5"); a file with grouped numbers and
// no decimal point anywhere reads two ways; one with other commas between digits ("5,02") is
// none of this (a decimal comma, which the readers refuse on their own).
inline ThousandsReading JudgeThousands(std::string_view text, bool csv) {
    ThousandsReading reading;
    std::int64_t grouped = 0, points = 0, others = 0;
    std::string digits;
    LineCursor lines(text, 0, true);
    std::int32_t number = 0;
    for (std::string_view line; lines.Next(line);) {
        ++number;
        std::size_t p = 0;
        SkipBlanks(line, p);
        if (p >= line.size() || line[p] == '#') continue;
        bool first = true, dataLine = false;
        while (p < line.size()) {
            // The next cell: up to a comma outside quotes in a CSV file, up to a blank otherwise.
            std::size_t end = p;
            bool quoted = false;
            for (; end < line.size(); ++end) {
                if (line[end] == '"') quoted = !quoted;
                else if (!quoted && (csv ? line[end] == ',' : IsBlank(line[end]))) break;
            }
            std::string_view cell = line.substr(p, end - p);
            while (!cell.empty() && IsBlank(cell.back())) cell.remove_suffix(1);
            const bool inQuotes = cell.size() >= 2 && cell.front() == '"' && cell.back() == '"';
            cell = Unquoted(cell);
            bool point = false;
            const bool isGrouped = (!csv || inQuotes) && GroupedNumber(cell, digits, point);
            const std::size_t length = DecimalLength(cell);
            const bool isNumber = length > 0 && length == cell.size();
            // Alone on a line of a text whose values are parted by blanks, such a cell is no
            // number of a point (a point needs two): its comma parts x and y, as numpy's
            // savetxt(..., delimiter=",", fmt="%d") writes "400,300".
            std::size_t after = end;
            SkipBlanks(line, after);
            if (isGrouped && !csv && first && after >= line.size()) break;
            if (first) {
                dataLine = isGrouped || isNumber;
                first = false;
                if (!dataLine) break;
            }
            if (isGrouped) {
                if (grouped++ == 0) reading = {ThousandsReading::Kind::None, number, std::string(line), std::string(cell)};
                if (point) ++points;
            } else if (isNumber) {
                if (cell.find('.') != std::string_view::npos) ++points;
            } else {
                for (std::size_t k = 1; k + 1 < cell.size(); ++k)
                    if (cell[k] == ',' && IsDigit(cell[k - 1]) && IsDigit(cell[k + 1])) {
                        ++others;
                        break;
                    }
            }
            p = end;
            if (csv && p < line.size()) ++p;
            SkipBlanks(line, p);
        }
    }
    if (grouped == 0 || others > 0) return {};
    reading.kind = points > 0 ? ThousandsReading::Kind::Read : ThousandsReading::Kind::TwoWays;
    return reading;
}

}  // namespace trov::pattern::io
