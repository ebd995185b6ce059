// The run driver end to end without a screen: control-file runs over noisy, shifted mixtures of
// the real patterns, the failure ends with scripted answers, re-runs, quality-control runs and
// saved runs and archives opened again.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/data_archive.h"
#include "app/core/results_archive.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/recording_run_driver_host.h"
#include "app/runs/run_driver.h"
#include "app/runs/tests/run_driver_support.h"
#include "pattern/tests/reader_test_support.h"
#include "runs_test_support.h"
#include "platform/tests/private_tmpdir.h"

namespace trov::app::test {
namespace {

// Runs the whole run driver against a recording host and scripted prompts, then judges each run by
// the RunEnd it returns, by what the host recorded and by the files in its output folder. A test
// first sets the mode, the preferences and the queued answers, and only then starts the driver,
// which works on the fixture's own run description and values, so these can be read afterwards.
// Tests that need true clustering use mixtures of real patterns and are skipped without them; the
// others reach their ends with tiny files.
std::set<std::string> FoldersIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty set instead of an
    // exception, so a missing folder and one without subfolders look the same to the caller.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory()) names.insert(e.path().filename().string());
    return names;
}

// Returns npos when nothing is found; passing a start past an earlier hit finds the next
// occurrence of the same text.
std::size_t Find(const std::string& text, const std::string& what, std::size_t from = 0) {
    return text.find(what, from);
}

// Fixture for all driver tests. It adds to the stage fixture a private temporary folder, the
// cluster program's location and a host that records windows instead of showing them.
class RunDriverTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        // Runs that are given no output folder make theirs below this one, so a test can look here
        // to see whether a folder was made at all.
        tmp_ = Folder("tmp");
        tmpdir_.emplace(tmp_);
        // The macro names the program file itself, while the setter wants its folder, hence
        // parent_path. TearDown clears it again so that the setting does not reach other tests.
        SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
        SetClusterWaitTimes(0.05f, 3.5f);
        // Thumbnails and archives are switched off for every test; the one that needs an archive
        // turns the saving on itself after this set-up.
        Prefs().ZTcreateThumbnails = 0;
        Prefs().MTsaveArchive = 0;
        main_.mode = "Auto";
    }
    // Undoes SetUp in its own order: the temporary folder's guard goes before the base fixture is
    // torn down, as the folder lies inside the test's home.
    void TearDown() override {
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        tmpdir_.reset();
        RunsTest::TearDown();
    }

    // Each call makes a fresh driver over the same host, run description and values, so a second
    // run in one test sees what the first left in the fixture but nothing the first driver kept
    // for itself.
    RunDriver Driver() { return RunDriver(host_, main_.Link(), driverValues_, run_, values_, clock_); }

    // The path of the control file travels in driverValues_ and stays set there after the run; the
    // argument carries only the word "Control". The driver is gone on return, so a test that wants
    // its earlyErrors() must build its own.
    RunEnd RunControl(const fs::path& control) {
        driverValues_.controlFilePath = control.string();
        std::string arg = "Control";
        RunDriver driver = Driver();
        return driver.ZTrunMultipleData(arg);
    }

    // Two folders of the same sample names: A as mixed, B shifted and noisy.
    void TwoMixtureFolders(int countA, int countB) {
        const MixtureParts parts = RealMixtureParts();
        // ASSERT macros return from the enclosing function, which must therefore be void; this is
        // why the helper hands nothing back.
        ASSERT_GE(parts.parts.size(), 2u);
        WriteMixtureFolder(Home() / "A", parts, countA, 1, 0, 0.0f);
        // B differs from A only in its count and in the last two arguments, which are zero for A:
        // the shift of 3 and the noise of 0.02.
        WriteMixtureFolder(Home() / "B", parts, countB, 1, 3, 0.02f);
    }

    RecordingRunDriverHost host_;
    RunDriverValues driverValues_;
    fs::path tmp_;
    // Optional so that the guard can be made in SetUp, once tmp_ exists, and released in TearDown
    // at a chosen moment.
    std::optional<trov::test::PrivateTmpdir> tmpdir_;
};

// For tests that must get through matching and clustering, which the one-line files of the other
// tests cannot do.
class RealRunDriverTest : public RunDriverTest {
protected:
    void SetUp() override {
        // The base set-up runs before the skip because TearDown is called for a skipped test too
        // and expects something to undo.
        RunDriverTest::SetUp();
        if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    }
};

