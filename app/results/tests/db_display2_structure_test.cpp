// The database results window's fragment and structure-database commands offscreen: the hit
// list handed to the outside structure viewer (through the program's registry), the fragment
// viewer's command and the viewer over a recording front end and the stand-in fragment-window
// library, and the fragment definition's view.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "app/core/outside_program.h"
#include "app/core/settings.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/frm_fragment_viewer.h"
#include "app/results/tests/db_display_fixture.h"
#include "app/results/tests/fragment_viewer_support.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// This text and the next are compared whole with what the window tells the prompter, so a change
// of wording in the window has to be made here too.
constexpr const char* kNoPicks = "Please select some fragments to view.";
constexpr const char* kMissingFiles =
    "Sorry, unable to view the selected fragments as the necessary files could not be found.";

// Each test gets its own copy of a finished run and works on the real results window, while
// everything outside it is replaced by a recorder: questions and messages go to prompter_, program
// starts to started_, front-end calls to front_ and fragment-window calls to the recorder library.
// A test lays out the files and settings, opens the window with Open(), picks labels and runs a
// command, then reads the recorders and the folder.
class DbStructureTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MultiRun() = MultiRunValues{};
        MDIMainValues().ZT_DataSource = "MATRIX";
        MDIMain::Instance();
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        run_ = Root() / "out" / "run1";
        fs::create_directories(run_.parent_path());
        ASSERT_TRUE(CopyNumericRun(run_)) << "the fragment cluster program made no run";
        elsewhere_ = Root() / "elsewhere";
        fs::create_directories(elsewhere_);
        // The current folder is deliberately not the run's, so a command that used a bare file
        // name would miss the run's files and its test would notice.
        fs::current_path(elsewhere_);
        // Records the call and reports success, so no process is launched. The lambda holds this
        // fixture's address, which is why TearDown has to replace it before the fixture goes away.
        SetProgramStarter([this](const ProgramCall& call) {
            started_.push_back(call);
            return true;
        });
        previousCalls_ = SetFrontEndCalls(front_.Calls());
        SetFragmentWindowLibraryPath(FRAGMENT_WINDOW_RECORDER);
        // The record is emptied here so that the exact lists and counts taken from RecordedCalls
        // hold this test's calls alone.
        ClearFragmentWindowRecord();
    }
    // The order matters: viewers close first, then the results window, and the pending deletions
    // are flushed while the recorders are still installed, so anything the closing forms call
    // still lands in them. Only then are the starter, the front-end calls and the library path
    // given back.
    void TearDown() override {
        for (QWidget* v : LoadedForms("frmFragmentViewer")) UnloadForm(v);
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        FlushDeletes();
        SetProgramStarter({});
        SetFrontEndCalls(previousCalls_);
        SetFragmentWindowLibraryPath({});
        ShellTest::TearDown();
    }
    // Opens the run as an automatic one with a cut of 0.5 and lets queued events run before the
    // test looks at the window. The tests that need registry entries write them before this call,
    // because the window's location fields are checked straight after it.
    dbDisplay2& Open() {
        std::string given = run_.string(), frames, runType = "AUTO";
        float cut = 0.5f;
        bool shift = false;
        std::int16_t count = 0;
        dbDisplay2& w = ShowDbDisplayRun(given, frames, cut, runType, shift, count);
        QApplication::processEvents();
        return w;
    }
    // The text is the whole registry the test works with, so entries that belong together have to
    // be passed in one call.
    void Registry(const std::string& text) { WriteFile(Home() / "registry.ini", text); }
    // The Mercury entries of the local machine (or the current user) naming that folder.
    void MercuryEntries(const std::string& folder, const char* hive = "HKEY_LOCAL_MACHINE") {
        // The lookup has two steps: the version value found first becomes part of the second key's
        // path. The 3.0 here and the 3.0 in the key below must therefore agree, or the install
        // folder is not reached.
        Registry(RegistryEntry(std::string(hive) + "\\Software\\CCDC", "MercuryLatestVersion", "3.0") +
                 RegistryEntry(std::string(hive) + "\\Software\\CCDC\\Mercury\\3.0", "InstallDir", folder));
    }
    void Executable(const fs::path& file) {
        WriteFile(file, "#!/bin/sh\nexit 0\n");
        // The execute permission is the point of this helper: a file written without it leads to
        // the EACCES message instead of a start.
        chmod(file.c_str(), 0755);
    }
    // Empties every slot, then fills slots from the front; an empty label leaves its slot
    // unpicked, so {"", "S2"} picks only the second. The list is not enlarged, so there must be no
    // more labels than the run has slots.
    static void Pick(dbDisplay2& w, const std::vector<std::string>& labels) {
        std::fill(w.mSelectedLabels.begin(), w.mSelectedLabels.end(), std::string());
        for (std::size_t i = 0; i < labels.size(); ++i) w.mSelectedLabels[i] = labels[i];
    }
    // A fragment result in the folder: four fragments named like the run's first labels.
    void FragmentResult(const fs::path& folder) {
        // The definition and the coordinates form the pair the viewer command looks for. Each
        // fragment has different coordinates, so a test can tell from the filtered file which ones
        // were kept.
        WriteFile(folder / "search_selected.fgd", "definition\r\n");
        WriteFile(folder / "search_selected.cor",
                  "S1 **FRAG** 1\r\nC1 0 0 0\r\nS2 **FRAG** 1\r\nC1 1 0 0\r\n"
                  "S3 **FRAG** 1\r\nC1 0 1 0\r\nS4 **FRAG** 1\r\nC1 0 0 1\r\n");
    }
    // The pointer turns null when the viewer is deleted, so a test may keep it and check it after
    // FlushDeletes without touching a dead object.
    QPointer<frmFragmentViewer> Viewer() { return OpenFragmentViewerWindow(); }

    fs::path run_, elsewhere_;
    std::vector<ProgramCall> started_;
    RecordingFrontEnd front_;
    // What was installed before this test, put back by TearDown.
    FragmentFrontEndCalls previousCalls_;
};

}  // namespace

