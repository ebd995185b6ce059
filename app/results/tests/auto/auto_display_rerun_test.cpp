// The automatic-run results window's re-clustering through stand-in cluster programs and the
// real pattern cluster program, its re-runs on part of the run, the sample database window and
// the results archive, offscreen.
#include <sys/stat.h>

#include <chrono>
#include <map>

#include "app/core/cluster_program.h"
#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/user_paths.h"
#include "app/database/db_info.h"
#include "app/options/frm_cluster_opts.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/tests/auto/auto_display_fixture.h"
#include "app/shell/program_values.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Maps each regular file directly inside the folder, by bare name, to its full contents, so two
// snapshots compare equal when no such file was added, removed or altered. Subfolders are not
// entered, so a change inside "thumbs" goes unseen.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().filename().string()] = ReadFile(e.path());
    return out;
}

// Item numbers run from 1 to count() inclusive, while the returned vector starts at 0: item 3
// lands in names[2]. A failed open is reported as a test failure but does not stop the test.
std::vector<std::string> Names(const fs::path& path) {
    DataArchive db;
    EXPECT_EQ(db.OpenFile(path.string(), false), 0) << path;
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= db.count(); ++i) names.push_back(db.itemName(i));
    return names;
}

// Every test gets its window from Hand or HandDatabase, which replace the start of a new run with
// a recorder. A test then compares what landed in started_, in the run folder's files and in the
// prompter's messages.
class AutoDisplayRerunTest : public AutoWindowTestBase {
protected:
    // When the base has skipped the test, nothing further is set up. Otherwise the cluster program
    // folder is a fresh empty one, so a program can be found there once StandIn or the test itself
    // has written it.
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        if (IsSkipped()) return;
        programs_ = Root() / "bin";
        fs::create_directories(programs_);
        SetClusterProgramFolder(programs_);
        SetClusterWaitTimes(0.1f, 0.3f);
        SetErrorLogFile((Root() / "errorlog.txt").string());
        // The three "before-" values are markers: a test that finds them unchanged knows that a
        // refused or cancelled re-run did not touch the run's inputs.
        SetRunDataLocation("before-data");
        SetRunReferenceLocation("before-known");
        Program().LastAutoRunFolders[2] = "before-out";
    }
    // The modal answer goes first because it may hold pointers to the finished test's local
    // variables. The windows are unloaded while this fixture still exists, since each holds a raw
    // pointer to views_.
    void TearDown() override {
        SetModalShower(nullptr);
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        UnloadAll("AutoDisplay");
        UnloadAll("DBInfo");
        AutoWindowTestBase::TearDown();
    }
    // Makes a small run on disk and opens a window on it. Without withPhases the reference file
    // name is empty, and re-runs then report "<None>" as their reference database.
    AutoDisplay* Hand(const fs::path& folder, int samples = 6, bool withPhases = false) {
        folder_ = folder;
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        return HandDatabase(folder, f.description.sampleDatabase[0],
                            withPhases ? f.description.referenceDatabase[0] : std::string());
    }
    // Opens a window on an existing sample database. An empty phasesFile leaves the reference
    // archive object present but unopened, so the window is handed a non-null pointer either way.
    AutoDisplay* HandDatabase(const fs::path& folder, const std::string& samples, const std::string& phasesFile) {
        folder_ = folder;
        auto db = std::make_shared<DataArchive>();
        EXPECT_EQ(db->OpenFile(samples, true), 0);
        auto phases = std::make_shared<DataArchive>();
        if (!phasesFile.empty()) EXPECT_EQ(phases->OpenFile(phasesFile, true), 0);
        auto* w = new AutoDisplay;
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        // The folder is given without a trailing slash; the re-clustering tests expect the control
        // file's first line to end in one.
        std::string out = folder.string(), data = "/data/pxrd/", runType = "AUTO_FILES";
        float cut = 0.5f;
        bool offsets = false;
        std::int16_t amorphous = 0;
        w->setDataSources(db, phases, out, data, cut, runType, offsets, amorphous);
        // Takes the place of starting a run. It copies the three run settings at the moment of the
        // start, so a test checks what the new run would have seen and not what was set later.
        w->rerunStart = [this] {
            started_.push_back({runDataLocation(), runReferenceLocation(), runOutputFolder()});
        };
        QApplication::processEvents();
        return w;
    }
    // A stand-in cluster program that keeps its control file and the folder it ran in.
    void StandIn(const char* program, const std::string& body = "") {
        // The script copies the control file before removing it, as the removal is how a program
        // reports that it finished; one that leaves the file counts as failed. The body sits
        // before the removal, so its result file is complete by then.
        const fs::path file = programs_ / program;
        fixture::WriteText(file, "#!/bin/sh\ncp clustering.dat kept.dat\npwd > where.dat\n" + body + "rm clustering.dat\n");
        ::chmod(file.c_str(), 0755);
    }
    // Answers the method dialog: method 1..7 (0 leaves the options), best ticked or not, -1 Cancel.
    void AnswerDialog(int method, bool best = false, int* shown = nullptr, bool* bestShown = nullptr) {
        SetModalShower([=](ModalForm& form) {
            // The cast is to a reference, so any other modal form throws std::bad_cast instead of
            // being answered by mistake.
            auto& d = dynamic_cast<frmClusterOpts&>(form);
            if (shown) ++*shown;
            // Read before the tick is changed below, so it reports how the dialog opened.
            if (bestShown) *bestShown = d.chkBestMethod.Check() == 1;
            if (method >= 0) d.chkBestMethod.SetCheck(best ? 1 : 0);
            // Methods count from 1 and the option buttons from 0, so method 5 selects
            // optCluster(4).
            if (method > 0) d.optCluster(method - 1).SetOption(true);
            if (method >= 0) d.cmdOK.Click();
            else d.cmdCancel.Click();
        });
    }
    struct Started {
        std::string data, known, output;
    };
    // The window keeps the address of this object, so it must live as long as the window does.
    QuietViews views_{900, 0.0f};
    fs::path programs_, folder_;
    std::vector<Started> started_;
};

}  // namespace

