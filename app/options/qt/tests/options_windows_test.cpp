// The options windows offscreen: controls found by objectName, modal dialogs driven by a
// script that waits for each window, questions answered by the scripted prompter.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>

#include "app/core/accounts.h"
#include "app/options/db_run_on.h"
#include "app/options/frm_cluster_opts.h"
#include "app/options/frm_colour_picker.h"
#include "app/options/frm_zt_match_opts.h"
#include "app/options/frm_zt_quant_settings.h"
#include "app/options/options_command.h"
#include "app/options/qt/form_binder.h"
#include "app/options/qt/options_windows.h"
#include "app/options/qt/sub_dialog_windows.h"
#include "app/options/tests/options_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// Steps that each wait for a modal window of a name and then act on it; an action runs from
// its own timer, so a window it opens does not hold up the next step.
class ModalScript {
public:
    // Polls every 5 ms from a timer instead of waiting in a loop. A modal dialog runs its own
    // event loop, which keeps serving this timer while the test is blocked in the call that opened
    // the dialog.
    ModalScript() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    // Steps have to be queued before the call that opens the window, because that call returns
    // once the window has closed. They are matched strictly in the order given.
    void Then(const QString& window, std::function<void(QWidget*)> action) {
        steps_.push_back({window, std::move(action)});
    }
    // True once the last step has been taken off the queue, which happens just before its action
    // runs. It proves that the expected windows appeared; what happened inside them is for the
    // actions' own expectations to tell.
    bool Done() const { return steps_.empty(); }

private:
    // Looks at the front step alone. A modal window with another name uses up nothing, so a dialog
    // the script does not expect stays open and the test waits with it.
    void Poll() {
        if (steps_.empty()) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != steps_.front().window || !modal->isVisible()) return;
        // Taken off the queue before it runs: a window the action opens is then compared with the
        // following step and not with this one again.
        auto action = std::move(steps_.front().action);
        steps_.pop_front();
        // The lambda holds its own copy of the action, since the queue entry is already gone. The
        // window is held as a plain pointer and has to exist until the event loop comes round to
        // the action.
        QTimer::singleShot(0, [modal, action] { action(modal); });
    }
    struct Step {
        QString window;
        std::function<void(QWidget*)> action;
    };
    // The front entry is the step being waited for; an empty queue makes Poll return at once.
    std::deque<Step> steps_;
    QTimer timer_;
};

