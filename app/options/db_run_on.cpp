#include "app/options/db_run_on.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/earlier_run_output.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/numeric_file_kind.h"
#include "app/core/search_result_files.h"
#include "app/core/settings.h"
#include "app/core/table_or_pattern.h"
#include "app/core/user_paths.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

using K = ControlKind;

constexpr ControlSpec kDesign[] = {
    {K::Frame, "Frame1", -1, "", ""},
    {K::CommandButton, "cmdGetDatabase", -1, "File...", "Frame1"},
    {K::Label, "lblDataLocation", -1, "", "Frame1"},
    {K::Frame, "Frame3", -1, "Select folder to save output files:", ""},
    {K::CommandButton, "cmdBrowseOutput", -1, "Folder...", "Frame3"},
    {K::Label, "lblOutputLocation", -1, "", "Frame3"},
    {K::Label, "lblCQSlocation", -1, "", ""},
    // The file of additional structures of a fragment run, which the run set-up copies into
    // its output folder. The dialog offers no field for it: both are never shown.
    {K::CheckBox, "chkUseKnown", -1, "", ""},
    {K::Label, "lblKnownLocation", -1, "", ""},
    {K::CheckBox, "chkIncludeCIF", -1, "Select CIFs to include in calculation", ""},
    {K::CheckBox, "chkCIFsTheSame", -1, "All CIFs have same no. + order of atoms", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

std::function<void()> gWelcomeCloser;

bool IsMacroTitle() { return AppTitle() == "macroTROV"; }

bool EndsWithEither(const std::string& name, const char* lower, const char* upper) {
    return name.ends_with(lower) || name.ends_with(upper);
}

// A ConQuest result or pattern database, its ending written in any case.
bool IsResultOrDatabaseName(const std::string& name) {
    const std::string lower = Lower(name);
    return lower.ends_with(".cor") || lower.ends_with(".fgd") || lower.ends_with(".par");
}

// A table or matrix: ".dat" and ".txt", and every name that is no ConQuest result or database (a
// spreadsheet's ".csv" among them), which would otherwise leave the earlier input without a word.
bool IsTableOrMatrixName(const std::string& name) {
    return EndsWithEither(name, ".dat", ".DAT") || EndsWithEither(name, ".txt", ".TXT") ||
           !IsResultOrDatabaseName(name);
}

// Raw numeric data and correlation matrices are runs of the numeric-data mode (a start on a
// table from the command line) and of the matrix edition; otherwise the run prepares every
// input as fragments, which a table is not.
bool TakesTablesAndMatrices() { return IsMacroTitle() || Program().NumericDataMode; }

std::string NoTablesHereMessage(const std::string& file) {
    return "Sorry, " + GetFileNamePart(file) + " cannot be used as input: in this mode " + AppTitle() +
           " runs on ConQuest search results only, COR or FGD files (*.cor, *.fgd).\r\n"
           "A table of raw numeric data (*.dat, *.txt) is run in the numeric-data mode: start " + AppTitle() +
           " on the table (trov 5 TABLE). Each of its lines is one object: a label in the first column "
           "(required), then the object's values as numbers; the first line may name the columns instead. "
           "trov 5 takes raw values, not a matrix.\r\n"
           "A correlation matrix (*.txt) is run after such a start: File > Run On..., choose the matrix, then "
           "\"Correlation Matrix\" in the numeric data options.";
}

// What File... takes, for a name whose ending it reads in neither lower nor upper case.
std::string UnknownEndingMessage(const std::string& file) {
    return "Sorry, " + GetFileNamePart(file) + " cannot be used as input: the file kinds are told by the ending of "
           "their names: a ConQuest search result (*.cor, *.fgd, the ending written in any case), "
           "a pattern database (*.par, *.PAR)" +
           std::string(TakesTablesAndMatrices() ? ", or any other file as a table of raw numeric data or a correlation "
                                                  "matrix"
                                                : "") +
           ".\r\nRename the file and choose it again.";
}

// Marks the run's input as a table or matrix, as the numeric data options then first offer it:
// raw numeric data, or a correlation matrix (a file that reads as one, whatever filter the file
// dialog showed).
void MarkTableOrMatrix(bool matrix) {
    MainWindowValues& mdi = MDIMainValues();
    mdi.ZT_DataSource = "MATRIX";
    mdi.ZT_DataType = matrix ? "" : "NUMERIC";
}

// The saved search of an input: its path with the last three characters replaced by "cqs", or
// the saved search beside it whose ending is written in another case.
std::optional<std::string> SavedSearchOf(const std::string& input) {
    if (input.size() < 3) return std::nullopt;
    const std::string beside = FileBesideInAnyCase(input, ".cqs").path;
    return beside.empty() ? input.substr(0, input.size() - 3) + "cqs" : beside;
}

// A folder as the file system resolves it: "..", links and a trailing "/" do not change it.
fs::path Resolved(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) path = fs::path(folder).lexically_normal();
    if (path.has_filename() == false && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return path;
}

bool SameFolder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return Resolved(a) == Resolved(b);
}

bool HoldsRunLog(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (Lower(entry.path().filename().string()) == "trovlog.txt" && !entry.is_directory()) return true;
    return false;
}

}  // namespace

