// The database results window's commands offscreen, on the numeric-table run: the re-run on
// the selection, the cut level, re-clustering over stand-in and real cluster programs, the
// plot of two variables, the menus, the clipboard, saving and printing the log, the undo of
// dendrogram changes, the identity swap, the further view, the MRP listing and the guides.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>

#include "app/core/cluster_program.h"
#include "app/core/helpers.h"
#include "app/options/frm_cluster_opts.h"
#include "app/results/tests/user_clicks.h"
#include "app/results/core/recluster.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/fragment_prep/fragment_run_preparation.h"
#include "app/results/m_display_pane.h"
#include "app/results/tests/db_commands_fixture.h"
#include "app/results/tests/dendrogram_joins.h"
#include "app/runs/auto_run.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/tests/shell_test_support.h"
#include "platform/qt/rtf/rtf.h"
#include "app/runs/tests/recording_stages.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- re-run on the selection

// Three picks are refused before anything is asked or written (before, the re-run's question and
// folder came first).
TEST_F(DbCommandsTest, ThreePicksAreRefusedBeforeTheQuestionAndRestartNothing) {
    dbDisplay2& w = Open();
    Select(w, {1, 2, 3});
    // The list of started runs is shared by the tests, so it is emptied for the check below to see
    // this command's starts alone.
    StartedAutoRuns().clear();
    w.mnuRerunSelection_Click();
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages().back(), "Sorry, at least 4 samples must be selected to re-run the analysis.");
    EXPECT_FALSE(fs::exists(run_ / "SelectedSamples.dat"));
    EXPECT_TRUE(StartedAutoRuns().empty());
    // The refusal must also leave the window loaded, with the user's selection still there to be
    // extended.
    EXPECT_EQ(LoadedDbDisplay2(), &w);
    EXPECT_FALSE(fs::exists(run_ / "Rerun_SelectedSamples"));
}

// The automatic run's numeric preparation, as the program runs it.
class PreparingStages : public RecordingAutoRunStages {
public:
    // Records the two paths and then does the real preparation, returning its result, so the test
    // can read the matrix that the restarted run would cluster.
    std::int16_t prepareFragmentRun(AutoRun&, const std::string& dataFile, const std::string& outputFolder) override {
        prepared.push_back({dataFile, outputFolder});
        return PrepareFragmentRun(dataFile, outputFolder, false);
    }
    std::vector<std::pair<std::string, std::string>> prepared;
};

// Follows one re-run from the Yes to the prepared matrix: the selection file in the old run
// folder, the search files carried over to the new folder, the log entry, the start request, and
// last the rows that the preparation wrote.
TEST_F(DbCommandsTest, FivePicksRestartTheAutomaticRunOnExactlyThoseRows) {
    WriteFile(run_ / "search.fgd", "fgd");
    WriteFile(run_ / "search_selected.cor", "cor");
    dbDisplay2& w = Open();
    // QPointer turns null when the window is deleted, so the check after the command does not
    // touch a dead object.
    QPointer<dbDisplay2> caller = &w;
    Select(w, {2, 4, 6, 8, 10});
    MDIMain::Instance().show();
    auto stages = std::make_shared<PreparingStages>();
    // The stages have to be in place before the command, because the restart calls
    // prepareFragmentRun while the command is being handled.
    SetAutoRunStages(stages);
    StartedAutoRuns().clear();
    prompter_->QueueMessage(MsgAnswer::Yes);
    w.mnuRerunSelection_Click();

    const std::string rerun = run_.string() + "/Rerun_SelectedSamples";
    const auto lines = Lines(ReadFile(run_ / "SelectedSamples.dat"));
    ASSERT_EQ(lines.size(), 7u);
    // Compared by its beginning alone, so whatever follows the folder name, such as a closing
    // slash, does not matter.
    EXPECT_EQ(runOutputFolder().substr(0, rerun.size()), rerun);
    EXPECT_EQ(runReferenceLocation(), "<None>");
    EXPECT_EQ(ReadFile(fs::path(rerun) / "search.fgd"), "fgd");
    EXPECT_EQ(ReadFile(fs::path(rerun) / "search_selected.cor"), "cor");
    // The two search files keep their own names in the new folder; no .fgd file may appear under
    // the "_selected" name.
    EXPECT_FALSE(fs::exists(fs::path(rerun) / "search_selected.fgd"));
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt").find("Re-running analysis using only fragments currently selected.\r\nOutput saved in " + rerun),
              std::string::npos);
    ASSERT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(StartedAutoRuns()[0].dataType, "NUMERIC");
    EXPECT_TRUE(StartedAutoRuns()[0].rerun);
    // Either outcome will do: the window is already deleted, or it is unloaded and still waiting
    // for deletion. The order matters, as IsUnloaded is asked just for a pointer that is not null.
    EXPECT_TRUE(caller.isNull() || IsUnloaded(caller));
    // The restarted run prepared a matrix of exactly those rows.
    ASSERT_EQ(stages->prepared.size(), 1u);
    EXPECT_EQ(stages->prepared[0].first, (run_ / "SelectedSamples.dat").string());
    std::vector<std::string> labels;
    // A data row is known by its leading S, and its label runs to the first blank, tab or comma.
    // The order of the labels is compared too, so the rows must follow the order of the run.
    for (const std::string& line : Lines(ReadFile(fs::path(rerun) / "generate_matrix.dat")))
        if (!line.empty() && line[0] == 'S') labels.push_back(line.substr(0, line.find_first_of(" \t,")));
    EXPECT_EQ(labels, (std::vector<std::string>{"S2", "S4", "S6", "S8", "S10"}));
}

