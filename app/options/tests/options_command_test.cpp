// The Options command's choice of dialog and administrator rule, the tab strips of the editions,
// and the buttons outside the pages.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/core/accounts.h"
#include "app/options/options_command.h"
#include "options_test_support.h"

namespace trov::app::test {
namespace {

// Runs the Options command and the functions behind the dialogs' buttons for one edition after
// another. SetEdition() comes first, since the edition decides which dialog the command opens and
// which tabs a newly built dialog gets. A shared dialog keeps the tabs it was built with, so tests
// unload it before they look at another edition. Edition, settings and administrator group are
// shared by the whole program and are put back after each test.
class Command : public OptionsTest {
protected:
    // The base class unloads frmOptions but not the shared multiOptions, so that is done here. The
    // administrator group goes back to its old name, or later tests would run with an invented
    // group.
    void TearDown() override {
        UnloadMultiOptions();
        SetAdministratorGroup(savedGroup_);
        OptionsTest::TearDown();
    }
    // Filled when the fixture is built, which is before any test body can change the group.
    std::string savedGroup_ = AdministratorGroup();
};

// Turns the tabs into plain pairs of caption and page, which gtest can compare and print. The page
// is the index into picOptions and need not be the position of the tab.
std::vector<std::pair<std::string, int>> Tabs(const TabStrip& strip) {
    std::vector<std::pair<std::string, int>> tabs;
    for (const OptionsTab& tab : strip.tabs) tabs.emplace_back(tab.caption, tab.page);
    return tabs;
}

TEST_F(Command, EachEditionHasItsTabs) {
    using T = std::vector<std::pair<std::string, int>>;
    // The delivered title: both dialogs carry the database layout.
    dbOptions db;
    db.Load();
    EXPECT_EQ(Tabs(db.strip), (T{{"dTROV: General", 2}}));
    EXPECT_EQ(Tabs(frmOptionsInstance().strip), (T{{"dTROV: General", 2}, {"Advanced", 3}}));
    // The shared dialog has to go before the edition changes, because its tabs are made when it is
    // built. The dbOptions dialogs are local and are made anew.
    UnloadOptions();
    SetEdition("macroTROV", "macroTROV");
    dbOptions macro;
    macro.Load();
    EXPECT_EQ(Tabs(macro.strip), (T{{"macroTROV: General", 2}}));
    // dbOptions puts the new edition's name on its tab, while frmOptions keeps the database
    // caption.
    EXPECT_EQ(Tabs(frmOptionsInstance().strip), (T{{"dTROV: General", 2}, {"Advanced", 3}}));
    UnloadOptions();
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    // Position and page part here: the third tab shows page 4 and the fourth shows page 3, and no
    // tab leads to page 2.
    EXPECT_EQ(Tabs(frmOptionsInstance().strip),
              (T{{"Manual: General", 0}, {"Advanced", 1}, {"Automatic: General", 4}, {"Advanced", 3}}));
    EXPECT_FALSE(frmOptionsInstance()("picOptions", 3).Visible());
    UnloadOptions();
    SetEdition("ZenTROV", "ZenTROV");
    EXPECT_EQ(Tabs(frmOptionsInstance().strip),
              (T{{"Manual: General", 0}, {"Advanced", 1}, {"Automatic: General", 2}, {"Advanced", 3}}));
    dbOptions plain;
    plain.Load();
    EXPECT_EQ(Tabs(plain.strip),
              (T{{"TROV-1D: General", 0}, {"Advanced", 1}, {"ZenTROV: General", 2}, {"Advanced", 3}}));
    EXPECT_EQ(Tabs(multiOptionsInstance().strip), (T{{"Data Input & Processing", 0},
                                                      {"Matching & References", 1},
                                                      {"Cluster & Quantitative Analysis", 2},
                                                      {"Display & Advanced", 3}}));
}

TEST_F(Command, ThePageSwitchEnablesTheSelectedPageAndCtrlTabWraps) {
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    frmOptions& options = frmOptionsInstance();
    TabStrip& strip = options.strip;
    EXPECT_EQ(strip.selected, 0);
    // SelectTab() takes the position in the strip, so 2 stands for page 4 in this edition. The
    // page left behind is disabled.
    SelectTab(options, strip, 2);
    EXPECT_TRUE(options("picOptions", 4).Enabled());
    EXPECT_TRUE(options("picOptions", 4).Visible());
    EXPECT_FALSE(options("picOptions", 0).Enabled());
    SelectTab(options, strip, 3);
    // The fourth tab shows page 3 again, although loading hid it.
    EXPECT_TRUE(options("picOptions", 3).Visible());
    EXPECT_TRUE(options("picOptions", 3).Enabled());
    EXPECT_FALSE(options("picOptions", 4).Visible());
    // From the last position, 3, the next tab is 0 again, and the one after that is 1.
    SelectNextTab(options, strip);
    EXPECT_EQ(strip.selected, 0);
    SelectNextTab(options, strip);
    EXPECT_EQ(strip.selected, 1);
    // dbOptions moves and enables its page without showing it.
    SetEdition("ZenTROV", "ZenTROV");
    dbOptions db;
    db.Load();
    // Hidden by hand first, so that a SelectTab() that showed the page would be noticed.
    db("picOptions", 1).SetVisible(false);
    SelectTab(db, db.strip, 1);
    EXPECT_TRUE(db("picOptions", 1).Enabled());
    EXPECT_FALSE(db("picOptions", 1).Visible());
}

TEST_F(Command, TheEditionChoosesTheDialog) {
    EXPECT_EQ(OptionsCommand(true), OptionsDialogKind::Database);
    // The administrator rule is switched on as well, to show that it does not keep multiOptions
    // from opening.
    SetEdition("mTROV", "mTROV");
    Prefs().ZTrequireAdmin = 1;
    EXPECT_EQ(OptionsCommand(true), OptionsDialogKind::Multi);
    EXPECT_TRUE(multiOptionsLoaded());
    SetEdition("ZenTROV", "ZenTROV");
    EXPECT_EQ(OptionsCommand(true), OptionsDialogKind::Options);
    EXPECT_TRUE(prompter_->messages().empty());
}

// Three cases that each miss one condition of the rule: value 1 without the menu, and values 0 and
// 2 with it. The command opens the dialog in all three without a message.
TEST_F(Command, TheRuleIsOnlyForValueOneWithTheAutomaticMenuShown) {
    SetEdition("ZenTROV", "ZenTROV");
    // No such group exists, so the user cannot pass as an administrator by membership.
    SetAdministratorGroup("no_such_group_trov");
    for (const auto& [require, menu] : {std::pair{1, false}, std::pair{0, true}, std::pair{2, true}}) {
        Prefs().ZTrequireAdmin = static_cast<std::int16_t>(require);
        // Enabled beforehand, so that the disabled state checked below must come from the command.
        // The dialog opens, but the rule itself stays locked.
        frmOptionsInstance().chkRequireAdmin.SetEnabled(true);
        EXPECT_EQ(OptionsCommand(menu), OptionsDialogKind::Options);
        EXPECT_FALSE(frmOptionsInstance().chkRequireAdmin.Enabled());
    }
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(Command, AnAdministratorMayChangeTheRule) {
    SetEdition("ZenTROV", "ZenTROV");
    // The group the test process runs under serves as the administrator group, so the user is a
    // member on any machine. getgrgid() gives null for a group id without an entry, hence the
    // check before its name is used.
    const group* mine = getgrgid(getegid());
    ASSERT_NE(mine, nullptr);
    SetAdministratorGroup(mine->gr_name);
    Prefs().ZTrequireAdmin = 1;
    EXPECT_EQ(OptionsCommand(true), OptionsDialogKind::Options);
    EXPECT_TRUE(frmOptionsInstance().chkRequireAdmin.Enabled());
}

// The user who lacks the administrator group, in a child process that runs as nobody when the
// tests run as root (root passes every administrator test).
TEST_F(Command, AnyoneElseIsRefusedAndCannotLiftTheRule) {
    // Set before the fork, so that the child starts with a copy of these values.
    Prefs().ZTrequireAdmin = 1;
    SetAdministratorGroup("no_such_group_trov");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. The child leaves at once if any step fails, since the checks mean nothing for
        // root.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        // A failed gtest check in the child would not reach the parent, so each check sets its own
        // bit and the sum travels in the exit status. A 5, for example, means that the first and
        // third checks failed.
        int failures = 0;
        SetEdition("ZenTROV", "ZenTROV");
        frmOptionsInstance().chkRequireAdmin.SetEnabled(true);
        if (OptionsCommand(true).has_value()) failures |= 1;
        if (prompter_->messages() !=
            std::vector<std::string>{"Sorry, only Administrator-level users can modify program settings."})
            failures |= 2;
        SetEdition("mTROV", "mTROV");
        // multiOptions still opens for this user, so here the rule is guarded by the box itself:
        // it is disabled, and a click leaves it at 1.
        if (OptionsCommand(true) != OptionsDialogKind::Multi) failures |= 4;
        Control& rule = multiOptionsInstance()("chkRequireAdmin");
        rule.Click();
        if (rule.Enabled() || rule.Check() != 1) failures |= 8;
        // _exit() ends the child without the exit handlers and buffered output copied from the
        // parent, which would otherwise run or be written twice.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally, so a child killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Command, CancelPutsTheSettingsBackIntoFrmOptions) {
    SetEdition("ZenTROV", "ZenTROV");
    // Makes frmOptions the source of the live options, so text typed into the box counts before it
    // is applied. Cancel therefore has to load the settings back into the controls, not just close
    // the dialog.
    InstallOptionsAsLiveOptions();
    frmOptions& options = frmOptionsInstance();
    options.txtLambda.SetText("2.5");
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "2.5");
    CancelOptions(options);
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.54056");
}

// Each dialog is applied twice. The first call is refused but puts a valid value in place of the
// bad one, so the second call passes without further input.
TEST_F(Command, ApplyReportsTheChecksOfEachDialog) {
    SetEdition("ZenTROV", "ZenTROV");
    frmOptions& options = frmOptionsInstance();
    options.txtLoops(0).SetText("3.5");
    EXPECT_FALSE(ApplyOptions(options));
    EXPECT_EQ(options.txtLoops(0).Text(), "3");
    // The set-up removed the settings file, so its absence shows that a refused apply saves
    // nothing.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_TRUE(ApplyOptions(options));
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    multiOptions& multi = multiOptionsInstance();
    multi("txtDSCxCol").SetText("2");
    multi("txtDSCyCol").SetText("2");
    EXPECT_FALSE(ApplyOptions(multi));
    EXPECT_TRUE(ApplyOptions(multi));
    dbOptions db;
    db.Load();
    db("txtTolerance").SetText("-0.1");
    EXPECT_FALSE(ApplyOptions(db));
    EXPECT_TRUE(ApplyOptions(db));
}

TEST_F(Command, ResetAnsweredNoChangesNothingAndYesRestoresTheDefaults) {
    SetEdition("ZenTROV", "ZenTROV");
    // Three different values tell the sources apart: 3 in the file, 5 in memory and 7 as the
    // default. After No the 5 must remain, which also rules out a fresh read of the file.
    Prefs().ClusterType = 3;  // as a sub-dialog left it, not yet saved
    SavePreferences();
    Prefs().ClusterType = 5;
    frmOptions& options = frmOptionsInstance();
    options.txtLambda.SetText("2.5");
    const std::string file = ReadFile(SettingsFile());
    int reloads = 0;
    prompter_->QueueMessage(MsgAnswer::No);
    ResetAllOptions([&] { ++reloads; });
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0],
              "This option cannot be undone!\r\nAre you sure you wish to return all settings to their default values?");
    EXPECT_EQ(Prefs().ClusterType, 5);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(ReadFile(SettingsFile()), file);
    EXPECT_EQ(options.txtLambda.Text(), "2.5");

    // Changed in memory without saving, so that Yes has a second setting to bring back.
    Prefs().Wavelength = 2.0f;
    prompter_->QueueMessage(MsgAnswer::Yes);
    // The callback reloads the dialog, and the default wavelength in its text box shows that the
    // settings were already reset when it was called.
    ResetAllOptions([&] {
        ++reloads;
        options.LoadSettings();
    });
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Prefs().ClusterType, 7);
    EXPECT_FLOAT_EQ(Prefs().Wavelength, 1.54056f);
    EXPECT_EQ(options.txtLambda.Text(), "1.54056");
    // Yes also writes the defaults to the file; the value there was 3 before.
    EXPECT_EQ(ReadIniValue("Advanced", "ClusterType", "?"), "7");
}

}  // namespace
}  // namespace trov::app::test
