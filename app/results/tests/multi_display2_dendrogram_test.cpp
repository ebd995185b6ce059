// The multi-dataset results window's dendrogram commands offscreen: the bookkeeping of an
// edited tree, the undo of saved changes, the cut-level box and the re-clustering through a
// stand-in cluster program that keeps its control file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QListView>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "app/core/cluster_program.h"
#include "app/core/run_log.h"
#include "app/options/frm_cluster_opts.h"
#include "app/results/multi_display2.h"
#include "app/shell/program_values.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// A tree file of the six samples: title, cut, count, labels, then the joins.
std::string Tree(const std::string& cut, const std::string& count = "6") {
    // The count is written as given and does not change the six labels. The two joins leave the
    // tree partial: 1 with 2, 3 with 4, while 5 and 6 join nothing, so a test that needs groups
    // worked out from the tree writes its own file.
    return "TITLE Edited tree\r\n" + cut + "\r\n" + count +
           "\r\nsample_1.raw\r\nsample_2.raw\r\nsample_3.raw\r\nsample_4.raw\r\nsample_5.raw\r\nsample_6.raw\r\n"
           "1 2 0.9\r\n3 4 0.8\r\n";
}

// Maps each file name to its whole contents, so comparing two snapshots shows files added, removed
// or changed. Subfolders are not entered, and a file rewritten with the same bytes counts as
// unchanged.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().filename().string()] = ReadFile(e.path());
    return out;
}

// Gives each test a program folder of its own under Root(), so the window starts a shell script
// written by StandIn in place of a real cluster program. The folder, the wait times and the modal
// shower are set through free functions, not on the window, so TearDown has to put them back for
// the tests that follow.
class DendrogramCommandsTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip raised in the base SetUp ends only that function, so without this check the rest
        // would go on to use a fixture that was not set up.
        if (IsSkipped()) return;
        programs_ = Root() / "bin";
        fs::create_directories(programs_);
        SetClusterProgramFolder(programs_);
        SetClusterWaitTimes(0.1f, 0.3f);
        SetErrorLogFile((Root() / "errorlog.txt").string());
    }
    void TearDown() override {
        // The shower may hold a pointer to a counter local to the test body, which is gone by now,
        // so it has to be dropped before anything else could show a dialog.
        SetModalShower(nullptr);
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        ResultsWindowTestBase::TearDown();
    }
    // Writes a one-set run under Root()/run1 and opens the results window on it. folder_ is set
    // here, so the tests can change the run's files only after this call.
    multiDisplay2* Open() {
        folder_ = Root() / "run1";
        const fixture::RunFixture f = fixture::OneSetRun(folder_);
        multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
        // Events queued while the window opened are handled now, so they cannot change files or
        // fields in the middle of a test.
        QApplication::processEvents();
        return w;
    }
    // A stand-in cluster program that keeps its control file and the folder it ran in.
    void StandIn(const char* program, const std::string& body = "") {
        // The script names clustering.dat without a path, so it works only when it is started in
        // the run's folder. The body runs after the control file is copied and before it is
        // removed, which lets a test leave result files behind while the run still counts as
        // unfinished. Removing clustering.dat is what marks success: a program that ends without
        // doing so gets the failure message.
        const fs::path file = programs_ / program;
        WriteFile(file, "#!/bin/sh\ncp clustering.dat kept.dat\npwd > where.dat\n" + body + "rm clustering.dat\n");
        ::chmod(file.c_str(), 0755);
    }
    // A negative method cancels, 0 accepts the option the dialog already has, and 1 or more picks
    // that option; the options count from 0, so method 2 sets optCluster(1). The answer stays
    // installed for every later dialog until it is replaced, and a counter passed in shown must
    // live as long.
    void AnswerDialog(int method, bool best = false, int* shown = nullptr) {
        SetModalShower([=](ModalForm& form) {
            // Casting to a reference throws when some other modal form comes up, so an unexpected
            // dialog fails the test instead of being answered as if it were this one.
            auto& d = dynamic_cast<frmClusterOpts&>(form);
            if (shown) ++*shown;
            d.chkBestMethod.SetCheck(best ? 1 : 0);
            if (method > 0) d.optCluster(method - 1).SetOption(true);
            if (method >= 0) d.cmdOK.Click();
            else d.cmdCancel.Click();
        });
    }
    fs::path programs_, folder_;
};

}  // namespace

