/*
 * Fills an automatic run's databases from folders: reference phases first, then the data folder's
 * files as they arrive. Each file goes through load, checks and preprocessing before it is added
 * to an archive, and the samples get the same preprocessing call as the phases they are later
 * compared with. The data import is one loop that takes a name from the current listing, stores
 * the pattern if it can, tests whether the run should end, and lists the folder again once the
 * listing is used up. Window buttons act only while the loop yields; they change values in the run
 * object, which the loop reads again on its next test. The stage methods at the end pass the
 * pipeline's calls on to these functions.
 */
#include "app/runs/auto_import.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern_loader.h"
#include "app/core/patterns_at_one_x.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/options/current_options.h"
#include "app/runs/file_watch.h"
#include "app/runs/folder_listing.h"
#include "app/runs/load_dataset.h"
#include "app/runs/run_archive.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kListingPauseMs = 60;
constexpr std::int32_t kMissingFolderTestMs = 1000;
// Compared with the profile's last index, not with a count of points: a last index of 9 is refused
// and 10 is accepted.
constexpr std::int32_t kFewestPoints = 10;

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size test must come first, since the subtraction would wrap round for a text shorter
    // than the tail. Case counts.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool FolderExists(const std::string& folder) {
    // The error_code form makes an unreachable path come back as false instead of throwing, which
    // the import's wait for a missing folder relies on.
    std::error_code ec;
    return !folder.empty() && fs::is_directory(fs::path(folder), ec);
}

// A short sleep that leaves the processor to others (WaitSeconds spins).
void SleepMs(std::int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string NowText(const AutoRun& run) { return RegionalDateTimeText(run.clock.Now()); }

void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }
void BothLogs(const std::string& text) { WriteReportLine(true, true, text, false, 0); }
// Writes to the report only. The import uses part 1 for its heading and processing line, part 2
// for the names stored and part 3 for the names left out.
void Report(int part, const std::string& text) { WriteReportLine(false, false, text, true, part); }

// An options dialog or control that throws gives an empty text, which the callers then treat as
// "not a number" and replace by a default.
std::string OptionText(const char* control) {
    try {
        return frmOptionsInstance()(control).Text();
    } catch (...) {
        return {};
    }
}

std::string NumberText(float value) { return RegionalNumberText(value); }

bool HasProfile(const Pattern& p) { return ProfileLastIndex(p) >= 0; }

// Display is a side matter: an exception from drawing is swallowed so that it cannot end the
// import or keep a pattern from being stored.
void ShowPattern(AutoRun& run, Pattern& pattern, bool latest) {
    try {
        if (latest) run.window.ShowLatestPattern(pattern);
        else run.window.ShowSelectedPattern(pattern);
    } catch (...) {
    }
}

// Shared by known phases and samples, so both are prepared with the same threshold, smoothing
// factor and peak setting. The jump value is required by the call but not used afterwards.
void PreprocessForRun(Pattern& pattern, bool background, bool smoothing) {
    const Settings& s = Prefs();
    float jump = 0.0f;
    PreprocessPattern(true, pattern, s.ZTpeakThresh, background, smoothing, s.ZTdoFindPeaks == 1, 0,
                      s.ZTsmoothingFactor, jump);
}

// The loaded and skip lists hold full names; sets, so no run can outgrow them.
struct ImportLists {
    std::set<std::string> loaded;
    // Files that failed to load, held no signal or were refused by the database. A path in either
    // set is not read again in this run, however often the folder is listed.
    std::set<std::string> skipped;
};

}  // namespace

// The clock's starting point has no meaning of its own, so only differences between two calls may
// be used.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- Known phases

