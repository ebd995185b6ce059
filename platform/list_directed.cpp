/*
 * Splits lines into items, turns items into numbers and writes numbers that read back unchanged.
 * ListReader fetches lines through next_, ListItems cuts them, and Numbers parses each item with
 * the Parse overload for its element type. Reals pass through NormalisedReal, which both checks
 * the form and rewrites it for from_chars. The single-item parsers set their output only on
 * success. Shortest and FreeLine serve the writing side.
 */
#include "platform/list_directed.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace trov {

namespace {

constexpr bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number text in the form from_chars reads: no "+", exponent mark "e".
bool NormalisedReal(std::string_view item, std::string& text) {
    // Rewrites +1.5D+03 as 1.5e03. Since a digit must come before any exponent and nothing may be
    // left over, words such as inf and nan are refused.
    text.clear();
    std::size_t i = 0;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) {
        if (item[i] == '-') text.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    while (i < item.size() && IsDigit(item[i])) text.push_back(item[i++]), ++digits;
    if (i < item.size() && item[i] == '.') {
        text.push_back(item[i++]);
        while (i < item.size() && IsDigit(item[i])) text.push_back(item[i++]), ++digits;
    }
    if (digits == 0) return false;
    if (i < item.size() && (item[i] == 'e' || item[i] == 'E' || item[i] == 'd' || item[i] == 'D')) {
        text.push_back('e');
        ++i;
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) {
            if (item[i] == '-') text.push_back('-');
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < item.size() && IsDigit(item[i])) text.push_back(item[i++]), ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == item.size();
}

template <class T> bool ParseReal(std::string_view item, T& value) {
    std::string text;
    if (!NormalisedReal(item, text)) return false;
    T v = 0;
    // Parsing straight into T rounds a float once, not first to double and then again.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

template <class T> std::string Shortest(T value) {
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same T: the
    // float 0.1 is written 0.1, where its value as a double would need many more digits.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool Parse(std::string_view item, float& value) { return ParseListReal(item, value); }
bool Parse(std::string_view item, double& value) { return ParseListReal(item, value); }
bool Parse(std::string_view item, std::int32_t& value) { return ParseListInt(item, value); }

}  // namespace

// Runs of separators count as one, so "1,,2" gives two items with no empty one between them. A
// quote matters only at an item's start; within a quoted text a doubled quote stands for one, and
// an unclosed text runs to the line's end.
std::vector<std::string> ListItems(std::string_view line) {
    std::vector<std::string> items;
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && IsSeparator(line[p])) ++p;
        if (p >= line.size()) break;
        if (line[p] == '\'' || line[p] == '"') {
            const char quote = line[p++];
            std::string item;
            while (p < line.size()) {
                if (line[p] != quote) {
                    item.push_back(line[p++]);
                } else if (p + 1 < line.size() && line[p + 1] == quote) {
                    item.push_back(quote);
                    p += 2;
                } else {
                    ++p;
                    break;
                }
            }
            items.push_back(std::move(item));
            continue;
        }
        const std::size_t start = p;
        while (p < line.size() && !IsSeparator(line[p])) ++p;
        items.emplace_back(line.substr(start, p - start));
    }
    return items;
}

bool ParseListReal(std::string_view item, double& value) { return ParseReal(item, value); }
bool ParseListReal(std::string_view item, float& value) { return ParseReal(item, value); }

// Checks the form alone, so 1e999 passes here though ParseListReal refuses it as out of range.
bool IsListRealForm(std::string_view item) {
    std::string text;
    return NormalisedReal(item, text);
}

bool ParseListInt(std::string_view item, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
    if (i == item.size()) return false;
    long long v = 0;
    for (; i < item.size(); ++i) {
        if (!IsDigit(item[i])) return false;
        v = v * 10 + (item[i] - '0');
        // One more than the largest value is let through here because -2147483648 needs it; the
        // test after the sign is applied refuses +2147483648. Stopping here also keeps v from
        // overflowing on long digit strings.
        if (v > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// Blank lines add nothing and reading goes on; a count of 0 takes no line. At End, items keeps
// what was gathered.
ListResult ListReader::Items(std::vector<std::string>& items, std::size_t count) {
    items.clear();
    std::string line;
    while (items.size() < count) {
        if (!next_ || !next_(line)) return ListResult::End;
        std::vector<std::string> more = ListItems(line);
        for (std::string& item : more) {
            if (items.size() == count) break;  // the rest of the last line is passed over
            items.push_back(std::move(item));
        }
    }
    return ListResult::Ok;
}

template <class T> ListResult ListReader::Numbers(T* out, std::size_t count, std::ptrdiff_t stride) {
    std::vector<std::string> items;
    const ListResult read = Items(items, count);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // On Bad the elements before this one are already stored; a short read likewise stores
        // what it has before End is returned. A stride of 4 puts items 0, 1, 2 in out[0], out[4],
        // out[8].
        T value{};
        if (!Parse(items[i], value)) return ListResult::Bad;
        out[static_cast<std::ptrdiff_t>(i) * stride] = value;
    }
    return read;
}

ListResult ListReader::Reals(float* out, std::size_t count, std::ptrdiff_t stride) { return Numbers(out, count, stride); }
ListResult ListReader::Reals(double* out, std::size_t count, std::ptrdiff_t stride) { return Numbers(out, count, stride); }
ListResult ListReader::Ints(std::int32_t* out, std::size_t count, std::ptrdiff_t stride) {
    return Numbers(out, count, stride);
}

std::string ListNumber(float value) { return Shortest(value); }
std::string ListNumber(double value) { return Shortest(value); }

FreeLine& FreeLine::Item(std::string_view item) {
    // first_, not an empty text_, decides on the blank, so an empty first item is still set apart
    // from the second.
    if (!first_) text_.push_back(' ');
    first_ = false;
    text_.append(item);
    return *this;
}

}  // namespace trov
