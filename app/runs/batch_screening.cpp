/*
 * Screens data files against one reference pattern. runScreening collects the file list, loads
 * each file through loadScreeningPattern, scores it with matchScreeningPattern and packs the kept
 * ones into a table; after sorting, the best rows are loaded afresh and added to a new database
 * behind the reference. A file that fails to load or match costs only itself, while a ScreeningEnd
 * or a standard exception takes the whole run to its end path. Window and run share
 * ScreeningState, whose stop flags can change while the run pumps events. The text functions serve
 * the window's input fields and its grid.
 */
#include "app/runs/batch_screening.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/directory_search.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/result_table.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/peak_matching.h"
#include "app/runs/load_dataset.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// A failure that sends the run to its end path, with the number and text its end line shows
// (0 and nothing for the run's own early ends).
struct ScreeningEnd {
    int number = 0;
    std::string description;
};

void Log(const std::string& text) { WriteReportLine(true, false, text, false, 0); }

std::string Now() { return RegionalDateTimeText(std::time(nullptr)); }

// The run log and error log as they were before the run, put back when it ends.
class LogRedirect {
public:
    // Only remembers the current names; the run sets its own log files afterwards, so this object
    // must be built before they are changed.
    LogRedirect() : runLog_(RunLogFile()), errorLog_(ErrorLogFile()) {}
    ~LogRedirect() {
        SetRunLogFile(runLog_);
        SetErrorLogFile(errorLog_);
    }
    // A copy would put the old log files back when it is destroyed, while the run is still writing
    // to its own.
    LogRedirect(const LogRedirect&) = delete;
    LogRedirect& operator=(const LogRedirect&) = delete;

private:
    std::string runLog_, errorLog_;
};

// Makes "ptrov_XXXXXX.par" in the folder without ever taking an existing name; empty on failure.
std::string NewDatabaseName(const std::string& folder) {
    std::string name = (fs::path(folder) / "ptrov_XXXXXX.par").string();
    // mkstemps replaces the six X in place and creates the file in the same step; the 4 is the
    // length of ".par", which it leaves alone. The empty file stays behind and holds the name
    // until the database is created under it.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

// Both failures are thrown as ScreeningEnd and so end the run: a text that is no number gives 13,
// and a number outside 16 bits, such as 40000, gives 6. Zero and negative numbers pass here and
// later lead to no returned results.
std::int16_t MaxResultsOf(const std::string& text) {
    const std::optional<double> v = ParseRegionalNumber(text);
    if (!v) throw ScreeningEnd{13, "Type mismatch"};
    const std::optional<std::int16_t> n = RoundedInteger<std::int16_t>(*v);
    if (!n) throw ScreeningEnd{6, "Overflow"};
    return *n;
}

// Every file of the folder itself, whatever its name, by name.
std::vector<std::string> FilesOfFolder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception, and an entry whose type cannot be read is left out.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code e2;
        if (entry.is_regular_file(e2)) files.push_back(entry.path().string());
    }
    // A directory is listed in no fixed order; sorting makes the order of loading and of the log
    // lines repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Fills the file list through the callbacks of the folder walk, which must be set before
// BeginSearch. A walk that the user stops is no error: the files found up to then stay in the list
// and are screened.
void CollectRecursively(ScreeningWindow& window, ScreeningState& state, const std::string& folder) {
    CDirDrill dd;
    dd.SetFolder(folder);
    dd.SetPattern(kScreeningMasks);
    dd.SetAttributeMask(CDirDrill::ReadOnly | CDirDrill::Hidden | CDirDrill::System | CDirDrill::Archive);
    state.stopFolderSearch = false;
    state.foundFileCount = 0;
    dd.NewFolder = [&](const std::string&, bool& cancel) {
        // Events are handled before the flag is read, so an Esc that is waiting stops the walk at
        // this folder and not at the next one.
        window.PumpEvents();
        cancel = state.stopFolderSearch;
    };
    dd.NewFile = [&](const std::string& file, bool&) {
        state.fileList.push_back(dd.ExtractPath(file) + dd.ExtractName(file, false));
        ++state.foundFileCount;
    };
    dd.Done = [](std::int32_t files, std::int32_t folders) {
        Log("Found " + std::to_string(files) + " files in " + std::to_string(folders) + " folders.");
    };
    window.SetBusy(true);
    dd.BeginSearch();
    window.SetBusy(false);
}

}  // namespace

