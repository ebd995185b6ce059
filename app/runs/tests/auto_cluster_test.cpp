// The cluster stage of an automatic run over stand-in cluster programs (scripts under the
// programs' names): the control file's lines, the log line, the values read back and the
// failures.

#include "app/runs/auto_cluster.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "app/core/cluster_program.h"
#include "app/runs/cluster_launch.h"
#include "auto_stages_support.h"

namespace trov::app::test {
namespace {

// Each test runs against scripts it writes itself, with short waits so that failing cases end
// quickly. The program folder and the wait times are set outside the fixture, so TearDown has to
// put them back for later tests.
class AutoCluster : public AutoStagesTest {
protected:
    void SetUp() override {
        AutoStagesTest::SetUp();
        programs_ = Folder("bin");
        SetClusterProgramFolder(programs_);
        SetClusterWaitTimes(0.05f, 0.2f);
        // These values outlive a test; without the reset a check could pass on what an earlier
        // test read.
        CurrentClusterRunValues() = ClusterRunValues{};
    }
    void TearDown() override {
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        AutoStagesTest::TearDown();
    }
    void StandIn(const std::string& name, const std::string& body) {
        const fs::path file = programs_ / name;
        WriteFile(file, "#!/bin/sh\n" + body);
        ::chmod(file.c_str(), 0755);
    }
    // Keeps a copy of the control file, writes the result and removes the control file.
    void Finishing(const std::string& name, const std::string& result) {
        // The result becomes a single-quoted printf format, so callers write "\\n" for a line end,
        // and a quote or percent sign would alter it. The names are relative: the script counts on
        // being started in the output folder, where Seen looks for the copy. The copy must precede
        // the rm, and the result is complete before the control file goes.
        StandIn(name, "cp clustering.dat control_seen.dat\nprintf '" + result +
                          "' > cluster_output.dat\nrm clustering.dat\n");
    }
    std::string Seen() const { return ReadFile(out_ / "control_seen.dat"); }
    double Seconds(std::chrono::steady_clock::time_point start) const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    fs::path programs_;
};

TEST_F(AutoCluster, TheResultGivesTheCutLevelTheClustersAndTheHint) {
    Finishing("trovclus", "0.85\\n4\\n1\\n");
    ASSERT_EQ(runClusterAnalysis(run()), 0) << ErrorLogText();
    EXPECT_FLOAT_EQ(run().cut_level, 0.85f);
    EXPECT_FLOAT_EQ(CurrentClusterRunValues().cut_level, 0.85f);
    EXPECT_EQ(CurrentClusterRunValues().clusterCount, 4);
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 1);
    EXPECT_EQ(currentRunFolder(), out_.string());
    EXPECT_EQ(Seen(), out_.string() + "/\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n0\r\n0.5\r\n0.5\r\n1\r\n1\r\n");
    EXPECT_NE(RunLogText().find("\r\nStarting cluster analysis with options - Clustering: group average link method "
                                "(Verbose Mode: 0 Debug Mode:0)."),
              std::string::npos);
    EXPECT_FALSE(autoWindow_.busy);
}

TEST_F(AutoCluster, LineEightFollowsTheEditionAndTheMethodItsTable) {
    Finishing("trovclus", "0.5\\n2\\n0\\n");
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    Prefs().ClusterType = 9;
    Prefs().ClusterDebug = true;
    Prefs().ZTuseProcrustes = 1;
    ASSERT_EQ(runClusterAnalysis(run()), 0) << ErrorLogText();
    EXPECT_EQ(Seen(), out_.string() + "/\r\n6\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0.5\r\n0.5\r\n0\r\n1\r\n");
    EXPECT_NE(RunLogText().find("Clustering:  (Verbose Mode: 0 Debug Mode:1)."), std::string::npos);

    const std::vector<std::pair<int, std::string>> names{
        {-1, "auto-determining optimal method"}, {0, ""}, {1, "single link method"}, {2, "complete link method"},
        {3, ""}, {4, "weighted average link method"}, {5, "centroid method"}, {6, ""}, {7, "group average link method"}};
    for (const auto& [method, name] : names) EXPECT_EQ(ClusterMethodName(method), name) << method;
}

TEST_F(AutoCluster, NumericDataGoToTheFragmentProgramOnlyWithFastClustering) {
    MDIMainValues().ZT_DataType = "NUMERIC";
    // The test has written no trovclus yet, so success means dTROVv2 was started. Its control file
    // has twelve lines, lacking the last two of trovclus, and its result has no hint line.
    Finishing("dTROVv2", "0.3\\n4\\n");
    ASSERT_EQ(runClusterAnalysis(run()), 0) << ErrorLogText();
    EXPECT_EQ(Seen(), out_.string() + "/\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0.5\r\n0.5\r\n");
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 0);

    Prefs().ZTperformFastClustering = 0;
    Finishing("trovclus", "0.3\\n4\\n2\\n");
    ASSERT_EQ(runClusterAnalysis(run()), 0) << ErrorLogText();
    EXPECT_EQ(Seen(), out_.string() + "/\r\n7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n0\r\n0.5\r\n0.5\r\n1\r\n1\r\n");
    // Numeric data never read a hint.
    EXPECT_EQ(CurrentClusterRunValues().clusterViewHint, 0);
}

TEST_F(AutoCluster, FailuresGoToBothLogs) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"the program reports failure", "0.5\\n-999\\n0\\n"},
        {"no cluster", "0.5\\n0\\n0\\n"},
    };
    for (const auto& [what, result] : cases) {
        // Removed so that the message found below comes from this case and not the one before.
        fs::remove(out_ / "errorlog.txt");
        Finishing("trovclus", result);
        EXPECT_EQ(runClusterAnalysis(run()), 1) << what;
        EXPECT_NE(ErrorLogText().find("Error during Cluster Analysis functions."), std::string::npos) << what;
        EXPECT_FALSE(autoWindow_.busy) << what;
    }
    fs::remove(out_ / "errorlog.txt");
    StandIn("trovclus", "rm clustering.dat\n");
    // The last case left a result with a count of 0, which would fail by itself and hide whether a
    // missing file is noticed.
    fs::remove(out_ / "cluster_output.dat");
    EXPECT_EQ(runClusterAnalysis(run()), 1);
    EXPECT_NE(ErrorLogText().find("Error during Cluster Analysis functions."), std::string::npos);
    EXPECT_NE(RunLogText().find("Error during Cluster Analysis functions."), std::string::npos);
}

TEST_F(AutoCluster, AProgramThatEndsWithoutItsWorkFailsWithinSevenSeconds) {
    // Brings back the default waits, so the seven seconds are measured against them and not the
    // fixture's short ones. The script leaves the control file in place and writes no result.
    SetClusterWaitTimes();
    for (const char* program : {"trovclus", "dTROVv2"}) {
        MDIMainValues().ZT_DataType = std::string(program) == "dTROVv2" ? "NUMERIC" : "";
        StandIn(program, "exit 0\n");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runClusterAnalysis(run()), 1) << program;
        EXPECT_LT(Seconds(start), 7.0) << program;
    }
}

TEST_F(AutoCluster, AMissingProgramFailsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runClusterAnalysis(run()), 1);
    EXPECT_LT(Seconds(start), 1.0);
    EXPECT_NE(ErrorLogText().find("Error during Cluster Analysis functions."), std::string::npos);
}

}  // namespace
}  // namespace trov::app::test