// The search covers nested children and matches the type as well as the name, so a label asked for
// as a QLineEdit is not found. A miss is recorded as a failure and returned as null, which Click
// and Type test for before using the widget.
template <class W> W* Find(QWidget* window, const char* name) {
    W* widget = window->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The designed width, or what the controls need in this screen's font where that is more.
int DesignedWidth(const QWidget* window, int twips) {
    return std::max(TwipsToPixels(window, twips), window->layout()->minimumSize().width());
}

// QAbstractButton covers push buttons, check boxes and radio buttons alike. Qt ignores click() on
// a disabled button, so a click on a greyed control changes nothing.
void Click(QWidget* window, const char* name) {
    if (auto* button = Find<QAbstractButton>(window, name)) button->click();
}

// Replaces the text through key events, so the box passes through the states a user would produce:
// "3.5" goes by way of "3" and "3.". Handlers that follow typing are exercised, which a plain
// setText would not do for signals Qt reserves for edits.
void Type(QWidget* window, const char* name, const QString& text) {
    if (auto* edit = Find<QLineEdit>(window, name)) {
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
}

// Fixture for windows that share process-wide state: the modal shower, the rank-weights editor,
// the welcome closer, the administrator group and the program values. SetUp puts these in a known
// state and TearDown takes them back, so the tests do not depend on their order.
class OptionsWindows : public OptionsTest {
protected:
    // The base fixture goes first. The window hooks are then installed afresh for this test, since
    // the TearDown of the previous one removed them.
    void SetUp() override {
        OptionsTest::SetUp();
        ResetProgramValues();
        InstallOptionsWindows();
        // Kept before a test body can name another group, so that TearDown can put it back.
        savedGroup_ = AdministratorGroup();
    }
    // Clears the three hooks that InstallOptionsWindows set, drops the multi-options model,
    // restores the group and resets the values, and leaves the base fixture to the end. A hook
    // left behind would still be in place for later tests in the same process.
    void TearDown() override {
        SetModalShower(nullptr);
        SetRankWeightsEditor(nullptr);
        dbRunOn::SetWelcomeCloser(nullptr);
        UnloadMultiOptions();
        SetAdministratorGroup(savedGroup_);
        ResetProgramValues();
        OptionsTest::TearDown();
    }
    std::string savedGroup_;
};

// Looks at two windows: the dbOptions dialog that the command opens, with one tab, and a
// frmOptionsWindow built directly, with two.
TEST_F(OptionsWindows, TheDatabaseTitleOpensDbOptionsWithOneTabOnPageTwo) {
    ModalScript script;
    script.Then("dbOptions", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Options");
        auto* tabs = Find<QTabBar>(w, "tbsOptions");
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), "dTROV: General");
        // The first tab shows page 2, so a tab's index is not its page's index. The page is
        // therefore identified by its object name.
        EXPECT_EQ(Find<QStackedWidget>(w, "picOptionsPages")->currentWidget()->objectName(), "picOptions(2)");
        // A twip is 1/1440 inch, so 6360 twips make 424 pixels at 96 dpi. DesignedWidth allows for
        // a font that needs more than that.
        EXPECT_EQ(w->width(), DesignedWidth(w, 6360));
        Click(w, "cmdCancel");
    });
    // Blocks until the dialog closes; the Cancel click in the step above is what lets it return.
    RunOptionsCommand(nullptr, true);
    EXPECT_TRUE(script.Done());

    frmOptionsWindow options;
    auto* tabs = Find<QTabBar>(&options, "tbsOptions");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "dTROV: General");
    EXPECT_EQ(tabs->tabText(1), "Advanced");
    EXPECT_EQ(options.pages()->currentWidget()->objectName(), "picOptions(2)");
    // Switching the tab must bring its own page to the front: tab 1 goes with page 3, as tab 0
    // went with page 2.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(options.pages()->currentWidget()->objectName(), "picOptions(3)");
    EXPECT_EQ(options.width(), DesignedWidth(&options, 6260));
}

// Compares the strip with the model behind it: the model's caption holds one ampersand, while the
// widget's text doubles it because Qt reads a single one as a mnemonic mark.
TEST_F(OptionsWindows, MultiOptionsShowsFourTabsWithOneAmpersandAndCtrlTabWraps) {
    SetEdition("mTROV", "mTROV");
    multiOptionsWindow window;
    window.show();
    auto* tabs = window.tabBar();
    ASSERT_EQ(tabs->count(), 4);
    // A doubled "&" is how the strip shows one.
    EXPECT_EQ(tabs->tabText(0), "Data Input && Processing");
    EXPECT_EQ(multiOptionsInstance().strip.tabs[0].caption, "Data Input & Processing");
    EXPECT_EQ(tabs->tabText(3), "Display && Advanced");
    EXPECT_EQ(window.windowTitle(), "ZenTROV 2 Options");
    tabs->setCurrentIndex(3);
    EXPECT_EQ(window.pages()->currentWidget()->objectName(), "picOptions(3)");
    // The keys are sent to an edit box on the last page, so the test shows that Ctrl+Tab works
    // while an ordinary control has the focus.
    QWidget* focus = Find<QLineEdit>(&window, "txtNumPiesPerRow");
    focus->setFocus();
    // Ctrl+Shift+Tab leaves the strip where it is, at tab 3; it does not step back to tab 2.
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 3);
    // Going forward from the last of the four tabs wraps to tab 0, and the page follows.
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(window.pages()->currentWidget()->objectName(), "picOptions(0)");
    EXPECT_EQ(window.width(), DesignedWidth(&window, 11190));
}

