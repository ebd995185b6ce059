#pragma once
// The program's application object. A failure that no command caught and that leaves an event
// handler would otherwise end the program with whatever it had in memory; here it is reported
// and the program goes on with its next event.

#include <QApplication>

#include <exception>
#include <string>

namespace trov::app {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error number a failure is reported with: the system's code when there is one, else the
// code of an invalid call (5).
int ErrorNumberOf(const std::exception& e);

// What the program does with a failure no command caught: every database open for writing is
// flushed, so that none is left without the directory of what was written to it; the failure
// goes to the run log and is shown: "Sorry, an error of type <number> occurred." CR LF
// <description> CR LF "The command could not be completed.".
void ReportUncaughtFailure(int number, const std::string& description);

}  // namespace trov::app
