/*
 * Holds the whole text in memory and reads it by moving one index, so stepping back or rewinding
 * does not touch the disk.
 */
#include "fragment/line_file.h"

#include "platform/text_lines.h"

namespace trov::fragment {

bool LineFile::Open(const std::filesystem::path& file) {
    // Drops the previous file first, so a failed open leaves nothing readable.
    Close();
    std::error_code ec;
    if (file.empty() || std::filesystem::is_directory(file, ec)) return false;
    std::optional<std::vector<std::string>> lines = ReadTextLines(file);
    if (!lines) return false;
    lines_ = std::move(*lines);
    open_ = true;
    return true;
}

void LineFile::Close() {
    lines_.clear();
    next_ = 0;
    open_ = false;
}

bool LineFile::ReadLine(std::string& line) {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
}

}  // namespace trov::fragment
