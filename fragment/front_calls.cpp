/*
 * Gives each call its module's tables and one shared guard, so that a caller gets a status number
 * and not an exception. The tables are function-local statics, built on first use and handed to
 * each later call, so a routine finds what an earlier one left there; the symmetry mapping and
 * SelectProc work on the same object. The command-line entry splits its text into tokens and hands
 * them by position to one of three replaceable targets.
 */
#include "fragment/front_calls.h"

#include <mutex>
#include <utility>

#include "fragment/cif_in.h"
#include "fragment/frame.h"
#include "fragment/query_file.h"
#include "fragment/res_in.h"
#include "fragment/select_proc.h"
#include "fragment/symmetry_mapping.h"

namespace trov::fragment {

namespace {

// A refused command line also gives 1, so only the box text tells the two apart.
constexpr std::int32_t kCallFailed = 1;

// Handed out by reference, so that SetGuardProbe replaces the very object that Guarded reads.
GuardProbe& Probe() {
    static GuardProbe probe;
    return probe;
}

// The modules' tables live as long as the library, as the routines' modules do.
MCIFIN& CifModule() {
    static MCIFIN module;
    return module;
}
MRESIN& ResModule() {
    static MRESIN module;
    return module;
}
MSYMMAP& SymmapModule() {
    static MSYMMAP module;
    return module;
}
MREAD_CQS& ReadCqsModule() {
    static MREAD_CQS module;
    return module;
}

// Runs the routine; anything it throws releases the module's tables and ends in one box.
template <class Module, class Routine>
std::int32_t Guarded(Module& module, std::string_view name, Routine&& routine) {
    try {
        // Inside the try, so a probe that throws takes the same path as a throwing routine. An
        // empty std::function would itself throw when called, hence the test.
        if (Probe()) Probe()(name);
        return routine(module);
    } catch (...) {
        // A second exception, thrown by the release itself, is dropped here, so the box still
        // appears and the caller still gets 1.
        try {
            module.FREE_ALL();
        } catch (...) {
        }
        ShowMessageBox("An unexpected exception occurred in module " + std::string(name), 0, 0);
        return kCallFailed;
    }
}

}  // namespace

GuardProbe SetGuardProbe(GuardProbe probe) { return std::exchange(Probe(), std::move(probe)); }

std::int32_t CallCifIn(const std::string& fgdFile, const std::string& corFile, const std::string& cifFile,
                       const std::string& logFile, std::int32_t fragmentNumber) {
    return CallCifInBlock(fgdFile, corFile, cifFile, logFile, fragmentNumber, {}, 0);
}

std::int32_t CallCifInBlock(const std::string& fgdFile, const std::string& corFile, const std::string& cifFile,
                            const std::string& logFile, std::int32_t fragmentNumber, const std::string& block,
                            std::int32_t place) {
    return Guarded(CifModule(), "CifIn", [&](MCIFIN& m) {
        // The routine takes the structure file first, before the fragment geometry file, unlike
        // the parameters of this call. All of them are strings, so a wrong order would still
        // compile.
        return GRAB_GEOM_AC(m, cifFile, fgdFile, corFile, logFile, fragmentNumber, block, place);
    });
}

std::int32_t CallResIn(const std::string& fgdFile, const std::string& corFile, const std::string& resFile,
                       const std::string& logFile) {
    return Guarded(ResModule(), "ResIn", [&](MRESIN& m) { return RES_IN(m, resFile, fgdFile, corFile, logFile); });
}

std::int32_t CallDoSymMap(const std::string& fgdFile, const std::string& corFile, const std::string& selectedFgdFile,
                          const std::string& selectedCorFile, const std::string& parameterFile,
                          const std::string& logFile, std::int32_t verbose, std::int32_t autoSelect,
                          const std::string& preprocessingLogFile, std::int32_t calculationMode) {
    return Guarded(SymmapModule(), "SymMap", [&](MSYMMAP& m) {
        return SYMMAP(m, fgdFile, corFile, selectedFgdFile, selectedCorFile, parameterFile, logFile, verbose,
                      autoSelect, preprocessingLogFile, calculationMode);
    });
}

std::int32_t CallDoSelectProc(const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, const std::string& text5, const std::string& text6,
                              std::int32_t int7, std::int32_t int8, std::int32_t int9) {
    // Works on the tables of CallDoSymMap: an exception here releases what that call left as well.
    return Guarded(SymmapModule(), "SelectProc", [&](MSYMMAP& m) {
        return SELECTPROC(m, text1, text2, text3, text4, text5, text6, int7, int8, int9);
    });
}

std::int32_t CallReadCQSFile(const std::string& file, const std::string& outName, const std::string& reserved,
                             const std::string& logFile) {
    return Guarded(ReadCqsModule(), "Read_CQS",
                   [&](MREAD_CQS& m) { return READ_CQS(m, file, outName, reserved, logFile); });
}

std::int32_t CallViewFGDFile(const std::string& file) { return CallReadCQSFile(file, "", "", ""); }

std::vector<std::string> CommandTokens(std::string_view commandLine) {
    std::vector<std::string> tokens;
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 0;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && separator(commandLine[i])) ++i;
        const std::size_t start = i;
        while (i < commandLine.size() && !separator(commandLine[i])) ++i;
        // Trailing separators bring the scan to the end with i equal to start, so no empty token
        // arises: "a,, b " gives "a" and "b".
        if (i > start) tokens.emplace_back(commandLine.substr(start, i - start));
    }
    return tokens;
}

std::int32_t RunCommandLine(std::string_view commandLine, const CommandTargets& targets) {
    const std::vector<std::string> t = CommandTokens(commandLine);
    // The routine's name and eight arguments make nine tokens. This check comes before any
    // indexing, as t[8] is read below; tokens beyond the ninth are ignored.
    if (t.size() < 9) {
        ShowMessageBox("Need 8 arguments", 0, 0);
        return 1;
    }
    // The selected files, the parameter file and the pre-processing log are not used here, but
    // their tokens must be present to keep the run log at t[7].
    if (t[0] == "CifIn") return targets.cifIn(t[1], t[2], t[3], t[7], 1);
    if (t[0] == "ResIn") return targets.resIn(t[1], t[2], t[3], t[7]);
    // Skips t[3], the structure file. Verbose and automatic selection are off, and the calculation
    // mode is 1.
    if (t[0] == "DoSymMap") return targets.doSymMap(t[1], t[2], t[4], t[5], t[6], t[7], 0, 0, t[8], 1);
    ShowMessageBox("An unknown module called", 0, 0);
    return 1;
}

}  // namespace trov::fragment
