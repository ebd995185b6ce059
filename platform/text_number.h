#pragma once
// Number parsing with "." as decimal separator whatever the process locale says
// (a Qt program switches the C library to the user's locale).

#include <cstddef>
#include <string_view>

namespace trov {

// The leading decimal number of a text as the C library's atof reads it in the classic
// locale: leading blanks skipped, an optional sign, the longest prefix that forms a number.
// Gives 0 when the text does not start with a number; *consumed (when given) receives the
// number of characters taken, 0 in that case.
double ParseLeadingNumber(std::string_view text, std::size_t* consumed = nullptr);

}  // namespace trov
