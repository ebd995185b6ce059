#pragma once
// The per-user folder for settings and state, shared by the main program and the libraries
// that keep files of their own there (the result windows' colour files).

#include <filesystem>

namespace trov {

// $TROV_HOME when set and not empty, else $XDG_CONFIG_HOME/trov, else ~/.config/trov.
// Not created here; writers create it when they first need it.
std::filesystem::path UserFolder();

// $HOME, else the account's home folder, else "/".
std::filesystem::path HomeFolder();

}  // namespace trov