void dbRunOn::SetWelcomeCloser(std::function<void()> closer) { gWelcomeCloser = std::move(closer); }

dbRunOn::dbRunOn()
    : ModalForm("dbRunOn", kDesign, "Run On Structural Data..."),
      lblDataLocation((*this)("lblDataLocation")),
      lblOutputLocation((*this)("lblOutputLocation")),
      lblCQSlocation((*this)("lblCQSlocation")),
      chkIncludeCIF((*this)("chkIncludeCIF")),
      chkCIFsTheSame((*this)("chkCIFsTheSame")) {
    Form& f = *this;
    lblCQSlocation.SetVisible(false);
    f("chkUseKnown").SetVisible(false);
    f("lblKnownLocation").SetVisible(false);
    f("cmdGetDatabase").OnChange([this] { cmdGetDatabase_Click(); });
    f("cmdBrowseOutput").OnChange([this] { cmdBrowseOutput_Click(); });
    f("cmdOK").OnChange([this] { cmdOK_Click(); });
    f("cmdCancel").OnChange([this] {
        Hide();
        doneCancel = true;
    });
    Load();
}

void dbRunOn::Load() {
    const Settings& s = Prefs();
    chkCIFsTheSame.SetVisible(Program().NumericDataMode);
    if (gWelcomeCloser) gWelcomeCloser();
    doneCancel = true;
    const std::string& input = s.ZTlastDataDirectory.empty() ? s.ZTinputDir : s.ZTlastDataDirectory;
    lblDataLocation.SetCaption(input);
    lblDataLocation.SetToolTip(input);
    const std::string& output = s.ZTlastOutputDirectory.empty() ? s.ZToutputDir : s.ZTlastOutputDirectory;
    lblOutputLocation.SetCaption(output);
    lblOutputLocation.SetToolTip(output);
    if (auto search = SavedSearchOf(lblDataLocation.Caption())) lblCQSlocation.SetCaption(*search);
    if (IsMacroTitle()) {
        (*this)("Frame1").SetCaption("Select matrix input file (*.txt, *.dat):");
        chkIncludeCIF.SetVisible(false);
        chkCIFsTheSame.SetVisible(false);
        SetCaption("Run on Matrix File...");
    } else {
        (*this)("Frame1").SetCaption("Select input files containing structural data (*.fgd, *.cor):");
    }
}

void dbRunOn::cmdGetDatabase_Click() {
    FileDialogRequest request;
    request.title = Caption();
    request.fileMustExist = true;
    if (IsMacroTitle()) {
        request.filter = "Matrix files (*.dat, *.txt)|*.dat;*.txt|";
    } else if (Program().NumericDataMode) {
        request.filter =
            "All Files (*.*)|*.*|Raw Numeric Data (*.dat, *.txt)|*.dat;*.txt|Correlation Matrix (*.dat, "
            "*.txt)|*.dat;*.txt|COR or FGD files (*.cor, *.fgd)|*.cor;*.fgd|";
        request.filterIndex = 4;
    } else {
        request.filter = "COR or FGD files (*.cor, *.fgd)|*.cor;*.fgd|";
    }
    request.initialFolder = GetFolderPart(lblDataLocation.Caption());
    const FileDialogResult result = CurrentPrompter().File(request);
    if (!result.accepted || result.files.empty()) return;
    const std::string& file = result.files.front();
    MainWindowValues& mdi = MDIMainValues();
    if (EndsWithEither(file, ".par", ".PAR")) {
        lblDataLocation.SetCaption(file);
        mdi.ZT_DataSource = "DATABASE";
    } else if (const std::string pattern = PatternGivenAsTableText(file); !pattern.empty()) {
        // A pattern would be clustered point by point as a table, or sent to trov 5 as one.
        MsgBox(pattern, MsgStyle::OKOnly, AppTitle());
        return;
    } else if (IsTableOrMatrixName(file)) {
        if (!TakesTablesAndMatrices()) {
            MsgBox(NoTablesHereMessage(file), MsgStyle::OKOnly, AppTitle());
            return;
        }
        lblDataLocation.SetCaption(file);
        lblCQSlocation.SetCaption(*SavedSearchOf(file));
        MarkTableOrMatrix(FileReadsAsCorrelationMatrix(file));
    } else if (IsSearchResultName(file)) {
        lblDataLocation.SetCaption(file);
        lblCQSlocation.SetCaption(*SavedSearchOf(file));
        // Fragment input is no matrix: the run prepares it from the search result, so a matrix
        // or table chosen before in this dialog no longer marks the run.
        mdi.ZT_DataSource.clear();
        mdi.ZT_DataType.clear();
    } else {
        MsgBox(UnknownEndingMessage(file), MsgStyle::OKOnly, AppTitle());
        return;
    }
    if (lblDataLocation.Caption() == file) pickedInput_ = file;
}

