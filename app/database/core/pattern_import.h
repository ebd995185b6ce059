#pragma once
// Importing measured pattern files into the open database: each file is read into a new
// pattern, tagged with its x unit and file names, optionally processed with the choices of the
// processing-options dialog, checked for a reversed x range and added as a new record named
// after the file (numbered when a record already has that name).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/database/core/window_options.h"

namespace trov::app {

// The answer of the processing-options dialog (frmImportOptions).
struct ProcessingChoices {
    bool process = true;     // cbxProcess: process the patterns at all
    bool background = true;  // cbxBgSub
    bool smooth = true;      // cbxSmooth
    bool peaks = true;       // cbxFindPeaks
    bool normalise = true;   // cbxNormalise
    // The pipeline's "keep unnormalised" argument.
    std::int16_t keepUnnormalised() const { return normalise ? 0 : 1; }
};

constexpr const char* kImportFailed =
    "Sorry, an error occurred when trying to import these patterns. Please try again.";

// The prompt of the processing-options dialog for that many patterns.
std::string PatternCountPrompt(long count);

// The files of a folder that the folder import offers to the pattern loader: every regular
// file, whatever its extension, no subfolders, in name order. Empty when the folder cannot be read.
std::vector<std::string> FolderFiles(const std::string& folder);

// The progress bar's range for an import of the files lower .. upper of a list (file import),
// or of n files numbered 1 .. n (folder import: lower 1, upper n). Nothing when the bar would
// refuse it, as it refuses the empty range of an empty folder.
struct ProgressRange {
    int minimum = 0;
    int maximum = 0;
};
std::optional<ProgressRange> ImportProgressRange(bool folder, int lower, int upper);

struct ImportProgress {
    std::function<void(int number)> fileStarted;  // before each file, its running number
    std::function<void()> fileDone;               // after each file (the window yields here)
};

struct ImportOutcome {
    std::vector<std::string> added;  // record names of the records added, in order
    std::int32_t lastCount = 0;      // records in the database after the last add
    bool stopped = false;            // Cancel after a file the database refused
    bool failed = false;             // the general failure was reported
};

// Imports the files in turn; the first file gets the running number firstNumber. A file that
// cannot be read or gives no profile is reported and skipped, so is a reversed x range the user
// does not want; a file the database refuses lets the user go on or stop. Any other failure
// ends the import with kImportFailed. Every message goes through the prompter; nothing is
// flushed here (the caller flushes once at the end).
ImportOutcome ImportPatternFiles(DataArchive* database, const std::vector<std::string>& paths, int firstNumber,
                                 const ProcessingChoices& choices, const DatabaseWindowOptions& options,
                                 const ImportProgress& progress);

// The question of the commands that meet a pattern whose end angle is below its start angle:
// true when the user wants to go on with it.
bool ProceedWithReversedRange(const Pattern& pattern);

}  // namespace trov::app
