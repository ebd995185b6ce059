#pragma once
// Scanning of 8-bit text files the way the C library's formatted input reads them, but in the
// classic locale whatever the process locale says, without hexadecimal, infinity or NaN forms,
// and over a bounded buffer. Shared by the text readers and the main program's XRDML reader.
// Header-only for the same reason as byte_reader.h.

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_order_mark.h"

namespace trov::pattern::io {

// A text file's bytes as text, without the UTF-8 byte-order mark that some editors and
// spreadsheets write before the first line, which would make it part of the first value or name.
inline std::string_view FileText(const std::vector<unsigned char>& bytes) {
    return WithoutByteOrderMark(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// White space as the C library's isspace in the classic locale.
constexpr bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text up to its first NUL, as a C string function would see it.
inline std::string_view UpToNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

inline void SkipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

// Length of the decimal number at the start of text ([sign] digits [. digits] [e [sign] digits],
// at least one digit in the mantissa); 0 when there is none. An exponent mark not followed by
// digits is not part of the number.
inline std::size_t DecimalLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Converts a complete decimal number (as DecimalLength accepts it). Values beyond the range of
// T become its largest finite value, values too small for it 0.
template <class T> T ConvertDecimal(std::string_view number) {
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    T value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow by the exponent the text gives.
        double wide = 0;
        auto [e2, ec2] = std::from_chars(number.data(), number.data() + number.size(), wide, std::chars_format::general);
        (void)e2;
        const std::size_t mark = number.find_first_of("eE");
        const bool tinyExponent = mark != std::string_view::npos && mark + 1 < number.size() && number[mark + 1] == '-';
        if (ec2 == std::errc::result_out_of_range) {
            value = tinyExponent ? T(0) : std::numeric_limits<T>::max();
        } else {
            value = wide > 1 ? std::numeric_limits<T>::max() : T(0);  // wide is without sign here
        }
    }
    return negative ? -value : value;
}

// scanf "%f": skips white space and reads a number; pos moves past it only on success.
inline bool ScanFloat(std::string_view text, std::size_t& pos, float& value) {
    std::size_t p = pos;
    SkipBlanks(text, p);
    const std::size_t n = DecimalLength(text.substr(p));
    if (n == 0) return false;
    value = ConvertDecimal<float>(text.substr(p, n));
    pos = p + n;
    return true;
}

// scanf "%d": skips white space and reads a whole number, clamped to the 32-bit range.
inline bool ScanInt(std::string_view text, std::size_t& pos, std::int32_t& value) {
    std::size_t p = pos;
    SkipBlanks(text, p);
    std::size_t i = p;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t first = i;
    std::int64_t v = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (v <= INT32_MAX) v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (i == first) return false;
    if (negative) v = -v;
    value = static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    pos = i;
    return true;
}

// scanf "%s": skips white space and reads a run of other characters.
inline bool ScanWord(std::string_view text, std::size_t& pos, std::string_view& word) {
    std::size_t p = pos;
    SkipBlanks(text, p);
    std::size_t i = p;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i == p) return false;
    word = text.substr(p, i - p);
    pos = i;
    return true;
}

// A text that is one number and nothing else apart from surrounding blanks.
inline bool ParseWholeNumber(std::string_view text, double& value) {
    std::size_t p = 0;
    SkipBlanks(text, p);
    const std::size_t n = DecimalLength(text.substr(p));
    if (n == 0) return false;
    std::size_t q = p + n;
    SkipBlanks(text, q);
    if (q != text.size()) return false;
    value = ConvertDecimal<double>(text.substr(p, n));
    return true;
}

// A cell without the double quotes that R's write.csv and spreadsheets put around a value
// ("\"5.00\"", "\"251\""), which R's read.csv and pandas read as the value.
inline std::string_view Unquoted(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') return cell.substr(1, cell.size() - 2);
    return cell;
}

// Whether the word is the lower-case text given, in any case.
inline bool SameLetters(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// A word written where a value should be, to say that there is none: "nan", "inf" and their
// signed and capitalised forms (numpy, R), "NA", a spreadsheet's "#N/A", "#NUM!", "#DIV/0!" and
// "#VALUE!", and older C runtimes' "1.#INF", "-1.#IND", "1.#QNAN" with the digits printf adds.
// The number scanner reads none of them, except the last ones as the number 1.
inline bool IsNotANumberWord(std::string_view word) {
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    for (std::string_view known : {"nan", "inf", "infinity", "na", "n/a", "#n/a", "#num!", "#div/0!", "#value!"})
        if (SameLetters(word, known)) return true;
    if (!word.starts_with("1.#")) return false;
    word.remove_prefix(3);
    while (!word.empty() && IsDigit(word.back())) word.remove_suffix(1);
    return SameLetters(word, "inf") || SameLetters(word, "ind") || SameLetters(word, "qnan") ||
           SameLetters(word, "snan");
}

// The value of the last digit written in a number ("20.01": 0.01, "2.5e3": 100, "20": 1).
inline double LastDigitUnit(std::string_view number) {
    int decimals = 0;
    const std::size_t mark = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, mark);
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos) decimals = static_cast<int>(mantissa.size() - point - 1);
    int exponent = 0;
    if (mark != std::string_view::npos) {
        std::size_t pos = mark + 1;
        ScanInt(number, pos, exponent);
    }
    return std::pow(10.0, static_cast<double>(exponent) - decimals);
}

