#include "app/shell/qt_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/prompter.h"
#include "app/core/run_log.h"
#include "app/stubs/options_stub.h"
#include "platform/qt/prompter.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// The core asks through its own small interface; its questions go to the one prompter.
class CorePrompterBridge : public app::Prompter {
public:
    PromptAnswer Ask(const PromptMessage& m) override {
        int style = MsgStyle::OKOnly;
        std::vector<PromptAnswer> order{PromptAnswer::OK};
        switch (m.buttons) {
        case PromptButtons::OK: break;
        case PromptButtons::OKCancel:
            style = MsgStyle::OKCancel;
            order = {PromptAnswer::OK, PromptAnswer::Cancel};
            break;
        case PromptButtons::YesNo:
            style = MsgStyle::YesNo;
            order = {PromptAnswer::Yes, PromptAnswer::No};
            break;
        case PromptButtons::YesNoCancel:
            style = MsgStyle::YesNoCancel;
            order = {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel};
            break;
        }
        switch (m.icon) {
        case PromptIcon::None: break;
        case PromptIcon::Information: style |= MsgStyle::Information; break;
        case PromptIcon::Warning: style |= MsgStyle::Exclamation; break;
        case PromptIcon::Critical: style |= MsgStyle::Critical; break;
        case PromptIcon::Question: style |= MsgStyle::Question; break;
        }
        for (std::size_t i = 1; i < order.size(); ++i)
            if (order[i] == m.defaultAnswer) style |= i == 1 ? MsgStyle::DefaultButton2 : MsgStyle::DefaultButton3;
        MsgAnswer a = trov::MsgBox(m.text, style, m.title);
        switch (a) {
        case MsgAnswer::Yes: return PromptAnswer::Yes;
        case MsgAnswer::No: return PromptAnswer::No;
        case MsgAnswer::Cancel: return PromptAnswer::Cancel;
        default: return PromptAnswer::OK;
        }
    }
};

void LogUnattended(const std::string& line) {
    std::cerr << line << '\n';
    AppendToRunLogQuietly(line);
}

}  // namespace

void RouteCoreMessagesToPrompter() { app::SetPrompter(std::make_shared<CorePrompterBridge>()); }

void InstallQtServices() {
    SetDefaultTitleSource([] { return AppTitle(); });
    const char* choice = std::getenv("TROV_PROMPTER");
    const QString platform = QGuiApplication::platformName();
    const bool unattended = (choice && std::string(choice) == "unattended") ||
                            (!(choice && std::string(choice) == "qt") &&
                             (platform == "offscreen" || platform == "minimal"));
    if (unattended) trov::SetPrompter(std::make_shared<trov::UnattendedPrompter>(LogUnattended));
    else trov::SetPrompter(std::make_shared<trov::QtPrompter>());
    RouteCoreMessagesToPrompter();
    InstallOptionsAsLiveOptions();

    SetEventPump([] { QCoreApplication::processEvents(); });
    SetDocumentOpener([](const std::string& document) {
        QDesktopServices::openUrl(QUrl::fromUserInput(ToQString(document), QString(), QUrl::AssumeLocalFile));
    });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        SetScreenDpi(static_cast<int>(screen->logicalDotsPerInchX()));
}

}  // namespace trov::app
