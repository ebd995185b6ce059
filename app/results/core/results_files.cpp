/*
 * Gathers what a run folder tells about its samples: labels, record names, thumbnail pictures and
 * group colours, and ends with the rules for deleting a run folder and naming an archive. The text
 * files go through one line reader, and a missing file leads to a fallback or an empty result. A
 * picture finds its colour by name: its stem names a record, the caller's function turns that into
 * a number, and the number picks a field of the colour file. ReadMatrixRunLabels and
 * ReadDatabaseSampleInfo can also write.
 */
#include "app/results/core/results_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/cluster_colours.h"
#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/record_walk.h"
#include "app/core/run_description.h"
#include "app/core/sample_info.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Appends to lines without clearing them, and leaves them untouched when the file cannot be
// opened, so a caller can try a second file with the same vector. An empty file still answers
// true.
bool ReadLines(const fs::path& file, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of a CR LF line end; left in place it would become
        // part of the label.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

}  // namespace

std::vector<std::string> ReadPatternLabels(const fs::path& folder, const DataArchive* sampleDatabase) {
    std::vector<std::string> labels;
    if (folder.empty()) return labels;
    // The first file that opens decides, even when it is empty: the database is asked only when
    // neither file can be opened.
    if (ReadLines(folder / "labels.dat", labels) || ReadLines(folder / "labels_old.dat", labels)) return labels;
    if (sampleDatabase) {
        const std::int32_t n = sampleDatabase->count();
        for (std::int32_t i = 1; i <= n; ++i) labels.push_back(sampleDatabase->itemName(i));
    }
    return labels;
}

std::vector<std::string> RunFolderSampleNames(const fs::path& folder, int n) {
    std::vector<std::string> names;
    if (folder.empty() || n < 1) return names;
    std::error_code ec;
    const fs::path own = folder / "results.ptrov", above = folder.parent_path() / "results.ptrov";
    // With its own description the folder is a whole run; otherwise it may be one set of a run
    // described one level up, and the loop below has to find which.
    const bool single = fs::is_regular_file(own, ec);
    if (!single && !fs::is_regular_file(above, ec)) return names;
    RunDescription run;
    if (!ReadRunDescription(run, (single ? own : above).string())) return names;
    // Only the databases' names are taken: they lie in the folder, wherever the run once was.
    const auto lastName = [](const std::string& path) {
        // A path ending in a separator has an empty filename, so "runs/a/" is first cut to
        // "runs/a" and then gives "a".
        fs::path p(path);
        while (!p.empty() && p.filename().empty()) p = p.parent_path();
        return p.filename();
    };
    fs::path database;
    for (std::size_t i = 0; i < run.sampleDatabase.size(); ++i) {
        // The lists may hold more entries than the run has sets; a count of 0 still lets the first
        // entry be looked at.
        if (static_cast<int>(i) >= std::max<int>(run.numDataSets, 1)) break;
        if (run.sourceKind[i] == "NUMERIC" || run.sourceKind[i] == "MATRIX") continue;
        // For a description from the folder above, the set is matched by the last part of its
        // combination folder. A description in the folder itself fits only when it has at most one
        // set.
        const bool here = single ? run.numDataSets <= 1 : lastName(run.combinationFolder[i]) == folder.filename();
        if (!here) continue;
        database = folder / lastName(run.sampleDatabase[i]);
        break;
    }
    if (database.empty() || database == folder || !fs::is_regular_file(database, ec)) return names;
    DataArchive samples;
    if (samples.OpenFile(database.string(), false) != 0) return names;
    // Names are taken only when the record count matches n, since they are used by position; a
    // mismatch leaves the list empty, and the archive is closed either way.
    if (samples.count() == n)
        for (std::int32_t i = 1; i <= n; ++i) names.push_back(samples.itemName(i));
    samples.CloseArchive();
    return names;
}

// The result has exactly n entries, none for a negative n. With n = 3, a file of two lines gives
// those two labels and an empty third; without the file the labels are "1", "2", "3".
std::vector<std::string> ReadLabelsFile(const fs::path& file, int n, bool& fromFile, bool trimBlanks) {
    std::vector<std::string> labels(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<std::string> lines;
    fromFile = ReadLines(file, lines);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (!fromFile) {
            labels[k] = std::to_string(k + 1);
        } else if (k < lines.size()) {
            const std::string& l = lines[k];
            if (!trimBlanks) {
                labels[k] = l;
                continue;
            }
            const std::size_t a = l.find_first_not_of(" \t");
            // For a tab, a blank, "A 1" and a blank, the first kept position is 2 and the last 4,
            // so 4 - 2 + 1 = 3 characters remain. A line of blanks only has no such position and
            // must not reach substr.
            labels[k] = a == std::string::npos ? std::string() : l.substr(a, l.find_last_not_of(" \t") - a + 1);
        }
    }
    return labels;
}

