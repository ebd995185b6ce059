/*
 * Prepares the output side of a run: it turns data type texts into short labels, labels into
 * folder names, and folders into places for databases or copied inputs. All steps read and write
 * the same RunDescription, so order matters: createCombinationFolders builds its paths from the
 * labels of populateDatatypeLabels, and createDatabases takes the folders from there when the run
 * has two or more data sets. Helpers throw on failure, and the public functions with a status
 * catch that and return 1 after a message. A pattern database that cannot be made is milder: it
 * only switches off its data set or its known phases.
 */
#include "app/runs/output_preparation.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/accounts.h"
#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/numeric_dataset.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// One row of the label table. Rules are tried from the top and the first match wins, so a
// beginning that is itself the start of another one would have to stand below it.
struct LabelRule {
    const char* beginning;
    const char* plain;
    const char* numbered;  // followed by the data set's number; null: no number
};
constexpr std::array<LabelRule, 7> kLabelRules = {{
    {"Powder", "PXRD", "PXRD"},
    {"Raman", "Raman", "Raman"},
    {"DSC", "DSC", "DSC"},
    {"IR", "IR", "IR"},
    {"Numeric", "Number", "Num"},
    {"Other", "Other", "Other"},
    {"None", "None", nullptr},
}};

// The data sets joined in each combination folder 4 to 14.
constexpr std::array<std::array<int, 4>, 11> kCombinations = {{
    {0, 1, -1, -1}, {0, 2, -1, -1}, {0, 3, -1, -1}, {1, 2, -1, -1}, {1, 3, -1, -1}, {2, 3, -1, -1},
    {0, 1, 2, -1}, {0, 1, 3, -1}, {0, 2, 3, -1}, {1, 2, 3, -1}, {0, 1, 2, 3},
}};

bool EndsWithSeparator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// An empty folder gives "/name", a path at the root, which is why callers test for an empty folder
// before they write to the result.
std::string InFolder(const std::string& folder, const std::string& name) {
    return EndsWithSeparator(folder) ? folder + name : folder + "/" + name;
}

void LogBoth(const std::string& line) { WriteReportLine(true, true, line, false, 0); }

// A failure that ends createDatabases as a whole.
struct MajorFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Copies the chosen file over the target; a file that is its own target is used as it is. A
// correlation matrix is copied as the cluster programs read it.
void CopyOver(const std::string& source, const std::string& target, bool matrix) {
    std::error_code ec;
    // This test must come before the copy, because copying a file onto itself is an error even
    // with overwrite_existing. When the target does not exist yet the call gives false through ec,
    // and the copy goes on.
    if (fs::equivalent(source, target, ec)) return;
    if (!fs::is_regular_file(source, ec)) throw MajorFailure("no file " + source);
    const bool copied = matrix ? CopyMatrixAsClusterProgramsRead(source, target)
                               : fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (!copied) throw MajorFailure("cannot copy " + source);
}

// A new empty pattern database; false when it cannot be made. A folder text that is empty
// names no folder of the run, so nothing is written at the file system's root.
bool NewDatabase(const std::string& folder, const std::string& path) {
    if (folder.empty()) return false;
    DataArchive database;
    const bool made = database.NewFile(path) == 0;
    // The archive is closed whether or not NewFile succeeded, so the result is kept in a variable
    // first.
    database.CloseArchive();
    return made;
}

// A folder of the run that exists but cannot be written into; named in both logs, since the
// run's own logs lie in it and would never say so.
void RefuseUnwritable(const std::string& folder) {
    std::error_code ec;
    // An empty or absent folder passes here without complaint. It is left to the later steps,
    // which fail on it in their own way.
    if (folder.empty() || !fs::is_directory(folder, ec) || FolderWritable(folder)) return;
    const std::string text = UnwritableOutputFolderText(folder);
    LogBoth(text);
    throw MajorFailure(text);
}

// Takes the 0-based index and shows the 1-based number: index 1 gives "2 (...)" with the type text
// in the brackets.
std::string OfSet(int i, const RunDescription& run) {
    return std::to_string(i + 1) + " (" + run.dataTypeName[static_cast<std::size_t>(i)] + ")";
}

}  // namespace

std::optional<std::string> DataTypeLabel(const std::string& typeName, bool numbered, int number) {
    for (const LabelRule& rule : kLabelRules) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It is case-sensitive: "raman" does not match "Raman".
        if (typeName.rfind(rule.beginning, 0) != 0) continue;
        // The null test must stay ahead of the next line, since building a string from a null
        // pointer is undefined. It also makes "None" come out without a number when numbered
        // labels are asked for.
        if (!numbered || !rule.numbered) return std::string(rule.plain);
        return std::string(rule.numbered) + std::to_string(number);
    }
    return std::nullopt;
}