// ---------------------------------------------------------------- the structure viewer

TEST_F(DbStructureTest, TheHitListStartsMercuryFromTheRegistrysFolder) {
    // The space in the folder name, together with the quotes put round the value below, checks
    // that the path survives as one piece.
    const fs::path install = Root() / "ccdc" / "Mercury 3.0";
    Executable(install / "mercury");
    // The local machine's value in double quotes, without a final separator.
    MercuryEntries("\"" + install.string() + "\"");
    dbDisplay2& w = Open();
    EXPECT_EQ(w.ccdcVersion, "3.0");
    EXPECT_EQ(w.ccdcLocation, install.string());
    // The preference keeps the value with its quotes as the registry gave it, while the window's
    // location and the database location have them removed.
    EXPECT_EQ(Prefs().DBTMercuryLocation, "\"" + install.string() + "\"");
    EXPECT_EQ(Prefs().DBTdatabaseLocation, install.string());
    EXPECT_TRUE(w.Menu("mnuViewDatabase")->isEnabled());

    Pick(w, {"ABCDEF_01", "ABCDEF_02", "GHIJKL", "X"});
    // Switched off beforehand so that the check further down proves the command itself switches it
    // on.
    Prefs().DBTuseMercury = false;
    w.Menu("mnuViewDatabase")->trigger();
    EXPECT_TRUE(prompter_->messages().empty()) << prompter_->messages().front();
    const fs::path hitList = run_ / "refcode.gcd";
    // Four picks give two lines: ABCDEF_01 and ABCDEF_02 fall together as ABCDEF, GHIJKL stays,
    // and X yields no entry.
    EXPECT_EQ(ReadFile(hitList), "ABCDEF\r\nGHIJKL\r\n");
    // The location had no final separator when the window opened; running the command adds one.
    EXPECT_EQ(w.ccdcLocation, install.string() + "/");
    EXPECT_TRUE(Prefs().DBTuseMercury);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, (install / "mercury").string());
    EXPECT_EQ(started_[0].arguments, std::vector<std::string>{hitList.string()});

    // The viewer command writes every pick as it is (a run on a search result whose coordinates
    // are missing).
    WriteFile(run_ / "search.fgd", "query\r\n");
    w.mnuViewSelectedFragments_Click();
    // The picks are written before the missing coordinates end the command, so the list is left
    // behind although no viewer opens.
    EXPECT_EQ(ReadFile(run_ / "selected.dat"), "ABCDEF_01\r\nABCDEF_02\r\nGHIJKL\r\nX\r\n");
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kMissingFiles});
    EXPECT_FALSE(Viewer());
}

