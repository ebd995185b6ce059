#pragma once
// The results comparison window's choices without a window: the view data file and coloured
// kind of each display type, the file list handed to the view library, the data sets' names
// from the window's title and the tree each data set's colours come from.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

struct ComparisonDisplay {
    std::string dataFile;  // "mmds_coloured.dat", "pca_coloured.dat" or "dendrogram.dat"
    std::string kind;      // "mmds", "pca"; empty for the dendrogram (nothing coloured)
    bool tree = false;     // the dendrogram view instead of the 3-D one
};

// Entries 0 "MMDS Plot", 1 "PCA Plot", 2 "Dendrogram"; nothing for any other index.
std::optional<ComparisonDisplay> ComparisonDisplayOf(int index);

// Each folder's data file followed by a NUL, the six entries joined by one blank (entries past
// count empty), as the view library reads its list of files.
std::string ComparisonFileList(const std::array<std::string, 6>& folders, int count, const std::string& dataFile);

// The names of the title "PXRD, Other" in order.
std::vector<std::string> ComparisonSetNames(const std::string& title);

// "dendrogram_index.dat" of the folder when there is one (well labels in use), else
// "dendrogram.dat".
std::filesystem::path ComparisonTreeFile(const std::filesystem::path& folder);

// NumOGLPiesPerRow from 2 to 199 as it is, anything else 0.
std::int32_t ComparisonPiesPerRow(std::int32_t setting);

}  // namespace trov::app
