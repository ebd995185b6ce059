#include "app/shell/command_line.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/table_or_pattern.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

std::vector<std::string> SplitCommandLine(std::string_view commandLine, int maxArgs) {
    std::vector<std::string> args(1);
    int count = 0;
    bool inArgument = false;
    bool inQuotes = false;
    for (char c : commandLine) {
        if (c == '"') {
            inQuotes = !inQuotes;
            // A closing quote ends the argument; an opening one neither starts nor ends one.
            if (!inQuotes) inArgument = false;
            continue;
        }
        if (inQuotes || (c != ' ' && c != '\t')) {
            if (!inArgument) {
                if (count == maxArgs) break;
                ++count;
                args.emplace_back();
                inArgument = true;
            }
            args.back() += c;
        } else {
            inArgument = false;
        }
    }
    return args;
}

namespace {

std::string Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

bool EndsWith(const std::string& s, std::string_view ending) {
    return s.size() >= ending.size() && s.compare(s.size() - ending.size(), ending.size(), ending) == 0;
}

bool IsNumeric(const std::string& s) { return ParseRegionalNumber(s).has_value(); }

std::string Resolve(const std::string& path) {
    if (path.empty() || StartFolder().empty()) return path;
    fs::path p(path);
    return p.is_absolute() ? path : (StartFolder() / p).lexically_normal().string();
}

void ControlFileRun(const std::vector<std::string>& args, CommandLineHost& host) {
    MainWindowValues& mdi = MDIMainValues();
    Program().RunControlFilePath = Resolve(args[2]);
    mdi.mode = "Auto";
    mdi.ZT_SelectedZenTROV = "TRUE";
    host.LoadPreferences();
    host.ReadSampleInfoFormat();
    Program().ShowMainWindow = false;
    host.HideMainWindowToTray();
    std::string kind = "Control";
    host.RunMultipleData(kind);
}

void AutomaticRunWithFolders(const std::vector<std::string>& args, CommandLineHost& host) {
    const std::size_t n = args.size() - 1;
    Program().ShowMainWindow = false;
    Prefs().ZTdowait = 1;
    std::optional<std::string> files;
    if (n > 3 && IsNumeric(args[4])) files = args[4];
    host.SetAutomaticRunFolders(Resolve(args[2]), Resolve(args[3]), files, n >= 5 ? Resolve(args[5]) : "<None>");
    host.ReadSampleInfoFormat();
    MDIMainValues().mode = "Auto";
    host.ShowMainWindow();
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    host.ShowNewAutoDB();
}

void Submission(const std::vector<std::string>& args, CommandLineHost& host) {
    const std::size_t n = args.size() - 1;
    if (n < 4 || !IsNumeric(args[2]) || !IsNumeric(args[3])) return;
    MainWindowValues& mdi = MDIMainValues();
    mdi.velk_superuser = args[2] == "1" ? 1 : 0;
    mdi.velk_mode = args[3] == "1" ? 1 : 0;
    mdi.velk_path = args[4];
    mdi.velk = true;
    mdi.mode = "Velk";
    host.ImportSubmission();
}

// How the quiet run reads its table (labelled rows, no weights line; a names row only as the
// table's first line holds one, as on every road) holds for that run alone: the user's choices come back when it ends, for Run On..., the options and the
// settings file.
class QuietRunReading {
public:
    QuietRunReading() : prefs_(Prefs()), labels_(prefs_.DBThaveLabels), weights_(prefs_.DBTusingWeights),
                        names_(prefs_.DBThaveVariableNames) {
        prefs_.DBThaveLabels = 1;
        Program().WeightsSettingSetAside = weights_ != 0;
        prefs_.DBTusingWeights = 0;
        prefs_.DBThaveVariableNames = 0;
    }
    ~QuietRunReading() {
        prefs_.DBThaveLabels = labels_;
        prefs_.DBTusingWeights = weights_;
        prefs_.DBThaveVariableNames = names_;
        Program().WeightsSettingSetAside = false;
    }
    QuietRunReading(const QuietRunReading&) = delete;
    QuietRunReading& operator=(const QuietRunReading&) = delete;

private:
    Settings& prefs_;
    std::int16_t labels_, weights_, names_;
};

void QuietDatabaseRun(const std::vector<std::string>& args, CommandLineHost& host) {
    MainWindowValues& mdi = MDIMainValues();
    const std::string path = PathFromArguments(args, 2);
    // A name mistyped is said as such before any output folder is made beside it.
    std::error_code missing;
    if (path.empty() || !fs::exists(path, missing)) {
        mdi.mode = "Man";
        MsgBox(path.empty() ? std::string("Sorry, no table follows \"5\" on the command line, so there is nothing to "
                                          "cluster.")
                            : "Sorry, the file " + path +
                                  " does not exist, so there is nothing to cluster.\r\nCheck its name and folder and "
                                  "start the run again.");
        return;
    }
    // A folder or a pattern is said for what it is, and which road takes it, before any output
    // folder is made beside it.
    if (const std::string refusal = fs::is_directory(path, missing) ? FolderGivenAsTableText(path)
                                                                     : PatternGivenAsTableText(path);
        !refusal.empty()) {
        mdi.mode = "Man";
        MsgBox(refusal);
        return;
    }
    const QuietRunReading reading;
    mdi.fileloc_frames = path;
    mdi.fileloc_trov = GetFolderPart(path) + "dTROV_output";
    SetRunLogFile(RunLogFileIn(mdi.fileloc_trov));
    // Its errors go beside its run log from the first message on.
    SetErrorLogFile(ErrorLogFileIn(mdi.fileloc_trov));
    std::error_code ec;
    fs::create_directories(mdi.fileloc_trov, ec);
    Program().ShowMainWindow = false;
    Program().QuietRun = true;
    mdi.mode = "Auto_DB_Quiet";
    host.ShowMainWindow();
    mdi.ZT_DataType = "NUMERIC";
    mdi.ZT_DataSource = "MATRIX";
    Program().NumericDataMode = true;
    mdi.ZT_SelectedZenTROV = "TRUE";
    mdi.ZT_Report_StartTime = RegionalDateTimeText(std::time(nullptr));
    // The run has ended when the window returns.
    host.ShowNewAutoDB();
}

void OpenDatabase(const std::vector<std::string>& args, CommandLineHost& host) {
    const std::string path = PathFromArguments(args);
    Program().ShowMainWindow = false;
    bool readOnly = false;
    if (host.OpenPatternDB(path, readOnly) != 0) {
        MsgBox("Sorry, " + path + " could not be opened.");
        // Nothing was opened: start as an interactive run rather than leave no window.
        Program().ShowMainWindow = true;
    }
}

void OpenPatternFile(const std::vector<std::string>& args, CommandLineHost& host) {
    host.ShowMainWindow();
    Program().ShowMainWindow = false;
    host.EditPatternFileReadOnly(PathFromArguments(args));
}

void OpenResultsArchive(const std::vector<std::string>& args, CommandLineHost& host) {
    MainWindowValues& mdi = MDIMainValues();
    mdi.mode = "ViewArchive";
    mdi.ZT_SelectedZenTROV = "TRUE";
    host.LoadPreferences();
    host.ReadSampleInfoFormat();
    // The whole list joined with blanks begins with a blank, which the driver trims.
    std::string path = " " + PathFromArguments(args);
    Program().ShowMainWindow = false;
    host.RunMultipleData(path);
}

// The kinds of file the command line takes in this edition, for the message about one it does not.
std::string CommandLineKindsText() {
    std::string text =
        "The command line takes a pattern database (\".par\"), a pattern file (\".pat\") or a results archive "
        "(\".ptrovarchive\")";
    const std::string& title = AppTitle();
    if (EditionName() == "dTROV")
        text += ", or \"5\" followed by a table of raw numeric data (a label in the first column of each line, "
                "not a matrix)";
    else if (title == "ZenTROV 2" || title == "ZenTROV 3") text += ", or \"1\" followed by a run control file";
    else if (title == "ZenTROV") text += ", or \"1\" followed by a data folder and an output folder";
    return text + ".";
}

void RefuseFile(const std::vector<std::string>& args) {
    MsgBox("Sorry, " + PathFromArguments(args) + " cannot be opened.\r\n" + CommandLineKindsText());
}

}  // namespace

