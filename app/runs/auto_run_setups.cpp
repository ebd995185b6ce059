/*
 * Three set-ups bring an AutoRun to the point where it can start. Each sets the mode, takes its
 * locations from a dialog or, in one case, from values already held by the program, settles the
 * output folder, points the logs there, heads the report and sets the processing switches. That
 * order matters, because copies, logs and labels are all written under fileloc_trov. A set-up that
 * is given up calls CancelPath and returns, so the outcome lies in the run's flags and not in a
 * return value. Settings and the main window's values carry choices from one run to the next.
 */
#include "app/runs/auto_run_setups.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <tuple>

#include "app/core/accounts.h"
#include "app/core/earlier_run_output.h"
#include "app/core/edition.h"
#include "app/core/given_labels.h"
#include "app/core/helpers.h"
#include "app/core/numeric_file_kind.h"
#include "app/core/search_result_files.h"
#include "app/core/regional_format.h"
#include "app/core/run_description.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/temp_folder.h"
#include "app/matching/number_text.h"
#include "app/options/current_options.h"
#include "app/options/db_run_on.h"
#include "app/runs/auto_run.h"
#include "app/runs/auto_run_options.h"
#include "app/runs/compare_pdb_files.h"
#include "app/runs/fragment_run_preparation.h"
#include "app/runs/numeric_dataset.h"
#include "app/runs/numeric_options.h"
#include "app/runs/q_run_options.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Drops whatever the step throws, so a preset that cannot be read leaves its control as it was and
// the set-up goes on. What the step did before the throw stays done. Where the outcome matters,
// the caller gives a variable its failure value first, as with count = 0 and opened = 1.
void Step(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
    }
}

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

// A separator is added to a location that lacks one; an empty location stays empty, so that
// nothing points at the root.
std::string WithSeparator(std::string path) {
    if (!path.empty() && !EndsWithSeparator(path)) path += '/';
    return path;
}

// Endings are compared in two spellings and not in mixed case: "set.par" and "set.PAR" are
// database names, "set.Par" is not.
bool EndsWithEither(const std::string& text, const char* a, const char* b) { return text.ends_with(a) || text.ends_with(b); }
bool IsDatabaseName(const std::string& path) { return EndsWithEither(path, ".par", ".PAR"); }
bool IsStructureName(const std::string& path) { return EndsWithEither(path, "pdb", "PDB"); }

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

// Compares the files themselves, so two paths that reach one file through a link are the same. A
// target that does not exist yet, the usual case for a first copy, is asked about first and gives
// False.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Copies a file over the target, never onto itself; false when nothing was copied.
bool CopyOver(const std::string& source, const fs::path& target) {
    // A file already in its place counts as copied, so callers go on just as after a real copy.
    if (SameFile(fs::path(source), target)) return true;
    std::error_code ec;
    return fs::copy_file(fs::path(source), target, fs::copy_options::overwrite_existing, ec);
}

// Makes the last folder of the path and no missing parents. A folder that exists already is no
// error, and an empty path is left alone.
void MakeOutputFolder(const std::string& folder) {
    std::error_code ec;
    if (!folder.empty()) fs::create_directory(fs::path(folder), ec);
}

MainWindowLink MainLink() {
    MainWindowValues& m = MDIMainValues();
    return MainWindowLink{m.mode, m.ZT_DataSource, m.ZT_DataType, m.ZT_Report_StartTime, m.ZT_Report_UserMachine};
}

// Puts the run into its cancelled state, with the total brought down to the files already counted
// so that none is outstanding. Callers return right after it: a later FileCount or StatusAndLogs
// would set up a run that has been given up.
void CancelPath(AutoRun& run) {
    run.gotoTimer = false;
    run.TotalFiles = static_cast<std::int16_t>(run.fileCounter);
    run.domatch = false;
    run.manualCancelRun = true;
    run.cancelRun = true;
}

// 0 < n <= maxPatterns gives the count; anything else the pattern limit.
void FileCount(AutoRun& run, const std::string& text, bool alsoFilesToLoad) {
    // The range check stands before the narrowing to 16 bits. With a limit of 1500, "200" gives
    // 200 everywhere, while "0", "1501" or a word gives a total of 1500 and leaves filesPerRun and
    // currentFilesToLoad at their earlier values.
    long n = 0;
    if (WholeNumber(text, n) && n > 0 && n <= MaxPatterns()) {
        run.TotalFiles = static_cast<std::int16_t>(n);
        AutoRunValues().filesPerRun = static_cast<std::int32_t>(n);
        if (alsoFilesToLoad) run.currentFilesToLoad = static_cast<std::int16_t>(n);
    } else {
        run.TotalFiles = MaxPatterns();
    }
}