void dbRunOn::cmdBrowseOutput_Click() {
    std::string start = lblOutputLocation.Caption();
    std::error_code ec;
    // A folder that has gone starts the dialog at the home folder instead.
    if (start.empty() || !fs::is_directory(start, ec)) start = FolderText(HomeFolder());
    const std::optional<std::string> chosen = CurrentPrompter().Folder({"Select a folder location:", start, false});
    if (!chosen || chosen->empty()) return;
    std::string folder = *chosen;
    if (folder.back() != '/') folder += '/';
    lblOutputLocation.SetCaption(folder);
}

void dbRunOn::cmdOK_Click() {
    auto refuse = [](const std::string& message) { MsgBox(message, MsgStyle::OKOnly, AppTitle()); };
    const std::string input = lblDataLocation.Caption();
    const std::string output = lblOutputLocation.Caption();
    if (SameFolder(GetFolderPart(input), output) || SameFolder(GetFolderPart(lblCQSlocation.Caption()), output))
        return refuse("Sorry, the input and output folders cannot be set to the same location.");
    std::error_code ec;
    if (input.empty() || !fs::exists(input, ec) || fs::is_directory(input, ec))
        return refuse("Warning: Currently selected input file does not exist!");
    if (output.empty() || !fs::is_directory(output, ec))
        return refuse("Warning: Currently selected output folder does not exist!");
    // The partner is found beside the input with its ending in any case.
    if (IsSearchResultName(input)) {
        const bool cor = IsCoordinateFileName(input);
        const std::string ending = cor ? ".fgd" : ".cor";
        if (FileBesideInAnyCase(input, ending).path.empty()) {
            const std::string partner = input.substr(0, input.size() - 4) + EndingWrittenAs(input, ending);
            return refuse(std::string("Warning: No ") + ending + " file corresponding to the selected " +
                          (cor ? ".cor" : ".fgd") + " file found in the current directory.\r\n"
                          "Please move and/or rename the " + ending + " file to be '" + GetFileNamePart(partner) +
                          "' before continuing.");
        }
    }

    if (const std::string pattern = PatternGivenAsTableText(input); !pattern.empty()) return refuse(pattern);
    // A table remembered from a run in the numeric-data mode is no input for this one.
    if (IsTableOrMatrixName(input) && !TakesTablesAndMatrices()) return refuse(NoTablesHereMessage(input));

    Program().UnattendedRun = false;
    // The run chosen here is a new one, never the re-run of an earlier one.
    Program().RerunAnalysis = false;
    Program().WeightsSettingSetAside = false;
    Program().NamesRowChosen.reset();
    const Settings& s = Prefs();
    earlierOutput = {};
    try {
        const fs::path folder(output);
        if (HoldsRunLog(folder)) {
            if (s.ZTwarnOnFileDelete == 1) {
                const MsgAnswer answer =
                    MsgBox("Warning: The selected output folder already contains some " + AppTitle() +
                               " output files.\r\nThese will be deleted if you continue.\r\n"
                               "To prevent this, select No and choose another output location.",
                           MsgStyle::YesNo, AppTitle());
                if (answer != MsgAnswer::Yes) return;
            }
            // Taken down now, cleared when the run starts: a cancel before then leaves it.
            earlierOutput = FindEarlierRunOutput(folder, s.ZTcanDeleteLogfile == 1);
        }
    } catch (const fs::filesystem_error&) {
        refuse("Sorry, unable to delete existing files in the selected output folder.\r\n"
               "Please select a different folder and try again.");
        doneCancel = true;
        return;
    }
    Settings& prefs = Prefs();
    prefs.ZTlastDataDirectory = input;
    prefs.ZTlastOutputDirectory = output;
    Program().IncludeCIFs = chkIncludeCIF.Check() != 0 ? 1 : 0;
    Program().CIFsTheSame = chkCIFsTheSame.Check() != 0 ? 1 : 0;
    // File... marks a table or matrix as it picks it. One the dialog remembered is marked the
    // same way, as the numeric data options took it last (as the file reads when they never
    // did): it goes through them as it did then, not on as fragments.
    if (input != pickedInput_ && IsTableOrMatrixName(input))
        MarkTableOrMatrix(input == Program().NumericOptionsInput ? Program().NumericOptionsMatrix
                                                                 : FileReadsAsCorrelationMatrix(input));
    SavePreferences();
    Hide();
    doneCancel = false;
}

}  // namespace trov::app
