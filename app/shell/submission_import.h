#pragma once
// Importing a list submission of the outside submission system without its windows: the list
// file's paths are loaded, processed with the options dialog's choices and stored in a fresh
// working database in a private temporary folder. The main window's import shows that database
// in a database window, or a single submitted pattern in the pattern editor.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

class DataArchive;

// The processing choices as the options dialog's controls hold them.
struct SubmissionProcessing {
    bool background = false;
    bool smooth = false;
    bool peaks = false;
    std::string peakThresholdText;  // must read as a number
    std::string smoothFactorText;   // 0 when it does not read as a number
};

// The one message of a failed import.
extern const char* const kSubmissionFailureMessage;
// The working database's name inside its private folder.
constexpr const char* kSubmissionDatabaseName = "tmp.fpd";

// The list file: free-format fields separated by commas or line ends, a field may be in double
// quotes; the first field is the number of entries (rounded, halves to even), the next that
// many fields are paths (an empty one counts). Nothing when the file cannot be read, the count
// is not a number or the list is shorter than it says.
std::optional<std::vector<std::string>> ReadSubmissionList(const std::filesystem::path& listFile);

struct SubmissionImport {
    std::shared_ptr<DataArchive> database;  // null when the import failed
    std::filesystem::path workingFile;      // the working database, empty when none was made
};

// Loads every listed path that reads (status 0), processes it and adds it under its file
// name, made unique. A list or a choice that cannot be read shows kSubmissionFailureMessage;
// a working database that cannot be made shows its own message; both end the import with
// nothing left behind.
SubmissionImport ImportSubmissionList(const std::filesystem::path& listFile, const SubmissionProcessing& processing);

}  // namespace trov::app