// The caller must test the result before using the pattern: on false it may already hold a file
// that was loaded and then refused. Exceptions end here too, so one bad file cannot stop a run.
bool loadScreeningPattern(const std::string& fileName, std::unique_ptr<Pattern>& pattern) {
    try {
        std::error_code ec;
        // The name tests come before the load, so files that cannot count as patterns are not
        // read. Leaving out run output files matters when the output folder lies inside the data
        // folder.
        if (!fs::is_regular_file(fileName, ec) || IsRunOutputFile(fileName) ||
            !PatternFileMasks(Lower(GetFileNamePart(fileName))))
            return false;
        std::int32_t status = 0;
        pattern = LoadDataFile(fileName, "", status);
        // This is the index of the last point, not a count: 10 means 11 points and passes, 9 means
        // 10 points and is refused.
        if (status != 0 || ProfileLastIndex(*pattern) < 10) return false;
        pattern->item("fileName", Variant::Str(BStr(GetFileNamePart(fileName))));
        pattern->item("longfilename", Variant::Str(BStr(fileName)));
        const Settings& s = Prefs();
        float jump = 0.0f;
        PreprocessPattern(false, *pattern, s.ZTpeakThresh, false, false, false, 0, s.ZTsmoothingFactor, jump);
        return true;
    } catch (...) {
        return false;
    }
}

bool matchScreeningPattern(const Pattern& reference, const Pattern& test, float& value) {
    try {
        const Settings& s = Prefs();
        double rho = 0, r = 0, ks = 0, pp = 0;
        // The correlations and the peak tests are computed only when a switch asks for them;
        // otherwise their values stay 0 and add nothing to the sum.
        if (s.ZTma1 == 1 || s.ZTma2 == 1 || s.ZTma5 == 1) {
            float shift = 0.0f, from = 0.0f, to = 360.0f;
            Variant pearson;
            // One call gives both figures: Spearman as the return value and Pearson through the
            // last argument.
            rho = test.Spearman_range(reference, shift, from, to, pearson);
            r = ToSingle(pearson);
        }
        if (s.ZTma3 == 1 || s.ZTma4 == 1) {
            float probability = 0, correlation = 0;
            std::int16_t n = 0;
            MatchPeaks(reference, 1, test, 1, probability, correlation, n);
            ks = probability;
            pp = correlation;
        }
        // Each switch works as a factor, so a figure that was computed along with its partner but
        // not chosen drops out. With weights 0.5 and 0.5 for Spearman 0.8 and the peak probability
        // 0.6, both switched on and the others off, the value is 0.4 + 0.3 = 0.7. The sum is not
        // divided by the weights, so weights adding up to 2 double the scale that the minimum is
        // compared with.
        const double v = s.ZTw1 * s.ZTma1 * rho + s.ZTw2 * s.ZTma2 * r + s.ZTw3 * s.ZTma3 * ks + s.ZTw4 * s.ZTma4 * pp;
        value = NarrowToSingle(v);
        return true;
    } catch (...) {
        return false;
    }
}

std::string ScreeningGridRow(const std::string& path, float value) {
    return path + "\t" + path + "\t" + RegionalFormat(value, "###0.000") + "  ";
}

// A usable text comes back exactly as typed, and 0 is accepted.
std::string LoadedMinText(const std::string& text) {
    const std::optional<double> v = ParseRegionalNumber(text);
    if (!v || *v < 0) return RegionalNumberText(kDefaultMinMatch);
    return text;
}

// There is no upper limit here; runScreening lowers a number above MaxPatterns() after its
// matching loop.
std::string LoadedMaxBestText(const std::string& text) {
    const std::optional<double> v = ParseRegionalNumber(text);
    if (!v || *v < 1) return "50";
    return text;
}

// Both kinds of separator count. "/data/scans/" gives "/data", "/scans" gives "/", and "scans"
// comes back unchanged.
std::string FolderDialogStart(const std::string& label) {
    std::string s = label;
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    const std::size_t cut = s.find_last_of("/\\");
    if (cut == std::string::npos) return label;
    if (cut == 0) return "/";
    return s.substr(0, cut);
}

std::string FolderLabelText(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
    return folder + "/";
}

