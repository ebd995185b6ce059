#include "app/matching/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "app/core/regional_format.h"
#include "platform/classic_format.h"

namespace trov::app {

namespace {

std::string WithSeparator(std::string text, char separator) {
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

}  // namespace

namespace {

// General format with the given significant digits, trailing zeros dropped and the exponent
// written "1.5E-05".
std::string GeneralText(double value, int digits, char separator) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    if (ec != std::errc()) return "0";
    std::string text(buf, end);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return WithSeparator(std::move(text), separator);
    const int exponent = std::stoi(text.substr(e + 1));
    const int magnitude = exponent < 0 ? -exponent : exponent;
    std::string out = text.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
                      std::to_string(magnitude);
    return WithSeparator(std::move(out), separator);
}

}  // namespace

std::string SingleText(float value, char separator) {
    if (value == 0.0f || !std::isfinite(value)) return "0";
    // Seven significant digits, as "%.7G" gives them (to_chars is fast enough for the match-all
    // files of millions of values).
    return GeneralText(static_cast<double>(value), 7, separator);
}

std::string DoubleText(double value, char separator) {
    if (value == 0.0 || !std::isfinite(value)) return "0";
    return GeneralText(value, 15, separator);
}

std::string FixedText(double value, int decimals, char separator) {
    if (!std::isfinite(value)) value = 0.0;
    if (decimals < 0) decimals = 0;
    // A value halfway between two texts goes away from zero ("0.0" of 30.25 is "30.3"), as the
    // program's number formats round; printf alone would round such a tie to even.
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = static_cast<long double>(value) * scale;
    if (std::fabs(scaled) < 1e15L) value = static_cast<double>(std::round(scaled) / scale);
    std::string text = ClassicFormat("%.*f", decimals, value);
    // A value that rounds to zero keeps no minus sign ("-0.0000" reads as "0.0000").
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return WithSeparator(text, separator);
}

std::optional<double> NumberFromText(std::string_view text, char separator) {
    std::string s(text);
    const char user = RegionalDecimalSeparator();
    if (separator != user) {
        // Bring the text to the user's form that the regional reader takes.
        for (char& c : s) {
            if (c == separator) c = user;
            else if (c == user) return std::nullopt;
        }
    }
    return ParseRegionalNumber(s);
}

char UserSeparator() { return RegionalDecimalSeparator(); }

}  // namespace trov::app
