// The main program "trov".
#include <QApplication>

#include <filesystem>
#include <system_error>

#include "app/results/db_display2.h"
#include "app/shell/program_values.h"
#include "app/shell/qt_services.h"
#include "app/shell/startup.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("trov");
    std::error_code ec;
    trov::app::SetStartFolder(std::filesystem::current_path(ec));
    trov::app::SetCommandLineText(trov::app::CommandLineFromArguments(argc, argv));
    trov::app::InstallQtServices();
    trov::app::InstallDbDisplayHandOver();
    trov::app::Main();
    if (trov::app::ProgramEnded()) return 0;
    return application.exec();
}