// ---------------------------------------------------------------- re-clustering

TEST_F(AutoDisplayRerunTest, CentroidMethodWritesTheGoldenControlFileLogsAndReadsTheCutBack) {
    StandIn(kPatternClusterProgram, "printf '0.75\\r\\n4\\r\\n1\\r\\n' > cluster_output.dat\n");
    AutoDisplay* w = Hand(Root() / "run");
    // The previous count of this folder was the engine's failure value.
    fixture::WriteText(folder_ / "cluster_output.dat", "0.5\r\n-999\r\n1\r\n");
    // The preference says method 3 while the dialog is answered with 5, so the 5 in the control
    // file proves that the dialog's choice wins.
    Prefs().ClusterType = 3;
    Prefs().ZTsilCutoffLow = 0.25f;
    Prefs().ZTsilCutoffHigh = 0.75f;
    Prefs().ZTuseProcrustes = 1;
    Prefs().ZTuseProcrustesScaling = 0;
    int shown = 0;
    AnswerDialog(5, false, &shown);
    // The log is appended to, so its old length is cut off below and the checks see just the text
    // of this re-clustering.
    const std::string logBefore = ReadFile(folder_ / "TROVlog.txt");
    w->StandInCalls.clear();
    Prefs().ZTextractWellIDs = 1;
    // Removed first, so that finding the file afterwards shows that this re-clustering wrote it.
    fs::remove(folder_ / "indexes.dat");
    w->Menu("mnuRedoClustering")->trigger();
    EXPECT_EQ(shown, 1);
    const auto k = Lines(ReadFile(folder_ / "kept.dat"));
    // The seventh line carries the previous cluster count. The old result file holds the failure
    // value -999, and 1 is written in its place. The cut-off preferences 0.25 and 0.75 appear as
    // the eleventh and twelfth lines.
    EXPECT_EQ(k, (std::vector<std::string>{folder_.string() + "/", "5", "0", "0", "0", "1", "1", "1", "0", "0", "0.25",
                                           "0.75", "0", "1"}));
    // Shows that the program was started with the run folder as its working directory. The
    // expected path has its symbolic links resolved, so a linked temporary folder does not upset
    // the comparison.
    EXPECT_EQ(Lines(ReadFile(folder_ / "where.dat"))[0], fs::canonical(folder_).string());
    const std::string log = ReadFile(folder_ / "TROVlog.txt").substr(logBefore.size());
    EXPECT_NE(log.find("Re-running clustering using method #5\r\nStarting clustering at "), std::string::npos) << log;
    EXPECT_FLOAT_EQ(w->mCutLevel, 0.75f);
    EXPECT_FALSE(w->mQuietMode);
    EXPECT_FALSE(QApplication::overrideCursor());
    // The index files are written anew (the new-results flag is used up by that) and the new
    // tree becomes the starting point of edits.
    EXPECT_FALSE(w->mNewClusterResults);
    EXPECT_TRUE(fs::exists(folder_ / "indexes.dat"));
    EXPECT_NE(log.find("Listing group members..."), std::string::npos) << log;
    // Put back by hand so that these settings do not carry over into later tests.
    Prefs().ZTuseProcrustes = 0;
    Prefs().ZTextractWellIDs = 0;
}

