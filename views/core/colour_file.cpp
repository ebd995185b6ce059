/*
 * Reads and writes the small text file that holds a view's colours, label font and display
 * settings. Reader and writer share one fixed order: five colours, an optional font line, render
 * quality, transparency and light position. The colours are required, while the file may end after
 * any later part and the settings not read keep their values. Writing goes through
 * ReplacementFile, so the new content takes the old one's place only at Commit.
 */
#include "views/core/colour_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/replace_file.h"
#include "platform/user_folder.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace fs = std::filesystem;

fs::path ColourFilePath(const std::string& name) { return UserFolder() / name; }

namespace {

bool ReadColour(TextScanner& in, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    std::uint32_t v[3] = {0, 0, 0};
    if (in.Scan("%u %u %u\n", &v[0], &v[1], &v[2]) != 3) return false;
    // Limited before narrowing: 300 becomes 255, where the cast alone would give 44.
    r = static_cast<std::uint8_t>(std::min<std::uint32_t>(v[0], 255));
    g = static_cast<std::uint8_t>(std::min<std::uint32_t>(v[1], 255));
    b = static_cast<std::uint8_t>(std::min<std::uint32_t>(v[2], 255));
    return true;
}

// Drops what would break the quoted font line, a quote or a line end above all, and cuts the name
// to kFaceLength bytes. Both directions use it, so a face that was read can be written again
// unchanged.
std::string CleanFace(const std::string& face) {
    std::string out;
    for (char c : face)
        if (c != '"' && c != '\n' && c != '\r' && c != '\0' && out.size() < kFaceLength) out += c;
    return out;
}

}  // namespace

// Colours are stored as they are read, so a file that breaks off at the third has already changed
// the first two. The result is empty for an unreadable file and also for one without a usable font
// line.
std::optional<LabelFont> ReadColourFile(const fs::path& file, COglViewSettings& view, COglColourSettings& colours) {
    auto in = TextScanner::FromFile(file);
    if (!in) return std::nullopt;
    if (!ReadColour(*in, colours.foreground.r, colours.foreground.g, colours.foreground.b)) return std::nullopt;
    if (!ReadColour(*in, colours.background.r, colours.background.g, colours.background.b)) return std::nullopt;
    if (!ReadColour(*in, colours.axisColour.r, colours.axisColour.g, colours.axisColour.b)) return std::nullopt;
    if (!ReadColour(*in, colours.highlight2.r, colours.highlight2.g, colours.highlight2.b)) return std::nullopt;
    if (!ReadColour(*in, colours.highlight.r, colours.highlight.g, colours.highlight.b)) return std::nullopt;

    std::optional<LabelFont> font;
    if (in->AtEnd()) return font;
    {
        std::string face;
        long height = 0, weight = 0;
        std::uint32_t italic = 0;
        // A face of nothing the writer could write again (NUL bytes, line ends) makes no font.
        if (in->Scan("\"%[^\"]\" %ld %ld %u\n", &face, &height, &weight, &italic) == 4 && !CleanFace(face).empty())
            font = LabelFont{CleanFace(face), height, weight, italic};
    }
    if (in->AtEnd()) return font;
    std::uint32_t value = 0;
    // A quality outside the dialog's range keeps the one in force: the scenes' shapes grow with it.
    if (in->Scan("%u\n", &value) == 1 && value >= kRenderQualityMin && value <= kRenderQualityMax)
        view.renderQuality = static_cast<std::int32_t>(value);
    if (in->AtEnd()) return font;
    if (in->Scan("%u\n", &value) == 1) view.transparencyLevel = static_cast<std::int32_t>(value);
    if (in->AtEnd()) return font;
    std::uint32_t h = 0, v = 0;
    // Packs two 16-bit halves, the first number on top: 30 and 45 give 30 * 65536 + 45 = 1966125.
    // Larger numbers lose their upper bits.
    if (in->Scan("%u %u\n", &h, &v) == 2) view.lightPosition = ((h & 0xFFFFu) << 16) | (v & 0xFFFFu);
    return font;
}

bool WriteColourFile(const fs::path& file, const COglViewSettings& view, const COglColourSettings& colours,
                     const std::optional<LabelFont>& font) {
    // Sum of the three channel differences. Text of 10 10 10 on 13 13 12 gives 3 + 3 + 2 = 8, too
    // close to tell apart, and nothing is written.
    const int difference = std::abs(colours.foreground.r - colours.background.r) +
                           std::abs(colours.foreground.g - colours.background.g) +
                           std::abs(colours.foreground.b - colours.background.b);
    if (difference <= 8) return false;
    std::error_code ec;
    // The error code is not looked at because a folder that is still missing makes Open fail next.
    // A bare file name has no parent to create.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    ReplacementFile out(file);
    if (out.Open() != 0) return false;
    std::FILE* f = out.file();
    auto colour = [f](unsigned r, unsigned g, unsigned b) { std::fprintf(f, "%u %u %u\n", r, g, b); };
    colour(colours.foreground.r, colours.foreground.g, colours.foreground.b);
    colour(colours.background.r, colours.background.g, colours.background.b);
    colour(colours.axisColour.r, colours.axisColour.g, colours.axisColour.b);
    // highlight2 comes before highlight, as in ReadColourFile; swapping them on one side would
    // exchange the two colours.
    colour(colours.highlight2.r, colours.highlight2.g, colours.highlight2.b);
    colour(colours.highlight.r, colours.highlight.g, colours.highlight.b);
    // Without a usable face the whole line is left out, and the italic flag is written as 1 or 0
    // whatever its stored value.
    if (font && !CleanFace(font->face).empty())
        std::fprintf(f, "\"%s\" %ld %ld %u\n", CleanFace(font->face).c_str(), font->height, font->weight,
                     font->italic ? 1u : 0u);
    std::fprintf(f, "%u\n", static_cast<unsigned>(view.renderQuality));
    std::fprintf(f, "%u\n", static_cast<unsigned>(view.transparencyLevel));
    // The reverse of the reader's packing: upper half first, then the lower.
    std::fprintf(f, "%u %u\n", (view.lightPosition >> 16) & 0xFFFFu, view.lightPosition & 0xFFFFu);
    return out.Commit() == 0;
}

}  // namespace trov::views
