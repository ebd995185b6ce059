#pragma once
// Folders of the per-user temporary folder ($TMPDIR when set and not empty, else /tmp), made
// fresh (mode 0700), never under a fixed name. There are two kinds:
//
// - Output folders (MakePrivateFolder, "ptrov_" and six characters): a run's results, which
//   outlive the process that made them. No clean-up ever removes one; the window or the user
//   that owns the run does.
// - Temporary folders (MakeTempFolder, "ptrov_" and six characters and ".tmp"): scratch and
//   unpack folders for the program's own use. Each holds the marker file kTempFolderMarker,
//   locked (flock) by the process that made it for as long as the folder exists or the process
//   lives. A temporary folder whose marker nobody holds is abandoned, and the start-up's clean-up
//   (RemoveAbandonedTempFolders) removes it; a folder without the marker is never removed.

#include <filesystem>
#include <string>
#include <string_view>

namespace trov::app {

inline constexpr const char* kTempFolderMarker = ".trov-in-use";

// The per-user temporary folder the folders are made in, always absolute (a relative $TMPDIR is
// taken from the current folder).
std::filesystem::path TempBaseFolder();
// Makes a relative $TMPDIR absolute, from the folder the program was started in: called at
// start-up, before the program changes its folder, so that its folders, and the programs it
// starts, find the one the user meant.
void AnchorTempBaseFolder();

// A new output folder named prefix followed by six characters; empty when it cannot be made.
std::filesystem::path MakePrivateFolder(const std::string& prefix = "ptrov_");

// Whether a name is one MakePrivateFolder gives: the prefix and six letters or digits.
bool IsPrivateFolderName(std::string_view name, std::string_view prefix = "ptrov_");

// A new temporary folder named prefix, six letters or digits and ".tmp" (the prefix begins with
// "ptrov_"), its marker held by this process; empty when it cannot be made.
std::filesystem::path MakeTempFolder(const std::string& prefix = "ptrov_");
// Removes a temporary folder with everything in it and gives up the hold on it.
void RemoveTempFolder(const std::filesystem::path& folder);
// Whether a name is one the clean-up looks at: "ptrov_", any characters, ".tmp" (case matters).
bool IsTempFolderName(std::string_view name);
// The temporary folder of the base folder that is `inside` or holds it; empty when there is none.
std::filesystem::path EnclosingTempFolder(const std::filesystem::path& inside);
// Removes every temporary folder of the base folder that is certainly abandoned: a real folder
// (not a link) of this user with a temporary folder's name, holding the marker, which no process
// holds. Failures are skipped.
void RemoveAbandonedTempFolders(const std::filesystem::path& base);

// A temporary folder removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "ptrov_");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made.
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace trov::app
