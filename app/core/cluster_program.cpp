/*
 * Runs the external cluster programs: writes the control file they are given, starts them as child
 * processes in the output folder, waits for them and reads their result file. The control file
 * must exist before the wait begins, because its disappearance is the sign of completion. Started
 * children stand in a list under a mutex; a detached thread for each one removes it when it ends,
 * and the functions that query or stop a program work from that list. Start failures become
 * numbered messages.
 */
#include "app/core/cluster_program.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "platform/prompter.h"
#include "app/core/settings.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"
#include "platform/text_number.h"

extern char** environ;

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string RealText(float value) {
    char buffer[32];
    // Gives the shortest text that reads back as the same float, with "." whatever the locale:
    // 0.35 is written as "0.35".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string Trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::optional<double> WholeNumber(std::string_view text) {
    const std::string value = Trimmed(text);
    std::size_t used = 0;
    const double number = ParseLeadingNumber(value, &used);
    // Whole means that the entire text is used, not that the number has no fraction: " 2.5 " is
    // accepted, "12x" and blank text are not.
    if (value.empty() || used != value.size()) return std::nullopt;
    return number;
}

std::string Unquoted(std::string text) {
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

// A started program that has not been collected yet. The name is the bare file name, and several
// entries may share it.
struct Child {
    pid_t pid;
    std::string name;
};

// The reapers are detached and may still run while the program exits, so the list they touch
// is never destroyed.
std::mutex& gChildMutex = *new std::mutex;
std::vector<Child>& gChildren = *new std::vector<Child>;
// Empty means the folder of the running executable.
fs::path gProgramFolder;
float gPollSeconds = kClusterPollSeconds;
float gGraceSeconds = kClusterGraceSeconds;

fs::path OwnFolder() {
    std::error_code ec;
    // The link leads to the running executable; if it cannot be read, the current folder serves
    // instead.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

// Collects the child as soon as it ends, whoever waits for it or not, so that it never lingers
// as a zombie. It is reaped only under the list's lock, so a pid still listed is never one that
// the system may already have given to another process.
void ReapWhenEnded(pid_t pid) {
    std::thread([pid] {
        siginfo_t info{};
        // WNOWAIT reports the end but leaves the child uncollected. That lets the thread block
        // here without the lock, which would otherwise stop every query for as long as the program
        // runs.
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(gChildMutex);
        ::waitpid(pid, nullptr, 0);
        std::erase_if(gChildren, [pid](const Child& c) { return c.pid == pid; });
    }).detach();
}

// The start failure's code for a spawn error, in the numbering the messages use.
std::int32_t FailureCode(int error) {
    // These codes are the keys of ShellFailureMessage: ENOENT becomes 2 and is shown as 53, "File
    // not found".
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC: return 11;
    case ENOMEM:
    case EAGAIN: return 8;
    case ETXTBSY: return 26;
    default: return 1;
    }
}

bool ShowFailure(std::int32_t code) {
    const auto [number, text] = ShellFailureMessage(code);
    MsgBox(std::to_string(number) + "\n" + text);
    // The constant result lets callers report and fail in one return statement.
    return false;
}

bool IsExecutableFile(const fs::path& file) {
    struct stat st {};
    // Folders usually carry the execute permission too, hence the test for a regular file.
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// A file that cannot be looked at counts as still there, so the wait never ends early.
bool Present(const fs::path& file) {
    std::error_code ec;
    // A file that is simply absent leaves ec clear; only a lookup that failed sets it.
    return fs::exists(file, ec) || ec;
}

bool ProcessNamed(const std::string& name) {
    // The kernel keeps at most 15 characters of a process name.
    const std::string wanted = name.substr(0, 15);
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        // Only the entries named by digits alone are processes.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        // A process may end between the listing and this read; it is then passed over.
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ...": the name may hold blanks and parentheses itself.
        const std::size_t open = line.find('(');
        // Taking the first "(" and the last ")" gets "a (b)" out of "812 (a (b)) S 1", and the
        // state "S" stands two places after the last one.
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= line.size())
            continue;
        const char state = line[close + 2];
        // Zombies and dead entries still appear in /proc but no longer run.
        if (state == 'Z' || state == 'X') continue;
        if (line.substr(open + 1, close - open - 1) == wanted) found = true;
    }
    closedir(proc);
    return found;
}

}  // namespace