TEST_F(RealRunDriverTest, ATwoSetControlFileRunLeavesEveryFileAndEndsTheProgram) {
    TwoMixtureFolders(6, 6);
    const fs::path out = Home() / "two";
    // Type 0 is the powder set, whose files land in "PXRD", and type 5 the "Other" set. The
    // closing word decides the end: "END" gives ProgramEnd without a results window, "DISPLAY"
    // gives Results.
    WriteControlFile(Home() / "two.ctl", {{0, "", (Home() / "A").string()}, {5, "", (Home() / "B").string()}},
                     out.string(), "END");
    EXPECT_EQ(RunControl(Home() / "two.ctl"), RunEnd::ProgramEnd) << ReadFile(out / "errorlog.txt");
    EXPECT_EQ(host_.programEnds, 1);
    EXPECT_TRUE(host_.resultsWindows.empty());
    EXPECT_EQ(host_.setupDialogsShown, 0);
    EXPECT_GE(host_.mainWindowHidden, 1);
    // The flag must be down again after the run, or a later interactive run on the same values
    // would still count as a control-file run.
    EXPECT_FALSE(values_.controlFileRun);
    for (const char* set : {"PXRD", "Other"}) {
        EXPECT_TRUE(fs::exists(out / set / "correlations.txt")) << set;
        EXPECT_TRUE(fs::exists(out / set / "amorphous.dat")) << set;
    }
    for (const char* file : {"data_sources.dat", "results.ptrov", "TROVlog.txt"})
        EXPECT_TRUE(fs::exists(out / file)) << file;
    const std::string log = ReadFile(out / "TROVlog.txt");
    // Walks the log with one cursor, so the stages must appear in this order and not merely
    // somewhere. Stepping one past each hit makes the second "Commencing Match All" a separate
    // line; without it the same line would satisfy both entries, and a run that matched only one
    // of the two sets would pass.
    std::size_t at = 0;
    for (const char* stage : {"Loading data for Data Set 1", "Loading data for Data Set 2", "Commencing Match All",
                              "Commencing Match All", "Starting cluster analysis"}) {
        at = Find(log, stage, at);
        ASSERT_NE(at, std::string::npos) << stage << "\n" << log;
        ++at;
    }
    EXPECT_EQ(run_.samplesPerSet, 6);
}

TEST_F(RealRunDriverTest, TheDisplayLineOpensOneResultsWindowAndARerunMatchesAgain) {
    TwoMixtureFolders(5, 5);
    const fs::path out = Home() / "one";
    WriteControlFile(Home() / "one.ctl", {{0, "", (Home() / "A").string()}}, out.string(), "DISPLAY");
    ASSERT_EQ(RunControl(Home() / "one.ctl"), RunEnd::Results) << ReadFile(out / "errorlog.txt");
    ASSERT_EQ(host_.resultsWindows.size(), 1u);
    // The folder was named by the control file, so it must not be marked as one the program made.
    EXPECT_FALSE(host_.resultsFoldersMadeByProgram[0]);
    EXPECT_EQ(host_.resultsWindows[0].outputFolder, out.string());
    EXPECT_EQ(host_.programEnds, 0);

    // The re-run starts at match-all with the same description and folder.
    driverValues_.rerunRequested = true;
    std::string arg;
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::Results);
    EXPECT_FALSE(driverValues_.rerunRequested);
    ASSERT_EQ(host_.resultsWindows.size(), 2u);
    const std::string log = ReadFile(out / "TROVlog.txt");
    // Both runs write to the same log. The second match-all is searched from one past the first,
    // and no loading line may follow it, which shows that the re-run used the data already read.
    const std::size_t first = Find(log, "Commencing Match All");
    ASSERT_NE(first, std::string::npos);
    const std::size_t second = Find(log, "Commencing Match All", first + 1);
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_EQ(Find(log, "Loading data for Data Set", second), std::string::npos);

    // The saved run, copied elsewhere and chosen, finds its folder and database there.
    const fs::path moved = Home() / "moved";
    // A copy, not a move: the original folder still exists, so paths taken unchanged from the
    // saved run would also lead to real files. Only the comparisons with the new folder show that
    // they were adapted.
    fs::copy(out, moved, fs::copy_options::recursive);
    main_.mode = "ViewResults";
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(moved / "results.ptrov").string()};
    // The file dialog's answer has to be queued before the run, which asks for it while it is
    // under way.
    prompter_->QueueFile(chosen);
    RunDriver viewer = Driver();
    EXPECT_EQ(viewer.ZTrunMultipleData(arg), RunEnd::Results);
    ASSERT_EQ(host_.resultsWindows.size(), 3u);
    const RunDescription& saved = host_.resultsWindows.back();
    EXPECT_EQ(fs::path(saved.outputFolder), moved);
    // All four combination folders must point to the new place, although this run had a single
    // set.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(fs::path(saved.combinationFolder[static_cast<std::size_t>(k)]), moved) << k;
    EXPECT_EQ(fs::path(saved.sampleDatabase[0]).parent_path(), moved);
    EXPECT_TRUE(fs::is_regular_file(saved.sampleDatabase[0])) << saved.sampleDatabase[0];
    EXPECT_FALSE(host_.resultsFoldersMadeByProgram.back());
    EXPECT_EQ(driverValues_.resultsDisplayMode, "AUTO_DISPLAY");
}