// Mercury chosen in the options: its folder, whatever it is called, starts Mercury.
TEST_F(DbStructureTest, AMercuryFolderSpelledInLowerCaseStartsMercury) {
    const fs::path install = Root() / "ccdc" / "mercury-like";
    Executable(install / "mercury");
    // Both programs exist and are executable, so the test shows which one is chosen and not merely
    // which one is found.
    Executable(install / "Python" / "Pythonw");
    // Entries under the current user alone must be enough.
    MercuryEntries(install.string(), "HKEY_CURRENT_USER");
    Prefs().DBTuseMercury = true;
    dbDisplay2& w = Open();
    EXPECT_EQ(w.ccdcLocation, install.string());
    Pick(w, {"ABCDEF_01"});
    w.mnuViewDatabase_Click();
    EXPECT_TRUE(Prefs().DBTuseMercury);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, (install / "mercury").string());
    EXPECT_EQ(started_[0].arguments, (std::vector<std::string>{(run_ / "refcode.gcd").string()}));
}

TEST_F(DbStructureTest, WithoutRegistryEntriesTheCommandIsOffAndCannotStart) {
    // A leftover value, so that the empty string expected below shows that opening the window
    // clears it.
    Prefs().DBTdatabaseLocation = "/old";
    dbDisplay2& w = Open();
    EXPECT_FALSE(w.Menu("mnuViewDatabase")->isEnabled());
    EXPECT_EQ(Prefs().DBTdatabaseLocation, "");
    EXPECT_EQ(w.ccdcLocation, "");
    Pick(w, {"ABCDEF_01"});
    // Called directly, because triggering a disabled action does nothing and the error path would
    // not be reached.
    w.mnuViewDatabase_Click();
    EXPECT_TRUE(started_.empty());
    ASSERT_EQ(prompter_->messages().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the error number and its text open.
    EXPECT_EQ(prompter_->messages()[0].rfind("Sorry, unable to view the selected hits in the database.\r\nError ", 0), 0u);
}

TEST_F(DbStructureTest, AProgramThatIsNotExecutableStartsNothing) {
    const fs::path install = Root() / "ccdc" / "Mercury";
    // Written without execute permission: the file is there, so the error must be EACCES and not
    // ENOENT.
    WriteFile(install / "mercury", "not a program");
    MercuryEntries(install.string());
    dbDisplay2& w = Open();
    Pick(w, {"ABCDEF_01"});
    w.mnuViewDatabase_Click();
    EXPECT_TRUE(started_.empty());
    // The number and its text are taken from the system's own error category, so the comparison
    // does not depend on one platform's wording.
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, unable to view the selected hits in the database.\r\nError " +
                                       std::to_string(EACCES) + " - " + std::generic_category().message(EACCES) +
                                       "\r\nThe structure viewer " + (install / "mercury").string() +
                                       " could not be started. Please name its program in the setting "
                                       "DBTmercuryProgram ([Database] section of " + (Home() / "trov.ini").string() +
                                       ")."});
    // A settings entry naming the program elsewhere is taken instead of the install folder's.
    Executable(Root() / "bin" / "viewer");
    Prefs().DBTmercuryProgram = (Root() / "bin" / "viewer").string();
    w.mnuViewDatabase_Click();
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, Prefs().DBTmercuryProgram);
    Prefs().DBTmercuryProgram.clear();
}

