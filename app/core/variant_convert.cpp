/*
 * Turns variants, texts and wider numbers into singles, integers and texts, and throws
 * ConversionError where a value has no counterpart. ToSingle and ToText follow a reference first,
 * turn arrays away, then choose by the stored type; in ToSingle texts go through TextToSingle and
 * doubles through NarrowToSingle for the range check. ArraySingles hands variant elements to
 * ToSingle, so one that does not convert throws instead of giving no result.
 */
#include "app/core/variant_convert.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/core/edition.h"
#include "app/core/regional_format.h"
#include "platform/text_number.h"

namespace trov::app {

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

float NarrowToSingle(double value) {
    // The range is compared in double before the cast, as casting a double beyond the float range
    // is undefined. NaN would pass that comparison, so isfinite has to catch it.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        throw ConversionError("Overflow");
    return static_cast<float>(value);
}

std::int32_t RoundToLong(double value) {
    // The range is tested after rounding: 2147483647.4 gives 2147483647, while 2147483647.5 rounds
    // up to 2147483648 and overflows.
    const std::optional<std::int32_t> r = RoundedInteger<std::int32_t>(value);
    if (!r) throw ConversionError("Overflow");
    return *r;
}

std::int16_t NarrowToInteger(std::int32_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw ConversionError("Overflow");
    return static_cast<std::int16_t>(value);
}

bool IsArray(const Variant& value) { return value.deref().isArray() && value.deref().array(); }

float TextToSingle(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    std::string number(text);
    const std::string& separator = SystemDecimalSeparator();
    // With a comma as separator "5,02" becomes "5.02". Only the first one is replaced; a second
    // stays in the text as it is.
    if (separator.size() == 1 && separator != ".") {
        if (std::size_t at = number.find(separator[0]); at != std::string::npos) number[at] = '.';
    }
    std::size_t used = 0;
    const double value = ParseLeadingNumber(number, &used);
    // used counts the characters read, so a number with other text after it is a mismatch. The
    // empty text needs its own test, since 0 of 0 characters would count as a full read.
    if (number.empty() || used != number.size()) throw ConversionError("Type mismatch");
    return NarrowToSingle(value);
}

float ToSingle(const Variant& given) {
    const Variant& v = given.deref();
    if (v.isArray()) throw ConversionError("Type mismatch");
    switch (v.kind()) {
    case VT_EMPTY: return 0.0f;
    case VT_NULL: throw ConversionError("Invalid use of Null");
    case VT_I2: return v.i2();
    case VT_I4: return static_cast<float>(v.i4());
    case VT_R4: return v.r4();
    case VT_R8: return NarrowToSingle(v.r8());
    case VT_UI1: return v.ui1();
    case VT_BOOL: return v.boolVal();
    case VT_BSTR: return TextToSingle(v.bstr().view());
    default: throw ConversionError("Type mismatch");
    }
}

std::string ToText(const Variant& given) {
    const Variant& v = given.deref();
    if (v.isArray()) throw ConversionError("Type mismatch");
    switch (v.kind()) {
    case VT_EMPTY: return {};
    case VT_NULL: throw ConversionError("Invalid use of Null");
    case VT_I2: return std::to_string(v.i2());
    case VT_I4: return std::to_string(v.i4());
    case VT_R4: return RegionalNumberText(v.r4());
    case VT_R8: return RegionalNumberText(v.r8());
    case VT_UI1: return std::to_string(v.ui1());
    case VT_BOOL: return v.boolVal() ? "True" : "False";
    case VT_BSTR: return v.bstr().str();
    default: throw ConversionError("Type mismatch");
    }
}

std::optional<std::vector<float>> ArraySingles(const Variant& value) {
    if (!value.deref().isArray() || !value.deref().array()) return std::nullopt;
    const SafeArray& a = *value.deref().array();
    // A negative count is raised to 0 first, as it would turn into a huge unsigned size.
    std::vector<float> out(static_cast<std::size_t>(std::max(a.count(), 0)));
    for (std::int32_t k = 0; k < a.count(); ++k) {
        // Elements are addressed from the array's own lower bound: with bound 1 and 3 elements, k
        // from 0 to 2 reads 1 to 3.
        const std::int32_t i = a.lowerBound() + k;
        switch (a.elementType()) {
        case VT_R4: out[k] = a.at<float>(i); break;
        case VT_R8: out[k] = static_cast<float>(a.at<double>(i)); break;
        case VT_I2: out[k] = a.at<std::int16_t>(i); break;
        case VT_I4: out[k] = static_cast<float>(a.at<std::int32_t>(i)); break;
        case VT_UI1: out[k] = a.at<std::uint8_t>(i); break;
        case VT_VARIANT: out[k] = ToSingle(a.at<Variant>(i)); break;
        default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace trov::app
