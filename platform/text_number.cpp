/*
 * Skips blanks and takes the sign by hand, then leaves the digits to std::from_chars, which
 * ignores the locale.
 */
#include "platform/text_number.h"

#include <charconv>

namespace trov {

double ParseLeadingNumber(std::string_view text, std::size_t* consumed) {
    if (consumed) *consumed = 0;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars accepts a minus of its own, so without this check "+-1" would be read as a
    // number.
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0.0;
    double value = 0.0;
    const char* first = text.data() + i;
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (end == first) return 0.0;
    // Out-of-range values keep from_chars' untouched 0; atof gives +-HUGE_VAL or 0 there.
    if (ec == std::errc::result_out_of_range) {
        value = 0.0;
    }
    // Counted from the start of the text, blanks and sign included: "  -3.5" gives 6.
    if (consumed) *consumed = static_cast<std::size_t>(end - text.data());
    return negative ? -value : value;
}

}  // namespace trov