// Makes the test process an administrator by naming its own group as the administrator group, so
// it needs no special account.
TEST_F(OptionsWindows, AnAdministratorOpensFrmOptionsAndMayChangeTheRule) {
    SetEdition("ZenTROV", "ZenTROV");
    const group* mine = getgrgid(getegid());
    // getgrgid gives null when the process's group has no entry in the group database, as can
    // happen in a bare container; the name cannot be read then.
    ASSERT_NE(mine, nullptr);
    SetAdministratorGroup(mine->gr_name);
    // The rule is switched on, so the dialog opens because of the membership and not because
    // nobody asked for it.
    Prefs().ZTrequireAdmin = 1;
    ModalScript script;
    script.Then("frmOptions", [](QWidget* w) {
        Find<QTabBar>(w, "tbsOptions")->setCurrentIndex(3);  // the box's page
        EXPECT_TRUE(Find<QCheckBox>(w, "chkRequireAdmin")->isEnabled());
        Click(w, "cmdCancel");
    });
    RunOptionsCommand(nullptr, true);
    EXPECT_TRUE(script.Done());
}

// Run as nobody in a child process when the tests run as root, whom every test lets through.
TEST_F(OptionsWindows, AUserWithoutTheAdministratorGroupIsRefusedAndCannotLiftTheRule) {
    // The part that gives up root runs in a child, because a process that has dropped its user id
    // cannot take it back for the tests that follow.
    SetEdition("ZenTROV", "ZenTROV");
    // A group no account should belong to, so the membership check has to fail for whoever runs
    // the tests.
    SetAdministratorGroup("no_such_group_trov");
    Prefs().ZTrequireAdmin = 1;
    // An expectation that failed in the child would be noted in the child's copy of the test state
    // and lost. The child therefore gathers its results as bits and hands them over in its exit
    // status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(300);  // a dialog that opened would wait for ever (only a hang guard)
        // The supplementary groups go first, then the group, then the user, because after setuid
        // the process no longer has the right to change the other two. Exit status 10 reports that
        // the change itself failed.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        // The bits are 1 for a visible window, 2 for a wrong message, 4 for a wrong dialog kind, 8
        // for a rule box that is missing or enabled, and 16 for a rule that the click changed. A
        // status of 24 thus means that the box was enabled or missing and the model's tick is off.
        int failures = 0;
        RunOptionsCommand(nullptr, true);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) failures |= 1;
        if (prompter_->messages() !=
            std::vector<std::string>{"Sorry, only Administrator-level users can modify program settings."})
            failures |= 2;
        // In this edition the dialog does open for an ordinary user, so what protects the rule
        // here is the disabled box.
        SetEdition("mTROV", "mTROV");
        if (OptionsCommand(true) != OptionsDialogKind::Multi) failures |= 4;
        multiOptionsWindow window;
        auto* rule = window.findChild<QCheckBox*>("chkRequireAdmin");
        if (!rule || rule->isEnabled()) failures |= 8;
        // The click is tried even though the box should be disabled; the model must still hold 1
        // afterwards.
        if (rule) rule->click();
        if (multiOptionsInstance()("chkRequireAdmin").Check() != 1) failures |= 16;
        // Leaves with _exit so that the child does not return into the test runner or run the
        // parent's exit handlers.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal ended the child, which is how the alarm shows up if a dialog kept it
    // waiting.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A refused OK must store nothing at all, not even the valid entries of other pages. The
