#pragma once
// Stand-ins for the results windows of the unattended runs until they are built: the
// automatic-run results window AutoDisplay and the database-edition results window dbDisplay2
// (one program-wide instance each); the multi-dataset results window is app/results'. Each
// records what it is asked in StandInEvents() and offers its re-run command, which hands over
// to the shell's relaunchers.

#include <QWidget>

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

class AutoDisplay : public DisplayStandIn {
    Q_OBJECT
public:
    AutoDisplay();
    QAction* mnuRerun;
    void mnuRerun_Click();
};

class dbDisplay2 : public DisplayStandIn {
    Q_OBJECT
public:
    dbDisplay2();
    QAction* mnuRerunSelection;
    // The re-run on a selection.
    void mnuRerunSelection_Click();
};

// The program-wide instances, loaded (and shown inside the main window) on first use.
AutoDisplay& AutoDisplayInstance();
dbDisplay2& dbDisplay2Instance();

}  // namespace trov::app