// What an item of a line (a run of characters between blanks) holds.
enum class Item { Absent, Number, NotANumber, Word };

// An item is a number only when it reads as one as a whole ("01/05/2024", "10:32" and "12abc"
// give none), bar one comma or semicolon written after it to part it from the next ("20.0, 49";
// in mode 1 that comma has become a point). One that begins as a number but goes on otherwise,
// or a word that says there is no value, is not a number; other text is a word.
inline Item ReadItem(std::string_view word, bool commaAsPoint, std::string_view& number) {
    if (word.empty()) return Item::Absent;
    if (IsNotANumberWord(word)) return Item::NotANumber;
    const std::size_t n = DecimalLength(word);
    if (n == 0) return Item::Word;
    const bool parted = n + 1 == word.size() && (word[n] == ',' || word[n] == ';' || (commaAsPoint && word[n] == '.'));
    if (n != word.size() && !parted) return Item::NotANumber;
    number = word.substr(0, n);
    return Item::Number;
}

// Splits a buffer into lines. A line ends at a carriage return, a line feed or the end of the
// data, so a carriage return followed by a line feed ends one line and then an empty one, as the
// library's text readers read files; with crlfEndsOneLine the pair ends a single line. With a
// limit, a longer line is cut there and its rest comes as the next line.
class LineCursor {
public:
    explicit LineCursor(std::string_view data, std::size_t limit = 0, bool crlfEndsOneLine = false)
        : data_(data), limit_(limit), crlf_(crlfEndsOneLine) {}

    bool Next(std::string_view& line) {
        if (pos_ >= data_.size()) return false;
        const std::size_t start = pos_;
        std::size_t end = start;
        while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n' && (limit_ == 0 || end - start < limit_))
            ++end;
        line = data_.substr(start, end - start);
        pos_ = end;
        if (pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n') && (limit_ == 0 || end - start < limit_)) {
            const bool cr = data_[pos_] == '\r';
            ++pos_;
            if (crlf_ && cr && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        }
        return true;
    }

    // What follows the lines read so far.
    std::string_view Rest() const { return data_.substr(pos_); }

private:
    std::string_view data_;
    std::size_t limit_;
    bool crlf_;
    std::size_t pos_ = 0;
};

// Line numbers as an editor counts them (a carriage return and line feed end one line), for
// offsets met in increasing order.
class LineNumbers {
public:
    explicit LineNumbers(std::string_view text) : text_(text) {}
    std::int32_t At(std::size_t offset) {
        for (; counted_ < offset && counted_ < text_.size(); ++counted_) {
            const char c = text_[counted_];
            if (c == '\n' || (c == '\r' && (counted_ + 1 >= text_.size() || text_[counted_ + 1] != '\n'))) ++number_;
        }
        return number_;
    }

private:
    std::string_view text_;
    std::size_t counted_ = 0;
    std::int32_t number_ = 1;
};

}  // namespace trov::pattern::io
