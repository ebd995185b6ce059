/*
 * Works out what the outside protein tools are started with and takes over the files they leave
 * behind. Environment changes gather in a ToolEnvironment: the rules read PATH and CCP4 through
 * it, write their results back into it, and Resolve lays them over a copy of the base variables. A
 * notification line is parsed into two numbers, which NotifierStatusLine turns into the text that
 * IsMatrixDoneLine recognises, so their wording must agree. MatrixFound tells whether a matrix is
 * there, and RenameToolOutputs moves it to its final name. Old outputs have to be deleted before
 * "path.dat" is written, since the deletion takes that file too.
 */
#include "app/results/core/protein_tools.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"

// POSIX leaves this declaration to the program, and it must stand outside the namespace to name
// the C library's variable.
extern char** environ;

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Serves both as the folder name below the program folder and as the name of the environment
// variable that SetToolEnvironment reads, so changing it changes both.
constexpr const char* kSuiteFolder = "CCP4";
constexpr const char* kPathFile = "path.dat";

// Strips blanks only; tabs and line ends stay. Text of nothing but blanks gives an empty string.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string SuiteFolder(const std::string& programFolder) { return programFolder + "/" + kSuiteFolder; }

// The error_code form keeps an unreadable path from throwing; it then counts as not there.
bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

void RemoveQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

// Copies over an existing target, then deletes the source; a failed copy keeps the source.
void MoveReplacing(const fs::path& source, const fs::path& target) {
    if (!Exists(source)) return;
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(source, ec);
}

// Accepts a number only when it fills the whole text: "12" passes, "12x" and "+12" do not. The
// value may have changed even on false, as "12x" still stores 12.
bool ReadWholeInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> ToolEnvironment::Get(const std::string& name) const {
    // A removed variable is in the map without a value, so it reads as unset here and does not
    // fall through to the program's own one.
    if (auto it = changes_.find(name); it != changes_.end()) return it->second;
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

std::map<std::string, std::string> ToolEnvironment::Resolve(std::map<std::string, std::string> base) const {
    for (const auto& [name, value] : changes_) {
        if (value) base[name] = *value;
        else base.erase(name);
    }
    return base;
}

// One shared instance, built on the first call, so changes made through one caller are seen by the
// others.
ToolEnvironment& ProteinToolEnvironment() {
    static ToolEnvironment environment;
    return environment;
}

std::map<std::string, std::string> ProcessEnvironment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        // Entries without a name cannot become a pair and are skipped. Splitting at the first "="
        // keeps later ones in the value: "A=b=c" gives "A" and "b=c".
        if (equals == std::string_view::npos || equals == 0) continue;
        // emplace keeps the first of two entries with the same name.
        variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return variables;
}