std::int16_t ImportKnownPhases(AutoRun& run, const std::string& location, DataArchive* runDatabase) {
    AutoRunWindow& w = run.window;
    // Common exit for the cases without known phases: it puts the window's labels in that state
    // and gives the -1 the caller returns.
    auto none = [&] {
        RunLog("Sorry, a new reference phase database file could not be created.");
        w.SetVisible("lblKnownPhaseLoc", false);
        w.SetText("lblGotKnownPhases", "No known phases present.");
        w.SetVisible("lblGotKnownPhases", true);
        return std::int16_t{-1};
    };
    if (location.empty() || location == "<None>\\" || location == "<None>/" || location == "<None>") return none();
    // Here the database must already be open in run.phaseDB; nothing is loaded, the records are
    // only counted. An archive without records counts as no known phases.
    if (EndsWith(location, ".PAR") || EndsWith(location, ".par")) {
        const std::int32_t records = run.phaseDB->count();
        if (records < 1) return none();
        w.SetVisible("lblGotKnownPhases", true);
        w.SetText("lblKnownPhaseLoc", run.fileloc_knownphaseDB);
        RunLog("Known phases database contains " + std::to_string(records) + " patterns.");
        return 1;
    }
    std::string folder = location;
    // File names are appended directly to this text below, so it has to end in a separator.
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    const auto files = ListFolderFiles(fs::path(folder));
    // A folder that cannot be listed and one that is empty are treated alike, before any database
    // is created.
    if (!files || files->empty()) return none();

    const bool qTROV = EditionName() == "qTROV";
    const bool include = Prefs().ZTincludeKnownsInMainCalculation == 1;
    // Where the patterns go: with include they go to both databases; without it, qTROV uses the
    // main database only and other editions use run.phaseDB only.
    const bool intoPhases = !qTROV || include;
    const std::string phaseDBName = run.knownPhaseDB.empty() ? std::string("knownPhaseDB.par") : run.knownPhaseDB;
    if (intoPhases) {
        RunLog("Looking for known phase data...");
        w.SetText("lblStatus", "Looking for known phase data...");
        // The run's previous phase archive is let go before the new file is made, so if NewFile
        // fails run.phaseDB already points to the new, unusable archive and the caller must go by
        // the -1.
        run.phaseDB = std::make_shared<DataArchive>();
        if (run.phaseDB->NewFile(run.fileloc_trov + phaseDBName) != 0) return none();
    } else {
        RunLog("Looking for reference phase data...");
        w.SetText("lblStatus", "Loading reference phase data...");
    }
    if (intoPhases && !include) w.SetText("lblKnownPhaseLoc", run.fileloc_trov + phaseDBName);
    else if (include) w.SetText("lblKnownPhaseLoc", run.fileloc_trov);
    else w.SetText("lblKnownPhaseLoc", location);

    // A run on a database has no run database of its own: its references join its copy of the
    // sample database.
    DataArchive* mainDatabase = runDatabase ? runDatabase : (run.AutoMode == "AUTO_DB" ? run.db.get() : nullptr);
    const std::string kind = qTROV || include ? "Reference" : "Known";
    for (const FolderFile& file : *files) {
        const std::string& name = file.name;
        const std::string tail = name.size() >= 3 ? name.substr(name.size() - 3) : name;
        // Pictures and archives may lie beside the phase files, among them the known-phase
        // database itself, so they are passed over without a log line.
        if (tail == "jpg" || tail == "par" || tail == "PAR" || tail == "JPG") continue;
        // Starts as a failure, so a file counts as imported only when a step below sets 0. An
        // exception affects this one file and the loop goes on to the next.
        std::int32_t status = -1;
        try {
            auto pattern = std::make_unique<Pattern>();
            status = pattern->LoadFromFile(folder + name, "");
            if (status == 0 && ProfileLastIndex(*pattern) < kFewestPoints) status = -1;
            if (status == 0) {
                pattern->item("fileName", Variant::Str(BStr(name)));
                pattern->item("longfilename", Variant::Str(BStr(folder + name)));
                // Set only where the file brought no factor of its own; 1 leaves x unchanged when
                // the masking of ranges later divides by it.
                if (!pattern->exists("Scale Factor")) pattern->item("Scale Factor", Variant::R4(1.0f));
                PreprocessForRun(*pattern, run.currentBGsub, run.currentSmooth);
                if (intoPhases) status = run.phaseDB->AddPattern(*pattern, name);
                // The mark is set between the two adds: run.phaseDB is handed the pattern before
                // it is marked, the main database after. When both are used, the status of the
                // second add decides which line is logged.
                if (include) pattern->item("reference", Variant::I2(1));
                if (include || qTROV) status = mainDatabase ? mainDatabase->AddPattern(*pattern, name) : -1;
            }
        } catch (...) {
            status = -1;
        }
        if (status == 0) {
            RunLog(kind + " phase file " + name + " was successfully imported.");
            // The index is looked up by name after the add, because the record's place in the main
            // database is known only then.
            if (qTROV && mainDatabase)
                qtNewPatIndexRecord(run.fileloc_trov + "qtrov.dat", mainDatabase->ItemIndex(name));
        } else if (status != 2) {
            BothLogs("\r\nSorry, " + kind + " phase file " + name + " could not be imported.");
        }
    }
    w.SetVisible("lblGotKnownPhases", true);
    return 1;
}