// Drives RecordDendrogramChange through four states of tree_mod.dat: a first edit, a second edit,
// no edit and an empty one. Each step starts from the files the one before it left, so their order
// matters.
TEST_F(DendrogramCommandsTest, AnEditedTreeIsTakenOverTwiceWithItsBackupsIndexAndLog) {
    multiDisplay2* w = Open();
    const std::string first = Tree("0.5");
    WriteFile(folder_ / "dendrogram.dat", first);
    fs::remove(folder_ / "dendrogram_original.dat");
    // The log grows at its end, so cutting off its former length leaves just what this change
    // wrote.
    const std::string logBefore = ReadFile(folder_ / "TROVlog.txt");
    w->mGroupsPending = false;
    // These groups, not the joins of the tree, give update.dat its lines of pattern and group
    // number: patterns 1 and 2 get group 1 and pattern 3 gets group 2. Patterns 4 to 6 are in no
    // group and get no line.
    w->mGroups = {{1, 2}, {3}};
    w->mGroupListing = "Group A (2):";
    WriteFile(folder_ / "tree_mod.dat", Tree("0.4"));
    w->RecordDendrogramChange(false);
    // The original is kept byte for byte, title line included, whereas the tree taken over loses
    // its title. The edit file is used up, so a later call does not take the same edit again.
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_original.dat"), first);
    EXPECT_FALSE(fs::exists(folder_ / "tree_mod.dat"));
    const auto tree = Lines(ReadFile(folder_ / "dendrogram.dat"));
    ASSERT_GE(tree.size(), 3u);
    EXPECT_EQ(tree[0], "0.4");  // the title line is dropped
    const auto index = Lines(ReadFile(folder_ / "dendrogram_index.dat"));
    ASSERT_GE(index.size(), 4u);
    // With the title gone the lines run cut, count, labels, so the third is the first label. It is
    // the sample's number with a space on each side, not sample_1.raw.
    EXPECT_EQ(index[2], " 1 ");
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_clean.dat"), ReadFile(folder_ / "dendrogram_index.dat"));
    EXPECT_EQ(Lines(ReadFile(folder_ / "update.dat")), (std::vector<std::string>{"1    1", "2    1", "3    2"}));
    const std::string log = ReadFile(folder_ / "TROVlog.txt").substr(logBefore.size());
    const auto lines = Lines(log);
    // Stops here if the log is short, since the checks below read up to lines[6].
    ASSERT_GE(lines.size(), 7u) << log;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Original dendrogram saved as " + (folder_ / "dendrogram_original.dat").string());
    EXPECT_EQ(lines[3].rfind("User manually changed dendrogram at ", 0), 0u);
    EXPECT_EQ(lines[4], "Listing group members...");
    EXPECT_EQ(lines[6], "Group A (2):");

    // The second edit keeps the first edit as the modified tree.
    const std::string edited = ReadFile(folder_ / "dendrogram.dat");
    WriteFile(folder_ / "tree_mod.dat", Tree("0.3"));
    w->RecordDendrogramChange(false);
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_modified.dat"), edited);
    // The original is written once: after two edits it still holds the 0.5 tree, the 0.4 tree is
    // the modified one and the 0.3 tree is shown.
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_original.dat"), first);
    EXPECT_NE(ReadFile(folder_ / "TROVlog.txt").find("Previous dendrogram saved as "), std::string::npos);

    // No edit and no pending listing: nothing changes, the user's cut is forgotten.
    w->mUserTreeCutoff = 0.7f;
    // tree_mod.dat went with the second edit and mGroupsPending is still false, so this call has
    // nothing to record. The snapshot covers the log as well, which must not grow.
    const auto before = Snapshot(folder_);
    w->RecordDendrogramChange(false);
    EXPECT_EQ(Snapshot(folder_), before);
    EXPECT_EQ(w->mUserTreeCutoff, 0.0f);

    // An empty edit replaces nothing and goes.
    WriteFile(folder_ / "tree_mod.dat", "");
    const std::string current = ReadFile(folder_ / "dendrogram.dat");
    w->RecordDendrogramChange(false);
    EXPECT_EQ(ReadFile(folder_ / "dendrogram.dat"), current);
    EXPECT_FALSE(fs::exists(folder_ / "tree_mod.dat"));
}