// A quality-control run: one powder set whose reference files join the samples, indexed in
// "qtrov.dat", while the setting "include reference files in the main calculation" stays as the
// user chose it, in memory and in the settings file the run saves (before, the run set it on and
// saved it so); its archive opened again leads to the quality-control window as well.
TEST_F(RealRunDriverTest, AQualityControlRunHandsItsDatabaseToTheQualityControlWindow) {
    const MixtureParts parts = RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    WriteMixtureFolder(Home() / "A", parts, 5, 1, 2, 0.02f);
    WriteKnownFolder(Home() / "K", parts, 2);
    // Starts at 0 so that a run which switched it on, in memory or in the settings file, would be
    // noticed by the checks below.
    Prefs().ZTincludeKnownsInMainCalculation = 0;
    Prefs().MTsaveArchive = 1;
    Prefs().MTarchiveResultsPath = (Home() / "archive").string() + "/";
    main_.mode = "Auto_qTROV";
    // The cluster program consumes the index: it is read as the cluster stage starts.
    struct IndexReadingHost : RecordingRunDriverHost {
        struct IndexReadingWindow : RecordingRunWindow {
            void SetStatus(const std::string& text) override {
                RecordingRunWindow::SetStatus(text);
                // rfind with position 0 tests whether the text begins with the words, so a status
                // with more text after them still counts. A null run skips the reading.
                if (text.rfind("Performing cluster analysis", 0) == 0 && run)
                    index = ReadFile(fs::path(run->outputFolder) / "qtrov.dat");
            }
            // A pointer to the fixture's description and not a copy, as the output folder is
            // chosen only during the run and must be looked up when the status arrives.
            const RunDescription* run = nullptr;
            std::string index;
        };
        RunWindow& Window() override { return reading; }
        IndexReadingWindow reading;
    } host;
    host.reading.run = &run_;
    // The choice names the data folder second and the reference folder third; both are given
    // without a closing slash.
    host.answerQualityControl = [this](const std::string&) {
        return QualityControlChoice{false, (Home() / "A").string(), (Home() / "K").string()};
    };
    std::string arg;
    RunDriver driver(host, main_.Link(), driverValues_, run_, values_, clock_);
    ASSERT_EQ(driver.ZTrunMultipleData(arg), RunEnd::QualityControl)
        << ReadFile(fs::path(run_.outputFolder) / "errorlog.txt");
    ASSERT_EQ(host.qualityControlWindows.size(), 1u);
    const auto& shown = host.qualityControlWindows[0];
    const fs::path out = run_.outputFolder;
    EXPECT_EQ(out.parent_path(), tmp_);
    EXPECT_EQ(shown.outputFolder, out.string());
    EXPECT_EQ(shown.database, run_.sampleDatabase[0]);
    EXPECT_EQ(fs::path(shown.database).parent_path(), out);
    // The run adds the closing slash that the scripted choice left out.
    EXPECT_EQ(shown.dataLocation, (Home() / "A").string() + "/");
    EXPECT_EQ(run_.numDataSets, 1);
    EXPECT_EQ(run_.dataTypeName[0], "Powder XRD");
    EXPECT_TRUE(fs::is_regular_file(out / "flag.qtrov"));
    // The reference records are the first two of the run's databases.
    EXPECT_EQ(host.reading.index, " 1\r\n 2\r\n");
    // Five mixtures and two reference files make seven samples, even though the setting for
    // including references is 0.
    EXPECT_EQ(run_.samplesPerSet, 7);
    EXPECT_EQ(Prefs().ZTincludeKnownsInMainCalculation, 0);
    const std::string saved = ReadFile(SettingsFile());
    EXPECT_NE(saved.find("ZTincludeKnownsInMainCalculation=0"), std::string::npos) << saved;
    EXPECT_TRUE(host.resultsWindows.empty());
    ASSERT_FALSE(host.windowStates.empty());
    EXPECT_EQ(host.windowStates.back(), RunDriverHost::WindowState::Hidden);

    // Its archive holds "flag.qtrov": opened, it goes to the quality-control window again.
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(Home() / "archive")) archives.push_back(e.path());
    // Exactly one archive may be there, since the next step opens the first entry found.
    ASSERT_EQ(archives.size(), 1u);
    main_.mode = "ViewArchive";
    arg = archives[0].string();
    // A second driver on the same host, so its window is added to the earlier one and the count
    // goes to two.
    RunDriver viewer(host, main_.Link(), driverValues_, run_, values_, clock_);
    ASSERT_EQ(viewer.ZTrunMultipleData(arg), RunEnd::QualityControl);
    // Opening the archive replaces the "ViewArchive" mode with the quality-control mode.
    EXPECT_EQ(main_.mode, "Auto_qTROV");
    ASSERT_EQ(host.qualityControlWindows.size(), 2u);
    const auto& reopened = host.qualityControlWindows[1];
    // The archive is unpacked into a folder of its own, and the database path has to follow it
    // there instead of leading back to the first run's folder.
    EXPECT_NE(reopened.outputFolder, out.string());
    EXPECT_EQ(fs::path(reopened.database).parent_path(), fs::path(reopened.outputFolder));
    EXPECT_TRUE(fs::is_regular_file(reopened.database)) << reopened.database;
    EXPECT_TRUE(fs::is_regular_file(fs::path(reopened.outputFolder) / "flag.qtrov"));
    EXPECT_TRUE(host.resultsWindows.empty());
}

