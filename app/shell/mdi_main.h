#pragma once
// MDIMain, the main program's multiple-document main window. Database and results windows
// open inside it; its loading reads the command line. It is one program-wide instance,
// created and loaded on first use, and its public commands are called from every window's
// menus. Its public values are MDIMainValues() (program_values.h).

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/command_line.h"

namespace trov::app {
class Pattern;
}

class QImage;
class QMdiArea;
class QMenu;
class QMenuBar;
class QMdiSubWindow;
class QSystemTrayIcon;

namespace trov::app {

class CMdiBackground;

class MDIMain : public QMainWindow, public CommandLineHost {
    Q_OBJECT
public:
    // The program-wide instance; the first access creates it and runs its loading.
    static MDIMain& Instance();
    static bool IsLoaded();
    // Closes and releases the instance; the next access loads a new one.
    static void Unload();

    QMdiArea* mdiArea;

    // Menu controls, named as the menus are designed; a submenu's control is its menu action.
    QAction* mnuFile_dtrov{};
    QAction* mnuPDBcompare{};
    QAction* mnu_dTROV{};
    QAction* mnuViewResults_dtrov{};
    QAction* mnudtrovExit{};
    QAction* mnuFile{};
    QAction* mnuVCD{};
    QAction* itmZenTROV{};
    QAction* itmZTrunFiles{};
    QAction* mnuMultipleRunOn{};
    QAction* mnuMTROVresultsOnly{};
    QAction* mnuOpenMTROVarchive{};
    QAction* mnu_dTROV2{};
    QAction* itmAuto{};
    QAction* itmZTpreviousRun{};
    QAction* div4{};
    QAction* mnuQrunOn{};
    QAction* mnuUnlimited{};
    QAction* itmManualInfo{};
    QAction* itmNewDatabase{};
    QAction* itmOpen{};
    QAction* itmOpenDefault{};
    QAction* itmClose{};
    QAction* itmSep9{};
    QAction* itmImportPat{};
    QAction* mnUSaveRes{};
    QAction* itmCompact{};
    QAction* div67{};
    QAction* itmY{};
    QAction* itmRecentDB{};
    std::vector<QAction*> itmRecent;
    QAction* itmZTseparator{};
    QAction* itmExit{};
    QAction* mnuEdit{};
    QAction* itmUndo{};
    QAction* itmSep2{};
    QAction* itmCut{};
    QAction* itmCopy{};
    QAction* itmPaste{};
    QAction* itmSep5{};
    QAction* itmOptions{};
    QAction* itmTools{};
    QAction* itmGraph{};
    QAction* itmpattern{};
    QAction* itmEdit{};
    QAction* mnuMatch{};
    QAction* itmsep6{};
    QAction* itmExport{};
    QAction* mnuRemove{};
    QAction* mnuWindow{};
    std::vector<QAction*> mnuWindowItems;
    QAction* mnuHelp{};
    std::vector<QAction*> mnuQuickStart;
    QAction* itmManual{};
    QAction* mnuTutorial{};
    QAction* mnuVCDManual{};
    QAction* itmSep10{};
    QAction* mnuAbout{};

    // The menu that a submenu control opens (by control name).
    QMenu* SubMenu(const char* name) const;
    // Element index of a menu control array, created when missing (and shown).
    QAction* LoadMenuElement(std::vector<QAction*>& array, std::size_t index);
    // A menu caption; "-" makes the item a separator line.
    static void SetCaption(QAction* item, const QString& caption);

    // Shows a window inside the main window (and the main window with it).
    void ShowChild(QWidget* window);
    // The menu bar of the active child window whose menus the main window's bar shows now;
    // null while the main window shows its own menus.
    QMenuBar* childMenuBar() const;

    // Window menu and recent databases.
    void CreateWindowMenu(QMenu* windowMenu, std::vector<QAction*>& items);
    void CreateRecentDBMenu();
    void HitWindowMenu(int index);
    void WindowMenuUpdate(QWidget* window);
    // Lists the open child windows in a Window menu, at its end or right below the item given
    // (its "Window List"); choosing one activates it.
    void ListChildWindows(QMenu* windowMenu, QAction* below = nullptr);