// F3 with no structure viewer (no registry entries, settings that name nothing): after the error,
// the message names the program looked for and the setting that names it, for Mercury and for the
// structure database's interpreter.
TEST_F(DbStructureTest, WithoutAViewerF3NamesTheProgramLookedForAndItsSetting) {
    const fs::path conquest = Root() / "ccdc" / "ConQuest 1.9", mercury = Root() / "ccdc" / "Mercury 3.0";
    // One round of the loop: which product the registry knows, where it is installed, and which
    // program and setting the message has to name.
    struct Case {
        std::string product;  // the install folder's product in the registry ("" for no entries)
        fs::path folder;
        fs::path program;     // what is looked for
        std::string setting;
    };
    const std::string interpreter = "in the setting DBTpythonProgram, and its script in DBTpythonScript";
    // With no install folder the path looked for is only a separator and the program name, hence
    // /mercury in the first case.
    const std::vector<Case> cases{
        // Mercury chosen without entries: Mercury is named, never the interpreter of another program.
        {"", "", fs::path("/mercury"), "in the setting DBTmercuryProgram"},
        {"ConQuest", conquest, conquest / "Python" / "Pythonw", interpreter},
        {"Mercury", mercury, mercury / "mercury", "in the setting DBTmercuryProgram"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.string());
        // An empty registry stands for no product. Otherwise the version value 1 leads to the key
        // ending in \1, for example ConQuest\1, which holds the folder.
        Registry(c.product.empty()
                     ? std::string()
                     : RegistryEntry("HKEY_LOCAL_MACHINE\\Software\\CCDC", c.product + "LatestVersion", "1") +
                           RegistryEntry("HKEY_LOCAL_MACHINE\\Software\\CCDC\\" + c.product + "\\1", "InstallDir",
                                         c.folder.string()));
        // Off only for ConQuest, the case that must lead to the interpreter instead of Mercury.
        Prefs().DBTuseMercury = c.product != "ConQuest";
        dbDisplay2& w = Open();
        Pick(w, {"ABCDEF_01"});
        // The Tools menu enables F3 again as it opens.
        w.menuBar->findChild<QMenu*>("mnuTools")->aboutToShow();
        ASSERT_TRUE(w.Menu("mnuViewDatabase")->isEnabled());
        // The prompter collects messages over all rounds, so each round counts from where the last
        // one ended.
        const std::size_t before = prompter_->messages().size();
        w.Menu("mnuViewDatabase")->trigger();
        EXPECT_TRUE(started_.empty());
        ASSERT_EQ(prompter_->messages().size(), before + 1);
        const std::string told = prompter_->messages().back();
        EXPECT_EQ(told.rfind("Sorry, unable to view the selected hits in the database.\r\nError " + std::to_string(ENOENT) +
                                 " - " + std::generic_category().message(ENOENT) + "\r\n",
                             0),
                  0u)
            << told;
        // The space before the path pins its beginning; otherwise /mercury would also be found at
        // the end of a longer path.
        EXPECT_NE(told.find(" " + c.program.string() + " could not be started."), std::string::npos) << told;
        EXPECT_NE(told.find(c.setting + " ([Database] section of " + (Home() / "trov.ini").string() + ")."),
                  std::string::npos)
            << told;
        // The next round needs a fresh window, since the registry's folder is taken up when the
        // window opens.
        UnloadForm(&w);
        FlushDeletes();
    }
}

TEST_F(DbStructureTest, NoObjectsOrNoPicksGiveTheirMessages) {
    dbDisplay2& w = Open();
    // An old list is laid out so that both ways of clearing it can be told apart: emptied when
    // nothing usable is picked, removed when there are no slots at all.
    WriteFile(run_ / "refcode.gcd", "OLD\r\n");
    // Neither an empty label nor X gives an entry, so this counts as no picks even though one slot
    // is filled.
    Pick(w, {"", "X"});
    w.mnuViewDatabase_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kNoPicks});
    EXPECT_TRUE(fs::exists(run_ / "refcode.gcd"));
    EXPECT_EQ(ReadFile(run_ / "refcode.gcd"), "");
    w.mSelectedLabels.clear();
    w.mnuViewDatabase_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, no hits are selected at present.");
    EXPECT_FALSE(fs::exists(run_ / "refcode.gcd"));
    EXPECT_TRUE(started_.empty());
}

// ---------------------------------------------------------------- the fragment viewer's command

TEST_F(DbStructureTest, NoPickMeansNoSelectedFileAndAMessage) {
    dbDisplay2& w = Open();
    FragmentResult(run_);
    WriteFile(run_ / "search.fgd", "query\r\n");
    // A list from an earlier command, which must not survive a command without picks.
    WriteFile(run_ / "selected.dat", "S9\r\n");
    Pick(w, {});
    w.mnuViewSelectedFragments_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kNoPicks});
    EXPECT_FALSE(fs::exists(run_ / "selected.dat"));
    // The front end must not be reached either, since there is nothing to superpose.
    EXPECT_TRUE(front_.selectProc.empty());
    EXPECT_FALSE(Viewer());
}

