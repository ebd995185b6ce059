#pragma once
// Number texts of the matching results, each written with the decimal separator it is given:
// the grid passes the user's separator, the report writers pass ".", so that only numbers
// change and names are left as they are.

#include <optional>
#include <string>
#include <string_view>

namespace trov::app {

// A single as the program writes one in general format: at most seven significant digits,
// trailing zeros dropped, plain digits from 1E-04 up to 1E+07, else "1.5E-05".
std::string SingleText(float value, char separator);
// A double in general format with at most fifteen significant digits, written the same way.
std::string DoubleText(double value, char separator);
// A value with a fixed number of decimals ("0.0000" is FixedText(v, 4, sep)).
std::string FixedText(double value, int decimals, char separator);

// A text read as a number with the given decimal separator (blanks around it allowed).
std::optional<double> NumberFromText(std::string_view text, char separator);

// The user's decimal separator.
char UserSeparator();

}  // namespace trov::app