// The weights typed for each set reach the cluster program as that set's own.
TEST_F(RealRunDriverTest, EachSetsWeightGoesToTheDataSourcesFile) {
    TwoMixtureFolders(5, 5);
    Prefs().MTmultiDataAnalysisMode = 1;
    // Fills in the dialog as a user would: two sets, then type, folder and weight for each, and OK
    // last, since the values must be in place when the click is handled. List indexes 0 and 5 are
    // "Powder XRD" and "Other".
    host_.answerSetup = [this](setupMultipleData& d) {
        d.Option2(1).SetOption(true);
        d.Combo1(0).SetListIndex(0);
        d.lblDataLocation(0).SetCaption((Home() / "A").string() + "/");
        d.txtDatasetWeight(0).SetText("2");
        d.Combo1(1).SetListIndex(5);
        d.lblDataLocation(1).SetCaption((Home() / "B").string() + "/");
        d.txtDatasetWeight(1).SetText("3");
        d.cmdOK_Click();
    };
    std::string arg;
    RunDriver driver = Driver();
    ASSERT_EQ(driver.ZTrunMultipleData(arg), RunEnd::Results) << ReadFile(fs::path(run_.outputFolder) / "errorlog.txt");
    // The second index is the set, counted from 0: the weights 2 and 3 typed in rows 0 and 1
    // arrive at [0][0] and [0][1].
    EXPECT_FLOAT_EQ(run_.dataSetWeight[0][0], 2.0f);
    EXPECT_FLOAT_EQ(run_.dataSetWeight[0][1], 3.0f);
    const std::string sources = ReadFile(fs::path(run_.outputFolder) / "data_sources.dat");
    const std::size_t first = Find(sources, "Powder XRD");
    ASSERT_NE(first, std::string::npos) << sources;
    const std::size_t second = Find(sources, "Other", first);
    ASSERT_NE(second, std::string::npos) << sources;
    // Only the text from the first set's name up to the second's is searched, so weights that were
    // swapped would fail. The line ends on both sides demand a whole line: "12.0" would not pass
    // for "2.0".
    EXPECT_NE(Find(sources.substr(first, second - first), "\r\n2.0\r\n"), std::string::npos) << sources;
    EXPECT_NE(Find(sources.substr(second), "\r\n3.0\r\n"), std::string::npos) << sources;
    EXPECT_EQ(ReadFile(fs::path(run_.outputFolder) / "data_sources.dat").rfind("1\r\n", 0), 0u) << sources;
}