// One window goes through four ways of stopping the re-run, so each stop must leave the window and
// its selection fit for the next try. None may write the selection file or start a run.
TEST_F(DbCommandsTest, TheRerunsStops) {
    dbDisplay2& w = Open();
    Select(w, {1, 2, 3, 4, 5});
    const fs::path other = Root() / "other";
    WriteFile(other / "TROVlog.txt", "old run");
    // The answers are queued in the order in which the command asks. An empty message means that
    // nothing is said beyond the first question.
    struct Stop {
        std::string name;
        std::function<void()> answer;
        std::string message;
    };
    const Stop stops[] = {
        {"cancel", [&] { prompter_->QueueMessage(MsgAnswer::Cancel); }, ""},
        {"folder cancel", [&] {
             // No to the first question leads to the folder dialog, and a null folder is that
             // dialog cancelled.
             prompter_->QueueMessage(MsgAnswer::No);
             prompter_->QueueFolder(std::nullopt);
         }, ""},
        {"current folder", [&] {
             prompter_->QueueMessage(MsgAnswer::No);
             // "Variables/.." is the run folder spelled another way. The refusal must come from
             // comparing the places, since the texts of the two paths differ.
             prompter_->QueueFolder((run_ / "Variables" / "..").string());
         }, "Sorry, the current output folder cannot be selected.\nPlease select a different location."},
        {"existing log, No", [&] {
             prompter_->QueueMessage(MsgAnswer::No);
             prompter_->QueueFolder(other.string());
             // The second No answers the warning about the existing log; the log's text is checked
             // after the loop to show that nothing was deleted.
             prompter_->QueueMessage(MsgAnswer::No);
         }, "Warning: The selected output folder already contains some dTROV output files.\nThese will be deleted if you continue.\nTo prevent this, select No and choose another output location."},
    };
    StartedAutoRuns().clear();
    for (const Stop& s : stops) {
        s.answer();
        // Counted after the answers are queued and before the command, so that the difference is
        // what the command itself said.
        const std::size_t before = prompter_->messages().size();
        w.mnuRerunSelection_Click();
        EXPECT_FALSE(fs::exists(run_ / "SelectedSamples.dat")) << s.name;
        if (!s.message.empty()) {
            EXPECT_EQ(prompter_->messages().back(), s.message) << s.name;
        } else {
            EXPECT_EQ(prompter_->messages().size(), before + 1) << s.name;
        }
        // An answer left in the queue would mean that a question was not asked, and it would then
        // answer the wrong question in the next case.
        EXPECT_EQ(prompter_->pending(), 0u) << s.name;
    }
    EXPECT_TRUE(StartedAutoRuns().empty());
    EXPECT_EQ(ReadFile(other / "TROVlog.txt"), "old run");
    // Variables: refused at once.
    w.TabStrip2->setCurrentIndex(1);
    // Five samples are still selected here, so the refusal comes from the view and not from the
    // size of the selection.
    w.mnuRerunSelection_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, that option is not available in Variables view.");
    EXPECT_EQ(LoadedDbDisplay2(), &w);
}

// A run on a correlation matrix has no data rows to take a selection's from: the command says so
// before it asks anything, and nothing is written or started.
TEST_F(DbCommandsTest, ACorrelationMatrixRunSaysWhyItIsNotReRunOnASelection) {
    fs::remove(run_ / "generate_matrix.dat");
    dbDisplay2& w = Open();
    Select(w, {1, 2, 3, 4, 5});
    StartedAutoRuns().clear();
    w.Menu("mnuRerunSelection")->trigger();
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, a run on a correlation matrix cannot be re-run on selected samples: the "
                                       "re-run clusters the selected samples' rows of raw data (generate_matrix.dat), "
                                       "and this run has only their correlations."});
    // The prompter records every kind of prompt in this list. One entry is the notice itself, so
    // neither a question nor a folder dialog came with it.
    EXPECT_EQ(prompter_->asked().size(), 1u);
    EXPECT_FALSE(fs::exists(run_ / "SelectedSamples.dat"));
    EXPECT_FALSE(fs::exists(run_ / "Rerun_SelectedSamples"));
    EXPECT_TRUE(StartedAutoRuns().empty());
    EXPECT_EQ(LoadedDbDisplay2(), &w);
}

// ---------------------------------------------------------------- cut level

TEST_F(DbCommandsTest, TheCutLevelBox) {
    // The cut box works in the dendrogram view alone. Tab 5 is therefore tried first and refused,
    // and the typed values then run on tab 2 with a tree showing.
    dbDisplay2& w = Open();
    w.SelectViewTab(5);
    w.mnuSetCutLevel_Click();
    EXPECT_EQ(prompter_->messages().back(), "Please switch to the Dendrogram view to use this option.");
    w.SelectViewTab(2);
    ASSERT_NE(w.hwnd_tree, 0);
    // Each case names two separate effects: whether the tree view is made anew, and whether a
    // message refuses the value. Text that is no number and Cancel have neither.
    struct Case {
        std::optional<std::string> typed;
        bool redrawn;
        bool refused;
    };
    // The upper limit has some slack: 1.05 is still taken, while 1.1 is refused. At the lower end
    // 0 itself is refused.
    const Case cases[] = {{"1", true, false},   {"1.05", true, false}, {"0", false, true},
                          {"1.1", false, true}, {"text", false, false}, {std::nullopt, false, false}};
    for (const Case& c : cases) {
        if (c.typed) prompter_->QueueInput(*c.typed);
        else prompter_->QueueInput(std::nullopt);
        const std::int32_t before = w.hwnd_tree;
        const std::size_t messages = prompter_->messages().size();
        const std::size_t asking = prompter_->asked().size();
        w.mnuSetCutLevel_Click();
        ASSERT_GT(prompter_->asked().size(), asking);
        // Taken by position and not with back(), because a refused value adds its message to the
        // same list after the input box.
        const auto& asked = prompter_->asked()[asking];
        EXPECT_EQ(asked.kind, ScriptedPrompter::Kind::Input);
        EXPECT_EQ(asked.title, "dTROV");
        EXPECT_EQ(asked.text, "Please enter a numeric value for the cut level between 0 and 1:");
        // A redraw shows as a changed handle, since the tree view is replaced and not updated in
        // place. For refused or cancelled input the handle must stay the same.
        EXPECT_EQ(w.hwnd_tree != before, c.redrawn) << c.typed.value_or("<Cancel>");
        EXPECT_NE(w.hwnd_tree, 0);
        EXPECT_EQ(prompter_->messages().size(), messages + (c.refused ? 1 : 0)) << c.typed.value_or("<Cancel>");
        if (c.refused) {
            EXPECT_EQ(prompter_->messages().back(), "Please enter a numeric value between 0 and 1.");
        }
    }
}

// ---------------------------------------------------------------- re-clustering

TEST_F(DbCommandsTest, CompleteLinkIsWrittenLoggedAndKept) {
    StandIn();
    dbDisplay2& w = Open();
    int shown = 0;
    AnswerDialog(2, false, &shown);
    w.mnuRedoClustering_Click();
    EXPECT_EQ(shown, 1);
    const auto k = Kept(run_);
    // The control file has twelve lines. The first is the run folder with a closing slash, the
    // second the method number, and the sixth is 1 after the dialog but 0 in a quiet run, as the
    // next test shows.
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k[0], run_.string() + "/");
    EXPECT_EQ(k[1], "2");
    EXPECT_EQ(k[5], "1");
    // The window remembers the method by its number from 1, the same number that went into the
    // control file.
    EXPECT_EQ(w.mClusterMethod, 2);
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt").find("Re-running clustering using method #2\r\nStarting clustering at "),
              std::string::npos);
    EXPECT_FALSE(w.mQuietMode);
}

