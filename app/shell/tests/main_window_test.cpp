#include <QScreen>
#include <QGuiApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/settings_store.h"
#include "app/core_gui/file_dialogs.h"
#include "platform/qt/qt_prompter.h"
#include "app/shell/edition_setup.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/auto_run_host.h"
#include "app/database/db_info.h"
#include "app/database/pattern_editor.h"
#include "views/window_params.h"
#include "pattern/archive_exports.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

const char* const kScreenWarning =
    "Warning! Your screen is set to less than minimum recommended size of 1024x768 pixels.\r\n"
    "Some display features may not work correctly. ";

// Presses a key on the splash as soon as it is shown, so that start-up goes on at once.
QTimer* CloseSplashWhenShown(bool* seen = nullptr) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        if (!frmDBsplash::IsLoaded() || !frmDBsplash::Instance().isVisible()) return;
        if (seen) *seen = true;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(&frmDBsplash::Instance(), &key);
        timer->deleteLater();
    });
    timer->start(10);
    return timer;
}

// Closes the modal window of that name as soon as it is shown.
void CloseModalWhenShown(const char* name, bool* seen) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        *seen = true;
        static_cast<QDialog*>(modal)->reject();
        timer->deleteLater();
    });
    timer->start(10);
}

std::vector<QString> VisibleTexts(const QList<QAction*>& actions) {
    std::vector<QString> texts;
    for (QAction* a : actions)
        if (a->isVisible()) texts.push_back(a->isSeparator() ? QString("-") : a->text());
    return texts;
}

template <class W> std::vector<W*> Children(MDIMain& main) {
    std::vector<W*> found;
    for (QMdiSubWindow* sub : main.mdiArea->subWindowList())
        if (auto* w = qobject_cast<W*>(sub->widget())) found.push_back(w);
    return found;
}

// A child window with a menu bar of its own, laid out as the database and matching windows are.
struct MenuChild {
    QWidget* window;
    QMenuBar* bar;
    QAction* item;
    QWidget* content;
};

MenuChild MakeMenuChild(const char* itemName, int* hits) {
    MenuChild c{};
    c.window = new QWidget;
    c.bar = new QMenuBar(c.window);
    c.bar->setObjectName("menuBar");
    QMenu* file = c.bar->addMenu("&File");
    c.item = file->addAction("&Do");
    c.item->setObjectName(itemName);
    QObject::connect(c.item, &QAction::triggered, [hits] { ++*hits; });
    c.bar->addMenu("&Edit");
    c.content = new QLabel("content", c.window);
    auto* layout = new QVBoxLayout(c.window);
    layout->setMenuBar(c.bar);
    layout->addWidget(c.content);
    return c;
}

bool MessageShown(const trov::ScriptedPrompter& p, const std::string& text) {
    for (const auto& m : p.messages())
        if (m == text) return true;
    return false;
}

}  // namespace

class MainTest : public ShellTest {};

// A real screen below the minimum is warned of; the made-up screen of a run without one never.
TEST(ScreenBelowMinimum, OnlyARealScreenIsWarnedOf) {
    EXPECT_TRUE(ScreenWarningApplies("xcb", 800, 600));
    EXPECT_TRUE(ScreenWarningApplies("wayland", 1019, 768));
    EXPECT_FALSE(ScreenWarningApplies("xcb", 1280, 1024));
    EXPECT_FALSE(ScreenWarningApplies("offscreen", 800, 600));
    EXPECT_FALSE(ScreenWarningApplies("minimal", 640, 480));
}

TEST(ScreenBelowMinimum, UsesTheLimitsOf1020By764) {
    EXPECT_FALSE(ScreenBelowMinimum(1020, 764));
    EXPECT_FALSE(ScreenBelowMinimum(1920, 1080));
    EXPECT_TRUE(ScreenBelowMinimum(1019, 764));
    EXPECT_TRUE(ScreenBelowMinimum(1020, 763));
}

