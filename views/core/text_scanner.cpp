/*
 * Reads whitespace-separated words, lines and scanf-style fields from text held in memory, and
 * peels single numbers off the front of a string view. The scanner's reading calls share one
 * position, pos_, so each continues where the previous one stopped. ScanInto interprets the format
 * at run time and writes through typed pointers, using ParseInt and Saturate for integers and
 * ParseLeadingNumber for reals. Bad input is reported by an empty optional or a short count.
 */
#include "views/core/text_scanner.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/text_number.h"

namespace trov::views {

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed; the
// test does not depend on the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Integer text with saturation: huge numbers become the limits instead of wrapping.
std::optional<long long> ParseInt(std::string_view text, std::size_t& used, std::size_t width) {
    std::size_t i = 0;
    const std::size_t end = std::min(text.size(), width);
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    long long value = 0;
    // Below this cap, value * 10 + 9 cannot overflow. Once value reaches it, further digits are
    // consumed but no longer added, so the whole number is still skipped.
    constexpr long long kCap = std::numeric_limits<long long>::max() / 10 - 10;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        if (value < kCap) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digits) return std::nullopt;
    used = i;
    return negative ? -value : value;
}

// Fits a parsed value to the target type: 3000000000 becomes 2147483647 for a 32-bit signed
// target, while -1 becomes 4294967295 for a 32-bit unsigned one.
template <class T>
T Saturate(long long v) {
    if constexpr (std::is_unsigned_v<T>) {
        // scanf's %u takes a negative number modulo 2^n.
        return static_cast<T>(v);
    } else {
        return static_cast<T>(std::clamp<long long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
}

}  // namespace

// Binary mode keeps carriage returns in the text, which is why ReadLine strips them itself. An
// empty optional means the file could not be opened; an empty file still yields a scanner.
std::optional<TextScanner> TextScanner::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return TextScanner(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

bool TextScanner::AtEndAfterSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    return AtEnd();
}

// Returns at most maxChars characters and leaves the rest of a longer line for the next call:
// "abcdef" with a limit of 4 gives "abcd", then "ef". At the end of the text it returns an empty
// string, just as for a blank line.
std::string TextScanner::ReadLine(std::size_t maxChars) {
    const std::size_t nl = text_.find('\n', pos_);
    const std::size_t lineEnd = nl == std::string::npos ? text_.size() : nl;
    std::size_t take = lineEnd - pos_;
    bool whole = true;
    if (take > maxChars) {
        take = maxChars;
        whole = false;
    }
    std::string line = text_.substr(pos_, take);
    pos_ += take;
    // A cut line keeps its line feed unread, otherwise the next call would start in the wrong
    // place.
    if (whole && pos_ < text_.size()) ++pos_;  // the line feed
    if (whole && !line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The whitespace after the token stays unread, so a following ReadLine returns the remainder of
// the same line.
std::optional<std::string> TextScanner::Token() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    if (pos_ == start) return std::nullopt;
    return text_.substr(start, pos_ - start);
}

// Returns the number of targets written, or -1 if the text ends before any conversion succeeds. A
// mismatch stops the scan without rewinding: earlier targets keep their new values and pos_ stays
// where matching stopped.
int TextScanner::ScanInto(std::string_view format, const std::vector<Target>& targets) {
    int stored = 0;
    // Suppressed conversions count too: "%*d %d" on "5" returns 0, not -1.
    bool converted = false;  // an input failure before any conversion answers -1
    std::size_t next = 0;
    std::size_t f = 0;
    auto inputFailure = [&]() { return converted ? stored : (AtEnd() ? -1 : stored); };
    while (f < format.size()) {
        const char fc = format[f];
        if (IsSpace(fc)) {
            while (f < format.size() && IsSpace(format[f])) ++f;
            while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
            continue;
        }
        if (fc != '%' || (f + 1 < format.size() && format[f + 1] == '%')) {
            // For "%%", step to the second percent sign so it is compared as an ordinary
            // character.
            if (fc == '%') ++f;
            if (AtEnd()) return inputFailure();
            if (text_[pos_] != format[f]) return stored;
            ++pos_;
            ++f;
            continue;
        }
        ++f;
        bool skip = false;
        if (f < format.size() && format[f] == '*') {
            skip = true;
            ++f;
        }
        std::size_t width = 0;
        while (f < format.size() && format[f] >= '0' && format[f] <= '9') width = width * 10 + static_cast<std::size_t>(format[f++] - '0');
        // A missing width means no limit.
        if (width == 0) width = std::numeric_limits<std::size_t>::max();
        bool isLong = false;
        while (f < format.size() && (format[f] == 'l' || format[f] == 'h')) isLong = format[f++] == 'l' || isLong;
        if (f >= format.size()) return stored;
        const char conv = format[f++];

        // Unlike the conversions below, a set does not skip leading whitespace, and it must match
        // at least one character.
        if (conv == '[') {
            bool negate = false;
            if (f < format.size() && format[f] == '^') {
                negate = true;
                ++f;
            }
            std::string set;
            // A bracket directly after "[" or "[^" is a member of the set, not its end. Hyphens
            // are plain members as well; no ranges are expanded.
            if (f < format.size() && format[f] == ']') set += format[f++];
            while (f < format.size() && format[f] != ']') set += format[f++];
            if (f < format.size()) ++f;
            if (AtEnd()) return inputFailure();
            const std::size_t start = pos_;
            while (pos_ < text_.size() && pos_ - start < width &&
                   ((set.find(text_[pos_]) != std::string::npos) != negate))
                ++pos_;
            if (pos_ == start) return stored;
            converted = true;
            if (!skip) {
                if (next >= targets.size() || !std::holds_alternative<std::string*>(targets[next])) return stored;
                *std::get<std::string*>(targets[next++]) = text_.substr(start, pos_ - start);
                ++stored;
            }
            continue;
        }

        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
        if (AtEnd()) return inputFailure();
        const std::string_view rest(text_.data() + pos_, text_.size() - pos_);

        if (conv == 's') {
            // Whitespace is skipped and text remains, so at least one character is always taken
            // and no empty check is needed.
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !IsSpace(text_[pos_]) && pos_ - start < width) ++pos_;
            converted = true;
            if (!skip) {
                if (next >= targets.size() || !std::holds_alternative<std::string*>(targets[next])) return stored;
                *std::get<std::string*>(targets[next++]) = text_.substr(start, pos_ - start);
                ++stored;
            }
            continue;
        }
        if (conv == 'd' || conv == 'i' || conv == 'u') {
            std::size_t used = 0;
            // All three conversions read decimal only, so "0x10" under %i gives 0 and leaves "x10"
            // unread.
            const auto v = ParseInt(rest, used, width);
            if (!v) return stored;
            pos_ += used;
            converted = true;
            if (skip) continue;
            if (next >= targets.size()) return stored;
            // The pointer type held in the target, not an l or h in the format, decides how the
            // value is converted and stored.
            const Target& t = targets[next++];
            if (auto p = std::get_if<std::int32_t*>(&t)) **p = Saturate<std::int32_t>(*v);
            else if (auto p = std::get_if<std::uint32_t*>(&t)) **p = Saturate<std::uint32_t>(*v);
            else if (auto p = std::get_if<long*>(&t)) **p = Saturate<long>(*v);
            else if (auto p = std::get_if<unsigned long*>(&t)) **p = Saturate<unsigned long>(*v);
            else return stored;
            ++stored;
            continue;
        }
        if (conv == 'f' || conv == 'e' || conv == 'g' || conv == 'E' || conv == 'G') {
            std::size_t used = 0;
            // Cutting the view to width keeps the parser from reading into the next fixed-width
            // column.
            const double v = ParseLeadingNumber(rest.substr(0, std::min(rest.size(), width)), &used);
            if (used == 0) return stored;
            pos_ += used;
            converted = true;
            if (skip) continue;
            if (next >= targets.size()) return stored;
            const Target& t = targets[next++];
            if (auto p = std::get_if<float*>(&t)) **p = static_cast<float>(v);
            else if (auto p = std::get_if<double*>(&t)) **p = v;
            else return stored;
            ++stored;
            continue;
        }
        return stored;  // a conversion no reader uses
    }
    return stored;
}

// Takes an integer off the front of the view: " 42 7" yields 42 and leaves " 7". On failure the
// view is unchanged, including its leading whitespace.
std::optional<long long> ScanLeadingInt(std::string_view& text) {
    std::size_t skip = 0;
    while (skip < text.size() && IsSpace(text[skip])) ++skip;
    std::size_t used = 0;
    const auto v = ParseInt(text.substr(skip), used, std::numeric_limits<std::size_t>::max());
    if (!v) return std::nullopt;
    text.remove_prefix(skip + used);
    return v;
}

std::optional<double> ScanLeadingReal(std::string_view& text) {
    std::size_t used = 0;
    const double v = ParseLeadingNumber(text, &used);
    // Zero characters used is the only sign of failure, since 0.0 is also a valid value.
    if (used == 0) return std::nullopt;
    text.remove_prefix(used);
    return v;
}

CoordinateRecord ScanCoordinateRecord(const std::string& line) {
    CoordinateRecord r;
    // The pointers must stay in step with the format in order and type. Check fields before
    // relying on the later members, because a short line stops the scan early.
    r.fields = ScanText(line, "%s %d %d %d %f %f %f %f %f %f", &r.label, &r.size, &r.group, &r.shape, &r.v[0], &r.v[1], &r.v[2],
                        &r.v[3], &r.v[4], &r.v[5]);
    return r;
}

}  // namespace trov::views