// wavelength typed on the first page is there to show this.
TEST_F(OptionsWindows, OkWithLoopsOfThreeAndAHalfKeepsTheWindowAndTheFile) {
    SetEdition("ZenTROV", "ZenTROV");
    SavePreferences();
    // The file as saved before any typing, for comparison after the refusal.
    const std::string file = ReadFile(SettingsFile());
    frmOptionsWindow window;
    window.show();
    Type(&window, "txtLambda", "2.2897");
    window.tabBar()->setCurrentIndex(1);
    Type(&window, "txtLoops(0)", "3.5");
    EXPECT_EQ(frmOptionsInstance().txtLoops(0).Text(), "3.5");
    // "3.5" is a number, so it passes the numeric check and fails the range of 1 to 3. The message
    // appears, the box goes back to 3 and the window stays open.
    Click(&window, "cmdOK");
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"No. of loops has to be a number between 1 and 3. Default is 3."});
    EXPECT_EQ(Find<QLineEdit>(&window, "txtLoops(0)")->text(), "3");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ReadFile(SettingsFile()), file);
    // The corrected 3 now passes, so this OK closes the window and writes the wavelength typed at
    // the start.
    Click(&window, "cmdOK");
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(ReadFile(SettingsFile()).find("Wavelength=2.2897"), std::string::npos);
}

// While the window is open, typed text reaches the live options at once. Cancel has to undo that
// in the live options and in the box as well, even though the window is only hidden.
TEST_F(OptionsWindows, CancelLeavesNoWindowReadingTheTypedWavelength) {
    SetEdition("ZenTROV", "ZenTROV");
    InstallOptionsAsLiveOptions();
    frmOptionsWindow window;
    window.show();
    Type(&window, "txtLambda", "2.2");
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "2.2");
    Click(&window, "cmdCancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.54056");
    EXPECT_EQ(Find<QLineEdit>(&window, "txtLambda")->text(), "1.54056");
}

// Follows a setting changed by a sub-dialog through a reset that the user declines.
TEST_F(OptionsWindows, ResetAnsweredNoKeepsWhatTheClusterLauncherStored) {
    SetEdition("ZenTROV", "ZenTROV");
    SavePreferences();
    frmOptionsWindow window;
    window.show();
    window.tabBar()->setCurrentIndex(3);
    ModalScript script;
    script.Then("frmClusterOpts", [](QWidget* w) {
        Click(w, "optCluster(1)");
        Click(w, "cmdOK");
    });
    Click(&window, "cmdZTclusterSettings");
    EXPECT_TRUE(script.Done());
    // The second method button, index 1, stores the value 2.
    EXPECT_EQ(Prefs().ClusterType, 2);
    // The answer is queued before the click, because the question is asked and answered inside it.
    prompter_->QueueMessage(MsgAnswer::No);
    Click(&window, "cmdMakeDefaults");
    EXPECT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(Prefs().ClusterType, 2);
    // The file still holds the 7 written by SavePreferences. The sub-dialog's OK changed the
    // setting in memory, and declining the reset neither wrote that 2 nor took it back.
    EXPECT_EQ(ReadIniValue("Advanced", "ClusterType", "?"), "7");
}

// A stored -1 stands for the best method: its box is ticked and the seven method buttons are
// greyed with the last one marked. OK without a change must store -1 again and not a value taken
// from the marked button.
TEST_F(OptionsWindows, TheClusterDialogOpensOnTheBestMethod) {
    Prefs().ClusterType = -1;
    SetEdition("ZenTROV", "ZenTROV");
    ModalScript script;
    script.Then("frmClusterOpts", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Clustering Options");
        // Both fuzzy cut-offs are in sight, the high one after the caption's end.
        EXPECT_TRUE(Find<QLineEdit>(w, "txtCutoffLow")->isVisible());
        EXPECT_TRUE(Find<QLineEdit>(w, "txtCutoffHigh")->isVisible());
        EXPECT_EQ(Find<QCheckBox>(w, "chkBestMethod")->checkState(), Qt::Checked);
        for (int i = 0; i < 7; ++i) {
            auto* method = Find<QRadioButton>(w, ("optCluster(" + std::to_string(i) + ")").c_str());
            EXPECT_FALSE(method->isEnabled()) << i;
            EXPECT_EQ(method->isChecked(), i == 6) << i;
        }
        Click(w, "cmdOK");
    });
    LaunchClusterOptions(ClusterLauncher::Options);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Prefs().ClusterType, -1);
}