// Three re-clusterings in one window: a quiet one that takes its method from the preferences, one
// with the best method from the dialog, and one in the Variables view. The kept control file is
// read after each, since the next run overwrites it.
TEST_F(DbCommandsTest, QuietBestMethodCountsAndTheVariablesFolder) {
    StandIn();
    dbDisplay2& w = Open();
    int shown = 0;
    AnswerDialog(2, false, &shown);
    // Quiet, as the silhouette view asks when "update.dat" is there.
    WriteFile(run_ / "update.dat", "1    1\n");
    // In quiet mode no dialog is shown, so the method has to come from here; 4 differs from the 2
    // that the prepared dialog answer would give.
    Prefs().ClusterType = 4;
    MultiRun().lastClusterCount = 0;
    const std::string logBefore = ReadFile(run_ / "TROVlog.txt");
    // The flag holds for a single command. The command clears it, as checked below, and the next
    // call shows the dialog again.
    w.mQuietMode = true;
    w.mnuRedoClustering_Click();
    // The dialog's answer was ready and would have been counted, so 0 shows that the dialog was
    // not opened.
    EXPECT_EQ(shown, 0);
    auto k = Kept(run_);
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k[1], "4");
    EXPECT_EQ(k[2], "0");
    EXPECT_EQ(k[3], "0");
    EXPECT_EQ(k[5], "0");
    EXPECT_EQ(k[6], "1");
    EXPECT_EQ(ReadFile(run_ / "TROVlog.txt").find("Re-running clustering"), std::string::npos);
    EXPECT_FALSE(w.mQuietMode);

    // The best method: -1 written, the window's method kept.
    Prefs().ClusterType = -1;
    // A value set beforehand, so that it can be seen to survive: the best method is written to the
    // file as -1 but must not replace the window's own method.
    w.mClusterMethod = 3;
    AnswerDialog(0, true, &shown);
    w.mnuRedoClustering_Click();
    EXPECT_EQ(Kept(run_)[1], "-1");
    EXPECT_EQ(w.mClusterMethod, 3);

    // In Variables everything stays in its folder.
    w.TabStrip2->setCurrentIndex(1);
    // Changing the tab moves the window's folder, and the control file, the log and the program's
    // working folder follow it.
    ASSERT_EQ(w.fileloc_trov, run_.string() + "/Variables/");
    AnswerDialog(1);
    w.mnuRedoClustering_Click();
    // The script copies with relative names, so finding kept.dat here also shows that the program
    // was run in the Variables folder.
    k = Kept(run_ / "Variables");
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k[0], w.fileloc_trov);
    EXPECT_NE(ReadFile(run_ / "Variables" / "TROVlog.txt").find("Re-running clustering using method #1"), std::string::npos);
}

// Three ways in which a re-clustering ends without a new tree: the user cancels, the similarity
// matrix is absent, or the program fails. Cancel and the absent matrix must stop it before the
// program starts, which a missing kept.dat shows.
TEST_F(DbCommandsTest, ReclusteringsStops) {
    StandIn();
    dbDisplay2& w = Open();
    AnswerDialog(2);
    // More than 200 objects ask; Cancel changes no file.
    w.mNumObjects = 201;
    prompter_->QueueMessage(MsgAnswer::Cancel);
    // Quiet mode does not suppress the question about a large run, and Cancel must still clear the
    // flag.
    w.mQuietMode = true;
    w.mnuRedoClustering_Click();
    EXPECT_EQ(prompter_->messages().back(), "Are you sure you wish to re-run the clustering? This may take some time");
    EXPECT_FALSE(fs::exists(run_ / "kept.dat"));
    EXPECT_FALSE(w.mQuietMode);
    // Back to the run's real number of objects, or the size question would come up again in the
    // steps below.
    w.mNumObjects = 16;
    // No similarity matrix.
    fs::rename(run_ / "correlations.txt", run_ / "correlations.away");
    w.mnuRedoClustering_Click();
    // The first 60 characters are compared; the rest of the message is left open.
    EXPECT_EQ(prompter_->messages().back().substr(0, 60),
              std::string("Sorry, unable to complete request as the file correlations.txt is not in the current").substr(0, 60));
    EXPECT_FALSE(fs::exists(run_ / "kept.dat"));
    fs::rename(run_ / "correlations.away", run_ / "correlations.txt");
    // A program that ends leaving the control file; the dendrogram shown before is shown again.
    const fs::path file = programs_ / kFragmentClusterProgram;
    // This script ends without removing clustering.dat. The window takes the leftover control file
    // as the sign that the work was not done, and has to remove it itself.
    WriteFile(file, "#!/bin/sh\nexit 2\n");
    w.SelectViewTab(2);
    ASSERT_NE(w.hwnd_tree, 0);
    // Read before the command, to compare with the file afterwards: a failed program must leave
    // the old tree byte for byte.
    const std::string tree = ReadFile(run_ / "dendrogram.dat");
    const auto start = std::chrono::steady_clock::now();
    w.mnuRedoClustering_Click();
    // Only a hang guard: a wait that never gives up is the fault.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0);
    EXPECT_FALSE(fs::exists(run_ / "clustering.dat"));
    EXPECT_EQ(prompter_->messages().back(), "Sorry, the cluster program did not complete the re-clustering.");
    EXPECT_EQ(ReadFile(run_ / "dendrogram.dat"), tree);
    EXPECT_NE(w.hwnd_tree, 0);
}

