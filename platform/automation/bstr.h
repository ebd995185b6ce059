#pragma once
// Byte string standing for an automation BSTR: 8-bit text kept byte for byte,
// with the distinction between a null string and an empty one.

#include <string>
#include <string_view>

namespace trov {

class BStr {
public:
    BStr() = default;  // null
    BStr(std::string_view text) : text_(text), null_(false) {}
    BStr(const char* text) : null_(text == nullptr) { if (text) text_ = text; }

    static BStr Null() { return BStr(); }

    bool isNull() const { return null_; }
    // Length in characters; a null string has length 0, as SysStringLen gives.
    std::size_t length() const { return text_.size(); }
    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }

    friend bool operator==(const BStr& a, const BStr& b) {
        return a.null_ == b.null_ && a.text_ == b.text_;
    }

private:
    std::string text_;
    bool null_ = true;
};

}  // namespace trov
