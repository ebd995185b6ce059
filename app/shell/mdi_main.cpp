/*
 * Runs the main window: a menu bar built from a table, an area of child windows, and the commands
 * that open databases, edit pattern files and start runs. Instance creates the window, and Load
 * then sets up background and menus and carries out the command line. Commands such as
 * itmAuto_Click call PrepareRun, which stores the mode in MDIMainValues, before they open a run
 * window. Opened databases become DBInfo children through ShowChild. UpdateMenuBar and SyncMenuBar
 * lend the current child's menus to the main bar, and closing waits until no long command is
 * running.
 */
#include "app/shell/mdi_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>

#include "app/core/accounts.h"
#include "app/core/busy_scope.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/live_options.h"
#include "app/core/pattern_loader.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/core_gui/after_long_commands.h"
#include "app/core_gui/file_dialogs.h"
#include "app/database/db_info.h"
#include "app/database/pattern_editor.h"
#include "app/options/current_options.h"
#include "app/options/qt/options_windows.h"
#include "app/shell/frm_about.h"
#include "app/shell/mdi_background.h"
#include "app/shell/program_values.h"
#include "app/shell/shell_resources.h"
#include "app/shell/startup.h"
#include "app/shell/submission_import.h"
#include "app/shell/vcd_comparison.h"
#include "app/shell/welcome.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/pre_screening_host.h"
#include "app/runs/viewed_archive.h"
#include "app/runs/run_driver_entry.h"
#include "app/results/frm_vcd.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// A QPointer, so it turns null if the window is destroyed by other means than Unload, and the next
// Instance builds a new one.
QPointer<MDIMain> gMainWindow;

// One row of the menu bar as designed: level 0 is a menu of the bar, deeper levels are
// items and submenus; an item followed by deeper rows is a submenu.
struct MenuRow {
    int level;
    // The member that receives the row's action; null for a row that starts an array.
    QAction* MDIMain::*control;
    // Used in place of control when the row is element 0 of an array that LoadMenuElement can
    // lengthen.
    std::vector<QAction*> MDIMain::*array;
    const char* name;
    const char* caption;
    // An empty string means no shortcut.
    const char* shortcut;
    bool hidden;
    bool disabled;
};

// The order of the rows is the structure of the menus: a row goes into the nearest submenu above
// it that is one level up. So itmRecent at level 3 lands in itmRecentDB at level 2. Moving a row
// or changing a level moves the item to another menu.
const MenuRow kMenuRows[] = {
    {0, &MDIMain::mnuFile_dtrov, nullptr, "mnuFile_dtrov", "&File", "", true, false},
    {1, &MDIMain::mnuPDBcompare, nullptr, "mnuPDBcompare", "Run On PDBs...", "", true, false},
    {1, &MDIMain::mnu_dTROV, nullptr, "mnu_dTROV", "Run On...", "", false, false},
    {1, &MDIMain::mnuViewResults_dtrov, nullptr, "mnuViewResults_dtrov", "View Results...", "", false, false},
    {1, &MDIMain::mnudtrovExit, nullptr, "mnudtrovExit", "Exit", "", false, false},
    {0, &MDIMain::mnuFile, nullptr, "mnuFile", "&File", "", false, false},
    {1, &MDIMain::mnuVCD, nullptr, "mnuVCD", "VCD Analysis...", "", true, false},
    {1, &MDIMain::itmZenTROV, nullptr, "itmZenTROV", "Automatic Analysis", "", true, false},
    {2, &MDIMain::itmZTrunFiles, nullptr, "itmZTrunFiles", "Single Dataset...", "", false, false},
    {2, &MDIMain::mnuMultipleRunOn, nullptr, "mnuMultipleRunOn", "Multiple Dataset...", "", true, false},
    {2, &MDIMain::mnuMTROVresultsOnly, nullptr, "mnuMTROVresultsOnly", "View Results...", "", true, false},
    {2, &MDIMain::mnuOpenMTROVarchive, nullptr, "mnuOpenMTROVarchive", "Open mTROV archive...", "", true, false},
    {2, &MDIMain::mnu_dTROV2, nullptr, "mnu_dTROV2", "dTROV testing...", "", true, false},
    {2, &MDIMain::itmAuto, nullptr, "itmAuto", "Run On Defaults", "", false, false},
    {2, &MDIMain::itmZTpreviousRun, nullptr, "itmZTpreviousRun", "View Results...", "", false, false},
    {2, &MDIMain::div4, nullptr, "div4", "-", "", false, false},
    {2, &MDIMain::mnuQrunOn, nullptr, "mnuQrunOn", "Quality Control...", "", false, false},
    {2, &MDIMain::mnuUnlimited, nullptr, "mnuUnlimited", "Pre-screen data...", "", true, false},
    {1, &MDIMain::itmManualInfo, nullptr, "itmManualInfo", "Manual Analysis", "", false, false},
    {2, &MDIMain::itmNewDatabase, nullptr, "itmNewDatabase", "&New Database...", "Ctrl+N", false, false},
    {2, &MDIMain::itmOpen, nullptr, "itmOpen", "&Open Database...", "Ctrl+O", false, false},
    {2, &MDIMain::itmOpenDefault, nullptr, "itmOpenDefault", "Open &Default", "Ctrl+D", false, false},
    {2, &MDIMain::itmClose, nullptr, "itmClose", "Close Database", "Ctrl+W", false, true},
    {2, &MDIMain::itmSep9, nullptr, "itmSep9", "-", "", false, false},
    {2, &MDIMain::itmImportPat, nullptr, "itmImportPat", "Import Patterns...", "", false, true},
    {2, &MDIMain::mnUSaveRes, nullptr, "mnUSaveRes", "Save Results...", "Ctrl+S", false, true},
    {2, &MDIMain::itmCompact, nullptr, "itmCompact", "Save Copy of Database...", "", false, true},
    {2, &MDIMain::div67, nullptr, "div67", "-", "", false, false},
    {2, &MDIMain::itmY, nullptr, "itmY", "Refresh", "", false, true},
    {2, &MDIMain::itmRecentDB, nullptr, "itmRecentDB", "Recent Databases", "", false, false},
    {3, nullptr, &MDIMain::itmRecent, "itmRecent", "<none>", "", false, false},
    {1, &MDIMain::itmZTseparator, nullptr, "itmZTseparator", "-", "", true, false},
    {1, &MDIMain::itmExit, nullptr, "itmExit", "E&xit", "Ctrl+Q", false, false},
    {0, &MDIMain::mnuEdit, nullptr, "mnuEdit", "&Edit", "", false, false},
    {1, &MDIMain::itmUndo, nullptr, "itmUndo", "&Undo", "Ctrl+Z", false, true},
    {1, &MDIMain::itmSep2, nullptr, "itmSep2", "-", "", false, false},
    {1, &MDIMain::itmCut, nullptr, "itmCut", "Cut", "Ctrl+X", false, true},
    {1, &MDIMain::itmCopy, nullptr, "itmCopy", "&Copy", "Ctrl+C", false, true},
    {1, &MDIMain::itmPaste, nullptr, "itmPaste", "Paste", "Ctrl+V", false, true},
    {1, &MDIMain::itmSep5, nullptr, "itmSep5", "-", "", false, false},
    {1, &MDIMain::itmOptions, nullptr, "itmOptions", "&Options...", "", false, false},
    {0, &MDIMain::itmTools, nullptr, "itmTools", "&Tools", "", false, true},
    {0, &MDIMain::itmGraph, nullptr, "itmGraph", "&Graph", "", false, true},
    {0, &MDIMain::itmpattern, nullptr, "itmpattern", "&Pattern", "", false, true},
    {1, &MDIMain::itmEdit, nullptr, "itmEdit", "Edit", "", false, true},
    {1, &MDIMain::mnuMatch, nullptr, "mnuMatch", "Match", "", false, true},
    {1, &MDIMain::itmsep6, nullptr, "itmsep6", "-", "", false, false},
    {1, &MDIMain::itmExport, nullptr, "itmExport", "Export...", "", false, true},
    {1, &MDIMain::mnuRemove, nullptr, "mnuRemove", "Remove", "", false, true},
    {0, &MDIMain::mnuWindow, nullptr, "mnuWindow", "&Window", "", false, true},
    {1, nullptr, &MDIMain::mnuWindowItems, "mnuWindowItems", "xxx", "", false, false},
    {0, &MDIMain::mnuHelp, nullptr, "mnuHelp", "&Help", "", false, false},
    {1, nullptr, &MDIMain::mnuQuickStart, "mnuQuickStart", "-", "", true, false},
    {1, &MDIMain::itmManual, nullptr, "itmManual", "&View Program Manual", "", false, false},
    {1, &MDIMain::mnuTutorial, nullptr, "mnuTutorial", "View Tutorial", "", false, false},
    {1, &MDIMain::mnuVCDManual, nullptr, "mnuVCDManual", "View VCD Manual", "", true, false},
    {1, &MDIMain::itmSep10, nullptr, "itmSep10", "-", "", false, false},
    {1, &MDIMain::mnuAbout, nullptr, "mnuAbout", "&About TROV-1D", "", false, false},
};