// Both ends of the range are accepted: "1" stays 1. A value outside is not moved to the nearest
// end; 1.2 becomes 0 just as -0.1 does.
TEST_F(AutoDisplayRerunTest, ACutLevelReadBackOutsideZeroToOneSetsZero) {
    AutoDisplay* w = Hand(Root() / "cuts");
    struct Case {
        const char* written;
        float cut;
    };
    for (const Case& c : {Case{"0.75", 0.75f}, Case{"1.2", 0.0f}, Case{"-0.1", 0.0f}, Case{"1", 1.0f}}) {
        StandIn(kPatternClusterProgram,
                std::string("printf '%s\\r\\n3\\r\\n1\\r\\n' '") + c.written + "' > cluster_output.dat\n");
        // Starts from a value that none of the cases expects, so a cut level that was not read
        // back cannot pass.
        w->mCutLevel = 0.5f;
        AnswerDialog(2);
        w->mnuRedoClustering_Click();
        EXPECT_FLOAT_EQ(w->mCutLevel, c.cut) << c.written;
    }
    AnswerDialog(2);
    w->mnuRedoClustering_Click();
    EXPECT_EQ(Lines(ReadFile(folder_ / "kept.dat"))[6], "3");
}

TEST_F(AutoDisplayRerunTest, TheBestMethodSettingOpensTickedAndWritesMinusOne) {
    StandIn(kPatternClusterProgram);
    AutoDisplay* w = Hand(Root() / "best");
    Prefs().ClusterType = -1;
    bool bestShown = false;
    // Method 0 leaves the option buttons alone and the tick is set again, so the -1 in the control
    // file comes from the best-method box.
    AnswerDialog(0, true, nullptr, &bestShown);
    w->mnuRedoClustering_Click();
    EXPECT_TRUE(bestShown);
    EXPECT_EQ(Lines(ReadFile(folder_ / "kept.dat"))[1], "-1");
    EXPECT_NE(ReadFile(folder_ / "TROVlog.txt").find("method #-1"), std::string::npos);
    Prefs().ClusterType = 7;
}

TEST_F(AutoDisplayRerunTest, ANumericRunWritesTwelveLinesForTheFragmentProgramInItsFolder) {
    StandIn(kFragmentClusterProgram);
    AutoDisplay* w = Hand(Root() / "numeric");
    fixture::RunFixture f;
    f.description.outputFolder = folder_.string() + "/";
    f.description.sourceKind[0] = "NUMERIC";
    // The kept run's own source kind decides which program and which control file layout is used:
    // 12 lines here, against 14 for a pattern run.
    w->keepRun(MakeResultsRun(f.description, false));
    // A later run's data type does not decide.
    MDIMainValues().ZT_DataType = "PXRD";
    AnswerDialog(4);
    w->mnuRedoClustering_Click();
    const auto k = Lines(ReadFile(folder_ / "kept.dat"));
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k[0], folder_.string() + "/");
    EXPECT_EQ(k[1], "4");
    EXPECT_EQ(Lines(ReadFile(folder_ / "where.dat"))[0], fs::canonical(folder_).string());
}

