#pragma once
// The result folder the window tests read: the project's pattern cluster program run on the
// correlations of planted profile families. It is made once and kept in the build tree
// (views/engine_fixture), so that every test of the result windows reads the same files.

#include <filesystem>
#include <string>
#include <vector>

namespace trov::views::testing {

// Family sizes of the planted profiles.
inline const std::vector<int> kFamilySizes = {7, 6, 6, 5};

// Correlations (3 decimals) between noisy, shifted members of profile families: a profile of
// each family is a set of peaks of its own; members differ by small shifts and noise.
std::vector<std::vector<double>> ProfileFamilyCorrelations(const std::vector<int>& sizes, unsigned seed);

// Writes the correlations ("%6.3f " per value, a row per line) and the cluster program's control
// file "clustering.dat" into folder.
void WriteClusterInput(const std::filesystem::path& folder, const std::vector<std::vector<double>>& correlations);

// Runs the project's cluster program on folder (its output thrown away) and waits for it: true
// when it ended with 0 and took its control file away.
bool RunClusterProgram(const std::filesystem::path& folder);

// The kept output folder; made (by running the cluster program) when it does not exist yet.
// Empty when the cluster program failed.
std::filesystem::path EngineFixtureFolder();

// The same run with two patterns (3 and 15) listed as non-crystalline in "amorphous.dat", which
// adds the pictures of the patterns left ("mmds_na.dat", "pca_na.dat"); kept beside the first.
std::filesystem::path EngineFixtureWithFlagsFolder();

// Reads a whole file; empty when missing.
std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace trov::views::testing
