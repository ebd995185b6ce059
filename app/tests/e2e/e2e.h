#pragma once
// The end-to-end harness: starts the built programs ("trov", "trov_classify") as processes, from
// the build tree or from the installed tree, each with a private TROV_HOME and a TMPDIR of the
// test, answering through the unattended prompter. Nothing stands in for the program's stages,
// windows or cluster programs.
//
// A case: TEST_P(E2eTest, Name) { auto run = RunToEnd("trov_classify", {...}); ... } and it runs
// once per tree (INSTANTIATE_TEST_SUITE_P with E2eTrees()). A program that keeps its windows open
// is started with Start(); its window log says what it shows (WaitForWindow), and End() asks it
// to end as a session does (SIGTERM), which closes its windows the program's own way.
// With TROV_E2E_PICTURES=<folder> and a display, the programs draw on the display (xcb) and
// Picture() saves the screen as <folder>/<test>_<name>.png.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TROV_E2E_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace trov::e2e {

namespace fs = std::filesystem;

// A test's time limits only guard against a hang: each is taken this many times over, so that it
// lies far (10x or more) above the normal time on a busy machine as on a quiet one. No verdict
// rests on a limit; a wait ends with the event it waits for.
inline constexpr double kHangGuardScale = 4.0;
inline std::chrono::steady_clock::time_point HangGuardUntil(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds * kHangGuardScale));
}

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file under /proc goes with its process, even while it is read: then it reads as empty.
    try {
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// What a shell command printed on standard output; nothing when it could not run or failed.
inline std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    return ::pclose(pipe) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

// What a script printed, run under the interpreter with the arguments given (each quoted).
inline std::optional<std::string> ScriptOutput(const std::string& interpreter, const fs::path& script,
                                               const std::vector<std::string>& arguments) {
    std::string command = interpreter + " '" + script.string() + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    return CommandOutput(command);
}

inline bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of a text, each without its carriage return.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The members of each group the main job printed ("  Group B (2): a b"), in its order.
inline std::vector<std::vector<std::string>> JobGroups(const std::string& out) {
    std::vector<std::vector<std::string>> groups;
    for (const std::string& line : Lines(out)) {
        const std::size_t at = line.find("Group ");
        const std::size_t colon = line.find("): ");
        if (at == std::string::npos || colon == std::string::npos || line.find_first_not_of(' ') != at) continue;
        std::istringstream members(line.substr(colon + 3));
        std::vector<std::string> group;
        for (std::string member; members >> member;) group.push_back(member);
        groups.push_back(group);
    }
    return groups;
}

inline void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The trees the programs are started from: "build" (the build folder's program folder) and
// "install" (bin of the tree the e2e_install fixture installed).
inline std::vector<std::string> E2eTrees() { return {"build", "install"}; }

inline fs::path ProgramFolderOf(const std::string& tree) {
    return tree == "install" ? fs::path(TROV_E2E_INSTALL_PREFIX) / "bin" : fs::path(TROV_E2E_BUILD_PROGRAMS);
}

inline bool HaveRealData() {
    std::error_code ec;
    return fs::is_directory(TROV_REAL_DATA_DIR, ec) && !fs::is_empty(TROV_REAL_DATA_DIR, ec);
}

// A started program: its process, its output files and its window log.
class Process {
public:
    Process(pid_t pid, fs::path out, fs::path err, fs::path windowLog)
        : pid_(pid), out_(std::move(out)), err_(std::move(err)), windowLog_(std::move(windowLog)) {}
    ~Process() {
        if (!Ended()) {
            ::kill(pid_, SIGKILL);
            Wait(10);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    std::string Out() const { return ReadFile(out_); }
    std::string Err() const { return ReadFile(err_); }
    std::string WindowLog() const { return ReadFile(windowLog_); }

    bool Ended() {
        if (ended_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) Record(status);
        return ended_;
    }
    // Waits up to the seconds given; whether it ended.
    bool Wait(double seconds) {
        const auto until = HangGuardUntil(seconds);
        while (!Ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ended_;
    }
    // The exit status, or -(signal) when a signal ended it.
    int Status() const { return status_; }

    // Whether a window of that class (or object name) is shown now, by the window log.
    bool Shown(const std::string& window) const {
        bool shown = false;
        std::istringstream lines(WindowLog());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string what, cls, name;
            words >> what >> cls >> name;
            if ((what == "shown" || what == "hidden") && (cls == window || name == window)) shown = what == "shown";
        }
        return shown;
    }
    // What the window log says the window held as it was last hidden: control name -> count (a
    // table's rows, a text pane's characters).
    std::map<std::string, long> Held(const std::string& window) const {
        std::map<std::string, long> held;
        std::istringstream lines(WindowLog());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string what, cls, name, control;
            long count = 0;
            words >> what >> cls >> name;
            if (what == "shown" && (cls == window || name == window)) held.clear();
            if (what == "held" && (cls == window || name == window) && words >> control >> count) held[control] = count;
        }
        return held;
    }
    // The lines a text pane of the window held when the window log last looked (its first lines).
    std::vector<std::string> HeldText(const std::string& window, const std::string& control) const {
        std::vector<std::string> text;
        std::istringstream lines(WindowLog());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string what, cls, name, pane;
            words >> what >> cls >> name >> pane;
            if ((what != "held" && what != "text") || (cls != window && name != window) || pane != control) continue;
            if (what == "held") {
                text.clear();
            } else {
                std::string rest;
                std::getline(words, rest);
                text.push_back(rest.empty() ? rest : rest.substr(1));
            }
        }
        return text;
    }
    // Where the window log last saw a tab of the window's tab bar with that caption on the screen.
    std::optional<std::pair<int, int>> TabAt(const std::string& window, const std::string& bar,
                                             const std::string& caption) const {
        return PointSeen("tab", window, bar, caption);
    }
    // Where the window log last saw an entry of the window's list with that caption on the screen.
    std::optional<std::pair<int, int>> EntryAt(const std::string& window, const std::string& list,
                                               const std::string& caption) const {
        return PointSeen("entry", window, list, caption);
    }
    // What the latest look (Look()) saw of a window (its class or object name): the lines of a
    // kind ("place", "area", "button", "label", "menu", "item"), each as its words after the
    // window's class and name.
    std::vector<std::vector<std::string>> Saw(const std::string& kind, const std::string& window) const {
        std::vector<std::string> block, last;
        std::istringstream lines(WindowLog());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("looked ", 0) == 0) {
                last = std::move(block);
                block.clear();
            } else {
                block.push_back(line);
            }
        }
        std::vector<std::vector<std::string>> seen;
        for (const std::string& line : last) {
            std::istringstream words(line);
            std::string what, cls, name;
            words >> what >> cls >> name;
            if (what != kind || (cls != window && name != window)) continue;
            std::vector<std::string> rest;
            for (std::string word; words >> word;) rest.push_back(word);
            seen.push_back(std::move(rest));
        }
        return seen;
    }
    // Where the latest look saw a named button ("button"), a menu bar's title ("menu") or an open
    // menu's item ("item", of the window "QMenu") with that name or caption.
    std::optional<std::pair<int, int>> SeenPoint(const std::string& kind, const std::string& window,
                                                 const std::string& name) const {
        for (const auto& words : Saw(kind, window)) {
            if (words.size() < 3) continue;
            if (kind == "button" && words[0] == name) return std::make_pair(std::stoi(words[1]), std::stoi(words[2]));
            std::string caption;
            for (std::size_t i = 2; i < words.size(); ++i) caption += (i > 2 ? " " : "") + words[i];
            if (kind != "button" && caption == name) return std::make_pair(std::stoi(words[0]), std::stoi(words[1]));
        }
        return std::nullopt;
    }
    // Asks the program what its shown windows hold now (SIGUSR1) and waits until the window log
    // has it; whether it was written.
    bool Look(double seconds = 20) {
        if (Ended()) return false;
        const std::string looked = "looked " + std::to_string(pid_) + " " + std::to_string(++looks_) + "\n";
        ::kill(pid_, SIGUSR1);
        const auto until = HangGuardUntil(seconds);
        while (WindowLog().find(looked) == std::string::npos && !Ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return WindowLog().find(looked) != std::string::npos;
    }
    // Looks again and again until what the latest look saw satisfies the check (a window fills a
    // while after it shows, however long that takes) or the program ends; whether it did.
    template <class Check> bool LookUntil(Check seen, double seconds = 30) {
        const auto until = HangGuardUntil(seconds);
        for (;;) {
            if (!Look()) return false;
            if (seen()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    // Whether a window of that class was shown a second time (a re-run's window after the one it
    // came from) and shows now.
    bool ShownAgain(const std::string& window) const {
        const std::string log = WindowLog();
        const std::string shown = "shown trov::app::" + window + " ";
        const std::size_t first = log.find(shown);
        return first != std::string::npos && log.find(shown, first + 1) != std::string::npos && Shown(window);
    }
    // Waits until the window is shown or the program ends; whether it is shown.
    bool WaitForWindow(const std::string& window, double seconds) {
        const auto until = HangGuardUntil(seconds);
        while (!Shown(window) && !Ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Shown(window);
    }
    // Asks the program to end as a session does; whether it ended within the seconds given.
    bool End(double seconds = 20) {
        if (Ended()) return true;
        ::kill(pid_, SIGTERM);
        return Wait(seconds);
    }

private:
    // Where the window log last saw an item of a kind ("tab", "entry") of the window's control
    // with that caption: the lines "KIND CLASS NAME CONTROL INDEX X Y CAPTION".
    std::optional<std::pair<int, int>> PointSeen(const std::string& kind, const std::string& window,
                                                 const std::string& control, const std::string& caption) const {
        std::optional<std::pair<int, int>> at;
        std::istringstream lines(WindowLog());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string what, cls, name, seenControl, text;
            int index = 0, x = 0, y = 0;
            if (!(words >> what >> cls >> name >> seenControl >> index >> x >> y) || what != kind) continue;
            std::getline(words, text);
            if ((cls == window || name == window) && seenControl == control && text == " " + caption)
                at = std::make_pair(x, y);
        }
        return at;
    }
    void Record(int status) {
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    pid_t pid_;
    fs::path out_, err_, windowLog_;
    bool ended_ = false;
    int status_ = 0;
    int looks_ = 0;
};


// An X server of the test's own (Xvfb on a display number it picks itself), for the cases that
// drive a program by its keyboard as a user does, with xdotool. Parallel tests never share one.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    static bool Available() { return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0; }
    // ":N", or empty when the server did not start.
    const std::string& Name() const { return name_; }

    // Runs xdotool on this display; its standard output, or nothing when it failed.
    std::optional<std::string> Xdotool(const std::string& arguments) const {
        return CommandOutput("DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null");
    }
    // Gives the keyboard to the shown window of that process whose title holds the text (a window
    // shown meanwhile may take it: the focus is checked), then types the keys (xdotool key names)
    // one by one; whether it got there.
    bool Keys(pid_t pid, const std::string& title, const std::string& keys, double seconds = 20) const {
        const auto until = HangGuardUntil(seconds);
        std::string window;
        while (std::chrono::steady_clock::now() < until) {
            if (window.empty()) {
                if (auto found = Xdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + title + "'")) {
                    std::istringstream ids(*found);
                    ids >> window;
                }
            }
            if (!window.empty()) {
                Xdotool("windowfocus --sync " + window);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program takes the focus in
                const auto focus = Xdotool("getwindowfocus");
                if (focus && std::stoul("0" + *focus) == std::stoul(window))
                    return Xdotool("key --delay 150 " + keys).has_value();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // What a window manager does when the user clicks a window's close box: asks the shown
    // window of that process whose title holds the text to close (WM_DELETE_WINDOW); whether it
    // was asked. Without xcb it never is.
    bool CloseBox(pid_t pid, const std::string& title) const {
#ifdef TROV_E2E_HAVE_XCB
        const auto found = Xdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + title + "'");
        if (!found) return false;
        std::istringstream ids(*found);
        unsigned long window = 0;
        if (!(ids >> window)) return false;
        xcb_connection_t* connection = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        auto atom = [connection](const char* atomName) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(atomName)), atomName),
                nullptr);
            const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
            std::free(reply);
            return value;
        };
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window);
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Waited for: a server that sees the request and the hang-up together drops the request.
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char*>(&event)));
        const bool sent = !error && !xcb_connection_has_error(connection);
        std::free(error);
        xcb_disconnect(connection);
        return sent;
