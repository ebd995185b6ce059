/*
 * Works out file names, set names and the pies per row for comparing several results folders. The
 * functions share no state, and only the tree file choice looks at the disk.
 */
#include "app/results/core/comparison_files.h"

namespace trov::app {

namespace fs = std::filesystem;

std::optional<ComparisonDisplay> ComparisonDisplayOf(int index) {
    switch (index) {
    case 0: return ComparisonDisplay{"mmds_coloured.dat", "mmds", false};
    case 1: return ComparisonDisplay{"pca_coloured.dat", "pca", false};
    case 2: return ComparisonDisplay{"dendrogram.dat", "", true};
    default: return std::nullopt;
    }
}

std::string ComparisonFileList(const std::array<std::string, 6>& folders, int count, const std::string& dataFile) {
    std::string list;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) list += ' ';
        // Unused places still add their blank: with a count of 2 the list is two entries, each
        // ended by a NUL, then four blanks. The embedded NULs mean the string's length must be
        // used.
        if (i >= count) continue;
        const std::string& folder = folders[static_cast<std::size_t>(i)];
        std::string entry = folder;
        if (!entry.empty() && entry.back() != '/' && entry.back() != '\\') entry += '/';
        list += entry + dataFile;
        list += '\0';
    }
    return list;
}

std::vector<std::string> ComparisonSetNames(const std::string& title) {
    std::vector<std::string> names;
    std::size_t from = 0;
    for (;;) {
        // "A, B" gives A and B; an empty title gives one empty name.
        const std::size_t at = title.find(", ", from);
        names.push_back(title.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return names;
}

fs::path ComparisonTreeFile(const fs::path& folder) {
    std::error_code ec;
    // The index file wins when present; a failed check falls through to the plain tree.
    if (fs::is_regular_file(folder / "dendrogram_index.dat", ec)) return folder / "dendrogram_index.dat";
    return folder / "dendrogram.dat";
}

// 2 and 199 are kept, while 1 and 200 give 0.
std::int32_t ComparisonPiesPerRow(std::int32_t setting) { return setting >= 2 && setting <= 199 ? setting : 0; }

}  // namespace trov::app