std::string ResourcePath(const std::string& name) { return ResourceDocument(name); }

// The Open dialog of the main window.
constexpr const char* kOpenFilter =
    "All Files (*.*)|*.*|All Pattern Files (*.par;*.pat;*.cif;*.txt;*.raw)|*.par;*.pat;*.cif;*.txt;*.raw|"
    "Archive Files (*.par)|*.par|CIF Files (*.cif)|*.cif|Pattern Files (*.pat)|*.pat|Text Files (*.txt)|*.txt|"
    "RAW Files (*.raw)|*.raw";

// A pattern file opened for the editor is shown as it was read, processed by nothing.
void MarkUnprocessed(Pattern& pattern) {
    // These are stored as the text "False", not as a boolean value.
    for (const char* item : {"SmoothFactorOverride", "Background Subtracted", "Peak Searched"})
        pattern.item(item, Variant::Str(BStr("False")));
}

bool MatchesAny(const std::string& name, std::initializer_list<const char*> masks) {
    for (const char* mask : masks)
        if (LikeMatch(name, mask)) return true;
    return false;
}

// "Sorry, FILE could not be opened.", and why on a line of its own when there are words for it.
std::string CouldNotOpen(const std::string& file, const std::string& why) {
    return "Sorry, " + file + " could not be opened." + (why.empty() ? "" : "\r" + why);
}

}  // namespace

// A path from the settings wins. Otherwise the front end is looked for beside this program's own
// executable, and if the link to that cannot be read, the bare name macroTROVFront is left as a
// relative path.
std::string ProteinFrontEndPath() {
    if (!Prefs().macroTROVFrontPath.empty()) return Prefs().macroTROVFrontPath;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ((ec ? std::filesystem::path() : self.parent_path()) / "macroTROVFront").string();
}

// The limits lie slightly under the 1024x768 that the warning names: 1020 by 764 passes, a width
// of 1019 does not.
bool ScreenBelowMinimum(int widthPixels, int heightPixels) { return widthPixels < 1020 || heightPixels < 764; }

bool ScreenWarningApplies(const std::string& platform, int widthPixels, int heightPixels) {
    // A run without a screen draws on a made-up one, whose size nobody sees.
    if (platform == "offscreen" || platform == "minimal") return false;
    return ScreenBelowMinimum(widthPixels, heightPixels);
}

std::string MainWindowCaption(const std::string& title, const std::string& version) {
    // These two titles already end in their number. Other titles get the version after a blank, so
    // "dTROV" with version "1.0" becomes "dTROV 1.0".
    if (title == "ZenTROV 2" || title == "ZenTROV 3") return title;
    return title + " " + version;
}

MDIMain& MDIMain::Instance() {
    if (!gMainWindow) {
        // A run started by the command line may end the program inside Load, which unloads
        // the window: the caller still gets the window, deleted later.
        MDIMain* window = new MDIMain;
        // Set before Load runs, so that code called from Load that asks for Instance gets this
        // window and does not start building a second one.
        gMainWindow = window;
        window->Load();
        return *window;
    }
    return *gMainWindow;
}

bool MDIMain::IsLoaded() { return !gMainWindow.isNull(); }

void MDIMain::Unload() {
    if (!gMainWindow) return;
    MDIMain* window = gMainWindow;
    // Cleared first, so IsLoaded is false at once and a later Instance makes a new window. The old
    // one is deleted from the event loop, since this can be called while one of its own handlers
    // is still running.
    gMainWindow = nullptr;
    window->RemoveTrayIcon();
    window->hide();
    window->deleteLater();
}