TEST(MainWindowCaption, IsTheTitleAndVersionExceptInTheMultiPatternTitles) {
    EXPECT_EQ(MainWindowCaption("dTROV", "1.0.0"), "dTROV 1.0.0");
    EXPECT_EQ(MainWindowCaption("ZenTROV 3", "1.0.0"), "ZenTROV 3");
    EXPECT_EQ(MainWindowCaption("ZenTROV 2", "1.0.0"), "ZenTROV 2");
}

TEST_F(MainTest, NoArgumentsReachTheMainWindowOfTheEdition) {
    // A first run whose settings hold an override of the edition.
    WriteFile(SettingsFile(), "[Database]\nDBTuseMercuryKeysForGraphics=0\n");
    bool splashSeen = false;
    CloseSplashWhenShown(&splashSeen);
    Main();
    ASSERT_FALSE(ProgramEnded());
    EXPECT_TRUE(splashSeen);
    ASSERT_TRUE(MDIMain::IsLoaded());
    MDIMain& w = MDIMain::Instance();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "dTROV 1.0.0");
    EXPECT_EQ(MDIMainValues().mode, "Man");
    EXPECT_EQ(EditionName(), "dTROV");
    EXPECT_EQ(AppTitle(), "dTROV");
    EXPECT_EQ(AppVersion(), "1.0.0");
    EXPECT_EQ(MaxPatterns(), 4000);

    // The menu bar begins with the database editions' File menu.
    EXPECT_EQ(VisibleTexts(w.menuBar()->actions()),
              (std::vector<QString>{"&File", "&Edit", "&Tools", "Display", "&Window", "&Help"}));
    EXPECT_EQ(w.menuBar()->actions().front(), w.mnuFile_dtrov);
    EXPECT_EQ(VisibleTexts(w.SubMenu("mnuFile_dtrov")->actions()),
              (std::vector<QString>{"Run On...", "View Results...", "Exit"}));
    EXPECT_FALSE(w.mnuFile->isVisible());
    EXPECT_FALSE(w.itmGraph->isVisible());
    EXPECT_TRUE(w.itmZenTROV->isVisible());
    EXPECT_EQ(w.itmZenTROV->text(), "dTROV");
    EXPECT_TRUE(w.itmZTseparator->isVisible());
    EXPECT_FALSE(w.itmAuto->isVisible());
    EXPECT_FALSE(w.itmZTrunFiles->isVisible());
    EXPECT_FALSE(w.mnuMultipleRunOn->isVisible());
    for (QAction* a : {w.itmNewDatabase, w.itmOpen, w.itmOpenDefault, w.itmRecentDB}) EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(VisibleTexts(w.SubMenu("mnuHelp")->actions()),
              (std::vector<QString>{"Nomenclature in dTROV", "Preparing and Importing Your Data",
                                    "Including your own CIFs", "Reading a Dendrogram", "Using the 3D Fragment Viewer",
                                    "Interpreting and Validating Results", "Preparing Graphics for Publication", "-",
                                    "&View Program Manual", "View Tutorial", "-", "&About dTROV"}));
    EXPECT_EQ(VisibleTexts(w.SubMenu("mnuWindow")->actions()),
              (std::vector<QString>{"Window List", "-", "Tile &Horizontally", "Tile &Vertically", "&Cascade",
                                    "&Arrange Icons"}));

    // The splash's version line, the result windows' defaults and the welcome window.
    EXPECT_EQ(Program().ShowWelcome, true);
    const trov::views::InitialParams d = trov::views::CurrentInitialParams();
    EXPECT_FLOAT_EQ(d.referenceAspect, 7.51f);
    EXPECT_FLOAT_EQ(d.initialZoom, 0.98f);
    EXPECT_EQ(d.labelLength, -11);
    EXPECT_EQ(d.tiled, 0);
    auto* welcome = w.findChild<QDialog*>("dbWelcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());

    // A line in a menu carries no text (a style would draw it beside the line).
    for (QMenu* menu : w.findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->isSeparator()) EXPECT_TRUE(a->text().isEmpty()) << menu->objectName().toStdString();
    // The welcome stands inside the main window.
    EXPECT_TRUE(w.frameGeometry().contains(welcome->frameGeometry()));
    if (const char* folder = std::getenv("TROV_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString(folder) + "/main_welcome.png");
        QMenu* help = w.SubMenu("mnuHelp");
        help->popup(w.mapToGlobal(QPoint(200, 30)));
        QApplication::processEvents();
        help->grab().save(QString(folder) + "/main_help_menu.png");
        help->hide();
    }
    // The menus disabled by design stay so (a run's set-up disables and enables the bar).
    for (QAction* menu : {w.itmTools, w.itmpattern, w.mnuWindow}) EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
    w.menuBar()->setEnabled(false);
    w.menuBar()->setEnabled(true);
    for (QAction* menu : {w.itmTools, w.itmpattern, w.mnuWindow}) EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();

    // Start-up saved the settings: the first run is over and the edition's override holds.
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "FirstRun", "?"), "F");
    EXPECT_EQ(Prefs().DBTuseMercuryKeysForGraphics, 1);
    EXPECT_EQ(GetProfileString(SettingsFile(), "Database", "DBTuseMercuryKeysForGraphics", "?"), "1");
    EXPECT_TRUE(fs::exists(Root() / "data" / "applications" / "trov.desktop"));
    EXPECT_EQ(fs::current_path(), Home());
    // The offscreen platform's made-up screen is smaller than recommended, but it is no screen.
    EXPECT_FALSE(MessageShown(*prompter_, kScreenWarning));
}

