#pragma once
// The database-edition results window's structure commands without a window: the picked
// labels written for the fragment viewer ("selected.dat"), the hit list of reference codes
// for the outside structure viewer ("refcode.gcd"), and where that viewer is installed, as the
// registry says.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

inline constexpr const char* kSelectedLabelsName = "selected.dat";

// Replaces the folder's "selected.dat" by the non-empty labels, one per line as stored, CR LF.
// When no label is written the file is deleted again. Answers the lines written; throws when
// the file cannot be written.
int WriteSelectedLabels(const std::filesystem::path& folder, const std::vector<std::string>& labels);

// Why the run in the folder has no fragments for the fragment viewer: it clustered a numeric
// table or a correlation matrix, so its folder holds no fragment definition ("search.fgd",
// "search_selected.fgd") of a ConQuest search. Empty for a run on fragments.
std::string NoFragmentsToShow(const std::filesystem::path& runFolder);

// The hit list's codes: each label's part before its first "_", each code once in the order
// of its first appearance, codes of fewer than two characters left out.
std::vector<std::string> HitListCodes(const std::vector<std::string>& labels);

// Writes the codes to the file, one per line, CR LF (an empty list leaves an empty file).
// Throws when the file cannot be written.
void WriteHitListCodes(const std::filesystem::path& file, const std::vector<std::string>& codes);

// Whether an install folder is Mercury's rather than ConQuest's: it holds "Mercury" as written.
bool IsMercuryFolder(const std::string& folder);

// A text value of the registry: the local machine's hive, else the current user's; empty when
// missing.
using RegistryTextReader =
    std::function<std::string(bool localMachine, const std::string& key, const std::string& valueName)>;

struct StructureViewerFolder {
    std::string version;
    std::string location;                        // empty when neither hive names one
    std::optional<std::string> mercuryLocation;  // the Mercury folder as read, when Mercury was looked up
};

// The structure viewer's version and install folder: the local machine's first (its value loses
// one double quote at each end), then, when that names no folder, the current user's.
StructureViewerFolder LookUpStructureViewerFolder(bool useMercury, const RegistryTextReader& read);

}  // namespace trov::app
