#include "app/shell/qt_services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <cstdlib>
#include <string>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/kept_folders.h"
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

namespace {

// The desktop's opener ("xdg-open") on the document. Unlike a detached start it is watched to its
// end, so that a desktop without a program for the document's type (the opener's answers 3, no
// program found, and 4, the program for the type failed) or without the opener itself is told
// to the user with the document's place, rather than pass without a word.
void OpenWithDesktop(const std::string& document) {
    auto* opener = new QProcess(qApp);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto noViewer = [document] { MsgBox(NoViewerMessage(document), MsgStyle::OKOnly); };
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, noViewer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        noViewer();
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, noViewer](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && (code == 3 || code == 4)) noViewer();
                     });
    opener->start("xdg-open", {ToQString(document)});
}

}  // namespace

void InstallQtServices() {
    SetDefaultTitleSource([] { return AppTitle(); });
    // TROV_PROMPTER: "unattended", "qt", or the path of a file of answers; unset, the screen decides.
    const std::string choice = std::getenv("TROV_PROMPTER") ? std::getenv("TROV_PROMPTER") : "";
    const QString platform = QGuiApplication::platformName();
    const bool noScreen = platform == "offscreen" || platform == "minimal";
    const bool answerFile = !choice.empty() && choice != "unattended" && choice != "qt";
    const bool unattended = choice == "unattended" || (choice.empty() && noScreen);
    // Whichever answers, no save dialog starts in, or saves into, a folder the program removes.
    std::shared_ptr<trov::Prompter> prompter;
    if (answerFile) prompter = std::make_shared<trov::AnswerFilePrompter>(choice, LogUnattendedQuestion);
    else if (unattended) prompter = std::make_shared<trov::UnattendedPrompter>(LogUnattendedQuestion);
    else prompter = std::make_shared<trov::QtPrompter>();
    trov::SetPrompter(std::make_shared<KeptFolderPrompter>(std::move(prompter)));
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
    SetDocumentOpener([](const std::string& document) { OpenWithDesktop(document); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetScreenDpi(static_cast<int>(screen->logicalDotsPerInchX()));
}

}  // namespace trov::app
