#pragma once
// What a data set's folder holds, as the run driver counts it and the thumbnail views list
// it: the names of its files (all, or only pattern files) and their numbers, always in the
// order of ListFolderFiles. The run window's sortable list of a folder is RunWindow's.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::app {

// The names of the folder's ordinary files; an empty folder gives one empty name. A folder
// that cannot be read writes "Error: location <folder> does not exist or cannot be accessed
// at present." to the run log and the error log and gives no names.
std::vector<std::string> getFileList(const std::string& folder);
// The same, only the names that pass the pattern-file masks (PatternFileMasks).
std::vector<std::string> getKnownFileList(const std::string& folder);
// The number of the folder's ordinary files, subfolders not counted; 0 with the same log
// lines when the folder cannot be read.
std::int32_t countFilesInFolder(const std::string& folder);
// The number of names that pass the pattern-file masks (an empty name does not).
std::int16_t countPatternFiles(const std::vector<std::string>& list);

}  // namespace trov::app
