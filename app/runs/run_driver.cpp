/*
 * Takes a run from its set-up to its results window. ZTrunMultipleData guards against a second
 * start and catches exceptions, and Run passes control through the stages, each of which returns a
 * Flow that says whether to go on, stop quietly, fail or jump to the results. The stages share the
 * run description, where a set that fails is switched off through dataSetUsed while the others go
 * on. Logs go to a private early folder until the output folder has its own, and FailureEnd uses
 * that folder's presence to tell how far the run came.
 */
#include "app/runs/run_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/kept_folders.h"
#include "app/core/pattern_loader.h"
#include "app/core/results_archive.h"
#include "app/core/run_description.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/table_or_pattern.h"
#include "app/core/temp_folder.h"
#include "app/core/text_files.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/dataset_match_all.h"
#include "app/runs/dataset_stages.h"
#include "app/runs/file_lists.h"
#include "app/runs/load_dataset.h"
#include "app/runs/numeric_dataset.h"
#include "app/runs/output_preparation.h"
#include "app/runs/paired_names.h"
#include "app/runs/run_archive.h"
#include "app/runs/run_control_file.h"
#include "app/runs/setup_tables.h"
#include "platform/prompter.h"
#include "platform/text_number.h"

namespace trov::app {

namespace fs = std::filesystem;

RunDriverHost::~RunDriverHost() = default;

namespace {

// What a data folder in which no pattern file was found holds, when that says why: nothing, only
// folders (the files of a set lie in its folder itself), or only workbooks (read as no text).
std::string FolderHoldingsNote(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> folders, workbooks, others;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) folders.push_back(name);
        else if (!WorkbookNote(entry.path().string()).empty()) workbooks.push_back(name);
        else others.push_back(name);
    }
    // One file of another sort is enough to drop the note, since the folder's contents then do not
    // explain why no pattern was found. A folder that cannot be listed gives none either.
    if (ec || !others.empty()) return {};
    if (folders.empty() && workbooks.empty()) return ": the folder " + folder + " is empty.";
    std::string text = ": the folder " + folder + " holds only ";
    if (!workbooks.empty())
        text += "workbooks (" + FolderNamesListed(workbooks) + ")" + (folders.empty() ? "" : " and ");
    if (!folders.empty()) text += "folders (" + FolderNamesListed(folders) + ")";
    text += ".";
    if (!workbooks.empty())
        text += " A workbook is not read as text: save each sheet of patterns as tab-separated text (a "
                "spreadsheet's \"Text (Tab delimited)\"), one pattern a file, in a file whose name ends in \".txt\".";
    if (!folders.empty())
        text += " The pattern files of a data set are read from its folder itself, not from the folders in it: give "
                "the folder that holds them.";
    return text;
}

// The first flag sends the line to the run log, the second to the error log.
void BothLogs(const std::string& text) { WriteReportLine(true, true, text, false, 0); }
void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }

