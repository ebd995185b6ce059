#pragma once
// The UTF-8 byte-order mark that some editors and spreadsheets write before a text's first line.
// It is no part of the text: a reader that kept it would make it part of the first name or value.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace trov {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without a UTF-8 byte-order mark at its start.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

// Whether a text is written in UTF-16 (as spreadsheets save "Unicode text"): it opens with the
// UTF-16 byte-order mark, or nearly every second byte is zero, as in the characters of plain text.
inline bool WrittenInUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
    std::size_t pairs = 0, low = 0, high = 0;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2, ++pairs) {
        if (text[i] != '\0' && text[i + 1] == '\0') ++low;
        if (text[i] == '\0' && text[i + 1] != '\0') ++high;
    }
    return pairs > 0 && std::max(low, high) * 10 >= pairs * 9;
}

}  // namespace trov
