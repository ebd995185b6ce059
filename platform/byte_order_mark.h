#pragma once
// The UTF-8 byte-order mark that some editors and spreadsheets write before a text's first line.
// It is no part of the text: a reader that kept it would make it part of the first name or value.

#include <string_view>

namespace trov {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without a UTF-8 byte-order mark at its start.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

}  // namespace trov