MDIMain::MDIMain() {
    setObjectName("MDIMain");
    setAttribute(Qt::WA_QuitOnClose, true);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName("mdiArea");
    setCentralWidget(mdiArea);
    // Clicks on the empty area go to the viewport and not to this window; the filter turns them
    // into ClientAreaMouseUp.
    mdiArea->viewport()->installEventFilter(this);
    // A change of the active child is the moment to swap the menus in the main bar.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuBar(); });
    setAcceptDrops(true);
    resize(1000, 700);
    Image1 = ResourcePicture(kDtrovLogo);
    Image2 = ResourcePicture(kZentrovLogo);
    if (auto icon = ResourcePicture(kProgramIcon); !icon->isNull()) setWindowIcon(QPixmap::fromImage(*icon));
    // The menus come first, because ConnectCommands uses the actions that BuildMenus stores in the
    // members.
    BuildMenus();
    ConnectCommands();
}

// The background goes first, while the client area still exists.
MDIMain::~MDIMain() { background_.reset(); }

void MDIMain::BuildMenus() {
    // open[n] is the menu that takes the rows of level n. Entry 0 stays unused, since level 0 goes
    // straight into the bar. With five entries a submenu can stand at level 3 at the deepest.
    std::vector<QMenu*> open(5, nullptr);
    const std::size_t rows = std::size(kMenuRows);
    for (std::size_t i = 0; i < rows; ++i) {
        const MenuRow& row = kMenuRows[i];
        // A row is a submenu when the next row lies deeper. The last row has no next one and is a
        // plain item.
        const bool hasChildren = i + 1 < rows && kMenuRows[i + 1].level > row.level;
        QAction* action = nullptr;
        if (row.level == 0 || hasChildren) {
            QMenu* menu = row.level == 0 ? menuBar()->addMenu(row.caption) : open[row.level]->addMenu(row.caption);
            menu->setObjectName(row.name);
            // A menu disabled by design is disabled as a widget too: enabling the bar again
            // (while a run is set up, or a busy child's menus are shown) enables only the others.
            if (row.disabled) menu->setEnabled(false);
            subMenus_[row.name] = menu;
            // For itmRecentDB at level 2 this fills open[3], where the itmRecent row after it is
            // added. A later submenu of the same level replaces the entry.
            open[row.level + 1] = menu;
            action = menu->menuAction();
        } else {
            action = new QAction(this);
            SetCaption(action, row.caption);
            open[row.level]->addAction(action);
        }
        action->setObjectName(row.name);
        if (*row.shortcut) action->setShortcut(QKeySequence(row.shortcut));
        action->setVisible(!row.hidden);
        action->setEnabled(!row.disabled);
        if (row.control) this->*row.control = action;
        if (row.array) {
            // ConnectElement reads this index later and passes it to the click handler.
            action->setProperty("index", 0);
            (this->*row.array).push_back(action);
        }
    }
}

// Finds a menu by its name in the table. Plain items are not in the map and give null.
QMenu* MDIMain::SubMenu(const char* name) const {
    auto it = subMenus_.find(name);
    return it == subMenus_.end() ? nullptr : it->second;
}

void MDIMain::SetCaption(QAction* item, const QString& caption) {
    // A caption of "-" makes the item a line; a line carries no text, which some styles draw.
    const bool line = caption == "-";
    item->setSeparator(line);
    item->setText(line ? QString() : caption);
}

// Returns the element at the index and creates those missing up to it: with one element present,
// index 5 adds elements 1 to 5. The array must hold at least one element, as new ones are modelled
// on the last.
QAction* MDIMain::LoadMenuElement(std::vector<QAction*>& array, std::size_t index) {
    while (array.size() <= index) {
        QAction* last = array.back();
        // A new element belongs to whoever owns the array's first one (this window or another).
        auto* element = new QAction(last->parent() ? last->parent() : this);
        // The elements of an array share one name; the index property tells them apart.
        element->setObjectName(last->objectName());
        element->setProperty("index", static_cast<int>(array.size()));
        SetCaption(element, last->isSeparator() ? QString("-") : last->text());
        // A new element comes right after the last one of its array.
        for (QObject* owner : last->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(owner)) {
                const QList<QAction*> actions = menu->actions();
                const qsizetype at = actions.indexOf(last);
                // A null position makes insertAction append, which is the case when the last
                // element also ends its menu.
                menu->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, element);
            }
        }
        array.push_back(element);
        ConnectElement(array, element);
    }
    // An element that was there already but hidden is shown again too.
    array[index]->setVisible(true);
    return array[index];
}

// The array is recognised by its address, so elements of an array belonging to another window get
// no connection here. The index is read once and kept in the lambda, so a later change of the
// property has no effect on the click.
void MDIMain::ConnectElement(std::vector<QAction*>& array, QAction* element) {
    const int index = element->property("index").toInt();
    if (&array == &mnuWindowItems)
        connect(element, &QAction::triggered, this, [this, index] { HitWindowMenu(index); });
    else if (&array == &mnuQuickStart)
        connect(element, &QAction::triggered, this, [this, index] { mnuQuickStart_Click(index); });
    else if (&array == &itmRecent)
        connect(element, &QAction::triggered, this, [this, index] { itmRecent_Click(index); });
}

