#pragma once
// loadDataset: one pass of a data set's files into its pattern database. The reference pass
// fills the set's reference database from its reference-phase folder, the sample pass its
// sample database from its data folder; each accepted file is processed with the set's own
// options, stored under its file name, shown in the run window and, in the sample pass, taken
// as a thumbnail. The amorphous check's per-record step follows the file loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "app/runs/run_context.h"

namespace trov::app {

// A file that counts as a sample of a data set (its name passes the pattern-file masks) but that
// is not stored, and why: the words that follow its name ("has too few data points in its profile.").
struct LeftOutFile {
    std::string name;
    std::string reason;
    std::int32_t place = 0;  // among the folder's pattern files, 0 the first
};

// 0 when the pass ran to its end, 1 when it ended early (a database did not open, or the
// input folder is missing).
// The files are read and processed on that many threads (0: one per core); the database and
// the logs come out as from one thread. leftOut, when given, receives the files of the folder
// that count as samples but were not stored, in the folder's order.
std::int16_t loadDataset(RunContext& context, std::int16_t setIndex, bool isSamples, std::int32_t threads = 0,
                         std::vector<LeftOutFile>* leftOut = nullptr);

// The files of a data folder that the sample pass would leave out, in the folder's order, each
// with why. Every pattern file of the folder is read (on that many threads, 0: one per core),
// none processed or stored; the readers' messages are dropped, the pass gives them.
std::vector<LeftOutFile> UnreadableDataFiles(const std::string& folder, const std::string& dataTypeLabel,
                                             std::int32_t threads = 0);

// Loads a data file into a fresh pattern; DSC files (label "DSC") are read through an ASCII copy
// and SPC files ("*.spc", "*.SPC") through a text copy, both private temporary files removed at
// once, and the pattern keeps the file's path as its file name. status is LoadFromFile's.
std::unique_ptr<Pattern> LoadDataFile(const std::string& path, const std::string& label, std::int32_t& status);
// The upper bound of the pattern's profile; -1 when it has none.
std::int32_t ProfileLastIndex(const Pattern& p);
bool EndsWithSpc(const std::string& path);

// "thumbs" in the set's folder, and a picture's path in it.
std::string ThumbsFolder(const std::string& setFolder);
std::string ThumbnailPath(const std::string& setFolder, const std::string& fileName);

}  // namespace trov::app