// The status labels, the progress range and the two logs; gives the workstation's names.
void StatusAndLogs(AutoRun& run) {
    // TotalFiles must be settled before this call, since it is both the number shown as left and
    // the end of the progress range.
    run.window.SetText("lblFileLoc", run.fileloc_frames);
    run.window.SetText("lblNumLoaded", "0");
    run.window.SetText("lblOutputLoc", run.fileloc_trov);
    run.window.SetText("lblNumLeft", std::to_string(run.TotalFiles));
    run.window.SetProgressRange(0, run.TotalFiles);
    // The log names are joined straight to the folder, so fileloc_trov must already end in a
    // separator: "/out/" gives "/out/TROVlog.txt", but "/out" would give "/outTROVlog.txt".
    SetRunLogFile(run.fileloc_trov + "TROVlog.txt");
    SetErrorLogFile(run.fileloc_trov + "errorlog.txt");
}

void ReportValues(AutoRun& run, const CNTUserWKstn& who) {
    MDIMainValues().ZT_Report_StartTime = RegionalDateTimeText(run.clock.Now());
    MDIMainValues().ZT_Report_UserMachine = who.UserName() + " on " + who.ComputerName();
}

// Text that the regional reading refuses is tried again with a point as the decimal sign. What
// neither reading takes becomes 0, for a range end and for the lambda value alike.
float RangeEnd(const std::string& text) {
    if (const auto v = ParseRegionalSingle(text)) return *v;
    if (const auto v = NumberFromText(text, '.')) return static_cast<float>(*v);
    return 0.0f;
}

// The labels file of a matrix run, asked for after the matrix.
void AskLabelsFile(AutoRun& run) {
    if (MsgBox("Do you wish to select a labels file for use with this correlation matrix?", MsgStyle::YesNo) !=
        MsgAnswer::Yes)
        return;
    FileDialogRequest request;
    request.filter = "Label Files (*.txt, *.dat)|*.txt;*.dat";
    request.filterIndex = 1;
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty() || !FileExists(chosen.files.front())) return;
    // The labels go into the output folder under a fixed name, so the folder has to be made before
    // the question is asked. Answering No or cancelling the file choice leaves the folder as it
    // is.
    CopyAsClusterProgramsRead(chosen.files.front(), fs::path(run.fileloc_trov) / "labels.dat");
}

}  // namespace

// One object for the life of the program: it presets the next dialog with the last entries, but
// unlike the settings it is not stored by SavePreferences here.
FileRunMemory& FileRunValues() {
    static FileRunMemory values;
    return values;
}