// Pictures for a person to look at (under Xvfb): the import dialog on the real data folder with
// its preselected filter, and the pattern editor on a real RAW file at its opening size.
TEST_F(MainTest, PicturesOfTheImportDialogAndThePatternEditor) {
    const char* folder = std::getenv("TROV_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "TROV_SCREENSHOT_DIR not set";
    const fs::path real = TROV_REAL_DATA_DIR;
    if (!fs::is_directory(real)) GTEST_SKIP() << "no real data";
    MDIMain& w = MDIMain::Instance();
    w.resize(1000, 700);
    w.show();
    trov::QtPrompter prompter;
    QTimer::singleShot(300, [folder] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->grab().save(QString(folder) + "/import_dialog.png");
        static_cast<QDialog*>(dialog)->reject();
    });
    trov::FileDialogRequest request;
    request.filter = kPatternFilter;
    request.filterIndex = 2;
    request.multiSelect = true;
    request.fileMustExist = true;
    request.initialFolder = real.string();
    prompter.File(request);
    QTimer::singleShot(300, [folder] {
        auto* editor = qobject_cast<PatternEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->grab().save(QString(folder) + "/pattern_editor.png");
        editor->CloseEditor();
    });
    w.EditPatternFileReadOnly((real / "format1.raw").string());
}

TEST_F(MainTest, ExitEndsTheProgram) {
    MDIMain::Instance().show();
    MDIMain::Instance().mnudtrovExit->trigger();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(MDIMain::IsLoaded());
    FlushDeletes();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(MainTest, ADatabaseOnTheCommandLineOpensInItsWindowWithoutSplash) {
    const fs::path db = Root() / "my data" / "refs.par";
    ASSERT_TRUE(MakeDatabase(db, "quartz"));
    SetCommandLineText("\"" + db.string() + "\"");
    Main();
    EXPECT_FALSE(frmDBsplash::IsLoaded() && frmDBsplash::Instance().isVisible());
    MDIMain& w = MDIMain::Instance();
    EXPECT_TRUE(w.isVisible());
    auto windows = Children<DBInfo>(w);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->database()->fileName(), db.string());
    EXPECT_FALSE(windows[0]->database()->ReadOnly());
    ASSERT_EQ(windows[0]->GridRows(), 2);
    EXPECT_EQ(windows[0]->GridText(1, 2), "quartz");
    EXPECT_EQ(w.findChild<QDialog*>("dbWelcome"), nullptr);
}

