// The cluster stage with stand-in cluster programs (scripts under the programs' names): the
// data-sources and control files byte for byte, the result file, the failures; the project's
// pattern cluster program on the measured patterns; and the reading of the data combinations.

#include "app/runs/cluster_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "app/core/cluster_program.h"
#include "app/matching/tests/real_patterns.h"
#include "app/runs/dataset_match_all.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

// Drives the cluster stage with shell scripts installed under the cluster programs' names, then
// checks the input files it wrote, the values it read back, its logs and the window state. A test
// adjusts run_, main_ and Prefs(), installs a script with Finishing or StandIn, and calls Launch,
// which it may repeat after changing the state. The program folder, the wait times and the current
// cluster values live outside the fixture, so SetUp has to set them before each test. One test
// uses the project's own cluster program on measured patterns. The second fixture gives
// data_sets.dat to readDataCombinations and checks which entries of run_ it replaces and which it
// leaves.
class ClusterLaunch : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        programs_ = Folder("bin");
        // The blank in the folder name takes a path with a space through the control file and
        // through the launch.
        output_ = Folder("run out");
        LogInto(output_);
        SetClusterProgramFolder(programs_);
        // Short times keep the failure cases quick; the second value is the grace time in seconds,
        // which a script that never removes the control file uses up.
        SetClusterWaitTimes(0.05f, 0.2f);
        CurrentClusterRunValues() = ClusterRunValues{};
        run_.numDataSets = 1;
        run_.outputFolder = output_.string();
        run_.dataSetUsed[0] = 1;
        run_.dataTypeLabel[0] = "PXRD1";
        run_.dataTypeName[0] = "Powder XRD";
        run_.dataSetWeight[0][0] = 1.0f;
    }
    void TearDown() override {
        // The folder and the times outlast the fixture, so they are handed back here; otherwise a
        // later test could look for programs in this test's folder.
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        RunsTest::TearDown();
    }
    // Installs a shell script that the stage will start as the program of that name. Calling it
    // again with the same name replaces the script, which lets one test go through several program
    // behaviours.
    void StandIn(const std::string& name, const std::string& body) {
        const fs::path file = programs_ / name;
        WriteFile(file, "#!/bin/sh\n" + body);
        ::chmod(file.c_str(), 0755);
    }
    // A cluster program that keeps a copy of the control file, notes its folder, writes the
    // result and removes the control file.
    void Finishing(const std::string& name, const std::string& result) {
        // The control file is copied first because the last command deletes it, and the result is
        // written before that deletion, so it is complete once the control file is gone. The
        // result text becomes the format of the shell's printf: a test's "0.3\\n4\\n" reaches the
        // script with backslash and n, and printf turns these into line ends.
        StandIn(name, "cp clustering.dat control_seen.dat\npwd > folder_seen.txt\nprintf '" + result +
                          "' > cluster_output.dat\nrm clustering.dat\n");
    }
    // Returns the stage's own code, 0 for success and 1 for a failed stage. The context is built
    // for each call, so changes made to the fixture between two launches take effect.
    std::int16_t Launch() {
        RunContext context = Context();
        return runClusterAnalysis(context);
    }
    std::string Log() const { return ReadFile(output_ / "TROVlog.txt"); }
    std::string Errors() const { return ReadFile(output_ / "errorlog.txt"); }

    fs::path programs_, output_;
};