// Works in two halves. Up to the reading of the match range it turns the dialog's answers into run
// values and can still cancel without having touched the logs; after that it makes the output
// folder, opens the logs and writes the report. The one cancel in the second half is a structure
// comparison that fails.
void setupFileRun(AutoRun& run) {
    AutoRunGlobals& globals = AutoRunValues();
    MainWindowValues& main = MDIMainValues();
    Settings& s = Prefs();
    FileRunMemory& memory = FileRunValues();
    run.AutoMode = "AUTO_FILES";
    run.manualCancelRun = false;
    run.haveKnownPhases = false;

    AutoRunOptions dialog(MainLink());
    dialog.Load();
    Step([&] {
        dialog.lblDataLocation.SetCaption(!s.ZTlastDataDirectory.empty() ? s.ZTlastDataDirectory
                                                                           : OptionsFolder("lblDataDir"));
    });
    Step([&] {
        dialog.lblOutputLocation.SetCaption(!s.ZTlastOutputDirectory.empty() ? s.ZTlastOutputDirectory
                                                                               : OptionsFolder("lblOutputDir"));
    });
    Step([&] {
        dialog.lblKnownLocation.SetCaption(s.ZTlastKnownDirectory.empty() ? OptionsFolder("lblknownDir")
                                                                          : s.ZTlastKnownDirectory);
    });
    Step([&] { dialog.chkUseKnown.SetCheck(memory.lastUseKnown); });
    // On the first run nothing is remembered and the dialog keeps its own number. A remembered
    // number outside the limit gives way to the one in the options: a database of 5000 records
    // leaves "5000" behind, and with a limit of 1500 the next dialog shows the options' number
    // instead.
    Step([&] {
        long n = 0;
        if (memory.lastFilesToLoad.empty() || !WholeNumber(memory.lastFilesToLoad, n)) return;
        dialog.txtNumFilesToLoad.SetText(n > 0 && n <= MaxPatterns() ? memory.lastFilesToLoad
                                                                    : frmOptionsInstance()("NumFilesAuto").Text());
    });
    if (EditionName() == "TROV-1D Pro") dialog.chkIncludeKnown.SetVisible(false);
    // This edition always writes into a private folder of its own: the output frame goes.
    const bool privateOutput = AppTitle() == "ZenTROV 2";
    if (privateOutput) dialog("Frame3").SetVisible(false);
    Step([&] { dialog.chkWait.SetCheck(s.ZTdowait == 1 ? 1 : 0); });

    dialog.ShowModal();
    if (dialog.doneCancel) {
        CancelPath(run);
        return;
    }

    const std::string location = dialog.lblDataLocation.Caption();
    std::string sampleDatabase;
    if (IsDatabaseName(location)) {
        // The records are counted on the chosen file; the run opens its copy later.
        DataArchive probe;
        // OpenFile gives 0 on success. A file that does not open, a throw and a database without
        // records all leave the count below 1 and cancel the run.
        std::int32_t count = 0;
        Step([&] {
            if (probe.OpenFile(location, false) == 0) count = probe.count();
        });
        if (count < 1) {
            CancelPath(run);
            return;
        }
        run.window.SetText("lblNumLoaded", std::to_string(count));
        dialog.txtNumFilesToLoad.SetText(std::to_string(count));
        // For "/d/set.par" the run's data folder becomes "/d/" and the mode AUTO_DB. The file's
        // own path is kept in sampleDatabase, because its copy can be opened only once the output
        // folder exists.
        run.fileloc_frames = WithSeparator(GetFolderPart(location));
        run.AutoMode = "AUTO_DB";
        sampleDatabase = location;
    } else {
        run.fileloc_frames = WithSeparator(location);
    }
    // The data type set by the file choice holds for text files alone. For a folder, a database or
    // another kind of file it is cleared, so a value left from an earlier choice cannot send the
    // run down the NUMERIC branch below.
    if (!location.ends_with(".txt") && !location.ends_with(".dat") && !location.ends_with(".TXT") &&
        !location.ends_with(".DAT"))
        main.ZT_DataType.clear();
    s.ZTdowait = dialog.chkWait.Check() == 1 ? 1 : 0;

    s.ZTincludeKnownsInMainCalculation = static_cast<std::int16_t>(dialog.chkIncludeKnown.Check());
    const std::string known = dialog.lblKnownLocation.Caption();
    // Three cases: "<None>" switches the known phases off; a database is copied and opened, and
    // counts only if it holds at least one record; anything else is taken as a folder, without a
    // look at what is in it.
    if (known == "<None>") {
        run.haveKnownPhases = false;
        run.fileloc_knownphaseDB = "<None>";
    } else if (IsDatabaseName(known)) {
        // The copy lies in the folder the dialog shows, not in a private run folder.
        const fs::path copy = fs::path(dialog.lblOutputLocation.Caption()) / "knownPhaseDB.par";
        run.fileloc_knownphaseDB = copy.string();
        CopyOver(known, copy);
        // Starts as a failure, so that a throw from OpenFile ends in the message too. The second
        // attempt is made only when the first returns something other than 0.
        std::int32_t opened = 1;
        Step([&] {
            opened = run.phaseDB->OpenFile(run.fileloc_knownphaseDB, true);
            if (opened != 0) opened = run.phaseDB->OpenFile(run.fileloc_knownphaseDB, false);
        });
        if (opened != 0) {
            MsgBox("Sorry, " + known + " could not be opened.");
            CancelPath(run);
            return;
        }
        if (run.phaseDB->count() >= 1) {
            run.window.SetText("lblKnownPhaseLoc", known);
            run.knownPhaseDB = run.fileloc_knownphaseDB;
            run.haveKnownPhases = true;
        } else {
            run.haveKnownPhases = false;
            run.fileloc_knownphaseDB = "None.";
        }
    } else {
        run.fileloc_knownphaseDB = WithSeparator(known);
        run.knownPhaseDB = "knownPhaseDB.par";
        run.haveKnownPhases = true;
    }
    // The locations are remembered only here, so a cancelled dialog, an empty database or known
    // phases that do not open leave the former ones as presets.
    s.ZTlastDataDirectory = location;
    s.ZTlastOutputDirectory = dialog.lblOutputLocation.Caption();
    s.ZTlastKnownDirectory = known;
    memory.lastFilesToLoad = dialog.txtNumFilesToLoad.Text();
    memory.lastUseKnown = dialog.chkUseKnown.Check();
    // Both ends are written even when the range is off, because these values are shared and would
    // otherwise keep the range of the run before.
    globals.matchWithinRange = dialog.chkMatchRange.Check() == 1;
    if (!globals.matchWithinRange) {
        globals.matchRangeFrom = -999;
        globals.matchRangeTo = -999;
    } else {
        globals.matchRangeFrom = RangeEnd(dialog.txtMinRange.Text());
        globals.matchRangeTo = RangeEnd(dialog.txtMaxRange.Text());
    }

    // If no private folder comes back, the path stays empty: outputFolderMadeByProgram is then
    // False, WithSeparator adds nothing and MakeOutputFolder does nothing.
    if (privateOutput) {
        run.fileloc_trov = MakePrivateFolder("ptrov_").string();
        run.outputFolderMadeByProgram = !run.fileloc_trov.empty();
    } else {
        run.fileloc_trov = dialog.lblOutputLocation.Caption();
    }
    run.fileloc_trov = WithSeparator(run.fileloc_trov);
    run.fileloc_control = WithSeparator(run.fileloc_control);
    // Comes before the first report line of this run, so that the tidying cannot take anything the
    // new run has written.
    tidyReportFiles(run);
    MakeOutputFolder(run.fileloc_trov);
    if (!sampleDatabase.empty()) Step([&] { OpenSampleCopy(run, sampleDatabase); });

    FileCount(run, dialog.txtNumFilesToLoad.Text(), false);
    StatusAndLogs(run);
    const CNTUserWKstn who;
    WriteReportLine(true, false,
                    RunStartedLine(run.clock.Now(), true) + "\r\n" + StartedByLine(who) +
                        "\r\nData loaded from: " + location + "\r\n",
                    false, 0);
    if (main.ZT_DataType == "NUMERIC") {
        WriteReportLine(true, false, "Output generated from raw numeric data.\r\n", false, 0);
    } else if (main.ZT_DataSource == "MATRIX") {
        WriteReportLine(true, false, "Output generated directly from correlation matrix.\r\n", false, 0);
        // A structure file gets its matrix from the comparison, so the labels question is put only
        // for a matrix the user supplied.
        if (!IsStructureName(location)) {
            AskLabelsFile(run);
        } else if (!comparePdbFiles(run, location)) {
            // Without the comparison's matrix the structure file itself would go on as one.
            CancelPath(run);
            return;
        }
    }
    ReportValues(run, who);
    run.currentSmooth = dialog.chkSmooth.Check() == 1;
    run.currentBGsub = dialog.chkBGsub.Check() == 1;
    run.currentShift = dialog.chkShift.Check() == 1;
    run.currentAmorph = dialog.chkAmorph.Check() == 1;
    TidyFileLocationInfo(run);
    main.mode = "Auto";
    SavePreferences();
}