// Runs the numbered steps in order on the caller's thread, and the window stays responsive only
// through PumpEvents. Both ways out set the window idle and clear stopScreening; on the error path
// the outcome still holds the counts reached so far.
ScreeningOutcome runScreening(ScreeningWindow& window, ScreeningState& state) {
    ScreeningOutcome out;
    DataArchive db;
    bool dbOpen = false;
    // Whatever happens, the best-results database is written out whole.
    auto closeDatabase = [&] {
        // The flag lets the normal end and both handlers call this without knowing whether a
        // database was opened or has been closed already.
        if (!dbOpen) return;
        db.Flush();
        db.CloseArchive();
        dbOpen = false;
    };
    // Declared outside the try block so that the handlers still write their end line to the run's
    // own log; the earlier log files come back when the function returns.
    std::unique_ptr<LogRedirect> redirect;
    try {
        // 1. Files and the number of results.
        state.fileList.clear();
        // A bad number throws before the logs are redirected, so its end line goes to the log that
        // was current before the run.
        state.maxResults = MaxResultsOf(window.MaxBestText());
        const std::int16_t n = state.maxResults;

        // 2. The run's own logs, for this run only.
        const std::string outputFolder = window.OutputFolder();
        redirect = std::make_unique<LogRedirect>();
        SetRunLogFile((fs::path(outputFolder) / "pre-processlog.txt").string());
        SetErrorLogFile((fs::path(outputFolder) / "pre-processlog-errors.txt").string());

        // 3.
        const std::string reference = window.ReferenceFile();
        const std::string dataFolder = window.DataFolder();
        Log("Starting pre-processing at " + Now());
        Log("Input1: " + reference);
        Log("Input2: " + dataFolder);
        Log("Output: " + outputFolder);
        Log("Returning max of " + std::to_string(n) + " best results over " + window.MinText());

        // 4. The reference.
        std::unique_ptr<Pattern> referencePattern;
        if (!loadScreeningPattern(reference, referencePattern)) throw ScreeningEnd{};
        Log("Reference file loaded successfully.");
        window.SetRunning(true);

        // 5.
        std::error_code ec;
        if (!fs::is_directory(dataFolder, ec)) {
            Log("*** Error location could not be read from: " + dataFolder);
            throw ScreeningEnd{};
        }

        // 6. The data files.
        window.SetTotalFileCountText("Counting files, please wait...");
        if (window.Recursive()) {
            CollectRecursively(window, state, dataFolder);
        } else {
            state.fileList = FilesOfFolder(dataFolder);
            state.foundFileCount = static_cast<std::int32_t>(state.fileList.size());
        }
        const auto count = static_cast<std::int32_t>(state.fileList.size());
        // 100001 files still run; one more ends the run before the table is built.
        if (count > 100001) throw ScreeningEnd{9, "Subscript out of range"};
        out.fileCount = count;

        // 7.
        ResultTable table(2, std::vector<Variant>(static_cast<std::size_t>(count) + 1));
        window.SetTotalFileCountText("Total files: " + std::to_string(count));
        window.SetProgressMaximum(count);
        Log("Starting to load data files");

        // 8. Matching.
        std::int32_t matched = 0, kept = 0;
        // The stop flag is tested before each file. A stopped run is no error: it goes on to sort
        // and store what it has kept so far.
        for (std::int32_t k = 0; k < count && !state.stopScreening; ++k) {
            const std::string& name = state.fileList[static_cast<std::size_t>(k)];
            std::unique_ptr<Pattern> test;
            if (!loadScreeningPattern(name, test)) {
                WriteReportLine(true, true, "*** Failed to load " + name, false, 0);
                continue;
            }
            Log("Loaded " + name);
            float value = 0.0f;
            if (!matchScreeningPattern(*referencePattern, *test, value)) {
                Log("*** Failed to match " + name);
                continue;
            }
            ++matched;
            Log("Matched (" + std::to_string(matched) + ") " + name + " - " + RegionalGeneralText(value));
            // The user may change the minimum during the run. A new value applies from this file
            // on; files kept earlier are not tested again, and the last value read is the one
            // reported at the end.
            state.minMatchValue = ParseRegionalSingle(window.MinText()).value_or(kDefaultMinMatch);
            window.SetNumMatchedText(std::to_string(matched));
            // A value equal to the minimum is not kept. Kept rows are packed from row 0 without
            // gaps, which the sort and the final loop rely on.
            if (value > state.minMatchValue) {
                window.SetProgressValue(matched);
                table[0][static_cast<std::size_t>(kept)] = Variant::Str(BStr(name));
                table[1][static_cast<std::size_t>(kept)] = Variant::R4(value);
                ++kept;
                window.SetMatchedText("Files Matched: " + std::to_string(kept));
                window.PumpEvents();
            }
        }
        out.matched = matched;
        out.kept = kept;
        Log("Finished matching - kept " + std::to_string(kept));

        // 10. Only the kept rows are sorted: the empty row after them would sort among
        // negative values and displace a result.
        if (kept > 1) QuickSortTable(table, 1, 1, 0, kept - 1);

        // 11. The number of results is repaired for later runs.
        {
            // This corrects only the text in the window; the present run keeps the number it read
            // at the start.
            const std::optional<double> typed = ParseRegionalNumber(window.MaxBestText());
            if (!typed || *typed < 1) window.SetMaxBestText("50");
            else if (*typed > MaxPatterns()) window.SetMaxBestText(std::to_string(MaxPatterns()));
        }

        // 12, 13. The best-results database, under a name no earlier file has.
        state.bestResultsDatabase = NewDatabaseName(outputFolder);
        Log("Creating database of best results - " + state.bestResultsDatabase);
        // A failure here skips the loop that stores the results, but the run still finishes by the
        // normal path and is not marked as ended in error.
        bool failed = false;
        if (state.bestResultsDatabase.empty() || db.NewFile(state.bestResultsDatabase) != 0) {
            Log("*** Error creating db");
            failed = true;
        } else {
            dbOpen = true;
            // The reference has to go in first, because the outcome's results are described as the
            // records that follow it.
            if (db.AddPattern(*referencePattern, "New sample") != 0) {
                Log("*** Error loading test pattern");
                failed = true;
            }
        }

        // 14.
        const std::int32_t returned = std::max<std::int32_t>(0, std::min<std::int32_t>(n, kept));
        Log("Returning max of " + std::to_string(n) + " (" + std::to_string(kept) + ") best results over " +
            RegionalGeneralText(state.minMatchValue));
        Log("Actually returning: " + std::to_string(returned));
        window.SetMatchedText("Returned: " + std::to_string(returned) + " Matched:" + std::to_string(matched));
        out.returned = returned;

        // 15. Highest values first.
        const float peakThreshold = Prefs().PeakThreshold;
        // The sort is ascending, so the best results stand at the end: with 12 kept and 5
        // returned, the rows run from 11 down to 7.
        for (std::int32_t row = kept - 1; !failed && row >= kept - returned; --row) {
            const Variant& cell = table[0][static_cast<std::size_t>(row)];
            if (cell.kind() != VT_BSTR) continue;
            const std::string path = cell.bstr().str();
            // A file that has vanished since it was matched is passed over, so fewer records than
            // the number returned may be stored. One that exists but no longer loads ends the run.
            if (!fs::exists(path, ec)) continue;
            std::unique_ptr<Pattern> p;
            if (!loadScreeningPattern(path, p)) {
                Log("***Error: Couldn't load pat: " + path);
                throw ScreeningEnd{};
            }
            float jump = 0.0f;
            // loadScreeningPattern has already prepared the pattern with the screening threshold
            // ZTpeakThresh; the stored copy is prepared again with the general PeakThreshold.
            PreprocessPattern(false, *p, peakThreshold, false, false, true, 0, Prefs().ZTsmoothingFactor, jump);
            const std::string name = GetFileNamePart(path);
            if (db.AddPattern(*p, name) != 0) {
                Log("***Error: Couldn't add to database pat: " + name);
                throw ScreeningEnd{};
            }
            Log("Loaded pat - " + name);
            const float value = table[1][static_cast<std::size_t>(row)].r4();
            window.AddGridRow(ScreeningGridRow(path, value));
            out.results.emplace_back(path, value);
        }

        // 16, 17.
        window.FinishGrid(kept);
        // The database is closed before SetRunning(false) enables the result buttons, so the user
        // cannot reach it half written.
        closeDatabase();
        Log("Finished at " + Now());

        // 18, 19.
        window.SetProgressValue(0);
        window.SetRunning(false);
        // Nothing clears this flag at the start of a run, so one left set would end the next
        // matching loop before its first file.
        state.stopScreening = false;
        // The two locations are remembered only after a run that reached its end.
        Prefs().MT1lastKnownLocation = dataFolder;
        Prefs().MT1lastInputLocation = reference;
        return out;
    } catch (const ScreeningEnd& end) {
        closeDatabase();
        state.stopScreening = false;
        Log("*** Ended up in error! - " + std::to_string(end.number) + " " + end.description + " at " + Now());
    } catch (const std::exception& e) {
        closeDatabase();
        state.stopScreening = false;
        // Standard exceptions carry no number of their own, so they are all logged as 5 with their
        // text.
        Log("*** Ended up in error! - 5 " + std::string(e.what()) + " at " + Now());
    }
    window.SetRunning(false);
    out.endedInError = true;
    return out;
}

}  // namespace trov::app
