/*
 * Reads a folder once into a sorted list of its ordinary files, each with its date. The sort
 * repeats the rule of FolderNameLess on names lower-cased beforehand, so a change to one must be
 * made in the other.
 */
#include "app/runs/folder_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "app/core/helpers.h"

namespace trov::app {

namespace fs = std::filesystem;

bool FolderNameLess(const std::string& a, const std::string& b) {
    const std::string la = Lower(a);
    const std::string lb = Lower(b);
    if (la != lb) return la < lb;
    // Names differing only in case still get a fixed order: "A.dat" comes before "a.dat".
    return a < b;
}

std::optional<std::vector<FolderFile>> ListFolderFiles(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<FolderFile> files;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // A separate error code, so that one bad entry is skipped without ending the whole listing
        // through ec.
        std::error_code statusError;
        if (!entry.is_regular_file(statusError)) continue;
        files.push_back({std::move(name), entry.path(), FileDate(entry.path())});
    }
    // A failed increment turns the iterator into the end one and leaves the loop; without this
    // check a partial list would pass as complete.
    if (ec) return std::nullopt;
    // Each name lower-cased once, not at every comparison.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) keys.emplace_back(Lower(files[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return files[a.second].name < files[b.second].name;
    });
    std::vector<FolderFile> ordered;
    ordered.reserve(files.size());
    // Each index occurs once in keys, so no entry is moved from twice.
    for (const auto& key : keys) ordered.push_back(std::move(files[key.second]));
    return ordered;
}

std::time_t FileDate(const fs::path& file) {
    struct statx sx {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        // A successful statx may still lack the birth time; the mask tells which fields were
        // filled.
        if (sx.stx_mask & STATX_BTIME) return static_cast<std::time_t>(sx.stx_btime.tv_sec);
        if (sx.stx_mask & STATX_MTIME) return static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) return st.st_mtime;
    return 0;
}

}  // namespace trov::app
