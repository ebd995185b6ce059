// The welcome windows and the About window.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <thread>

#include "app/core/helpers.h"
#include "app/core/user_paths.h"
#include "app/core_gui/registry.h"
#include "app/shell/frm_about.h"
#include "app/shell/shell_resources.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/welcome.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/pre_screening_host.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Operates the welcome windows and the About window as a user would, with mouse presses at the
// middle of labels, button clicks and menu commands. Dialogs that block are handled by zero-delay
// timers queued beforehand, which fire in the dialog's own event loop. WelcomeTest replaces the
// document opener by a recorder, so a link leaves its path in opened_ and starts no viewer. The
// records of started runs are shared state and are cleared before a test counts them. A closed
// welcome is destroyed later, through the event loop, which FlushDeletes brings forward.
void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Closes the next modal window as soon as its event loop runs; records its name.
void CloseNextModal(std::string* name) {
    // Call this before the step that opens the dialog, because that step returns only after the
    // dialog has closed. With no modal window open when the timer fires, nothing happens and *name
    // keeps its value, so the caller's check of the name fails. name may be null; otherwise it
    // must live until the timer has fired. The cast relies on the modal window being a QDialog.
    QTimer::singleShot(0, [name] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (name) *name = modal->objectName().toStdString();
            static_cast<QDialog*>(modal)->reject();
        }
    });
}

// Finds the child by object name and by class: a widget with the right name but of another class
// counts as missing, and the failure prints the name.
template <class W> W* Named(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// isVisibleTo asks whether the child would be seen if the window were shown, so it does not depend
// on the window's own state. A child that does not exist counts as not shown.
bool Shown(QWidget* window, const char* name) {
    QWidget* w = window->findChild<QWidget*>(name);
    return w && w->isVisibleTo(window);
}

class WelcomeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The recorder captures the fixture, so it must not stay installed after the fixture is
        // gone; TearDown removes it.
        SetDocumentOpener([this](const std::string& document) { opened_.push_back(document); });
    }
    void TearDown() override {
        SetDocumentOpener(nullptr);
        // Undoes the folder that the test of a missing guide sets; left in place, later tests
        // would look for their documents there.
        SetResourceFolder({});
        ShellTest::TearDown();
    }
    std::vector<std::string> opened_;
};

class AboutTest : public ShellTest {};

// Goes by text blocks, that is paragraphs, so the number of entries does not change with the width
// at which the pane wraps its lines.
std::vector<std::string> PaneLines(const frmAbout& about) {
    std::vector<std::string> lines;
    for (QTextBlock b = about.ReportPane->document()->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text().toStdString());
    return lines;
}

}  // namespace

TEST_F(WelcomeTest, TheDatabaseWelcomeOfDtrovOffersTwoButtonsAndThreeLinks) {
    QDialog* window = ShowWelcomeWindow("dbWelcome");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Welcome");
    EXPECT_EQ(Named<QLabel>(window, "Label1")->text(), "Welcome to dTROV.");
    EXPECT_EQ(Named<QPushButton>(window, "cmd1_AutoSingle")->text(), "Run New Analysis...");
    EXPECT_EQ(Named<QPushButton>(window, "cmd4_ViewResults")->text(), "View Saved Results...");
    // The button for PDB files belongs to the macroTROV edition; here it must be hidden or absent.
    EXPECT_FALSE(Shown(window, "cmdMacroTROV"));
    for (const char* link : {"Label3", "Label4", "Label5"}) EXPECT_TRUE(Shown(window, link)) << link;
    EXPECT_EQ(Named<QLabel>(window, "Label3")->text(), "View Full Program Manual");
    EXPECT_EQ(Named<QLabel>(window, "Label4")->text(), "View Tutorial");
    EXPECT_EQ(Named<QLabel>(window, "Label5")->text(), "Change Preferences");
    // One program-wide instance.
    EXPECT_EQ(ShowWelcomeWindow("dbWelcome"), window);
}