// Here no edit exists; the pending groups and the forced flag alone make the change be recorded.
// The first cut, 0.5, lies above the joins at 0.1, 0.15, 0.2 and 0.3 and below the one at 0.7,
// which leaves patterns 1 to 4 in one group and 5 and 6 in the other.
TEST_F(DendrogramCommandsTest, PendingGroupsWithAForcedChangeLogTheInitialAssignments) {
    multiDisplay2* w = Open();
    // A whole tree: 1-2, 3-4 and 5-6, then 1-4 below the cut and all above it.
    WriteFile(folder_ / "dendrogram.dat", "TITLE Edited tree\r\n0.5 0.6 0.7\r\n6\r\nsample_1.raw\r\nsample_2.raw\r\n"
                                          "sample_3.raw\r\nsample_4.raw\r\nsample_5.raw\r\nsample_6.raw\r\n"
                                          "1 2 0.1\r\n3 4 0.2\r\n5 6 0.15\r\n1 3 0.3\r\n1 5 0.7\r\n");
    // A single stale line, so the six lines found later can only come from a fresh write; the
    // colour index is removed for the same reason.
    WriteFile(folder_ / "update.dat", "1    1\r\n");
    fs::remove(folder_ / "colour_index.dat");
    w->mGroupsPending = true;
    const std::string logBefore = ReadFile(folder_ / "TROVlog.txt");
    w->RecordDendrogramChange(true);
    const std::string log = ReadFile(folder_ / "TROVlog.txt").substr(logBefore.size());
    EXPECT_NE(log.find("\r\nInitial Program group assignments\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("User manually changed"), std::string::npos);
    EXPECT_FALSE(w->mGroupsPending);
    // The recorded tree's groups at its own cut, not those of a view of the previous tree.
    EXPECT_EQ(Lines(ReadFile(folder_ / "update.dat")),
              (std::vector<std::string>{"1    1", "2    1", "3    1", "4    1", "5    2", "6    2"}));
    // The log lists the same groups: the fifth pattern opens the second.
    const std::size_t second = log.find("Group B:\r\n");
    ASSERT_NE(second, std::string::npos) << log;
    // Both searches start at the second group's heading, so the same position means that its first
    // sample line is the one for pattern 5.
    EXPECT_EQ(log.find("Sample #    5:", second), log.find("Sample #", second)) << log;
    EXPECT_EQ(w->mNumberOfClusters, 2);
    // The views' colours follow the recorded tree.
    EXPECT_EQ(Lines(ReadFile(folder_ / "colour_index.dat")), (std::vector<std::string>{"1", "1", "1", "1", "2", "2"}));
}

// Walks through the states the backups can be in: none, only the original, and both the original
// and a modified tree. The answers are queued ahead because the prompter gives them when the
// command asks.
TEST_F(DendrogramCommandsTest, UndoAsksAsTheBackupsAllow) {
    multiDisplay2* w = Open();
    const std::string original = Tree("0.5"), edited = Tree("0.4"), later = Tree("0.3");
    // None kept: the shown tree becomes the original.
    WriteFile(folder_ / "dendrogram.dat", original);
    fs::remove(folder_ / "dendrogram_original.dat");
    std::size_t asked = prompter_->messages().size();
    w->Menu("mnuUndoDendroEdits")->trigger();
    EXPECT_EQ(prompter_->messages().size(), asked);
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_original.dat"), original);

    // Only the original: OK restores it.
    WriteFile(folder_ / "dendrogram.dat", edited);
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuUndoUserChanges_Click();
    EXPECT_EQ(prompter_->messages().back(), "Are you sure you wish to revert to the original dendrogram and cut-level?");
    // The tree that was shown is set aside as dendrogram_disused.dat, so reverting does not lose
    // the edit.
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_disused.dat"), edited);
    EXPECT_NE(ReadFile(folder_ / "TROVlog.txt").find("\r\n\r\nReverting to original dendrogram state."),
              std::string::npos);
    // Cancel: nothing moves.
    auto before = Snapshot(folder_);
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuUndoUserChanges_Click();
    EXPECT_EQ(Snapshot(folder_), before);

    // Both kept: Modified, then Cancel.
    WriteFile(folder_ / "dendrogram_modified.dat", later);
    // With both backups on hand, No stands for the modified tree, not for giving up; Cancel is the
    // answer that leaves everything alone.
    prompter_->QueueMessage(MsgAnswer::No);
    w->mnuUndoUserChanges_Click();
    EXPECT_NE(ReadFile(folder_ / "TROVlog.txt").find("Reverting to previous dendrogram state."), std::string::npos);
    // The file written above starts with a title, so finding the cut on the first line shows that
    // a restored tree loses its title too.
    EXPECT_EQ(Lines(ReadFile(folder_ / "dendrogram.dat"))[0], "0.3");
    // Written again so that both backups are there for the Cancel case, whatever the undo did with
    // this one.
    WriteFile(folder_ / "dendrogram_modified.dat", later);
    before = Snapshot(folder_);
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuUndoUserChanges_Click();
    EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(DendrogramCommandsTest, TheCutLevelNeedsTheDendrogramView) {
    multiDisplay2* w = Open();
    // Zero stands for no tree view being open, the state in which the command must refuse with a
    // message.
    w->mTreeWindow = 0;
    w->Menu("mnuSetCutLevel")->trigger();
    EXPECT_EQ(prompter_->messages().back(), "Please switch to the Dendrogram view to use this option.");
}

TEST_F(DendrogramCommandsTest, ReclusteringWritesThePatternFormInItsFolderAndRebuilds) {
    StandIn(kPatternClusterProgram);
    multiDisplay2* w = Open();
    WriteFile(folder_ / "correlations.txt", "1\r\n");
    WriteFile(folder_ / "dendrogram.dat", Tree("0.5"));
    fs::remove(folder_ / "dendrogram_original.dat");
    Prefs().ZTuseProcrustes = 1;
    Prefs().ZTuseProcrustesScaling = 0;
    // Differs on purpose from the method 2 picked in the dialog, so the 2 in the control file
    // shows that the dialog's choice wins over the setting.
    Prefs().ClusterType = 3;
    int shown = 0;
    AnswerDialog(2, false, &shown);
    const std::string logBefore = ReadFile(folder_ / "TROVlog.txt");
    w->Menu("mnuChangeClusterMethod")->trigger();
    EXPECT_EQ(shown, 1);
    const auto k = Lines(ReadFile(folder_ / "kept.dat"));
    // The pattern form has 14 lines, and the checks below index up to the last of them. The folder
    // comes first, with its closing slash, and the method second.
    ASSERT_EQ(k.size(), 14u);
    EXPECT_EQ(k[0], folder_.string() + "/");
    EXPECT_EQ(k[1], "2");
    EXPECT_EQ(k[5], "1");
    EXPECT_EQ(k[6], "1");  // no count yet: at least 1
    EXPECT_EQ(k[12], "0");
    EXPECT_EQ(k[13], "1");
    // The script's pwd tells where it was started. The canonical path resolves symbolic links in
    // the test root, so both sides name the folder alike.
    EXPECT_EQ(Lines(ReadFile(folder_ / "where.dat"))[0], fs::canonical(folder_).string());
    EXPECT_EQ(w->mLastClusterMethod, 2);
    const std::string log = ReadFile(folder_ / "TROVlog.txt").substr(logBefore.size());
    EXPECT_NE(log.find("Re-running clustering using method #2\r\nStarting clustering at "), std::string::npos);
    // The run's tree is kept as the original; the forced change files it.
    EXPECT_EQ(ReadFile(folder_ / "dendrogram_original.dat"), Tree("0.5"));
    EXPECT_FALSE(w->mQuietMode);

    // The best method: -1 written and logged.
    AnswerDialog(0, true);
    // AnswerDialog got method 0, so no option is touched and the ticked box alone turns the method
    // into -1.
    w->mnuRedoClustering_Click();
    EXPECT_EQ(Lines(ReadFile(folder_ / "kept.dat"))[1], "-1");
    EXPECT_NE(ReadFile(folder_ / "TROVlog.txt").find("method #-1"), std::string::npos);
}

// Covers the case where the program writes a new tree. Its joins at 0.1 and 0.2 lie below the cut
// of 0.5 and the one at 0.8 above it, which gives the two groups of three. The doubled backslashes
// leave the line ends for the shell's printf to expand.
TEST_F(DendrogramCommandsTest, AReclusteringRelabelsTheNewTreeAndRecordsItsGroups) {
    // The program leaves a number-labelled tree: 1-2-3 and 4-5-6 below the cut.
    StandIn(kPatternClusterProgram,
            "printf '0.5 0.6 0.7\\r\\n6\\r\\n 1 \\r\\n 2 \\r\\n 3 \\r\\n 4 \\r\\n 5 \\r\\n 6 \\r\\n"
            "1 2 0.1\\r\\n1 3 0.2\\r\\n4 5 0.1\\r\\n4 6 0.2\\r\\n1 4 0.8\\r\\n' > dendrogram.dat\n");
    multiDisplay2* w = Open();
    WriteFile(folder_ / "correlations.txt", "1\r\n");
    // This setting asks for the set's labels in place of the numbers. Both files are removed next,
    // so what is read from them later was written by this run.
    Prefs().ZTextractWellIDs = 1;
    fs::remove(folder_ / "indexes.dat");
    fs::remove(folder_ / "update.dat");
    AnswerDialog(2);
    w->mnuRedoClustering_Click();
    // The preferences are shared beyond this window, so the setting is put back as soon as the
    // command has run.
    Prefs().ZTextractWellIDs = 0;
    // The set's labels went into the index and the tree; the numbered tree is kept beside.
    EXPECT_EQ(Lines(ReadFile(folder_ / "indexes.dat")).size(), 6u);
    const std::string tree = ReadFile(folder_ / "dendrogram.dat");
    EXPECT_EQ(tree.find(" 1 \r\n"), std::string::npos) << tree;
    // The index copy still has the number as its first label, after the cut and the count, while
    // the shown tree has the set's labels.
    EXPECT_EQ(Lines(ReadFile(folder_ / "dendrogram_index.dat"))[2], " 1 ");
    EXPECT_EQ(Lines(ReadFile(folder_ / "update.dat")),
              (std::vector<std::string>{"1    1", "2    1", "3    1", "4    2", "5    2", "6    2"}));
    EXPECT_EQ(Lines(ReadFile(folder_ / "colour_index.dat")), (std::vector<std::string>{"1", "1", "1", "2", "2", "2"}));
}

// One window goes through a quiet run, the size limit for asking and a failed run. Quiet mode
// lasts for one command and is cleared even when that command is cancelled, so it is set again
// before each quiet run.
TEST_F(DendrogramCommandsTest, QuietLargeAndFailedReclusterings) {
    StandIn(kPatternClusterProgram);
    multiDisplay2* w = Open();
    WriteFile(folder_ / "correlations.txt", "1\r\n");
    int shown = 0;
    AnswerDialog(2, false, &shown);
    // Quiet: no dialog, no log; the setting's method.
    Prefs().ClusterType = 4;
    const std::string logBefore = ReadFile(folder_ / "TROVlog.txt");
    w->mQuietMode = true;
    w->mnuRedoClustering_Click();
    EXPECT_EQ(shown, 0);
    auto k = Lines(ReadFile(folder_ / "kept.dat"));
    ASSERT_EQ(k.size(), 14u);
    // The 4 comes from ClusterType; the waiting dialog answer would have given 2.
    EXPECT_EQ(k[1], "4");
    EXPECT_EQ(k[5], "0");
    EXPECT_EQ(ReadFile(folder_ / "TROVlog.txt"), logBefore);
    EXPECT_FALSE(w->mQuietMode);

    // 200 patterns do not ask, 201 do; Cancel there clears quiet mode too.
    fs::remove(folder_ / "kept.dat");
    // Only the window's count is changed; the run still has six patterns. The limit lies between
    // 200, which runs at once, and 201, which asks first even in quiet mode.
    w->mNumPatterns = 200;
    w->mQuietMode = true;
    std::size_t messages = prompter_->messages().size();
    w->mnuRedoClustering_Click();
    EXPECT_EQ(prompter_->messages().size(), messages);
    EXPECT_TRUE(fs::exists(folder_ / "kept.dat"));
    // With the old copy gone, kept.dat exists afterwards only if the program ran again.
    fs::remove(folder_ / "kept.dat");
    w->mNumPatterns = 201;
    w->mQuietMode = true;
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuRedoClustering_Click();
    EXPECT_EQ(prompter_->messages().back(), "Are you sure you wish to re-run the clustering? This may take some time");
    EXPECT_FALSE(fs::exists(folder_ / "kept.dat"));
    EXPECT_FALSE(w->mQuietMode);
    // Back to the run's real size, so the next command does not stop at the question about large
    // sets.
    w->mNumPatterns = 6;

    // A program that ends leaving the control file: the message, the results untouched.
    WriteFile(programs_ / kPatternClusterProgram, "#!/bin/sh\nexit 2\n");
    const auto before = Snapshot(folder_);
    AnswerDialog(1);
    w->mnuRedoClustering_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, the cluster program did not complete the re-clustering.");
    EXPECT_NE(ReadFile(Root() / "errorlog.txt").find("did not complete the re-clustering"), std::string::npos);
    // The program ended without removing its control file, so its absence shows that the window
    // cleared it away.
    EXPECT_FALSE(fs::exists(folder_ / "clustering.dat"));
    // Only the result files are compared, not the whole snapshot. Using at() makes a file missing
    // from the snapshot fail the test instead of comparing with an empty text.
    for (const char* name : {"dendrogram.dat", "pie.dat", "labels.dat"})
        EXPECT_EQ(ReadFile(folder_ / name), before.at(name)) << name;
}

TEST_F(DendrogramCommandsTest, ANumericSetRunsTheFragmentProgramsTwelveLines) {
    StandIn(kFragmentClusterProgram);
    folder_ = Root() / "run1";
    fixture::RunFixture f = fixture::OneSetRun(folder_);
    // The kind has to be in the description before the window is built from it, which is why this
    // test does not use Open().
    f.description.sourceKind[0] = "NUMERIC";
    multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
    WriteFile(folder_ / "correlations.txt", "1\r\n");
    const ReclusterRequest r = w->ReclusterRequestOfShownSet();
    EXPECT_EQ(r.form, ControlForm::Fragment);
    EXPECT_EQ(r.program, kFragmentClusterProgram);
    AnswerDialog(5);
    w->mnuRedoClustering_Click();
    const auto k = Lines(ReadFile(folder_ / "kept.dat"));
    // Two lines fewer than the pattern form, but the method is on the second line in both.
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k[1], "5");
    EXPECT_EQ(Lines(ReadFile(folder_ / "where.dat"))[0], fs::canonical(folder_).string());
}

// ---------------------------------------------------------------- pages, data-set tabs, toggles

TEST_F(DendrogramCommandsTest, EachTabShowsItsPageAndSetsTheMenus) {
    multiDisplay2* w = Open();
    // An empty listing is what keeps the two cluster commands disabled on tab 3; the text set
    // further down is what enables them on tab 8.
    w->mGroupListing.clear();
    w->SelectViewTab(3);
    EXPECT_TRUE(w->Menu("mnuListMRPs")->isEnabled());
    EXPECT_FALSE(w->Menu("mnuListClusters")->isEnabled());
    EXPECT_FALSE(w->Menu("mnuExportClusters")->isEnabled());
    w->SelectViewTab(1);
    EXPECT_FALSE(w->Menu("mnuListMRPs")->isEnabled());
    EXPECT_FALSE(w->Menu("mnuRerunMRPs")->isEnabled());
    w->mGroupListing = "Group A (1):";
    w->SelectViewTab(8);
    EXPECT_TRUE(w->Menu("mnuListClusters")->isEnabled());
    EXPECT_TRUE(w->Menu("mnuExportClusters")->isEnabled());
    // Thumbnails: the strip only.
    w->SelectViewTab(5);
    // Asks whether the page would show if the window did, so the answer holds whether or not the
    // window itself is on screen.
    for (QFrame* page : w->Picture1) EXPECT_FALSE(page->isVisibleTo(w));
    EXPECT_TRUE(w->ImageThumbnailCP1->isVisibleTo(w));
    // One page per other tab.
    const int pageOfTab[] = {0, 1, 2, 3, -1, 4, 5, 6, 7, 8};
    // Tabs count from 1 and pages from 0. Tab 5 is left out since the thumbnails have no page,
    // which moves the later ones: tab 4 has page 3, but tab 6 has page 4.
    for (int tab : {1, 2, 3, 4, 6, 7, 8, 9, 10}) {
        w->SelectViewTab(tab);
        int visible = 0;
        for (std::size_t i = 0; i < w->Picture1.size(); ++i)
            if (w->Picture1[i]->isVisibleTo(w)) {
                ++visible;
                EXPECT_EQ(static_cast<int>(i), pageOfTab[tab - 1]) << tab;
            }
        EXPECT_EQ(visible, 1) << tab;
    }
    // The 6-D page fills its lists again.
    w->cmbSetting[1]->clear();
    w->SelectViewTab(6);
    EXPECT_GT(w->cmbSetting[1]->count(), 0);
    // The validation page opens on the view chosen last.
    w->SelectViewTab(7);
    w->cmbAdvanced->setCurrentIndex(2);
    w->SelectViewTab(1);
    w->SelectViewTab(7);
    EXPECT_EQ(w->cmbAdvanced->currentIndex(), 2);
    // The validation page hides the grid; its own tab shows it again.
    EXPECT_FALSE(w->grdResults->isVisibleTo(w));
    w->SelectViewTab(8);
    EXPECT_TRUE(w->grdResults->isVisibleTo(w));
    // The log is read, not typed into; the log and report take the keys.
    w->SelectViewTab(9);
    EXPECT_TRUE(w->AutoLogFile->isReadOnly());
    // The application's focus widget can be compared only while this window is the active one,
    // which an offscreen run does not promise.
    if (w->isActiveWindow()) EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->AutoLogFile));
    w->SelectViewTab(10);
    if (w->isActiveWindow()) EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->ReportPane));
    // Tabs 8 to 10 keep the views.
    w->mPieWindow = 0;
    w->SelectViewTab(1);
    // Taken after tab 1 has set up its view, so an equal value on tab 9 means the view was neither
    // closed nor built anew.
    const std::int32_t pies = w->mPieWindow;
    w->SelectViewTab(9);
    EXPECT_EQ(w->mPieWindow, pies);
}

