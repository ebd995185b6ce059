/*
 * Keeps the paths of a run's two logs and its report folder, appends lines to those files,
 * explains why a folder takes no files, and composes the text blocks that open a run. The paths
 * are shared by all threads behind one mutex and looked up again at each write, so they must be
 * set before the first line. WriteReportLine warns the user on failure and, while a
 * HeldOutputScope is active on the calling thread, queues the call instead of writing. The two
 * Quietly functions bypass both the queue and the warning. The header functions only return text.
 */
#include "app/core/run_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

#include "app/core/accounts.h"
#include "app/core/edition.h"
#include "app/core/held_output.h"
#include "app/core/regional_format.h"
#include "app/core/user_paths.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::mutex gLogMutex;
std::string gRunLogFile;
std::string gErrorLogFile;
std::string gReportFolder;

// The parameter is a reference to one of the globals, so the copy is made while the lock is held.
// Taking it by value would read the global before the lock.
std::string Get(const std::string& value) {
    std::lock_guard lock(gLogMutex);
    return value;
}

void Set(std::string& value, const std::string& text) {
    std::lock_guard lock(gLogMutex);
    value = text;
}

// An empty path counts as missing, so a bare "TROVlog.txt", whose parent path is empty, is refused
// by Append instead of landing in the working directory. The error_code overload turns a failed
// lookup into false rather than an exception.
bool FolderExists(const fs::path& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec);
}

// Appends to a file, creating it only when its folder exists.
bool Append(const fs::path& file, const fs::path& folder, const std::string& entry) {
    if (!FolderExists(folder)) return false;
    // Binary mode leaves the CR LF that callers add unchanged on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << entry;
    // A short entry can sit in the stream's buffer until the close, so a full disk may show only
    // then. Testing before the close would miss it.
    out.close();
    return !out.fail();
}

void Warn() { MsgBox("Warning! Unable to write to the logfile."); }

// Both "out" and "out/" give "out/TROVlog.txt"; an empty folder gives the bare name.
std::string JoinInFolder(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

}  // namespace

std::string RunLogFile() { return Get(gRunLogFile); }
void SetRunLogFile(const std::string& path) { Set(gRunLogFile, path); }
std::string ErrorLogFile() { return Get(gErrorLogFile); }
void SetErrorLogFile(const std::string& path) { Set(gErrorLogFile, path); }
std::string ReportFolder() { return Get(gReportFolder); }
void SetReportFolder(const std::string& folder) { Set(gReportFolder, folder); }

std::string RunLogFileIn(const std::string& outputFolder) { return JoinInFolder(outputFolder, "TROVlog.txt"); }
std::string ErrorLogFileIn(const std::string& outputFolder) { return JoinInFolder(outputFolder, "errorlog.txt"); }

std::string ReportPartFile(int reportNumber) {
    const int n = reportNumber > 0 ? reportNumber : 1;
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // stays valid during the call.
    return JoinInFolder(ReportFolder(), ("report_temp" + std::to_string(n) + ".tmp").c_str());
}

namespace {
thread_local HeldOutput* tHeldOutput = nullptr;
}

// Scopes nest: each one remembers the target it replaces and its destructor puts that back, so
// they must end in reverse order on the thread that made them. The scope keeps only a pointer, so
// held has to outlive it.
HeldOutputScope::HeldOutputScope(HeldOutput& held) : previous_(tHeldOutput) { tHeldOutput = &held; }
HeldOutputScope::~HeldOutputScope() { tHeldOutput = previous_; }
HeldOutput* HeldOutputScope::Current() { return tHeldOutput; }

void WriteReportLine(bool toRunLog, bool toErrorLog, const std::string& text, bool toReport, int reportNumber) {
    if (HeldOutput* held = tHeldOutput) {
        // The capture copies the text, because the caller's string may be gone when the entry is
        // replayed. The paths are not captured but looked up at replay, and a replay on a thread
        // that still has a scope would queue the line again.
        held->Add([=] { WriteReportLine(toRunLog, toErrorLog, text, toReport, reportNumber); });
        return;
    }
    try {
        if (toRunLog) {
            const fs::path file = RunLogFile();
            // Returning here skips the remaining targets, which keeps it to one warning per call.
            if (!Append(file, file.parent_path(), text + "\r\n")) return Warn();
        }
        if (toErrorLog) {
            const fs::path file = ErrorLogFile();
            const std::string entry = RegionalDateTimeText(std::time(nullptr)) + "\r\n" + text + "\r\n";
            if (!Append(file, file.parent_path(), entry)) return Warn();
        }
        if (toReport) {
            if (!Append(ReportPartFile(reportNumber), ReportFolder(), text + "\r\n")) return Warn();
        }
    } catch (...) {
        // Showing the warning may itself throw; the inner catch keeps that from reaching code that
        // only wanted to log.
        try {
            Warn();
        } catch (...) {
        }
    }
}

bool FolderWritable(const std::string& folder) {
    return FolderExists(folder) && ::access(folder.c_str(), W_OK) == 0;
}

