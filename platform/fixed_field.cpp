/*
 * Writes numbers into fixed-width fields and reads such fields back. FixedI, FixedF and FixedE
 * make the digits first, then hand them to Fit, which pads on the left or fills the field with
 * asterisks; reals go through FitNumber, which may drop a leading zero. AppendFixedF does the work
 * of FixedF with integer arithmetic and falls back on it when the rounding is uncertain. The
 * readers strip blanks and give nothing unless the whole field is a number.
 */
#include "platform/fixed_field.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trov {

namespace {

std::string Fit(std::string text, int width) {
    if (width <= 0) return {};
    const auto w = static_cast<std::size_t>(width);
    if (text.size() > w) return std::string(w, '*');
    return std::string(w - text.size(), ' ') + text;
}

std::string NonFinite(double value, int width) {
    std::string text = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    // The short form is used only when the long one is too wide: minus infinity needs 9 columns,
    // so a width of 5 gives " -Inf".
    if (std::isinf(value) && text.size() > static_cast<std::size_t>(std::max(width, 0)))
        text = value < 0 ? "-Inf" : "Inf";
    return Fit(text, width);
}

// Drops the optional "0" of "0.xxx" when that alone makes the text fit.
std::string FitNumber(const std::string& sign, std::string body, int width) {
    // 0.50 in three columns becomes .50; in two columns the zero cannot help and the field is
    // filled with asterisks.
    if (sign.size() + body.size() > static_cast<std::size_t>(std::max(width, 0)) &&
        body.size() > 1 && body[0] == '0' && body[1] == '.')
        body.erase(0, 1);
    return Fit(sign + body, width);
}

}  // namespace

std::string FixedI(long long value, int width, bool plus) {
    std::string text = std::to_string(value);
    if (plus && value >= 0) text.insert(0, "+");
    return Fit(std::move(text), width);
}

std::string FixedF(double value, int width, int decimals, bool plus) {
    if (!std::isfinite(value)) return NonFinite(value, width);
    if (decimals < 0) decimals = 0;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string body = buf;
    if (decimals == 0) body += '.';
    // The sign comes from the value before rounding, so -0.001 with two decimals gives -0.00.
    std::string sign = value < 0 ? "-" : (plus ? "+" : "");
    return FitNumber(sign, std::move(body), width);
}

void AppendFixedF(std::string& line, double value, int width, int decimals) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double magnitude = std::fabs(value);
    const double scaled = decimals >= 0 && decimals <= 9 ? magnitude * kPowers[decimals] : -1.0;
    // Below 1e9 the product is within 1e-7 of the exact one, so only values that lie nearly
    // half-way between two results need the exact rounding of the formatted print.
    const double whole = std::floor(scaled);
    // The range test is negated so that NaN, which fails each comparison, also goes to FixedF, as
    // do infinities and the -1 that marks decimals outside 0 to 9.
    if (!(scaled >= 0.0 && scaled < 1e9) || std::fabs(scaled - whole - 0.5) < 1e-6 || width <= 0 || width > 40) {
        line += FixedF(value, width, decimals);
        return;
    }
    // 2.346 with two decimals: scaled is about 234.6, whole is 234, the rest is above 0.5, so 235
    // is kept and printed as 2.35.
    auto rounded = static_cast<unsigned long long>(whole) + (scaled - whole > 0.5 ? 1 : 0);
    char digits[24];
    int count = 0;
    // Going on until count exceeds decimals supplies the zeros around the point: 0.05 with two
    // decimals gives the digits 5, 0, 0.
    do {
        digits[count++] = static_cast<char>('0' + rounded % 10);
        rounded /= 10;
    } while (rounded > 0 || count <= decimals);
    // digits holds the number backwards with at least one digit before the point.
    char text[48];
    int length = 0;
    if (value < 0) text[length++] = '-';
    const int before = count - decimals;
    const bool dropZero = length + before + 1 + decimals > width && before == 1 && digits[count - 1] == '0';
    for (int k = count - 1; k >= decimals; --k)
        if (!(dropZero && k == count - 1)) text[length++] = digits[k];
    text[length++] = '.';
    for (int k = decimals - 1; k >= 0; --k) text[length++] = digits[k];
    if (length > width) {
        line.append(static_cast<std::size_t>(width), '*');
        return;
    }
    line.append(static_cast<std::size_t>(width - length), ' ');
    line.append(text, static_cast<std::size_t>(length));
}

std::string FixedE(double value, int width, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value, width);
    if (decimals < 1) decimals = 1;
    std::string digits(static_cast<std::size_t>(decimals), '0');
    int exponent = 0;
    if (value != 0.0) {
        char buf[64];
        // One digit fewer after the point, since the printed form has one digit before it; moving
        // the point left adds 1 to the exponent. 1234.5 with three decimals prints 1.23e+03 and
        // becomes 0.123E+04.
        std::snprintf(buf, sizeof buf, "%.*e", decimals - 1, std::fabs(value));
        // buf is "d.ddde+XX": the digits without the point, then the exponent of that form.
        std::string text = buf;
        auto e = text.find('e');
        digits.clear();
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] != '.') digits += text[i];
        exponent = std::atoi(text.c_str() + e + 1) + 1;
    }
    std::string exp;
    const int mag = std::abs(exponent);
    char ebuf[16];
    if (mag <= 99) {
        std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', mag);
    } else if (mag <= 999) {
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', mag);
    } else {
        return Fit(std::string(static_cast<std::size_t>(width) + 1, '*'), width);
    }
    exp = ebuf;
    std::string sign = value < 0 ? "-" : "";
    return FitNumber(sign, "0." + digits + exp, width);
}

std::optional<double> ReadFixedReal(std::string_view field, int decimals) {
    std::string s;
    for (char c : field)
        if (c != ' ' && c != '\t') s += c;
    if (s.empty()) return 0.0;
    std::size_t i = 0;
    std::string mantissa;
    if (s[i] == '+' || s[i] == '-') mantissa += s[i++];
    bool point = false, anyDigit = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            mantissa += c;
            anyDigit = true;
        } else if (c == '.' && !point) {
            mantissa += c;
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    long exponent = 0;
    if (i < s.size()) {
        char c = s[i];
        // An exponent may follow without a letter when it has a sign: 1.5-3 reads as 0.0015.
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D') ++i;
        else if (c != '+' && c != '-') return std::nullopt;
        const char* first = s.data() + i;
        // from_chars accepts a minus sign but no plus.
        if (i < s.size() && s[i] == '+') ++first;
        auto [end, ec] = std::from_chars(first, s.data() + s.size(), exponent);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    }
    double value = 0.0;
    const char* first = mantissa.data();
    bool negative = false;
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
    }
    auto [end, ec] = std::from_chars(first, mantissa.data() + mantissa.size(), value);
    if (ec != std::errc() || end != mantissa.data() + mantissa.size()) return std::nullopt;
    // The implied decimals also apply when an exponent is given: 125E1 with two decimals is 125
    // times 10 to the power 1 - 2, or 12.5.
    if (!point) exponent -= decimals;
    value *= std::pow(10.0, static_cast<double>(exponent));
    return negative ? -value : value;
}

std::optional<long long> ReadFixedInt(std::string_view field) {
    std::string s;
    for (char c : field)
        if (c != ' ' && c != '\t') s += c;
    if (s.empty()) return 0LL;
    const char* first = s.data();
    if (*first == '+') ++first;
    long long value = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    // Trailing characters, as in 12.5, and values beyond long long give an empty result.
    if (ec != std::errc() || end != s.data() + s.size() || first == end) return std::nullopt;
    return value;
}

}  // namespace trov