TEST_F(ClusterLaunch, PatternDataGoToTrovclusInTheOutputFolder) {
    // The three results stand on one line with blanks between them, while other tests put them on
    // separate lines; both forms have to be read.
    Finishing("trovclus", "0.45 3 1\\n");
    Prefs().ClusterType = 9;
    Prefs().ClusterVerbose = true;
    // The script's pwd must show the output folder while this process ends up in the folder it
    // began in, or relative paths used after the stage would point elsewhere.
    const fs::path before = fs::current_path();
    ASSERT_EQ(Launch(), 0) << Errors();
    EXPECT_EQ(fs::current_path(), before);
    // The first line is 0 for a single set, against 2 when two sets are left. After the line with
    // 1, each set takes three lines: label, name and weight with one decimal.
    EXPECT_EQ(ReadFile(output_ / "data_sources.dat"), "0\r\n1\r\nPXRD1\r\nPowder XRD\r\n1.0\r\n");
    // ClusterType 9 appears as method 6 on the second line, the same number the log gives, and the
    // verbose switch follows as 1.
    EXPECT_EQ(ReadFile(output_ / "control_seen.dat"),
              output_.string() + "\r\n6\r\n1\r\n0\r\n0\r\n0\r\n0\r\n2\r\n1\r\n0\r\n0.5\r\n0.5\r\n1\r\n1\r\n");
    // canonical() resolves symbolic links in the temporary folder's path, so that it can be
    // compared with what the shell prints.
    EXPECT_EQ(ReadFile(output_ / "folder_seen.txt"), fs::canonical(output_).string() + "\n");
    const ClusterRunValues& v = CurrentClusterRunValues();
    EXPECT_FLOAT_EQ(v.cut_level, 0.45f);
    EXPECT_EQ(v.clusterCount, 3);
    EXPECT_EQ(v.clusterViewHint, 1);
    EXPECT_EQ(window_.statuses.back(), "Performing cluster analysis and other methods. Please wait...");
    EXPECT_FALSE(window_.busy);
    EXPECT_NE(Log().find("\r\nStarting cluster analysis with options - Cluster Method: 6 Verbose Mode: 1 Debug Mode:0"),
              std::string::npos);
}

TEST_F(ClusterLaunch, NumericDataWithFastClusteringGoToTheFragmentProgram) {
    // This program's result has only two values, so the view hint checked below has to come out as
    // 0.
    Finishing("dTROVv2", "0.3\\n4\\n");
    main_.ZT_DataType = "NUMERIC";
    Prefs().ClusterType = -1;
    run_.dataTypeLabel[0] = "Num1";
    run_.dataTypeName[0] = "Numeric";
    // 0.75 shows the rounding to one decimal: data_sources.dat has 0.8.
    run_.dataSetWeight[0][0] = 0.75f;
    ASSERT_EQ(Launch(), 0) << Errors();
    EXPECT_EQ(ReadFile(output_ / "data_sources.dat"), "0\r\n1\r\nNum1\r\nNumeric\r\n0.8\r\n");
    // Twelve lines instead of the fourteen written for trovclus: the last two are left out for
    // this program.
    EXPECT_EQ(ReadFile(output_ / "control_seen.dat"),
              output_.string() + "\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0.5\r\n0.5\r\n");
    EXPECT_FLOAT_EQ(CurrentClusterRunValues().cut_level, 0.3f);
    EXPECT_EQ(CurrentClusterRunValues().clusterCount, 4);
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 0);

    // Without fast clustering numeric data go to the pattern cluster program.
    Prefs().ZTperformFastClustering = 0;
    Finishing("trovclus", "0.5\\n2\\n3\\n");
    ASSERT_EQ(Launch(), 0) << Errors();
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 3);
}

TEST_F(ClusterLaunch, AQualityControlRunAndTheWeightRules) {
    Finishing("trovclus", "0.45\\n3\\n1\\n");
    main_.mode = "Auto_qTROV";
    // The strictness level replaces the 0.5 on the eleventh line of the control file in a
    // quality-control run.
    Prefs().QTstrictnessLevel = 0.75f;
    Prefs().MTmultiDataAnalysisMode = 1;
    Prefs().ZTuseProcrustes = 1;
    run_.numDataSets = 3;
    // Three of the four sets are switched on, but set 2 is labelled "None" below, so only sets 1
    // and 3 are left. Set 4 has a label and is still left out because its switch is 0.
    run_.dataSetUsed = {1, 1, 1, 0};
    run_.dataTypeLabel[1] = "None";
    run_.dataTypeLabel[2] = "Raman3";
    run_.dataTypeName[2] = "Raman";
    run_.dataTypeLabel[3] = "IR4";
    // A weight of 5 is set on purpose: every weight must still be written as 0.0 in this run.
    run_.dataSetWeight[0] = {0.0f, 0.0f, 0.0f, 5.0f, 0.0f};
    ASSERT_EQ(Launch(), 0) << Errors();
    // The run goes unweighted; the setting stays the user's for the next run.
    EXPECT_EQ(Prefs().MTmultiDataAnalysisMode, 1);
    EXPECT_EQ(ReadFile(output_ / "data_sources.dat"),
              "2\r\n1\r\nPXRD1\r\nPowder XRD\r\n0.0\r\nRaman3\r\nRaman\r\n0.0\r\n");
    EXPECT_EQ(ReadFile(output_ / "control_seen.dat"),
              output_.string() + "\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-1\r\n1\r\n0\r\n0.75\r\n0.5\r\n0\r\n1\r\n");

    // A quality-control run with no cluster fails.
    Finishing("trovclus", "0.45\\n0\\n1\\n");
    EXPECT_EQ(Launch(), 1);
    // Elsewhere 0 clusters pass.
    main_.mode = "";
    EXPECT_EQ(Launch(), 0);
}