// Set-up for a run against a folder of reference files, without which it cancels. The settings are
// only read here: the locations chosen in this dialog are not kept as presets for the others.
void setupQualityControlRun(AutoRun& run) {
    const Settings& s = Prefs();
    run.AutoMode = "qTROV";
    run.manualCancelRun = false;

    qRunOptions dialog;
    Step([&] {
        dialog.lblDataLocation.SetCaption(!s.ZTlastDataDirectory.empty() ? s.ZTlastDataDirectory
                                                                           : OptionsFolder("lblDataDir"));
    });
    dialog.ShowModal();
    if (dialog.doneCancel) {
        CancelPath(run);
        return;
    }
    run.fileloc_frames = WithSeparator(dialog.lblDataLocation.Caption());
    run.fileloc_trov = WithSeparator(dialog.lblOutputLocation.Caption());
    run.fileloc_knownphaseDB = dialog.lblKnownLocation.Caption();
    run.haveKnownPhases = true;
    run.fileloc_control.clear();
    run.currentTimeOut = 0.1f;
    // "<Select Location>" and "<None>": no reference folder was chosen.
    if (run.fileloc_knownphaseDB.empty() || run.fileloc_knownphaseDB.front() == '<') {
        run.haveKnownPhases = false;
        MsgBox("Sorry, you must select a folder of reference files to use this option.");
        CancelPath(run);
        return;
    }
    run.fileloc_knownphaseDB = WithSeparator(run.fileloc_knownphaseDB);
    run.knownPhaseDB = "knownPhaseDB.par";

    tidyReportFiles(run);
    MakeOutputFolder(run.fileloc_trov);
    // Passing true sets currentFilesToLoad as well, which the file run leaves alone. The count has
    // to come before StatusAndLogs, which shows it.
    Step([&] { FileCount(run, frmOptionsInstance()("NumFilesAuto").Text(), true); });
    StatusAndLogs(run);
    const CNTUserWKstn who;
    WriteReportLine(true, false, QualityControlRunHeader(run.clock.Now(), who, run.fileloc_frames) + "\r\n", false, 0);
    ReportValues(run, who);
    // The 0.1 set above is carried across ReadProcessingSwitches, so this mode keeps its own
    // time-out whatever the switches bring.
    const float timeOut = run.currentTimeOut;
    ReadProcessingSwitches(run);
    run.currentTimeOut = timeOut;

    run.window.SetVisible("lblNumLeft", false);
    run.window.SetText("lblGotKnownPhases", "Reference files from: ");
    run.window.SetText("Label2", " files loaded.");
    run.window.SetText("Label5", "New Data: ");
    run.window.SetText("lblKnownPhaseLoc", run.fileloc_knownphaseDB);
    TidyFileLocationInfo(run);
}

