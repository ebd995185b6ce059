#pragma once
// Where the main program's files live: the per-user folder for settings and state, the
// user's home folder (which stands for the drive roots of old defaults), and the folder of
// read-only resources.

#include <filesystem>

namespace trov::app {

// $TROV_HOME when set and not empty, else $XDG_CONFIG_HOME/trov, else ~/.config/trov.
// Not created here; writers create it when they first need it.
std::filesystem::path UserFolder();

// $HOME, else the account's home folder, else "/".
std::filesystem::path HomeFolder();

// Read-only resources (help document, element table): <prefix>/share/trov beside the
// installed program, else the source tree's resources/ when run from the build.
// SetResourceFolder overrides both (an empty path restores the search).
std::filesystem::path ResourceFolder();
void SetResourceFolder(const std::filesystem::path& folder);

// A folder text as the program writes it: generic "/" separators and a trailing "/".
std::string FolderText(const std::filesystem::path& folder);

}  // namespace trov::app