TEST_F(RunDriverTest, DifferentCountsEndAtTheFailureEndWithTheErrorLogShown) {
    Folder("A");
    Folder("B");
    // One-point files are enough here, because the run fails on the differing counts, 5 against 6,
    // which is the error the log must name.
    for (int i = 0; i < 5; ++i) WriteFile(Home() / "A" / ("s" + std::to_string(i) + ".xy"), "1 2\r\n");
    for (int i = 0; i < 6; ++i) WriteFile(Home() / "B" / ("s" + std::to_string(i) + ".xy"), "1 2\r\n");
    const fs::path out = Home() / "counts";
    WriteControlFile(Home() / "c.ctl", {{0, "", (Home() / "A").string()}, {5, "", (Home() / "B").string()}},
                     out.string(), "END");
    EXPECT_EQ(RunControl(Home() / "c.ctl"), RunEnd::Failure);
    const std::string errors = ReadFile(out / "errorlog.txt");
    EXPECT_NE(Find(errors, "Dataset 1 has 5 whereas Dataset 2 has 6 samples."), std::string::npos) << errors;
    ASSERT_EQ(host_.window.logWindows.size(), 1u);
    EXPECT_EQ(fs::path(host_.window.logWindows[0]), out / "errorlog.txt");
    EXPECT_TRUE(fs::is_directory(out));
    ASSERT_FALSE(host_.windowStates.empty());
    EXPECT_EQ(host_.windowStates.back(), RunDriverHost::WindowState::Unloaded);
    // The control-file run asked nobody.
    EXPECT_TRUE(prompter_->asked().empty());
}