TEST_F(MainTest, ADatabaseThatCannotBeOpenedLeavesTheProgramWithItsMainWindow) {
    const fs::path db = Root() / "broken.par";
    WriteFile(db, "not a pattern database");
    SetCommandLineText(db.string());
    CloseSplashWhenShown();
    Main();
    EXPECT_TRUE(MessageShown(*prompter_, "Sorry, " + db.string() + " could not be opened."));
    ASSERT_TRUE(MDIMain::IsLoaded());
    EXPECT_TRUE(MDIMain::Instance().isVisible());
    EXPECT_TRUE(Children<DBInfo>(MDIMain::Instance()).empty());
    EXPECT_FALSE(ProgramEnded());
}

TEST_F(MainTest, APatternFileOnTheCommandLineOpensReadOnlyInTheEditor) {
    const fs::path pat = Root() / "sample.pat";
    {
        PatternHandle p = Pattern_New();
        trov::Variant name = trov::Variant::Str(trov::BStr("quartz"));
        Pattern_SetItem(p, "Chemical Name", &name);
        ASSERT_EQ(Pattern_SavePAT(p, pat.c_str()), 0);
        Pattern_Destroy(&p);
    }
    SetCommandLineText(pat.string());
    bool editorSeen = false;
    CloseModalWhenShown("PatternEditor", &editorSeen);
    MDIMain& w = MDIMain::Instance();  // its loading reads the command line
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(Program().ShowMainWindow);
    EXPECT_FALSE(MessageShown(*prompter_, "Sorry, " + pat.string() + " was opened read-only. Your changes cannot be saved."));

    // A pattern file that cannot be read shows nothing.
    editorSeen = false;
    CloseModalWhenShown("PatternEditor", &editorSeen);
    w.EditPatternFileReadOnly((Root() / "missing.pat").string());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editorSeen);
}

TEST_F(MainTest, TheQuietDatabaseRunStartsTheAutomaticRunWindow) {
    const fs::path matrix = Root() / "frames.txt";
    WriteFile(matrix, "1 2\n3 4\n");
    SetCommandLineText("5 " + matrix.string());
    StartedAutoRuns().clear();
    MDIMain& w = MDIMain::Instance();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto_DB_Quiet");
    EXPECT_TRUE(fs::is_directory(Root() / "dTROV_output"));
    // The run has ended inside the main window's loading and left it in manual mode, and the
    // session after it no longer quiet.
    EXPECT_FALSE(Program().QuietRun);
    EXPECT_EQ(LoadedAutoDB(), nullptr);
    EXPECT_EQ(MDIMainValues().mode, "Man");
    EXPECT_TRUE(w.menuBar()->isEnabled());
}

TEST_F(MainTest, AResultsArchiveGoesToTheRunDriver) {
    SetCommandLineText((Root() / "run.ptrovarchive").string());
    MDIMain::Instance();
    ASSERT_EQ(RequestedMultipleDataRuns().size(), 1u);
    EXPECT_EQ(RequestedMultipleDataRuns()[0].kind, " " + (Root() / "run.ptrovarchive").string());
    EXPECT_EQ(RequestedMultipleDataRuns()[0].mode, "ViewArchive");
    // The stand-in driver leaves the main window to the user.
    EXPECT_TRUE(MDIMain::Instance().isVisible());
}

