#pragma once
// Where the main program's files live: the per-user folder for settings and state, the
// user's home folder (which stands for the drive roots of old defaults), and the folder of
// read-only resources.

#include <filesystem>

namespace trov::app {

// The per-user folder and the home folder as platform/user_folder.h finds them.
std::filesystem::path UserFolder();

std::filesystem::path HomeFolder();

// Read-only resources (help document, element table): as platform/resource_path finds them
// ($TROV_RESOURCE_DIR, <prefix>/share/trov, the source tree's resources/).
// SetResourceFolder overrides the search (an empty path restores it).
std::filesystem::path ResourceFolder();
void SetResourceFolder(const std::filesystem::path& folder);

// A folder text as the program writes it: generic "/" separators and a trailing "/".
std::string FolderText(const std::filesystem::path& folder);

}  // namespace trov::app