std::string matchNeareastPhase(Pattern& sample, DataArchive& phases) {
    float cutoff = Prefs().ZTrank_cutoff;
    return ReportKnownPhases(sample, phases, cutoff);
}

// ---- Import of new data files

bool IsImportedDataFileName(const std::string& name) {
    static const std::array<const char*, 10> kTypes = {"DPT", "SPC", "UXD", "MDI", "PRN",
                                                       "CIF", "RAW", "CSV", "PAT", "TXT"};
    if (name.empty()) return false;
    // Tested before the length, so even the one-character name "0" is accepted, as is a numbered
    // file such as "scan.001".
    if (name.back() == '0' || name.back() == '1') return true;
    if (name.size() < 3) return false;
    // The last three characters are compared without looking for a dot. "scan.TXT" and "scan.txt"
    // pass, while "scan.Txt" does not, because only the two pure cases are tried.
    const std::string tail = name.substr(name.size() - 3);
    for (const char* type : kTypes)
        if (tail == type || tail == Lower(type)) return true;
    return false;
}

// Call it after run.currentTimeOut has been set: the dialog's text is only tested for being a
// number, while the bounds are applied to the run's own value. For example 0.05 becomes 0.5 and
// 1000 becomes 10, while 0.1 and 720 are kept.
void CheckImportTimeOut(AutoRun& run) {
    auto error = [](const std::string& text) { BothLogs("--Error--\r\n" + text); };
    if (!ParseRegionalNumber(OptionText("txtTimeOut"))) {
        try {
            frmOptionsInstance()("txtTimeOut").SetText("10");
        } catch (...) {
        }
        run.currentTimeOut = 10.0f;
        error("Error in Time Out value set in program options. Using default value of 10 minutes.");
    }
    if (run.currentTimeOut < 0.1f) {
        run.currentTimeOut = 0.5f;
        error("Time Out value set in program options is too small. Using value of 0.5 minutes.");
    }
    if (run.currentTimeOut > 720.0f) {
        run.currentTimeOut = 10.0f;
        error("Time Out value set in program options is too large. Using value of 10 minutes.");
    }
}

// The first option that applies gives the line, so with background subtraction on, smoothing and
// peak picking are not mentioned even if they are also applied.
std::string ImportProcessingLine(bool background, bool smoothing, bool peaks) {
    const Settings& s = Prefs();
    if (background) return "Automatic background subtraction applied.";
    if (smoothing) return "Automatic smoothing applied, using smoothing factor " + NumberText(s.ZTsmoothingFactor);
    if (peaks) return "Automatic peak picking applied, using minimum peak threshold " + NumberText(s.ZTpeakThresh);
    return "No processing applied.";
}

std::int32_t ImportPauseMs(const std::string& pauseText, float timeOut, bool dowait) {
    if (!dowait) return kListingPauseMs;
    // For example, with ZTdowait on and a time-out set, "2.5" gives 2500 ms, while "90", "0.2" and
    // an unreadable text all give 1000 ms. The upper bound keeps the product at 60000 at most.
    double seconds = ParseRegionalNumber(pauseText).value_or(1.0);
    if (seconds < 1.0 || seconds > 60.0 || timeOut == 0.0f) seconds = 1.0;
    return static_cast<std::int32_t>(seconds * 1000.0);
}