TEST_F(DbStructureTest, WithoutATreeViewTheFoldersOwnClustersAreUsed) {
    dbDisplay2& w = Open();
    // The precondition of the test: no tree view is open, so the cluster numbers can come only
    // from clusters.dat in the folder.
    ASSERT_EQ(w.hwnd_tree, 0);
    FragmentResult(run_);
    WriteFile(run_ / "search_selected.fgd", "definition\r\n");
    // Each line is a label, a tab and its cluster number; the numbers 5 and 2 reappear in
    // search.dat below.
    WriteFile(run_ / "clusters.dat", "S1\t5\r\nS3\t2\r\n");
    Pick(w, {"S1", "S3"});
    w.mnuViewSelectedFragments_Click();
    ASSERT_EQ(front_.selectProc.size(), 1u);
    const std::string f = run_.string() + "/";
    // The front end takes six strings and three integers, and the recorder keeps the integers as
    // text. The definition and the filtered coordinates are the inputs; the two files after them
    // are the superposed results.
    EXPECT_EQ(front_.selectProc[0],
              (std::vector<std::string>{f + "search_selected.fgd", f + "search.dat", f + "search_selected_procrustes.fgd",
                                        f + "search_proc.dat", "Dummy1", RunLogFileIn(f), "0", "0", "0"}));
    // S1 and S3 are picked, so S2 and S4 drop out, and each remaining fragment gets a CLUS line
    // after its heading: 5 for S1 and 2 for S3.
    EXPECT_EQ(ReadFile(run_ / "search.dat"), "S1 **FRAG** 1\r\nCLUS\t5\r\nC1 0 0 0\r\nS3 **FRAG** 1\r\nCLUS\t2\r\nC1 0 1 0\r\n");
    QPointer<frmFragmentViewer> viewer = Viewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle().toStdString(), "Multiple Fragment Viewer");
    EXPECT_EQ(viewer->List1->count(), 2);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(DbStructureTest, WithoutADefinitionHereTheLastPreparedRunsFolderIsUsed) {
    dbDisplay2& w = Open();
    // The run's own folder gets no definition, so the command falls back on the folder part of
    // FragmentGeometryPath. The named search.fgd itself is not written; the search_selected files
    // beside it are what is used.
    const fs::path prepared = Root() / "prepared";
    FragmentResult(prepared);
    WriteFile(prepared / "clusters.dat", "S2\t1\r\n");
    Program().FragmentGeometryPath = (prepared / "search.fgd").string();
    SetRunLogFile((Root() / "run.log").string());
    // The pick sits in the second slot, and the empty first one must not leave a blank line in
    // selected.dat.
    Pick(w, {"", "S2"});
    w.mnuViewSelectedFragments_Click();
    EXPECT_EQ(ReadFile(prepared / "selected.dat"), "S2\r\n");
    // All working files belong to the folder that was chosen, so nothing may be written into the
    // run's folder.
    EXPECT_FALSE(fs::exists(run_ / "selected.dat"));
    ASSERT_EQ(front_.selectProc.size(), 1u);
    EXPECT_EQ(front_.selectProc[0][0], prepared.string() + "/search_selected.fgd");
    EXPECT_EQ(front_.selectProc[0][5], (Root() / "run.log").string());
    ASSERT_TRUE(Viewer());
    EXPECT_EQ(Viewer()->Folder(), prepared.string() + "/");
}

// Shared by the next two tests, which reach this message with numeric mode off and on.
constexpr const char* kTableRun = "Sorry, this run has no fragments to show: it clustered the rows of a numeric "
                                  "table, not the fragments of a ConQuest search (COR and FGD files).";

TEST_F(DbStructureTest, NoDefinitionAnywhereIsSaidUnlessNumericWhereItIsAskedFor) {
    dbDisplay2& w = Open();
    Pick(w, {"S1"});
    w.mnuViewSelectedFragments_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kTableRun});
    // asked() lists messages and file questions together, so the message just shown is its only
    // entry, and a file question would be a second one.
    EXPECT_EQ(prompter_->asked().size(), 1u);
    // A numeric run asks for the definition; a cancel ends the command.
    Program().NumericDataMode = true;
    // No answer is queued, so the file question counts as cancelled and no further message
    // follows.
    w.mnuViewSelectedFragments_Click();
    ASSERT_EQ(prompter_->asked().size(), 2u);
    EXPECT_EQ(prompter_->asked()[1].file.filter, "FGD Files (*.fgd)|*.fgd");
    EXPECT_EQ(prompter_->messages().size(), 1u);
    EXPECT_FALSE(Viewer());
}