// In quiet mode the dialog is not shown and the method comes from the preference. The log stays
// untouched, yet the index files are still written. Quiet mode lasts for one re-clustering and is
// cleared at its end.
TEST_F(AutoDisplayRerunTest, QuietModeAndTheLargeRunQuestion) {
    StandIn(kPatternClusterProgram);
    AutoDisplay* w = Hand(Root() / "quiet");
    int shown = 0;
    AnswerDialog(2, false, &shown);
    Prefs().ClusterType = 4;
    const std::string logBefore = ReadFile(folder_ / "TROVlog.txt");
    w->StandInCalls.clear();
    Prefs().ZTextractWellIDs = 1;
    fs::remove(folder_ / "indexes.dat");
    w->mQuietMode = true;
    w->mnuRedoClustering_Click();
    EXPECT_EQ(shown, 0);
    auto k = Lines(ReadFile(folder_ / "kept.dat"));
    ASSERT_EQ(k.size(), 14u);
    // The dialog would have answered 2, so the 4 here can come only from the preference.
    EXPECT_EQ(k[1], "4");
    EXPECT_EQ(k[2], "0");
    EXPECT_EQ(k[3], "0");
    EXPECT_EQ(k[5], "0");
    EXPECT_EQ(ReadFile(folder_ / "TROVlog.txt"), logBefore);
    EXPECT_TRUE(fs::exists(folder_ / "indexes.dat"));
    Prefs().ZTextractWellIDs = 0;
    EXPECT_FALSE(w->mQuietMode);

    struct Case {
        int samples;
        bool quiet;
        bool asked;
    };
    // The question starts above 200 samples: 200 runs straight away and 201 asks first. Quiet mode
    // does not suppress it.
    for (const Case& c : {Case{200, false, false}, Case{201, false, true}, Case{200, true, false}, Case{201, true, true}}) {
        // Removed before each case, so that its presence afterwards proves the program ran in this
        // case.
        fs::remove(folder_ / "kept.dat");
        // Only the window's count is changed; the run on disk still has its six samples, so the
        // limit is tested without building a large run.
        w->mNumberOfDataFiles = static_cast<std::int16_t>(c.samples);
        // Has to be set again for each case because every re-clustering clears it.
        w->mQuietMode = c.quiet;
        const std::size_t messages = prompter_->messages().size();
        // An answer is queued only where a question is expected, so no unused answer is left over
        // for a later one.
        if (c.asked) prompter_->QueueMessage(MsgAnswer::OK);
        w->mnuRedoClustering_Click();
        EXPECT_EQ(prompter_->messages().size() > messages, c.asked) << c.samples << c.quiet;
        EXPECT_TRUE(fs::exists(folder_ / "kept.dat")) << c.samples << c.quiet;
    }
    // Cancel at the question: nothing run, quiet mode cleared, the pointer back.
    fs::remove(folder_ / "kept.dat");
    w->mQuietMode = true;
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuRedoClustering_Click();
    EXPECT_EQ(prompter_->messages().back(), "Are you sure you wish to re-run the clustering? This may take some time");
    EXPECT_FALSE(fs::exists(folder_ / "kept.dat"));
    EXPECT_FALSE(w->mQuietMode);
    EXPECT_FALSE(QApplication::overrideCursor());
    Prefs().ClusterType = 7;
}

TEST_F(AutoDisplayRerunTest, AFailedProgramOrAMissingMatrixChangesNothing) {
    AutoDisplay* w = Hand(Root() / "failed");
    // A program that ends leaving its control file, waited for at the program's own pace.
    fixture::WriteText(programs_ / kPatternClusterProgram, "#!/bin/sh\nexit 2\n");
    ::chmod((programs_ / kPatternClusterProgram).c_str(), 0755);
    // Called without arguments this restores the default waiting times in place of the short ones
    // from SetUp.
    SetClusterWaitTimes();
    // Gives the folder an original tree of its own, so the check below can show that a failed
    // re-clustering does not replace it with the current one.
    fixture::WriteText(folder_ / "dendrogram_original.dat", "the original tree\r\n");
    const auto before = Snapshot(folder_);
    w->mCutLevel = 0.5f;
    w->StandInCalls.clear();
    AnswerDialog(1);
    const auto start = std::chrono::steady_clock::now();
    w->mnuRedoClustering_Click();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0);  // only a hang guard: a wait that never gives up is the fault
    EXPECT_EQ(prompter_->messages().back(), "Sorry, the cluster program did not complete the re-clustering.");
    EXPECT_NE(ReadFile(Root() / "errorlog.txt").find("did not complete the re-clustering"), std::string::npos);
    // The program left its control file behind, so it is the window that cleared it away after
    // giving up.
    EXPECT_FALSE(fs::exists(folder_ / "clustering.dat"));
    // A name that was not in the folder beforehand is passed over, since there is no earlier
    // content to compare with.
    for (const char* name : {"dendrogram.dat", "dendrogram_original.dat", "dendrogram_clean.dat", "pie.dat"})
        if (before.count(name)) EXPECT_EQ(ReadFile(folder_ / name), before.at(name)) << name;
    EXPECT_FLOAT_EQ(w->mCutLevel, 0.5f);
    EXPECT_FALSE(Recorded(*w, "WriteClusterIndexFiles"));
    EXPECT_FALSE(QApplication::overrideCursor());
    SetClusterWaitTimes(0.1f, 0.3f);

    // No similarity matrix: the message, nothing started.
    StandIn(kPatternClusterProgram);
    fs::remove(folder_ / "correlations.txt");
    AnswerDialog(2);
    w->mnuRedoClustering_Click();
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, unable to complete request as the file correlations.txt is not in the current output directory.\n"
              "Please replace the file, or re-run this data set from scratch.");
    EXPECT_FALSE(fs::exists(folder_ / "kept.dat"));
    EXPECT_FALSE(w->mQuietMode);
}

