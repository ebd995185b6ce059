#pragma once
// Conversions of automation values to the program's single-precision numbers and texts, as
// the pattern object's typed accessors need them: a value that does not read as a number is
// a failure the caller sees, never a silent 0.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Rounds to the nearest integer, halves to the even neighbour, as the program's integer
// conversions do; nothing when the value is not finite or the result does not fit T.
template <class T> std::optional<T> RoundedInteger(double value) {
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}
// The same for a 32-bit result; a value that does not fit fails with "Overflow".
std::int32_t RoundToLong(double value);
// A 32-bit integer as a 16-bit one; a value that does not fit fails with "Overflow".
std::int16_t NarrowToInteger(std::int32_t value);

// Whether the value (through a reference) holds an array.
bool IsArray(const Variant& value);

// Texts as they are; numbers as RegionalNumberText writes them (shortest digits, the system's
// decimal separator, "1E-05" beyond the plain range); Booleans "True" and "False"; empty as
// the empty text. Null and arrays fail.
std::string ToText(const Variant& value);

// The elements of a numeric array (a profile) as singles; none for any other value.
std::optional<std::vector<float>> ArraySingles(const Variant& value);

}  // namespace trov::app