// The real program goes from one tree to another and back. The test holds the first tree's text
// and follows it into dendrogram_original.dat, then through the undo back into dendrogram.dat.
TEST_F(DbCommandsTest, TheRealProgramsNewTreeIsShownAndTheOriginalComesBack) {
    RealProgram();
    SetClusterWaitTimes(0.2f, 1.0f);
    dbDisplay2& w = Open();
    w.SelectViewTab(2);
    // The hand-over kept no original: the re-clustering keeps the shown tree as one.
    ASSERT_FALSE(fs::exists(run_ / "dendrogram_original.dat"));
    const std::string first = ReadFile(run_ / "dendrogram.dat");
    ASSERT_FALSE(first.empty());
    const std::string shownBefore = first;
    // Any value but 0 would do here; it lets the later check see that the re-clustering reset the
    // hint.
    CurrentClusterRunValues().clusterViewHint = 2;
    AnswerDialog(1);  // single link
    w.mnuRedoClustering_Click();
    // The result is read from the files that the program left, independently of the window, and
    // then compared with the count that the window recorded.
    const auto result = ReadClusteringResultFile(run_, "NUMERIC");
    ASSERT_TRUE(result);
    EXPECT_EQ(MultiRun().lastClusterCount, result->clusters);
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 0);
    EXPECT_NE(ReadFile(run_ / "dendrogram.dat"), shownBefore);
    EXPECT_NE(w.hwnd_tree, 0);
    EXPECT_EQ(ReadFile(run_ / "dendrogram_original.dat"), first);
    // Undo to the original: the run's first tree.
    prompter_->QueueMessage(MsgAnswer::Yes);  // Original
    w.mnuUndoUserChanges_Click();
    // The undo leaves a file of this name with something in it.
    EXPECT_EQ(ReadFile(run_ / "dendrogram_disused.dat").empty(), false);
    const std::string log = ReadFile(run_ / "TROVlog.txt");
    EXPECT_NE(log.find("Reverting to original dendrogram state."), std::string::npos);
    // The take-over files the reverted tree again; the tree shown is the run's first one.
    EXPECT_EQ(ReadFile(run_ / "dendrogram_original.dat"), first);
    // Compared word by word, because the tree has been taken over anew and its spacing or line
    // ends may differ from the first file.
    EXPECT_EQ(Words(ReadFile(run_ / "dendrogram.dat")), Words(first));
    EXPECT_NE(w.hwnd_tree, 0);
}

// The cut set on the dendrogram, then another linkage method: the view's question whether to
// save its changes comes before the program writes the new tree, and a Yes keeps the cut with
// the old tree; the new tree is the one shown and kept.
TEST_F(DbCommandsTest, ACutSavedBeforeAnotherMethodNeverReplacesTheNewTree) {
    RealProgram();
    SetClusterWaitTimes(0.2f, 1.0f);
    // The single-link tree of the same run, made by the program on a copy.
    const fs::path reference = Root() / "reference";
    ASSERT_TRUE(CopyNumericRun(reference));
    // The expected joins come from the same program with method 1 on the 16 objects of an
    // untouched copy, so the test needs no tree written into it.
    const std::vector<std::string> singleLink =
        JoinsOfMethod(reference, 1, 16, ControlForm::Fragment, kFragmentClusterProgram);
    const std::string first = ReadFile(run_ / "dendrogram.dat");
    ASSERT_FALSE(singleLink.empty());
    // The check on the final tree means something just when the two methods give different trees;
    // with equal ones a restored old tree would pass unnoticed.
    ASSERT_NE(DendrogramJoins(first), singleLink);

    dbDisplay2& w = Open();
    ASSERT_TRUE(ClickTab(*w.TabStrip1, "Dendrogram"));
    ASSERT_NE(w.hwnd_tree, 0);
    // Changing the cut gives the view something unsaved, which is what makes the re-clustering ask
    // whether to save.
    prompter_->QueueInput("0.75");
    w.Menu("mnuSetCutLevel")->trigger();
    // Counted after the cut command, so that the comparison below holds the messages of the
    // re-clustering alone.
    const std::size_t before = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::Yes);  // "Save changes to dendrogram?"
    AnswerDialog(1);                          // single link
    w.Menu("mnuRedoClustering")->trigger();
    const std::vector<std::string> messages = prompter_->messages();
    const std::vector<std::string> said(messages.begin() + static_cast<long>(before), messages.end());
    // The whole list is compared, so a second question or a message of failure would show up as
    // well.
    EXPECT_EQ(said, (std::vector<std::string>{"Save changes to dendrogram?"}));
    EXPECT_EQ(DendrogramJoins(ReadFile(run_ / "dendrogram.dat")), singleLink);
    EXPECT_NE(w.hwnd_tree, 0);
    // The run's own tree is the original; the cut the user saved was filed before the new tree.
    EXPECT_EQ(DendrogramJoins(ReadFile(run_ / "dendrogram_original.dat")), DendrogramJoins(first));
    // No changed tree may be left waiting, since a later step could take it for the current one
    // and put the old tree back.
    EXPECT_FALSE(fs::exists(run_ / "tree_mod.dat"));
}

TEST_F(DbCommandsTest, AReclusteringRecordsTheNewTreesGroups) {
    // The program leaves a number-labelled tree: 1-3 and 4-16 below the cut.
    std::string tree = "0.5 0.6 0.7\\r\\n16\\r\\n";
    // The doubled backslashes reach the shell as \r and \n, and printf there turns them into line
    // ends.
    for (int k = 1; k <= 16; ++k) tree += " " + std::to_string(k) + " \\r\\n";
    tree += "1 2 0.1\\r\\n1 3 0.2\\r\\n";
    for (int k = 5; k <= 16; ++k) tree += "4 " + std::to_string(k) + " 0.1\\r\\n";
    // Fifteen joins link the 16 objects: two make 1-3 by 0.2, twelve make 4-16 at 0.1, and this
    // one links the two groups at 0.8. The three numbers on the first line, 0.5 to 0.7, lie
    // between 0.2 and 0.8, so each of them cuts the tree into two groups.
    tree += "1 4 0.8\\r\\n";
    StandIn("printf '" + tree + "' > dendrogram.dat\n");
    dbDisplay2& w = Open();
    // A listing of the run's own tree, as the dendrogram view left it.
    w.SelectViewTab(2);
    ASSERT_NE(w.hwnd_tree, 0);
    // Fills mClusterListText with the first tree's groups, the stale text that must not turn up
    // again in the log.
    w.ListClusterGroups(true, false, true, false);
    const std::string listedBefore = w.mClusterListText;
    ASSERT_FALSE(listedBefore.empty());
    // Away from the dendrogram, so that the groups must be recorded without that view being open
    // to list them.
    w.SelectViewTab(1);
    // With the old file gone, the one read below can come from the re-clustering alone.
    fs::remove(run_ / "update.dat");
    const std::string logBefore = ReadFile(run_ / "TROVlog.txt");
    AnswerDialog(2);
    w.mnuRedoClustering_Click();

    // The new tree's groups at its own cut, not those of the last listing.
    std::vector<std::string> expected;
    // One line for each object, its number, four blanks and its group: "3    1" for the last of
    // the first group, "4    2" for the first of the second.
    for (int k = 1; k <= 16; ++k) expected.push_back(std::to_string(k) + "    " + (k <= 3 ? "1" : "2"));
    EXPECT_EQ(Lines(ReadFile(run_ / "update.dat")), expected);
    EXPECT_EQ(w.mNumberOfClusters, 2);
    // The log lists the same groups.
    const std::string log = ReadFile(run_ / "TROVlog.txt").substr(logBefore.size());
    std::string loggedBefore;  // as the log holds it: every line ended in CR LF
    for (const std::string& line : Lines(listedBefore)) loggedBefore += line + "\r\n";
    EXPECT_EQ(log.find(loggedBefore), std::string::npos) << log;
    const std::size_t second = log.find("Group B (13):\r\n");
    ASSERT_NE(second, std::string::npos) << log;
    // The first "Sample #" after the heading of group B must be the one for number 4, so the group
    // starts with the right member and not just with the right size.
    EXPECT_EQ(log.find("Sample #     4:", second), log.find("Sample #", second)) << log;
    EXPECT_NE(log.find("Group A (3):\r\n"), std::string::npos) << log;
}

