/*
 * Reads an automation value as a double by its type tag, after following any reference; text must
 * parse to its last character once trimmed.
 */
#include "app/core/numeric_value.h"

#include <string>

#include "app/core/edition.h"
#include "platform/text_number.h"

namespace trov::app {

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<double> TextNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // Blank text is no number, unlike VT_EMPTY, which counts as 0.
    if (text.empty()) return std::nullopt;
    std::string number(text);
    const std::string& separator = SystemDecimalSeparator();
    if (separator.size() == 1 && separator != ".") {
        // Changes the first separator alone: with a comma, "1,5" becomes "1.5" but "1,2,3" becomes
        // "1.2,3".
        if (std::size_t at = number.find(separator[0]); at != std::string::npos) number[at] = '.';
    }
    std::size_t used = 0;
    const double value = ParseLeadingNumber(number, &used);
    // The text is not empty here, so a parse that used nothing is refused too.
    if (used != number.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> NumericValue(const Variant& given) {
    const Variant& v = given.deref();
    if (v.isArray()) return std::nullopt;
    switch (v.kind()) {
    case VT_EMPTY: return 0.0;
    case VT_I2: return v.i2();
    case VT_I4: return v.i4();
    case VT_R4: return v.r4();
    case VT_R8: return v.r8();
    case VT_UI1: return v.ui1();
    case VT_BOOL: return v.boolVal();
    case VT_BSTR: return TextNumber(v.bstr().view());
    // VT_DATE and VT_CY also end here, though they hold numeric data.
    default: return std::nullopt;
    }
}

}  // namespace trov::app