// Builds the dialog model directly, since the compact layout is a choice of the caller made before
// ShowModal.
TEST_F(OptionsWindows, TheCompactClusterDialogHasItsButtonsAtTheDesignedHeight) {
    frmClusterOpts dialog;
    dialog.CompactLayout();
    ModalScript script;
    script.Then("frmClusterOpts", [](QWidget* w) {
        EXPECT_FALSE(Find<QGroupBox>(w, "Frame2")->isVisible());
        QWidget* ok = Find<QPushButton>(w, "cmdOK");
        // 2760 twips are 184 pixels at 96 dpi. Two pixels of play are allowed for the layout's
        // rounding.
        EXPECT_NEAR(ok->mapTo(w, QPoint(0, 0)).y(), TwipsToPixels(w, 2760), 2);
        // The compact form is 360 twips lower than 3630: 3270 twips, or 218 pixels at 96 dpi.
        EXPECT_EQ(w->height(), TwipsToPixels(w, 3630 - 360));
        QTest::keyClick(w, Qt::Key_Escape);  // the close box is Cancel
    });
    dialog.ShowModal();
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(dialog.OK);
    EXPECT_EQ(dialog.Value, -1);
}

// Two ticked tests at 0.5 and 0.4 add up to 0.9 and are refused. With the third test ticked, 0.6,
// 0.3 and 0.1 add up to 1 and are stored.
TEST_F(OptionsWindows, MatchingWeightsMustSumToOne) {
    ModalScript script;
    script.Then("frmZTMatchOpts", [this](QWidget* w) {
        // Spearman and Parametric are ticked by default.
        Type(w, "weight1", "0.5");
        Type(w, "weight2", "0.4");
        Click(w, "cmdOK");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompter_->messages().back(), "Weights for selected tests must sum to 1.0; please correct them.");
        // The check boxes count from 0 and the weight boxes from 1, so Check1(2) is the one that
        // enables weight3.
        Click(w, "Check1(2)");
        EXPECT_TRUE(Find<QLineEdit>(w, "weight3")->isEnabled());
        Type(w, "weight1", "0.6");
        Type(w, "weight2", "0.3");
        Type(w, "weight3", "0.1");
        Click(w, "cmdOK");
    });
    LaunchMatchOptions();
    EXPECT_TRUE(script.Done());
    EXPECT_FLOAT_EQ(Prefs().ZTw1, 0.6f);
    EXPECT_EQ(Prefs().ZTma3, 1);
    // The fourth test was not ticked, so its setting stays 0.
    EXPECT_EQ(Prefs().ZTma4, 0);
}

// A count of 16 is refused with the window left open. A count of 2.5 is accepted and cut to the
// whole number 2, not rounded up to 3.
TEST_F(OptionsWindows, AQuantitativePhaseCountOfTwoAndAHalfStoresTwo) {
    ModalScript script;
    script.Then("frmZTquantSettings", [](QWidget* w) {
        Type(w, "txtZTnumPhasesInMixture", "16");
        Click(w, "cmdOK");
        EXPECT_TRUE(w->isVisible());
        Type(w, "txtZTnumPhasesInMixture", "2.5");
        Click(w, "cmdOK");
    });
    LaunchQuantSettings(QuantLauncher::Options);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Prefs().ZTnumPhasesInMixture, 2);
}