    // File menu: databases and pattern files.
    void itmNewDatabase_Click();
    void itmOpen_Click();
    void itmOpenDefault_Click();
    void itmRecent_Click(int index);
    // Opens a database or pattern file named by the recent list.
    void openRecent(const std::string& path);
    // Records a path in the recent list and rebuilds its submenu.
    void addRecent(const std::string& path);
    void mnuAbout_Click();

    // Commands called from every window's menus.
    void itmExit_Click();
    void mnuQquit_Click();
    void itmOptions_Click();
    void itmManual_Click();
    void mnuTutorial_Click();
    void mnuVCDmanual_Click();
    void mnuQuickStart_Click(int index);
    // Run-mode commands.
    void itmAuto_Click();
    void itmZTpreviousRun_Click();
    void itmZTrunFiles_Click();
    void mnu_dTROV_Click();
    void mnuViewResults_dtrov_Click();
    void mnuMTROVresultsOnly_Click();
    void mnuMultipleRunOn_Click();
    void mnuOpenMTROVarchive_Click();
    void mnuQrunOn_Click();
    // Commands without a run mode.
    void mnuUnlimited_Click();
    void mnuVCD_Click();  // the VCD comparison
    void mnuPDBcompare_Click();

    // Mouse-up on the empty client area: the edition's welcome window again.
    void ClientAreaMouseUp();
    // Whatever is dropped on the main window is refused.
    void RefuseDrop();

    // The background of the client area, and the edition pictures it may show.
    CMdiBackground* background() const { return background_.get(); }
    std::shared_ptr<const QImage> Image1;  // the fragment-geometry edition's logo
    std::shared_ptr<const QImage> Image2;  // the multi-pattern edition's logo

    // The tray icon of the background run; null when none is shown.
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }

    // What the command line needs of the windows.
    void ShowMainWindow() override;
    void HideMainWindowToTray() override;
    void LoadPreferences() override;
    void ReadSampleInfoFormat() override;
    void RunMultipleData(std::string& kind) override;
    void ShowNewAutoDB() override;
    int OpenPatternDB(const std::string& path, bool& readOnly) override;
    void EditPatternFileReadOnly(const std::string& path) override;
    void SetAutomaticRunFolders(const std::string& dataFolder, const std::string& outputFolder,
                                const std::optional<std::string>& fileCount, const std::string& knownPhases) override;
    void ImportSubmission() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MDIMain();
    ~MDIMain() override;
    void Load();
    void BuildMenus();
    void ConnectCommands();
    void ConnectElement(std::vector<QAction*>& array, QAction* element);
    void SetupBackground();
    void RemoveTrayIcon();
    // Puts the current child window's menus (or the main window's own) in the menu bar.
    void UpdateMenuBar();
    void SyncMenuBar();
    void PrepareRun(const char* mode, bool settingsFirst);
    void RunVCDComparison();
    // Shows a pattern read-only in a modal pattern editor; whether the editor asked to save.
    bool ShowReadOnlyEditor(Pattern& pattern, const std::string& source);
    // Shows a loaded pattern file in the pattern editor and writes it back when asked to.
    void EditPatternFile(Pattern& pattern, const std::string& path, bool readOnly);

    std::map<std::string, QMenu*> subMenus_;
    QPointer<QMenuBar> childBar_;
    QList<QAction*> ownMenus_;
    bool showingChildMenus_ = false;  // also while a closed child's bar is gone
    QSystemTrayIcon* trayIcon_ = nullptr;
    std::unique_ptr<CMdiBackground> background_;
};

// The path of the protein comparison front end: the setting, else "macroTROVFront" beside
// the program.
std::string ProteinFrontEndPath();

// Whether a screen of that size in pixels is below the recommended minimum.
bool ScreenBelowMinimum(int widthPixels, int heightPixels);
// Whether the warning of a screen below the minimum is shown: a real screen of the Qt platform
// named that is below it; never for a platform without a screen ("offscreen", "minimal").
bool ScreenWarningApplies(const std::string& platform, int widthPixels, int heightPixels);

// The main window's caption for an application title and version.
std::string MainWindowCaption(const std::string& title, const std::string& version);

}  // namespace trov::app