bool EndsWith(const std::string& text, const std::string& end) {
    // The lengths are compared first, as the subtraction would otherwise wrap around for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A spreadsheet saves a table as tab- or comma-separated text under these names.
bool TableFileName(const std::string& location) {
    // Endings match in all small or all capital letters. A name such as "a.Csv" is no table here,
    // and ReadSetUp then takes the location for a folder of files.
    for (const char* end : {".tab", ".TAB", ".tsv", ".TSV", ".csv", ".CSV"})
        if (EndsWith(location, end)) return true;
    return false;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// What was logged before the run had logs of its own (the numeric and matrix input among it),
// appended to the run's logs after their header.
void CarryEarlyLogs(const std::string& earlyFolder) {
    if (earlyFolder.empty()) return;
    const std::pair<std::string, std::string> logs[] = {{RunLogFileIn(earlyFolder), RunLogFile()},
                                                        {ErrorLogFileIn(earlyFolder), ErrorLogFile()}};
    for (const auto& [from, to] : logs) {
        std::ifstream in(from, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty early log adds nothing. When source and target are the same file, copying would
        // double its text.
        if (text.empty() || to.empty() || from == to) continue;
        std::ofstream(to, std::ios::binary | std::ios::app) << text;
    }
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
// Stops at one character so that the root "/" survives; "/a//" becomes "/a".
std::string WithoutSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
// A path that ends in a slash has an empty filename(), so the slashes come off first: "/runs/a/"
// gives "a".
std::string LastName(const std::string& path) { return fs::path(WithoutSeparator(path)).filename().string(); }
std::string Join(const std::string& folder, const std::string& name) {
    // An empty name gives the folder as it is, without a slash at its end. OpenSavedRun counts on
    // this when it clears a database name.
    return name.empty() ? folder : (fs::path(folder) / name).string();
}
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The length counts both ends: in "  ab " the first kept position is 2 and the last 3, so 3 -
    // 2 + 1 = 2 characters are taken.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The file name without its extension (the text from the last "." on).
std::string WithoutExtension(const std::string& name) {
    // Only the last dot counts: "s1.a.xy" gives "s1.a".
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsArchiveName(const std::string& name) {
    return EndsWith(name, ".ptrovarchive") || EndsWith(name, ".PTROVARCHIVE");
}

// Halves go away from zero, so 0.5 becomes 1 and -0.5 becomes -1.
std::int16_t Rounded(float value) { return static_cast<std::int16_t>(std::lround(value)); }

// Control-file runs ask nobody: every question is logged and takes its default answer until
// the run ends, then the program's own prompter is back.
class UnattendedScope {
public:
    explicit UnattendedScope(bool active) {
        if (active) previous_ = SetPrompter(std::make_shared<UnattendedPrompter>(LogUnattendedQuestion));
        active_ = active;
    }
    // A scope that was not active took no prompter, so it holds a null pointer that must not be
    // put in place.
    ~UnattendedScope() {
        if (active_) SetPrompter(previous_);
    }
    // A copy would put the earlier prompter back a second time, at the end of its own life.
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;

private:
    bool active_ = false;
    std::shared_ptr<Prompter> previous_;
};

// Raises the flag for its own lifetime. It comes down on every way out, exceptions included, as a
// flag left up would make ZTrunMultipleData refuse all later starts.
class RunningScope {
public:
    explicit RunningScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningScope() { flag_ = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& flag_;
};

// Users count data sets from 1, the arrays from 0: index 1 with type "DSC" gives "2 (DSC)".
std::string SetName(const RunDescription& run, std::size_t k) {
    return std::to_string(k + 1) + " (" + run.dataTypeName[k] + ")";
}

// The files left out of a set, one a line; a long list ends with how many more there are.
std::string LeftOutLines(const std::vector<LeftOutFile>& files) {
    // Keeps a message box readable: of 25 files, 20 are named and the last line says "and 5 more."
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t k = 0; k < files.size() && k < kShown; ++k)
        text += "\t" + files[k].name + " " + files[k].reason + "\r\n";
    if (files.size() > kShown) text += "\tand " + std::to_string(files.size() - kShown) + " more.\r\n";
    return text;
}

// The end of a sentence, used after a comma, hence its small first letter.
const std::string kSameSamples = "give every data set the same samples in the same order, and run again.";

// A file that cannot be opened gives an empty text, which FailureEnd takes as nothing logged.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string MakeRunOutputFolder() { return MakePrivateFolder("ptrov_").string(); }

// Apart from the main window link, which itself consists of references, the arguments are kept by
// reference, so their owners must outlive the driver.
RunDriver::RunDriver(RunDriverHost& host, MainWindowLink main, RunDriverValues& values, RunDescription& run,
                     RunValues& runValues, const Clock& clock)
    : host_(host), main_(main), values_(values), run_(run), runValues_(runValues), clock_(clock) {}

// Built afresh where a stage needs it. It holds references, so what a stage changes through it is
// changed in the driver's own run description and values.
RunContext RunDriver::Context() { return RunContext{host_.Window(), main_, clock_, run_, runValues_}; }

// Makes one run, whether new or started again, and turns an exception into the failure end. The
// argument is passed by reference because ViewSavedResults writes the chosen archive's path into
// it.
RunEnd RunDriver::ZTrunMultipleData(std::string& arg) {
    // The stages yield to the windows; a second start from there only shows the run.
    if (running_) {
        host_.BringWindowForward();
        return RunEnd::None;
    }
    RunningScope running(running_);
    // Decided before Run sets haveControlFile, so the test for a new run looks at the argument
    // itself. A re-run keeps the answer of the run it repeats, whatever the argument says.
    UnattendedScope unattended(values_.rerunRequested ? values_.haveControlFile : arg == "Control");
    try {
        const RunEnd end = Run(arg);
        runValues_.controlFileRun = false;
        return end;
    } catch (const std::exception& e) {
        BothLogs(std::string("Unexpected error in the run: ") + e.what());
    } catch (...) {
        BothLogs("Unexpected error in the run.");
    }
    runValues_.controlFileRun = false;
    // Still inside the unattended scope, so a control-file run does not wait at the message of its
    // own failure.
    return FailureEnd();
}

// Has two ways in. A new run is set up by its mode, prepared, loaded and compared; a re-run finds
// its description filled and goes straight to match-all. A saved run or archive takes a third
// course: Flow::ToResults skips the calculation and goes to ShowResults.
RunEnd RunDriver::Run(std::string& arg) {
    earlyErrors_.clear();
    endKind_ = RunEnd::None;
    Flow flow = Flow::Continue;
    if (!values_.rerunRequested) {
        // 2. A new run: its own description, and no earlier run's logs for what it writes first.
        values_.haveControlFile = arg == "Control";
        runValues_.controlFileRun = values_.haveControlFile;
        ClearRunDescription(run_);
        refusedSets_.clear();
        values_.folderMadeByProgram = false;
        earlyLogFolder_ = MakePrivateFolder("ptrov_").string();
        // Without a private folder the targets are emptied, so the lines do not end up in the logs
        // of the run before.
        SetRunLogFile(earlyLogFolder_.empty() ? "" : RunLogFileIn(earlyLogFolder_));
        SetErrorLogFile(earlyLogFolder_.empty() ? "" : ErrorLogFileIn(earlyLogFolder_));

        // The branch follows the mode as it was at the start; viewing an archive changes
        // main_.mode on the way.
        const std::string mode = main_.mode;
        bool numbered = false;
        if (mode == "ViewResults") {
            flow = ViewSavedResults(arg);
        } else if (mode == "ViewArchive") {
            flow = ViewArchive(arg);
        } else if (mode == "Auto_qTROV") {
            flow = SetUpQualityControl();
        } else {
            flow = SetUpFromDialog(numbered);
        }
        // Comes before the early logs are dropped, because FailureEnd reads its message from them.
        if (flow == Flow::Failure) return FailureEnd();
        // For Flow::ToResults the targets stay, since OpenSavedRun has just pointed them at the
        // saved run's folder. For Flow::End nothing replaced them, so they are emptied. With
        // Flow::Continue the early logs live on until Prepare has carried them over.
        if (flow != Flow::Continue) DropEarlyLogs(flow == Flow::End);
        if (flow == Flow::End) return endKind_;
        if (flow == Flow::Continue) {
            if (!MakeOutputFolder()) return FailureEnd();
            flow = Prepare(numbered);
            if (flow == Flow::Failure) return FailureEnd();
            // A question about a table was closed without OK. The user ended the run knowingly, so
            // no error is shown.
            if (flow == Flow::End) {
                DropEarlyLogs(true);
                host_.SetWindowState(RunDriverHost::WindowState::Unloaded);
                return endKind_;
            }
            flow = LoadAndCompare();
            if (flow == Flow::Failure) return FailureEnd();
        }
    } else {
        runValues_.controlFileRun = values_.haveControlFile;
        // A re-run's matching range comes back from its description.
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& sub = run_.processingOptions[i].mask[3];
            // ReadSetUp puts the sub-region into this fourth mask row because the set-up table is
            // not part of the description. Here it goes back to the table, which the match-all
            // stage reads.
            if (sub[0] == 1.0f) SetupTables().DatasetMatchRange[i] = RangeSetting{sub[0], sub[1], sub[2]};
        }
        SetRunLogFile(RunLogFileIn(run_.outputFolder));
        SetErrorLogFile(ErrorLogFileIn(run_.outputFolder));
        // A re-run does not pass SetUpFromDialog, where a new run has this check, and the settings
        // it depends on may have changed since.
        if (const std::string refused = ComparisonTestsRefusal(); !refused.empty()) {
            BothLogs(refused);
            return FailureEnd();
        }
    }
    if (flow == Flow::Continue) {
        if (MatchAllAndCluster() == Flow::Failure) return FailureEnd();
    }
    return ShowResults();
}

// Deletes the private log folder and forgets it, so a second call does nothing. The targets are to
// be reset when the run stops without logs of its own; otherwise they already name other files and
// must stay.
void RunDriver::DropEarlyLogs(bool resetTargets) {
    if (earlyLogFolder_.empty()) return;
    std::error_code ec;
    fs::remove_all(earlyLogFolder_, ec);
    earlyLogFolder_.clear();
    if (resetTargets) {
        SetRunLogFile("");
        SetErrorLogFile("");
    }
}

// 5. One data set of powder patterns with a folder of reference files, from qRunOptions.
RunDriver::Flow RunDriver::SetUpQualityControl() {
    const Settings& s = Prefs();
    // The last data folder wins over the one from the options.
    const std::string preset = !s.ZTlastDataDirectory.empty() ? s.ZTlastDataDirectory : host_.OptionsDataFolder();
    const QualityControlChoice choice = host_.ShowQualityControlOptions(preset);
    if (choice.doneCancel) return Flow::End;
    run_.numDataSets = 1;
    run_.dataLocation[0] = WithSeparator(choice.dataLocation);
    // A text that begins with "<", such as "<None>", is a placeholder and no path.
    if (StartsWith(choice.knownLocation, "<")) {
        MsgBox("Sorry, you must select a folder of reference files to use this option.");
        // Ends quietly: endKind_ is still None, and the message has told the user why.
        return Flow::End;
    }
    run_.referenceDatabase[0] = WithSeparator(choice.knownLocation);
    run_.knownLocation[0] = run_.referenceDatabase[0];
    run_.sourceKind[0] = "FILES";
    run_.knownKind[0] = "FILES";
    run_.useKnownPhases[0] = 1;
    run_.dataSetUsed[0] = 1;
    run_.dataTypeName[0] = "Powder XRD";
    ProcessingOptions& o = run_.processingOptions[0];
    o.shiftCorrection = s.ZTuseOffsetsLinear;
    o.smooth = s.ZTdoSmooth;
    o.amorphousCheck = s.MTdefaultProcessing_amorphcheck_PXRD;
    o.spikeRemoval = s.ZTremoveRamanSpikes ? 1 : 0;
    o.backgroundSubtraction = s.ZTdoBGsub;
    o.strictBackground = s.ZTdoStrictBG;
    o.normaliseMaximum = 1.0f;
    o.normalise = 1;
    o.peakThreshold = s.ZTpeakThresh;
    o.smoothingLevel = s.ZTsmoothingFactor;
    o.derivative = 0;
    // Its references join the main calculation by its mode (KnownsInMainCalculation): the
    // setting stays the user's for the runs after it.
    for (std::size_t i = 1; i < 4; ++i) {
        // With both kinds set to "FILES" and use switched off, LoadAndCompare passes these sets
        // by; another kind would make it log a location for them.
        run_.dataSetUsed[i] = 0;
        run_.sourceKind[i] = "FILES";
        run_.knownKind[i] = "FILES";
        run_.useKnownPhases[i] = 0;
    }
    return Flow::Continue;
}

// 6 and 7. The set-up dialog, shown or filled from the control file and accepted unseen.
RunDriver::Flow RunDriver::SetUpFromDialog(bool& numbered) {
    setupMultipleData dialog;
    // Comes before the control file is read, as the reader checks types against the lists of a
    // loaded dialog.
    dialog.Load();
    std::error_code ec;
    controlOutputFolder_.clear();
    // A control-file run whose file is missing does not fail here; it goes on to the set-up dialog
    // like a run by hand.
    controlFilePresent_ = values_.haveControlFile && !values_.controlFilePath.empty() &&
                          fs::is_regular_file(values_.controlFilePath, ec);
    if (controlFilePresent_) {
        const RunControlResult read = ReadRunControlFile(values_.controlFilePath, dialog, runValues_);
        if (!read.ok) return Flow::Failure;
        controlOutputFolder_ = read.outputFolder.value_or("");
        // A folder given with the run overrides the one in the file, and the run log says so,
        // since someone reading the control file would look for the results elsewhere.
        if (!values_.outputFolderGiven.empty()) {
            RunLog("The run writes into " + values_.outputFolderGiven + ", the output folder given with it, not " +
                   (controlOutputFolder_.empty() ? std::string("into a fresh folder")
                                                 : "into " + controlOutputFolder_) +
                   " as the control file " + values_.controlFilePath + " says.");
            controlOutputFolder_ = values_.outputFolderGiven;
        }
        host_.HideMainWindow();
    } else {
        host_.ShowSetupDialog(dialog);
    }
    numbered = dialog.haveMultipleSameDatasets;
    // Holds for the hidden dialog as well as for the shown one, so it is asked after both
    // branches.
    if (dialog.doneCancel) {
        host_.SetWindowState(RunDriverHost::WindowState::Unloaded);
        return Flow::End;
    }
    if (!values_.haveControlFile) host_.CloseWelcomeWindow();
    // The dialog is a local, so whatever later stages need must be in the run description, the
    // settings or the set-up tables by the end of this function.
    ReadSetUp(dialog, numbered);
    if (controlFilePresent_) {
        // Without a control file the output folder is a fresh one, so it cannot be a data folder.
        if (const std::string refused = OutputFolderHoldsData(); !refused.empty()) {
            BothLogs(refused);
            return Flow::Failure;
        }
    }
    if (const std::string refused = ComparisonTestsRefusal(); !refused.empty()) {
        BothLogs(refused);
        return Flow::Failure;
    }
    return Flow::Continue;
}

// Asks for each set in use that holds patterns whether its comparison settings can work, and
// returns the first fault as a message, or an empty text. Tables and matrices are passed over, as
// the match-all stage skips them too.
std::string RunDriver::ComparisonTestsRefusal() const {
    for (std::size_t k = 0; k < 4; ++k) {
        if (run_.dataSetUsed[k] != 1 || (run_.sourceKind[k] != "FILES" && run_.sourceKind[k] != "DATABASE")) continue;
        const std::string& type = run_.dataTypeName[k];
        const std::string fault = ComparisonTestsFault(ComparisonTestsFor(type, Prefs()), type,
                                                       run_.processingOptions[k].shiftCorrection != 0);
        if (!fault.empty()) return "Sorry, the patterns of data set " + SetName(run_, k) + " cannot be compared: " + fault;
    }
    return {};
}

std::string RunDriver::OutputFolderHoldsData() const {
    // MakeOutputFolder does not use a name this short but makes a fresh folder, so there is no
    // clash to look for.
    if (controlOutputFolder_.size() < 4) return {};
    // Brings paths to one form so that equal folders compare equal: links and ".." are resolved,
    // even where the end of the path does not exist yet, and closing slashes go. Without links,
    // "/d/out/" and "/d/x/../out" both become "/d/out". A path that cannot be resolved comes back
    // empty and counts as no clash.
    const auto canonical = [](const fs::path& path) {
        std::error_code ec;
        fs::path folder = fs::weakly_canonical(path, ec);
        if (ec) return fs::path();
        std::string text = folder.string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return fs::path(text);
    };
    const fs::path output = canonical(WithoutSeparator(controlOutputFolder_));
    if (output.empty()) return {};
    for (std::size_t k = 0; k < 4; ++k) {
        if (run_.dataSetUsed[k] != 1) continue;
        std::vector<std::pair<std::string, std::string>> places = {{run_.dataLocation[k], "data"}};
        if (run_.useKnownPhases[k] == 1) places.emplace_back(run_.knownLocation[k], "known phases");
        for (const auto& [place, what] : places) {
            if (place.empty()) continue;
            std::error_code ec;
            const fs::path given(place);
            // A database or table is a file, so the folder it lies in is compared.
            const fs::path folder = canonical(fs::is_directory(given, ec) ? given : given.parent_path());
            // The same folder alone is refused. An output folder inside the data folder passes,
            // since the pattern files are read from the folder itself.
            if (folder.empty() || folder != output) continue;
            return "Sorry, the run's output folder " + output.string() + " is the folder of the " + what +
                   " of data set " + SetName(run_, k) + " (" + place + "): the run would write its files among "
                   "them, and a later run of the folder would find them there.\r\nName another output folder (in "
                   "the control file " + values_.controlFilePath + ", the line after the data sets), and run again.";
        }
    }
    return {};
}

// Copies the dialog's controls and the set-up tables into the run description, for the unused sets
// as well, and derives from each location's ending how the set will be read. It depends on a
// description that was cleared before, because several options are set here but not reset.
void RunDriver::ReadSetUp(const setupMultipleData& dialog, bool numbered) {
    Settings& s = Prefs();
    DatasetSetupTables& tables = SetupTables();
    runValues_.saltScreen = dialog.chkSaltScreen.Check() == 1;
    run_.numDataSets = 0;
    for (int i = 0; i < kSetupDatasets; ++i) {
        const auto k = static_cast<std::size_t>(i);
        run_.dataSetUsed[k] = dialog.Combo1(i).ListIndex() == kDataTypeNone ? 0 : 1;
        run_.dataTypeName[k] = dialog.TypeText(i);
        // The number becomes part of the type name, as in "Raman (Data set 2)". This is why the
        // tests on the type further down compare its beginning and not the whole name.
        if (numbered) run_.dataTypeName[k] += " (Data set " + std::to_string(i + 1) + ")";
        run_.useKnownPhases[k] = dialog.chkUseKnown(i).Check() == 1 ? 1 : 0;
        s.ZTincludeKnownsInMainCalculation = dialog.chkIncludeKnowns.Check() == 1 ? 1 : 0;
        run_.referenceDatabase[k] = dialog.lblKnownLocation(i).Caption();
        run_.knownLocation[k] = run_.referenceDatabase[k];
        run_.dataLocation[k] = dialog.lblDataLocation(i).Caption();
        // The cluster stage reads a set's weight from row 0.
        run_.dataSetWeight[0][k] = static_cast<float>(ParseLeadingNumber(dialog.txtDatasetWeight(i).Text()));

        ProcessingOptions& o = run_.processingOptions[k];
        o.shiftCorrection = static_cast<std::int16_t>(dialog.chkShiftDataset(i).Check());
        o.smooth = static_cast<std::int16_t>(dialog.chkSmoothDataset(i).Check());
        o.amorphousCheck = static_cast<std::int16_t>(dialog.chkAmorphDataset(i).Check());
        o.spikeRemoval = static_cast<std::int16_t>(dialog.chkCosmicRaysDatasets(i).Check());
        o.maskRegions = static_cast<std::int16_t>(dialog.chkMaskRegionsDatasets(i).Check());
        const bool subRegion = dialog.chkSubRegionMasking(i).Check() == 1;
        // With masking off, the rows keep what the cleared description holds, even if the table
        // has ranges.
        if (o.maskRegions == 1) {
            for (std::size_t r = 0; r < 3; ++r) {
                const RangeSetting& m = tables.DatasetMaskRanges[k][r];
                o.mask[r][0] = m.flag;
                o.mask[r][1] = m.start;
                o.mask[r][2] = m.end;
            }
        }
        // The sub-region rides in the spare fourth row, so that the saved run keeps it.
        if (subRegion) {
            const RangeSetting& m = tables.DatasetMatchRange[k];
            // Run takes this row back when the run is started again, provided its flag is 1.
            o.mask[3][0] = m.flag;
            o.mask[3][1] = m.start;
            o.mask[3][2] = m.end;
        } else {
            // The match-all stage reads the table: a set without sub-region matches everywhere.
            tables.DatasetMatchRange[k].flag = -1.0f;
        }
        const DatasetTransformSetting& t = tables.DatasetTransform[k];
        o.derivative = Rounded(t.derivative);
        o.derivativeOrder = Rounded(t.order);
        o.fourier = Rounded(t.fourier);
        if (dialog.chkbgsubDataset(i).Check() == 1) {
            // Raman patterns have a background option of their own, so one tick in the dialog sets
            // one of two fields.
            if (StartsWith(run_.dataTypeName[k], "Raman"))
                o.ramanBackground = 1;
            else
                o.backgroundSubtraction = 1;
        }
        if (run_.dataSetUsed[k] == 1) ++run_.numDataSets;

        const std::string& data = run_.dataLocation[k];
        // The ending decides how the set is read: "a.par" is a database, "a.txt" a matrix, "a.dat"
        // or "a.csv" a table. Whatever is left is taken as a folder of pattern files, and so is a
        // mixed-case ending such as "a.Par".
        if (EndsWith(data, ".par") || EndsWith(data, ".PAR"))
            run_.sourceKind[k] = "DATABASE";
        else if (EndsWith(data, ".txt") || EndsWith(data, ".TXT"))
            run_.sourceKind[k] = "MATRIX";
        else if (EndsWith(data, ".dat") || EndsWith(data, ".DAT") || TableFileName(data))
            run_.sourceKind[k] = "NUMERIC";
        else
            run_.sourceKind[k] = "FILES";
        const std::string& known = run_.referenceDatabase[k];
        run_.knownKind[k] = EndsWith(known, ".par") || EndsWith(known, ".PAR") ? "DATABASE" : "FILES";

        o.normaliseMaximum = 1.0f;
        o.normalise = 1;
        o.peakThreshold = s.ZTpeakThresh;
        const std::string& type = run_.dataTypeName[k];
        // A numbered type such as "Powder XRD (Data set 1)" must find its level too, hence the
        // test on the beginning.
        if (StartsWith(type, "Powder"))
            o.smoothingLevel = s.ZTsmoothingFactor;
        else if (StartsWith(type, "Raman"))
            o.smoothingLevel = s.MTdefaultProcessing_smoothfactor_Raman;
        else if (StartsWith(type, "DSC"))
            o.smoothingLevel = s.MTdefaultProcessing_smoothfactor_DSC;
        else
            o.smoothingLevel = s.MTdefaultProcessing_smoothfactor_Other;
    }
}

// 8. The control file's folder (kept as it is), else a fresh one of our own.
bool RunDriver::MakeOutputFolder() {
    std::error_code ec;
    // The dialog path and the quality-control path leave controlFilePresent_ or haveControlFile
    // false and so get a fresh folder.
    if (controlFilePresent_ && values_.haveControlFile && controlOutputFolder_.size() >= 4) {
        const std::string folder = WithoutSeparator(controlOutputFolder_);
        fs::create_directories(folder, ec);
        // create_directories returns false for a folder that already exists, so the folder itself
        // is asked for instead of the return value.
        if (!fs::is_directory(folder, ec)) {
            BothLogs("A major problem occurred when trying to create the output folders in " + folder);
            return false;
        }
        run_.outputFolder = folder;
        values_.folderMadeByProgram = false;
    } else {
        run_.outputFolder = MakeRunOutputFolder();
        if (run_.outputFolder.empty()) {
            BothLogs("A major problem occurred when trying to create the output folders in " +
                     fs::temp_directory_path(ec).string());
            return false;
        }
        // Goes on to the results window, which is told whether the folder was made by the program
        // or named by the user.
        values_.folderMadeByProgram = true;
    }
    return true;
}

// 9 to 17: folders, databases, log header, counting and the checks between the data sets.
RunDriver::Flow RunDriver::Prepare(bool numbered) {
    // Sets up everything the loading relies on. The order matters: tables are read before the
    // databases are created, the log header is written before the early logs are added behind it,
    // and the counts are known before names are compared.
    RunContext ctx = Context();
    runValues_.fileListSortColumn = 1;
    ctx.window.Yield();
    Settings& s = Prefs();
    s.MTlastRunNumberDatasets = run_.numDataSets;
    SavePreferences();

    populateDatatypeLabels(ctx, numbered);
    if (createCombinationFolders(ctx) != 0) return Flow::Failure;
    ForgetTableReadings();
    // Reading a table can switch its set off, so the state before is kept for RefusedSets to
    // compare with.
    const std::array<std::int16_t, 4> usedBefore = run_.dataSetUsed;
    for (std::int16_t i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (run_.dataSetUsed[k] == 1 && (run_.sourceKind[k] == "NUMERIC" || run_.sourceKind[k] == "MATRIX") &&
            !setupNumericDataset(run_, i, values_.haveControlFile, ControlFormFor(ctx.main.ZT_DataType, false)))
            return Flow::End;  // its question was closed without OK: no run
    }
    // Asked here, before the counting, because CountData switches off empty folders, which would
    // then look like refused tables.
    const std::string refused = RefusedSets(usedBefore);
    if (createDatabases(ctx) != 0) return Flow::Failure;
    if (writeRunLogHeader(ctx) != 0) return Flow::Failure;
    // The run has its own logs now; what was logged before goes into them.
    CarryEarlyLogs(earlyLogFolder_);
    // The early logs have been copied by now, so their folder can go. The targets stay, as they
    // name the run's own logs.
    DropEarlyLogs(false);

    // Indexed by data set number, so sets that are not folders leave their entry empty.
    std::vector<std::vector<std::string>> lists(4);
    const Flow counted = CountData(lists);
    if (counted != Flow::Continue) return counted;
    // Uses samplesPerSet and the file lists, both filled by CountData just above.
    if (run_.numDataSets > 1 && !CheckNames(lists)) return Flow::Failure;
    // The largest count is zero, so no set has a sample. A refused table is named as the cause,
    // because "no data found" would send the user looking for missing files.
    if (run_.samplesPerSet == 0) {
        // Where tables or matrices were refused, that is what stopped the run.
        const std::string text =
            refused.empty() ? "No data found in any of the specified locations. Unable to continue run."
                            : "Nothing was clustered: " + refused + ", as said above. Unable to continue run.";
        BothLogs(text);
        MsgBox(text);
        return Flow::Failure;
    }
    if (!refused.empty()) {
        // The other sets run without them: their results are no results of every set given.
        refusedSets_ = refused + ", as said above; the run went on with the other data sets without " +
                       (refused.ends_with(" were refused") ? "them" : "it");
        RunLog("Note: " + refusedSets_ + ".");
    }
    if (!values_.haveControlFile) {
        host_.SetWindowState(RunDriverHost::WindowState::Maximised);
        host_.CloseWelcomeWindow();
    } else {
        host_.HideMainWindow();
    }
    return Flow::Continue;
}

// The tables and matrices of the run that were refused (each said why as it was), named: "the table
// of data set 2 (Numeric) was refused". Empty when none was.
std::string RunDriver::RefusedSets(const std::array<std::int16_t, 4>& usedBefore) const {
    // A set counts as refused when it was in use before the tables were read and is not now.
    std::vector<std::string> refused;
    for (std::size_t k = 0; k < 4; ++k)
        if (usedBefore[k] == 1 && run_.dataSetUsed[k] != 1)
            refused.push_back(std::string(run_.sourceKind[k] == "MATRIX" ? "the correlation matrix" : "the table") +
                              " of data set " + SetName(run_, k));
    if (refused.empty()) return {};
    std::string text;
    // Joins the names as a sentence does: one stands alone, two are joined by "and", three read
    // "a, b and c".
    for (std::size_t r = 0; r < refused.size(); ++r)
        text += (r == 0 ? "" : r + 1 == refused.size() ? " and " : ", ") + refused[r];
    return text + (refused.size() == 1 ? " was" : " were") + " refused";
}

// The first set that takes part: the others are counted and paired against it (set 1 unless it
// was refused or left out).
std::size_t RunDriver::FirstSetUsed() const {
    for (std::size_t k = 0; k < 4; ++k)
        if (run_.dataSetUsed[k] == 1) return k;
    // Also the answer when no set is in use, so callers get a valid index but no proof that the
    // set takes part.
    return 0;
}

// Returns true, with the message already logged and shown, when the set holds another number of
// samples than the first set in use. The caller then has nothing to do but fail.
bool RunDriver::CountsDiffer(int i, const std::string& why) {
    const auto k = static_cast<std::size_t>(i);
    const std::size_t first = FirstSetUsed();
    if (run_.sampleCount[k] == run_.sampleCount[first]) return false;
    const std::string text = "Inconsistent amount of data files found the specified locations. \r\nDataset " +
                             std::to_string(first + 1) + " has " + std::to_string(run_.sampleCount[first]) +
                             " whereas Dataset " + std::to_string(i + 1) +
                             " has " + std::to_string(run_.sampleCount[k]) + " samples.\r\n" + why +
                             "Unable to continue run.";
    BothLogs(text);
    MsgBox(text);
    return true;
}

// Fills in the sample and reference counts, switches off folders without patterns and stops the
// run when the sets differ in size. The file lists it leaves behind are those CheckNames compares.
RunDriver::Flow RunDriver::CountData(std::vector<std::vector<std::string>>& lists) {
    std::int32_t maxCount = 0;
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (run_.dataSetUsed[k] != 1) continue;
        const std::string& kind = run_.sourceKind[k];
        if (kind == "FILES") {
            lists[k] = getKnownFileList(run_.dataLocation[k]);
            std::int32_t count = countPatternFiles(lists[k]);
            // References that join the calculation are counted as samples: 40 files with 5
            // references make 45. CheckNames takes them off again.
            if (run_.useKnownPhases[k] == 1 && KnownsInMainCalculation(main_))
                count += countFilesInFolder(run_.knownLocation[k]);
            // The field has 16 bits. A count of 40000 would turn into -25536 in the cast, so it is
            // capped at 32767.
            run_.sampleCount[k] = static_cast<std::int16_t>(std::min<std::int32_t>(count, 32767));
            maxCount = std::max(maxCount, count);
            if (count < 1) {
                // An empty folder takes its own set out of the run and lets the others go on.
                // Prepare stops the run later if no samples are left at all.
                run_.dataSetUsed[k] = 0;
                const std::string tables = TablesFolderText(run_.dataLocation[k]);
                BothLogs("No data files found for the specified location for Dataset " + std::to_string(i + 1) +
                         FolderHoldingsNote(run_.dataLocation[k]) + (tables.empty() ? "" : ". " + tables));
            }
        } else if (kind == "DATABASE") {
            DataArchive database;
            // Stays 0 when the database cannot be opened.
            std::int32_t count = 0;
            if (database.OpenFile(run_.sampleDatabase[k], false) == 0) count = database.count();
            database.CloseArchive();
            maxCount = count;
            run_.sampleCount[k] = static_cast<std::int16_t>(std::min<std::int32_t>(count, 32767));
        } else {
            // A table or matrix brings its sample count along from setupNumericDataset, so it is
            // read here and not set.
            maxCount = std::max<std::int32_t>(maxCount, run_.sampleCount[k]);
        }
        if (run_.knownKind[k] == "FILES" && run_.useKnownPhases[k] == 1) {
            const std::int32_t known = countFilesInFolder(run_.knownLocation[k]);
            run_.knownCount[k] = static_cast<std::int16_t>(std::min<std::int32_t>(known, 32767));
            // An empty reference folder costs the set its known phases, not its place in the run.
            if (known < 1) run_.useKnownPhases[k] = 0;
        }
    }
    run_.samplesPerSet = static_cast<std::int16_t>(std::min<std::int32_t>(maxCount, 32767));
    if (run_.numDataSets > 1) {
        for (int i = 0; i < 4; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Compared with the first set still in use, since set 1 may have been switched off in
            // the loop above.
            if (run_.dataSetUsed[k] == 1 && run_.sampleCount[k] != run_.sampleCount[FirstSetUsed()]) {
                CountsDiffer(i, UnreadFilesNote(lists) + TableReadingsNote(run_));
                return Flow::Failure;
            }
        }
    }
    return Flow::Continue;
}

// The count takes every pattern file of a folder, the loading only those the readers read: where
// the counts differ, the files that cannot be read are named, as they may be why.
std::string RunDriver::UnreadFilesNote(const std::vector<std::vector<std::string>>& lists) const {
    std::string text;
    for (std::size_t k = 0; k < 4; ++k) {
        if (run_.dataSetUsed[k] != 1 || run_.sourceKind[k] != "FILES") continue;
        const std::vector<LeftOutFile> unread = UnreadableDataFiles(run_.dataLocation[k], run_.dataTypeLabel[k]);
        if (unread.empty()) continue;
        const auto count = static_cast<std::int32_t>(unread.size());
        text += "Data set " + SetName(run_, k) + ": " + std::to_string(count) + " of its " +
                std::to_string(countPatternFiles(lists[k])) + " files cannot be read, so it would hold " +
                std::to_string(run_.sampleCount[k] - count) + " samples:\r\n" + LeftOutLines(unread);
    }
    if (!text.empty())
        text += std::string(kPairedBySample) + ": remove the files that cannot be read from the folder, " +
                kSameSamples + "\r\n";
    return text;
}

// 15. The same position should hold the same sample in every data set.
bool RunDriver::CheckNames(std::vector<std::vector<std::string>>& lists) {
    placesChosen_ = false;
    std::vector<int> sets;
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (run_.dataSetUsed[k] != 1 || run_.sourceKind[k] != "FILES") continue;
        std::int32_t count = run_.samplesPerSet;
        // The reference files are in the count but not in the lists: of 45 counted with 5
        // references, 40 names remain to be compared.
        if (run_.useKnownPhases[k] == 1 && KnownsInMainCalculation(main_)) count -= run_.knownCount[k];
        n = static_cast<std::size_t>(std::max(count, 0));
        // Changes the lists in place, so that "s1.xy" in one folder matches "s1.txt" in another.
        for (std::size_t j = 0; j < std::min(n, lists[k].size()); ++j) lists[k][j] = WithoutExtension(lists[k][j]);
        sets.push_back(i);
    }
    for (std::size_t a = 0; a < sets.size(); ++a) {
        for (std::size_t b = a + 1; b < sets.size(); ++b) {
            const auto& first = lists[static_cast<std::size_t>(sets[a])];
            const auto& second = lists[static_cast<std::size_t>(sets[b])];
            // Bounded by the shorter list too, so no name is read past its end.
            const std::size_t last = std::min({n, first.size(), second.size()});
            for (std::size_t j = 0; j < last; ++j) {
                if (first[j] == second[j]) continue;
                const std::string position = std::to_string(j + 1);
                const std::string text =
                    "Warning! Data file names are not consistent between datasets.\r\nFor example, dataset #" +
                    std::to_string(sets[a] + 1) + " file " + position + " - '" + first[j] +
                    "' does not match with dataset #" + std::to_string(sets[b] + 1) + " file " + position + " - '" +
                    second[j] +
                    "'.\r\nThis may make the results of the combined dataset analysis meaningless; are you sure you "
                    "wish to proceed?";
                // Logged before the question is put, so the log has the warning whatever the
                // answer.
                RunLog(text);
                if (MsgBox(text, MsgStyle::YesNo) == MsgAnswer::Yes) {
                    RunLog("User chose to ignore warning and proceed with analysis.");
                    // PairRowsWithFiles hands this on for the folder sets when it pairs samples by
                    // name.
                    placesChosen_ = true;
                    return true;
                }
                BothLogs("User chose to abort analysis.");
                return false;
            }
        }
    }
    return true;
}

// 18. References, the progress view, samples, the second count, known phases and mixtures.
RunDriver::Flow RunDriver::LoadAndCompare() {
    RunContext ctx = Context();
    auto set = [this](std::size_t k) { return SetName(run_, k); };
    for (std::int16_t i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (run_.knownKind[k] == "FILES") {
            if (run_.useKnownPhases[k] == 1 && loadDataset(ctx, i, false) != 0) {
                // Failed references are given up alone; the samples of the set are still loaded
                // and clustered.
                run_.useKnownPhases[k] = 0;
                BothLogs("Due to data problems, known phases for data set " + set(k) + " will not be used.");
            }
        } else {
            RunLog("Reference phases for data set " + set(k) + " is at " + run_.referenceDatabase[k] + "\r\n");
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (run_.sourceKind[k] == "FILES" && run_.dataSetUsed[k] == 1) {
            ctx.window.CreateProgressPatternWindow();
            // One progress window serves all sets, so the first folder set in use is enough.
            break;
        }
    }
    // Taken before loading, which can lower the counts. The messages need both figures, as in "9
    // of its 10 files were read".
    const std::array<std::int16_t, 4> counted = run_.sampleCount;
    std::array<std::vector<LeftOutFile>, 4> leftOut;
    for (std::int16_t i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (run_.sourceKind[k] == "FILES") {
            if (run_.dataSetUsed[k] == 1 && loadDataset(ctx, i, true, 0, &leftOut[k]) != 0) {
                run_.dataSetUsed[k] = 0;
                BothLogs("Due to data problems, data set " + set(k) + " will not be used.\r\n");
            }
        } else {
            RunLog("Data set " + set(k) + " is at " + run_.sampleDatabase[k] + "\r\n");
        }
    }
    if (run_.numDataSets > 1) {
        // Equal counts do not prove that samples match. If one folder of 10 loses its third file
        // and another its seventh, both hold 9, yet places 3 to 6 pair different samples. So lost
        // files are looked at before the counts.
        if (LostFilesStop(leftOut, counted)) return Flow::Failure;
        // Sets of every kind must hold as many samples as the first that takes part does, not
        // only folders of files.
        for (int i = 0; i < 4; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (k > FirstSetUsed() && run_.dataSetUsed[k] == 1 && CountsDiffer(i)) return Flow::Failure;
        }
    }
    if (TooFewPatterns(leftOut, counted)) return Flow::Failure;
    if (run_.numDataSets > 1 && !PairRowsWithFiles()) return Flow::Failure;
    // Replaces the largest count from CountData by the number of samples really loaded.
    run_.samplesPerSet = run_.sampleCount[FirstSetUsed()];
    for (std::int16_t i = 0; i < 4; ++i) RunKnownPhaseStages(ctx, i, mixtures_);
    return Flow::Continue;
}

// The sets are paired sample by sample: past a file a set lost, its samples would meet samples
// of the other sets that they do not belong to, whatever the counts. Folders that all lost the
// files of the same places keep the other samples paired; a set that kept none is left out of the
// run as a whole, as an empty folder is.
bool RunDriver::LostFilesStop(const std::array<std::vector<LeftOutFile>, 4>& leftOut,
                              const std::array<std::int16_t, 4>& counted) {
    std::string lost;
    std::optional<std::vector<std::int32_t>> places;
    // Starts true and can only turn false, so one set that differs decides it.
    bool samePlaces = true;
    for (std::size_t k = 0; k < 4; ++k) {
        if (run_.dataSetUsed[k] != 1) continue;
        std::vector<std::int32_t> setPlaces;
        for (const LeftOutFile& file : leftOut[k]) setPlaces.push_back(file.place);
        // Files lost at places {3} in both sets agree, {3} against none does not. A table or
        // database in the run also makes this false, because no places are known for it.
        samePlaces = samePlaces && run_.sourceKind[k] == "FILES" && (!places || *places == setPlaces);
        // The next set is compared with this one. Neighbours are enough, as equality carries from
        // one to the next.
        places = std::move(setPlaces);
        if (leftOut[k].empty()) continue;
        lost += "Data set " + SetName(run_, k) + ": " + std::to_string(run_.sampleCount[k]) + " of its " +
                std::to_string(counted[k]) + " files were read. Left out:\r\n" + LeftOutLines(leftOut[k]);
    }
    if (lost.empty()) return false;
    if (samePlaces) {
        RunLog("Every data set lost the files of the same places in its folder, so the samples kept stay paired.");
        return false;
    }
    lost += std::string(kPairedBySample) +
            ", so the samples of the other data sets would be paired with files they do not belong to. Remove the "
            "files left out from the folder, " + kSameSamples + "\r\nUnable to continue run.";
    BothLogs(lost);
    MsgBox(lost);
    return true;
}

// The cluster program would fail on fewer patterns, after every comparison was made, and say
// nothing of why.
bool RunDriver::TooFewPatterns(const std::array<std::vector<LeftOutFile>, 4>& leftOut,
                               const std::array<std::int16_t, 4>& counted) {
    // The minimum belongs to the cluster program for patterns, so runs with another control form
    // are not held to it.
    if (ControlFormFor(main_.ZT_DataType, false) != ControlForm::Pattern) return false;
    constexpr auto least = static_cast<std::int32_t>(kPatternClusterProgramLeastObjects);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string& kind = run_.sourceKind[k];
        if (run_.dataSetUsed[k] != 1 || (kind != "FILES" && kind != "DATABASE") || run_.sampleCount[k] >= least)
            continue;
        const std::int32_t read = run_.sampleCount[k];
        const std::string patterns = std::to_string(read) + (read == 1 ? " pattern" : " patterns");
        std::string text = "Sorry, data set " + SetName(run_, k) + " cannot be clustered: ";
        if (kind == "FILES") {
            const std::int32_t files = counted[k];
            text += patterns + (read == 1 ? " was" : " were") + " read from its " + std::to_string(files) +
                    (files == 1 ? " file" : " files") + " in " + run_.dataLocation[k] + ", and a run needs at least " +
                    std::to_string(least) + " patterns, one for each object.";
            // Files that could not be read are often the reason for the low number, so they are
            // listed with it.
            if (!leftOut[k].empty()) text += " Left out:\r\n" + LeftOutLines(leftOut[k]);
            else text += "\r\n";
            if (const std::string tables = TablesFolderText(run_.dataLocation[k]); !tables.empty())
                text += tables + "\r\n";
            text += "Give the run at least " + std::to_string(least) + " patterns that can be read, and start it again.";
        } else {
            text += "its database " + run_.dataLocation[k] + " holds " + patterns + ", and a run needs at least " +
                    std::to_string(least) + " patterns, one for each object.";
        }
        text += "\r\nUnable to continue run.";
        BothLogs(text);
        MsgBox(text);
        // The first set that is too small ends the check; the others are not mentioned.
        return true;
    }
    return false;
}

// A folder is read in its name order, which is seldom the order of a table's rows ("s10" comes
// before "s2"): sets whose samples are named say themselves which sample each is.
bool RunDriver::PairRowsWithFiles() {
    std::vector<PairedSet> sets;
    // Unused sets are skipped, so positions and set numbers part: with sets 1 and 3 in use this
    // holds 0 and 2. The three lists grow together, and one position means the same set in all of
    // them.
    std::vector<std::size_t> setOf;
    std::vector<DataMatrixRows> matrices;
    for (std::size_t k = 0; k < 4; ++k) {
        if (run_.dataSetUsed[k] != 1) continue;
        const std::string& kind = run_.sourceKind[k];
        // A correlation matrix keeps these starting values: it has no names and is not reordered.
        PairedSet set{"data set " + SetName(run_, k), "object", {}, false, false};
        DataMatrixRows rows;
        if (kind == "FILES" || kind == "DATABASE") {
            set.entry = kind == "FILES" ? "file" : "record";
            set.fileNames = true;
            set.placesChosen = kind == "FILES" && placesChosen_;
            DataArchive samples;
            // Records are numbered from 1 to count(), not from 0. A database that does not open
            // leaves the set without names.
            if (samples.OpenFile(run_.sampleDatabase[k], false) == 0)
                for (std::int32_t i = 1; i <= samples.count(); ++i) set.names.push_back(samples.itemName(i));
            samples.CloseArchive();
        } else if (kind == "NUMERIC") {
            set.entry = "row";
            // A negative count would become a huge number as size_t, so it is raised to 0 first.
            const auto count = static_cast<std::size_t>(std::max<std::int16_t>(run_.sampleCount[k], 0));
            set.reorderable = count > 0 && ReadDataMatrixRows(run_.sampleDatabase[k], count, rows);
            if (set.reorderable) set.names = rows.names;
        }
        sets.push_back(std::move(set));
        setOf.push_back(k);
        matrices.push_back(std::move(rows));
    }
    // With a single set there is nothing to pair.
    if (sets.size() < 2) return true;
    const SetsPairing pairing = PairSets(sets);
    if (pairing.stop) {
        BothLogs(pairing.text);
        MsgBox(pairing.text);
        return false;
    }
    for (const auto& [s, rowOf] : pairing.reorder) {
        // The position in the pairing is turned into the data set number through setOf.
        const std::string matrix = run_.sampleDatabase[setOf[s]];
        // The matrix is rewritten under its own name from the rows read above, so the stages that
        // follow need not know of the new order.
        if (!WriteDataMatrixInOrder(matrix, matrices[s], rowOf)) {
            BothLogs("Sorry, the rows of " + sets[s].title + " name the samples of another data set, but " + matrix +
                     " cannot be written with its rows in their order.\r\nUnable to continue run.");
            return false;
        }
    }
    // Written after the loop, so the log does not tell of a new order when a table could not be
    // rewritten.
    for (const std::string& line : pairing.log) RunLog(line);
    return true;
}

// 19 and 20: match-all (where a re-run starts), clustering, the saved run and its archive.
RunDriver::Flow RunDriver::MatchAllAndCluster() {
    RunContext ctx = Context();
    // Taken back at the start, so the next call is a new run even if this one fails.
    values_.rerunRequested = false;
    for (std::int16_t i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if ((run_.sourceKind[k] != "FILES" && run_.sourceKind[k] != "DATABASE") || run_.dataSetUsed[k] != 1) continue;
        if (matchAllPatterns(ctx, i) != 0) {
            // A set that cannot be matched drops out and the others are still clustered.
            run_.dataSetUsed[k] = 0;
            BothLogs("Problems occurred when try to match data for set " + std::to_string(i + 1) + " (" +
                     run_.dataTypeName[k] + ").\r\n");
        }
    }
    if (runClusterAnalysis(ctx) != 0) return Flow::Failure;
    ctx.window.SetStatus("Preparing results screen. Please wait...");
    readDataCombinations(run_);
    // Written after clustering has succeeded and before the archiving, which packs the whole
    // output folder and so takes this file along.
    SaveRunDescription(run_, Join(run_.outputFolder, "results.ptrov"));
    if (main_.mode == "Auto_qTROV") {
        // The file is empty, as its presence says enough: ViewArchive looks for one with this
        // ending and then opens the archive as a quality-control run.
        std::ofstream flag(Join(run_.outputFolder, "flag.qtrov"), std::ios::binary | std::ios::trunc);
    }
    archiveRunResults(ctx);
    return Flow::Continue;
}

// 21 to 23.
RunEnd RunDriver::ShowResults() {
    if (main_.mode == "Auto_qTROV") {
        DataArchive database;
        // A quality-control run has one data set, at index 0.
        if (database.OpenFile(run_.sampleDatabase[0], true) != 0) return FailureEnd();
        host_.SetWindowState(RunDriverHost::WindowState::Hidden);
        host_.OpenQualityControlWindow(database, run_.outputFolder, run_.dataLocation[0]);
        return RunEnd::QualityControl;
    }
    if (values_.haveControlFile) {
        host_.SetWindowState(RunDriverHost::WindowState::Normal);
        host_.RemoveTrayIcon();
        // Looked at within a control-file run only, so a value left from an earlier one cannot end
        // the program after a run by hand.
        if (runValues_.exitAfterRun) {
            host_.EndProgram();
            return RunEnd::ProgramEnd;
        }
    }
    host_.SetWindowState(RunDriverHost::WindowState::Hidden);
    host_.OpenResultsWindow(run_, values_.folderMadeByProgram);
    return RunEnd::Results;
}

// 24. Everything written so far stays; the error log says why.
RunEnd RunDriver::FailureEnd() {
    host_.SetWindowState(RunDriverHost::WindowState::Hidden);
    if (!earlyLogFolder_.empty()) {
        // Refused before the run had a folder: what was written goes out in one message.
        earlyErrors_ = ReadWholeFile(ErrorLogFileIn(earlyLogFolder_));
        // Some reasons reach the run log alone, so it is the second choice, and a general sentence
        // is the last.
        if (earlyErrors_.empty()) earlyErrors_ = ReadWholeFile(RunLogFileIn(earlyLogFolder_));
        std::error_code ec;
        fs::remove_all(earlyLogFolder_, ec);
        earlyLogFolder_.clear();
        SetRunLogFile("");
        SetErrorLogFile("");
        MsgBox(earlyErrors_.empty() ? std::string("The run could not start.") : earlyErrors_);
    } else {
        RunContext ctx = Context();
        showErrorLog(ctx);
    }
    host_.SetWindowState(RunDriverHost::WindowState::Unloaded);
    return RunEnd::Failure;
}

// Part A: a saved run's "results.ptrov" (or an archive chosen in its place).
RunDriver::Flow RunDriver::ViewSavedResults(std::string& arg) {
    FileDialogRequest request;
    request.filter = "Saved Results Files (results.ptrov, *.ptrovarchive)|results.ptrov;*.ptrovarchive";
    request.filterIndex = 1;
    request.fileMustExist = true;
    request.pathMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return Flow::End;
    const std::string name = chosen.files.front();
    // Tests the very end of the name, so ".ptrovarchive" does not match here and falls to the next
    // test.
    if (EndsWith(name, ".ptrov")) {
        if (!ReadRunDescription(run_, name)) return Flow::End;
        OpenSavedRun(name);
        return Flow::ToResults;
    }
    if (EndsWith(name, ".ptrovarchive") || EndsWith(name, ".ptrovARCHIVE")) {
        // With the path in the argument, ViewArchive opens it without asking again.
        arg = name;
        return ViewArchive(arg);
    }
    return Flow::End;
}

// A.2 to A.4: every folder and database of the saved run lies where the file is now.
void RunDriver::OpenSavedRun(const std::string& file) {
    values_.resultsDisplayMode = "AUTO_DISPLAY";
    // Kept before it is overwritten, since the loops below recognise the output folder by its old
    // name.
    const std::string oldOutput = run_.outputFolder;
    const std::string folder = WithoutSeparator(fs::path(file).parent_path().string());
    run_.outputFolder = folder;
    SetRunLogFile(RunLogFileIn(folder));
    SetErrorLogFile(ErrorLogFileIn(folder));
    const std::string oldOutputName = LastName(oldOutput);
    for (std::size_t k = 0; k < run_.combinationFolder.size(); ++k) {
        const std::string name = LastName(run_.combinationFolder[k]);
        // These entries stand for the output folder itself. With "/old/run" opened from "/new",
        // "/old/run" becomes "/new", while "/old/run/c1" in a run of several sets becomes
        // "/new/c1".
        const bool isOutput = (run_.numDataSets <= 1 && k < 4) || name.empty() || EndsWith(name, ".tmp") ||
                              name == oldOutputName;
        run_.combinationFolder[k] = isOutput ? folder : Join(folder, name);
    }
    for (std::size_t i = 0; i < run_.sampleDatabase.size(); ++i) {
        std::string name = LastName(run_.sampleDatabase[i]);
        // A name that is really a folder's is no database file, so it is cleared and Join gives
        // the bare folder. The combination folders must be converted by now, as they are compared
        // here and used below.
        if (EndsWith(name, ".tmp") || name == oldOutputName || name == LastName(run_.combinationFolder[i])) name.clear();
        run_.sampleDatabase[i] = Join(run_.numDataSets > 1 ? run_.combinationFolder[i] : folder, name);
    }
    values_.folderMadeByProgram = false;
}

// An archive that shows nothing leaves neither its unpack folder nor a program without a window.
RunDriver::Flow RunDriver::EndArchiveView(const std::string& unpackFolder) {
    if (!unpackFolder.empty()) RemoveTempFolder(unpackFolder);
    host_.SetWindowState(RunDriverHost::WindowState::Unloaded);
    host_.ShowMainWindow();
    return Flow::End;
}

// Part B: a results archive unpacked into a folder of our own.
RunDriver::Flow RunDriver::ViewArchive(std::string& arg) {
    std::string archive;
    // An argument that is neither empty nor an archive name opens no dialog; the path stays empty
    // and the view ends further down.
    if (!arg.empty() && IsArchiveName(Trim(arg))) {
        archive = Trim(arg);
    } else if (arg.empty()) {
        FileDialogRequest request;
        request.filter = "Archived Results File (*.ptrovarchive)|*.ptrovarchive|";
        request.filterIndex = 1;
        request.fileMustExist = true;
        request.pathMustExist = true;
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (chosen.accepted && !chosen.files.empty()) archive = chosen.files.front();
    }
    main_.mode = "ViewArchive";
    if (!IsArchiveName(archive)) {
        host_.SetWindowState(RunDriverHost::WindowState::Unloaded);
        return Flow::End;
    }
    values_.resultsDisplayMode = "AUTO_DISPLAY";
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) {
        MsgBox("Sorry, the file " + archive + " cannot be opened.\r\nPlease check it exists, or try opening it manually.");
        return EndArchiveView({});
    }
    const std::string folder = MakeUnpackFolder();
    if (folder.empty()) {
        MsgBox("Sorry, the file " + archive + " cannot be opened.\r\nPlease check it exists, or try opening it manually.");
        return EndArchiveView({});
    }
    // No result is looked at here. Whether the unpacking worked shows in the search for files
    // below.
    UnzipArchive(archive, folder);
    // What the user saves from its windows goes beside the archive, not into the unpack folder.
    NoteUnpackedArchive(folder, archive);
    const std::string description = FindFilesInTree(folder, "ptrov");
    if (!description.empty()) {
        if (!ReadRunDescription(run_, description, folder)) return EndArchiveView(folder);
        // The flag file was written by MatchAllAndCluster. The mode makes ShowResults open the
        // quality-control window.
        if (!FindFilesInTree(folder, "qtrov").empty()) main_.mode = "Auto_qTROV";
        OpenSavedRun(description);
        // Must follow OpenSavedRun, which sets this to false for folders of the user.
        values_.folderMadeByProgram = true;
        return Flow::ToResults;
    }
    bool forAutoRun = false;
    try {
        const std::string database = FindFilesInTree(folder, "par");
        if (!database.empty()) {
            main_.mode = "Auto_ArchiveView";
            values_.reportFolder = WithSeparator(fs::path(database).parent_path().string());
            values_.autoRunDatabase = database;
            forAutoRun = true;
        } else if (fs::is_regular_file(Join(folder, "correlations.txt"), ec)) {
            main_.mode = "Auto_ArchiveView";
            values_.reportFolder = WithSeparator(folder) + "/";
            values_.autoRunDatabase = Join(folder, "correlations.txt");
            values_.editionName = "dTROV";
            forAutoRun = true;
        }
        // The decision has been made by now, so an exception from these two calls is dropped and
        // the window still opens.
        if (forAutoRun) {
            SetReportFolder(values_.reportFolder);
            ReadSampleInfoFormat();
        }
    } catch (...) {
    }
    if (!forAutoRun) {
        MsgBox("Unable to open this archive file. It may be corrupted.");
        return EndArchiveView(folder);
    }
    try {
        // If the preferences cannot be loaded, the view goes on without them.
        LoadPreferences();
    } catch (...) {
    }
    // The unpack folder is ours: the window that shows it lets it go.
    values_.folderMadeByProgram = fs::equivalent(fs::path(values_.reportFolder), fs::path(folder), ec);
    host_.SetWindowState(RunDriverHost::WindowState::Hidden);
    host_.OpenAutoRunWindow();
    host_.SetWindowState(RunDriverHost::WindowState::Unloaded);
    // Flow::End alone does not tell that a window was opened. Run returns endKind_, which it set
    // to None at its start.
    endKind_ = RunEnd::AutoRunWindow;
    return Flow::End;
}

}  // namespace trov::app
