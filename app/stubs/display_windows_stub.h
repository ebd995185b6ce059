#pragma once
// Stand-ins for the results windows of the unattended runs until they are built: the
// automatic-run results window AutoDisplay and the database-edition results window dbDisplay2
// (one program-wide instance each); the multi-dataset results window is app/results'. Each
// records what it is asked in StandInEvents() and offers its re-run command, which hands over
// to the shell's relaunchers.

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

class AutoDisplay : public DisplayStandIn {
    Q_OBJECT
public:
    AutoDisplay();
    QAction* mnuRerun;
    // The menu states a detached view window reads for its 3-D plots.
    QAction* mnuUseDendroColours;
    QAction* mnuShowAmorph;
    void mnuRerun_Click();
};

class dbDisplay2 : public DisplayStandIn {
    Q_OBJECT
public:
    dbDisplay2();
    QAction* mnuRerunSelection;
    // The re-run on a selection.
    void mnuRerunSelection_Click();

    // What the detached view windows use of this window: its results folder, the folder of
    // its data result set, twips per pixel, and the structure software's install folder
    // read from the registry when the window loads.
    std::string fileloc_trov;
    std::string mDataFolder;
    std::int32_t mWinToVB = 15;
    std::string ccdcLocation;
    // Label n (from 1) of "labels.dat" in the data folder (fromDataFolder) or the results
    // folder: fields end at a comma or a line end; empty when there is no such field.
    std::string GetRefCode(std::int16_t n, bool fromDataFolder) const;
};

// The structure software's install folder from the registry: the version under
// "Software\CCDC" (Mercury's or ConQuest's), then its "InstallDir", the local machine first.
std::string CcdcInstallFolder(bool useMercury);

// Stand-in for the side-by-side comparison of data sets: records what it was handed.
class multiDisplayPane : public QWidget {
    Q_OBJECT
public:
    multiDisplayPane();
    void setDataSources(std::int16_t count, const std::array<std::string, 6>& folders, const std::string& caption);
};

// The program-wide instances, loaded (and shown inside the main window) on first use.
AutoDisplay& AutoDisplayInstance();
// The automatic-run results window when it is loaded, else null.
AutoDisplay* LoadedAutoDisplay();
dbDisplay2& dbDisplay2Instance();

}  // namespace trov::app