std::int32_t ClusterMethodFromSetting(std::int32_t clusterType) {
    // -1 to 7 pass unchanged, 0 included; anything else becomes 6.
    return clusterType < -1 || clusterType > 7 ? 6 : clusterType;
}

ClusteringControl FirstRunControl(const std::string& outputFolder, std::int32_t laterStages, std::int32_t line9) {
    const Settings& s = Prefs();
    ClusteringControl c;
    c.outputFolder = outputFolder;
    c.method = ClusterMethodFromSetting(s.ClusterType);
    c.verbose = s.ClusterVerbose ? 1 : 0;
    c.debug = s.ClusterDebug ? 1 : 0;
    c.laterStages = laterStages;
    c.line9 = line9;
    c.silhouetteLow = s.ZTsilCutoffLow;
    c.silhouetteHigh = s.ZTsilCutoffHigh;
    // The sense is reversed: the setting says use, the control value says do not, so a setting of
    // 0 gives 1.
    c.noProcrustes = s.ZTuseProcrustes == 0 ? 1 : 0;
    c.noProcrustesScaling = s.ZTuseProcrustesScaling == 0 ? 1 : 0;
    return c;
}

ControlForm ControlFormFor(const std::string& dataType, bool rerun) {
    // Any type but NUMERIC takes the Pattern form, even on a rerun. For NUMERIC, a rerun takes
    // Fragment whatever the fast clustering setting says.
    if (dataType != "NUMERIC") return ControlForm::Pattern;
    return rerun || Prefs().ZTperformFastClustering == 1 ? ControlForm::Fragment : ControlForm::Pattern;
}

