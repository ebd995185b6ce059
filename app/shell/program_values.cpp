/*
 * Holds the shell's shared state in file-local globals; the accessors for the two value structs
 * return references, so a change made through one is seen by later readers.
 */
#include "app/shell/program_values.h"

namespace trov::app {

namespace {
ProgramValues gProgram;
MainWindowValues gMainWindow;
std::string gCommandLine;
std::filesystem::path gStartFolder;
}  // namespace

ProgramValues& Program() { return gProgram; }
MainWindowValues& MDIMainValues() { return gMainWindow; }

const std::string& CommandLineText() { return gCommandLine; }
void SetCommandLineText(std::string text) { gCommandLine = std::move(text); }

std::string CommandLineFromArguments(int argc, const char* const* argv) {
    std::string line;
    // Starts at 1 to leave out the program name: the arguments a and b c give a "b c".
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (!line.empty()) line += ' ';
        if (arg.find_first_of(" \t") != std::string::npos) line += '"' + arg + '"';
        else line += arg;
    }
    return line;
}

const std::filesystem::path& StartFolder() { return gStartFolder; }
void SetStartFolder(std::filesystem::path folder) { gStartFolder = std::move(folder); }

void ResetProgramValues() {
    // Assigned in place, so references handed out earlier stay valid and show the defaults.
    gProgram = ProgramValues{};
    gMainWindow = MainWindowValues{};
    gCommandLine.clear();
}

}  // namespace trov::app