TEST_F(DendrogramCommandsTest, TheSixDSwitchesEnableTheirLists) {
    multiDisplay2* w = Open();
    for (int i = 0; i < 3; ++i) {
        // Setting the box from code does not emit clicked, so the handler is called by hand. The
        // click() below emits it, which also tests the connection.
        w->Check1[static_cast<std::size_t>(i)]->setChecked(false);
        w->Check1_Click(i);
        EXPECT_FALSE(w->cmbSetting[static_cast<std::size_t>(i)]->isEnabled());
        w->Check1[static_cast<std::size_t>(i)]->click();
        EXPECT_TRUE(w->cmbSetting[static_cast<std::size_t>(i)]->isEnabled());
    }
}

TEST_F(DendrogramCommandsTest, ADataSetTabOpensItsOwnDatabaseOrKeepsTheShownOne) {
    const fixture::RunFixture f = fixture::TwoSetRun(Root() / "run2");
    multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
    ASSERT_EQ(w->TabStrip2->count(), 2);
    EXPECT_TRUE(w->mHaveReferenceDB);
    // Leaves pattern 3 as the sole selection, so the record shown after the switch must be 3. The
    // vector is indexed by the pattern's own number.
    std::fill(w->mPatternSelected.begin(), w->mPatternSelected.end(), 0);
    w->mPatternSelected[3] = 1;
    w->TabStrip2->setCurrentIndex(1);
    // Changing the index from code does not count as a click on the tab, so the handler is called
    // directly.
    w->TabStrip2_Click();
    EXPECT_EQ(w->mSampleDB->fileName(), f.description.sampleDatabase[1]);
    EXPECT_EQ(w->mCurrentRecord, 3);
    EXPECT_FALSE(w->mHaveReferenceDB);
    EXPECT_EQ(w->fileloc_data, f.description.dataLocation[1]);

    // Back to PXRD, then Other's database gone: PXRD's stays, with the message.
    w->TabStrip2->setCurrentIndex(0);
    w->TabStrip2_Click();
    EXPECT_EQ(w->mSampleDB->fileName(), f.description.sampleDatabase[0]);
    EXPECT_TRUE(w->mHaveReferenceDB);
    // Renamed while the first set's database is the open one, so the failure comes when the tab
    // tries to open the second.
    fs::rename(f.description.sampleDatabase[1], f.description.sampleDatabase[1] + ".away");
    w->TabStrip2->setCurrentIndex(1);
    w->TabStrip2_Click();
    EXPECT_EQ(prompter_->messages().back(), "Cannot open the pattern database " + f.description.sampleDatabase[1] + ".");
    EXPECT_EQ(w->mSampleDB->fileName(), f.description.sampleDatabase[0]);
    EXPECT_TRUE(w->mHaveReferenceDB);
    // The kept database must still be readable, not just keep its name.
    EXPECT_GT(w->mSampleDB->count(), 0);
}