TEST_F(OptionsWindows, AChosenColourShowsInItsBox) {
    ModalScript script;
    script.Then("frmColourPicker", [this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Numerical Results Formatting");
        auto* box = Find<QLabel>(w, "frmColour(1)");
        // 8454016 is 128 + 255 * 256 + 128 * 65536, the three colour parts that the box is
        // expected to show below.
        prompter_->QueueColour(8454016u);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->palette().color(QPalette::Window), QColor(128, 255, 128));
        Click(w, "cmdCancel");
    });
    LaunchResultsHighlighting();
    EXPECT_TRUE(script.Done());
    // Cancel drops the picked colour: the box showed it, but the setting is not the 8454016 chosen
    // above.
    EXPECT_EQ(Prefs().MTcolouHighlightColour2, 51455);
}

// Command3 on the options window opens the dialog lent by the matching window, and its OK must
// bring the new weights back into the labels of the options window.
TEST_F(OptionsWindows, SetTakesTheRankWeightsFromTheMatchingWindowsDialog) {
    SetEdition("ZenTROV", "ZenTROV");
    frmOptionsWindow window;
    window.show();
    window.tabBar()->setCurrentIndex(1);
    ModalScript script;
    script.Then("frmRankWeighting", [](QWidget* w) {
        EXPECT_EQ(Find<QLineEdit>(w, "weight1")->text(), "0.50");
        Type(w, "weight1", "0.5");
        Type(w, "weight3", "0.125");
        Click(w, "cmdOK");
    });
    Click(&window, "Command3");
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Find<QLabel>(&window, "lblWeightSpear")->text(), "0.50");
    // 0.125 lies exactly halfway between two values of two decimals and is shown as 0.12, not
    // 0.13.
    EXPECT_EQ(Find<QLabel>(&window, "lblWeightKS")->text(), "0.12");
}

TEST_F(OptionsWindows, ChosenFoldersAreShortenedAndNoneShowsNone) {
    SetEdition("ZenTROV", "ZenTROV");
    const fs::path start = Home() / "start";
    fs::create_directories(start);
    frmOptions& model = frmOptionsInstance();
    // All three labels start from an existing folder, so the texts checked later can come only
    // from the choices made in this test.
    for (Control* label : {&model.lblDataDir, &model.lblOutputDir, &model.lblknownDir}) {
        label->SetToolTip(start.string());
        label->SetCaption(start.string());
    }
    frmOptionsWindow window;
    window.show();
    window.tabBar()->setCurrentIndex(2);
    const std::string data = "/d/" + std::string(56, 'x') + "/";    // 60 characters
    const std::string output = "/o/" + std::string(51, 'y') + "/";  // 55 characters
    prompter_->QueueFolder(data);
    Click(&window, "cmdDataBrowse");
    prompter_->QueueFolder(output);
    Click(&window, "cmdOutputBrowse");
    prompter_->QueueFolder("");
    Click(&window, "cmdKnownBrowse");
    auto* dataLabel = Find<QLabel>(&window, "lblDataDir");
    // The label shows the last 50 characters after three dots: 60 less the 10 cut here, and 55
    // less 5 for the output folder. The tooltip keeps the full path.
    EXPECT_EQ(dataLabel->text().toStdString(), "..." + data.substr(10));
    EXPECT_EQ(dataLabel->toolTip().toStdString(), data);
    EXPECT_EQ(Find<QLabel>(&window, "lblOutputDir")->text().toStdString(), "..." + output.substr(5));
    auto* known = Find<QLabel>(&window, "lblknownDir");
    EXPECT_EQ(known->text(), "<None>");
    EXPECT_EQ(known->toolTip(), "<None>");
}

