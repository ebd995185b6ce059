#pragma once
// The calls the library exports, without their C boundary: each runs one routine on its
// module's tables and guards it, so that an exception escaping the routine releases the module's
// tables, shows one box naming the module and gives 1; and the command-line entry that runs the
// structure readers or the symmetry mapping from nine tokens.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trov::fragment {

std::int32_t CallCifIn(const std::string& fgdFile, const std::string& corFile, const std::string& cifFile,
                       const std::string& logFile, std::int32_t fragmentNumber);
// CifIn on the structure of one data block of the CIF: the block at `place` (from 1) where given,
// else the one named by the text after its "data_".
std::int32_t CallCifInBlock(const std::string& fgdFile, const std::string& corFile, const std::string& cifFile,
                            const std::string& logFile, std::int32_t fragmentNumber, const std::string& block,
                            std::int32_t place = 0);
std::int32_t CallResIn(const std::string& fgdFile, const std::string& corFile, const std::string& resFile,
                       const std::string& logFile);
std::int32_t CallDoSymMap(const std::string& fgdFile, const std::string& corFile, const std::string& selectedFgdFile,
                          const std::string& selectedCorFile, const std::string& parameterFile,
                          const std::string& logFile, std::int32_t verbose, std::int32_t autoSelect,
                          const std::string& preprocessingLogFile, std::int32_t calculationMode);
std::int32_t CallDoSelectProc(const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, const std::string& text5, const std::string& text6,
                              std::int32_t int7, std::int32_t int8, std::int32_t int9);
std::int32_t CallReadCQSFile(const std::string& file, const std::string& outName, const std::string& reserved,
                             const std::string& logFile);
// ReadCQSFile (file, "", "", ""): the view of the file's search fragment.
std::int32_t CallViewFGDFile(const std::string& file);

// A seam for the tests: called with the module's name ("CifIn", "ResIn", "SymMap", "SelectProc",
// "Read_CQS") inside the guard, before the routine runs; it may throw. Null removes it. Gives the
// previous one.
using GuardProbe = std::function<void(std::string_view module)>;
GuardProbe SetGuardProbe(GuardProbe probe);

// What the command-line entry calls; the defaults are the calls above.
struct CommandTargets {
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&,
                               std::int32_t)>
        cifIn = CallCifIn;
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&)>
        resIn = CallResIn;
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, std::int32_t, std::int32_t,
                               const std::string&, std::int32_t)>
        doSymMap = CallDoSymMap;
};

// Tokens separated by runs of blanks, commas, tabs and line feeds (carriage returns too).
std::vector<std::string> CommandTokens(std::string_view commandLine);

// Runs "CifIn", "ResIn" or "DoSymMap" with the eight file names after it: the fragment geometry
// file, the coordinate file, the CIF or RES file, the selected fragment geometry and coordinate
// files, the parameter file, the run log and the pre-processing log. Fewer than nine tokens: the
// box "Need 8 arguments"; another name: "An unknown module called". The result is the routine's,
// or 1 after either box.
std::int32_t RunCommandLine(std::string_view commandLine, const CommandTargets& targets = {});

}  // namespace trov::fragment
