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

// Date and time as the regional general date format; the pattern is strftime's
// ("%x %X" until the host sets one from its locale).
std::string RegionalDateTimeText(std::time_t when);
void SetRegionalDateTimeFormat(const std::string& strftimePattern);

}  // namespace trov::app
