// The main window's commands without a run mode, and its Open command.
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <chrono>
#include <thread>

#include "app/shell/tests/shell_test_support.h"
#include "app/shell/welcome.h"
#include "app/shell/pre_screening_host.h"
#include "app/database/db_info.h"
#include "pattern/archive_exports.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The front end is a process of its own, so a test learns that it ran only from a file it leaves
// behind: DummyFrontEnd makes the script that writes the marker, and WaitFor polls until the
// marker is there.
class RunCommandTest : public ShellTest {
protected:
    // A stand-in front end that leaves a marker when it runs.
    fs::path DummyFrontEnd(const fs::path& marker) {
        // The blank in the name matters: a launch that split the setting at blanks would look for
        // a program called "front" and find nothing.
        const fs::path program = Root() / "tools" / "front end";
        // Written aside and renamed, so a waiter never reads the marker half-written.
        WriteFile(program, "#!/bin/sh\necho \"$#\" > '" + marker.string() + ".part' && mv '" + marker.string() +
                               ".part' '" + marker.string() + "'\n");
        // WriteFile makes an ordinary file, and the system refuses to start a script without
        // execute permission.
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

    // Looks every 10 ms and returns as soon as the file is there; 6000 rounds of 10 ms make up the
    // minute.
    static bool WaitFor(const fs::path& file) {
        // A minute only guards against a hang.
        for (int i = 0; i < 6000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop ends both when the file arrives and when the rounds run out, so the answer
        // needs this second look.
        return fs::exists(file);
    }
};

}  // namespace

TEST_F(RunCommandTest, PreScreenShowsTheOneBatchScreeningWindow) {
    MDIMain& main = MDIMain::Instance();
    // Menu action and handler are both used, one after the other: the second call has to reuse the
    // first one's window, which the count of one subwindow below confirms.
    main.mnuUnlimited->trigger();
    main.mnuUnlimited_Click();
    frmUnlimited* window = LoadedUnlimited();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Pre-screening");
    EXPECT_EQ(main.mdiArea->subWindowList().size(), 1);
}

TEST_F(RunCommandTest, RunOnPdbsStartsTheFrontEndAndEndsTheProgram) {
    const fs::path marker = Root() / "front end ran";
    Prefs().macroTROVFrontPath = DummyFrontEnd(marker).string();
    MDIMain::Instance().show();
    // Filled beforehand, so that the empty value expected below shows a real change and not just
    // the starting state.
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    MDIMain::Instance().mnuPDBcompare->trigger();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(MDIMain::IsLoaded());
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "");
    // The script runs on its own time. Reading without waiting could meet a missing file, which
    // ReadFile returns as empty text.
    ASSERT_TRUE(WaitFor(marker));
    EXPECT_EQ(ReadFile(marker), "0\n");  // started without arguments
}

TEST_F(RunCommandTest, RunOnPdbsEndsTheProgramAlsoWhenNoFrontEndStarts) {
    Prefs().macroTROVFrontPath = (Root() / "no such program").string();
    MDIMain::Instance().mnuPDBcompare_Click();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_TRUE(prompter_->messages().size() <= 1u);  // at most the screen warning of loading
}

TEST_F(RunCommandTest, TheFrontEndLiesBesideTheProgramUnlessTheSettingNamesIt) {
    Prefs().macroTROVFrontPath.clear();
    std::error_code ec;
    // On Linux this link leads to the running executable, here the test program, so the expected
    // default path is worked out from the test's own folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    EXPECT_EQ(ProteinFrontEndPath(), (self.parent_path() / "macroTROVFront").string());
    Prefs().macroTROVFrontPath = "/opt/macro/front";
    EXPECT_EQ(ProteinFrontEndPath(), "/opt/macro/front");
}

TEST_F(RunCommandTest, TheProteinWelcomesPdbButtonRunsTheFrontEnd) {
    // Only the title differs from the one SetUp chose; TearDown puts the edition back for the next
    // test.
    SetEdition("dTROV", "macroTROV");
    const fs::path marker = Root() / "front end ran";
    Prefs().macroTROVFrontPath = DummyFrontEnd(marker).string();
    QDialog* welcome = ShowWelcomeWindow("dbWelcome");
    welcome->findChild<QPushButton*>("cmdMacroTROV")->click();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_TRUE(WaitFor(marker));
}

TEST_F(RunCommandTest, OpenShowsADatabaseAndRecordsIt) {
    const fs::path db = Root() / "refs.par";
    ASSERT_TRUE(MakeDatabase(db, "quartz"));
    MDIMain& main = MDIMain::Instance();
    trov::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {db.string()};
    // Has to travel from the file dialog's result to the opened database, where ReadOnly() is
    // checked below.
    chosen.readOnly = true;
    prompter_->QueueFile(chosen);
    main.itmOpen_Click();
    const auto subs = main.mdiArea->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = qobject_cast<DBInfo*>(subs[0]->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->database()->ReadOnly());
    // MakeDatabase puts in one record while the grid counts two rows, so one row is taken off
    // before comparing.
    EXPECT_EQ(window->GridRows() - 1, 1);
    EXPECT_EQ(RecentDatabases()[0], db.string());
    EXPECT_EQ(main.itmRecent[0]->text().toStdString(), db.string());

    // A file of no known kind is named as not opened, and is still recorded.
    chosen.files = {(Root() / "notes.doc").string()};
    // The file really exists, so the refusal comes from its kind and not from a missing file.
    WriteFile(chosen.files[0], "x");
    prompter_->QueueFile(chosen);
    main.itmOpen_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, " + chosen.files[0] + " could not be opened.");
    // The database recorded first keeps place 0 and the refused file follows at place 1.
    EXPECT_EQ(RecentDatabases()[1], chosen.files[0]);
}
