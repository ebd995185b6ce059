#pragma once
// Formatted reading of result files in the classic locale: one scanner for every reader that
// the files' layouts describe with scanf-style formats ("%s %d %d %s", "\"%[^\"]\" %ld %ld %u").
// It works on the whole text in memory and never reads past its end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trov::views {

class TextScanner {
public:
    explicit TextScanner(std::string text) : text_(std::move(text)) {}
    // Nothing when the file cannot be opened.
    static std::optional<TextScanner> FromFile(const std::filesystem::path& file);

    const std::string& Text() const { return text_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Skips white space; true when nothing else is left.
    bool AtEndAfterSpace();
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos < text_.size() ? pos : text_.size(); }

    // The next line without its line end ("\n" or "\r\n"); at most maxChars characters are
    // taken, the rest of a longer line is left for the next read.
    std::string ReadLine(std::size_t maxChars = std::string::npos);
    // The next white-space separated word; nothing at the end.
    std::optional<std::string> Token();

    // Reads as fscanf does with the same format: white space in the format skips any white
    // space, other characters must match, conversions %d %ld %u %lu %f %lf %s %[set] with an
    // optional width and "*" to skip. Returns the number of values stored, or -1 when the
    // text ended before the first conversion.
    using Target = std::variant<std::int32_t*, std::uint32_t*, long*, unsigned long*, float*, double*, std::string*>;
    template <class... T>
    int Scan(std::string_view format, T*... out) {
        std::vector<Target> targets{Target(out)...};
        return ScanInto(format, targets);
    }
    int ScanInto(std::string_view format, const std::vector<Target>& targets);

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// The same over a piece of text (sscanf).
template <class... T>
int ScanText(std::string_view text, std::string_view format, T*... out) {
    TextScanner s{std::string(text)};
    return s.Scan(format, out...);
}

// "%d", "%f" and single words over a piece of text: blanks skipped, the value taken, the rest
// left in the view. Nothing (and the view unchanged) when no value starts there.
std::optional<long long> ScanLeadingInt(std::string_view& text);
std::optional<double> ScanLeadingReal(std::string_view& text);

// One item line of a coordinates or spanning-tree file: label, size, group, shape and up to six
// coordinates; `fields` counts the values read.
struct CoordinateRecord {
    std::string label;
    std::int32_t size = 0, group = 0, shape = 0;
    float v[6] = {};
    int fields = 0;
};
CoordinateRecord ScanCoordinateRecord(const std::string& line);

}  // namespace trov::views