TEST_F(ClusterLaunch, NoUsableSetEndsTheStage) {
    Finishing("trovclus", "0.45\\n3\\n1\\n");
    run_.dataTypeLabel[0] = "None";
    EXPECT_EQ(Launch(), 1);
    EXPECT_NE(Errors().find("No valid datasets available to perform clustering. Aborting run."), std::string::npos);
    EXPECT_NE(Errors().find("Serious error occurred during cluster analysis. Aborting."), std::string::npos);
    // The script would have left this copy, so its absence shows that the stage gave up before
    // starting the program.
    EXPECT_FALSE(fs::exists(output_ / "control_seen.dat"));
}

TEST_F(ClusterLaunch, ProgramFailuresEndTheStage) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Each script breaks one condition of a finished run: the first exits with the control file
    // still in place, the second removes it but leaves words where numbers are expected.
    const std::vector<Case> cases = {
        {"ends without removing the control file", "exit 0\n"},
        {"a result that is no number", "printf 'x\\ny\\nz\\n' > cluster_output.dat\nrm clustering.dat\n"},
    };
    for (const Case& c : cases) {
        // Both files are cleared for each case, so that neither an earlier result nor an earlier
        // error message can decide the outcome.
        fs::remove(output_ / "cluster_output.dat");
        fs::remove(output_ / "errorlog.txt");
        StandIn("trovclus", c.body);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Launch(), 1) << c.name;
        // Only a hang guard: a wait that never gives up is the fault.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0) << c.name;
        EXPECT_NE(Errors().find("Serious error occurred during cluster analysis. Aborting."), std::string::npos)
            << c.name;
        EXPECT_FALSE(window_.busy) << c.name;
    }
}

TEST_F(ClusterLaunch, NoResultFileAndMinus999FailOnlyAQualityControlRun) {
    struct Case {
        const char* name;
        std::string body;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no result file", "rm clustering.dat\n", "The cluster program left no cluster_output.dat."},
        {"the program reports failure", "printf '0.3\\n-999\\n0\\n' > cluster_output.dat\nrm clustering.dat\n",
         "The cluster program reported that the cluster analysis failed (-999 clusters)."},
    };
    for (const Case& c : cases) {
        // Each result is tried in an ordinary run and in a quality-control run; the mode alone
        // decides between 0 and 1.
        for (const char* mode : {"", "Auto_qTROV"}) {
            fs::remove(output_ / "cluster_output.dat");
            fs::remove(output_ / "errorlog.txt");
            // The run log is removed as well, since the reason looked for below would otherwise be
            // found from the previous round.
            fs::remove(output_ / "TROVlog.txt");
            main_.mode = mode;
            CurrentClusterRunValues() = ClusterRunValues{1.0f, 5, 2};
            StandIn("trovclus", c.body);
            const bool qualityControl = std::string(mode) == "Auto_qTROV";
            EXPECT_EQ(Launch(), qualityControl ? 1 : 0) << c.name << " " << mode;
            EXPECT_NE(Log().find(c.logged), std::string::npos) << c.name << " " << mode;
            // Compares two truth values: the serious error must be logged in the quality-control
            // run and must be absent from the ordinary one. The reason itself is logged in both.
            EXPECT_EQ(Errors().find("Serious error occurred during cluster analysis. Aborting.") != std::string::npos,
                      qualityControl)
                << c.name << " " << mode;
            EXPECT_FALSE(window_.busy);
        }
    }
    // Without a result file the values are 0.
    main_.mode = "";
    fs::remove(output_ / "cluster_output.dat");
    StandIn("trovclus", "rm clustering.dat\n");
    // Values other than 0 are put in first, so that the zeros below prove the stage cleared them
    // and did not just leave them alone.
    CurrentClusterRunValues() = ClusterRunValues{1.0f, 5, 2};
    ASSERT_EQ(Launch(), 0);
    EXPECT_EQ(CurrentClusterRunValues().cut_level, 0.0f);
    EXPECT_EQ(CurrentClusterRunValues().clusterCount, 0);
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 0);
}

