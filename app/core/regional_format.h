#pragma once
// Numbers and dates in the user's regional format, for the files the main program writes
// for itself ("trov.ini", "results.ptrov", the weight line of "extra_info.dat") and for the
// texts of its logs. The decimal separator is SystemDecimalSeparator() (edition.h), which the
// start-up takes from the system locale and tests pin to "." or ","; nothing here asks the
// process locale for it.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace trov::app {

// The regional decimal separator as one character ('.' when none is set).
char RegionalDecimalSeparator();

// A value as text with the regional separator: the shortest digits that read back to the
// same value; plain digits from 0.0001 up to 1E+07 (single) or 1E+15 (double), else an
// exponent as in "1E-05".
std::string RegionalNumberText(float value);
std::string RegionalNumberText(double value);

// A whole text (blanks around it allowed) read as a number with the regional separator; an
// empty text, other characters, or the other separator give nothing.
std::optional<double> ParseRegionalNumber(std::string_view text);
// As above, rounded once to single precision (so a text from RegionalNumberText(float)
// reads back to the very same float).
std::optional<float> ParseRegionalSingle(std::string_view text);

// A value with a fixed number of decimals ("0.000" is RegionalFixed(v, 3)).
std::string RegionalFixed(double value, int decimals);

// A number's general text as the windows show it: at most 7 significant digits for a single
// (15 for a double), plain digits from 0.0001 up to the precision's limit, an exponent
// outside ("1E-05"); integers plainly.
std::string RegionalGeneralText(float value);
std::string RegionalGeneralText(double value);

// A value by a digit pattern such as "#.#", "#", "#.###", "#0.00", "0.0000": before the
// point, "0" is a digit always shown and "#" one shown only when it is not a leading zero;
// after it, "0" is a decimal always shown and "#" one shown only when it is not a trailing
// zero. Rounded at the last decimal from the value's exact binary form, halves to the even
// neighbour. The separator stays when no decimal follows ("#.#": 2 gives "2."); "#" shows 0
// as the empty text, and a pattern with a point shows "0" rather than a lone separator.
std::string RegionalFormat(double value, std::string_view pattern);

// Date and time as the regional general date format; the pattern is strftime's
// ("%x %X" until the host sets one from its locale).
std::string RegionalDateTimeText(std::time_t when);
void SetRegionalDateTimeFormat(const std::string& strftimePattern);

}  // namespace trov::app