MatrixRunLabels ReadMatrixRunLabels(const fs::path& folder, int n, bool trimBlanks) {
    MatrixRunLabels out;
    out.labels = ReadLabelsFile(folder / "labels.dat", n, out.fromFile, trimBlanks);
    std::error_code ec;
    // An existing "labels_old.dat" is never overwritten here, so it keeps the labels of the first
    // reading even after "labels.dat" changes.
    if (out.fromFile && !fs::exists(folder / "labels_old.dat", ec)) {
        // Written beside and renamed, so a half copy never passes for the first reading's.
        std::ifstream in(folder / "labels.dat", std::ios::binary);
        if (in) {
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // firstReading becomes true only when the copy was written; after a failure that
            // leaves no "labels_old.dat", the next call tries again.
            out.firstReading = ReplaceFileContent(folder / "labels_old.dat", bytes) == 0;
        }
    }
    return out;
}

std::vector<fs::path> ThumbnailFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    if (folder.empty()) return files;
    std::error_code ec;
    // A missing "thumbs" folder sets ec and the loop does not start, so the list stays empty.
    for (fs::directory_iterator it(folder / "thumbs", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (PatternFileMasks(Lower(it->path().filename().string()))) files.push_back(it->path());
    }
    // A directory is listed in no fixed order; sorting gives the pictures the same positions on
    // each call.
    std::sort(files.begin(), files.end());
    return files;
}

// Four characters are cut whatever they are: "s1.jpeg" gives "s1.", and a name of four characters
// or fewer gives an empty caption.
std::string ThumbnailCaption(const std::string& pictureName) {
    return pictureName.size() > 4 ? pictureName.substr(0, pictureName.size() - 4) : std::string();
}

std::string ThumbnailRecordName(const fs::path& picture) { return picture.stem().string(); }

// The last name is returned without a check, so the caller may get a path that does not exist.
fs::path DendrogramColourTree(const fs::path& folder) {
    std::error_code ec;
    for (const char* name : {"dendrogram_clean.dat", "dendrogram_index.dat"})
        if (fs::exists(folder / name, ec)) return folder / name;
    return folder / "dendrogram.dat";
}

std::vector<std::int32_t> ThumbnailColours(const fs::path& folder, const std::vector<fs::path>& pictures,
                                           const std::function<std::int32_t(const std::string&)>& record) {
    std::vector<std::int32_t> colours(pictures.size(), -1);
    std::vector<std::string> lines;
    if (!ReadLines(folder / "colour_index.dat", lines)) return colours;
    // The file read once; field n is record n's group, as ReadNumberFile reads it.
    std::vector<std::string> fields;
    for (std::string& line : lines) {
        // Commas become blanks and line ends do not count, so "3,5" followed by a line "7" gives
        // fields 1 to 3. Two commas in a row do not make an empty field.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        for (std::string w; words >> w;) fields.push_back(w);
    }
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const std::int32_t n = record(ThumbnailRecordName(pictures[k]));
        // Record numbers start at 1 and fields at 0; an unknown record or one past the last field
        // keeps -1.
        if (n < 1 || static_cast<std::size_t>(n) > fields.size()) continue;
        char* end = nullptr;
        const double value = std::strtod(fields[static_cast<std::size_t>(n) - 1].c_str(), &end);
        if (end == fields[static_cast<std::size_t>(n) - 1].c_str() || !std::isfinite(value)) continue;
        const double group = std::trunc(value);
        // The fraction is dropped first, so 2.9 is group 2 and 0.7 is refused as 0. The upper
        // limit is the largest 16-bit signed value, which keeps the cast below in range.
        if (group < 1.0 || group > 32767.0) continue;
        colours[k] = GroupColour(static_cast<std::int16_t>(group));
    }
    return colours;
}

int ReadDatabaseSampleInfo(DataArchive& database, const std::string& outputFolder, const std::string& dataFolder,
                           const std::function<void(int, int)>& progress) {
    const RecordWalkResult result = WalkRecordsByName(
        database,
        [&](Pattern& pattern, const std::string&, std::int32_t index) {
            // The flag is cleared before reading, so Dirty afterwards reflects what ReadSampleInfo
            // changed and unchanged records are not rewritten.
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
    // The length test keeps the subtraction from wrapping below zero and refuses a path that is
    // the extension alone.
    return path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace trov::app
