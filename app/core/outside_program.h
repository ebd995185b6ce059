#pragma once
// Starting outside programs (structure viewers, the frame viewer): always an argument vector,
// never a command line through a shell, and detached: the program is not waited for. Where
// the outside programs live is taken from settings entries whose empty default is the
// vendor's program name inside its install folder.

#include <functional>
#include <string>
#include <vector>

namespace trov::app {

struct ProgramCall {
    std::string program;
    std::vector<std::string> arguments;  // without the program itself
    std::string workingFolder;           // empty: the program's own folder is not entered
};

// Tests install a recorder in place of the real start; an empty starter restores it. The
// program's existence is checked before either is called.
using ProgramStarter = std::function<bool(const ProgramCall&)>;
void SetProgramStarter(ProgramStarter starter);

// Starts the program and returns at once. False, with nothing started, when the program is
// not an executable file or the start failed.
bool StartDetachedProgram(const ProgramCall& call);

// Why a start failed: the system's error number and its text.
struct ProgramStartError {
    int number = 0;
    std::string description;
};
bool StartDetachedProgram(const ProgramCall& call, ProgramStartError& error);

// The structure viewer on a hit list: Mercury with [hitList], else the structure database's
// script under its Python interpreter with [script, "-gcd", hitList]. softwareFolder ends
// with a separator.
ProgramCall StructureViewerCall(const std::string& softwareFolder, const std::string& hitList, bool useMercury);

// Why a structure viewer call started nothing, for the user: the program looked for (its full
// path) and the setting that names it.
std::string StructureViewerNotStarted(const ProgramCall& call, bool useMercury);

}  // namespace trov::app