TEST_F(ClusterLaunch, ARunOfTwoSetsWithOneLeftClustersThatSetInItsOwnFolder) {
    Finishing("trovclus", "0.5\\n2\\n3\\n");
    const fs::path second = Folder("run out/Raman2");
    run_.numDataSets = 2;
    run_.dataSetUsed = {0, 1, 0, 0};
    run_.combinationFolder[0] = (output_ / "PXRD1").string();
    run_.dataTypeLabel[1] = "Raman2";
    run_.dataTypeName[1] = "Raman";
    // The folder is given with a closing slash, and the control file is expected to name it
    // without one.
    run_.combinationFolder[1] = second.string() + "/";
    ASSERT_EQ(Launch(), 0) << Errors();
    // The data-sources file stays in the run's output folder, although the program runs in the
    // folder of the remaining set.
    EXPECT_EQ(ReadFile(output_ / "data_sources.dat"), "0\r\n1\r\nRaman2\r\nRaman\r\n0.0\r\n");
    EXPECT_EQ(ReadFile(second / "folder_seen.txt"), fs::canonical(second).string() + "\n");
    // Compares only the first line, the folder; the 2 added to its length covers the carriage
    // return and line feed.
    EXPECT_EQ(ReadFile(second / "control_seen.dat").substr(0, second.string().size() + 2), second.string() + "\r\n");
    EXPECT_FALSE(fs::exists(output_ / "control_seen.dat"));
    EXPECT_EQ(CurrentClusterRunValues().clusterCount, 2);
    EXPECT_NE(Log().find("Only data set 2 (Raman) is left; it is clustered on its own."), std::string::npos);

    // The set becomes the run's first combination.
    readDataCombinations(run_);
    // numDataSets is still 2, so the reading goes ahead and takes its entries from the
    // data_sets.dat that the launch left in the output folder. The label also gives the folder,
    // output_/Raman2.
    EXPECT_EQ(run_.dataTypeLabel[0], "Raman2");
    EXPECT_EQ(run_.dataTypeName[0], "Raman");
    EXPECT_EQ(fs::path(run_.combinationFolder[0]), output_ / "Raman2");

    // With both sets the output folder is the program's.
    fs::remove(output_ / "data_sets.dat");
    run_.dataSetUsed = {1, 1, 0, 0};
    // The reading above put "Raman2" into the first entry, so the label of set 1 has to be
    // restored before both sets are clustered.
    run_.dataTypeLabel[0] = "PXRD1";
    ASSERT_EQ(Launch(), 0) << Errors();
    EXPECT_TRUE(fs::exists(output_ / "control_seen.dat"));
    EXPECT_FALSE(fs::exists(output_ / "data_sets.dat"));
}

TEST_F(ClusterLaunch, AProgramThatCannotStartFailsAtOnce) {
    // A launch that waited for the program it could not start would wait out two minutes of
    // grace time, far above the hang guard.
    SetClusterWaitTimes(0.05f, 120.0f);
    const auto start = std::chrono::steady_clock::now();
    // No script was installed, so the program folder is empty and there is nothing to start.
    EXPECT_EQ(Launch(), 1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
    // The user gets a single message about the failed start.
    EXPECT_EQ(prompter_->messages().size(), 1u);
}

TEST_F(ClusterLaunch, TrovclusPutsTheTwoCu3AuPatternsInOneCluster) {
    const auto& real = RealPatterns();
    if (real.empty()) GTEST_SKIP() << "the real data folder is absent";
    // The stage looks for a program by name in a folder, so only the folder of the built trovclus
    // is passed on.
    SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    SetClusterWaitTimes(0.05f, 1.0f);
    std::vector<std::pair<std::string, const Pattern*>> records;
    // The records borrow the patterns, which stay owned by the collection behind real.
    for (const auto& r : real) records.emplace_back(r.file, r.pattern.get());
    run_.sampleDatabase[0] = (output_ / "samples.par").string();
    run_.combinationFolder[0] = output_.string();
    MakeDatabase(run_.sampleDatabase[0], records);
    RunContext context = Context();
    // Has to come before the launch: it leaves the correlations in the output folder, where the
    // cluster program is then started.
    ASSERT_EQ(matchAllPatterns(context, 0), 0) << Errors();
    ASSERT_EQ(Launch(), 0) << Errors();
    EXPECT_GE(CurrentClusterRunValues().clusterCount, 1);

    std::map<std::string, int> clusterOf;
    std::istringstream membership(ReadFile(output_ / "membership.dat"));
    int pattern = 0, cluster = 0;
    while (membership >> pattern >> cluster) clusterOf[records[static_cast<std::size_t>(pattern - 1)].first] = cluster;
    // Each line of membership.dat pairs a pattern number, counted from 1, with its cluster, so
    // pattern 1 is records[0]. Equal sizes show that no pattern was left out.
    ASSERT_EQ(clusterOf.size(), records.size());
    EXPECT_EQ(clusterOf.at("Cu3Au-1.raw"), clusterOf.at("Cu3Au-2.raw"));
}

// Gives every entry a recognisable text before the reading, so that a test can tell an entry that
// was filled from one that was left alone: entry 2 starts as "type2", "label2" and "folder2".
class DataCombinations : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        output_ = Folder("out");
        run_.outputFolder = output_.string();
        for (std::size_t k = 0; k < run_.dataTypeName.size(); ++k) {
            run_.dataTypeName[k] = "type" + std::to_string(k);
            run_.dataTypeLabel[k] = "label" + std::to_string(k);
            run_.combinationFolder[k] = "folder" + std::to_string(k);
        }
    }
    fs::path output_;
};