// F1 on a run of a table or a correlation matrix after the command line's table run (whose
// preparation names the fragment definition it would have made): the command says the run has
// no fragments to show, asks for no coordinates file, and writes no picks.
TEST_F(DbStructureTest, ATableOrMatrixRunSaysItHasNoFragmentsToShow) {
    Program().NumericDataMode = true;
    // Names a definition that does not exist in the run. The path alone must not make the command
    // treat the run as one with fragments.
    Program().FragmentGeometryPath = (run_ / "search.fgd").string();
    const std::string matrixRun = "Sorry, this run has no fragments to show: it clustered a correlation matrix, not "
                                  "the fragments of a ConQuest search (COR and FGD files).";
    for (const std::string& told : {std::string(kTableRun), matrixRun}) {
        SCOPED_TRACE(told);
        // Without this file the same copied run is taken for a matrix run. The removal lasts for
        // the rest of the test, so the table's round has to come first.
        if (told == matrixRun) fs::remove(run_ / "generate_matrix.dat");
        dbDisplay2& w = Open();
        Pick(w, {"S1", "S2"});
        const std::size_t asked = prompter_->asked().size();
        w.mnuViewSelectedFragments_Click();
        // Exactly one more entry, the message itself; a question for a coordinates file would add
        // another.
        ASSERT_EQ(prompter_->asked().size(), asked + 1);
        EXPECT_EQ(prompter_->messages().back(), told);
        EXPECT_FALSE(fs::exists(run_ / "selected.dat"));
        EXPECT_TRUE(front_.selectProc.empty());
        EXPECT_FALSE(Viewer());
        UnloadForm(&w);
        FlushDeletes();
    }
}

TEST_F(DbStructureTest, TheLastResultsHitListGoesOnlyFromItsOwnFolder) {
    dbDisplay2& w = Open();
    Pick(w, {"S1"});
    // This is the current folder and not the window's data folder, so a hit list here belongs to
    // someone else and has to stay.
    WriteFile(elsewhere_ / "refcode.gcd", "KEEP\r\n");
    w.mnuViewSelectedFragments_Click();
    EXPECT_TRUE(fs::exists(elsewhere_ / "refcode.gcd"));
    const fs::path before = Root() / "before";
    WriteFile(before / "refcode.gcd", "OLD\r\n");
    // The data folder is given with its final separator, and now the old hit list in it has to go.
    w.fileloc_data = before.string() + "/";
    w.mnuViewSelectedFragments_Click();
    EXPECT_FALSE(fs::exists(before / "refcode.gcd"));
}

// ---------------------------------------------------------------- the viewer