// ---------------------------------------------------------------- the linear plot

TEST_F(LinearPlotTest, ThePlotOfThreeAgainstSeven) {
    StandIn();
    dbDisplay2& w = Open();
    w.TabStrip2->setCurrentIndex(1);
    const fs::path variables = run_ / "Variables";
    WritePlotInputs(variables);
    // Three lines of an earlier request. The twelve lines counted below show that the file is
    // written anew and not added to.
    WriteFile(variables / "clustering.dat", "left\nover\nlines\n");
    // With a comma as the system's decimal sign the coloured file must still hold points, as in
    // "0.10000".
    SetSystemDecimalSeparator(",");
    w.ShowLinearPlot(3, 7);
    // Put back straight away, because the setting is global and TearDown does not restore it.
    SetSystemDecimalSeparator(".");
    const auto k = Kept(variables);
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k[0], w.fileloc_trov);
    // The eighth and ninth lines carry the two variables in the order of the call, and the second
    // line, which holds the method in a re-clustering, is 0.
    EXPECT_EQ(k[7], "3");
    EXPECT_EQ(k[8], "7");
    EXPECT_EQ(k[1], "0");
    const auto coloured = Lines(ReadFile(variables / "linear_plot_coloured.dat"));
    // Five heading lines and sixteen points make 21, so the first point is at index 5 and the last
    // at index 20.
    ASSERT_EQ(coloured.size(), 21u);
    EXPECT_EQ(coloured[5], "0.10000\t0.20000\t2\tS1");
    // For k = 16 the values are 0.1 * 16 and 0.2 * 16, and the group is 1 + 16 % 3 = 2, the same
    // as for S1.
    EXPECT_EQ(coloured[20], "1.60000\t3.20000\t2\tS16");
    const auto panes = LoadedForms("mDisplayPane");
    ASSERT_EQ(panes.size(), 1u);
    auto* pane = qobject_cast<mDisplayPane*>(panes[0]);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->viewKind(), 11);
    // The title is read after the waiting events have been handled.
    QApplication::processEvents();
    EXPECT_EQ(pane->windowTitle().toStdString(), "Plot for 3, 7 (Colours taken from current data dendrogram)");
    EXPECT_EQ(OpenDetachedViews(), 1);
    EXPECT_FALSE(w.mLinearPlotBusy);
}

// The limit is tested by setting the count of open views by hand, without opening real ones: at
// five the plot is refused, at four it is still made.
TEST_F(LinearPlotTest, TooManyWindowsAndNoLabelsFile) {
    StandIn();
    dbDisplay2& w = Open();
    w.TabStrip2->setCurrentIndex(1);
    const fs::path variables = run_ / "Variables";
    WritePlotInputs(variables);
    OpenDetachedViews() = 5;
    w.ShowLinearPlot(2, 4);
    EXPECT_EQ(prompter_->messages().back(), "Sorry, too many windows already open.");
    // No kept control file means that the refusal came before the cluster program was started.
    EXPECT_FALSE(fs::exists(variables / "kept.dat"));
    EXPECT_TRUE(LoadedForms("mDisplayPane").empty());
    // The busy flag must be released on the refusal too; the next call in this test depends on
    // getting through.
    EXPECT_FALSE(w.mLinearPlotBusy);
    // Four open: this one may be the fifth. Without "labels_old.dat" the colours fail and the
    // pane is still made.
    OpenDetachedViews() = 4;
    fs::remove(variables / "labels_old.dat");
    w.ShowLinearPlot(2, 4);
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, a problem occurred when trying to apply the dendrogram colours to the 3D plots.");
    // The message about the colours is a warning, and the plot appears all the same.
    EXPECT_EQ(LoadedForms("mDisplayPane").size(), 1u);
}

// ---------------------------------------------------------------- menus