void populateDatatypeLabels(RunContext& context, bool numbered) {
    RunDescription& run = context.run;
    for (std::size_t i = 0; i < 4; ++i) {
        // Numbers run from 1 while the arrays run from 0, so a powder set at index 2 gets "PXRD3".
        if (std::optional<std::string> label = DataTypeLabel(run.dataTypeName[i], numbered, static_cast<int>(i) + 1))
            run.dataTypeLabel[i] = *label;
    }
}

std::int16_t createCombinationFolders(RunContext& context) {
    RunDescription& run = context.run;
    try {
        const std::string base = EndsWithSeparator(run.outputFolder) ? run.outputFolder : run.outputFolder + "/";
        // A "None" label clears the folder, which later keeps that set from getting one made. An
        // empty label leaves whatever folder was there before.
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string& label = run.dataTypeLabel[k];
            if (label == "None") run.combinationFolder[k].clear();
            else if (!label.empty()) run.combinationFolder[k] = base + label;
        }
        // Entry c of the table fills folder c + 4, after the four single sets. With labels PXRD,
        // Raman and DSC, entry 6 holds sets 0, 1 and 2 and gives folder 10 the name
        // "PXRD&Raman&DSC". The labels are joined as they are, "None" included, and these folders
        // are only named here, not made.
        for (std::size_t c = 0; c < kCombinations.size(); ++c) {
            std::string joined;
            for (int set : kCombinations[c]) {
                // The -1 entries fill up the shorter combinations, so the first one ends the list.
                if (set < 0) break;
                if (!joined.empty()) joined += "&";
                joined += run.dataTypeLabel[static_cast<std::size_t>(set)];
            }
            run.combinationFolder[c + 4] = base + joined;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string& folder = run.combinationFolder[i];
            if (run.dataSetUsed[i] != 1 || run.numDataSets <= 1 || folder.empty()) continue;
            std::error_code ec;
            if (fs::is_directory(folder, ec)) continue;
            // Makes one level only, so the output folder itself must already exist. A folder that
            // is already there was accepted above and keeps its content.
            fs::create_directory(folder, ec);
            if (ec || !fs::is_directory(folder, ec)) throw std::runtime_error("cannot make " + folder);
        }
    } catch (const std::exception&) {
        LogBoth("A major problem occurred when trying to create the output folders in " + run.outputFolder);
        return 1;
    }
    return 0;
}

