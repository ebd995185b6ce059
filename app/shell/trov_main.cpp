// The main program "trov".

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/core/temp_folder.h"
#include "app/results/auto_display.h"
#include "app/results/basic_display.h"
#include "app/results/db_display2.h"
#include "app/results/multi_display2.h"
#include "app/results/review_dialog_windows.h"
#include "app/runs/run_driver.h"
#include "app/shell/guarded_application.h"
#include "app/shell/program_session.h"
#include "app/shell/program_values.h"
#include "app/shell/qt_services.h"
#include "app/shell/run_driver_install.h"
#include "app/shell/startup.h"
#include "fragment/frame.h"
#include "fragment/qt/qt_launchers.h"

int main(int argc, char** argv) {
    // Before anything changes the current folder.
    trov::app::AnchorTempBaseFolder();
    // A failure that leaves an event handler is reported and the program goes on.
    trov::app::GuardedApplication application(argc, argv);
    application.setApplicationName("trov");
    std::error_code ec;
    trov::app::SetStartFolder(std::filesystem::current_path(ec));
    trov::app::SetCommandLineText(trov::app::CommandLineFromArguments(argc, argv));
    trov::app::InstallQtServices();
    trov::app::InstallEndRequestHandler();
    trov::app::InstallWindowLog();
    trov::app::InstallDbDisplayHandOver();
    trov::app::InstallAutoDisplayHandOver();
    trov::app::InstallBasicDisplayHandOver();
    trov::app::InstallReviewDialogWindows();
    // The fragment routines linked into the program show their dialogs in interactive runs.
    trov::fragment::SetDialogLaunchers(std::make_shared<trov::fragment::QtDialogLaunchers>());
    // Each finished run opens a new results window on a run of its own.
    trov::app::InstallProgramRunDriver(trov::app::OpenDriverRunResults);
    trov::app::Main();
    const int status = trov::app::ProgramEnded() ? 0 : application.exec();
    // The run driver's window goes with the application, not after it.
    trov::app::RemoveProgramRunDriver();
    return status;
}