// The welcome is a dialog: it stands centred on the screen, as every dialog does, before the
// main window shows and wherever the main window is, and never past the screen.
TEST_F(WelcomeTest, TheWelcomeStandsCentredOnTheScreen) {
    // The whole screen is the measure, not the part left free by panels. The expected positions
    // use whole-number division: a window 401 wide on a screen 1920 wide stands at 1519 / 2 = 759.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    MDIMain& main = MDIMain::Instance();
    // The first case: the welcome has no visible main window it could be centred on.
    main.hide();
    QDialog* early = ShowWelcomeWindow("dbWelcome");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->x(), screen.x() + (screen.width() - early->width()) / 2);
    EXPECT_EQ(early->y(), screen.y() + (screen.height() - early->height()) / 2);
    CloseWelcomeWindow("dbWelcome");
    // Closing leaves the destruction to the event loop; running it here keeps the old window from
    // living on beside the next one.
    FlushDeletes();
    main.resize(1000, 700);
    // The main window is moved between the passes while the expected position of the welcome stays
    // the same, so it cannot be following the main window.
    for (const QPoint& at : {QPoint(0, 0), QPoint(40, 30)}) {
        main.move(at);
        main.show();
        // Lets the move and the showing of the main window take effect before the welcome is
        // placed.
        QApplication::processEvents();
        QDialog* window = ShowWelcomeWindow("dbWelcome");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(screen.contains(window->geometry())) << at.x();
        EXPECT_EQ(window->x(), screen.x() + (screen.width() - window->width()) / 2) << at.x();
        EXPECT_EQ(window->y(), screen.y() + (screen.height() - window->height()) / 2) << at.x();
        CloseWelcomeWindow("dbWelcome");
        FlushDeletes();
    }
}

TEST_F(WelcomeTest, TheProteinEditionAsksForAMatrixAndOffersPdbFiles) {
    SetEdition("dTROV", "macroTROV");
    QDialog* window = ShowWelcomeWindow("dbWelcome");
    EXPECT_EQ(Named<QLabel>(window, "Label1")->text(), "Welcome to macroTROV.");
    EXPECT_EQ(Named<QLabel>(window, "Label2")->text(), "Please select one of these options:");
    EXPECT_EQ(Named<QPushButton>(window, "cmd1_AutoSingle")->text(), "Run on Matrix...");
    // The reverse of the dTROV welcome: this button appears and the tutorial link, Label4,
    // disappears, while the manual link stays.
    EXPECT_TRUE(Shown(window, "cmdMacroTROV"));
    EXPECT_EQ(Named<QPushButton>(window, "cmdMacroTROV")->text(), "Run on PDB Files...");
    EXPECT_FALSE(Shown(window, "Label4"));
    EXPECT_TRUE(Shown(window, "Label3"));
}

TEST_F(WelcomeTest, RunNewAnalysisStartsTheRunModeAndCloses) {
    // The record is shared by the whole program, so runs started earlier would spoil the count
    // below.
    StartedAutoRuns().clear();
    // A QPointer turns null by itself when its window is destroyed, which lets the test tell a
    // closed window from a deleted one.
    QPointer<QDialog> window = ShowWelcomeWindow("dbWelcome");
    Named<QPushButton>(window, "cmd1_AutoSingle")->click();
    EXPECT_EQ(MDIMainValues().mode, "Auto_FilesDB");
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "TRUE");
    ASSERT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto_FilesDB");
    // Right after the click the window is no longer the loaded one and is hidden, yet the object
    // still exists. Deleting it at once would destroy the button while its click signal is still
    // being delivered; the deletion therefore waits for the event loop.
    EXPECT_EQ(LoadedWelcomeWindow("dbWelcome"), nullptr);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    FlushDeletes();
    EXPECT_TRUE(window.isNull());
    // The next showing is a new window.
    EXPECT_NE(ShowWelcomeWindow("dbWelcome"), nullptr);
}