#else
        (void)pid;
        (void)title;
        return false;
#endif
    }
    // Clicks the first mouse button at a point of the screen (with Ctrl held when asked).
    bool Click(int x, int y, bool ctrl = false) const {
        const std::string at = "mousemove --sync " + std::to_string(x) + " " + std::to_string(y);
        return Xdotool(ctrl ? at + " keydown ctrl click 1 keyup ctrl" : at + " click 1").has_value();
    }
    // Saves the screen.
    bool Picture(const fs::path& file) const {
        const std::string command = "import -display " + name_ + " -window root '" + file.string() + "'";
        return std::system(command.c_str()) == 0;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

class E2eTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(TROV_E2E_WORK_DIR) / "e2e_XXXXXX").string();
        fs::create_directories(TROV_E2E_WORK_DIR);
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(Tmp());
        fs::create_directories(Work());
        ASSERT_TRUE(fs::exists(Program("trov"))) << Program("trov") << " (is the installed tree made?)";
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "kept for a look: " << root_ << "\n";
            return;
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string Tree() const { return GetParam(); }
    fs::path Program(const std::string& name) const { return ProgramFolderOf(Tree()) / name; }
    const fs::path& Root() const { return root_; }
    // Every program of a test shares this TMPDIR.
    fs::path Tmp() const { return root_ / "tmp"; }
    // A folder of the test's own for data and output.
    fs::path Work() const { return root_ / "work"; }
    // The private per-user folder of a program instance (one per name).
    fs::path Home(const std::string& instance = "home") const { return root_ / instance; }

    // Whether windows are drawn for pictures.
    static fs::path PictureFolder() {
        const char* folder = std::getenv("TROV_E2E_PICTURES");
        const char* display = std::getenv("DISPLAY");
        return folder && *folder && display && *display ? fs::path(folder) : fs::path();
    }

    // The environment of a program instance: the test's own, with the private folders.
    std::vector<std::string> Environment(const std::string& instance,
                                         const std::map<std::string, std::string>& extra) const {
        std::map<std::string, std::string> values;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) values[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // The installed tree must find its resources on its own.
        values.erase("TROV_RESOURCE_DIR");
        values["TROV_HOME"] = Home(instance).string();
        values["XDG_DATA_HOME"] = (Home(instance) / "data").string();
        values["TMPDIR"] = Tmp().string();
        values["TROV_PROMPTER"] = "unattended";
        values["LC_ALL"] = "C";
        values["QT_QPA_PLATFORM"] = PictureFolder().empty() ? "offscreen" : "xcb";
        values["TROV_WINDOW_LOG"] = (root_ / (instance + ".windows.txt")).string();
        for (const auto& [k, v] : extra) values[k] = v;
        std::vector<std::string> env;
        for (const auto& [k, v] : values) env.push_back(k + "=" + v);
        return env;
    }

    // Starts a program of the tree in a folder (the work folder unless given).
    std::unique_ptr<Process> Start(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& instance = "home", fs::path folder = {},
                                   const std::map<std::string, std::string>& extra = {}) {
        std::vector<std::string> argv{Program(program).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return StartTyped(argv, instance, std::move(folder), extra);
    }

    // Starts a command line as a user types it in a folder (the work folder unless given): its
    // first word the program, found as the shell finds a path (a relative one from the folder).
    std::unique_ptr<Process> StartTyped(std::vector<std::string> argv, const std::string& instance = "home",
                                        fs::path folder = {}, const std::map<std::string, std::string>& extra = {}) {
        if (folder.empty()) folder = Work();
        fs::create_directories(Home(instance));
        const std::string tag =
            instance + "." + fs::path(argv.front()).filename().string() + "." + std::to_string(++started_);
        const fs::path out = root_ / (tag + ".out"), err = root_ / (tag + ".err");
        const fs::path windowLog = root_ / (instance + ".windows.txt");
        std::vector<std::string> env = Environment(instance, extra);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            if (::chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> a, v;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            for (auto& s : env) v.push_back(s.data());
            v.push_back(nullptr);
            ::execve(a[0], a.data(), v.data());
            _exit(127);
        }
        return std::make_unique<Process>(pid, out, err, windowLog);
    }

    // Runs a program to its end (killed after the seconds given).
    std::unique_ptr<Process> RunToEnd(const std::string& program, const std::vector<std::string>& args,
                                      double seconds = 60, const std::string& instance = "home",
                                      const fs::path& folder = {}) {
        auto p = Start(program, args, instance, folder);
        EXPECT_TRUE(p->Wait(seconds)) << program << " did not end within " << seconds * kHangGuardScale << " s";
        return p;
    }

    // Saves the screen (of the display given, else the test's own) when pictures are asked for.
    void Picture(const std::string& name, const PrivateDisplay* display = nullptr) const {
        const char* folderName = std::getenv("TROV_E2E_PICTURES");
        const fs::path folder = display ? fs::path(folderName ? folderName : "") : PictureFolder();
        if (folder.empty()) return;
        fs::create_directories(folder);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string test = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : test)
            if (c == '/') c = '_';
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // let the views draw
        const fs::path file = folder / (test + "_" + name + ".png");
        if (display) {
            EXPECT_TRUE(display->Picture(file)) << file;
            return;
        }
        const std::string command = "import -window root '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The folders of the test's TMPDIR.
    std::vector<fs::path> TmpFolders() const {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(Tmp()))
            if (entry.is_directory()) folders.push_back(entry.path());
        return folders;
    }