// Runs until the wanted number of patterns is stored, the time since the last stored file exceeds
// the time-out, the output folder is gone or the user ends the run. run.db must be open. Patterns
// stored before any of these exits stay in it.
std::int16_t ImportNewDataFiles(AutoRun& run, const ElapsedSeconds& elapsed) {
    Settings& s = Prefs();
    AutoRunWindow& w = run.window;
    const std::string folder = run.fileloc_frames;
    const bool dowait = s.ZTdowait != 0;
    ImportLists lists;

    // Start.
    if (dowait) {
        run.currentTimeOut = s.ZTTimeOut;
        // Clamped before the cast, since a larger number would not fit in 16 bits: 40000 becomes
        // 32767 instead of wrapping to a negative count.
        run.currentFilesToLoad = static_cast<std::int16_t>(std::clamp<std::int32_t>(AutoRunValues().filesPerRun, 0, 32767));
    } else {
        // Without waiting, the import takes what is there: 0.1 minutes means it ends once more
        // than six seconds pass without a stored file. The value just meets the lower bound in
        // CheckImportTimeOut and is kept.
        run.currentTimeOut = 0.1f;
        run.currentFilesToLoad = MaxPatterns();
    }
    try {
        w.SetupPatternGrid();
    } catch (...) {
    }
    run.fileCounter = 0;
    // The match stage writes a file of this name to the output folder, and its type would pass as
    // data. Listing it as skipped keeps it out when both folders are the same.
    lists.skipped.insert(folder + "correlations.txt");
    run.datestamp = NowText(run);
    // Counted from the start, so the time-out also ends a run in which no file ever arrives.
    double lastImport = elapsed();
    bool folderMissing = false;
    FolderWatch watch(folder, kDataFolderChanges, false);
    std::vector<FolderFile> listing;
    std::size_t next = 0;
    auto relist = [&] {
        // A folder that cannot be listed gives an empty listing, which the loop treats as
        // exhausted and tries again later.
        listing = ListFolderFiles(fs::path(folder)).value_or(std::vector<FolderFile>{});
        next = 0;
    };
    relist();

    CheckImportTimeOut(run);

    bool background = run.currentBGsub;
    const bool smoothing = run.currentSmooth;
    const bool peaks = s.ZTdoFindPeaks == 1;
    RunLog("Looking for new data files to import...\r\nData will be processed as follows: ");
    Report(1, "Data was imported using the following processing options:");
    WriteReportLine(true, false, ImportProcessingLine(background, smoothing, peaks), true, 1);

    // A button pressed during a wait (Match Now, Exit, new preferences) changes the run's values
    // and ends the wait: the loop looks at them at once.
    auto buttonsUnchanged = [&] {
        // The three values are copied when the test is made and compared with the run's current
        // ones at each call. Yielding first lets a waiting button press take effect before the
        // comparison.
        return [&w, &run, cancel = run.manualCancelRun, toLoad = run.currentFilesToLoad, total = run.TotalFiles] {
            w.Yield();
            return run.manualCancelRun == cancel && run.currentFilesToLoad == toLoad && run.TotalFiles == total;
        };
    };

    bool changed = false;  // the folder changed since its last listing
    enum class End { None, Count, TimeOut };
    End end = End::None;
    while (end == End::None) {
        // Step 4: the current name, unless the listing is exhausted.
        const bool exhausted = next >= listing.size();
        if (!exhausted) {
            const FolderFile file = listing[next++];
            const std::string path = folder + file.name;
            const std::string name = GetFileNamePart(path);
            // Names refused here go straight to the tests of step 18, without a pause, a log line
            // or an entry in the lists.
            const bool look = !IsRunOutputFile(path) && !lists.loaded.count(path) && !lists.skipped.count(path) &&
                              IsImportedDataFileName(file.name);
            if (look) {
                std::int32_t status = -1;
                std::unique_ptr<Pattern> pattern;
                try {
                    pattern = LoadDataFile(path, "", status);
                } catch (...) {
                    status = -1;
                }
                const bool usable = pattern && status == 0 && ProfileLastIndex(*pattern) >= kFewestPoints;
                bool stored = false;
                if (!usable) {
                    BothLogs("Sorry, file " + path + " could not be imported.");
                    Report(3, name);
                    // Remembered so that the failure is logged and reported once, not after each
                    // new listing.
                    lists.skipped.insert(path);
                } else if (pattern->IsAlmostConstantData()) {
                    BothLogs("Sample " + name + " contained no signal. It has not been imported.");
                    Report(3, name);
                    lists.skipped.insert(path);
                } else {
                    pattern->item("fileName", Variant::Str(BStr(name)));
                    pattern->fileName(name);
                    pattern->item("longfilename", Variant::Str(BStr(path)));
                    if (!pattern->exists("Scale Factor")) pattern->item("Scale Factor", Variant::R4(1.0f));
                    if (s.ZTuseRamanBGsub == 1) background = true;
                    PreprocessForRun(*pattern, background, smoothing);
                    // The number the pattern will have if it is stored; the counter itself is
                    // raised only after the database has accepted it.
                    ReadSampleInfo(*pattern, run.fileCounter + 1, run.fileloc_trov, run.fileloc_frames);
                    if (HasProfile(*pattern)) {
                        ShowPattern(run, *pattern, true);
                        // The first pattern is also shown as the selected one, since nothing has
                        // been selected yet.
                        if (run.fileCounter == 0) ShowPattern(run, *pattern, false);
                    }
                    const float start = pattern->StartAngle();
                    const float endAngle = pattern->EndAngle();
                    if (endAngle < start)
                        BothLogs("Warning: Pattern " + name + " has a start angle larger than its end angle.");
                    if (s.ZTusingRamanData == 1 && s.ZTdataType == 1 && (start < 0.0f || start > endAngle)) {
                        // Replaces an unusable start on Raman data: a negative one becomes 1, and
                        // one above the end angle is divided by 100, so 250 becomes 2.5.
                        const float newStart = start < 0.0f ? 1.0f : start / 100.0f;
                        pattern->StartAngle(newStart);
                        const Variant processed = pattern->ProcessedProfile();
                        const std::int32_t upper =
                            IsArray(processed) ? processed.deref().array()->upperBound() : ProfileLastIndex(*pattern);
                        // The end follows from the new start, the step and the last index of the
                        // processed profile, to keep the axis in line with the data. With a step
                        // of 0.02, a last index of 1000 and a start of 2.5 it is 22.5.
                        pattern->EndAngle(s.patRes * static_cast<float>(upper) + newStart);
                    }
                    // Tested before each write, because the output folder may vanish during a long
                    // run. This exit skips the closing log lines below.
                    if (!FolderExists(run.fileloc_trov)) {
                        BothLogs("Problem trying to write to database file in output folder at " + NowText(run));
                        return 1;
                    }
                    const std::int32_t code = run.db->AddPattern(*pattern, name);
                    run.db->Flush();
                    // Entered whatever the add returned, so a refused file is not tried again
                    // either.
                    lists.loaded.insert(path);
                    if (code != 0) {
                        BothLogs("Sorry, file " + path + " could not be imported.");
                        lists.skipped.insert(path);
                    } else {
                        stored = true;
                    }
                }
                if (stored) {
                    ++run.fileCounter;
                    w.SetProgressValue(run.fileCounter);
                    lastImport = elapsed();
                    RunLog("Pattern " + name + " loaded successfully at " + NowText(run));
                    const std::string leftOutNote = LinesLeftOutNote(name, pattern->LinesLeftOut());
                    if (!leftOutNote.empty()) RunLog(leftOutNote);
                    const std::string unmeasuredNote = UnmeasuredNote(name, *pattern, StoredFactor(*pattern));
                    if (!unmeasuredNote.empty()) RunLog(unmeasuredNote);
                    Report(2, name);
                    w.SetText("lblNumLoaded", std::to_string(run.fileCounter));
                    if (w.PatternRowCount() < run.fileCounter) w.AddPatternRow(run.fileCounter, path);
                    if (run.fileCounter <= run.db->count()) {
                        if (HasProfile(*pattern)) ShowPattern(run, *pattern, true);
                        else w.SetVisible("Label4", false);
                    }
                    if (run.fileCounter == 1) w.ShowPatternViews(true);

                    // Step 17: the pause. Without ZTdowait it is taken once the listing is
                    // exhausted, so a full folder imports as fast as it can be read.
                    const std::int32_t pause = ImportPauseMs(OptionText("txtWaitforData"), run.currentTimeOut, dowait);
                    auto unchanged = buttonsUnchanged();  // before the yield, which may press a button
                    w.Yield();
                    if (dowait) {
                        if (!watch.Watching()) watch.Watch(folder, kDataFolderChanges, false);
                        // The wait stands to the left of || so that it is carried out even when a
                        // change is already noted; the other order would skip the pause.
                        if (watch.Watching()) changed = watch.Wait(pause, unchanged) || changed;
                        else SleepMs(pause);
                    }
                    w.Yield();
                    // Only a count beyond the total leaves here, with no end reason set; reaching
                    // the total exactly is left to step 18.
                    if (run.fileCounter > run.TotalFiles) break;
                }
            }
        }

        // Step 18: the wait, after every file and whenever the listing is exhausted.
        for (;;) {
            w.Yield();
            // Taken over on each turn, so a total changed by a button counts from the next test
            // on.
            run.TotalFiles = run.currentFilesToLoad;
            if (w.Text("lblNumLeft") != std::to_string(run.TotalFiles)) {
                w.SetText("lblNumLeft", std::to_string(run.TotalFiles));
                w.SetProgressRange(0, run.TotalFiles);
            }
            if (run.fileCounter >= run.TotalFiles) {
                end = End::Count;
                break;
            }
            // The count is tested first, so a full run is not reported as timed out. This test
            // stands before the folder test, so a folder that stays missing cannot hold the loop
            // past the time-out.
            if (elapsed() - lastImport > static_cast<double>(run.currentTimeOut) * 60.0) {
                end = End::TimeOut;
                break;
            }
            if (FolderExists(folder)) {
                folderMissing = false;
                break;
            }
            folderMissing = true;
            // A missing folder is looked for again once a second.
            const double until = SteadySeconds() + kMissingFolderTestMs / 1000.0;
            // Sleeps in steps of 50 ms on the real clock, even when the caller passed another
            // elapsed, and stops early when a button changed the run's values.
            for (auto unchanged = buttonsUnchanged(); SteadySeconds() < until && unchanged();) SleepMs(50);
        }
        if (end != End::None) break;

        // Step 19: a fresh listing once this one is exhausted; between listings the loop waits
        // on the folder's watch instead of listing it over and over.
        if (exhausted) {
            if (!watch.Watching()) watch.Watch(folder, kDataFolderChanges, false);
            const double left = static_cast<double>(run.currentTimeOut) * 60.0 - (elapsed() - lastImport);
            // At most one second, so the tests above keep running, and less when the time-out is
            // near: with 0.25 s left it waits 250 ms, with 300 s left 1000 ms. The lower bound
            // keeps the wait positive.
            const auto waitMs = static_cast<std::int32_t>(std::clamp(left * 1000.0, 1.0, 1000.0));
            // A change met during a pause is not waited for again.
            if (!changed) {
                if (watch.Watching()) watch.Wait(waitMs, buttonsUnchanged());
                else SleepMs(50);
            }
            changed = false;
            relist();
        }
    }

    if (end == End::TimeOut) {
        BothLogs("Timed out waiting for files at " + NowText(run));
        if (folderMissing) BothLogs("Possible network failure or data directory read error.");
    }
    // Tested after the loop whatever ended it, so a cancelled run returns 3 even when the count or
    // the time-out was reached at the same moment.
    if (run.manualCancelRun) {
        RunLog("Run cancelled by user at " + NowText(run) + "\r\nExiting Program.");
        return 3;
    }
    RunLog(std::to_string(run.fileCounter) + " new patterns loaded at " + NowText(run) + "\r\n\r\n");
    return 0;
}

// ---- The stages

std::int16_t AutoImportStages::importKnownPhases(AutoRun& run, const std::string& location, DataArchive* runDatabase,
                                                 std::int16_t& result) {
    calls.emplace_back("importKnownPhases");
    // The phase outcome (1 or -1) goes back through result; the stage's own return value is 0 even
    // without known phases, so their absence is not a failure of the stage.
    result = ImportKnownPhases(run, location, runDatabase);
    return 0;
}

std::int16_t AutoImportStages::importNewDataFiles(AutoRun& run) {
    calls.emplace_back("importNewDataFiles");
    return ImportNewDataFiles(run, elapsed);
}

std::int16_t AutoImportStages::examineImportedData(AutoRun& run) {
    calls.emplace_back("examineImportedData");
    return ExamineImportedData(run, measure);
}

}  // namespace trov::app