TEST_F(DbStructureTest, TheViewerSendsTheChosenFragmentsAndCleansUpWhenClosed) {
    dbDisplay2& w = Open();
    FragmentResult(run_);
    WriteFile(run_ / "search.fgd", "query\r\n");
    WriteFile(run_ / "clusters.dat", "S1\t1\r\nS2\t1\r\nS4\t2\r\n");
    Prefs().DBTuseMercuryKeysForGraphics = 1;
    // The gap in the third slot checks that rows follow the picks and not the slots: S4 becomes
    // the third row, item 2.
    Pick(w, {"S1", "S2", "", "S4"});
    w.mnuViewSelectedFragments_Click();
    QPointer<frmFragmentViewer> viewer = Viewer();
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->List1->count(), 3);
    EXPECT_EQ(viewer->List1->item(2)->text().toStdString(), "S4");
    // The number the recorder library hands out for the window; the later calls carry it as their
    // first argument.
    EXPECT_EQ(viewer->FragmentWindow(), 7);
    EXPECT_EQ(RecordedCalls("SetInitialParam1"),
              std::vector<std::string>{"SetInitialParam1 0.000000 1.000000 0 0 0 1 0"});
    EXPECT_EQ(RecordedCalls("CreateFragmentWindow"),
              std::vector<std::string>{"CreateFragmentWindow frame 1 " + run_.string() +
                                       "/search_proc.dat 0.010000 -1 -1 0 0"});
    // Nothing is sent before the user acts.
    EXPECT_TRUE(RecordedCalls("SetVisibleFragments").empty());

    // An update with nothing chosen still sends a full line, with a 0 for each of the three rows.
    viewer->update->click();
    viewer->List1->item(0)->setSelected(true);
    viewer->List1->item(2)->setSelected(true);
    // The line holds the window, the number of rows and one flag per row, -1 for chosen. With rows
    // 0 and 2 chosen that is 7 3 -1 0 -1.
    viewer->update->click();
    QTest::keyRelease(viewer->List1, Qt::Key_A);
    QTest::keyRelease(viewer->List1, Qt::Key_Down);
    viewer->List1->item(0)->setSelected(false);
    QTest::mouseRelease(viewer->List1->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    std::vector<std::string> sent = RecordedCalls("SetVisibleFragments");
    // Two clicks, two key releases and a mouse release make five actions but only four lines, so
    // one of them must pass without sending. The last line is counted but its flags are not
    // compared.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "SetVisibleFragments 7 3 0 0 0");
    EXPECT_EQ(sent[1], "SetVisibleFragments 7 3 -1 0 -1");
    EXPECT_EQ(sent[2], "SetVisibleFragments 7 3 -1 0 -1");

    // A second viewer is refused while this one is open.
    w.mnuViewSelectedFragments_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Sorry, only one fragment viewer can be opened at a time. "
                                                              "Please close the open window and try again."});
    viewer->close();
    // Closing only schedules the deletion; the flush carries it out, after which the pointer is
    // null.
    FlushDeletes();
    EXPECT_FALSE(viewer);
    EXPECT_EQ(RecordedCalls("DestroyOGLWindow"), std::vector<std::string>{"DestroyOGLWindow 7"});
    // The superposed coordinates and the clusters list go with the viewer, while the selected
    // fragments, the picks and the filtered coordinates stay. Another viewer in this folder
    // therefore needs clusters.dat again.
    EXPECT_FALSE(fs::exists(run_ / "search_proc.dat"));
    EXPECT_FALSE(fs::exists(run_ / "clusters.dat"));
    EXPECT_TRUE(fs::exists(run_ / "search_selected.fgd"));
    EXPECT_TRUE(fs::exists(run_ / "search_selected.cor"));
    EXPECT_TRUE(fs::exists(run_ / "selected.dat"));
    EXPECT_TRUE(fs::exists(run_ / "search.dat"));
}

TEST_F(DbStructureTest, FailuresDiscardTheViewerAndAllowTheNext) {
    dbDisplay2& w = Open();
    FragmentResult(run_);
    WriteFile(run_ / "search.fgd", "query\r\n");
    WriteFile(run_ / "clusters.dat", "S1\t1\r\n");
    Pick(w, {"S1"});
    // The superposition fails (a cancelled atom choice): no viewer, no message of its own.
    front_.selectResult = 1;
    w.mnuViewSelectedFragments_Click();
    EXPECT_FALSE(Viewer());
    // It writes nothing: the viewer says the superposed file is missing.
    front_.selectResult = 0;
    // Reports success without writing a file, which shows that the viewer checks for the
    // superposed coordinates and does not rely on the result alone. The other two calls are left
    // empty.
    SetFrontEndCalls({[](const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, std::int32_t, std::int32_t,
                         std::int32_t) { return 0; },
                      {}, {}});
    w.mnuViewSelectedFragments_Click();
    EXPECT_FALSE(Viewer());
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Input file 'search_proc.dat' not found; exiting"});
    SetFrontEndCalls(front_.Calls());
    // No library, or one without the calls: quiet ends.
    for (const char* library : {"/nonexistent/libzentrovogl_a.so", LIBRARY_WITHOUT_CALLS, "libzentrovogl_a.so"}) {
        SetFragmentWindowLibraryPath(library);
        w.mnuViewSelectedFragments_Click();
        // Each discarded viewer must be gone before the next attempt, because only one may be open
        // at a time.
        FlushDeletes();
        EXPECT_FALSE(Viewer()) << library;
    }
    // Still the single message about the missing input file, so none of the library failures added
    // one.
    EXPECT_EQ(prompter_->messages().size(), 1u);
    // No clusters list: quiet too.
    SetFragmentWindowLibraryPath(FRAGMENT_WINDOW_RECORDER);
    fs::remove(run_ / "clusters.dat");
    w.mnuViewSelectedFragments_Click();
    EXPECT_FALSE(Viewer());
    EXPECT_EQ(prompter_->messages().size(), 1u);
    // After all of them a viewer opens.
    WriteFile(run_ / "clusters.dat", "S1\t1\r\n");
    w.mnuViewSelectedFragments_Click();
    ASSERT_TRUE(Viewer());
    EXPECT_EQ(Viewer()->List1->count(), 1);
}

