#pragma once
// Stand-ins of the results windows for the shell's tests, which build no results window: each
// records what it is asked in StandInEvents() and keeps the run it is handed, and the
// automatic-run one offers its re-run command, which hands over to the shell's relaunchers.
// InstallDisplayStandIns() makes them the automatic runs' results windows; the shell's test
// program installs them before its first test.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/runs/auto_run.h"

class QAction;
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
    void Record(const std::string& what);

protected:
    void closeEvent(QCloseEvent* event) override;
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

// The single-set results window of the one-dimensional professional edition: it keeps the
// run's databases open for as long as it is loaded, as the real window does.
// Keeps what it was handed as its own AutoRunResults.
class BasicDisplayStandIn : public DisplayStandIn, public AutoRunResults {
    Q_OBJECT
public:
    BasicDisplayStandIn();
    void setDataSources(const AutoRunResults& results);
};

// The program-wide instances, loaded (and shown inside the main window) on first use.
AutoDisplayStandIn& AutoDisplayInstance();
BasicDisplayStandIn& BasicDisplayInstance();
DisplayStandIn& DbDisplayInstance();
// The automatic-run results window when it is loaded, else null.
AutoDisplayStandIn* LoadedAutoDisplay();

// The three automatic-run results windows' hand-overs go to the stand-ins; each hand-over is
// recorded as "<window> setDataSources <run type> <output folder>".
void InstallDisplayStandIns();

}  // namespace trov::app
