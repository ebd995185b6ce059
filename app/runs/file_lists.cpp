/*
 * Turns the listing of one folder into the name lists and file counts a run works with. The two
 * name functions share Names, which like countFilesInFolder reads through ListOrLog, so a folder
 * is read afresh, and a failure logged again, at each call. countPatternFiles touches no folder
 * and works on a list already fetched.
 */
#include "app/runs/file_lists.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/core/helpers.h"
#include "app/core/pattern_loader.h"
#include "app/core/run_log.h"
#include "app/runs/folder_listing.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<FolderFile>> ListOrLog(const std::string& folder) {
    std::optional<std::vector<FolderFile>> files = ListFolderFiles(folder);
    std::error_code ec;
    if (!files && fs::is_regular_file(folder, ec))
        WriteReportLine(true, true,
                        "Error: location " + folder +
                            " is a file, not a folder of pattern files. A file is read as a data set when it is a "
                            "pattern database (\".par\"), a table (\".dat\", \".tab\", \".tsv\" or \".csv\") or a "
                            "correlation matrix (\".txt\")." +
                            (WorkbookNote(folder).empty() ? "" : " " + WorkbookNote(folder, ".tab")),
                        false, 0);
    else if (!files)
        WriteReportLine(true, true, "Error: location " + folder + " does not exist or cannot be accessed at present.",
                        false, 0);
    return files;
}

// No names at all means the folder could not be read; one empty name means it was read but nothing
// passed the filter. The size of the result is therefore no file count.
std::vector<std::string> Names(const std::string& folder, bool patternFilesOnly) {
    const std::optional<std::vector<FolderFile>> files = ListOrLog(folder);
    if (!files) return {};
    std::vector<std::string> names;
    for (const FolderFile& f : *files)
        if (!patternFilesOnly || PatternFileMasks(f.name)) names.push_back(f.name);
    if (names.empty()) names.emplace_back();
    return names;
}

}  // namespace

std::vector<std::string> getFileList(const std::string& folder) { return Names(folder, false); }

std::vector<std::string> getKnownFileList(const std::string& folder) { return Names(folder, true); }

std::int32_t countFilesInFolder(const std::string& folder) {
    const std::optional<std::vector<FolderFile>> files = ListOrLog(folder);
    // Counted from the listing, not from Names, whose empty entry would make an empty folder count
    // as 1.
    return files ? static_cast<std::int32_t>(files->size()) : 0;
}

std::int16_t countPatternFiles(const std::vector<std::string>& list) {
    const auto n = std::count_if(list.begin(), list.end(), [](const std::string& name) {
        return !name.empty() && PatternFileMasks(name);
    });
    // Capped before the narrowing: 40000 names give 32767, where a bare cast would wrap to -25536.
    return static_cast<std::int16_t>(std::min<std::ptrdiff_t>(n, 32767));
}

}  // namespace trov::app