// "Input Data File" Browse... of the database edition offers only the ConQuest results it takes,
// opens where the current input lies, and says so when another kind of file is typed in.
TEST_F(OptionsWindows, TheInputDataFileBrowseOffersWhatItTakesFromTheCurrentInputsFolder) {
    SetEdition("dTROV", "dTROV");
    const fs::path runs = Home() / "runs", other = Home() / "other";
    fs::create_directories(runs);
    fs::create_directories(other);
    WriteFile(runs / "hits.cor", "");
    WriteFile(other / "matrix.txt", "");
    WriteFile(other / "next.fgd", "");
    Prefs().ZTinputDir = (runs / "hits.cor").string();
    dbOptionsWindow window;
    window.show();
    auto* label = Find<QLabel>(&window, "lblDataDir");
    ASSERT_EQ(label->toolTip().toStdString(), (runs / "hits.cor").string());

    // The scripted answer names a file the filter would not list, as a user can by typing its
    // name.
    prompter_->QueueFile({true, {(other / "matrix.txt").string()}, false, 1});
    Click(&window, "cmdDataBrowse");
    ASSERT_FALSE(prompter_->asked().empty());
    // The refusal message is the latest entry in the prompter's record, so the file dialog is the
    // one before it.
    const FileDialogRequest& asked = prompter_->asked()[prompter_->asked().size() - 2].file;
    EXPECT_EQ(asked.title, "Input Data File");
    EXPECT_EQ(asked.filter, "COR or FGD files (*.cor, *.fgd)|*.cor;*.fgd|");
    // Joining an empty name gives the path a closing separator, which the expected folder has to
    // have because path comparison tells the two forms apart.
    EXPECT_EQ(fs::path(asked.initialFolder), runs / "");
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, matrix.txt cannot be used as the input data file: dTROV takes ConQuest search results here, COR "
              "or FGD files (*.cor, *.fgd).");
    EXPECT_EQ(label->toolTip().toStdString(), (runs / "hits.cor").string());

    // A result taken; the next Browse... opens in its folder.
    prompter_->QueueFile({true, {(other / "next.fgd").string()}, false, 1});
    Click(&window, "cmdDataBrowse");
    EXPECT_EQ(label->text().toStdString(), (other / "next.fgd").string());
    // An empty answer picks no file. No message follows, so the file request is the last entry
    // this time.
    prompter_->QueueFile({});
    Click(&window, "cmdDataBrowse");
    EXPECT_EQ(fs::path(prompter_->asked().back().file.initialFolder), other / "");
}

// Covers both ends of the run-on dialog: the refusal when input and output are one folder, and
// what an accepted output folder loses and keeps.
TEST_F(OptionsWindows, RunOnClearsTheTopRunOutputAndRefusesTheInputFolder) {
    const fs::path in = Home() / "in";
    const fs::path out = Home() / "out";
    fs::create_directories(in);
    fs::create_directories(out / "sub");
    for (const fs::path& file : {in / "hits.cor", in / "hits.fgd", out / "TROVlog.txt", out / "targets.txt",
                                 out / "clustering.dat", out / "errorlog.txt", out / "sub" / "clustering.dat"})
        WriteFile(file, "x\n");
    // The link gives the input folder a second name, so comparing the two paths as text would not
    // be enough to see that they are the same place.
    fs::create_symlink(in, Home() / "link");
    for (const fs::path& same : {in, Home() / "link"}) {
        dbRunOn refused;
        refused.lblDataLocation.SetCaption((in / "hits.cor").string());
        refused.lblOutputLocation.SetCaption(same.string());
        ModalScript script;
        script.Then("dbRunOn", [](QWidget* w) {
            Click(w, "cmdOK");
            EXPECT_TRUE(w->isVisible());
            Click(w, "cmdCancel");
        });
        refused.ShowModal();
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(refused.doneCancel);
        EXPECT_EQ(prompter_->messages().back(), "Sorry, the input and output folders cannot be set to the same location.");
    }
    EXPECT_TRUE(fs::exists(in / "hits.cor"));
    // Neither the refused OK nor the Cancel may remember the input.
    EXPECT_EQ(Prefs().ZTlastDataDirectory, "");

    dbRunOn dialog;
    dialog.lblDataLocation.SetCaption((in / "hits.cor").string());
    dialog.lblOutputLocation.SetCaption(out.string() + "/");
    // Answers the question that OK asks, as the output folder holds results of an earlier run.
    prompter_->QueueMessage(MsgAnswer::Yes);
    ModalScript script;
    script.Then("dbRunOn", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Run On Structural Data...");
        Click(w, "chkIncludeCIF");
        Click(w, "cmdOK");
    });
    dialog.ShowModal();
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(dialog.doneCancel);
    // Nothing goes at OK: the run clears what OK took down once it starts.
    EXPECT_TRUE(fs::exists(out / "clustering.dat"));
    // The list the dialog gathered at OK is what gets cleared. It covers clustering.dat at the top
    // of the folder; the logs, the targets and the file of the same name in the subfolder stay.
    ASSERT_TRUE(ClearEarlierRunOutput(dialog.earlierOutput));
    EXPECT_FALSE(fs::exists(out / "clustering.dat"));
    for (const char* kept : {"TROVlog.txt", "targets.txt", "errorlog.txt", "sub/clustering.dat"})
        EXPECT_TRUE(fs::exists(out / kept)) << kept;
    EXPECT_EQ(ReadIniValue("Advanced", "ZTlastDataDirectory", "?"), (in / "hits.cor").string());
    EXPECT_EQ(Program().IncludeCIFs, 1);
}