void MDIMain::ConnectCommands() {
    connect(mnudtrovExit, &QAction::triggered, this, &MDIMain::itmExit_Click);
    connect(itmExit, &QAction::triggered, this, &MDIMain::itmExit_Click);
    connect(mnu_dTROV, &QAction::triggered, this, &MDIMain::mnu_dTROV_Click);
    connect(mnuViewResults_dtrov, &QAction::triggered, this, &MDIMain::mnuViewResults_dtrov_Click);
    connect(itmZTrunFiles, &QAction::triggered, this, &MDIMain::itmZTrunFiles_Click);
    connect(mnuMultipleRunOn, &QAction::triggered, this, &MDIMain::mnuMultipleRunOn_Click);
    connect(mnuMTROVresultsOnly, &QAction::triggered, this, &MDIMain::mnuMTROVresultsOnly_Click);
    connect(mnuOpenMTROVarchive, &QAction::triggered, this, &MDIMain::mnuOpenMTROVarchive_Click);
    connect(itmAuto, &QAction::triggered, this, &MDIMain::itmAuto_Click);
    connect(itmZTpreviousRun, &QAction::triggered, this, &MDIMain::itmZTpreviousRun_Click);
    connect(mnuQrunOn, &QAction::triggered, this, &MDIMain::mnuQrunOn_Click);
    connect(itmOptions, &QAction::triggered, this, &MDIMain::itmOptions_Click);
    connect(itmManual, &QAction::triggered, this, &MDIMain::itmManual_Click);
    connect(mnuTutorial, &QAction::triggered, this, &MDIMain::mnuTutorial_Click);
    connect(mnuVCDManual, &QAction::triggered, this, &MDIMain::mnuVCDmanual_Click);
    connect(mnuUnlimited, &QAction::triggered, this, &MDIMain::mnuUnlimited_Click);
    connect(mnuVCD, &QAction::triggered, this, &MDIMain::mnuVCD_Click);
    connect(mnuPDBcompare, &QAction::triggered, this, &MDIMain::mnuPDBcompare_Click);
    connect(itmOpen, &QAction::triggered, this, &MDIMain::itmOpen_Click);
    connect(itmNewDatabase, &QAction::triggered, this, &MDIMain::itmNewDatabase_Click);
    connect(itmOpenDefault, &QAction::triggered, this, &MDIMain::itmOpenDefault_Click);
    connect(mnuAbout, &QAction::triggered, this, &MDIMain::mnuAbout_Click);
    // The first elements come from the table; later ones are connected by LoadMenuElement as it
    // creates them.
    ConnectElement(mnuWindowItems, mnuWindowItems[0]);
    ConnectElement(mnuQuickStart, mnuQuickStart[0]);
    ConnectElement(itmRecent, itmRecent[0]);
    // The list of windows is rebuilt just before the menu opens, so nothing has to keep it up to
    // date while children come and go.
    connect(SubMenu("mnuWindow"), &QMenu::aboutToShow, this, [this] {
        WindowMenuUpdate(this);
        ListChildWindows(SubMenu("mnuWindow"));
    });
}

// ---- Loading

void MDIMain::Load() {
    try {
        SetupBackground();
        CreateWindowMenu(SubMenu("mnuWindow"), mnuWindowItems);
        CreateRecentDBMenu();
        setWindowTitle(ToQString(MainWindowCaption(AppTitle(), AppVersion())));
        SetCaption(mnuAbout, "&About " + ToQString(AppTitle()));
        for (std::string& folder : Program().LastAutoRunFolders) folder.clear();
        Program().RerunAnalysis = false;
        SavePreferences();
        // Reset before the command line is carried out. ImportSubmission does nothing while this
        // is false.
        MDIMainValues().velk = false;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            if (ScreenWarningApplies(FromQString(QGuiApplication::platformName()), size.width(), size.height()))
                MsgBox("Warning! Your screen is set to less than minimum recommended size of 1024x768 pixels.\r\n"
                       "Some display features may not work correctly. ");
        }
        // A window loaded again after a run of the command line ended the program carries the
        // command line out no second time.
        if (!ProgramEnded()) DispatchCommandLine(SplitCommandLine(CommandLineText(), 10), *this);
    } catch (...) {
        // A failure ends loading here; what was set before stays set.
    }
}

void MDIMain::SetupBackground() {
    background_ = std::make_unique<CMdiBackground>();
    // Binding paints once with the default colours. The next two calls only store their values,
    // because automatic refresh is still off, and switching it on then paints them together.
    background_->Client(mdiArea);
    background_->Color(0, 0xFFFFFF);
    background_->BackStyle(0);
    background_->AutoRefresh(true);
    background_->BackStyle(0);
    // The titles are compared whole, so "ZenTROV 3" gets no picture.
    if (AppTitle() == "dTROV") background_->Graphic(Image1);
    else if (AppTitle() == "ZenTROV") background_->Graphic(Image2);
    // Until now the position was 0, which places nothing, so the picture set above first appears
    // with this call, centred.
    background_->GraphicPosition(1);
}

// ---- Window menu and recent databases

void MDIMain::CreateWindowMenu(QMenu* windowMenu, std::vector<QAction*>& items) {
    // Caption i - 1 goes to element i: the line becomes element 1 and the four commands elements 2
    // to 5. HitWindowMenu switches on these numbers, so both must change together.
    static const char* const kCaptions[] = {"-", "Tile &Horizontally", "Tile &Vertically", "&Cascade",
                                            "&Arrange Icons"};
    if (!windowMenu || items.empty()) return;
    SetCaption(items[0], "Window List");
    // Only the heading of the open windows listed below it: it has no command of its own.
    items[0]->setEnabled(false);
    for (std::size_t i = 1; i <= 5; ++i) SetCaption(LoadMenuElement(items, i), kCaptions[i - 1]);
}

void MDIMain::CreateRecentDBMenu() {
    const std::vector<std::string> recent = RecentDatabases();
    for (std::size_t i = 1; i <= recent.size(); ++i) {
        if (recent[i - 1].empty()) continue;
        QAction* element = i > 1 ? LoadMenuElement(itmRecent, i - 1) : itmRecent[0];
        SetCaption(element, ToQString(recent[i - 1]));
    }
}

