#include "app/core/regional_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "app/core/edition.h"

namespace trov::app {

namespace {

std::mutex gFormatMutex;
std::string gDateTimePattern = "%x %X";

// The value with that many decimals and "." as separator, rounded from its exact binary form,
// ties to even. Unlike printf this does not follow the process locale, which a Qt program sets
// to the user's (a German locale would write "14,000" where a point is looked for).
std::string FixedDigits(double value, int decimals) {
    char buf[512];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// The value's digits written the way the platform's number-to-text conversion writes them:
// plain digits from 1E-04 up to the precision's limit (1E+07 for single, 1E+15 for double
// precision), an exponent "E-05" outside. The digits are the shortest that read back to the
// same value, or, with significantDigits > 0, the value rounded to that many digits.
template <class T> std::string NumberText(T value, int fixedBelowExponent, int significantDigits = 0) {
    if (value == 0 || !std::isfinite(value)) return "0";
    char buf[64];
    auto [end, ec] = significantDigits > 0
                         ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                         significantDigits - 1)
                         : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    if (significantDigits > 0) {
        // Rounded digits keep their trailing zeros; the general text drops them.
        const std::size_t e = s.find('e');
        std::size_t last = e;
        while (last > 0 && s[last - 1] == '0') --last;
        if (last > 0 && s[last - 1] == '.') --last;
        s.erase(last, e - last);
    }
    std::string sign;
    if (s.front() == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    const std::size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits += c;
    const char sep = RegionalDecimalSeparator();
    std::string text;
    if (exponent >= -4 && exponent < fixedBelowExponent) {
        if (exponent >= 0) {
            const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                text = digits + std::string(whole - digits.size(), '0');
            } else {
                text = digits.substr(0, whole) + sep + digits.substr(whole);
            }
        } else {
            text = std::string("0") + sep + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        text = digits.substr(0, 1);
        if (digits.size() > 1) text += sep + digits.substr(1);
        const int magnitude = exponent < 0 ? -exponent : exponent;
        text += std::string("E") + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    }
    return sign + text;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Brings a regional number text into from_chars' form; empty when it cannot be a number.
std::string Normalised(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char sep = RegionalDecimalSeparator();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == sep) out += '.';
        else if ((c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-') out += c;
        else return {};  // the other separator, letters, "inf", "nan"
    }
    return out;
}

template <class T> std::optional<T> Parse(std::string_view text) {
    std::string s = Normalised(text);
    if (s.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

char RegionalDecimalSeparator() {
    const std::string& sep = SystemDecimalSeparator();
    return sep.empty() ? '.' : sep.front();
}

std::string RegionalNumberText(float value) { return NumberText(value, 7); }
std::string RegionalNumberText(double value) { return NumberText(value, 15); }

std::optional<double> ParseRegionalNumber(std::string_view text) { return Parse<double>(text); }
std::optional<float> ParseRegionalSingle(std::string_view text) { return Parse<float>(text); }

std::string RegionalFixed(double value, int decimals) {
    std::string text = FixedDigits(value, decimals < 0 ? 0 : decimals);
    const char sep = RegionalDecimalSeparator();
    for (char& c : text)
        if (c == '.') c = sep;
    return text;
}

std::string RegionalGeneralText(float value) { return NumberText(value, 7, 7); }
std::string RegionalGeneralText(double value) { return NumberText(value, 15, 15); }

std::string RegionalFormat(double value, std::string_view pattern) {
    const std::size_t point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    const int minWhole = static_cast<int>(std::count(whole.begin(), whole.end(), '0'));
    const int minDecimals = static_cast<int>(std::count(fraction.begin(), fraction.end(), '0'));
    const int maxDecimals = static_cast<int>(fraction.size());
    if (!std::isfinite(value)) return RegionalNumberText(value);

    const std::string digits = FixedDigits(std::fabs(value), maxDecimals);
    const std::size_t dot = digits.find('.');
    std::string intPart = digits.substr(0, dot);
    std::string decimals = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    while (static_cast<int>(decimals.size()) > minDecimals && decimals.back() == '0') decimals.pop_back();
    if (intPart == "0") intPart.clear();
    if (static_cast<int>(intPart.size()) < minWhole) intPart.insert(0, static_cast<std::size_t>(minWhole) - intPart.size(), '0');

    std::string text = intPart;
    if (point != std::string_view::npos) {
        // Nothing but the separator would tell no number at all; a zero says it.
        if (intPart.empty() && decimals.empty()) return "0";
        text += RegionalDecimalSeparator() + decimals;
    }
    const bool nonZero = text.find_first_of("123456789") != std::string::npos;
    return (value < 0 && nonZero ? "-" : "") + text;
}

std::string RegionalDateTimeText(std::time_t when) {
    std::string pattern;
    {
        std::lock_guard lock(gFormatMutex);
        pattern = gDateTimePattern;
    }
    std::tm local{};
    localtime_r(&when, &local);
    char buf[256];
    std::size_t n = std::strftime(buf, sizeof buf, pattern.c_str(), &local);
    return std::string(buf, n);
}

void SetRegionalDateTimeFormat(const std::string& strftimePattern) {
    std::lock_guard lock(gFormatMutex);
    gDateTimePattern = strftimePattern;
}

}  // namespace trov::app
