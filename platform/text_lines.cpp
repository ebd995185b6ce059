/*
 * Splits text into lines at line feeds and drops one CR before each, either from memory, from a
 * whole file or one line at a time. SplitTextLines and TextLineReader::Next apply the same rule
 * separately, so a change to one must be made in the other.
 */
#include "platform/text_lines.h"

#include <iterator>

namespace trov {

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SplitTextLines(all);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // Just one CR goes: "a\r\r\n" gives "a\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // For "a\n" start becomes 2, the size, and the loop ends, so a final line feed adds no
        // empty line.
        start = end + 1;
    }
    return lines;
}

bool LinesEndInCarriageReturns(std::string_view text) {
    const std::size_t last = text.find_last_not_of("\r\n");
    if (last == std::string_view::npos) return false;
    // Cutting the closing line ends first makes "a\rb\n" count as CR text, while a single line
    // "a\r" does not.
    const std::string_view lines = text.substr(0, last + 1);
    return lines.find('\n') == std::string_view::npos && lines.find('\r') != std::string_view::npos;
}

TextLineReader::TextLineReader(const std::filesystem::path& file) : in_(file, std::ios::binary), open_(in_.is_open()) {}

bool TextLineReader::Next(std::string& line) {
    if (!open_ || !std::getline(in_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace trov