std::string PathFromArguments(const std::vector<std::string>& args, std::size_t first) {
    std::string joined;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first) joined += ' ';
        joined += args[i];
    }
    return Resolve(Trim(joined));
}

void DispatchCommandLine(const std::vector<std::string>& args, CommandLineHost& host) {
    const std::size_t n = args.empty() ? 0 : args.size() - 1;
    MainWindowValues& mdi = MDIMainValues();
    if (n == 0) {
        mdi.mode = "Man";
        return;
    }
    const std::string& first = args[1];
    const std::string& title = AppTitle();
    if (first == "1") {
        // Without its file or folders the command line starts an interactive run.
        if ((title == "ZenTROV 2" || title == "ZenTROV 3") && n >= 2) ControlFileRun(args, host);
        else if (title == "ZenTROV" && n >= 3) AutomaticRunWithFolders(args, host);
        return;
    }
    if (first == "3") {
        if (EditionName() == "Velk") Submission(args, host);
        return;
    }
    if (first == "5") {
        if (EditionName() == "dTROV") QuietDatabaseRun(args, host);
        return;
    }
    const std::string& last = args[n];
    if (EndsWith(last, "par") || EndsWith(last, "PAR")) OpenDatabase(args, host);
    else if (EndsWith(last, "pat") || EndsWith(last, "PAT")) OpenPatternFile(args, host);
    else if (EndsWith(last, "ptrovarchive") || EndsWith(last, "PTROVARCHIVE")) OpenResultsArchive(args, host);
    else {
        // An interactive start, after saying why the file was not opened.
        mdi.mode = "Man";
        RefuseFile(args);
    }
}

}  // namespace trov::app