TEST_F(AutoDisplayRerunTest, TheRealPatternClusterProgramReclustersACopyOfTheDriversRun) {
    const fs::path kept = fs::path(TROV_RUN_DRIVER_FIXTURE_DIR) / "one_set" / "output";
    // The input is the output of another test program. Where that has not been made, the test is
    // skipped and not failed.
    if (!fs::exists(kept / "correlations.txt")) GTEST_SKIP() << "the run driver's fixture was not made";
    const fs::path out = Root() / "real";
    // Works on a copy because re-clustering rewrites files in the folder, and the driver's output
    // must stay as it was made.
    fs::copy(kept, out, fs::copy_options::recursive);
    fs::path samples;
    // rfind with start position 0 can match only at the beginning, so this picks a file whose name
    // starts with "SampleDatabase".
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().filename().string().rfind("SampleDatabase", 0) == 0) samples = e.path();
    ASSERT_FALSE(samples.empty());
    SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    SetClusterWaitTimes(0.2f, 3.5f);
    AutoDisplay* w = HandDatabase(out, samples.string(), "");
    // With no original tree present, the re-clustering has to save the current tree under that
    // name before the program overwrites it; the comparison with oldTree below checks this.
    fs::remove(out / "dendrogram_original.dat");
    const std::string oldTree = ReadFile(out / "dendrogram.dat");
    // Stale later-stage files: the run must write them again for the new clusters.
    for (const char* name : {"membership.dat", "silhouettes.dat"}) fixture::WriteText(out / name, "stale\r\n");
    AnswerDialog(3);  // "Average link method"
    w->mnuRedoClustering_Click();
    EXPECT_FALSE(fs::exists(out / "clustering.dat"));
    EXPECT_EQ(ReadFile(out / "dendrogram_original.dat"), oldTree);
    const std::string newTree = ReadFile(out / "dendrogram.dat");
    EXPECT_FALSE(newTree.empty());
    EXPECT_NE(ReadFile(out / "TROVlog.txt").find("Re-running clustering using method #3"), std::string::npos);
    const auto result = ReadClusteringResultFile(out, "PXRD");
    ASSERT_TRUE(result);
    // Applies the window's own rule to the value the real program wrote: a cut level outside 0 to
    // 1 is expected as 0.
    const float cut = result->cutLevel >= 0 && result->cutLevel <= 1 ? result->cutLevel : 0.0f;
    EXPECT_FLOAT_EQ(w->mCutLevel, cut);
    // The new membership: every sample once, in as many groups as the program reports.
    std::map<long, int> groups;
    std::vector<long> samplesSeen;
    std::istringstream in(ReadFile(out / "membership.dat"));
    // The file is read as pairs of sample number and group number, and the loop ends at the first
    // pair that cannot be read.
    for (long index = 0, group = 0; in >> index >> group;) {
        samplesSeen.push_back(index);
        ++groups[group];
    }
    ASSERT_EQ(static_cast<std::int32_t>(samplesSeen.size()), w->mNumberOfDataFiles);
    // Sample numbers must be exactly 1, 2, 3 and so on in file order; together with the count
    // check above this rules out gaps and repeats.
    for (std::size_t i = 0; i < samplesSeen.size(); ++i) EXPECT_EQ(samplesSeen[i], static_cast<long>(i + 1));
    EXPECT_EQ(static_cast<std::int32_t>(groups.size()), result->clusters);
    EXPECT_NE(ReadFile(out / "silhouettes.dat"), "stale\r\n");
}

// ---------------------------------------------------------------- re-runs on part of the run

