/*
 * Finds a file by extension in a folder tree, counts the lines of a text file and copies a text
 * file as plain ASCII. The three functions share no state. The search reports unreadable folders
 * through MsgBox and lets events run between entries, while the other two work byte by byte on
 * binary streams and report only through their results.
 */
#include "app/core/text_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/core/helpers.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

std::string FindFilesInTree(const std::string& folder, const std::string& extension) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        // The empty result looks like "not found" to the level above, which goes on with its next
        // subfolder.
        MsgBox(ec.message());
        return {};
    }
    // Held back until the folder's own files are checked, so that a match here wins over a deeper
    // one.
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            MsgBox(ec.message());
            return {};
        }
        YieldToEvents();
        // A separate code, so that a failed type check does not end the walk; such an entry is
        // then judged by its name.
        std::error_code e;
        if (it->is_directory(e)) {
            subfolders.push_back(it->path());
            continue;
        }
        const std::string name = it->path().filename().string();
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, extension) == 0)
            return (fs::path(folder) / name).string();
    }
    for (const fs::path& sub : subfolders) {
        YieldToEvents();
        std::string found = FindFilesInTree(sub.string(), extension);
        if (!found.empty()) return found;
    }
    return {};
}

int CountFileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    long lines = 0;
    bool open = false;  // characters read since the last line end
    char c;
    while (in.get(c)) {
        if (c == '\n') {
            ++lines;
            open = false;
        } else if (c == '\r') {
            ++lines;
            open = false;
            // Swallows the LF of a CR LF pair, which would otherwise count as a second line.
            if (in.peek() == '\n') in.get(c);
        } else {
            open = true;
        }
        if (lines > 32767) return -1;
    }
    if (in.bad()) return -1;
    if (open) ++lines;
    // An unended last line can still pass the limit: 32767 line ends followed by "a" make 32768
    // lines and give -1.
    return lines > 32767 ? -1 : static_cast<int>(lines);
}

bool CopyTextFileAscii(const std::string& source, const std::string& destination) {
    // Empties the destination before the source is opened, so the two paths must name different
    // files. A source that cannot be opened leaves an empty destination and still gives true.
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::ifstream in(source, std::ios::binary);
    if (!in) return true;
    char c;
    while (in.get(c)) {
        // As a plain char, bytes above 127 may be negative; unsigned, they compare as 128 to 255
        // and are dropped.
        const unsigned char code = static_cast<unsigned char>(c);
        if (code >= 9 && code <= 127) out.put(c);
        if (!out) break;
    }
    return true;
}

}  // namespace trov::app
