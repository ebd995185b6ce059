#pragma once
// Reading a text file as lines, whatever its line ends ("\r\n" or "\n").

#include <filesystem>
#include <fstream>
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

// Whether a text's lines end in CR alone (as an old Mac editor ends them): it holds a line feed
// only among the line ends after its last line (an editor ends the last line as it likes), and
// a CR before them.
bool LinesEndInCarriageReturns(std::string_view text);

// The same lines one at a time, for files that may hold far more lines than their reader needs
// (millions of empty ones): only the line at hand is held.
class TextLineReader {
public:
    explicit TextLineReader(const std::filesystem::path& file);
    // False when the file cannot be opened.
    bool IsOpen() const { return open_; }
    // The next line without its line end; false at the end of the file.
    bool Next(std::string& line);

private:
    std::ifstream in_;
    bool open_ = false;
};

}  // namespace trov
