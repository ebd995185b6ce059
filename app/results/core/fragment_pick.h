#pragma once
// A pick in a regression-line view of fragment data: the picked hit's reference code goes
// into the hit list "refcode.gcd" of the database-edition results folder and the structure
// viewer is started on it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trov::app {

inline constexpr const char* kHitListName = "refcode.gcd";

// The reference code of a hit label: the text before its first underscore.
std::string HitReferenceCode(const std::string& label);

// Deletes the folder's hit list (read-only or not); then, unless the label is empty, writes
// its reference code as the list's one line ended by CR LF. The list's path when written.
// Throws when the file cannot be written.
std::optional<std::filesystem::path> WriteHitList(const std::filesystem::path& folder, const std::string& label);

// What a fragment pick needs of the database-edition results window.
struct FragmentPickSource {
    std::function<std::string(int n)> referenceCode;  // label n (from 1) of its data folder
    std::string outputFolder;                         // where the hit list goes
    std::string* softwareFolder = nullptr;            // the structure software's folder; kept with a separator
};

// Hit n picked: writes the hit list and starts the structure viewer. True when a viewer
// was started; any failure ends it silently.
bool FragmentPick(int n, const FragmentPickSource& source, bool useMercury);

}  // namespace trov::app
