#include "app/core/outside_program.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "app/core/settings.h"

extern char** environ;

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::mutex gStarterMutex;
ProgramStarter gStarter;

bool Executable(const std::string& program) {
    struct stat st {};
    return !program.empty() && ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(program.c_str(), X_OK) == 0;
}

bool Spawn(const ProgramCall& call) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (!call.workingFolder.empty() && posix_spawn_file_actions_addchdir_np(&actions, call.workingFolder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the viewer outlives a closed terminal and our own end.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::error_code ec;
    std::vector<std::string> args;
    args.push_back(fs::absolute(call.program, ec).string());
    args.insert(args.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, args.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    // Nobody waits for the viewer; this collects it when it ends so that it leaves no zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

std::string Setting(const std::string& value, const std::string& folder, const char* name) {
    return value.empty() ? folder + name : value;
}

}  // namespace

void SetProgramStarter(ProgramStarter starter) {
    std::lock_guard lock(gStarterMutex);
    gStarter = std::move(starter);
}

bool StartDetachedProgram(const ProgramCall& call) {
    if (!Executable(call.program)) return false;
    ProgramStarter starter;
    {
        std::lock_guard lock(gStarterMutex);
        starter = gStarter;
    }
    try {
        return starter ? starter(call) : Spawn(call);
    } catch (...) {
        return false;
    }
}

ProgramCall StructureViewerCall(const std::string& softwareFolder, const std::string& hitList, bool useMercury) {
    ProgramCall call;
    if (useMercury) {
        call.program = Setting(Prefs().DBTmercuryProgram, softwareFolder, "mercury");
        call.arguments = {hitList};
    } else {
        call.program = Setting(Prefs().DBTpythonProgram, softwareFolder, "Python/Pythonw");
        call.arguments = {Setting(Prefs().DBTpythonScript, softwareFolder, "lib/csds.py"), "-gcd", hitList};
    }
    return call;
}

}  // namespace trov::app