// Carries out the command with the given element number. Elements 0 and 1, the heading and the
// line, fall through to the default and do nothing.
void MDIMain::HitWindowMenu(int index) {
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    const QRect area = mdiArea->viewport()->rect();
    auto tile = [&](bool rows) {
        QList<QMdiSubWindow*> shown;
        // Minimised and hidden windows take no share of the area.
        for (QMdiSubWindow* w : windows)
            if (!w->isMinimized() && w->isVisible()) shown << w;
        if (shown.isEmpty()) return;
        const int n = static_cast<int>(shown.size());
        for (int i = 0; i < n; ++i) {
            // A maximised window has to return to its normal state before it can take the geometry
            // set below.
            shown[i]->showNormal();
            // Multiplying before dividing keeps rounding errors from adding up: three windows in a
            // height of 700 start at 0, 233 and 466, each 233 high.
            if (rows)
                shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
            else
                shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
    };
    switch (index) {
    case 2: tile(true); break;
    case 3: tile(false); break;
    case 4: mdiArea->cascadeSubWindows(); break;
    case 5: {
        // "&Arrange Icons" lines up the icons of minimised windows along the bottom.
        int x = 0;
        for (QMdiSubWindow* w : windows)
            if (w->isMinimized()) {
                // Each icon stands on the lower edge, and x moves on by its width so that the next
                // one follows it.
                w->move(x, area.height() - w->height());
                x += w->width();
            }
        break;
    }
    default: break;
    }
}

// Elements from 1 on are enabled when the menu is shown for a child window and disabled when it is
// shown for this window itself.
void MDIMain::WindowMenuUpdate(QWidget* window) {
    // Element 0 stays the heading of the window list.
    for (std::size_t i = 1; i < mnuWindowItems.size(); ++i) mnuWindowItems[i]->setEnabled(window != this);
}

void MDIMain::ListChildWindows(QMenu* windowMenu, QAction* below) {
    if (!windowMenu) return;
    // Entries of the last showing are known by their property and deleted. The loop runs over a
    // copy of the action list, so deleting inside it does no harm.
    for (QAction* a : windowMenu->actions())
        if (a->property("childWindow").toBool()) delete a;
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    if (windows.isEmpty()) return;
    // The entries go before what follows the item given, else at the end after a line.
    const QList<QAction*> actions = windowMenu->actions();
    // With no item given, or one that is not in this menu, the position is -1 and the list goes to
    // the end after a line. If the given item is the last one, the entries are appended without a
    // line.
    const qsizetype at = below ? actions.indexOf(below) : -1;
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    auto add = [&](QAction* action) {
        action->setProperty("childWindow", true);
        windowMenu->insertAction(before, action);
        return action;
    };
    if (at < 0) add(new QAction(windowMenu))->setSeparator(true);
    int number = 0;
    for (QMdiSubWindow* w : windows) {
        // The counter goes up before it is used, so the first window reads "&1 Title" and can be
        // chosen with the key 1.
        QAction* entry = add(new QAction(QString("&%1 %2").arg(++number).arg(w->windowTitle()), windowMenu));
        entry->setObjectName("childWindow");
        entry->setProperty("childWindow", true);
        entry->setCheckable(true);
        entry->setChecked(w == mdiArea->activeSubWindow());
        // The window may be closed while its entry still exists. The QPointer is null then, and a
        // click does nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            mdiArea->setActiveSubWindow(target);
        });
    }
}

// ---- File menu

void MDIMain::itmNewDatabase_Click() {
    const std::optional<std::string> name = ChooseNewArchiveFile();
    if (!name) return;
    auto database = std::make_shared<DataArchive>();
    // Zero means success. The window is made only after the file exists, so a failure leaves
    // nothing to clean up but the shared archive.
    if (database->NewFile(*name) != 0) {
        MsgBox("Sorry, a new database file could not be created.", MsgStyle::Critical);
        return;
    }
    auto* window = new DBInfo;
    window->SetDB(database);
    // A new database takes the current choice of d-spacings. OpenPatternDB, by contrast, leaves
    // the format of an existing one alone.
    database->format = CurrentLiveOptions().UseDspacings();
    ShowChild(window);
    addRecent(*name);
}

void MDIMain::itmOpen_Click() {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = kOpenFilter;
    request.filterIndex = 2;
    request.fileMustExist = true;
    request.showReadOnly = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    bool readOnly = chosen.readOnly;
    const std::string file = chosen.files.front();
    // Starts as a failure, so a file whose name fits neither branch below is reported as one that
    // could not be opened.
    int status = 1;
    std::string why;
    try {
        if (LikeMatch(file, "*.par")) {
            status = OpenPatternDB(file, readOnly);
        } else if (MatchesAny(file, {"*.txt", "*.pat", "*.cif", "*.raw", "*.spc", "*.prn", "*.PAT", "*.TXT", "*.CIF",
                                     "*.RAW", "*.SPC", "*.PRN"})) {
            Pattern pattern;
            // The pattern is local to this block. That suffices, because EditPatternFile returns
            // only after the editor has closed.
            status = pattern.LoadFromFile(file, "");
            why = RefusedTextPatternNote(file, status);
            MarkUnprocessed(pattern);
            if (status == 0) EditPatternFile(pattern, file, readOnly);
        }
    } catch (...) {
        // An exception ends the command here, with no message and without adding the file to the
        // recent list.
        return;
    }
    if (status != 0) MsgBox(CouldNotOpen(file, why));
    // Reached with a failed status as well, so a file that did not open is still listed.
    addRecent(file);
}

void MDIMain::EditPatternFile(Pattern& pattern, const std::string& path, bool readOnly) {
    PatternEditor editor(this);
    editor.hide();
    // The editor gets a pointer to the caller's pattern, and the save below writes that same
    // object. The pattern has to outlive the editor.
    editor.SetPattern(&pattern);
    editor.SetPatternSource(path);
    // The Open dialog's read-only box decides whether the file may be written back.
    editor.ReadOnly(readOnly);
    editor.UpdatePatternInformation();
    editor.exec();
    // False means that the editor does not ask for a save, and the file stays as it was.
    if (!editor.SavePattern()) return;
    if (readOnly) {
        MsgBox("Sorry, " + path + " was opened read-only. Your changes cannot be saved.");
        return;
    }
    // Starts as a failure: only *.txt and *.pat have a writer here, so a changed pattern from a
    // *.cif or *.raw file ends in the message below.
    std::int32_t saved = 1;
    if (LikeMatch(path, "*.txt")) saved = pattern.SaveToTXTFile(path, true);
    else if (LikeMatch(path, "*.pat")) saved = pattern.SaveToPATFile(path);
    if (saved != 0) MsgBox("Sorry, " + path + " could not be saved.");
}

void MDIMain::openRecent(const std::string& path) {
    bool readOnly = false;
    // Starts as success, unlike in itmOpen_Click, so a path that fits neither branch gives no
    // message. Fewer file types are accepted here than in the Open dialog.
    int status = 0;
    std::string why;
    try {
        if (LikeMatch(path, "*.par")) {
            // A recent database is tried for writing first; OpenPatternDB falls back to read-only
            // and changes readOnly to say so.
            status = OpenPatternDB(path, readOnly);
        } else if (MatchesAny(path, {"*.txt", "*.pat", "*.cif"})) {
            Pattern pattern;
            status = pattern.LoadFromFile(path, "");
            why = RefusedTextPatternNote(path, status);
            if (status == 0) EditPatternFile(pattern, path, readOnly);
        }
    } catch (...) {
        return;
    }
    if (status != 0) MsgBox(CouldNotOpen(path, why));
    addRecent(path);
}

