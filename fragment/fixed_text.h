#pragma once
// Texts of the fragment routines, which the original kept in blank-padded buffers of fixed
// length: trailing blanks carry no meaning, and a text written into an A-field of a given
// width is cut there or padded with blanks on the right.

#include <string>
#include <string_view>

namespace trov::fragment {

// The text without its trailing blanks.
inline std::string_view TrimRight(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

// The text without its leading blanks.
inline std::string_view TrimLeft(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] == ' ') ++n;
    return text.substr(n);
}

inline bool IsBlankText(std::string_view text) { return TrimRight(text).empty(); }

// The text left-justified in exactly width characters.
inline std::string FieldA(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

// The text cut to at most width characters, as an assignment to a shorter buffer does.
inline std::string CutTo(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace trov::fragment