TEST_F(AutoDisplayRerunTest, TheSelectedSamplesRerunNeedsFourAndHandsThemOnInOrder) {
    AutoDisplay* w = Hand(Root() / "sel", 6, true);
    // Read now, because the re-run closes the window's sample database.
    const std::vector<std::string> all = Names(w->mSampleArchive->fileName());
    // Three selected: the message before any question, no run.
    w->mPatternSelected = {0, 1, 0, 1, 0, 1, 0};
    const std::size_t before = prompter_->messages().size();
    w->Menu("mnuRerunSelection")->trigger();
    ASSERT_EQ(prompter_->messages().size(), before + 1);
    EXPECT_EQ(prompter_->messages().back(), "Sorry, at least 4 patterns must be selected to re-run the analysis.");
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(runDataLocation(), "before-data");
    // Four: the new database in order, both databases closed, the three inputs set.
    w->mPatternSelected = {0, 1, 0, 1, 1, 0, 1};
    // Yes accepts the proposed folder, Rerun_SelectedSamples inside the run's own; No would lead
    // to the folder question.
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->mnuRerunSelection_Click();
    ASSERT_EQ(started_.size(), 1u);
    const fs::path target = folder_ / "Rerun_SelectedSamples";
    EXPECT_EQ(fs::path(started_[0].data), target / "SelectedSamples.par");
    EXPECT_EQ(started_[0].output, target.string());
    EXPECT_EQ(fs::path(started_[0].known), folder_ / "PXRD_known.par");
    EXPECT_EQ(Names(target / "SelectedSamples.par"), (std::vector<std::string>{all[0], all[2], all[3], all[5]}));
    // A handle of 0 means the archive is closed, so the new run does not find the file still held
    // by this window.
    EXPECT_EQ(w->mSampleArchive->GetHandle(), 0);
    const std::string log = ReadFile(folder_ / "TROVlog.txt");
    EXPECT_NE(log.find("Re-running analysis using only patterns currently selected."), std::string::npos);
    EXPECT_NE(log.find("Output saved in " + target.string()), std::string::npos);
}

TEST_F(AutoDisplayRerunTest, TheOutputFolderIsRefusedHoweverSpeltAndACancelChangesNothing) {
    AutoDisplay* w = Hand(Root() / "refuse");
    w->mPatternSelected = {0, 1, 1, 1, 1, 1, 1};
    fs::create_directory_symlink(folder_, Root() / "link");
    // The same folder four ways: with a trailing slash, without one, through a symbolic link and
    // by way of "thumbs/..". Comparing the paths as plain text would let some of them through.
    for (const std::string& spelt : {folder_.string() + "/", folder_.string(), (Root() / "link").string(),
                                     (folder_ / "thumbs" / "..").string()}) {
        // The folder must exist for the spelling through ".." to lead back to the run folder;
        // creating it again on later passes does nothing.
        fs::create_directories(folder_ / "thumbs");
        prompter_->QueueMessage(MsgAnswer::No);  // "Change Folder"
        prompter_->QueueFolder(spelt);
        w->mnuRerunSelection_Click();
        EXPECT_EQ(prompter_->messages().back(),
                  "Sorry, the current output folder cannot be selected.\nPlease select a different location.")
            << spelt;
    }
    const auto before = Snapshot(folder_);
    prompter_->QueueMessage(MsgAnswer::No);
    // An empty optional is a cancelled folder dialog, while the Cancel queued further down answers
    // the earlier question; both ways out must leave everything as it was.
    prompter_->QueueFolder(std::nullopt);
    w->mnuRerunNoAmorph_Click();
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuRerunSelection_Click();
    EXPECT_EQ(Snapshot(folder_), before);
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(runDataLocation(), "before-data");
    EXPECT_EQ(runOutputFolder(), "before-out");
    // Another folder is taken.
    const fs::path other = Root() / "elsewhere";
    fs::create_directories(other);
    prompter_->QueueMessage(MsgAnswer::No);
    prompter_->QueueFolder(other.string());
    w->mnuRerunSelection_Click();
    ASSERT_EQ(started_.size(), 1u);
    // A folder picked by hand gets a trailing slash, unlike the proposed folders in the other
    // re-run tests.
    EXPECT_EQ(started_[0].output, other.string() + "/");
    EXPECT_EQ(started_[0].known, "<None>");
    EXPECT_TRUE(fs::exists(other / "SelectedSamples.par"));
}