std::int16_t createDatabases(RunContext& context) {
    RunDescription& run = context.run;
    // Taken once before the loop, so that all databases of the run carry the same date even if
    // midnight passes meanwhile.
    const std::string date = MonthDayYearText(context.clock.Now());
    try {
        RefuseUnwritable(run.outputFolder);
        for (std::size_t i = 0; i < 4; ++i) {
            const int set = static_cast<int>(i);
            std::string folder;
            // With a single data set there are no subfolders. All four folder entries are pointed
            // at the output folder, also those of unused sets, replacing what
            // createCombinationFolders put there.
            if (run.numDataSets < 2) {
                folder = run.outputFolder;
                run.combinationFolder[i] = run.outputFolder;
            } else {
                folder = run.combinationFolder[i];
            }

            // Checked ahead of the work because an unwritable folder has to end the run. Left to
            // NewDatabase, it would merely drop the data set.
            if (run.dataSetUsed[i] == 1 || run.useKnownPhases[i] == 1) RefuseUnwritable(folder);
            if (run.dataSetUsed[i] == 1) {
                const std::string& kind = run.sourceKind[i];
                if (kind == "FILES") {
                    run.sampleDatabase[i] = InFolder(folder, "SampleDatabase_" + date + ".par");
                    if (!NewDatabase(folder, run.sampleDatabase[i])) {
                        LogBoth("Error creating database at " + run.sampleDatabase[i]);
                        LogBoth("Data set " + OfSet(set, run) + " will not be used.");
                        // Clearing the flag is what takes the set out of the run; the loop goes on
                        // with the remaining sets.
                        run.dataSetUsed[i] = 0;
                    }
                } else if (kind == "DATABASE" || kind == "MATRIX") {
                    if (folder.empty()) throw MajorFailure("no folder for data set " + std::to_string(set + 1));
                    // A database keeps its own file name in the run's folder, while a matrix gets
                    // a fixed name whatever the chosen file was called.
                    const std::string name = kind == "DATABASE" ? GetFileNamePart(run.dataLocation[i]) : "correlations.txt";
                    run.sampleDatabase[i] = InFolder(folder, name);
                    CopyOver(run.dataLocation[i], run.sampleDatabase[i], kind == "MATRIX");
                } else if (kind == "NUMERIC") {
                    if (folder.empty()) throw MajorFailure("no folder for data set " + std::to_string(set + 1));
                    run.sampleDatabase[i] = InFolder(folder, "generate_matrix.dat");
                    std::error_code ec;
                    // A data matrix that already lies in the folder is kept as it is; the numeric
                    // file is converted only when there is none.
                    if (!fs::exists(run.sampleDatabase[i], ec) && !writeDataMatrixFile(run.dataLocation[i], folder))
                        throw MajorFailure("cannot write " + run.sampleDatabase[i]);
                } else {
                    throw MajorFailure("unknown kind " + kind);
                }
            }

            if (run.useKnownPhases[i] == 1) {
                const std::string reference = InFolder(folder, "ReferenceDatabase_" + date + ".par");
                if (run.knownKind[i] == "FILES") {
                    run.referenceDatabase[i] = reference;
                    if (!NewDatabase(folder, reference)) {
                        LogBoth("Error creating known phase database at " + reference);
                        LogBoth("Known phases will not be used for data set " + OfSet(set, run) + ".");
                        run.useKnownPhases[i] = 0;
                    }
                } else if (run.knownKind[i] == "DATABASE") {
                    if (folder.empty()) throw MajorFailure("no folder for data set " + std::to_string(set + 1));
                    // On entry referenceDatabase holds the user's chosen file, and afterwards the
                    // copy inside the run. The entry may be changed only after copying, or the
                    // source path would be lost.
                    CopyOver(run.referenceDatabase[i], reference, false);
                    run.referenceDatabase[i] = reference;
                }
            }
        }
    } catch (const std::exception&) {
        LogBoth("A major error occurred when trying to create the output databases.");
        return 1;
    }
    return 0;
}

std::int16_t writeRunLogHeader(RunContext& context) {
    const RunDescription& run = context.run;
    try {
        const CNTUserWKstn who;
        // The folder test comes first because both log paths are built from this folder.
        std::error_code ec;
        // Without its folder neither log can be written: the run cannot go on.
        if (run.outputFolder.empty() || !fs::is_directory(run.outputFolder, ec))
            throw std::runtime_error("no output folder");
        // Both log files have to be set before the first WriteReportLine below, so that the head
        // lands in this run's log.
        SetRunLogFile(RunLogFileIn(run.outputFolder));
        SetErrorLogFile(ErrorLogFileIn(run.outputFolder));
        const std::time_t now = context.clock.Now();
        context.main.ZT_Report_StartTime = RegionalDateTimeText(now);
        context.main.ZT_Report_UserMachine = who.UserName() + " on " + who.ComputerName();
        WriteReportLine(true, false, RunHeader(now, who) + "\r\n", false, 0);
        // A run with one data set gets no list of sets, only the general head and perhaps the note
        // below.
        if (run.numDataSets > 1) {
            WriteReportLine(true, false, ExpectedDatasetsLine(run.numDataSets), false, 0);
            for (std::size_t i = 0; i < 4; ++i) {
                if (run.dataSetUsed[i] != 1) continue;
                WriteReportLine(true, false,
                                DatasetHeader(static_cast<int>(i) + 1, run.dataTypeName[i], run.dataLocation[i],
                                              run.referenceDatabase[i]) +
                                    "\r\n",
                                false, 0);
            }
        }
        // The numeric note goes first: a run whose type is NUMERIC gets that note alone, even if
        // its source is MATRIX.
        if (context.main.ZT_DataType == "NUMERIC") WriteReportLine(true, false, DataTypeNote("NUMERIC") + "\r\n", false, 0);
        else if (context.main.ZT_DataSource == "MATRIX")
            WriteReportLine(true, false, DataTypeNote("MATRIX") + "\r\n", false, 0);
    } catch (const std::exception&) {
        // Shown in a message box, since the failure may mean that there is no log to write to.
        MsgBox("An error occurred when trying to setup the logfile and errorlog for output. Unable to continue.");
        return 1;
    }
    return 0;
}

}  // namespace trov::app