// Stores the path first and then refreshes the menu, which reads the stored list again.
void MDIMain::addRecent(const std::string& path) {
    AddRecentDatabase(path);
    CreateRecentDBMenu();
}

void MDIMain::itmRecent_Click(int index) {
    // The index comes from an action's property, so it is checked against the present size of the
    // array.
    if (index < 0 || static_cast<std::size_t>(index) >= itmRecent.size()) return;
    const std::string caption = FromQString(itmRecent[static_cast<std::size_t>(index)]->text());
    if (caption != "<none>" && !caption.empty()) openRecent(caption);
}

void MDIMain::itmOpenDefault_Click() {
    std::string path = Prefs().DefaultDBPath;
    // With no default database set, the command does nothing.
    if (path.empty()) return;
    bool readOnly = false;
    OpenPatternDB(path, readOnly);
}

void MDIMain::mnuAbout_Click() {
    frmAbout about;
    about.exec();
}

void MDIMain::ShowChild(QWidget* window) {
    // The window deletes itself when it is closed, so callers pass one made with new and do not
    // delete it themselves.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    // The frame's own Close takes Ctrl+W on this desktop, the key of the windows' own close
    // commands: it would make their key ambiguous, so the frame keeps only its other keys.
    if (QMenu* frameMenu = sub->systemMenu())
        for (QAction* action : frameMenu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0) action->setShortcuts(keys);
        }
    sub->show();
    // A child can be opened while the main window is still hidden, for instance from the command
    // line, and would not be seen without this.
    if (!isVisible()) show();
}

