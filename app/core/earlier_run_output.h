#pragma once
// The output an earlier run left in a folder that a new run is to replace. It is taken down when
// the user agrees and goes only once the new run starts, so a run cancelled before then leaves
// the earlier one as it was; what the new run has written meanwhile is its own and stays.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace trov::app {

struct EarlierRunOutput {
    struct File {
        std::filesystem::path path;
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        // A run log, which a new run adds its lines to.
        bool log = false;
    };
    std::vector<File> files;
};

// The run output files directly in the folder (regular files whose names runs write, never
// "targets.txt"; the two logs only when logsToo). Throws std::filesystem::filesystem_error when
// the folder cannot be read.
EarlierRunOutput FindEarlierRunOutput(const std::filesystem::path& folder, bool logsToo);

// Removes each file still as it was taken down; a log the new run has added lines to keeps only
// those. A file written anew is left. False when one could not be removed.
bool ClearEarlierRunOutput(const EarlierRunOutput& earlier);

}  // namespace trov::app