// Two sets of the same seven file names whose folders each lose a file in reading: the counts
// agree before and after loading and the names match, but the sets are paired sample by sample.
// Where they lost files of other places, the run stops before clustering, naming each set, how
// many of its files were read and the file left out; where they lost the files of the same
// places, the samples kept stay paired and the run goes on, saying so.
TEST_F(RealRunDriverTest, SetsThatLoseFilesOfOtherPlacesInReadingStopBeforeClustering) {
    // A scan stopped after eight points.
    std::string shortScan;
    // Gives the points 10.00, 10.02 and so on up to 10.14 with values switching between 5 and 6: a
    // readable file with too few points to be kept.
    for (int k = 0; k < 8; ++k) shortScan += std::to_string(10 + 0.02 * k) + " " + std::to_string(5 + k % 2) + "\r\n";
    struct Case {
        std::string name;
        std::string shortInA, shortInB;  // the file each folder holds as a short scan
        RunEnd end;
    };
    // In the first case A loses sample_03b and B loses sample_05b, so both keep six files but not
    // the same six. In the second both lose sample_03b and the six that are left correspond.
    const std::vector<Case> cases = {{"other places", "sample_03b.xy", "sample_05b.xy", RunEnd::Failure},
                                     {"same places", "sample_03b.xy", "sample_03b.xy", RunEnd::ProgramEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same two folders, so these are emptied first; otherwise the short
        // scan of one case could remain in the next and change which files are lost.
        fs::remove_all(Home() / "A");
        fs::remove_all(Home() / "B");
        TwoMixtureFolders(5, 5);
        // Each folder's extra files: a short scan, and otherwise a copy of a full pattern.
        for (const auto& [set, shortOne] : {std::pair{"A", c.shortInA}, std::pair{"B", c.shortInB}}) {
            for (const char* extra : {"sample_03b.xy", "sample_05b.xy"}) {
                // One side is a std::string, so this compares the characters and not the pointers.
                if (extra == shortOne)
                    WriteFile(Home() / set / extra, shortScan);
                else
                    fs::copy_file(Home() / set / (std::string(extra, 9) + ".xy"), Home() / set / extra);
            }
        }
        const fs::path out = Home() / ("lost " + c.name);
        WriteControlFile(Home() / "lost.ctl", {{0, "", (Home() / "A").string()}, {5, "", (Home() / "B").string()}},
                         out.string(), "END");
        // The host lives through both cases, so its list is emptied to let the check below count
        // only this run's log windows.
        host_.window.logWindows.clear();
        EXPECT_EQ(RunControl(Home() / "lost.ctl"), c.end) << ReadFile(out / "errorlog.txt");
        const std::string errors = ReadFile(out / "errorlog.txt");
        if (c.end == RunEnd::ProgramEnd) {
            const std::string said =
                "Every data set lost the files of the same places in its folder, so the samples kept stay paired.";
            EXPECT_NE(Find(ReadFile(out / "TROVlog.txt"), said), std::string::npos);
            EXPECT_TRUE(fs::exists(out / "results.ptrov"));
            // The remaining checks describe a stopped run and would fail for this case, which went
            // on to its results.
            continue;
        }
        const std::vector<std::pair<std::string, std::string>> sets = {{"Data set 1 (Powder XRD)", c.shortInA},
                                                                       {"Data set 2 (Other)", c.shortInB}};
        // Each set must name its own lost file. For the first set the text begins "Data set 1
        // (Powder XRD): 6 of its 7 files were read." and then lists sample_03b.xy.
        for (const auto& [set, file] : sets) {
            const std::string said = set + ": 6 of its 7 files were read. Left out:\r\n\t" + file +
                                     " has too few data points in its profile.\r\n";
            EXPECT_NE(Find(errors, said), std::string::npos) << said << "\n" << errors;
        }
        EXPECT_NE(Find(errors, "paired sample by sample"), std::string::npos) << errors;
        // Neither the saved run nor the first set's correlations may exist, so the stop came
        // before matching had left anything behind.
        EXPECT_FALSE(fs::exists(out / "results.ptrov"));
        EXPECT_FALSE(fs::exists(out / "PXRD" / "correlations.txt"));
        ASSERT_EQ(host_.window.logWindows.size(), 1u);
        EXPECT_EQ(fs::path(host_.window.logWindows[0]), out / "errorlog.txt");
    }
}

// An interactive two-set run whose names differ: the scripted answer decides.
class NameCheckTest : public RunDriverTest {
protected:
    // Both folders hold two files, so the counts agree and the first difference is the second
    // name, b against c. The answer is queued before the run starts, as the question comes up
    // inside it.
    RunEnd RunWithAnswer(MsgAnswer answer) {
        Folder("A");
        Folder("B");
        for (const char* n : {"a.xy", "b.xy"}) WriteFile(Home() / "A" / n, "1 2\r\n");
        for (const char* n : {"a.xy", "c.xy"}) WriteFile(Home() / "B" / n, "1 2\r\n");
        host_.answerSetup = [this](setupMultipleData& d) {
            d.Option2(1).SetOption(true);
            d.Combo1(0).SetListIndex(0);
            d.lblDataLocation(0).SetCaption((Home() / "A").string() + "/");
            d.Combo1(1).SetListIndex(5);
            d.lblDataLocation(1).SetCaption((Home() / "B").string() + "/");
            d.cmdOK_Click();
        };
        prompter_->QueueMessage(answer);
        std::string arg;
        RunDriver driver = Driver();
        return driver.ZTrunMultipleData(arg);
    }
};

TEST_F(NameCheckTest, NoAbortsTheRun) {
    EXPECT_EQ(RunWithAnswer(MsgAnswer::No), RunEnd::Failure);
    ASSERT_FALSE(prompter_->messages().empty());
    // The message counts sets and files from 1 and gives the names without their extension.
    EXPECT_NE(Find(prompter_->messages()[0], "'b' does not match with dataset #2 file 2 - 'c'"), std::string::npos)
        << prompter_->messages()[0];
    ASSERT_EQ(host_.window.logWindows.size(), 1u);
    const std::string errors = ReadFile(host_.window.logWindows[0]);
    EXPECT_NE(Find(errors, "User chose to abort analysis."), std::string::npos) << errors;
}

TEST_F(NameCheckTest, YesRunsOnUntilNoSetIsLeft) {
    // Yes gets the run past the names, but the one-line files leave no usable set, so it still
    // ends as a failure, only later and with another reason in the log.
    EXPECT_EQ(RunWithAnswer(MsgAnswer::Yes), RunEnd::Failure);
    ASSERT_EQ(host_.window.logWindows.size(), 1u);
    // The program chose the output folder itself, so it is worked out from the path of the error
    // log that was shown.
    const fs::path out = fs::path(host_.window.logWindows[0]).parent_path();
    const std::string log = ReadFile(out / "TROVlog.txt");
    EXPECT_NE(Find(log, "User chose to ignore warning and proceed with analysis."), std::string::npos) << log;
    EXPECT_NE(Find(ReadFile(out / "errorlog.txt"), "No valid datasets available to perform clustering. Aborting run."),
              std::string::npos)
        << ReadFile(out / "errorlog.txt");
    // The interactive run showed its window maximised.
    EXPECT_NE(std::find(host_.windowStates.begin(), host_.windowStates.end(), RunDriverHost::WindowState::Maximised),
              host_.windowStates.end());
}

TEST_F(RunDriverTest, ACancelledSetUpMakesNoFolder) {
    // No answer to the set-up dialog is scripted, and the run takes this as a cancel: the dialog
    // is counted once and the end is None, not Failure.
    std::string arg;
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::None);
    EXPECT_EQ(host_.setupDialogsShown, 1);
    EXPECT_TRUE(FoldersIn(tmp_).empty());
    EXPECT_TRUE(host_.window.logWindows.empty());
}