// A sample is kept when its "crystalline" item is present and set. One without the item is dropped
// like one marked 0, which is why an unmarked run gives an empty database.
TEST_F(AutoDisplayRerunTest, TheNonCrystallineRerunKeepsOnlyFlaggedCrystallineSamples) {
    // No "crystalline" item anywhere: an empty database, no run, no message.
    AutoDisplay* w = Hand(Root() / "amorph");
    const std::size_t messages = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->mnuRerunNoAmorph_Click();
    EXPECT_EQ(prompter_->messages().size(), messages + 1);  // the chooser only
    EXPECT_TRUE(fs::exists(folder_ / "NoAmorph.par"));
    EXPECT_TRUE(Names(folder_ / "NoAmorph.par").empty());
    EXPECT_FALSE(fs::exists(folder_ / "Rerun_noAmorph"));
    EXPECT_TRUE(started_.empty());
    for (QWidget* f : LoadedForms("AutoDisplay")) UnloadForm(f);

    // Four crystalline, two flagged non-crystalline.
    const fs::path folder = Root() / "amorph2";
    const fixture::RunFixture f = fixture::OneSetRun(folder, 6);
    std::vector<std::string> all;
    {
        // The block closes this archive before the window opens the same file, so the marks are on
        // disk by then.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(f.description.sampleDatabase[0], true), 0);
        for (std::int32_t i = 1; i <= 6; ++i) {
            all.push_back(db.itemName(i));
            auto p = db.GetPattern(i);
            // Samples 2 and 5 get 0 and the rest 1, leaving 1, 3, 4 and 6: exactly the four a
            // re-run needs.
            p->item("crystalline", Variant::I2(i == 2 || i == 5 ? 0 : 1));
            ASSERT_EQ(db.UpdatePattern(*p, db.itemName(i)), 0);
        }
        db.Flush();
    }
    fs::create_directories(folder / "thumbs");
    // The thumbnail belongs to sample 2, which the re-run leaves out. Dropping it from the new
    // database must not delete the picture from the original run.
    fixture::WriteText(folder / "thumbs" / (all[1] + ".jpg"), "jpg");
    AutoDisplay* v = HandDatabase(folder, f.description.sampleDatabase[0], "");
    prompter_->QueueMessage(MsgAnswer::Yes);
    v->mnuRerunNoAmorph_Click();
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(fs::path(started_[0].data), folder / "NoAmorph.par");
    EXPECT_EQ(started_[0].output, (folder / "Rerun_noAmorph").string());
    EXPECT_EQ(started_[0].known, "<None>");
    EXPECT_TRUE(fs::is_directory(folder / "Rerun_noAmorph"));
    EXPECT_EQ(Names(folder / "NoAmorph.par"), (std::vector<std::string>{all[0], all[2], all[3], all[5]}));
    // The run's own thumbnails stay.
    EXPECT_TRUE(fs::exists(folder / "thumbs" / (all[1] + ".jpg")));
    EXPECT_NE(ReadFile(folder / "TROVlog.txt").find("Re-running analysis excluding all patterns marked as non-crystalline."),
              std::string::npos);
}

TEST_F(AutoDisplayRerunTest, TheMrpRerunNeedsAThreeDimensionalView) {
    AutoDisplay* w = Hand(Root() / "mrp");
    // Remembered so that the log file in use before the re-run can be put back further down.
    const std::string runLog = RunLogFile();
    const std::size_t shown = prompter_->messages().size();
    std::vector<std::int32_t> asked;
    // Replaces the view's answer with samples 2 and 5 and notes which view was asked, so the test
    // needs no real 3-D window.
    w->mrpReader = [&](std::int32_t view) {
        asked.push_back(view);
        return std::vector<std::int32_t>{2, 5};
    };
    // With no view open the method stops even though the question is answered with OK; the reader
    // is not called.
    w->m3DPlotWindow = w->m6DPlotWindow = w->m2DPlotWindow = 0;
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    EXPECT_TRUE(asked.empty());
    w->m3DPlotWindow = 41;
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->mnuRerunMRPs_Click();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(started_.empty());
    prompter_->QueueMessage(MsgAnswer::OK);
    w->mnuRerunMRPs_Click();
    // The view asked once, its list not shown: the re-run's start follows.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{41}));
    ASSERT_EQ(started_.size(), 1u);
    // One question for each of the three calls and nothing more, so the missing view in the first
    // call brings up no message of its own.
    EXPECT_EQ(prompter_->messages().size(), shown + 3);
    SetRunLogFile(runLog);
    // 41 is not a real view, so it is cleared before the pages are switched.
    w->m3DPlotWindow = 0;
    // The menu item stands only on the two 3-D pages.
    w->SelectViewTab(3);
    EXPECT_TRUE(w->Menu("mnuRerunMRPs")->isEnabled());
    w->SelectViewTab(7);
    EXPECT_FALSE(w->Menu("mnuRerunMRPs")->isEnabled());
}

