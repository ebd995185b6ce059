/*
 * Cuts a text into fields from left to right, with pos_ as the only state that changes: each Next
 * call returns one field and leaves pos_ past the delimiter behind it.
 */
#include "app/runs/input_fields.h"

namespace trov::app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string Trim(std::string_view text) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && IsBlank(text[a])) ++a;
    while (b > a && IsBlank(text[b - 1])) --b;
    return std::string(text.substr(a, b - a));
}

}  // namespace

void InputFields::SkipLineEnd() {
    // CR LF counts as one line end, while LF LF is two and leaves an empty field between.
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
}

std::optional<std::string> InputFields::Next() {
    if (AtEnd()) return std::nullopt;
    std::size_t p = pos_;
    while (p < text_.size() && IsBlank(text_[p])) ++p;
    std::string field;
    if (p < text_.size() && text_[p] == '"') {
        const std::size_t close = text_.find('"', p + 1);
        // Without a closing quote the field takes the rest of the text, line ends included.
        const std::size_t end = close == std::string::npos ? text_.size() : close;
        field = text_.substr(p + 1, end - p - 1);
        p = close == std::string::npos ? text_.size() : close + 1;
        while (p < text_.size() && text_[p] != ',' && !IsLineEnd(text_[p])) ++p;
    } else {
        const std::size_t start = p;
        while (p < text_.size() && text_[p] != ',' && !IsLineEnd(text_[p])) ++p;
        field = Trim(std::string_view(text_).substr(start, p - start));
    }
    pos_ = p;
    if (pos_ < text_.size()) {
        // At most one delimiter is consumed per call, so "a,,b" gives "a", "" and "b".
        if (text_[pos_] == ',') ++pos_;
        else SkipLineEnd();
    }
    return field;
}

}  // namespace trov::app