TEST_F(DendrogramCommandsTest, ADataSetTabShowsTwoSelectedPatternsInTheWideView) {
    const fixture::RunFixture f = fixture::TwoSetRun(Root() / "run2");
    multiDisplay2* w = OpenRunResultsWindow(MakeResultsRun(f.description, true));
    ASSERT_EQ(w->TabStrip2->count(), 2);
    std::fill(w->mPatternSelected.begin(), w->mPatternSelected.end(), 0);
    // Two selected patterns call for the wide view; clearing one of them further down brings back
    // the narrow one.
    w->mPatternSelected[2] = 1;
    w->mPatternSelected[3] = 1;
    w->TabStrip2->setCurrentIndex(1);
    w->TabStrip2_Click();
    // Twips of the layout, drawn smaller while the window is below its smallest size.
    EXPECT_EQ(w->frmNewGraph->x(), LayoutPixels(*w, 120));
    // LayoutPixels cuts fractions off, so the width may fall one pixel short of the difference.
    EXPECT_GE(w->frmNewGraph->width(), (w->frmPatInfo->width() - LayoutPixels(*w, 300)) - 1);
    // Saves a picture of the main window to the path in this variable, for looking at the layout
    // by eye; when it is not set, nothing is resized or saved.
    if (const char* shot = std::getenv("TROV_TABS_SHOT")) {
        MDIMain::Instance().resize(1280, 960);
        if (QWidget* sub = w->parentWidget()) sub->showMaximized();
        QApplication::processEvents();
        MDIMain::Instance().grab().save(shot);
    }
    // One pattern: the view beside the information labels.
    w->mPatternSelected[2] = 0;
    w->TabStrip2->setCurrentIndex(0);
    w->TabStrip2_Click();
    EXPECT_GT(w->frmNewGraph->x(), LayoutPixels(*w, 4000));
}

