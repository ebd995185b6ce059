#pragma once
// Stand-in for the automatic-run results window where the program has installed none (one
// program-wide instance); the multi-dataset and database-edition results windows are
// app/results'. It records what it is asked in StandInEvents() and offers its re-run command,
// which hands over to the shell's relaunchers.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace trov::app {

// What the stand-in windows were asked, in order ("dbDisplay2 unloaded", ...).
std::vector<std::string>& StandInEvents();

class DisplayStandIn : public QWidget {
    Q_OBJECT
public:
    DisplayStandIn(const char* name, const char* caption);
    QLabel* lblStatus;
    // Set on the window after its re-run command's call returned.
    bool rerunReturned = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void Record(const std::string& what);
    // A menu command of the window, its action named as the command.
    QAction* Command(const char* name, const char* caption, std::function<void()> handler);
};

class AutoDisplayStandIn : public DisplayStandIn {
    Q_OBJECT
public:
    AutoDisplayStandIn();
    QAction* mnuRerun;
    // The menu states a detached view window reads for its 3-D plots.
    QAction* mnuUseDendroColours;
    QAction* mnuShowAmorph;
    void mnuRerun_Click();
};

// The program-wide instances, loaded (and shown inside the main window) on first use.
AutoDisplayStandIn& AutoDisplayInstance();
// The automatic-run results window when it is loaded, else null.
AutoDisplayStandIn* LoadedAutoDisplay();

}  // namespace trov::app