std::string WhyFolderNotWritable(const std::string& folder) {
    std::error_code ec;
    fs::path part(folder);
    bool itself = true;
    // Climbs to the nearest ancestor that exists. For "/a/b/c" with only "/a" present, part
    // becomes "/a/b", then "/a", and itself turns false at the first step. has_relative_path()
    // ends the climb at the root, whose parent is the root again.
    for (; !fs::exists(part, ec) && part.has_relative_path(); itself = false) part = part.parent_path();
    // A relative path of which nothing exists ends as an empty path. There is no folder to name
    // then, so no reason is given.
    if (part.empty() || !fs::exists(part, ec)) return {};
    const std::string where = itself ? "it" : part.string();
    if (!fs::is_directory(part, ec)) return where + " is a file, not a folder";
    if (::access(part.c_str(), W_OK) == 0) return {};
    // errno is read directly after access(), before another library call can overwrite it.
    const std::string said = std::strerror(errno);
    return itself ? said : "it cannot be made in " + part.string() + ": " + said;
}

std::string UnwritableOutputFolderText(const std::string& folder, const std::string& advice) {
    // Without this trimming, "/out/" would be treated as an entry below "/out", and a file of that
    // name would not be reported as the path itself. A lone "/" is kept.
    std::string named = folder;
    while (named.size() > 1 && (named.back() == '/' || named.back() == '\\')) named.pop_back();
    const std::string why = WhyFolderNotWritable(named);
    return "The output folder " + named + " cannot be written" + (why.empty() ? "" : " (" + why + ")") + ". " +
           (advice.empty() ? "Choose an output folder that can be written and start the run again." : advice);
}

// Looks only at the folders, so logs that have not been created yet pass. A path that is not set
// has an empty parent and gives false.
bool RunLogsWritable() {
    return FolderWritable(fs::path(RunLogFile()).parent_path().string()) &&
           FolderWritable(fs::path(ErrorLogFile()).parent_path().string());
}

bool AppendToRunLogQuietly(const std::string& text) {
    try {
        const fs::path file = RunLogFile();
        return Append(file, file.parent_path(), text + "\r\n");
    } catch (...) {
        return false;
    }
}

bool AppendToProgramLogQuietly(const std::string& text) {
    try {
        const std::string log = RunLogFile();
        // Append makes no folders, so the per-user folder has to exist by the time it is called.
        const fs::path file = log.empty() ? UserFolder() / "TROVlog.txt" : fs::path(log);
        return Append(file, file.parent_path(), text + "\r\n");
    } catch (...) {
        return false;
    }
}

void LogUnattendedQuestion(const std::string& line) {
    std::cerr << line << '\n';
    // Straight to the run log: a failing log must not come back to the prompter with its own warning.
    AppendToRunLogQuietly(line);
}

std::string RunStartedLine(std::time_t when, bool autoMode) {
    return AppTitle() + (autoMode ? " Auto-mode run started at " : " run started at ") + RegionalDateTimeText(when);
}

std::string StartedByLine(const CNTUserWKstn& who) {
    return "Started by user '" + who.UserName() + "' on computer '" + who.ComputerName() + "' in domain '" +
           who.Domain() + "'.";
}

std::string RunHeader(std::time_t when, const CNTUserWKstn& who) {
    return RunStartedLine(when) + "\r\n" + StartedByLine(who);
}

std::string AutoRunDatabaseHeader(std::time_t when, const CNTUserWKstn& who, const std::string& dataFolder) {
    // A table run (or a re-run on a selection) takes one file, which the run's location names
    // with a folder's separator after it: it is named as the file it is.
    std::string file = dataFolder;
    while (file.size() > 1 && (file.back() == '/' || file.back() == '\\')) file.pop_back();
    std::error_code ec;
    // With a regular file "/d/t.db", the location "/d/t.db/" gives "Data file: /d/t.db". Anything
    // else, including a location that does not exist, is shown as a directory exactly as it was
    // passed in.
    const bool isFile = !file.empty() && fs::is_regular_file(file, ec);
    return RunStartedLine(when, true) + "\r\n" + StartedByLine(who) +
           (isFile ? "\r\nData file: " + file : "\r\nPattern data directory: " + dataFolder);
}

std::string AutoRunFilesHeader(std::time_t when, const CNTUserWKstn& who, const std::string& dataFolder,
                               const std::string& outputFolder) {
    return RunStartedLine(when, true) + "\r\n" + StartedByLine(who) + "\r\nData loaded from: " + dataFolder + "\r\n" +
           AppTitle() + " working & output directory: " + outputFolder;
}

std::string QualityControlRunHeader(std::time_t when, const CNTUserWKstn& who, const std::string& dataFolder) {
    return AppTitle() + " quality control mode run started at " + RegionalDateTimeText(when) + "\r\n" +
           StartedByLine(who) + "\r\nSample data directory: " + dataFolder;
}

std::string ExpectedDatasetsLine(int count) { return "Expecting to load " + std::to_string(count) + " datasets."; }

std::string DatasetHeader(int number, const std::string& dataType, const std::string& dataFolder,
                          const std::string& knownFolder) {
    return "Dataset " + std::to_string(number) + " (" + dataType + "):\r\nData location: " + dataFolder +
           "\r\nKnown Phase Location: " + knownFolder;
}

// The comparison is exact, so "numeric" in lower case gets an empty text.
std::string DataTypeNote(const std::string& dataType) {
    if (dataType == "NUMERIC") return "Output generated from raw numeric data.";
    if (dataType == "MATRIX") return "Output generated directly from correlation matrix.";
    return {};
}

}  // namespace trov::app