// Compares whole elements, so "/opt/t" is not found in "/opt/t2:/usr/bin". An empty list holds
// nothing, not even an empty item.
bool IsInList(std::string_view list, std::string_view item, char separator) {
    if (list.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const auto end = list.find(separator, start);
        if (list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == item) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

// Works on plain strings and changes nothing itself. With the folder "/opt/t", the path "/usr/bin"
// and no suite variable, path becomes "/opt/t:/opt/t/CCP4:/usr/bin" and home "/opt/t/CCP4". Run
// again on that path it finds both folders and returns no change, so repeated calls do not
// lengthen PATH.
ToolEnvironmentChange ToolEnvironmentRules(const std::string& programFolder, const std::string& path,
                                           const std::string& suiteVariable) {
    ToolEnvironmentChange change;
    std::vector<std::string> additions;
    if (path.empty() || !IsInList(path, programFolder)) additions.push_back(programFolder);
    const std::string suite = SuiteFolder(programFolder);
    // An empty path brings the suite in even when the suite variable is set; with a path present,
    // a set variable keeps both the suite entry and HOME out.
    if ((!IsInList(path, suite) && suiteVariable.empty()) || path.empty()) {
        change.home = suite;
        additions.push_back(suite);
    }
    if (additions.empty()) return change;
    std::string joined;
    for (const std::string& entry : additions) joined += (joined.empty() ? "" : ":") + entry;
    // The old path is joined only when it has text, otherwise the result would end in ":" and gain
    // an empty entry.
    if (!path.empty()) joined += ":" + path;
    change.path = joined;
    return change;
}

void SetToolEnvironment(ToolEnvironment& environment, const std::string& programFolder) {
    if (programFolder.empty()) return;
    // Both values are read through the environment, so changes made earlier count as well as the
    // program's own variables.
    const ToolEnvironmentChange change = ToolEnvironmentRules(
        programFolder, environment.Get("PATH").value_or(""), environment.Get(kSuiteFolder).value_or(""));
    if (change.home) environment.Set("HOME", *change.home);
    if (change.path) environment.Set("PATH", *change.path);
}

std::string ProgramFolder() {
    std::error_code ec;
    // Linux keeps this link to the running executable, so the result does not depend on the
    // current folder or on how the program was called.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path().string();
}

std::string ReadPdbRoot(const ToolEnvironment& environment) {
    const std::string value = environment.Get("PDBROOT").value_or("");
    // The value came through a buffer of 255 characters; a longer one read as nothing.
    if (value.size() >= 255) return {};
    return Trim(value);
}

// A path from the settings is taken as it stands, without a look at whether the file exists; the
// default applies only when the entry is empty.
std::string ProteinToolPath(ProteinTool tool, const std::string& programFolder) {
    const Settings& s = Prefs();
    switch (tool) {
    case ProteinTool::Splitter:
        return s.vorlekPath.empty() ? programFolder + "/bin/vorlek" : s.vorlekPath;
    case ProteinTool::Converter:
        return s.halvosPath.empty() ? programFolder + "/halvos.cmd" : s.halvosPath;
    case ProteinTool::MatrixBuilder:
        return s.kavimxPath.empty() ? programFolder + "/bin/kavimx" : s.kavimxPath;
    }
    return {};
}

std::vector<std::string> SplitterArguments() { return {"/SPLIT"}; }

std::vector<std::string> ConverterArguments() { return {"d"}; }

// The chain and the threshold go by position, the chain first, and are passed only together.
std::vector<std::string> MatrixBuilderArguments(bool compareOneChain, const std::string& chain,
                                                const std::string& threshold) {
    std::vector<std::string> arguments{"/debug"};
    if (compareOneChain) {
        arguments.push_back(chain);
        arguments.push_back(threshold);
    }
    return arguments;
}

// Arguments are joined without quotes, so the text is for reading: one argument holding a blank
// looks like two.
std::string ToolCommandText(const std::string& program, const std::vector<std::string>& arguments) {
    std::string text = "\"" + program + "\"";
    for (const std::string& argument : arguments) text += " " + argument;
    return text;
}

fs::path ProteinFrontConfigFile() { return UserFolder() / "pTROVFront.cfg"; }

void ReadProteinFrontConfig(std::string_view text, ProteinFrontFolders& folders) {
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Moved on before the line is looked at, so that the "continue" below cannot read the same
        // line again.
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return;
        const auto first = line.find('=');
        // Without "=" the key is the whole line; an unknown key is therefore skipped, while one of
        // the two known ones reaches the return below.
        const std::string_view key = line.substr(0, first);
        if (key != "PDBRootDir" && key != "WorkDir") continue;
        if (first == std::string_view::npos) return;
        const std::string_view rest = line.substr(first + 1);
        // The value ends at a second "=", so "WorkDir=/a=b" gives "/a". "WorkDir=" sets an empty
        // value, which differs from a folder never set, and a repeated key overwrites the earlier
        // one.
        const std::string value(rest.substr(0, rest.find('=')));
        (key == "PDBRootDir" ? folders.pdbRoot : folders.workDir) = value;
    }
}

std::string ProteinFrontConfigText(const std::string& pdbRoot, const std::string& workDir) {
    return "PDBRootDir=" + pdbRoot + "\r\nWorkDir=" + workDir + "\r\n";
}

std::string NotifierStatusLine(int operation, int status) {
    static const char* const kOperations[] = {"",          "Split PDB ",   "PDB to 4DA ",           "ListPDBs ",
                                              "ListHits ", "Make MATRIX ", "Superpose/Information "};
    static const char* const kStatuses[] = {"Done ", " Failed "};
    // Folds every positive status into index 1 of the two-entry table; negative ones are turned
    // away below.
    if (status > 0) status = 1;
    if (operation < 0 || operation > 6 || status < 0) return {};
    return std::string("Operation: ") + kOperations[operation] + kStatuses[status];
}

// With the token "k", the line "k 5 0" gives 5 and 0. "k 5 0 1" gives nothing because "0 1" is not
// one whole number, and neither does a doubled blank. An empty token matches no line.
std::optional<std::pair<int, int>> ParseNotifierLine(std::string_view line, std::string_view token) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find(' ');
    if (first == std::string_view::npos || token.empty() || line.substr(0, first) != token) return std::nullopt;
    const std::string_view numbers = line.substr(first + 1);
    const auto second = numbers.find(' ');
    if (second == std::string_view::npos) return std::nullopt;
    int x = 0;
    int y = 0;
    if (!ReadWholeInt(numbers.substr(0, second), x) || !ReadWholeInt(numbers.substr(second + 1), y))
        return std::nullopt;
    return std::make_pair(x, y);
}

