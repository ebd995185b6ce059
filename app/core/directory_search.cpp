/*
 * Walks a folder, and its subfolders when recursive_ is set, and reports what it finds through the
 * NewFolder, NewFile and Done callbacks. Folder, patterns and attribute mask are taken from the
 * object, so they have to be set before BeginSearch, which resets the counters, the cancel flag
 * and the visited list and then hands over to SearchFolder. The remaining methods read a file's
 * text or split a path and leave the search state alone.
 */
#include "app/core/directory_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/helpers.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Paths of existing folders get a closing separator, so that callers can append a name directly:
// "/data" becomes "/data/". Anything else comes back unchanged.
std::string QualifyFolder(const std::string& path) {
    if (IsFolder(path) && path.back() != '/' && path.back() != '\\') return path + "/";
    return path;
}

// Name patterns compare without regard to case; "*.*" takes names without a dot too.
bool NameMatches(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    return LikeMatch(Lower(name), Lower(pattern));
}

std::int32_t AttributesOf(const std::string& name, const struct stat& st) {
    std::int32_t a = 0;
    if (!name.empty() && name.front() == '.') a |= CDirDrill::Hidden;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) a |= CDirDrill::System;
    return a;
}

}  // namespace

CDirDrill::CDirDrill() {
    std::error_code ec;
    folder_ = QualifyFolder(fs::current_path(ec).string());
}

// A path that is not an existing folder leaves the previous folder in force.
void CDirDrill::SetFolder(const std::string& folder) {
    if (IsFolder(folder)) folder_ = QualifyFolder(folder);
}

// Brings the list to the form SearchFolder splits: "*.par, *.dat" becomes "*.par;*.dat". Spaces
// inside a pattern are dropped as well.
void CDirDrill::SetPattern(const std::string& patterns) {
    std::string p;
    for (char c : patterns) {
        if (c == ' ') continue;
        p += c == ',' ? ';' : c;
    }
    pattern_ = p;
}

void CDirDrill::BeginSearch(const std::string& folder) {
    if (!folder.empty()) SetFolder(folder);
    cancel_ = false;
    filesFound_ = 0;
    // The start folder counts as found; SearchFolder adds only subfolders.
    foldersFound_ = 1;
    visited_.clear();
    SearchFolder(folder_);
    // Runs after a cancelled search too.
    if (Done) Done(filesFound_, foldersFound_);
}

void CDirDrill::SearchFolder(const std::string& start) {
    const std::string folder = QualifyFolder(start);
    // A folder reached twice through links is not entered again (no endless loops).
    struct stat self {};
    if (::stat(folder.c_str(), &self) == 0) {
        std::pair<std::uintmax_t, std::uintmax_t> id{self.st_dev, self.st_ino};
        if (std::find(visited_.begin(), visited_.end(), id) != visited_.end()) return;
        visited_.push_back(id);
    }
    if (NewFolder) NewFolder(folder, cancel_);
    if (cancel_) return;

    // The whole listing is taken before any event about it, so receivers may list folders too.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<std::string> subfolders;
    std::vector<std::string> files;
    for (const std::string& name : names) {
        // Dot folders are neither counted nor entered, whatever the attribute mask says.
        if (name.front() != '.' && IsFolder(folder + name)) subfolders.push_back(folder + name);
    }
    std::size_t from = 0;
    // With "*.par;*.dat" the first pass takes positions 0 to 4 and sets from to 6; the second
    // finds no ';', stops at 11 and sets from to 12, which ends the loop. Files are thus ordered
    // by pattern first, then by name.
    while (from <= pattern_.size()) {
        std::size_t to = pattern_.find(';', from);
        if (to == std::string::npos) to = pattern_.size();
        const std::string pattern = pattern_.substr(from, to - from);
        from = to + 1;
        if (pattern.empty()) continue;
        for (const std::string& name : names) {
            struct stat st {};
            const std::string path = folder + name;
            // A link whose target is gone fails stat but passes lstat, so it stays a candidate and
            // counts as System.
            if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode) || !NameMatches(name, pattern)) continue;
            // One attribute outside the mask is enough to drop the file.
            if ((AttributesOf(name, st) & ~attributeMask_) != 0) continue;
            files.push_back(path);
        }
    }

    // Counted before the file events, so after a cancel the totals can exceed what was reported.
    filesFound_ += static_cast<std::int32_t>(files.size());
    foldersFound_ += static_cast<std::int32_t>(subfolders.size());
    for (const std::string& file : files) {
        if (NewFile) NewFile(file, cancel_);
        if (cancel_) return;
    }
    if (!recursive_) return;
    for (const std::string& sub : subfolders) {
        if (cancel_) return;
        SearchFolder(sub);
    }
}

std::string CDirDrill::FileText(const std::string& fileName) const {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string CDirDrill::ExtractName(const std::string& path, bool dropExtension) const {
    if (IsFolder(path)) return {};
    std::size_t sep = path.find_last_of("/\\");
    // A path ending in a separator is kept whole.
    std::string name = (sep == std::string::npos || sep + 1 == path.size()) ? path : path.substr(sep + 1);
    if (dropExtension) {
        std::size_t dot = name.rfind('.');
        // Only the last extension goes: "a.tar.gz" gives "a.tar", while "name." keeps its dot.
        if (dot != std::string::npos && dot + 1 < name.size()) name.erase(dot);
    }
    return name;
}

std::string CDirDrill::ExtractPath(const std::string& path) const {
    if (IsFolder(path)) return QualifyFolder(path);
    return GetFolderPart(path);
}

}  // namespace trov::app