TEST_F(DataCombinations, PairsOfFieldsFillTheEntries) {
    run_.numDataSets = 4;
    std::string text;
    // Four sets have 15 combinations (2 to the power 4, less 1), which fills entries 0 to 14. The
    // names contain a comma, so the quotes have to keep it inside the field.
    for (int k = 1; k <= 15; ++k)
        text += "\"C" + std::to_string(k) + "\",\"Set " + std::to_string(k) + ", combined\"\r\n";
    WriteFile(output_ / "data_sets.dat", text);
    readDataCombinations(run_);
    EXPECT_EQ(run_.dataTypeLabel[0], "C1");
    EXPECT_EQ(run_.combinationFolder[0], (output_ / "C1").string());
    EXPECT_EQ(run_.dataTypeName[0], "Set 1, combined");
    EXPECT_EQ(run_.dataTypeLabel[14], "C15");
    EXPECT_EQ(run_.dataTypeName[14], "Set 15, combined");
}

TEST_F(DataCombinations, PlainFieldsAndWhatIsLeft) {
    run_.numDataSets = 2;
    // Two sets allow three combinations but the file has two pairs, so entry 2 keeps its text. The
    // fields have no quotes, the blanks around them must go, and the lines end in a line feed
    // alone.
    WriteFile(output_ / "data_sets.dat", "  PXRD1 , Powder XRD\nRaman2,Raman\n");
    readDataCombinations(run_);
    EXPECT_EQ(run_.dataTypeLabel[1], "Raman2");
    EXPECT_EQ(run_.dataTypeName[0], "Powder XRD");
    EXPECT_EQ(run_.dataTypeName[2], "type2");  // past the last pair

    // Without the file the combinations are numbered.
    fs::remove(output_ / "data_sets.dat");
    readDataCombinations(run_);
    // Two sets give three numbered names, "1" to "3"; entry 3 lies past them, and the labels are
    // not touched.
    EXPECT_EQ(run_.dataTypeName[0], "1");
    EXPECT_EQ(run_.dataTypeName[1], "2");
    EXPECT_EQ(run_.dataTypeName[2], "3");
    EXPECT_EQ(run_.dataTypeName[3], "type3");
    EXPECT_EQ(run_.dataTypeLabel[2], "label2");
}

TEST_F(DataCombinations, AFolderOutsideTheOutputFolderEndsTheReading) {
    run_.numDataSets = 2;
    // The second pair climbs out of the output folder. What was read before it stays, while the
    // pair itself and everything after it, here "B", is dropped.
    WriteFile(output_ / "data_sets.dat", "A,first\n../x,escape\nB,second\n");
    readDataCombinations(run_);
    EXPECT_EQ(run_.dataTypeLabel[0], "A");
    EXPECT_EQ(run_.dataTypeLabel[1], "label1");
    EXPECT_EQ(run_.combinationFolder[1], "folder1");
    EXPECT_EQ(run_.dataTypeLabel[2], "label2");
}

TEST_F(DataCombinations, OneSetChangesNothing) {
    run_.numDataSets = 1;
    // The whole description is compared. There is no data_sets.dat here, which with two sets would
    // have led to numbered names, so this also shows that numbering is skipped for one set.
    const RunDescription before = run_;
    readDataCombinations(run_);
    EXPECT_EQ(run_, before);
}

}  // namespace
}  // namespace trov::app::test