// ---------------------------------------------------------------- sample database, archive

TEST_F(AutoDisplayRerunTest, TheSampleDatabaseOpensInItsOwnWindowOnASecondReadingObject) {
    AutoDisplay* w = Hand(Root() / "dbinfo");
    w->Menu("mnuSampleDatabase")->trigger();
    const auto forms = LoadedForms("DBInfo");
    ASSERT_EQ(forms.size(), 1u);
    auto* info = dynamic_cast<DBInfo*>(forms.front());
    ASSERT_TRUE(info && info->mDB);
    EXPECT_EQ(fs::path(info->mDB->fileName()), fs::path(w->mSampleArchive->fileName()));
    // Same file but a different archive object, so the database window does not share the results
    // window's open archive.
    EXPECT_NE(info->mDB.get(), w->mSampleArchive.get());
}

TEST_F(AutoDisplayRerunTest, TheArchiveHoldsTheRunFolderWholeAndOnlyUnderItsEnding) {
    AutoDisplay* w = Hand(Root() / "archive");
    // A nested file shows that the archive takes in subfolders and keeps their relative paths.
    fs::create_directories(folder_ / "sub");
    fixture::WriteText(folder_ / "sub" / "inner.txt", "inner");
    const fs::path saved = Root() / "saved.ptrovarchive";
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {saved.string()};
    prompter_->QueueFile(chosen);
    w->mnuSaveAs_Click();
    ASSERT_TRUE(fs::exists(saved));
    const FileDialogRequest& asked = prompter_->asked().back().file;
    EXPECT_EQ(asked.initialName, "savedresults.ptrovarchive");
    EXPECT_EQ(fs::path(asked.initialFolder), HomeFolder());
    EXPECT_EQ(asked.filter, "Archive Files (*.ptrovarchive)|*.ptrovarchive");
    const std::string listing = Root() / "listing.txt";
    // Needs the unzip command on the machine. A zero exit status also shows that the archive is a
    // readable zip file despite its own ending.
    ASSERT_EQ(std::system(("unzip -l '" + saved.string() + "' > '" + listing + "'").c_str()), 0);
    const std::string listed = ReadFile(listing);
    for (const auto& e : fs::recursive_directory_iterator(folder_))
        if (e.is_regular_file())
            EXPECT_NE(listed.find(fs::relative(e.path(), folder_).string()), std::string::npos) << e.path();
    // Another ending writes nothing and leaves a file of that name.
    const fs::path zip = Root() / "saved.zip";
    fixture::WriteText(zip, "older");
    chosen.files = {zip.string()};
    prompter_->QueueFile(chosen);
    w->mnuSaveAs_Click();
    EXPECT_EQ(ReadFile(zip), "older");
    // A cancelled dialog writes nothing.
    const auto archiveBefore = ReadFile(saved);
    // A default-made result has not been accepted, which is how a cancelled dialog looks to the
    // window.
    prompter_->QueueFile(FileDialogResult{});
    w->mnuSaveAs_Click();
    EXPECT_EQ(ReadFile(saved), archiveBefore);
    // A pack that fails (the folder has gone) keeps the older archive.
    w->fileloc_trov = (Root() / "gone").string() + "/";
    chosen.files = {saved.string()};
    prompter_->QueueFile(chosen);
    w->mnuSaveAs_Click();
    EXPECT_EQ(ReadFile(saved), archiveBefore);
    EXPECT_EQ(prompter_->asked().back().title, "Problem creating archive file - Error");
}

TEST_F(AutoDisplayRerunTest, TheClosingQuestionSavesTheArchiveToo) {
    SetEdition("ZenTROV", "ZenTROV 2");
    AutoDisplay* w = Hand(Root() / "closing");
    const fs::path saved = Root() / "closing.ptrovarchive";
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {saved.string()};
    // Closing asks first whether to save and then for the file name, so both answers have to be
    // waiting before close() is called.
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueFile(chosen);
    w->close();
    // Put back before the assertion below, which would leave the test early on failure and pass
    // the changed edition on to later tests.
    SetEdition("dTROV", "dTROV");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_GT(fs::file_size(saved), 0u);
}
