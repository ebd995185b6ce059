#pragma once
// Files of a shown data set that the results window reads: the pattern labels, the
// thumbnail pictures, the sample information of a database run; and the rules of closing a
// run's last window.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trov::app {

class DataArchive;

// The pattern labels: the lines of "labels.dat", else of "labels_old.dat" in the folder,
// else the record names of the sample database (when one is given and open).
std::vector<std::string> ReadPatternLabels(const std::filesystem::path& folder, const DataArchive* sampleDatabase);

// The pictures of the folder's "thumbs" subfolder (".jpg", ".jpeg", ".png", ".bmp" in any
// case), sorted by name.
std::vector<std::filesystem::path> ThumbnailFiles(const std::filesystem::path& folder);

// The sample information of every record of a database run, read once per record in
// database order (row n for the record at position n). A record is written back, under its
// own name, only when reading changed it. Answers the number of records read.
int ReadDatabaseSampleInfo(DataArchive& database, const std::string& outputFolder, const std::string& dataFolder,
                           const std::function<void(int position, int total)>& progress = {});

// How the save question at closing ended.
enum class SaveOutcome {
    NotAsked,  // not the run's last window, or nothing to save
    Declined,  // No
    Saved,     // Yes, and the archive was written
    NotSaved,  // Yes, but the file dialog was cancelled or the archive failed
};

// Whether closing deletes the run's output folder: only the run's last window, only when no
// re-run is pending, and never after a save that was declined, cancelled or failed.
bool ShouldDeleteRunFolder(bool lastWindowOfRun, bool rerunPending, SaveOutcome outcome);

// The file name a save dialog returned makes an archive only when it ends with
// ".ptrovarchive" (case-sensitive).
bool IsResultsArchiveName(const std::string& path);

}  // namespace trov::app
