#pragma once
// The one listing of a data folder that every stage of a run takes its files from: the
// ordinary files of the folder (no subfolders, no hidden files), in name order. Data sets
// are paired by position in this order, so counting, pairing and loading must all see it.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

struct FolderFile {
    std::string name;             // the file name, no folder
    std::filesystem::path path;   // the folder joined with the name
    std::time_t date = 0;         // birth time, else last modification (FileDate)
};

// Name order: the names compared ignoring the case of A to Z, then byte by byte.
bool FolderNameLess(const std::string& a, const std::string& b);

// The ordinary files of the folder in name order; symbolic links count as what they point
// at, hidden files (names beginning with ".") are left out. Entries that cannot be examined
// are passed over. Nothing when the folder cannot be read.
std::optional<std::vector<FolderFile>> ListFolderFiles(const std::filesystem::path& folder);

// When the file came into being: its birth time where the file system keeps one, else its
// last modification; 0 when neither can be read.
std::time_t FileDate(const std::filesystem::path& file);

}  // namespace trov::app
