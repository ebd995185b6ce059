// Runs the library's command-line entry: dtrovfront_run NAME FGD COR STRUCTURE SELFGD SELCOR
// PARAM LOG PRELOG, NAME one of CifIn, ResIn and DoSymMap. The exit status is the routine's
// result (0 when it succeeded), 1 when the command line names no routine.
//
// With a display the routines show their dialogs and boxes. Without one Qt runs offscreen, where
// nobody could answer a dialog: the library then runs as in an unattended run (its dialogs are
// not shown, so a routine that needs one fails) and every box becomes a line on standard error.
#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "fragment/qt/dtrovfront.h"
#include "platform/dialogs/dialogs.h"
#include "platform/prompter.h"
#include "platform/qt/qt_dialogs_sink.h"
#include "platform/qt/qt_prompter.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString platform = QGuiApplication::platformName();
    const bool interactive = platform != "offscreen" && platform != "minimal";
    if (interactive) trov::SetPrompter(std::make_shared<trov::QtPrompter>());
    else trov::SetPrompter(std::make_shared<trov::UnattendedPrompter>());
    trov::SetDialogsSink(std::make_shared<trov::QtDialogsSink>(interactive));
    SetupFrontLibrary(interactive ? 1 : 0);

    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    const std::int32_t result = test(nullptr, nullptr, line.data(), 0);

    SetupFrontLibrary(0);
    trov::SetDialogsSink(nullptr);
    trov::SetPrompter(nullptr);
    return result == 0 ? 0 : (result > 0 && result < 126 ? static_cast<int>(result) : 1);
}
