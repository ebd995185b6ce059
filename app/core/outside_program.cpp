/*
 * Checks that a program can be run, then starts it as a separate process and turns the outcome
 * into one error number with its text. StartDetachedProgram runs the file check first and only
 * then calls the installed starter or, without one, Spawn; both routes end in the same number,
 * where 0 means started. StructureViewerCall builds the call from the settings, and
 * StructureViewerNotStarted words the failure for the same call. The starter is the one piece of
 * shared state, kept behind a mutex.
 */
#include "app/core/outside_program.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <mutex>
#include <thread>

#include "app/core/settings.h"
#include "app/core/settings_store.h"

extern char** environ;

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::mutex gStarterMutex;
ProgramStarter gStarter;

// 0 when the program is an executable regular file, else the error number that says why not.
int NotExecutable(const std::string& program) {
    // stat follows symbolic links, so a link to an executable file passes.
    if (program.empty()) return ENOENT;
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) return errno;
    // Tested before access, because X_OK on a folder means it may be searched and would succeed.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EACCES;
    return ::access(program.c_str(), X_OK) == 0 ? 0 : errno;
}

// Returns 0 or an error number; the posix_spawn functions return their error instead of setting
// errno.
int Spawn(const ProgramCall& call) {
    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
    if (!call.workingFolder.empty()) {
        // The folder change happens in the child only; this process keeps its working folder.
        if (const int error = posix_spawn_file_actions_addchdir_np(&actions, call.workingFolder.c_str()); error != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return error;
        }
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the viewer outlives a closed terminal and our own end.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::error_code ec;
    std::vector<std::string> args;
    // Made absolute against our own working folder, since a relative path would otherwise be
    // resolved after the child has entered workingFolder.
    args.push_back(fs::absolute(call.program, ec).string());
    args.insert(args.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // must outlive the posix_spawn call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, args.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return error;
    // Nobody waits for the viewer; this collects it when it ends so that it leaves no zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

// Joins without adding a separator: "/opt/viewer/" and "mercury" give "/opt/viewer/mercury".
std::string Setting(const std::string& value, const std::string& folder, const char* name) {
    return value.empty() ? folder + name : value;
}

}  // namespace

void SetProgramStarter(ProgramStarter starter) {
    std::lock_guard lock(gStarterMutex);
    gStarter = std::move(starter);
}

bool StartDetachedProgram(const ProgramCall& call) {
    ProgramStartError ignored;
    return StartDetachedProgram(call, ignored);
}

bool StartDetachedProgram(const ProgramCall& call, ProgramStartError& error) {
    error = {};
    int number = NotExecutable(call.program);
    if (number == 0) {
        ProgramStarter starter;
        {
            // Copied under the lock but called outside it, so a starter that calls
            // SetProgramStarter does not deadlock.
            std::lock_guard lock(gStarterMutex);
            starter = gStarter;
        }
        try {
            // A starter answers only true or false, so its refusal is reported as the general EIO,
            // while Spawn gives the exact number.
            number = starter ? (starter(call) ? 0 : EIO) : Spawn(call);
        } catch (...) {
            number = EIO;
        }
    }
    if (number == 0) return true;
    error.number = number;
    error.description = std::generic_category().message(number);
    return false;
}

ProgramCall StructureViewerCall(const std::string& softwareFolder, const std::string& hitList, bool useMercury) {
    ProgramCall call;
    if (useMercury) {
        call.program = Setting(Prefs().DBTmercuryProgram, softwareFolder, "mercury");
        call.arguments = {hitList};
    } else {
        call.program = Setting(Prefs().DBTpythonProgram, softwareFolder, "Python/Pythonw");
        // The interpreter is the program started, so the script has to be its first argument.
        call.arguments = {Setting(Prefs().DBTpythonScript, softwareFolder, "lib/csds.py"), "-gcd", hitList};
    }
    return call;
}

std::string StructureViewerNotStarted(const ProgramCall& call, bool useMercury) {
    std::error_code ec;
    const std::string program = fs::absolute(call.program, ec).string();
    const std::string where = " ([Database] section of " + SettingsFile().string() + ").";
    if (useMercury)
        return "The structure viewer " + program + " could not be started. Please name its program in the setting "
               "DBTmercuryProgram" + where;
    return "The structure database's Python interpreter " + program + " could not be started. Please name it in the "
           "setting DBTpythonProgram, and its script in DBTpythonScript" + where;
}

}  // namespace trov::app
