#pragma once
// A text report written line by line, each line ended by CR LF, under a temporary name beside
// its target and put in place only when every line was written: a failed write leaves no half
// file and an existing file as it was.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/replace_file.h"

namespace trov::app {

class ReportFile {
public:
    explicit ReportFile(const std::filesystem::path& path);
    // False when the file cannot be created; Line and Commit then fail.
    bool Open();
    // Throws std::runtime_error when the line cannot be written.
    void Line(const std::string& text);
    // 0 when the file is in place, else a non-zero status.
    std::int16_t Commit();

private:
    ReplacementFile file_;
    bool open_ = false;
};

// The save dialog of the results files (text, Excel or any file; asks before overwriting, an
// existing folder only, no read-only files) with its default name: the chosen path, none when
// the dialog was cancelled or failed.
std::optional<std::string> ChooseResultsFile(const std::string& initialName);

}  // namespace trov::app