TEST_F(DbCommandsTest, TheMenus) {
    dbDisplay2& w = Open();
    // The enabled column holds the state right after opening, on the first tab, before any menu
    // has been opened. An empty shortcut means that the item must have none.
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool enabled;
    };
    const Item items[] = {
        {"mnuClose", "Close Window", "Ctrl+W", true},
        {"mnuPrint", "Print...", "", false},
        {"mnuExit", "Quit", "Ctrl+Q", false},
        {"mnuUndo", "Undo", "Ctrl+Z", false},
        {"mnuCut", "Cut", "Ctrl+X", false},
        {"mnuCopy", "Copy", "Ctrl+C", true},
        {"mnuPaste", "Paste", "", true},
        {"mnuClear", "Clear", "", false},
        {"mnuOptions", "Options...", "", true},
        {"mnuViewSelectedFragments", "Show Selected Fragments in 3D Viewer...", "F1", false},
        {"mnuShowFragment", "Show Fragment Variables in 2D Viewer...", "F2", true},
        // No structure viewer is installed here, so the lookup at load leaves it off.
        {"mnuViewDatabase", "Show Selected Hits in Database Viewer...", "F3", false},
        {"mnuViewPDB", "View PDB files overlapped...", "F7", true},
        {"mnuPDBinfo", "View Info on PDB files...", "F8", true},
        {"mnuListClusters", "List Cluster Members...", "", false},
        {"mnuListMRPs", "List Most Representative Members...", "", false},
        {"mnuUndoUserChanges", "Undo Saved Dendrogram Modifications...", "", true},
        {"mnuRedoClustering", "Change Cluster Method...", "", true},
        {"mnuSetCutLevel", "Set Cut-Level To...", "", false},
        {"mnuRerunSelection", "Re-Run Analysis On Selected Samples...", "", true},
        {"mnuUseDendroColours", "Show Dendrogram Colours on 3D plots", "", true},
        {"mnuShowWellIdent", "Show Fragment Identity If Available", "", true},
        {"mnuShowGraphicsToolbars", "Show Graphics Toolbars", "", true},
        {"mnuNewWindow", "Show Current Display in New Window", "", true},
        {"mnuWindowItems(0)", "Window List", "", false},
        {"mnuViewErrorLog", "View Error Log", "", true},
        {"mnuQuickStart(0)", "Nomenclature in dTROV", "", true},
        {"mnuQuickStart(6)", "Preparing Graphics for Publication", "", true},
        {"mnuHelpManual", "View Program Manual", "", true},
        {"mnuTutorial", "View Tutorial", "", true},
        {"mnuAbout", "About dTROV", "", true},
        {"mnuCopyLogfile", "Copy", "", true},
        {"mnuCutDis", "Cut", "", false},
        {"mnuPasteDis", "Paste", "", false},
        {"mnuSaveLogfile", "Save As...", "", true},
        {"mnuPrintLogfile", "Print...", "", true},
    };
    for (const Item& i : items) {
        QAction* a = w.Menu(i.name);
        // Stops the test at a name that is not found, since the checks below use the pointer.
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption) << i.name;
        EXPECT_EQ(a->shortcut().toString().toStdString(), i.shortcut) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
    }
    // The first tab shows the pies: the tree's items are off.
    EXPECT_EQ(w.SelectedViewTab(), 1);
    // Both switches start ticked, so a first click on either turns it off, as the test of the
    // identity swap relies on.
    EXPECT_TRUE(w.Menu("mnuUseDendroColours")->isChecked());
    EXPECT_TRUE(w.Menu("mnuShowWellIdent")->isChecked());
    std::vector<std::string> titles;
    for (QAction* m : w.menuBar->actions()) titles.push_back(m->text().toStdString());
    // The ampersand is part of the text and marks the letter that opens the menu from the
    // keyboard.
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Tools", "&Display", "&Window", "&Help"}));
    for (const char* hidden : {"mnuExportClusters", "mnuRerunMRPs", "mnuPrintAllLogfile", "mnuShowDiffPlot"})
        EXPECT_FALSE(w.Menu(hidden)->isVisible()) << hidden;
    // The Window menu lists the main window's child windows when it opens.
    QMenu* windows = w.menuBar->findChild<QMenu*>("mnuWindow");
    ASSERT_NE(windows, nullptr);
    // Raises the signal directly, so the menu fills its list without popping up and waiting for
    // the user.
    QMetaObject::invokeMethod(windows, "aboutToShow");
    int children = 0;
    for (QAction* a : windows->actions()) children += a->objectName() == "childWindow";
    // A lower limit and not an exact count, as other child windows may be open besides this one.
    EXPECT_GE(children, 1);
    // The Tools menu: the database viewer only for Data.
    w.mnuTools_Click();
    // The table above has this item off after loading. Opening the Tools menu works out its state
    // anew, which is why mnuTools_Click is called again after the change of tab.
    EXPECT_TRUE(w.Menu("mnuViewDatabase")->isEnabled());
    w.TabStrip2->setCurrentIndex(1);
    w.mnuTools_Click();
    EXPECT_FALSE(w.Menu("mnuViewDatabase")->isEnabled());
}

// The Edit menu and the pop-up are shared by the grid and the log pane, so their items depend on
// which has the focus or was clicked. The grid is tried first, then the log.
TEST_F(DbCommandsTest, TheGridsCopyAndItsPopUp) {
    dbDisplay2& w = Open();
    w.SelectViewTab(5);
    w.grdResults->setFocus();
    w.mnuEdit_Click();
    EXPECT_FALSE(w.Menu("mnuCopy")->isEnabled());
    EXPECT_FALSE(w.Menu("mnuCut")->isEnabled());
    EXPECT_FALSE(w.Menu("mnuPaste")->isEnabled());
    // Set for this test, so that a block of several cells can be selected.
    w.grdResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto* model = w.grdResults->model();
    w.grdResults->setCurrentIndex(model->index(0, 0));
    // A block of two rows by two columns, the smallest that shows both the separator between cells
    // and the one between rows.
    w.grdResults->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(1, 1)),
                                            QItemSelectionModel::ClearAndSelect);
    w.grdResults_MouseDown(2, 5, 5);
    // For the grid the pop-up offers no printing or saving, which belong to the log; Copy stays
    // and is used below.
    EXPECT_FALSE(w.Menu("mnuPrintLogfile")->isEnabled());
    EXPECT_FALSE(w.Menu("mnuSaveLogfile")->isEnabled());
    // The pop-up is closed first, and the item is then triggered as if it had been chosen.
    w.mnuLogFileClick->hide();
    w.Menu("mnuCopyLogfile")->trigger();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    // Cells are parted by tabs and rows by a line end, with nothing after the last cell.
    const std::string expected = model->index(0, 0).data().toString().toStdString() + "\t" +
                                 model->index(0, 1).data().toString().toStdString() + "\n" +
                                 model->index(1, 0).data().toString().toStdString() + "\t" +
                                 model->index(1, 1).data().toString().toStdString();
    EXPECT_EQ(copied, expected);
    // The log pane focused: Copy is on.
    w.SelectViewTab(6);
    w.AutologFile->setFocus();
    w.mnuEdit_Click();
    EXPECT_TRUE(w.Menu("mnuCopy")->isEnabled());
}

