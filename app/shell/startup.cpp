#include "app/shell/startup.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "app/core/busy_scope.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/kept_folders.h"
#include "app/core/settings.h"
#include "app/core/temp_folder.h"
#include "app/core/user_paths.h"
#include "app/core_gui/after_long_commands.h"
#include "app/shell/edition_setup.h"
#include "app/shell/file_types.h"
#include "app/shell/frm_db_splash.h"
#include "app/shell/guarded_application.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/welcome.h"
#include "app/options/current_options.h"
#include "app/runs/qt/auto_db.h"
#include "pattern/talvex.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool gEnded = false;
bool gEnding = false;
bool gEndWaiting = false;
int gLockFile = -1;

void StartupFailed(int number, const std::string& description) {
    MsgBox("Sorry, an error of type " + std::to_string(number) + " occurred.\r\n" + description +
               "\r\nUnable to start the application.",
           MsgStyle::Critical, AppTitle());
    EndProgram();
}

}  // namespace

std::string LocaleDecimalSeparator(const QLocale& locale) {
    return FromQString(locale.toString(1.0, 'f', 2).mid(1, 1));
}

void CheckDecimalSeparator(const QLocale& locale) {
    try {
        const std::string separator = LocaleDecimalSeparator(locale);
        SetSystemDecimalSeparator(separator);
        if (separator == Prefs().DecimalSeparator) return;
        // The numbers in the file were written with the other separator: start again from
        // the defaults, saved under the separator of this locale.
        ResetPreferences(true);
        Prefs().DecimalSeparator = separator;
        bool failed = false;
        frmOptionsInstance().ApplySettings(failed, CheckReport::ErrorLog);
    } catch (...) {
    }
}

void ResetResultWindowSettings() {
    for (const char* name : {"zentrovoglp.cfg", "zentrovoglpt.cfg", "zentrovoglt.cfg"}) {
        std::error_code ec;
        const fs::path file = UserFolder() / name;
        auto status = fs::status(file, ec);
        if (ec || !fs::exists(status)) continue;
        // Deleted without force: a read-only file stays.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) continue;
        fs::remove(file, ec);
    }
}

void DeleteTempFiles() {
    // Only folders the program made for its own temporary use that no running process holds:
    // another copy's unpack folders and every run's output folder stay.
    RemoveAbandonedTempFolders(TempBaseFolder());
}

std::string WelcomeWindowFor(const std::string& title) {
    if (title == "ZenTROV 2" || title == "ZenTROV 3") return "multiWelcome";
    if (title == "macroTROV" || title == "dTROV") return "dbWelcome";
    return {};
}

bool AnotherInstanceRunning() {
    if (gLockFile >= 0) return false;
    std::error_code ec;
    fs::create_directories(UserFolder(), ec);
    const fs::path file = UserFolder() / "trov.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;  // without a lock file nothing can be told: run
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }
    // The holder's process id, for whoever looks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // the lock is what counts, not its content
    }
    gLockFile = fd;
    return false;
}

void ReleaseInstanceLock() {
    if (gLockFile < 0) return;
    ::close(gLockFile);
    gLockFile = -1;
}

void EndProgram() {
    if (gEnding) return;
    // A window whose command is still on the stack is not unloaded under it: the program
    // ends once the last command is over.
    if (BusyWindow::AnyBusy()) {
        if (!gEndWaiting) {
            gEndWaiting = true;
            AfterLongCommands(QCoreApplication::instance(), [] {
                gEndWaiting = false;
                EndProgram();
            });
        }
        return;
    }
    gEnding = true;
    // Questions closed from here on were answered by nobody.
    SetProgramEnding(true);
    try {
        // A run under way ends first, as Exit Auto Mode ends it, without its question.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* run = qobject_cast<AutoDB*>(widget)) run->EndRunAtOnce();
        // Files are opened and closed within each operation; what is left is the windows. The
        // main window's children are closed first, each its own way (its save question, its
        // folders), as they would be one by one.
        if (MDIMain::IsLoaded())
            for (QMdiSubWindow* child : MDIMain::Instance().mdiArea->subWindowList()) child->close();
        for (QWidget* window : QApplication::topLevelWidgets()) window->close();
        // A modal window that stayed (its question answered Cancel) goes as well: its loop, at
        // start-up the only one running, would keep the program, and its owner goes next.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
                dialog->done(QDialog::Rejected);
        frmDBsplash::Unload();
        UnloadOptions();
        MDIMain::Unload();
    } catch (...) {
    }
    gEnded = true;
    gEnding = false;
    QCoreApplication::quit();
}

bool ProgramEnded() { return gEnded; }
bool ProgramEndAsked() { return gEndWaiting || gEnding || gEnded; }
void ResetProgramEnded() {
    gEnded = false;
    SetProgramEnding(false);
}

void Main() {
    try {
        Program().ShowMainWindow = true;
        Program().ShowWelcome = false;
        Program().RunControlFilePath.clear();
        // Numbers are read and written in the user's regional format from the first setting on.
        SetSystemDecimalSeparator(LocaleDecimalSeparator(QLocale::system()));

        // The per-user folder stands for the program folder: settings and the result
        // windows' files live there, and it is the current folder.
        fs::create_directories(UserFolder());
        fs::current_path(UserFolder());

        LoadPreferences();
        PatternMatchLoad();
        RegisterFileTypes();
        CheckDecimalSeparator(QLocale::system());
        ResetResultWindowSettings();
        Program().QuietRun = false;

        if (AnotherInstanceRunning()) {
            MsgBox("Sorry, another instance of " + AppTitle() +
                       " is running.\r\nOnly one copy of the program can be run at a time.",
                   MsgStyle::OKOnly, AppTitle());
            EndProgram();
            return;
        }

        SetupEdition();
        SavePreferences();
        DeleteTempFiles();
        // Results the last session kept as it was ended, before anyone chose to save them.
        if (const std::vector<std::string> kept = TakeKeptAtEndNotes(); !kept.empty()) {
            std::string list;
            for (const std::string& archive : kept) list += "\r\n" + archive;
            MsgBox("The program was ended last time before the results of a run were saved. They were kept in:" + list +
                   "\r\nOpen them with File > View Results..., or remove them if they are not wanted.");
        }
        if (!Program().ShowMainWindow) return;

        frmDBsplash::ShowModal();
        MDIMain::Instance().show();
        if (Program().ShowWelcome) {
            const std::string welcome = WelcomeWindowFor(AppTitle());
            if (!welcome.empty()) ShowWelcomeWindow(welcome.c_str());
        }
    } catch (const std::exception& e) {
        StartupFailed(ErrorNumberOf(e), e.what());
    } catch (...) {
        StartupFailed(5, "Unexpected failure");
    }
}

}  // namespace trov::app
