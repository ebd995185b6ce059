#pragma once
// The rules of the protein edition's outside tools, without Qt: the one environment every
// tool start is given (the program's own is never changed), the front window's settings
// file, the tools' notification lines and status texts, the hand-over of a finished score
// matrix, the "path.dat" file and the viewer's arguments.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trov::app {

// Changes made for the protein tools on top of the program's own environment: a variable
// set to a value, or removed. Reads fall back on the program's environment.
class ToolEnvironment {
public:
    std::optional<std::string> Get(const std::string& name) const;
    void Set(const std::string& name, const std::string& value) { changes_[name] = value; }
    void Remove(const std::string& name) { changes_[name] = std::nullopt; }
    void Clear() { changes_.clear(); }
    const std::map<std::string, std::optional<std::string>>& Changes() const { return changes_; }
    // The environment of a started tool: the base with the changes applied.
    std::map<std::string, std::string> Resolve(std::map<std::string, std::string> base) const;

private:
    std::map<std::string, std::optional<std::string>> changes_;
};

// The program-wide environment of the protein tools.
ToolEnvironment& ProteinToolEnvironment();
// The program's own environment as name/value pairs.
std::map<std::string, std::string> ProcessEnvironment();

// Variables naming the front window's notifier: its socket path and the run's token.
inline constexpr const char* kNotifierVariable = "pTROV_NOTIFIER_HWND";
inline constexpr const char* kNotifierTokenVariable = "pTROV_NOTIFIER_TOKEN";

// True when splitting the list at every separator gives an element equal to the item.
bool IsInList(std::string_view list, std::string_view item, char separator = ':');

// What the tool-environment rules change: the tools' PATH and HOME, each only when set.
struct ToolEnvironmentChange {
    std::optional<std::string> path;
    std::optional<std::string> home;
};
// The program folder and its tool suite ("CCP4") go first on PATH when missing; HOME becomes
// the suite's folder when the suite is neither on PATH nor named by CCP4. Entries join with
// ":" and no entry is ever empty (an empty one would stand for the current folder).
ToolEnvironmentChange ToolEnvironmentRules(const std::string& programFolder, const std::string& path,
                                           const std::string& suiteVariable);
// Applies the rules to the environment for the program folder; nothing when it is empty.
void SetToolEnvironment(ToolEnvironment& environment, const std::string& programFolder);
// The folder of the running program, without a trailing separator; empty when unknown.
std::string ProgramFolder();

// PDBROOT as the tools would see it, trimmed of blanks; a value of 255 characters or more
// reads as empty.
std::string ReadPdbRoot(const ToolEnvironment& environment);

// The protein tools and where each is looked for: its settings entry, else its default in
// the program folder.
enum class ProteinTool { Splitter, Converter, MatrixBuilder };
std::string ProteinToolPath(ProteinTool tool, const std::string& programFolder);
// The arguments of each start.
std::vector<std::string> SplitterArguments();
std::vector<std::string> ConverterArguments();
std::vector<std::string> MatrixBuilderArguments(bool compareOneChain, const std::string& chain,
                                                const std::string& threshold);
// The command as logged: the program in double quotes, then the arguments.
std::string ToolCommandText(const std::string& program, const std::vector<std::string>& arguments);

// The front window's settings file "pTROVFront.cfg" (per-user folder).
struct ProteinFrontFolders {
    std::optional<std::string> pdbRoot;
    std::optional<std::string> workDir;
};
std::filesystem::path ProteinFrontConfigFile();
// Reads "PDBRootDir" and "WorkDir" into the folders. An empty line, or one of the two keys
// without "=", ends the reading; the lines before it keep their effect.
void ReadProteinFrontConfig(std::string_view text, ProteinFrontFolders& folders);
std::string ProteinFrontConfigText(const std::string& pdbRoot, const std::string& workDir);

// "Operation: " + operation name + status name; empty for numbers outside the tables. A
// status above 0 counts as failed.
std::string NotifierStatusLine(int operation, int status);
// The operation and status of a notification line "token x y"; nothing unless the token
// matches and both numbers read whole.
std::optional<std::pair<int, int>> ParseNotifierLine(std::string_view line, std::string_view token);
// True for the status lines that hand a finished matrix over.
bool IsMatrixDoneLine(const std::string& statusLine);

// The score-matrix builder's outputs.
inline constexpr const char* kMatrixNames[] = {"Matrixs.txt", "MATRIXi.txt", "MATRIXr.txt", "MATRIXm.txt"};
// Deletes what a previous matrix build left in the output folder.
void DeleteOldToolOutputs(const std::filesystem::path& folder);
// The hand-over's gate: a notification takes any of the matrix names, Start Analysis only the
// first.
enum class HandOverForm { Notification, StartAnalysis };
bool MatrixFound(const std::filesystem::path& folder, HandOverForm form);
// True when any of the matrix names is present.
bool AnyMatrixPresent(const std::filesystem::path& folder);
// The first present matrix becomes "matrix.dat", "my.log" "TROVlog.txt" and the chain list
// "labels.txt" "labels.dat", each source deleted; missing sources are skipped.
void RenameToolOutputs(const std::filesystem::path& folder);
// The folder text joined with "matrix.dat" by exactly one separator.
std::string JoinMatrixFile(const std::string& folder);

// "path.dat": the PDB folder and "1" or "0", each line ended by CR LF, replacing an old one.
// False (the error log names the file) when it cannot be written.
bool WritePdbPathFile(const std::filesystem::path& folder, const std::string& pdbFolder, bool divided);

// Sets PDBROOT, HOME (the suite folder) and PDBDIVIDEDDIR ("1", or removed) for the tools
// and writes "path.dat" in the results folder; false when that file could not be written
// (the environment stays).
bool ApplyPdbEnvironment(ToolEnvironment& environment, const std::string& programFolder, const std::string& pdbFolder,
                         bool divided, const std::string& resultsFolder);

// The viewer's option: "/info" for information, else "/show_ssm" for the superposition
// method "SSM" exactly and "/show_theseus" for any other.
std::string ViewerOption(const std::string& superpositionMethod, bool information);
// The option, then each selected (non-empty) label as an argument of its own.
std::vector<std::string> ViewerArguments(const std::string& option, const std::vector<std::string>& selectedLabels);
// "SplitChains" beside the results folder when it exists, else the results folder.
std::filesystem::path ViewerWorkingFolder(const std::string& resultsFolder);

}  // namespace trov::app