TEST_F(MainTest, DropsAreRefusedAndAClickOnTheEmptyAreaShowsTheWelcomeWindow) {
    SetEdition("dTROV", "dTROV");
    MDIMain& w = MDIMain::Instance();
    w.show();
    EXPECT_TRUE(w.acceptDrops());
    w.RefuseDrop();
    EXPECT_TRUE(MessageShown(*prompter_, "Sorry, drag and drop operations are not currently supported."));

    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(w.mdiArea->viewport(), &up);
    auto* welcome = w.findChild<QDialog*>("dbWelcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(MainTest, RunCommandsSetTheModeAndOpenTheirWindows) {
    MDIMain& w = MDIMain::Instance();
    StartedAutoRuns().clear();
    // The set-up of this run mode is not built yet: the run is cancelled before it starts.
    w.mnu_dTROV->trigger();
    EXPECT_EQ(MDIMainValues().mode, "Auto_FilesDB");
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "TRUE");
    // Viewing earlier results asks for a file; nothing chosen, nothing shown.
    w.mnuViewResults_dtrov->trigger();
    EXPECT_EQ(MDIMainValues().mode, "Man");
    ASSERT_EQ(StartedAutoRuns().size(), 2u);
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto_FilesDB");
    EXPECT_EQ(StartedAutoRuns()[1].mode, "Auto_Display");
    // Run On Defaults: each command runs a run of its own.
    w.itmAuto_Click();
    w.itmAuto_Click();
    ASSERT_EQ(StartedAutoRuns().size(), 4u);
    EXPECT_EQ(StartedAutoRuns()[3].mode, "Auto");
    EXPECT_EQ(LoadedAutoDB(), nullptr);
    EXPECT_TRUE(w.menuBar()->isEnabled());
}

TEST_F(MainTest, RecentDatabasesFillTheSubmenuFromTheSecondSlotOn) {
    WriteFile(SettingsFile(), "[General]\ng2=/data/b.par\n");
    MDIMain& w = MDIMain::Instance();
    ASSERT_GE(w.itmRecent.size(), 2u);
    EXPECT_EQ(w.itmRecent[0]->text(), "<none>");
    EXPECT_EQ(w.itmRecent[1]->text(), "/data/b.par");
}

TEST_F(MainTest, WindowMenuTilesAndCascadesTheChildWindows) {
    MDIMain& w = MDIMain::Instance();
    w.resize(800, 600);
    w.show();
    auto* a = new QWidget;
    auto* b = new QWidget;
    w.ShowChild(a);
    w.ShowChild(b);
    QCoreApplication::processEvents();
    w.HitWindowMenu(3);  // "Tile &Vertically": side by side
    QMdiSubWindow* sa = w.mdiArea->subWindowList()[0];
    QMdiSubWindow* sb = w.mdiArea->subWindowList()[1];
    EXPECT_EQ(sa->geometry().top(), sb->geometry().top());
    EXPECT_LT(sa->geometry().right(), sb->geometry().left() + 1);
    w.HitWindowMenu(2);  // "Tile &Horizontally": one above the other
    EXPECT_EQ(sa->geometry().left(), sb->geometry().left());
    EXPECT_LT(sa->geometry().bottom(), sb->geometry().top() + 1);
    w.WindowMenuUpdate(&w);
    for (QAction* item : w.mnuWindowItems) EXPECT_FALSE(item->isEnabled());
    // For a child window the arranging items are on; "Window List", which has no command, never.
    w.WindowMenuUpdate(a);
    for (std::size_t i = 1; i < w.mnuWindowItems.size(); ++i) EXPECT_TRUE(w.mnuWindowItems[i]->isEnabled()) << i;
    EXPECT_FALSE(w.mnuWindowItems[0]->isEnabled());
}

