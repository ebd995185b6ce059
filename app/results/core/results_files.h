#pragma once
// Files of a shown data set that the results window reads: the pattern labels, the
// thumbnail pictures, the sample information of a database run; and the rules of closing a
// run's last window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trov::app {

class DataArchive;

// The pattern labels: the lines of "labels.dat", else of "labels_old.dat" in the folder,
// else the record names of the sample database (when one is given and open). No folder
// (a window not yet given its data set) reads nothing.
std::vector<std::string> ReadPatternLabels(const std::filesystem::path& folder, const DataArchive* sampleDatabase);

// The record names of the sample database of the pattern run whose results lie in folder (the
// database the pattern road's results window lists its samples by): the database that the run
// description names, in the folder. The description is the folder's "results.ptrov", or, for
// one set of a run of several, the one in the folder above. Empty when there is no such run, or
// its database cannot be read or does not hold n records.
std::vector<std::string> RunFolderSampleNames(const std::filesystem::path& folder, int n);

// The labels of n patterns from a labels file: line k, blanks around it removed, for pattern
// k; missing lines give empty labels. Without the file the numbers 1 to n, and fromFile false.
// trimBlanks false keeps each line as it was read.
std::vector<std::string> ReadLabelsFile(const std::filesystem::path& file, int n, bool& fromFile,
                                        bool trimBlanks = true);

// The labels of a matrix run of n samples from the folder's "labels.dat" (ReadLabelsFile).
// The first reading (no "labels_old.dat" yet) keeps a byte copy of it as "labels_old.dat";
// firstReading then says the index files are to be labelled anew.
struct MatrixRunLabels {
    std::vector<std::string> labels;
    bool fromFile = false;
    bool firstReading = false;
};
MatrixRunLabels ReadMatrixRunLabels(const std::filesystem::path& folder, int n, bool trimBlanks);

// The pictures of the folder's "thumbs" subfolder whose lower-case names pass the pattern-file
// masks (".jpg" does, ".bmp" does not), sorted by name.
std::vector<std::filesystem::path> ThumbnailFiles(const std::filesystem::path& folder);
// A picture's caption: its name less its last four characters ("A01.jpg" -> "A01").
std::string ThumbnailCaption(const std::string& pictureName);
// The record a picture stands for: its name without the picture's extension ("s1.raw.jpg" ->
// "s1.raw"), whatever the order of the pictures.
std::string ThumbnailRecordName(const std::filesystem::path& picture);

// The strip's look once it is filled: pictures 200 wide and 150 high, 12 apart with a margin
// of 12, on four greys (0x00BBGGRR): the background, the frame, the caption panel and the
// selection's surround.
struct ThumbnailStripLook {
    int pictureWidth = 200;
    int pictureHeight = 150;
    int spacing = 12;
    int margin = 12;
    std::uint32_t background = 0x808080, frame = 0x808080, captions = 0x808080, surround = 0x808080;
};

// The tree the dendrogram colours come from: "dendrogram_clean.dat", else
// "dendrogram_index.dat", else "dendrogram.dat".
std::filesystem::path DendrogramColourTree(const std::filesystem::path& folder);
// The colour (0x00BBGGRR) of each picture of a strip from the folder's "colour_index.dat",
// by the record the picture stands for; -1 where there is none. record answers a record
// name's number (0 when none).
std::vector<std::int32_t> ThumbnailColours(const std::filesystem::path& folder,
                                           const std::vector<std::filesystem::path>& pictures,
                                           const std::function<std::int32_t(const std::string&)>& record);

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
