#include "app/results/core/results_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/record_walk.h"
#include "app/core/sample_info.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool ReadLines(const fs::path& file, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

}  // namespace

std::vector<std::string> ReadPatternLabels(const fs::path& folder, const DataArchive* sampleDatabase) {
    std::vector<std::string> labels;
    if (ReadLines(folder / "labels.dat", labels) || ReadLines(folder / "labels_old.dat", labels)) return labels;
    if (sampleDatabase) {
        const std::int32_t n = sampleDatabase->count();
        for (std::int32_t i = 1; i <= n; ++i) labels.push_back(sampleDatabase->itemName(i));
    }
    return labels;
}

std::vector<fs::path> ThumbnailFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder / "thumbs", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

int ReadDatabaseSampleInfo(DataArchive& database, const std::string& outputFolder, const std::string& dataFolder,
                           const std::function<void(int, int)>& progress) {
    const RecordWalkResult result = WalkRecordsByName(
        database,
        [&](Pattern& pattern, const std::string&, std::int32_t index) {
            pattern.SetClean();
            ReadSampleInfo(pattern, index, outputFolder, dataFolder);
            return pattern.Dirty() ? RecordStep::Write : RecordStep::Keep;
        },
        progress);
    return result.visited;
}

bool ShouldDeleteRunFolder(bool lastWindowOfRun, bool rerunPending, SaveOutcome outcome) {
    if (!lastWindowOfRun || rerunPending) return false;
    return outcome == SaveOutcome::NotAsked || outcome == SaveOutcome::Saved;
}

bool IsResultsArchiveName(const std::string& path) {
    static const std::string ext = ".ptrovarchive";
    return path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace trov::app