TEST_F(WelcomeTest, TheDatabaseWelcomesLinksLeaveItOpen) {
    QDialog* window = ShowWelcomeWindow("dbWelcome");
    Click(Named<QLabel>(window, "Label3"));
    Click(Named<QLabel>(window, "Label4"));
    std::string modal;
    // Has to come before the click on Label5, which does not return until the options dialog has
    // closed.
    CloseNextModal(&modal);
    Click(Named<QLabel>(window, "Label5"));
    EXPECT_EQ(modal, "dbOptions");
    // Two documents after three clicks: the preferences link opens a dialog and never reaches the
    // opener.
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0], Prefs().HelpPath);
    EXPECT_EQ(fs::path(opened_[0]).filename(), "trovhelp.pdf");
    EXPECT_EQ(opened_[1], ResourceDocument("Tutorial.pdf"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(LoadedWelcomeWindow("dbWelcome"), window);
    // The shipped manual and tutorial are there to be opened.
    EXPECT_TRUE(fs::is_regular_file(opened_[1])) << opened_[1];
}

TEST_F(WelcomeTest, TheMultiPatternWelcomeNamesItsEdition) {
    SetEdition("mTROV", "ZenTROV 3");
    QDialog* window = ShowWelcomeWindow("multiWelcome");
    // The title comes from the second argument of SetEdition, and so does the name in the greeting
    // below.
    EXPECT_EQ(window->windowTitle(), "ZenTROV 3");
    EXPECT_EQ(Named<QLabel>(window, "lblWelcome")->text(), "Welcome to ZenTROV 3");
    EXPECT_EQ(Named<QLabel>(window, "Label3")->text(), "Quick Start Guides:");
    EXPECT_EQ(Named<QLabel>(window, "Label6")->text(), "Interpreting & validating results");
    EXPECT_EQ(Named<QPushButton>(window, "cmd2_AutoMultiple")->text(), "Analyse Data...");
    // A pixmap that is not null shows that the picture was found and loaded.
    EXPECT_FALSE(Named<QLabel>(window, "Picture1")->pixmap().isNull());
    for (const char* name : {"cmd1_AutoSingle", "cmd2_AutoMultiple", "cmd3_AutoQualityControl", "cmd4_ViewResults",
                             "cmd7_ManualMode", "Command1", "Label4", "Label5", "Label6", "Label7", "Label9",
                             "Label10"})
        EXPECT_TRUE(Shown(window, name)) << name;
}

TEST_F(WelcomeTest, EachMultiPatternButtonRunsItsCommandAndCloses) {
    SetEdition("mTROV", "ZenTROV 3");
    struct Case {
        const char* button;
        const char* mode;  // the driver's mode, or null when the driver is not called
    };
    // The first three go through the multi-dataset driver and differ in the mode they hand it.
    // "Options..." and the single run must close the welcome without calling the driver at all.
    const Case cases[] = {{"cmd2_AutoMultiple", "Auto_Files"}, {"cmd3_AutoQualityControl", "Auto_qTROV"},
                          {"cmd4_ViewResults", "ViewArchive"}, {"cmd1_AutoSingle", nullptr},
                          {"Command1", nullptr}};
    for (const Case& c : cases) {
        // Emptied in every pass, otherwise the run of an earlier button would be counted for a
        // later one that expects none.
        RequestedMultipleDataRuns().clear();
        QDialog* window = ShowWelcomeWindow("multiWelcome");
        // "Options..." opens the options dialog modally: close it as a user would.
        QTimer::singleShot(0, [] {
            // For a button that opens no dialog there is no modal window to close, and the timer
            // does nothing.
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
        Named<QPushButton>(window, c.button)->click();
        EXPECT_EQ(LoadedWelcomeWindow("multiWelcome"), nullptr) << c.button;
        if (c.mode) {
            ASSERT_EQ(RequestedMultipleDataRuns().size(), 1u) << c.button;
            EXPECT_EQ(RequestedMultipleDataRuns()[0].mode, c.mode) << c.button;
        } else {
            EXPECT_TRUE(RequestedMultipleDataRuns().empty()) << c.button;
        }
        FlushDeletes();
    }
    // Checked after the loop, because this is what the buttons leave behind together: the program
    // counts as started, and the Unlimited window stays open although its welcomes are gone.
    EXPECT_TRUE(MDIMainValues().started);
    ASSERT_NE(LoadedUnlimited(), nullptr);
    EXPECT_TRUE(LoadedUnlimited()->isVisible());
}

TEST_F(WelcomeTest, ChangePreferencesClosesTheMultiPatternWelcomeAfterTheDialog) {
    SetEdition("TROV-1D Pro", "ZenTROV 3");
    QDialog* window = ShowWelcomeWindow("multiWelcome");
    std::string modal;
    // Starts as true so that the test fails if the timer below never fires.
    bool welcomeShownMeanwhile = true;
    // Timers without delay fire in the order they were queued. This one therefore looks at the
    // welcome while the options dialog is open, and the one queued by CloseNextModal closes the
    // dialog after it. Hidden and already unloaded both count as not shown.
    QTimer::singleShot(0, [&] {
        welcomeShownMeanwhile = LoadedWelcomeWindow("multiWelcome") && LoadedWelcomeWindow("multiWelcome")->isVisible();
    });
    CloseNextModal(&modal);
    Named<QPushButton>(window, "Command1")->click();
    EXPECT_EQ(modal, "frmOptions");
    EXPECT_FALSE(welcomeShownMeanwhile);
    EXPECT_EQ(LoadedWelcomeWindow("multiWelcome"), nullptr);
}

TEST_F(WelcomeTest, ManualModeClosesFirstAndACancelledOpenLeavesNoWelcome) {
    SetEdition("mTROV", "ZenTROV 3");
    QDialog* window = ShowWelcomeWindow("multiWelcome");
    const std::size_t before = prompter_->asked().size();
    // A result left at its defaults stands for a cancelled dialog. It is queued before the click,
    // so that the file prompt finds its answer ready.
    trov::FileDialogResult cancelled;
    prompter_->QueueFile(cancelled);
    Named<QPushButton>(window, "cmd7_ManualMode")->click();
    // Exactly one prompt was made, and the next line shows it was the file dialog: the command
    // went on to opening a file and gave up there without a message.
    ASSERT_EQ(prompter_->asked().size(), before + 1);
    EXPECT_EQ(prompter_->asked().back().kind, trov::ScriptedPrompter::Kind::File);
    EXPECT_EQ(LoadedWelcomeWindow("multiWelcome"), nullptr);
}

TEST_F(WelcomeTest, AGuideWhosePdfIsMissingStillClosesTheWelcome) {
    SetEdition("mTROV", "ZenTROV 3");
    // This folder is never created, so every guide looked up in it is missing.
    SetResourceFolder(Root() / "no guides here");
    QDialog* window = ShowWelcomeWindow("multiWelcome");
    const std::size_t before = prompter_->asked().size();
    Click(Named<QLabel>(window, "Label5"));
    // The path is handed to the opener although the file does not exist: the welcome does not
    // check first, it closes all the same and shows no message of its own.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], (Root() / "no guides here" / "QG2.pdf").string());
    EXPECT_EQ(LoadedWelcomeWindow("multiWelcome"), nullptr);
    EXPECT_EQ(prompter_->asked().size(), before);
    // The manual link opens the manual setting, as in the database welcome.
    window = ShowWelcomeWindow("multiWelcome");
    Click(Named<QLabel>(window, "Label9"));
    EXPECT_EQ(opened_.back(), Prefs().HelpPath);
}

TEST_F(WelcomeTest, RunWindowsCloseAWelcomeThatIsStillOpen) {
    QPointer<QDialog> window = ShowWelcomeWindow("dbWelcome");
    CloseWelcomeWindow("dbWelcome");
    // The pointer may still be used here, because closing hides the window and leaves its
    // destruction to the event loop.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(LoadedWelcomeWindow("dbWelcome"), nullptr);
    CloseWelcomeWindow("multiWelcome");  // none loaded: nothing happens
    // The multi-dataset driver closes the multi-pattern welcome.
    SetEdition("mTROV", "ZenTROV 3");
    window = ShowWelcomeWindow("multiWelcome");
    MDIMain::Instance().mnuMultipleRunOn_Click();
    EXPECT_EQ(LoadedWelcomeWindow("multiWelcome"), nullptr);
}

TEST_F(AboutTest, TheDatabaseEditionsListEightReferencesTheOthersSeven) {
    // The number of references depends on the title passed in, so the edition need not be set for
    // this test.
    EXPECT_EQ(AboutReferences("dTROV").size(), 8u);
    EXPECT_EQ(AboutReferences("macroTROV").size(), 8u);
    for (const char* title : {"ZenTROV 2", "TROV-1D", "mTROV"}) EXPECT_EQ(AboutReferences(title).size(), 7u);
    // The libraries the program uses, each with its licence.
    std::string all;
    // Joins the parts of each reference into one text, so a library or licence is found whichever
    // part names it.
    for (const AboutReference& r : AboutReferences("ZenTROV"))
        all += r.authorsYear + r.work + " " + r.volume + r.rest + "\n";
    for (const char* part : {"Qt", "Eigen", "libzip", "zlib", "talvex", "Lesser General Public License",
                             "Mozilla Public License", "BSD"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
}

TEST_F(AboutTest, LoadingNamesTheEditionAndWritesTheReferences) {
    // Version and subtitle must be set before the window is constructed: its constructor fills the
    // labels, and the window is never shown in this test.
    SetAppVersion("1.0.0");
    Program().AboutSubtitle = "Fragment geometry analysis";
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About dTROV");
    EXPECT_EQ(about.Label1->text(), "dTROV");
    EXPECT_EQ(about.lblVersion->text(), "Version 1.0.0");
    EXPECT_TRUE(about.lblBuildDate->text().startsWith("Build: "));
    EXPECT_EQ(about.lblT->text(), "Fragment geometry analysis");
    EXPECT_EQ(about.Label2->text(), "References:");
    EXPECT_EQ(about.cmdSysInfo->text(), "&System Info...");
    const auto lines = PaneLines(about);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NE(lines[0].find("dTROVFront"), std::string::npos);
    // Authors plain, the work in italics, the version in bold, 8 points.
    QTextCursor cursor(about.ReportPane->document()->findBlockByNumber(1));
    const AboutReference second = AboutReferences("dTROV")[1];
    // charFormat() describes the character before the cursor, so the first letter of a part is
    // examined from one position behind it. With 10 letters of authors and 5 of the work, the
    // authors take 0 to 9, the work 10 to 14, a blank 15, and the volume starts at 16. The cursor
    // then goes to 1, 11 and 17, which is why the last step adds 2.
    cursor.setPosition(cursor.block().position() + 1);
    EXPECT_FALSE(cursor.charFormat().fontItalic());
    cursor.setPosition(cursor.block().position() + static_cast<int>(second.authorsYear.size()) + 1);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    cursor.setPosition(cursor.block().position() +
                       static_cast<int>(second.authorsYear.size() + second.work.size() + 2));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 8);

    // The edition is read while a window is being built, so a second window is needed to see the
    // shorter list.
    SetEdition("TROV-1D Pro", "ZenTROV 2");
    frmAbout other;
    EXPECT_EQ(PaneLines(other).size(), 7u);
}

TEST_F(AboutTest, CopyTakesEveryReferenceWhateverIsSelected) {
    frmAbout about;
    QTextCursor cursor = about.ReportPane->textCursor();
    // Selects the six characters from 3 to 9. A copy that heeded the selection would yield just
    // these.
    cursor.setPosition(3);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    about.ReportPane->setTextCursor(cursor);
    ASSERT_EQ(about.mnuCopy2->objectName(), "mnuCopy2");
    about.mnuCopy->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, about.ReportPane->toPlainText());
    // Eight paragraphs have seven breaks between them; there is none after the last.
    EXPECT_EQ(copied.count('\n'), 7);
}

TEST_F(AboutTest, TheContextMenuCopiesAndABackgroundClickCloses) {
    frmAbout about;
    about.show();
    // Sends the pane's own signal in place of a right click. The menu is visible once this
    // returns, so it opens without waiting for a choice; a blocking menu would hold the test here.
    emit about.ReportPane->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(about.mnuCopy2->isVisible());
    EXPECT_EQ(about.mnuCopy2->actions(), QList<QAction*>{about.mnuCopy});
    EXPECT_EQ(about.mnuCopy->text(), "Copy");
    about.mnuCopy2->close();
    // A click on a label keeps the window; one on its own background closes it.
    Click(about.Label2);
    EXPECT_TRUE(about.isVisible());
    // A point two pixels inside the right edge, halfway down. The assertion below makes sure that
    // no child covers it, since otherwise it would not be background.
    const QPointF corner(about.width() - 2.0, about.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, corner, about.mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    ASSERT_EQ(about.childAt(corner.toPoint()), nullptr);
    // Only a press is sent, no release: the window closes on the press already, and with the
    // result Accepted, not as a cancelled dialog.
    QCoreApplication::sendEvent(&about, &press);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(AboutTest, TheAboutCommandShowsAFreshWindowEachTime) {
    MDIMain& main = MDIMain::Instance();
    // The second pass shows that the references are not added to those of the first: a window used
    // again could come up with 16 lines.
    for (int i = 0; i < 2; ++i) {
        std::string modal;
        int lines = 0;
        QTimer::singleShot(0, [&] {
            if (auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget())) {
                modal = about->objectName().toStdString();
                // Counted while the dialog is open, before the click on OK ends it and lets
                // trigger() return.
                lines = static_cast<int>(PaneLines(*about).size());
                about->cmdOK->click();
            }
        });
        main.mnuAbout->trigger();
        EXPECT_EQ(modal, "frmAbout");
        EXPECT_EQ(lines, 8);
    }
    EXPECT_EQ(main.mnuAbout->text(), "&About dTROV");
}

TEST_F(AboutTest, GetKeyValueReadsTextValuesOfTheRegistry) {
    WriteFile(RegistryFile(),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"Text\"=\"a value\"\n\"Number\"=dword:0000002a\n");
    // Starts with a text of its own, so it can be seen to be replaced on success and emptied on
    // failure.
    std::string value = "old";
    EXPECT_TRUE(GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Text", value));
    EXPECT_EQ(value, "a value");
    EXPECT_TRUE(GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Number", value));
    // Numbers come back as decimal text: hexadecimal 2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(value, "42");
    EXPECT_FALSE(GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Missing", value));
    // A missing entry empties the value, so the 42 of the call before cannot be mistaken for a
    // result.
    EXPECT_EQ(value, "");
    EXPECT_FALSE(GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", "Text", value));
}

// The message names what was looked for and where: the registry file and its two entries, the
// folder that lacks the tool, or the tool that did not start.
TEST_F(AboutTest, SystemInfoWithoutAToolSaysWhatItLookedForAndWhere) {
    const std::string unavailable = "System Information Is Unavailable At This Time\r\n";
    const std::string pathEntry = "\"PATH\" under [HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]";
    const std::string folderEntry = "\"MSINFO\" under [HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]";
    const fs::path tools = Root() / "tools";
    // This folder exists but stays empty, while the tool named by missing is never created; the
    // two lead to different messages.
    fs::create_directories(tools);
    const fs::path missing = Root() / "no such tool";
    struct Case {
        std::string name;
        std::string registry;  // the file's text; empty: no file
        // Pieces the message has to contain. They are searched for one by one, so the wording
        // between them is free.
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {"no entry", "", {"No system information tool is named in " + RegistryFile().string() + ".", pathEntry, folderEntry}},
        {"a folder without the tool",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=\"" + tools.string() + "\"\n",
         {"The folder " + tools.string() + " named by " + folderEntry + " in " + RegistryFile().string() +
          " holds no MSINFO32.EXE", pathEntry}},
        {"a tool that does not start",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"" + missing.string() + "\"\n",
         {"The system information tool " + missing.string() + " could not be started", pathEntry,
          " in " + RegistryFile().string() + "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Every case begins without a registry file, so no entry of the previous case remains. The
        // error code form keeps a failed removal from throwing.
        fs::remove(RegistryFile(), ec);
        if (!c.registry.empty()) WriteFile(RegistryFile(), c.registry);
        const std::size_t before = prompter_->asked().size();
        frmAbout about;
        about.cmdSysInfo->click();
        // One click gives one message, even when both entries were looked up without success.
        ASSERT_EQ(prompter_->asked().size(), before + 1);
        const std::string message = prompter_->asked().back().text;
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the sentence.
        EXPECT_EQ(message.rfind(unavailable, 0), 0u) << message;
        for (const std::string& part : c.said) EXPECT_NE(message.find(part), std::string::npos) << part << "\n" << message;
        EXPECT_EQ(prompter_->asked().back().title, "dTROV");
    }
}

TEST_F(AboutTest, SystemInfoStartsTheToolTheRegistryNames) {
    const fs::path marker = Root() / "tool ran";
    const fs::path tool = Root() / "tools" / "MSINFO32.EXE";
    WriteFile(tool, "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    // A newly written file is normally not executable, and without this permission the script
    // could not be started.
    fs::permissions(tool, fs::perms::owner_all);
    // The folder entry finds the tool in it ...
    WriteFile(RegistryFile(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=\"" +
                                  tool.parent_path().string() + "\"\n");
    // The MSINFO entry names a folder, and the file name MSINFO32.EXE is added to it.
    EXPECT_EQ(SystemInformationTool(), tool.string());
    // ... and the path entry comes first.
    const fs::path other = Root() / "elsewhere" / "sysinfo";
    WriteFile(other, "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    fs::permissions(other, fs::perms::owner_all);
    // The PATH entry names the tool itself and not its folder, so the file may have any name, here
    // sysinfo.
    WriteFile(RegistryFile(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"" +
                                  other.string() + "\"\n");
    EXPECT_EQ(SystemInformationTool(), other.string());
    StartSysInfo();
    // A failed start would have shown a message; none means that the tool was launched.
    EXPECT_TRUE(prompter_->messages().empty());
    // Started without waiting: the marker comes when the tool has run.
    // A minute only guards against a hang.
    for (int i = 0; i < 6000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
}