// Save As... offers "Text Files (*.txt)" in the run's output folder and writes the run log as
// the text it is, not rich text.
TEST_F(DbCommandsTest, TheLogIsSavedAsTheTextItsFilterOffersAndItsSelectionPrinted) {
    dbDisplay2& w = Open();
    w.SelectViewTab(6);
    const fs::path saved = Root() / "log.txt";
    FileDialogResult file;
    file.accepted = true;
    file.files = {saved.string()};
    // The accepted file is queued before the command; what the dialog was offered is then read
    // back from the prompter.
    prompter_->QueueFile(file);
    w.mnuSaveLogfile_Click();
    const auto& asked = prompter_->asked().back();
    EXPECT_EQ(asked.file.initialName, "dTROV Logfile.txt");
    EXPECT_EQ(asked.file.filter, "Text Files (*.txt)|*.txt");
    EXPECT_EQ(fs::path(asked.file.initialFolder), fs::path(w.fileloc_trov));
    EXPECT_FALSE(rtf::LooksLikeRtf(ReadFile(saved)));
    // The saved file must match the log on disk byte for byte, so neither the pane's formatting
    // nor a change of line ends may get in.
    EXPECT_EQ(ReadFile(saved), ReadFile(fs::path(w.fileloc_trov) / "TROVlog.txt"));

    // Not focused: nothing printed.
    w.grdResults->setFocus();
    const std::size_t askedBefore = prompter_->asked().size();
    w.mnuPrintLogfile_Click();
    // Without the focus on the log no print dialog may appear, so the number of prompts stays as
    // it was.
    EXPECT_EQ(prompter_->asked().size(), askedBefore);
    // The selection alone goes to the printer (a PDF here).
    w.AutologFile->setFocus();
    // The first line with words.
    const QTextCursor cursor = w.AutologFile->document()->find(QRegularExpression("[A-Za-z].*"));
    // A search that finds nothing returns a cursor without a selection, and the printing below
    // would then have nothing to compare.
    ASSERT_TRUE(cursor.hasSelection());
    w.AutologFile->setTextCursor(cursor);
    const std::string selected = cursor.selectedText().toStdString();
    const fs::path pdf = Root() / "printed.pdf";
    PrintChoice choice;
    // With an output file in the choice the page goes into a PDF, which can be read back as text.
    choice.outputFile = pdf.string();
    prompter_->QueuePrint(choice);
    w.mnuPrintLogfile_Click();
    ASSERT_TRUE(fs::exists(pdf));
    const std::string command = "pdftotext '" + pdf.string() + "' '" + (Root() / "printed.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadFile(Root() / "printed.txt");
    // Compared by words, since the page layout may break the line elsewhere than the pane does.
    EXPECT_EQ(Words(text), Words(selected));
    // The log must be at least 21 words longer than the selection; otherwise printing the whole
    // log could pass for printing the selection.
    EXPECT_GT(Words(w.AutologFile->toPlainText().toStdString()).size(), Words(selected).size() + 20);
    // Cancel prints nothing.
    fs::remove(pdf);
    prompter_->QueuePrint(std::nullopt);
    w.mnuPrintLogfile_Click();
    EXPECT_FALSE(fs::exists(pdf));
}

// Goes through the undo's choices in turn: just the original kept, then a modified tree beside it,
// then Cancel. Each step builds on the files that the one before left behind.
TEST_F(DbCommandsTest, UndoThroughTheWindow) {
    dbDisplay2& w = Open();
    w.SelectViewTab(2);
    // Only the original kept.
    WriteFile(run_ / "dendrogram_original.dat", ReadFile(run_ / "dendrogram.dat"));
    // With one tree to go back to, the command asks for a plain confirmation; with two it asks
    // which, and the answers are then Yes for the original and No for the modified one.
    prompter_->QueueMessage(MsgAnswer::OK);
    w.mnuUndoUserChanges_Click();
    EXPECT_EQ(prompter_->messages().back(), "Are you sure you wish to revert to the original dendrogram and cut-level?");
    EXPECT_EQ(Lines(ReadFile(run_ / "TROVlog.txt")).size() > 2, true);
    // The entry must be set off by an empty line from what the log already held.
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt").find("\r\n\r\nReverting to original dendrogram state."), std::string::npos);
    EXPECT_NE(w.hwnd_tree, 0);
    // Both kept: Modified.
    WriteFile(run_ / "dendrogram_modified.dat", ReadFile(run_ / "dendrogram.dat"));
    // The first undo must not use up the original, or there would be no choice between two trees
    // here.
    ASSERT_TRUE(fs::exists(run_ / "dendrogram_original.dat"));
    prompter_->QueueMessage(MsgAnswer::No);
    w.mnuUndoUserChanges_Click();
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt").find("Reverting to previous dendrogram state."), std::string::npos);
    // Cancel: no file changed.
    WriteFile(run_ / "dendrogram_modified.dat", "modified");
    // Names and contents of the run folder's files are both kept, so a file that is changed, added
    // or removed by the cancelled command would make the two maps differ.
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(run_))
        if (e.is_regular_file()) before[e.path().filename().string()] = ReadFile(e.path());
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w.mnuUndoUserChanges_Click();
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(run_))
        if (e.is_regular_file()) after[e.path().filename().string()] = ReadFile(e.path());
    EXPECT_EQ(after, before);
}

// The swap works on files: dendrogram.dat takes the content of dendrogram_index.dat and later gets
// its labelled text back. The rest of the test covers the further view and two display switches.
TEST_F(DbCommandsTest, TheIdentitySwapAndTheNewWindow) {
    dbDisplay2& w = Open();
    w.SelectViewTab(2);
    // Held from before the first swap, to show that two clicks bring back the same text and not
    // just the tick.
    const std::string labelled = ReadFile(run_ / "dendrogram.dat");
    ASSERT_TRUE(fs::exists(run_ / "dendrogram_index.dat"));
    w.Menu("mnuShowWellIdent")->trigger();
    EXPECT_FALSE(w.Menu("mnuShowWellIdent")->isChecked());
    EXPECT_EQ(ReadFile(run_ / "dendrogram.dat"), ReadFile(run_ / "dendrogram_index.dat"));
    w.Menu("mnuShowWellIdent")->trigger();
    EXPECT_TRUE(w.Menu("mnuShowWellIdent")->isChecked());
    EXPECT_EQ(ReadFile(run_ / "dendrogram.dat"), labelled);
    EXPECT_NE(w.hwnd_tree, 0);

    w.mnuNewWindow_Click();
    const auto panes = LoadedForms("mDisplayPane");
    ASSERT_EQ(panes.size(), 1u);
    auto* pane = qobject_cast<mDisplayPane*>(panes[0]);
    // The new pane has the kind of the view that was showing, 2 for the dendrogram on tab 2.
    EXPECT_EQ(pane->viewKind(), 2);
    QApplication::processEvents();
    EXPECT_EQ(pane->windowTitle().toStdString(), "Dendrogram Display for Data Space");
    w.Menu("mnuUseDendroColours")->trigger();
    EXPECT_FALSE(w.Menu("mnuUseDendroColours")->isChecked());
    // The toolbar switch rebuilds the view.
    const std::int16_t hidden = w.mHideToolbars;
    w.Menu("mnuShowGraphicsToolbars")->trigger();
    // The value must change with the click; which value stands for hidden is left open.
    EXPECT_NE(w.mHideToolbars, hidden);
    EXPECT_NE(w.hwnd_tree, 0);
}

