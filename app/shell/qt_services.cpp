#include "app/shell/qt_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cstdlib>
#include <string>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/options/current_options.h"
#include "app/options/qt/sub_dialog_windows.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "platform/dialogs/dialogs.h"
#include "platform/prompter.h"
#include "platform/qt/qt_dialogs_sink.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

void InstallQtServices() {
    SetDefaultTitleSource([] { return AppTitle(); });
    const char* choice = std::getenv("TROV_PROMPTER");
    const QString platform = QGuiApplication::platformName();
    const bool unattended = (choice && std::string(choice) == "unattended") ||
                            (!(choice && std::string(choice) == "qt") &&
                             (platform == "offscreen" || platform == "minimal"));
    if (unattended) trov::SetPrompter(std::make_shared<trov::UnattendedPrompter>(LogUnattendedQuestion));
    else trov::SetPrompter(std::make_shared<trov::QtPrompter>());
    // The libraries' progress bars and messages: on the screen, or in the run log unattended.
    trov::SetDialogsSink(std::make_shared<trov::QtDialogsSink>(!unattended, LogUnattendedQuestion));
    InstallOptionsAsLiveOptions();
    InstallOptionsWindows();
    InstallRunSetupWindows();

    SetEventPump([] { QCoreApplication::processEvents(); });
    SetDocumentOpener([](const std::string& document) {
        QDesktopServices::openUrl(QUrl::fromUserInput(ToQString(document), QString(), QUrl::AssumeLocalFile));
    });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetScreenDpi(static_cast<int>(screen->logicalDotsPerInchX()));
}

}  // namespace trov::app
