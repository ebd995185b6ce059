#pragma once
// Where the read-only files installed with the program (element table, guides, pictures) are
// found: the folder named by $TROV_RESOURCE_DIR when set (tests, relocated installs), else
// <prefix>/share/trov beside the library or program that holds this code, else the source
// tree's resources/ when running from a build folder.

#include <filesystem>
#include <string_view>

namespace trov {

// The first of the candidate folders above that holds the file; when none does, the path in
// the first candidate folder (so that a message can name where it was expected).
std::filesystem::path ResourceFile(std::string_view name);

}  // namespace trov