// A child window's own menu bar inside the child (a direct child widget); null when it has none.
static QMenuBar* OwnMenuBar(QWidget* window) {
    // The search stops at direct children, so a menu bar that sits deeper inside the child is not
    // borrowed.
    return window ? window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Controls of a child without a layout are placed by the child itself; a layout request
// tells it that its menu bar came or went.
static void RequestPlacing(QWidget* window) {
    // The event is handled later from the event loop, once the bar has been shown or hidden. The
    // queue takes ownership of it, hence the plain new.
    if (window) QCoreApplication::postEvent(window, new QEvent(QEvent::LayoutRequest));
}

// As in any multiple-document program, the current child's menus stand in the main window's
// bar in place of its own, and the child's bar stays hidden meanwhile. The current window,
// not the active one, decides: the menus stay while the program is in the background.
void MDIMain::UpdateMenuBar() {
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    QMenuBar* bar = sub ? OwnMenuBar(sub->widget()) : nullptr;
    // The flag is compared as well as the pointer. When a child has gone and left childBar_ null,
    // the flag is still true while no bar is found, so the code goes on and puts the window's own
    // menus back.
    if (bar == childBar_ && showingChildMenus_ == (bar != nullptr)) {
        if (bar) SyncMenuBar();
        return;
    }
    if (childBar_) {
        // The child that is no longer current gets its own bar back, and changes to that bar are
        // no longer followed.
        childBar_->removeEventFilter(this);
        childBar_->setVisible(true);
        RequestPlacing(childBar_->parentWidget());
    }
    // The own menus are noted only while they stand in the bar. Going from one child to another
    // would otherwise store the first child's menus as this window's own.
    if (!showingChildMenus_) ownMenus_ = menuBar()->actions();
    childBar_ = bar;
    showingChildMenus_ = bar != nullptr;
    if (bar) {
        bar->setVisible(false);
        // While lent, the hidden bar is watched, so that menus added, removed or disabled by the
        // child are copied by SyncMenuBar.
        bar->installEventFilter(this);
        RequestPlacing(bar->parentWidget());
    }
    SyncMenuBar();
}

QMenuBar* MDIMain::childMenuBar() const { return showingChildMenus_ ? childBar_.data() : nullptr; }

// Makes the bar show the lent menus or the window's own. It can be called repeatedly: the enabled
// state is set each time, and the actions are exchanged only if they differ.
void MDIMain::SyncMenuBar() {
    QMenuBar* bar = menuBar();
    const bool lent = showingChildMenus_ && childBar_;
    const QList<QAction*> wanted = lent ? childBar_->actions() : ownMenus_;
    // A busy child disables its bar; the menus it lends are disabled with it.
    bar->setEnabled(!lent || childBar_->isEnabled());
    if (bar->actions() == wanted) return;
    // Removing an action from the bar does not delete it, so the menus taken out here can be put
    // back later.
    for (QAction* action : bar->actions()) bar->removeAction(action);
    bar->addActions(wanted);
}

// ---- Commands

void MDIMain::itmExit_Click() {
    // A command that is still running keeps the program until it is over.
    if (BusyWindow::AnyBusy()) {
        // The exit is asked for again when the long commands are over, and the test above is then
        // made anew.
        AfterLongCommands(this, [this] { itmExit_Click(); });
        return;
    }
    hide();
    if (AutoDB* autoDB = LoadedAutoDB()) {
        // The automatic run is ended before its window is closed and before the program ends.
        autoDB->EndRunAtOnce();
        autoDB->close();
    }
    MDIMainValues().ZT_SelectedZenTROV.clear();
    EndProgram();
}

void MDIMain::mnuQquit_Click() { itmExit_Click(); }

// Whether the Automatic Analysis menu is visible is handed on to the options command.
void MDIMain::itmOptions_Click() { RunOptionsCommand(this, itmZenTROV->isVisible()); }

void MDIMain::itmManual_Click() { OpenDocument(Prefs().HelpPath); }
void MDIMain::mnuTutorial_Click() { OpenDocument(ResourcePath("Tutorial.pdf")); }
void MDIMain::mnuVCDmanual_Click() { OpenDocument(ResourcePath("VCD.pdf")); }
// Index 0 opens QG1.pdf, index 1 QG2.pdf and so on.
void MDIMain::mnuQuickStart_Click(int index) { OpenDocument(ResourcePath("QG" + std::to_string(index + 1) + ".pdf")); }

// Every run command sets the mode, marks the run as started from a command and reloads the
// settings and the sample-information format in its own order.
void MDIMain::PrepareRun(const char* mode, bool settingsFirst) {
    // The mode has to be in place before the caller opens the run window or calls
    // ZTrunMultipleData, since neither gets it as an argument.
    MDIMainValues().mode = mode;
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    if (settingsFirst) {
        app::LoadPreferences();
        app::ReadSampleInfoFormat();
    } else {
        app::ReadSampleInfoFormat();
        app::LoadPreferences();
    }
}

void MDIMain::itmAuto_Click() {
    PrepareRun("Auto", true);
    ShowAutoDB();
}

void MDIMain::itmZTpreviousRun_Click() {
    // Empties the stored choice, so that an archive left from an earlier call is not taken for one
    // chosen now.
    app::SetArchiveChosenForViewing({});
    try {
        PrepareRun("Auto_Display", false);
        app::ShowNewAutoDB();
    } catch (...) {
    }
    // A results archive chosen there opens as "trov FILE.ptrovarchive" opens it.
    const std::string archive = app::TakeArchiveChosenForViewing();
    // Nothing more to do when no archive was chosen, or when the program was ended in the
    // meantime.
    if (archive.empty() || ProgramEnded()) return;
    try {
        PrepareRun("ViewArchive", true);
        // The text is a blank followed by the path. mnuOpenMTROVarchive_Click uses the same mode
        // but passes an empty text.
        std::string kind = " " + archive;
        multiDB::ZTrunMultipleData(kind);
    } catch (...) {
    }
}

void MDIMain::itmZTrunFiles_Click() {
    // A failure in the set-up or the run window ends the command here without a message; it does
    // not reach GuardedApplication::notify.
    try {
        PrepareRun("Auto_Files", false);
        app::ShowNewAutoDB();
    } catch (...) {
    }
}

void MDIMain::mnu_dTROV_Click() {
    try {
        PrepareRun("Auto_FilesDB", false);
        app::ShowNewAutoDB();
    } catch (...) {
    }
}

void MDIMain::mnuViewResults_dtrov_Click() { itmZTpreviousRun_Click(); }

void MDIMain::mnuMTROVresultsOnly_Click() {
    PrepareRun("ViewResults", true);
    std::string kind;
    multiDB::ZTrunMultipleData(kind);
}

void MDIMain::mnuMultipleRunOn_Click() {
    PrepareRun("Auto_Files", true);
    std::string kind;
    multiDB::ZTrunMultipleData(kind);
}

void MDIMain::mnuOpenMTROVarchive_Click() {
    PrepareRun("ViewArchive", true);
    std::string kind;
    multiDB::ZTrunMultipleData(kind);
}

// Unlike the other two-step commands for multiple data, this one reads the sample-information
// format before the settings and swallows exceptions.
void MDIMain::mnuQrunOn_Click() {
    try {
        PrepareRun("Auto_qTROV", false);
        std::string kind;
        multiDB::ZTrunMultipleData(kind);
    } catch (...) {
    }
}

void MDIMain::mnuUnlimited_Click() { ShowUnlimited(); }

void MDIMain::mnuVCD_Click() { RunVCDComparison(); }

void MDIMain::RunVCDComparison() {
    frmVCD dialog(this);
    dialog.exec();
    // After a cancel the stored locations stay as they were.
    if (dialog.doneCancel) return;
    dialog.hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the dialog disappear and the wait cursor show before the comparison occupies the
    // program.
    QCoreApplication::processEvents();
    Settings& s = Prefs();
    s.VCDexpLoc = FromQString(dialog.lblVCDexpLocation->text());
    s.VCDcalcLoc = FromQString(dialog.lblVCDcalcLocation->text());
    s.VCDOutputLoc = FromQString(dialog.lblOutput->text());
    // The locations are saved before the comparison, so they are kept for next time even if it
    // yields no database.
    SavePreferences();
    VcdInputs inputs;
    inputs.experimentalFile = s.VCDexpLoc;
    inputs.calculatedFile = s.VCDcalcLoc;
    inputs.outputFolder = s.VCDOutputLoc;
    inputs.experimentalColumn = FromQString(dialog.txtExpIntensityColumn->text());
    inputs.firstCalculatedColumn = FromQString(dialog.txtCalcVCDColumn->text());
    inputs.mirror = dialog.chkMirror->isChecked();
    inputs.alreadyScaled = dialog.chkScale->isChecked();
    inputs.date = VcdDateText(std::time(nullptr));
    // A null result opens no window and adds no recent entry; the cursor is restored below either
    // way.
    if (std::shared_ptr<DataArchive> database = RunVcdComparison(inputs)) {
        auto* window = new DBInfo;
        window->SetDB(database);
        database->format = CurrentLiveOptions().UseDspacings();
        ShowChild(window);
        addRecent(database->fileName());
    }
    QApplication::restoreOverrideCursor();
}

// Hands over to the protein front end and ends this program. The front end is started detached, so
// it goes on running after this process is gone.
void MDIMain::mnuPDBcompare_Click() {
    // The front end runs on its own; whether it started is not looked at.
    QProcess::startDetached(ToQString(ProteinFrontEndPath()), {});
    MDIMainValues().ZT_SelectedZenTROV.clear();
    EndProgram();
}

// Shows the pattern in a modal editor and returns whether a save was asked for. Nothing is written
// here; that is left to the caller.
bool MDIMain::ShowReadOnlyEditor(Pattern& pattern, const std::string& source) {
    PatternEditor editor(this);
    editor.SetPattern(&pattern);
    editor.SetPatternSource(source);
    editor.ReadOnly(true);
    editor.UpdatePatternInformation();
    editor.exec();
    return editor.SavePattern();
}

void MDIMain::ClientAreaMouseUp() {
    // The multiple-dataset welcome appears in the mTROV edition as long as the run values are not
    // marked as started. In other cases the title decides, and a title that is neither of the two
    // does nothing.
    if (EditionName() != "mTROV" || MDIMainValues().started) {
        if (AppTitle() == "dTROV") ShowWelcomeWindow("dbWelcome");
        else if (AppTitle() == "ZenTROV") itmZTrunFiles_Click();
    } else {
        ShowWelcomeWindow("multiWelcome");
    }
}

// ---- What the command line asks of the windows

void MDIMain::ShowMainWindow() { show(); }

void MDIMain::HideMainWindowToTray() {
    hide();
    setWindowState(Qt::WindowMinimized);
    // The icon is made on first use and again after RemoveTrayIcon has cleared the pointer; hiding
    // twice does not give two icons.
    if (!trayIcon_) {
        trayIcon_ = new QSystemTrayIcon(windowIcon(), this);
        trayIcon_->setObjectName("TrayIcon");
        trayIcon_->setToolTip("ZenTROV 3 - running in background");
        connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A single click or a request for the context menu leaves the window hidden.
            if (reason != QSystemTrayIcon::DoubleClick) return;
            setWindowState(Qt::WindowMaximized);
            RemoveTrayIcon();
            show();
        });
    }
    trayIcon_->show();
}

