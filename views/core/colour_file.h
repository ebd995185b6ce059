#pragma once
// The window colour file: a window's colours, label font and rendering values, kept in the
// per-user folder from one window to the next (the main program deletes the files at start-up).

#include <filesystem>
#include <optional>
#include <string>

#include "views/core/view_settings.h"

namespace trov::views {

// File names by window kind: pie and pattern windows keep their own.
inline constexpr const char* kTreeColourFile = "zentrovoglt.cfg";
inline constexpr const char* kPieColourFile = "zentrovoglp.cfg";
inline constexpr const char* kPatternColourFile = "zentrovoglpt.cfg";
// The colour file of that name in the per-user folder.
std::filesystem::path ColourFilePath(const std::string& name);

// A label font as the file describes it (height and weight of a Windows font description).
struct LabelFont {
    std::string face;  // at most kFaceLength characters, no double quote
    long height = -13;
    long weight = 400;
    unsigned italic = 0;
    bool operator==(const LabelFont&) const = default;
};
inline constexpr std::size_t kFaceLength = 31;

// Reads the file into the records; a missing file keeps every value, a short colour line ends
// the reading there. Gives the font line when one with all four values was read.
std::optional<LabelFont> ReadColourFile(const std::filesystem::path& file, COglViewSettings& view,
                                        COglColourSettings& colours);

// Writes the file unless foreground and background are nearly equal (sum of the differences of
// their three bytes 8 or less). The file is replaced only when it was written whole.
// True when the file was written.
bool WriteColourFile(const std::filesystem::path& file, const COglViewSettings& view,
                     const COglColourSettings& colours, const std::optional<LabelFont>& font);

}  // namespace trov::views
