/*
 * Takes down which output files a folder holds, with the time and size of each, and later removes
 * those that still look the same. FindEarlierRunOutput makes the list and changes nothing on disk;
 * ClearEarlierRunOutput takes that list and looks at each file again. Time and size together tell
 * an earlier file from one written since.
 */
#include "app/core/earlier_run_output.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/core/helpers.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

EarlierRunOutput FindEarlierRunOutput(const fs::path& folder, bool logsToo) {
    EarlierRunOutput earlier;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // is_regular_file follows a link, so links to files need their own test to stay out of the
        // list.
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        const std::string name = Lower(entry.path().filename().string());
        if (!IsRunOutputFileName(name) || name == "targets.txt") continue;
        const bool log = name == "errorlog.txt" || name == "trovlog.txt";
        if (log && !logsToo) continue;
        earlier.files.push_back({entry.path(), entry.last_write_time(), entry.file_size(), log});
    }
    return earlier;
}

bool ClearEarlierRunOutput(const EarlierRunOutput& earlier) {
    bool cleared = true;
    for (const EarlierRunOutput::File& file : earlier.files) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(file.path, ec);
        if (ec || !fs::is_regular_file(status)) continue;
        const fs::file_time_type written = fs::last_write_time(file.path, ec);
        if (ec) continue;
        const std::uintmax_t size = fs::file_size(file.path, ec);
        if (ec) continue;
        if (written == file.written && size == file.size) {
            // remove gives false without an error when the file has just gone, and that also
            // counts as not cleared.
            if (!fs::remove(file.path, ec) || ec) cleared = false;
            continue;
        }
        // The new run's lines follow the earlier run's in its logs: only they stay.
        if (!file.log || size <= file.size) continue;
        std::ifstream in(file.path, std::ios::binary);
        // A log of 500 bytes then and 620 now keeps its last 120.
        in.seekg(static_cast<std::streamoff>(file.size));
        const std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        if (ReplaceFileContent(file.path, added) != 0) cleared = false;
    }
    return cleared;
}

}  // namespace trov::app
