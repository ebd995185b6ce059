/*
 * Passes events on to Qt and catches what their handlers throw. The exception becomes a number and
 * a text, and ReportUncaughtFailure flushes the databases, logs the text and then shows it.
 */
#include "app/shell/guarded_application.h"

#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/run_log.h"
#include "platform/prompter.h"

namespace trov::app {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUncaughtFailure(ErrorNumberOf(e), e.what());
    } catch (...) {
        ReportUncaughtFailure(5, "Unexpected failure");
    }
    // The failed event counts as not handled, and the event loop goes on.
    return false;
}

int ErrorNumberOf(const std::exception& e) {
    if (auto* system = dynamic_cast<const std::system_error*>(&e)) return system->code().value();
    return 5;
}

// The flush and the message box swallow their own exceptions, because notify calls this from
// inside its catch blocks.
void ReportUncaughtFailure(int number, const std::string& description) {
    try {
        DataArchive::FlushAllWritable();
    } catch (...) {
    }
    const std::string text = "Sorry, an error of type " + std::to_string(number) + " occurred.\r\n" + description +
                             "\r\nThe command could not be completed.";
    AppendToProgramLogQuietly(text);
    try {
        MsgBox(text, MsgStyle::Critical);
    } catch (...) {
    }
}

}  // namespace trov::app