// Set-up for a run on one input file, either a raw table or a finished matrix. The first dialog
// gives the locations and is skipped when ProteinFrontRun supplies them; the second, for numeric
// or matrix input, settles how the file is read. Cancelling either one cancels the run, and by the
// second the logs already point at the new output folder.
void setupFilesDBRun(AutoRun& run) {
    MainWindowValues& main = MDIMainValues();
    Settings& s = Prefs();
    ProgramValues& program = Program();
    run.AutoMode = "AUTO_FILES";
    main.ZT_DataType.clear();
    main.ZT_DataSource.clear();
    run.manualCancelRun = false;
    run.haveKnownPhases = false;
    run.rawDataChosen = false;

    // The window stands behind the dialog: until the dialog has its answer, the run has no input,
    // no output folder, no reference phases and no files to load, and the window says none.
    constexpr const char* kRunLabels[] = {"Label5",       "lblFileLoc", "lblGotKnownPhases", "lblKnownPhaseLoc", "Label10",
                                          "lblOutputLoc", "lblNumLoaded", "Label2",          "lblNumLeft"};
    for (const char* label : kRunLabels) run.window.SetVisible(label, false);

    dbRunOn dialog;
    auto setLocation = [](Control& label, const std::string& location) {
        label.SetCaption(location);
        label.SetToolTip(location);
    };
    Step([&] {
        setLocation(dialog.lblDataLocation,
                    !s.ZTlastDataDirectory.empty() ? s.ZTlastDataDirectory : OptionsFolder("lblDataDir"));
    });
    Step([&] {
        setLocation(dialog.lblOutputLocation,
                    !s.ZTlastOutputDirectory.empty() ? s.ZTlastOutputDirectory : OptionsFolder("lblOutputDir"));
    });
    const bool fromProteinFront = program.ProteinFrontRun;
    if (!fromProteinFront) {
        dialog.ShowModal();
        if (dialog.doneCancel) {
            CancelPath(run);
            return;
        }
        run.fileloc_frames = dialog.lblDataLocation.Caption();
        s.ZTlastDataDirectory = dialog.lblDataLocation.Caption();
        s.ZTlastOutputDirectory = dialog.lblOutputLocation.Caption();
        run.fileloc_trov = dialog.lblOutputLocation.Caption();
    } else {
        run.fileloc_trov = program.ProteinFrontOutputDir;
        run.fileloc_frames = program.ProteinFrontMatrixFile;
        s.ZTlastDataDirectory = run.fileloc_frames;
        s.ZTlastOutputDirectory = run.fileloc_trov;
        // Taken once: the next run from the menu asks again.
        program.ProteinFrontRun = false;
    }
    run.fileloc_trov = WithSeparator(run.fileloc_trov);
    run.fileloc_control = WithSeparator(run.fileloc_control);
    // The input and the output folder, now that the run has them.
    for (const auto& [caption, label, location] :
         {std::tuple<const char*, const char*, const std::string&>{"Label5", "lblFileLoc", run.fileloc_frames},
          {"Label10", "lblOutputLoc", run.fileloc_trov}}) {
        run.window.SetText(label, location);
        run.window.SetVisible(caption, !location.empty());
        run.window.SetVisible(label, !location.empty());
    }
    MakeOutputFolder(run.fileloc_trov);
    // The earlier run's report pieces and tree edits, and the output OK may clear, go only when
    // the run starts: a cancel before then leaves that run as it was.
    run.onStart = [&run, earlier = dialog.earlierOutput] {
        // The closure runs after this function has returned. It therefore holds its own copy of
        // the dialog's earlierOutput, while the run is held by reference and must still exist when
        // it is started.
        tidyReportFiles(run);
        return ClearEarlierRunOutput(earlier);
    };

    Step([&] {
        const std::string pathFile = GetFolderPart(run.fileloc_frames) + "path.dat";
        if (FileExists(pathFile)) CopyOver(pathFile, fs::path(run.fileloc_trov) / "path.dat");
    });
    // No number of files is asked for here, so the pattern limit stands in for it;
    // currentFilesToLoad takes the same value at the end.
    AutoRunValues().filesPerRun = MaxPatterns();
    run.TotalFiles = MaxPatterns();
    program.QueryFileLocation = dialog.lblCQSlocation.Caption();
    // Find may give null, so both pointers are tested before use. A missing control, an unticked
    // box or a file that does not exist means that no new_data.dat is written.
    Step([&] {
        const Control* useKnown = dialog.Find("chkUseKnown");
        const Control* knownFile = dialog.Find("lblKnownLocation");
        if (!useKnown || !knownFile || useKnown->Check() != 1 || !FileExists(knownFile->Caption())) return;
        CopyOver(knownFile->Caption(), fs::path(run.fileloc_trov) / "new_data.dat");
    });

    StatusAndLogs(run);
    const CNTUserWKstn who;
    WriteReportLine(true, false,
                    AutoRunFilesHeader(run.clock.Now(), who, dialog.lblDataLocation.Caption(), run.fileloc_trov) +
                        "\r\n",
                    false, 0);
    // Marking the input as NUMERIC opens the numeric options below. A search result is left out
    // and keeps the type it has.
    if (program.QuietRun && !IsSearchResultName(run.fileloc_frames))
        main.ZT_DataType = "NUMERIC";

    if (main.ZT_DataType == "NUMERIC" || main.ZT_DataSource == "MATRIX") {
        RunDescription labelsRun;
        labelsRun.outputFolder = run.fileloc_trov;
        frmNumericOptions numeric(labelsRun);
        numeric.setDataSources(1, 1);
        numeric.chkHaveLabels.SetCheck(s.DBThaveLabels != 0 ? 1 : 0);
        numeric.txtLambda.SetText(RegionalNumberText(s.DBTlambdaValue));
        numeric.chkHaveWeights.SetCheck(s.DBTusingWeights != 0 ? 1 : 0);
        // Ticked as the table's first line reads: what the file holds decides, on every road.
        const bool namesByFile = FirstLineNamesTheColumns(run.fileloc_frames, s.DBTusingWeights != 0, s.DBThaveLabels != 0);
        // A tick the user turned against the file is kept for the next run on the same file.
        const bool sameInput = program.NumericOptionsInput == run.fileloc_frames;
        // If the file's first line reads as names but the user unticked the box last time, the
        // same file is offered unticked again; another file follows its own first line.
        const bool offered = sameInput && program.NumericOptionsNamesRow ? *program.NumericOptionsNamesRow : namesByFile;
        numeric.chkHaveVariableNames.SetCheck(offered ? 1 : 0);
        if (main.ZT_DataType == "NUMERIC") numeric.Option1.SetOption(true);
        else numeric.Option2.SetOption(true);
        numeric.ShowModal();
        if (numeric.doneCancel) {
            CancelPath(run);
            return;
        }
        s.DBThaveLabels = numeric.chkHaveLabels.Check() == 1 ? 1 : 0;
        s.DBTlambdaValue = RangeEnd(numeric.txtLambda.Text());
        s.DBTusingWeights = numeric.chkHaveWeights.Check() == 1 ? 1 : 0;
        s.DBThaveVariableNames = numeric.chkHaveVariableNames.Check() == 1 ? 1 : 0;
        // A tick turned against the file's reading is the user's for this table.
        program.NamesRowChosen.reset();
        // With only two states, a tick that differs from the file's reading must be its opposite:
        // names found and box unticked stores False. Agreement leaves the value empty, so no
        // choice of the user's is recorded.
        if (numeric.Option1.Option() && (numeric.chkHaveVariableNames.Check() == 1) != namesByFile)
            program.NamesRowChosen = !namesByFile;
        // The run dialog takes this input the same way when it is run on again, the tick too.
        if (numeric.Option1.Option()) program.NumericOptionsNamesRow = program.NamesRowChosen;
        else if (!sameInput) program.NumericOptionsNamesRow.reset();
        program.NumericOptionsInput = run.fileloc_frames;
        program.NumericOptionsMatrix = !numeric.Option1.Option();
        if (numeric.Option1.Option()) {
            main.ZT_DataType = "NUMERIC";
            run.rawDataChosen = true;
            WriteReportLine(true, false, "Output generated from raw numeric data.\r\n", false, 0);
        } else {
            // Tested on the chosen file before anything is copied; an empty text means there is no
            // objection. The advice to run it as a table is added only when the values could be
            // one.
            if (std::string refused = MatrixRefusal(run.fileloc_frames); !refused.empty()) {
                // Clustered anyway it would lose its last columns, or fail for want of values.
                // A matrix of distances or one that breaks the symmetry is no table either.
                if (MayBeRawTable(FileSquareMatrix(run.fileloc_frames, true)))
                    refused += TableChoiceAdvice(run.fileloc_frames);
                WriteReportLine(true, true, refused, false, 0);
                MsgBox(refused, MsgStyle::OKOnly, AppTitle());
                CancelPath(run);
                return;
            }
            if (FileExists(run.fileloc_frames)) {
                const fs::path matrix = fs::path(run.fileloc_trov) / "correlations.txt";
                // The cluster programs read numbers alone: a labelled matrix's names go to the labels
                // (a labels file chosen in the options goes over them below).
                const std::string notes = MatrixReadingNotes(run.fileloc_frames);
                // Once the copy is written, the run goes on from it; if copying fails, it stays
                // with the chosen file. The notes are taken beforehand, while fileloc_frames still
                // names that file.
                if (CopyMatrixAsClusterProgramsRead(run.fileloc_frames, matrix)) run.fileloc_frames = matrix.string();
                WriteReportLine(true, false, "Output generated directly from correlation matrix.\r\n", false, 0);
                if (!notes.empty()) WriteReportLine(true, false, notes, false, 0);
            }
            // Labels of a file of their own name the objects instead of the matrix's names.
            if (FileExists(numeric.labelsFileName) &&
                CopyAsClusterProgramsRead(numeric.labelsFileName, fs::path(run.fileloc_trov) / "labels.dat"))
                WriteGivenLabels(fs::path(run.fileloc_trov), {});
        }
    }
    // From here a table and a matrix carry the same two values, and rawDataChosen is what still
    // tells them apart. This has to follow the branches above, which test the values as they were
    // chosen.
    main.ZT_DataType = "NUMERIC";
    main.ZT_DataSource = "MATRIX";
    ReportValues(run, who);
    run.currentTimeOut = s.ZTTimeOut;
    run.currentFilesToLoad = run.TotalFiles;
    // All four processing steps are off in this mode, whereas the file run takes them from its
    // dialog.
    run.currentSmooth = run.currentBGsub = run.currentShift = run.currentAmorph = false;
    TidyFileLocationInfo(run);
    main.mode = "Auto";
}

}  // namespace trov::app
