#pragma once
// Shared set-up of the shell's tests: private folders for $TROV_HOME, the user's data folder
// and the temporary folder, the delivered edition, "." as separator, a scripted prompter
// that also answers the core's questions, and a clean main window and start-up state.

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/shell/frm_db_splash.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/qt_services.h"
#include "app/shell/startup.h"
#include "app/shell/welcome.h"
#include "app/options/current_options.h"
#include "app/runs/run_driver_entry.h"
#include "app/shell/run_driver_install.h"
#include "pattern/archive_exports.h"
#include "pattern/talvex.h"
#include "platform/scripted_prompter.h"

namespace trov::app::test {

// The calls of the run driver's entry while a test's recorder stands in for the driver.
struct RequestedRun {
    std::string kind;
    std::string mode;  // MDIMain.mode at the call
};
inline std::vector<RequestedRun>& RequestedMultipleDataRuns() {
    static std::vector<RequestedRun> runs;
    return runs;
}

class TempFolder {
public:
    // In memory where the system offers it: the settings store rewrites its file once per key.
    TempFolder() {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "trov_shell_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text's lines without their line ends (CR LF or LF).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A new pattern database holding one empty record of that name; false when it cannot be made.
inline bool MakeDatabase(const std::filesystem::path& file, const char* recordName) {
    std::filesystem::create_directories(file.parent_path());
    ArchiveHandle h = Archive_New();
    PatternHandle p = Pattern_New();
    const bool made = Archive_NewFile(h, file.c_str()) == 0 && Archive_AddPattern(h, p, recordName) == 0;
    Pattern_Destroy(&p);
    Archive_Destroy(&h);
    return made;
}

// Lets deleted windows go.
inline void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::make_unique<TempFolder>();
        Set("TROV_HOME", Home());
        // The program's default folders are the user's home folder: a run started with them
        // writes its logs there, so the test gives it a home of its own.
        Set("HOME", root_->path() / "user");
        std::filesystem::create_directories(root_->path() / "user");
        Set("XDG_DATA_HOME", root_->path() / "data");
        std::filesystem::create_directories(root_->path() / "tmp");
        Set("TMPDIR", root_->path() / "tmp");
        oldFolder_ = std::filesystem::current_path();
        SetEdition("dTROV", "dTROV");
        SetAppVersion("");
        SetEditionPatternLimit(4000);
        SetSystemDecimalSeparator(".");
        Prefs() = Settings{};
        LoadPreferences();
        ResetProgramValues();
        SetStartFolder(root_->path());
        SetRunLogFile("");
        RequestedMultipleDataRuns().clear();
        // No driver: the windows' run commands are recorded (a test installs the program's own);
        // as the driver does, a run closes the multi-pattern welcome window and shows the main one.
        SetRunDriverEntry([](std::string& kind) {
            RequestedMultipleDataRuns().push_back({kind, MDIMainValues().mode});
            CloseWelcomeWindow("multiWelcome");
            MDIMain::Instance().show();
        });
        prompter_ = std::make_shared<ScriptedPrompter>();
        oldPrompter_ = SetPrompter(prompter_);
    }

    void TearDown() override {
        EndProgram();
        FlushDeletes();
        SetRunDriverEntry(nullptr);
        ReleaseInstanceLock();
        ResetProgramEnded();
        SetPrompter(oldPrompter_);
        std::filesystem::current_path(oldFolder_);
        SetEdition("dTROV", "dTROV");
        for (auto& [name, value] : saved_) {
            if (value.second) setenv(name.c_str(), value.first.c_str(), 1);
            else unsetenv(name.c_str());
        }
        root_.reset();
    }

    void Set(const std::string& name, const std::filesystem::path& value) {
        const char* old = getenv(name.c_str());
        if (!saved_.count(name)) saved_[name] = {old ? old : "", old != nullptr};
        std::filesystem::create_directories(value);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::filesystem::path Home() const { return root_->path() / "home"; }
    std::filesystem::path Root() const { return root_->path(); }

    std::unique_ptr<TempFolder> root_;
    std::shared_ptr<ScriptedPrompter> prompter_;
    std::shared_ptr<Prompter> oldPrompter_;
    std::filesystem::path oldFolder_;
    std::map<std::string, std::pair<std::string, bool>> saved_;
};

}  // namespace trov::app::test