private:
    fs::path root_;
    int started_ = 0;
};

// A test whose programs draw on an X server of its own, where they are clicked and typed at as
// a user does; skipped without Xvfb or xdotool.
class OwnDisplayTest : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (!PrivateDisplay::Available()) GTEST_SKIP() << "no Xvfb or xdotool";
        display_ = std::make_unique<PrivateDisplay>();
        ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    }
    // The environment that puts a program on that display, with more values.
    std::map<std::string, std::string> Screen(const std::map<std::string, std::string>& more = {}) const {
        std::map<std::string, std::string> values{{"DISPLAY", display_->Name()}, {"QT_QPA_PLATFORM", "xcb"}};
        for (const auto& [k, v] : more) values[k] = v;
        return values;
    }
    // Brings up a tab of the window's tab bar with a click on it, where a look sees it.
    void ClickTab(Process& program, const std::string& window, const std::string& bar, const std::string& caption) {
        ASSERT_TRUE(program.Look()) << program.Err();
        const auto at = program.TabAt(window, bar, caption);
        ASSERT_TRUE(at) << "no tab " << caption << "\n" << program.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the view draws
    }
    // Opens a menu of the window's menu bar with the mouse and clicks its item.
    void ChooseMenu(Process& program, const std::string& window, const std::string& title, const std::string& item) {
        ASSERT_TRUE(program.Look()) << program.Err();
        const auto at = program.SeenPoint("menu", window, title);
        ASSERT_TRUE(at) << "no menu " << title << " on " << window << "\n" << program.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        // The menu opens when the program gets to the click.
        std::optional<std::pair<int, int>> on;
        program.LookUntil([&] { return (on = program.SeenPoint("item", "QMenu", item)).has_value(); }, 20);
        ASSERT_TRUE(on) << "no item " << item << " in " << title << "\n" << program.WindowLog();
        ASSERT_TRUE(display_->Click(on->first, on->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    std::unique_ptr<PrivateDisplay> display_;
};

// How many times a program's automatic-run window has gone: once at the end of every run,
// whether it showed its results, failed or was cancelled.
inline std::size_t RunsEnded(const Process& trov) {
    std::size_t count = 0;
    std::istringstream lines(trov.WindowLog());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("hidden trov::app::AutoDB ")) ++count;
    return count;
}

// Waits until more runs have ended than before; whether they had.
inline bool WaitForRunEnd(Process& trov, std::size_t before, double seconds) {
    const auto until = HangGuardUntil(seconds);
    while (RunsEnded(trov) <= before && !trov.Ended() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return RunsEnded(trov) > before;
}

}  // namespace trov::e2e