TEST_F(MainTest, TheCurrentChildsMenusStandInTheMainMenuBarInPlaceOfItsOwn) {
    MDIMain& w = MDIMain::Instance();
    w.resize(800, 600);
    w.show();
    const QList<QAction*> own = w.menuBar()->actions();
    int hits = 0;
    MenuChild a = MakeMenuChild("itmDo", &hits);
    w.ShowChild(a.window);
    QCoreApplication::processEvents();
    QMdiSubWindow* subA = w.mdiArea->subWindowList()[0];
    EXPECT_EQ(w.childMenuBar(), a.bar);
    EXPECT_EQ(w.menuBar()->actions(), a.bar->actions());
    EXPECT_TRUE(a.bar->isHidden());

    // Maximised, the child shows no second bar: its content starts at its top margin.
    subA->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(a.content->geometry().top(), a.window->layout()->contentsMargins().top());
    // The lent menus are the child's own objects, found by name under the child.
    a.window->findChild<QAction*>("itmDo")->trigger();
    EXPECT_EQ(hits, 1);

    // A child without menus: the main window's own menus again, and the first child's bar back.
    w.ShowChild(new QWidget);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.childMenuBar(), nullptr);
    EXPECT_EQ(w.menuBar()->actions(), own);
    EXPECT_FALSE(a.bar->isHidden());

    // Back to the first child; menus it adds later and a busy (disabled) bar follow.
    w.mdiArea->setActiveSubWindow(subA);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.childMenuBar(), a.bar);
    a.bar->addMenu("&Later");
    EXPECT_EQ(w.menuBar()->actions(), a.bar->actions());
    EXPECT_EQ(w.menuBar()->actions().size(), 3);
    a.bar->setEnabled(false);
    EXPECT_FALSE(w.menuBar()->isEnabled());
    a.bar->setEnabled(true);
    EXPECT_TRUE(w.menuBar()->isEnabled());

    // Another child with menus takes over; closing them all gives the main window its menus back.
    int otherHits = 0;
    MenuChild b = MakeMenuChild("itmOther", &otherHits);
    w.ShowChild(b.window);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.menuBar()->actions(), b.bar->actions());
    EXPECT_FALSE(a.bar->isHidden());
    w.mdiArea->closeAllSubWindows();
    FlushDeletes();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.childMenuBar(), nullptr);
    EXPECT_EQ(w.menuBar()->actions(), own);
}

TEST_F(MainTest, TheSplashClosesOnAKeyOrAClickButNotOnItsVersionLine) {
    frmDBsplash& splash = frmDBsplash::Instance();
    EXPECT_TRUE(splash.Timer1->isActive());  // from loading on
    EXPECT_EQ(splash.Timer1->interval(), 6000);
    splash.show();
    QMouseEvent onVersion(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
    // A label that does not close the splash hands the click to the window, at the label.
    const QPoint versionPoint = splash.lblVersionNumber->geometry().center();
    QMouseEvent atVersion(QEvent::MouseButtonPress, QPointF(versionPoint), QPointF(versionPoint), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&splash, &atVersion);
    EXPECT_TRUE(frmDBsplash::IsLoaded());
    QCoreApplication::sendEvent(splash.imgDTROV, &onVersion);
    EXPECT_FALSE(frmDBsplash::IsLoaded());
    FlushDeletes();

    // Without a user the timer closes it.
    frmDBsplash& again = frmDBsplash::Instance();
    again.Timer1->start(20);
    frmDBsplash::ShowModal();
    EXPECT_FALSE(frmDBsplash::IsLoaded());
}

TEST_F(MainTest, AFailureAtStartIsReportedAndEndsTheProgram) {
    // A per-user folder that cannot be made: a file stands where its parent should be.
    WriteFile(Root() / "afile", "x");
    setenv("TROV_HOME", (Root() / "afile" / "home").c_str(), 1);
    Main();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(MDIMain::IsLoaded());
    ASSERT_EQ(prompter_->messages().size(), 1u);
    const std::string m = prompter_->messages()[0];
    EXPECT_EQ(m.rfind("Sorry, an error of type 20 occurred.\r\n", 0), 0u) << m;
    EXPECT_NE(m.find("\r\nUnable to start the application."), std::string::npos) << m;
    EXPECT_EQ(prompter_->asked()[0].message.icon(), trov::MsgStyle::Critical);
    EXPECT_EQ(prompter_->asked()[0].title, "dTROV");
}