// The dialog shows what it can fill: the input, the output folder and the two options of the
// fragment preparation; no field of additional structures that nothing can fill.
TEST_F(OptionsWindows, RunOnShowsNoFieldItCannotFill) {
    // Checks window and model together: the window has no widget for the extra structures, while
    // the model still has the control, marked as not visible.
    dbRunOn dialog;
    dialog.lblOutputLocation.SetCaption((Home() / "out").string() + "/");
    ModalScript script;
    script.Then("dbRunOn", [&](QWidget* w) {
        // Uses findChild directly, because Find would record a failure for a control that is meant
        // to be absent.
        EXPECT_EQ(w->findChild<QCheckBox*>("chkUseKnown"), nullptr);
        EXPECT_EQ(w->findChild<QLabel*>("lblKnownLocation"), nullptr);
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            if (box->isVisible()) EXPECT_NE(box->text(), "Include additional structures from:");
        EXPECT_TRUE(Find<QCheckBox>(w, "chkIncludeCIF")->isVisible());
        EXPECT_TRUE(Find<QPushButton>(w, "cmdGetDatabase")->isVisible());
        // Saves a picture of the dialog when the environment names a folder for it; otherwise this
        // line does nothing.
        if (const char* folder = std::getenv("TROV_SCREENSHOT_DIR")) w->grab().save(QString(folder) + "/dbRunOn.png");
        Click(w, "cmdCancel");
    });
    dialog.ShowModal();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_FALSE(dialog("chkUseKnown").Visible());
}

TEST_F(OptionsWindows, EveryDialogFitsItsControls) {
    // No control is squeezed below the size it asks for.
    SetEdition("ZenTROV", "ZenTROV");
    frmOptionsWindow options;
    dbOptionsWindow db;
    multiOptionsWindow multi;
    // The windows are taken in turn and each tab is brought up, since controls on a hidden page
    // are not visible and would be skipped below.
    for (OptionsWindow* window : std::initializer_list<OptionsWindow*>{&options, &db, &multi}) {
        window->show();
        for (int tab = 0; tab < window->tabBar()->count(); ++tab) {
            window->tabBar()->setCurrentIndex(tab);
            // Lets the pending layout of the new page take effect, so that the widths measured are
            // the final ones.
            QApplication::processEvents();
            for (QWidget* child : window->pages()->currentWidget()->findChildren<QWidget*>()) {
                if (!child->isVisible() || child->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
                // A wrapping label can trade width for height, so its width says nothing about
                // squeezing.
                if (qobject_cast<QLabel*>(child) && static_cast<QLabel*>(child)->wordWrap()) continue;
                EXPECT_GE(child->width(), child->minimumSizeHint().width())
                    << window->objectName().toStdString() << " " << child->objectName().toStdString();
            }
        }
        window->hide();
    }
}

}  // namespace
}  // namespace trov::app::test
