#pragma once
// Comma-or-line-delimited text, read one field at a time: a field ends at a comma or at the
// end of a line (CR LF, LF or CR); blanks and tabs around it are dropped; a field that begins
// with a double quote runs to the next double quote, so it may hold commas, and whatever
// follows the closing quote up to the next comma or line end is passed over. An empty line
// is one empty field.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trov::app {

class InputFields {
public:
    explicit InputFields(std::string text) : text_(std::move(text)) {}

    // The next field; nothing at the end of the text.
    std::optional<std::string> Next();
    bool AtEnd() const { return pos_ >= text_.size(); }

private:
    void SkipLineEnd();
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace trov::app