// Three kinds of command whose effects lie outside the window are caught by hooks, messages or
// loaded forms: the listing of representative members, the guides, and the logs.
TEST_F(DbCommandsTest, MrpsGuidesAndTheErrorLog) {
    dbDisplay2& w = Open();
    w.SelectViewTab(3);
    ASSERT_NE(w.hwnd_3dtree, 0);
    std::vector<std::int32_t> asked;
    // Replaces the reading of the members from the 3D view by a fixed answer, 2 and 9, and notes
    // which view was asked.
    w.mrpReader = [&](std::int32_t view) {
        asked.push_back(view);
        return std::vector<std::int32_t>{2, 9};
    };
    w.mnuListMRPs_Click();
    // Exactly one reading, and from the view that is showing. The numbers are then paired with
    // their labels, "2 - S2" and "9 - S9".
    ASSERT_EQ(asked, std::vector<std::int32_t>{w.hwnd_3dtree});
    EXPECT_EQ(prompter_->messages().back(),
              "The index numbers of the MRMs (calculated from the MMDS) are:\n2 - S2\n9 - S9\n");
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt")
                  .find("The Most Representative Members for each cluster (calculated from the MMDS) are:\r\n2 - S2\r\n9 - S9"),
              std::string::npos);
    // No view of that kind: nothing.
    w.SelectViewTab(5);
    const std::size_t messages = prompter_->messages().size();
    w.mnuListMRPs_Click();
    EXPECT_EQ(prompter_->messages().size(), messages);

    std::vector<std::string> opened;
    // Opening is caught here, so no outside viewer starts; the paths are noted in the order of the
    // clicks.
    SetDocumentOpener([&](const std::string& d) { opened.push_back(d); });
    w.Menu("mnuQuickStart(0)")->trigger();
    w.Menu("mnuTutorial")->trigger();
    w.Menu("mnuQuickStart(6)")->trigger();
    w.Menu("mnuHelpManual")->trigger();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(fs::path(opened[0]).filename(), "QG1.pdf");
    EXPECT_EQ(fs::path(opened[1]).filename(), "Tutorial.pdf");
    // The guide's number is the menu index plus one, so index 0 opens QG1 and index 6 opens QG7.
    EXPECT_EQ(fs::path(opened[2]).filename(), "QG7.pdf");
    EXPECT_EQ(opened[3], Prefs().HelpPath);

    // The cluster listing of the dendrogram shown: shown and logged.
    w.SelectViewTab(2);
    w.Menu("mnuListClusters")->trigger();
    // The same listing goes two ways, to the user and into the run log, so both are searched for
    // the first group's heading.
    EXPECT_NE(prompter_->messages().back().find("Group A ("), std::string::npos);
    EXPECT_NE(ReadFile(run_ / "TROVlog.txt").find("Group A ("), std::string::npos);

    // The error log of the Data folder in a log window.
    WriteFile(run_ / "errorlog.txt", "an error\n");
    w.mnuViewErrorLog_Click();
    // The log window is looked for among the loaded forms, and it must be the single one of its
    // kind.
    EXPECT_EQ(LoadedForms("frmLogFile").size(), 1u);
    fs::remove(run_ / "errorlog.txt");
    w.mnuViewErrorLog_Click();
    // With the file gone the command says so in a message instead of opening a window.
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable complete request.");
}

}  // namespace


namespace {

// Checks the whole path with the real program: it writes the points from the data, and the window
// adds the groups. The expected values are put together here from the matrix and the pie file,
// independently of the window's own reading.
TEST_F(DbCommandsTest, TheRealProgramPlotsTwoVariablesColouredByTheDataTree) {
    RealProgram();
    SetClusterWaitTimes(0.2f, 1.0f);
    dbDisplay2& w = Open();
    // The Data set's pies leave its pseudo pie file.
    ASSERT_TRUE(fs::exists(run_ / "pseudo_pie.dat"));
    w.TabStrip2->setCurrentIndex(1);
    w.ShowLinearPlot(1, 3);
    const fs::path variables = run_ / "Variables";
    ASSERT_TRUE(fs::exists(variables / "linear_plot.dat"));
    // The program removes its control file when it is done, so its absence shows that the request
    // was completed.
    EXPECT_FALSE(fs::exists(variables / "clustering.dat"));
    // Each point: column 3 then column 1 of its row of the data matrix, its data group, its label.
    std::vector<std::vector<std::string>> rows;
    const auto matrix = Lines(ReadFile(run_ / "generate_matrix.dat"));
    // The first five lines of the matrix file are headings. Each row after them is split into its
    // label at index 0 and the values from index 1 on.
    for (std::size_t i = 5; i < matrix.size(); ++i) rows.push_back(Words(matrix[i]));
    std::map<std::string, std::string> groups;
    for (const std::string& line : Lines(ReadFile(run_ / "pseudo_pie.dat"))) {
        const auto w3 = Words(line);
        // Takes the third word as the group of the label in the first. Empty or short lines and
        // the KEYTABLE heading are passed over.
        if (w3.size() >= 3 && w3[0].rfind("KEYTAB", 0) != 0) groups[w3[0]] = w3[2];
    }
    const auto coloured = Lines(ReadFile(variables / "linear_plot_coloured.dat"));
    // One point for each data row after the five heading lines; an equal count lets the loop pair
    // point k with row k.
    ASSERT_EQ(coloured.size(), 5 + rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::vector<std::string> f;
        std::istringstream in(coloured[5 + k]);
        for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
        ASSERT_EQ(f.size(), 4u) << coloured[5 + k];
        // For the call with 1 and 3 the first field is variable 3 and the second is variable 1. As
        // index 0 of a row is the label, the variable's number is also its index. The tolerance
        // allows for rounding in the written numbers.
        EXPECT_NEAR(std::stod(f[0]), std::stod(rows[k][3]), 1e-4) << k;
        EXPECT_NEAR(std::stod(f[1]), std::stod(rows[k][1]), 1e-4) << k;
        EXPECT_EQ(f[3], rows[k][0]);
        // A label without a group yields an empty string here, so it shows up as a mismatch and
        // does not stop the test.
        EXPECT_EQ(f[2], groups[rows[k][0]]) << rows[k][0];
    }
    ASSERT_EQ(LoadedForms("mDisplayPane").size(), 1u);
    // The flag must be down again once the plot is made, as it is after a refusal.
    EXPECT_FALSE(w.mLinearPlotBusy);
}

}  // namespace
