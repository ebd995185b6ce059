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
#include "app/core_gui/window_placement.h"
#include "app/options/current_options.h"
#include "app/options/qt/sub_dialog_windows.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "platform/answer_file_prompter.h"
#include "platform/dialogs/dialogs.h"
#include "platform/prompter.h"
#include "platform/qt/qt_dialogs_sink.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

void InstallQtServices() {
    SetDefaultTitleSource([] { return AppTitle(); });
    // TROV_PROMPTER: "unattended", "qt", or the path of a file of answers; unset, the screen decides.
    const std::string choice = std::getenv("TROV_PROMPTER") ? std::getenv("TROV_PROMPTER") : "";
    const QString platform = QGuiApplication::platformName();
    const bool noScreen = platform == "offscreen" || platform == "minimal";
    const bool answerFile = !choice.empty() && choice != "unattended" && choice != "qt";
    const bool unattended = choice == "unattended" || (choice.empty() && noScreen);
    if (answerFile) trov::SetPrompter(std::make_shared<trov::AnswerFilePrompter>(choice, LogUnattendedQuestion));
    else if (unattended) trov::SetPrompter(std::make_shared<trov::UnattendedPrompter>(LogUnattendedQuestion));
    else trov::SetPrompter(std::make_shared<trov::QtPrompter>());
    // The libraries' progress bars and messages: on the screen, or in the run log when nobody
    // sits at it.
    const bool onScreen = !unattended && !(answerFile && noScreen);
    trov::SetDialogsSink(std::make_shared<trov::QtDialogsSink>(onScreen, LogUnattendedQuestion));
    InstallOptionsAsLiveOptions();
    InstallOptionsWindows();
    InstallRunSetupWindows();

    // Dialogs centred on the screen, other windows of their own over the document area.
    InstallWindowPlacement();
    SetEventPump([] { QCoreApplication::processEvents(); });
    SetDocumentOpener([](const std::string& document) {
        QDesktopServices::openUrl(QUrl::fromUserInput(ToQString(document), QString(), QUrl::AssumeLocalFile));
    });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetScreenDpi(static_cast<int>(screen->logicalDotsPerInchX()));
}

}  // namespace trov::app
