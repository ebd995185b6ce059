#pragma once
// The main program's command line: splitting it into arguments and choosing the mode.
// The dispatch decides; the windows it needs are reached through CommandLineHost, which the
// main window implements (and tests replace).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// Splits at blanks and tabs outside double quotes; quotes group blanks into one argument and
// are dropped. Element 0 is empty, elements 1 to n are the arguments; arguments beyond
// maxArgs are dropped.
std::vector<std::string> SplitCommandLine(std::string_view commandLine, int maxArgs = 10);

class CommandLineHost {
public:
    virtual ~CommandLineHost() = default;
    virtual void ShowMainWindow() = 0;
    // Hidden and minimised, behind a tray icon, for the background run.
    virtual void HideMainWindowToTray() = 0;
    virtual void LoadPreferences() = 0;
    virtual void ReadSampleInfoFormat() = 0;
    // The multi-dataset run driver (multiDB.ZTrunMultipleData).
    virtual void RunMultipleData(std::string& kind) = 0;
    // A new automatic-run window, which starts the mode it finds in the main window's values;
    // the run it starts has ended when it returns.
    virtual void ShowNewAutoDB() = 0;
    // Opens a pattern database in a new database window, writable first and read-only when
    // that fails; 0 on success, else the database's open status.
    virtual int OpenPatternDB(const std::string& path, bool& readOnly) = 0;
    // Loads a pattern file and shows it in the pattern editor, read-only.
    virtual void EditPatternFileReadOnly(const std::string& path) = 0;
    // Puts the folders of an automatic run into the options dialog and applies it.
    virtual void SetAutomaticRunFolders(const std::string& dataFolder, const std::string& outputFolder,
                                        const std::optional<std::string>& fileCount,
                                        const std::string& knownPhases) = 0;
    // Imports a submission of the outside submission system.
    virtual void ImportSubmission() = 0;
};

// Sets the run values of the main window and the start-up values from the arguments (as
// SplitCommandLine gives them) and starts what they ask for.
void DispatchCommandLine(const std::vector<std::string>& args, CommandLineHost& host);

// Arguments 1 to n joined by single blanks and trimmed, so that an unquoted path with
// blanks arrives whole; a relative path is taken from the start folder.
std::string PathFromArguments(const std::vector<std::string>& args, std::size_t first = 1);

}  // namespace trov::app