// These are the texts NotifierStatusLine builds for operations 5 and 0 with status 0, trailing
// blank included; a change to its tables must be repeated here.
bool IsMatrixDoneLine(const std::string& statusLine) {
    return statusLine == "Operation: Make MATRIX Done " || statusLine == "Operation: Done ";
}

// Without this a matrix from an earlier build would pass MatrixFound as a new one. The renamed
// files, such as "matrix.dat", are not touched.
void DeleteOldToolOutputs(const fs::path& folder) {
    for (const char* name : kMatrixNames) RemoveQuietly(folder / name);
    for (const char* name : {"my.log", "labels.txt", kPathFile}) RemoveQuietly(folder / name);
}

bool MatrixFound(const fs::path& folder, HandOverForm form) {
    if (form == HandOverForm::StartAnalysis) return Exists(folder / kMatrixNames[0]);
    return AnyMatrixPresent(folder);
}

bool AnyMatrixPresent(const fs::path& folder) {
    for (const char* name : kMatrixNames)
        if (Exists(folder / name)) return true;
    return false;
}

void RenameToolOutputs(const fs::path& folder) {
    // The order of the names decides: with "MATRIXi.txt" and "MATRIXr.txt" present, the first
    // becomes "matrix.dat" and the second stays where it is.
    for (const char* name : kMatrixNames) {
        if (!Exists(folder / name)) continue;
        MoveReplacing(folder / name, folder / "matrix.dat");
        break;
    }
    MoveReplacing(folder / "my.log", folder / "TROVlog.txt");
    // The chain list is kept under the name the numeric run reads its labels from.
    MoveReplacing(folder / "labels.txt", folder / "labels.dat");
}

std::string JoinMatrixFile(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder + "matrix.dat";
    return folder + "/matrix.dat";
}

bool WritePdbPathFile(const fs::path& folder, const std::string& pdbFolder, bool divided) {
    const fs::path file = folder / kPathFile;
    // Removed first so that a failed open does not leave the previous location behind for a
    // reader.
    RemoveQuietly(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << pdbFolder << "\r\n" << (divided ? "1" : "0") << "\r\n";
    // The flush brings out write errors, such as a full disk, while they can still be reported;
    // the destructor would swallow them.
    if (out && out.flush()) return true;
    WriteReportLine(false, true, "Unable to write the PDB location file " + file.string(), false, 0);
    return false;
}

bool ApplyPdbEnvironment(ToolEnvironment& environment, const std::string& programFolder, const std::string& pdbFolder,
                         bool divided, const std::string& resultsFolder) {
    environment.Set("PDBROOT", pdbFolder);
    // Set without conditions here, unlike in ToolEnvironmentRules, which leaves HOME alone when
    // the suite is already known.
    environment.Set("HOME", SuiteFolder(programFolder));
    if (divided) environment.Set("PDBDIVIDEDDIR", "1");
    else environment.Remove("PDBDIVIDEDDIR");
    return WritePdbPathFile(resultsFolder, pdbFolder, divided);
}

std::string ViewerOption(const std::string& superpositionMethod, bool information) {
    if (information) return "/info";
    return superpositionMethod == "SSM" ? "/show_ssm" : "/show_theseus";
}

std::vector<std::string> ViewerArguments(const std::string& option, const std::vector<std::string>& selectedLabels) {
    std::vector<std::string> arguments{option};
    // Empty labels are left out, as each would reach the viewer as an empty argument.
    for (const std::string& label : selectedLabels)
        if (!label.empty()) arguments.push_back(label);
    return arguments;
}

fs::path ViewerWorkingFolder(const std::string& resultsFolder) {
    fs::path results(resultsFolder);
    // A trailing "/" leaves the path without a file name; "/d/run/" must first become "/d/run", or
    // its parent would be the results folder itself and "SplitChains" would be sought inside it.
    if (!results.has_filename()) results = results.parent_path();
    const fs::path chains = results.parent_path() / "SplitChains";
    std::error_code ec;
    if (fs::is_directory(chains, ec)) return chains;
    return resultsFolder;
}

}  // namespace trov::app