TEST_F(RunDriverTest, ARefusedControlFileShowsItsLinesInOneMessageAndNoEarlierRunsLogs) {
    const fs::path earlier = Folder("earlier");
    // Leaves the logs pointing into an old run's folder, as after an earlier run in the same
    // program. The refusal comes before this run has a folder, so its lines must be held back and
    // not written there.
    LogInto(earlier);
    WriteFile(Home() / "bad.ctl", "5\r\n");
    driverValues_.controlFilePath = (Home() / "bad.ctl").string();
    std::string arg = "Control";
    // Built here and not through RunControl, because the refused lines are read from the driver
    // itself after the run.
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::Failure);
    EXPECT_FALSE(fs::exists(earlier / "errorlog.txt"));
    EXPECT_FALSE(fs::exists(earlier / "TROVlog.txt"));
    EXPECT_NE(Find(driver.earlyErrors(), "expected 1 - 4; found 5"), std::string::npos) << driver.earlyErrors();
    EXPECT_TRUE(FoldersIn(tmp_).empty());
}

TEST_F(RunDriverTest, QualityControlWithoutReferencesSaysSoAndMakesNoFolder) {
    main_.mode = "Auto_qTROV";
    Prefs().ZTlastDataDirectory = "/data/last/";
    // Hands the offered folder back as the data folder, so the missing references are the only
    // thing left to object to.
    host_.answerQualityControl = [](const std::string& preset) {
        return QualityControlChoice{false, preset, "<None>"};
    };
    std::string arg;
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::None);
    ASSERT_EQ(host_.presetDataLocations.size(), 1u);
    EXPECT_EQ(host_.presetDataLocations[0], "/data/last/");
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, you must select a folder of reference files to use this option."});
    EXPECT_TRUE(FoldersIn(tmp_).empty());
}

// The x-shift switch that the options dialogs set reaches the quality-control run's set.
TEST_F(RunDriverTest, AQualityControlRunTakesTheDialogsXShiftSwitch) {
    main_.mode = "Auto_qTROV";
    fs::create_directories(Home() / "A");
    fs::create_directories(Home() / "K");
    host_.answerQualityControl = [this](const std::string&) {
        return QualityControlChoice{false, (Home() / "A").string(), (Home() / "K").string()};
    };
    for (const std::int16_t on : {1, 0}) {
        // The marker -1 set below is neither of the two tested values, so a run that never wrote
        // the option would fail in both rounds. How the run ends is left unchecked, since the
        // folders are empty and only the option matters.
        Prefs().ZTuseOffsetsLinear = on;
        run_.processingOptions[0].shiftCorrection = -1;
        std::string arg;
        RunDriver driver = Driver();
        driver.ZTrunMultipleData(arg);
        EXPECT_EQ(run_.processingOptions[0].shiftCorrection, on);
    }
}

TEST_F(RunDriverTest, ATextFileNamedAsAnArchiveIsRefused) {
    main_.mode = "ViewArchive";
    WriteFile(Home() / "x.ptrovarchive", "not an archive\r\n");
    std::string arg = (Home() / "x.ptrovarchive").string();
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::None);
    const auto messages = prompter_->messages();
    ASSERT_FALSE(messages.empty());
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(messages.back(), "Unable to open this archive file. It may be corrupted.");
    EXPECT_EQ(host_.autoRunWindows, 0);
}

