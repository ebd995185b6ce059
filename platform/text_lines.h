#pragma once
// Reading a text file as lines, whatever its line ends ("\r\n" or "\n").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trov {

// The file's lines without their line ends; nothing when the file cannot be opened.
// A last line without a line end still counts; an empty file has no lines.
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& file);

// The same split of a text already in memory.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace trov
