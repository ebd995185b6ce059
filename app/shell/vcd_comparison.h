#pragma once
// The VCD comparison without its windows: the experimental VCD spectrum is written scaled into
// "VCD_exp_scaled.txt", each calculated conformer's spectrum, cut to the experimental x range,
// into a text file of its own, and all of them are loaded into a new pattern database
// "VCD_<month>-<day>-<year>.par" in the output folder. The main window's VCD command shows the
// dialog, calls RunVcdComparison and opens the database in a database window.

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

class DataArchive;

struct VcdInputs {
    std::string experimentalFile;
    std::string calculatedFile;
    std::string outputFolder;
    std::string experimentalColumn;     // 1-based, as typed
    std::string firstCalculatedColumn;  // 1-based, as typed
    bool mirror = false;                // "Use mirror image isomer"
    bool alreadyScaled = false;         // "Experimental intensities have already been scaled"
    std::string date;                   // "MM-DD-YYYY", for the database's name
};

// At most this many files are loaded: the scaled experimental file and 49 conformers.
constexpr std::size_t kMaxVcdFiles = 50;

// The general failure of the comparison, shown by RunVcdComparison.
extern const char* const kVcdFailureMessage;

// Splits at commas; when that gives one field, at blanks; when that again gives one field, at
// tabs. An empty line has no field at all.
std::vector<std::string> SplitVcdFields(std::string_view line);
// The non-empty blank-separated words joined by single blanks.
std::string CollapseBlanks(std::string_view text);
// The date part of the database's name for a moment, in local time: "MM-DD-YYYY".
std::string VcdDateText(std::time_t when);
// A header field made into one plain file name inside the output folder: separators and
// control characters become "_", an empty name, "." and ".." become "conformer<index>";
// names already used get " (2)", " (3)" ... The result has no ".txt" yet.
std::string ConformerBaseName(std::string_view headerField, int index, const std::vector<std::string>& used);

// The whole comparison after the dialog. Messages go through the prompter: a file that cannot
// be loaded is named and skipped; when no file reached the database, "Sorry, a new database
// file could not be created."; any other failure gives kVcdFailureMessage. The new database on
// success, null otherwise (files already written stay).
std::shared_ptr<DataArchive> RunVcdComparison(const VcdInputs& inputs);

}  // namespace trov::app