TEST_F(RunDriverTest, AnArchiveOfOnlyADatabaseOpensTheAutomaticRunWindow) {
    const fs::path packed = Folder("packed");
    {
        DataArchive db;
        ASSERT_EQ(db.NewFile((packed / "samples.par").string()), 0);
        db.CloseArchive();
    }
    const fs::path archive = Home() / "db.ptrovarchive";
    ASSERT_TRUE(ZipToArchive(packed.string(), archive.string(), false, true));
    main_.mode = "ViewArchive";
    std::string arg = archive.string();
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::AutoRunWindow);
    EXPECT_EQ(host_.autoRunWindows, 1);
    EXPECT_EQ(main_.mode, "Auto_ArchiveView");
    // Only the file name is compared, because the folder it was unpacked into is chosen during the
    // run.
    EXPECT_EQ(fs::path(driverValues_.autoRunDatabase).filename(), "samples.par");
    EXPECT_TRUE(driverValues_.editionName.empty());
}

TEST_F(RunDriverTest, AnArchiveOfOnlyACorrelationMatrixRunsInTheFragmentEdition) {
    const fs::path packed = Folder("packed");
    // A two by two matrix without any database: this is what switches the edition name, which the
    // database-only archive leaves empty.
    WriteFile(packed / "correlations.txt", " 1\t0.5\r\n 0.5\t1\r\n");
    const fs::path archive = Home() / "m.ptrovarchive";
    ASSERT_TRUE(ZipToArchive(packed.string(), archive.string(), false, true));
    main_.mode = "ViewArchive";
    std::string arg = archive.string();
    RunDriver driver = Driver();
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::AutoRunWindow);
    EXPECT_EQ(driverValues_.editionName, "dTROV");
    EXPECT_EQ(fs::path(driverValues_.autoRunDatabase).filename(), "correlations.txt");
}

// An archive whose entries climb out of the unpack folder or are links.
TEST_F(RunDriverTest, AnArchiveWritesNothingOutsideItsUnpackFolder) {
    // The archive is built directly with libzip, since entries with climbing names and a link
    // cannot come from packing an ordinary folder.
    const fs::path archive = Home() / "bad.ptrovarchive";
    const fs::path target = Home() / "link_target.txt";
    {
        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        auto add = [&](const char* name, const std::string& text) {
            // libzip reads the buffer only when the archive is closed, long after this function
            // has returned, so it needs a copy that lives on. The final 1 hands the copy to
            // libzip, which releases it with free(), hence malloc and not new.
            char* copy = static_cast<char*>(std::malloc(text.size()));
            std::memcpy(copy, text.data(), text.size());
            zip_source_t* source = zip_source_buffer(zip, copy, text.size(), 1);
            return zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8);
        };
        ASSERT_GE(add("correlations.txt", " 1\t0.5\r\n 0.5\t1\r\n"), 0);
        ASSERT_GE(add("../escaped.txt", "out\r\n"), 0);
        ASSERT_GE(add("../../escaped2.txt", "out\r\n"), 0);
        const zip_int64_t link = add("link.txt", target.string());
        ASSERT_GE(link, 0);
        // For entries marked as Unix the upper 16 bits of the attributes hold the file mode.
        // S_IFLNK with 0777 is 0xA1FF, shifted to 0xA1FF0000, which makes the entry a symbolic
        // link whose content is its target path.
        ASSERT_EQ(zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(link), 0, ZIP_OPSYS_UNIX,
                                                   static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                  0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    main_.mode = "ViewArchive";
    std::string arg = archive.string();
    RunDriver driver = Driver();
    // The three entries are refused and said so; the rest of the run opens.
    EXPECT_EQ(driver.ZTrunMultipleData(arg), RunEnd::AutoRunWindow);
    // The three refused entries are the two climbing names and the link. They are reported
    // together in one message, while correlations.txt is still unpacked and opened.
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Error # -1 was generated by dTROV\r\n3 entries of the archive " +
                                       archive.string() +
                                       " were not unpacked: their names lead outside the folder, or they are links "
                                       "or other special files. The rest of the archive was unpacked."});
    EXPECT_EQ(fs::path(driverValues_.autoRunDatabase).filename(), "correlations.txt");
    // From a folder directly below tmp_, one step up lands in tmp_ and two steps up in its parent,
    // so these are the places where the climbing entries would appear.
    EXPECT_FALSE(fs::exists(tmp_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(tmp_.parent_path() / "escaped2.txt"));
    EXPECT_FALSE(fs::exists(target));
    // symlink_status looks at the entry itself and does not follow it, so a link would be found
    // even though its target does not exist.
    for (const auto& e : fs::recursive_directory_iterator(tmp_)) EXPECT_FALSE(fs::is_symlink(e.symlink_status())) << e.path();
}

}  // namespace
}  // namespace trov::app::test