std::string ClusteringControlText(const ClusteringControl& c, ControlForm form) {
    // The values carry no names, so their order is the format; a new one in the middle would shift
    // all that follow. Fragment has these 12 lines, Pattern two more.
    std::vector<std::string> lines = {
        c.outputFolder,
        std::to_string(c.method),
        std::to_string(c.verbose),
        std::to_string(c.debug),
        RealText(c.cutLevel),
        std::to_string(c.rerun),
        std::to_string(c.clusters),
        std::to_string(c.laterStages),
        std::to_string(c.line9),
        std::to_string(c.viewIndicator),
        RealText(c.silhouetteLow),
        RealText(c.silhouetteHigh),
    };
    if (form == ControlForm::Pattern) {
        lines.push_back(std::to_string(c.noProcrustes));
        lines.push_back(std::to_string(c.noProcrustesScaling));
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool WriteClusteringControlFile(const fs::path& folder, const ClusteringControl& control, ControlForm form) {
    const fs::path target = folder / kClusteringControlFile;
    std::error_code ec;
    // The old file goes first, so that once it is removed a failed write leaves no settings of an
    // earlier run behind.
    fs::remove(target, ec);
    ReplacementFile out(target);
    if (out.Open() != 0) return false;
    const std::string text = ClusteringControlText(control, form);
    // A short write returns before Commit, so true is given only for a complete text that was also
    // committed.
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return false;
    return out.Commit() == 0;
}

std::optional<ClusteringResult> ReadClusteringResultFile(const fs::path& folder, const std::string& dataType) {
    const auto lines = ReadTextLines(folder / kClusteringResultFile);
    if (!lines) return std::nullopt;
    const bool withIndicator = dataType != "NUMERIC";
    // NUMERIC needs the cut level and the number of clusters; other types need the view indicator
    // as a third line. Further lines are ignored.
    if (lines->size() < (withIndicator ? 3u : 2u)) return std::nullopt;
    const auto cut = WholeNumber((*lines)[0]);
    const auto clusters = WholeNumber((*lines)[1]);
    if (!cut || !clusters) return std::nullopt;
    ClusteringResult result;
    result.cutLevel = static_cast<float>(*cut);
    // Read as a real number and rounded, so "12.0" is accepted as 12.
    result.clusters = static_cast<std::int32_t>(std::nearbyint(*clusters));
    if (withIndicator) {
        const auto indicator = WholeNumber((*lines)[2]);
        if (!indicator) return std::nullopt;
        result.viewIndicator = static_cast<std::int32_t>(std::nearbyint(*indicator));
    }
    return result;
}

fs::path ClusterProgramFolder() { return gProgramFolder.empty() ? OwnFolder() : gProgramFolder; }

void SetClusterProgramFolder(const fs::path& folder) { gProgramFolder = folder; }

std::pair<std::int32_t, std::string> ShellFailureMessage(std::int32_t code) {
    // Subtracted in 64 bits so that no code can overflow: 31 gives -2147220425.
    const std::int32_t associated = static_cast<std::int32_t>(static_cast<std::int64_t>(code) - 2147220456LL);
    switch (code) {
    case 0:
    case 8: return {7, "Out of memory"};
    case 2: return {53, "File not found"};
    case 3: return {76, "Path not found"};
    case 5: return {75, "Path/file access error"};
    case 11: return {associated, "The executable file is invalid or corrupt"};
    case 26: return {75, "A sharing violation occurred."};
    case 27: return {associated, "This file type does not have a valid file association."};
    case 28: return {286, "The file could not be opened due to time out. Please try again in a moment."};
    case 29: return {285, "The file could not be opened because the DDE transaction failed. Please try again in a moment."};
    case 30: return {285, "The file could not be opened because the target application is busy. Please try again in a moment."};
    case 31: return {associated, "No application is associated with this file type."};
    case 32: return {48, "The specified dynamic-link library was not found."};
    default: return {associated, "An error occurred occurred whilst trying to open or print the selected file."};
    }
}

bool OpenWithShell(const std::string& fileText, std::int32_t /*windowState*/, const std::vector<std::string>& parameters,
                   const std::string& folderText, const std::string& verb) {
    // An empty verb means "open"; any other is answered with the message for code 31, before the
    // file is looked at.
    if (!verb.empty() && verb != "open") return ShowFailure(31);
    const fs::path file = Unquoted(fileText);
    const std::string folder = Unquoted(folderText);
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) return ShowFailure(3);
    // Code 3 if the parent folder is missing too, code 2 if only the file is.
    if (!fs::exists(file, ec)) return ShowFailure(file.has_parent_path() && !fs::is_directory(file.parent_path(), ec) ? 3 : 2);
    if (!IsExecutableFile(file)) {
        // Handed over as a document; the parameters and the folder play no part on this path.
        OpenDocument(file.string());
        return true;
    }

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return ShowFailure(8);
    // Changes the folder in the child only. The current folder of this process is shared by all
    // its threads and must stay as it is.
    if (!folder.empty() && posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ShowFailure(8);
    }
    // A relative program path must not change its meaning once the child is in its folder.
    const std::string program = fs::absolute(file, ec).string();
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), parameters.begin(), parameters.end());
    // Holds pointers into the strings of args, so args must not be changed from here until the
    // spawn. The null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = 0;
    {
        // Listed before its reaper starts, so that a child which ends at once leaves the list too.
        std::lock_guard lock(gChildMutex);
        error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        // posix_spawn returns its error number instead of setting errno, and pid is meaningful
        // only when that is 0.
        if (error == 0) {
            gChildren.push_back({pid, file.filename().string()});
            // Its thread needs the same mutex before it can erase anything, so it cannot get ahead
            // of this block.
            ReapWhenEnded(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return ShowFailure(FailureCode(error));
    return true;
}

std::string MissingClusterProgramText(const std::string& programName, const fs::path& folder) {
    return "The cluster program " + programName + " is not in the folder " + folder.string() +
           ".\r\nInstall the program again (its cluster programs lie beside it), or put " + programName +
           " into that folder.";
}

bool StartClusterProgram(const std::string& programName, const fs::path& outputFolder) {
    const fs::path folder = ClusterProgramFolder();
    const fs::path program = folder / programName;
    std::error_code ec;
    // Checked here although OpenWithShell would notice too, since that would only say "File not
    // found".
    if (!fs::exists(program, ec)) {
        // Say which program was looked for where, on the screen and in the run's error log.
        const std::string text = MissingClusterProgramText(programName, folder);
        if (!ErrorLogFile().empty()) WriteReportLine(false, true, text, false, 0);
        MsgBox(text);
        return false;
    }
    // The program gets no arguments, only the output folder as its working folder. The window
    // state 10 is not used by OpenWithShell.
    return OpenWithShell(program.string(), 10, {}, outputFolder.string(), "open");
}

void SetClusterWaitTimes(float pollSeconds, float graceSeconds) {
    // The first is the pause between two looks at the control file, the second how long that file
    // may outlast its program.
    gPollSeconds = pollSeconds;
    gGraceSeconds = graceSeconds;
}

bool IsChildRunning(const std::string& programName) {
    std::lock_guard lock(gChildMutex);
    for (const Child& c : gChildren) {
        if (c.name != programName) continue;
        // One that has ended counts as ended whether or not its reaper has collected it yet.
        siginfo_t info{};
        // Looks without blocking, and WNOWAIT leaves the child to its reaper. While it runs the
        // call gives 0 and si_pid stays 0, so only a matching si_pid means that it ended; ECHILD
        // means that it was already collected.
        const int r = ::waitid(P_PID, static_cast<id_t>(c.pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((r == 0 && info.si_pid == c.pid) || (r < 0 && errno == ECHILD)) continue;
        return true;
    }
    return false;
}

bool StopChildProgram(const std::string& programName) {
    // Signalled only while listed, under the lock: the reaper collects a child under the same
    // lock, so the pid cannot have passed to another process meanwhile.
    auto signal = [&programName](int sig) {
        // Held for one round of signals only. If it were kept during the wait below, no reaper
        // could take its child off the list.
        std::lock_guard lock(gChildMutex);
        bool any = false;
        for (const Child& c : gChildren)
            if (c.name == programName && ::kill(c.pid, sig) == 0) any = true;
        return any;
    };
    auto listed = [&programName] {
        std::lock_guard lock(gChildMutex);
        return std::any_of(gChildren.begin(), gChildren.end(), [&](const Child& c) { return c.name == programName; });
    };
    // False means that no listed child of that name could be signalled. After this point the
    // result is true, even if the wait below runs out.
    if (!signal(SIGTERM)) return false;
    using Clock = std::chrono::steady_clock;
    // SIGTERM gets 2 seconds, then SIGKILL is sent once; the wait is given up 7 seconds after the
    // start.
    const auto killAt = Clock::now() + std::chrono::seconds(2);
    const auto giveUpAt = killAt + std::chrono::seconds(5);
    bool killed = false;
    // The reaper takes each one off the list once it has ended.
    while (listed() && Clock::now() < giveUpAt) {
        if (!killed && Clock::now() >= killAt) {
            signal(SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool IsProcessRunning(const std::string& name) {
    // Own children are matched by their full name; the search in /proc also finds processes
    // started elsewhere, but compares 15 characters only.
    if (IsChildRunning(name)) return true;
    return ProcessNamed(name);
}

std::int16_t WaitForClusteringProgram(const fs::path& controlFile, std::int16_t skipProcessCheck) {
    const std::string watched = skipProcessCheck ? kFragmentClusterProgram : kPatternClusterProgram;
    for (;;) {
        // Looked at first, so a control file that is gone means success even while the program
        // still runs.
        if (!Present(controlFile)) return 0;
        if (!IsChildRunning(watched)) {
            // Something the program left behind may still be removing the file.
            using Clock = std::chrono::steady_clock;
            // The deadline is set once, when the program is first found ended. With a grace of 5
            // seconds, a file removed after 3 still gives 0, and one that stays gives -1.
            const auto end = Clock::now() + std::chrono::duration<double>(gGraceSeconds);
            while (Present(controlFile)) {
                if (Clock::now() >= end) return -1;
                WaitSeconds(gPollSeconds);
            }
            return 0;
        }
        WaitSeconds(gPollSeconds);
    }
}

std::int16_t WaitForKavimx() {
    for (;;) {
        // Not our child: each look scans every process's name, so look less often.
        WaitSeconds(0.1f);
        // Goes through IsProcessRunning rather than IsChildRunning, because only the former sees
        // processes that are not in the child list.
        if (!IsProcessRunning("kavimx")) return 0;
        YieldToEvents();
    }
}

}  // namespace trov::app
