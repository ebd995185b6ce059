/*
 * Finds a file by extension in a folder tree, counts and copies text files byte by byte, and sorts
 * tables of Variants. QuickSortTable takes its order entirely from VariantLess, which settles how
 * empty values, numbers and texts mix. The tree search and the sort call YieldToEvents as they go.
 */
#include "app/core_gui/import_helpers.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "app/core/helpers.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

// A folder's own files are tried before its subfolders, which are gathered first and searched
// afterwards. The extension is given without its dot and must match in case: "par" finds "a.par"
// but not "a.PAR". An empty result means nothing found or a failure already shown in a message
// box.
std::string FindFilesInTree(const std::string& folder, const std::string& extension) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        MsgBox(ec.message());
        return {};
    }
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            MsgBox(ec.message());
            return {};
        }
        YieldToEvents();
        // A separate error code keeps an entry of unreadable type from ending the search; it is
        // treated as a file.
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

// LF, CR and CR LF each end one line, and a last line without an end counts too: "a\r\nb" gives 2,
// an empty file 0. The result is -1 for a file that can't be read or has more than 32767 lines.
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
            if (in.peek() == '\n') in.get(c);
        } else {
            open = true;
        }
        if (lines > 32767) return -1;
    }
    if (in.bad()) return -1;
    // This last line can raise the count from 32767 to 32768, hence the second limit test below.
    if (open) ++lines;
    return lines > 32767 ? -1 : static_cast<int>(lines);
}

// The destination is emptied before the source is opened, so the two must be different files.
// False means that the destination could not be opened.
bool CopyTextFileAscii(const std::string& source, const std::string& destination) {
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::ifstream in(source, std::ios::binary);
    if (!in) return true;
    char c;
    while (in.get(c)) {
        const unsigned char code = static_cast<unsigned char>(c);
        // Tabs and line ends stay, while NUL and the bytes of non-ASCII UTF-8 characters are
        // dropped without a substitute.
        if (code >= 9 && code <= 127) out.put(c);
        if (!out) break;
    }
    return true;
}

namespace {

bool IsText(const Variant& v) { return v.kind() == VT_BSTR; }

// Whatever has no numeric value counts as 0, so a comparison doesn't throw on it.
double Number(const Variant& v) {
    if (v.isEmpty() || v.isNull()) return 0;
    try {
        return v.toDouble();
    } catch (...) {
        return 0;
    }
}

}  // namespace

bool VariantLess(const Variant& a0, const Variant& b0) {
    const Variant& a = a0.deref();
    const Variant& b = b0.deref();
    const bool ta = IsText(a), tb = IsText(b);
    if (ta && tb) return a.bstr().str() < b.bstr().str();
    if (ta != tb) {
        // An empty value compares as an empty text against a text.
        if (a.isEmpty()) return !b.bstr().str().empty();
        // Here a is the text, and no text sorts before an empty one.
        if (b.isEmpty()) return false;
        return tb;  // numbers come before texts
    }
    return Number(a) < Number(b);
}

// Both bounds must be valid rows, since the pivot is read before any range test; an empty table
// must not be passed.
void QuickSortTable(ResultTable& table, long sortColumn, long lastColumn, long first, long last) {
    const long sum = first + last;
    long middle = sum / 2;  // halves go to the even neighbour
    // A sum of 7 gives 3 and moves up to 4; a sum of 5 gives 2 and stays.
    if (sum % 2 != 0 && middle % 2 != 0) middle += 1;
    // The pivot is a copy, because the exchanges below may move its row.
    const Variant pivot = table[sortColumn][middle];
    long i = first, j = last;
    while (i <= j) {
        YieldToEvents();
        while (VariantLess(table[sortColumn][i], pivot) && i < last) ++i;
        while (VariantLess(pivot, table[sortColumn][j]) && j > first) --j;
        if (i <= j) {
            std::swap(table[sortColumn][i], table[sortColumn][j]);
            for (long c = 0; c <= lastColumn; ++c)
                if (c != sortColumn) std::swap(table[c][i], table[c][j]);
            ++i;
            --j;
        }
    }
    // i and j have crossed, so the two remaining parts don't overlap.
    if (first < j) QuickSortTable(table, sortColumn, lastColumn, first, j);
    if (i < last) QuickSortTable(table, sortColumn, lastColumn, i, last);
}

}  // namespace trov::app
