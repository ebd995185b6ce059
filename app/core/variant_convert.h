#pragma once
// Conversions of automation values to the program's single-precision numbers and texts, as
// the pattern object's typed accessors need them: a value that does not read as a number is
// a failure the caller sees, never a silent 0.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace trov::app {

// Raised when a value cannot be converted ("Type mismatch", "Invalid use of Null",
// "Overflow", "Division by zero").
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Numbers as they are; Booleans as -1 or 0; empty as 0; a text when the whole of it (blanks
// around it allowed) is a number, with "." or the system's decimal separator. Null, arrays
// and other texts fail; so do values beyond the single range.
float ToSingle(const Variant& value);
float TextToSingle(std::string_view text);
// A double result narrowed to single; non-finite or out-of-range values fail with "Overflow".
float NarrowToSingle(double value);

// Texts as they are; numbers in their shortest form with the system's decimal separator;
// Booleans "True" and "False"; empty as the empty text. Null and arrays fail.
std::string ToText(const Variant& value);

}  // namespace trov::app
