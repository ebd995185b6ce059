#include "app/core/text_pattern_layout.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"
#include "platform/byte_order_mark.h"

namespace trov::app {

namespace {

using pattern::io::IsBlank;
using pattern::io::IsDigit;
using pattern::io::LineCursor;
using pattern::io::ScanFloat;

// The text as the readers see it: without a UTF-8 byte-order mark before it and without NULs
// (text saved as UTF-16 reads as its low bytes).
std::string Plain(std::string_view text) {
    text = WithoutByteOrderMark(text);
    std::string plain;
    plain.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != '\0'; });
    return plain;
}

bool PartsFields(char c) { return IsBlank(c) || c == ';' || c == '|'; }

// A field of digits, points, commas, signs and exponent marks that begins with a digit (after a
// sign and a point or comma): one number, or numbers joined by commas.
bool IsNumberField(std::string_view f) {
    std::size_t i = 0;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
    if (i < f.size() && (f[i] == '.' || f[i] == ',')) ++i;
    if (i >= f.size() || !IsDigit(f[i])) return false;
    return std::all_of(f.begin(), f.end(), [](char c) {
        return IsDigit(c) || c == '.' || c == ',' || c == '+' || c == '-' || c == 'e' || c == 'E';
    });
}

bool DigitAt(std::string_view f, std::size_t k) { return k < f.size() && IsDigit(f[k]); }

enum class LineKind { None, Points, DecimalCommas, CommaPair, TwoWays, Plain };

LineKind ClassifyLine(std::string_view line) {
    // The number fields the line begins with, up to the first field of anything else.
    std::vector<std::string_view> numbers;
    for (std::size_t p = 0; p < line.size();) {
        while (p < line.size() && PartsFields(line[p])) ++p;
        std::size_t end = p;
        while (end < line.size() && !PartsFields(line[end])) ++end;
        if (end == p) break;
        const std::string_view field = line.substr(p, end - p);
        if (!IsNumberField(field)) break;
        numbers.push_back(field);
        p = end;
    }
    if (numbers.empty()) return LineKind::None;
    bool point = false, innerComma = false;
    std::size_t joins = 0;  // commas of the first field that a digit follows
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const std::string_view f = numbers[n];
        for (std::size_t k = 0; k < f.size(); ++k) {
            if (f[k] == '.' && (DigitAt(f, k + 1) || (k > 0 && DigitAt(f, k - 1)))) point = true;
            if (f[k] != ',' || !DigitAt(f, k + 1)) continue;
            if (n == 0 && k > 0) ++joins;
            if (k > 0 && DigitAt(f, k - 1)) innerComma = true;
        }
    }
    if (numbers.size() < 2 && joins == 0) return LineKind::None;  // one number: no data point
    if (point) return LineKind::Points;
    if (!innerComma) return LineKind::Plain;
    if (numbers.size() >= 2) return LineKind::DecimalCommas;
    return joins >= 2 ? LineKind::TwoWays : LineKind::CommaPair;
}

std::string_view FirstToken(std::string_view line) {
    std::size_t p = 0;
    pattern::io::SkipBlanks(line, p);
    std::size_t end = p;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return line.substr(p, end - p);
}

// Whether the token begins with two numbers parted by the mark.
bool TwoNumbersParted(std::string_view token, char mark) {
    std::size_t q = 0;
    float value = 0;
    if (!ScanFloat(token, q, value) || q >= token.size() || token[q] != mark) return false;
    ++q;
    return ScanFloat(token, q, value);
}

std::string FewPoints(std::int64_t points) {
    return "It holds only " + std::to_string(points) + (points == 1 ? " data point." : " data points.");
}

std::string CsvNote(std::string_view text) {
    std::int64_t pairs = 0;
    LineCursor lines(text, pattern::io::kCsvLineLimit);
    for (std::string_view line; lines.Next(line);) {
        const std::string_view token = FirstToken(line);
        if (token.size() >= 3 && token.front() != '#' && TwoNumbersParted(token, ',')) ++pairs;
    }
    if (pairs == 0) return "Its lines hold no x,y pairs parted by a comma, the only layout in which a CSV file is read.";
    if (pairs < 4) return FewPoints(pairs);
    return {};
}

std::string TextNote(std::string_view text, bool decimalComma) {
    // Counted as the text reader reads: "#" and "I" lines are comments, x is the first token
    // and y the number after it; commas are points under a decimal comma.
    std::int64_t commaPairs = 0, semicolonPairs = 0, points = 0, signals = 0;
    LineCursor lines(text, pattern::io::kTextLineLimit);
    for (std::string_view line; lines.Next(line);) {
        const std::string_view token = FirstToken(line);
        if (token.empty() || token.front() == '#' || token.front() == 'I') continue;
        const LineKind kind = ClassifyLine(line);
        if ((kind == LineKind::Points || kind == LineKind::CommaPair) && TwoNumbersParted(token, ',')) ++commaPairs;
        std::string read(line);
        if (decimalComma) std::replace(read.begin(), read.end(), ',', '.');
        const std::string_view readToken = FirstToken(read);
        if (TwoNumbersParted(readToken, ';')) ++semicolonPairs;
        std::size_t q = 0;
        float x = 0, y = 0;
        if (!ScanFloat(readToken, q, x)) continue;
        std::size_t r = static_cast<std::size_t>(readToken.data() - read.data()) + readToken.size();
        if (!ScanFloat(read, r, y)) continue;
        ++points;
        if (y != 0) ++signals;
    }
    if (commaPairs > points)
        return "Its lines hold x,y pairs parted by commas, the layout read from files named .csv.";
    if (semicolonPairs > points) return "Its lines hold x;y pairs parted by semicolons, a layout that no reader reads.";
    if (points > 0 && points < 4) return FewPoints(points);
    if (points > 0 && signals == 0) return "Every intensity in it is 0.";
    return {};
}

}  // namespace

CommaReading ReadCommas(std::string_view text) {
    const std::string plain = Plain(text);
    std::int64_t points = 0, decimalCommas = 0, twoWays = 0;
    CommaReading firstTwoWays;
    LineCursor lines(plain, 0, true);
    std::int32_t number = 0;
    // The cells of the last names line parted by commas ("x,y,z", ",2theta,intensity" as pandas
    // writes one): whole numbers joined by commas in as many cells are those columns' values.
    std::size_t namedCells = 0;
    auto commaCells = [](std::string_view line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    };
    for (std::string_view line; lines.Next(line);) {
        ++number;
        switch (ClassifyLine(line)) {
        case LineKind::Points: ++points; break;
        case LineKind::DecimalCommas: ++decimalCommas; break;
        case LineKind::TwoWays:
            if (namedCells > 0 && commaCells(line) == namedCells) {
                ++points;
                break;
            }
            if (twoWays++ == 0) firstTwoWays = {CommaReading::Kind::TwoWays, number, std::string(line)};
            break;
        case LineKind::None:
            if (const std::string_view token = FirstToken(line);
                line.find(',') != std::string_view::npos && !token.starts_with('#') &&
                std::any_of(line.begin(), line.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                namedCells = commaCells(line);
            break;
        default: break;
        }
    }
    if (decimalCommas > points) return {CommaReading::Kind::DecimalCommas, 0, {}};
    if (twoWays > points) return firstTwoWays;
    return {};
}

std::string NoProfileNote(std::string_view text, bool csv, bool decimalComma) {
    const std::string plain = Plain(text);
    return csv ? CsvNote(plain) : TextNote(plain, decimalComma);
}

}  // namespace trov::app