void MDIMain::RemoveTrayIcon() {
    if (!trayIcon_) return;
    trayIcon_->hide();
    // Deleted later and not at once, because this also runs inside the icon's own activated
    // signal. The pointer is cleared straight away, so a second call returns at the top.
    trayIcon_->deleteLater();
    trayIcon_ = nullptr;
}

// These members share their names with functions of the namespace. The app:: prefix is needed, as
// without it they would call themselves without end.
void MDIMain::LoadPreferences() { app::LoadPreferences(); }
void MDIMain::ReadSampleInfoFormat() { app::ReadSampleInfoFormat(); }
void MDIMain::RunMultipleData(std::string& kind) { multiDB::ZTrunMultipleData(kind); }
void MDIMain::ShowNewAutoDB() { app::ShowNewAutoDB(); }

// Opens a database in a child window and returns its status, zero for success. Unless read-only
// was asked for, it tries writing first and then reading. readOnly is changed to true when that
// second try is made, whatever its result.
int MDIMain::OpenPatternDB(const std::string& path, bool& readOnly) {
    auto database = std::make_shared<DataArchive>();
    int status = database->OpenFile(path, !readOnly);
    if (!readOnly && status != 0) {
        readOnly = true;
        // The second try uses a new archive object, so nothing of the failed opening is carried
        // over.
        database = std::make_shared<DataArchive>();
        status = database->OpenFile(path, false);
    }
    if (status == 0) {
        auto* window = new DBInfo;
        window->SetDB(database);
        ShowChild(window);
    }
    return status;
}

void MDIMain::EditPatternFileReadOnly(const std::string& path) {
    Pattern pattern;
    const std::int32_t status = pattern.LoadFromFile(path, "");
    MarkUnprocessed(pattern);
    if (status != 0) return;  // an unreadable pattern file is not reported
    // With read-only set, EditPatternFile answers a wish to save with a message and writes
    // nothing.
    EditPatternFile(pattern, path, true);
}

// Fills the options window's fields and applies them as if they had been typed there, so the
// automatic run uses the folders given on the command line.
void MDIMain::SetAutomaticRunFolders(const std::string& dataFolder, const std::string& outputFolder,
                                     const std::optional<std::string>& fileCount, const std::string& knownPhases) {
    // The applied folders are the labels' tool tips, which hold the full paths.
    frmOptions& options = frmOptionsInstance();
    options.lblDataDir.SetToolTip(dataFolder);
    options.lblOutputDir.SetToolTip(outputFolder);
    // Without a count the number already in the options stays.
    if (fileCount) options.NumFilesAuto.SetText(*fileCount);
    options.lblknownDir.SetToolTip(knownPhases);
    bool failed = false;
    // Comes last, since it takes over what the lines above have put into the controls.
    options.ApplySettings(failed, CheckReport::ErrorLog);  // a refused value goes to the error log
}

void MDIMain::ImportSubmission() {
    MainWindowValues& values = MDIMainValues();
    // Without a submission from the command line there is nothing to import.
    if (!values.velk) return;
    // Mode 0 is a single pattern file, shown in the editor. Other modes read the path as a list,
    // which is turned into a database.
    if (values.velk_mode == 0) {
        Pattern pattern;
        const std::int32_t status = pattern.LoadFromFile(values.velk_path, "");
        MarkUnprocessed(pattern);
        if (status != 0) return;
        // Whatever the editor asks, a submitted file is never written.
        ShowReadOnlyEditor(pattern, " Pattern from Tamselsubmit");
        return;
    }
    frmOptions& options = frmOptionsInstance();
    SubmissionProcessing processing;
    // Only the state 1 counts as ticked; other values of Check switch the step off. The threshold
    // and the smoothing factor are passed on as text, just as they stand in the options.
    processing.background = options.cbxBgSub.Check() == 1;
    processing.smooth = options.cbxSmooth.Check() == 1;
    processing.peaks = options.cbxFindPeaks.Check() == 1;
    processing.peakThresholdText = options.lblPeakThreshold.Caption();
    processing.smoothFactorText = options.txtSmoothFactor.Text();
    SubmissionImport imported = ImportSubmissionList(values.velk_path, processing);
    // Without a database there is no window, and the name of the working copy is not stored
    // either.
    if (!imported.database) return;
    // The database window deletes the working copy when it closes.
    values.velk_workingDatabase = imported.workingFile.string();
    auto* window = new DBInfo;
    window->SetDB(imported.database);
    ShowChild(window);
}

// ---- Events

void MDIMain::closeEvent(QCloseEvent* event) {
    // While a long command runs, the close is refused and repeated afterwards. The new close comes
    // through here again, so a command started in between delays it once more.
    if (BusyWindow::AnyBusy()) {
        event->ignore();
        AfterLongCommands(this, [this] { close(); });
        return;
    }
    EndProgram();
    RemoveTrayIcon();
    event->accept();
}

// Drags are accepted whatever they carry, so that the drop arrives and the user gets the message
// from RefuseDrop.
void MDIMain::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }
void MDIMain::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void MDIMain::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    RefuseDrop();
}

void MDIMain::RefuseDrop() {
    QApplication::beep();
    MsgBox("Sorry, drag and drop operations are not currently supported.");
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event) {
    // Releasing any mouse button over the empty area counts, not just the left one.
    if (watched == mdiArea->viewport() && event->type() == QEvent::MouseButtonRelease) ClientAreaMouseUp();
    if (childBar_ && watched == childBar_) {
        switch (event->type()) {
        // The child changed its menus or its enabled state while they are lent, and the main bar
        // has to follow. The event itself still goes on to the child's bar.
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::EnabledChange: SyncMenuBar(); break;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace trov::app