TEST_F(DendrogramCommandsTest, TheDisplayToggles) {
    multiDisplay2* w = Open();
    // The well identities start cleared: the views show the files as the run wrote them.
    EXPECT_FALSE(w->mnuShowWellIdent->isChecked());
    // The toolbars rebuild the view shown.
    w->SelectViewTab(1);
    const std::size_t calls = w->StandInCalls.size();
    const bool toolbars = w->mnuShowGraphicsToolbars->isChecked();
    w->mnuShowGraphicsToolbars->trigger();
    // Triggering the action flips its tick, so toolbars shown before are hidden now, and the other
    // way round.
    EXPECT_EQ(w->mHideToolbars, toolbars ? 1 : 0);
    EXPECT_GT(w->StandInCalls.size(), calls);  // the first pattern drawn again with the page
    // The key and the offsets only keep their mark for the next view.
    const std::int32_t pies = w->mPieWindow;
    w->Menu("mnuShowPatternKey")->trigger();
    EXPECT_TRUE(w->mShowGraphKey);
    w->Menu("mnuOffsetY")->trigger();
    EXPECT_TRUE(w->Menu("mnuOffsetY")->isChecked());
    EXPECT_EQ(w->mPieWindow, pies);
    EXPECT_EQ(std::count(w->StandInCalls.begin(), w->StandInCalls.end(), "mnuShowPatternKey_Click"), 0);

    // The well switch: only existing sources replace the shown files.
    WriteFile(folder_ / "dendrogram.dat", "numbered\r\n");
    WriteFile(folder_ / "pie.dat", "pie numbered\r\n");
    WriteFile(folder_ / "dendrogram_wells.dat", "wells\r\n");
    WriteFile(folder_ / "pie_wells.dat", "pie wells\r\n");
    // Without the index copies, clearing the switch has no source to copy back, and the well files
    // must stay in place.
    fs::remove(folder_ / "dendrogram_index.dat");
    fs::remove(folder_ / "pie_index.dat");
    // Triggering a disabled action does nothing, so it is enabled first. Clearing the tick makes
    // the next trigger the one that sets it.
    w->mnuShowWellIdent->setEnabled(true);
    w->mnuShowWellIdent->setChecked(false);
    w->mnuShowWellIdent->trigger();  // now ticked
    EXPECT_EQ(ReadFile(folder_ / "dendrogram.dat"), "wells\r\n");
    EXPECT_EQ(ReadFile(folder_ / "pie.dat"), "pie wells\r\n");
    w->mnuShowWellIdent->trigger();  // cleared: no index copies, the files stay
    EXPECT_EQ(ReadFile(folder_ / "dendrogram.dat"), "wells\r\n");
    EXPECT_EQ(ReadFile(folder_ / "pie.dat"), "pie wells\r\n");
}