TEST_F(DbStructureTest, ANumericRunAsksForTheCoordinatesFile) {
    dbDisplay2& w = Open();
    // Both definitions are present but search_selected.cor is not, and that gap makes a numeric
    // run ask for coordinates.
    WriteFile(run_ / "search.fgd", "query\r\n");
    WriteFile(run_ / "search_selected.fgd", "definition\r\n");
    WriteFile(run_ / "clusters.dat", "S1\t1\r\n");
    const fs::path chosen = Root() / "chosen.cor";
    WriteFile(chosen, "S1 **FRAG** 1\r\nC1 0 0 0\r\n");
    Program().NumericDataMode = true;
    FileDialogResult answer;
    answer.accepted = true;
    answer.files = {chosen.string()};
    // One answer serves one question. The second command below finds none left, which acts as a
    // cancel.
    prompter_->QueueFile(answer);
    Pick(w, {"S1"});
    w.mnuViewSelectedFragments_Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].file.title, "Select COR file...");
    EXPECT_EQ(prompter_->asked()[0].file.filter, "COR Files (*.cor)|*.cor");
    ASSERT_TRUE(Viewer());
    // The first viewer has to be gone, or the second command would be refused for the open viewer
    // before it asked for a file.
    UnloadForm(Viewer());
    FlushDeletes();
    // Cancelled: the missing-files message.
    w.mnuViewSelectedFragments_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kMissingFiles});
    EXPECT_FALSE(Viewer());
}

// ---------------------------------------------------------------- the fragment definition's view

TEST_F(DbStructureTest, FragmentVariablesShowTheDataFoldersDefinition) {
    dbDisplay2& w = Open();
    WriteFile(run_ / "search_selected.fgd", "definition\r\n");
    w.Menu("mnuShowFragment")->trigger();
    ASSERT_EQ(front_.viewFgd.size(), 1u);
    EXPECT_EQ(front_.viewFgd[0][0], (run_ / "search_selected.fgd").string());
    EXPECT_TRUE(prompter_->asked().empty());
    // Shown from the Variables set too: the Data folder's.
    w.TabStrip2->setCurrentIndex(1);
    w.mnuShowFragment_Click();
    ASSERT_EQ(front_.viewFgd.size(), 2u);
    EXPECT_EQ(front_.viewFgd[1][0], (run_ / "search_selected.fgd").string());
    // A view that fails: nothing more unless the run is numeric.
    front_.viewResult = 1;
    w.mnuShowFragment_Click();
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_TRUE(front_.readCqs.empty());
    Program().NumericDataMode = true;
    FileDialogResult answer;
    answer.accepted = true;
    // The extension decides the route: a cqs file goes to the query reader, whereas an fgd file is
    // viewed directly, as the next test shows.
    answer.files = {"/data/query.cqs"};
    prompter_->QueueFile(answer);
    w.mnuShowFragment_Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].file.filter, "CQS or FGD Files (*.cqs, *.fgd)|*.cqs;*.fgd");
    ASSERT_EQ(front_.readCqs.size(), 1u);
    EXPECT_EQ(front_.readCqs[0], (std::vector<std::string>{"/data/query.cqs", "", "", ""}));
}

TEST_F(DbStructureTest, WithoutADefinitionOnlyANumericRunAsks) {
    dbDisplay2& w = Open();
    w.mnuShowFragment_Click();
    EXPECT_TRUE(front_.viewFgd.empty());
    EXPECT_TRUE(prompter_->asked().empty());
    Program().NumericDataMode = true;
    FileDialogResult answer;
    answer.accepted = true;
    // The path need not exist, because the front end only records what it is given.
    answer.files = {"/data/other.fgd"};
    prompter_->QueueFile(answer);
    w.mnuShowFragment_Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    // Only fgd files are offered when no definition was found; after a failed view the question
    // also allows cqs files.
    EXPECT_EQ(prompter_->asked()[0].file.filter, "FGD Files (*.fgd)|*.fgd");
    ASSERT_EQ(front_.viewFgd.size(), 1u);
    EXPECT_EQ(front_.viewFgd[0][0], "/data/other.fgd");
}
