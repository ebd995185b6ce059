/*
 * Runs whole clustering passes through RunClusterF and checks what they leave behind: the returned
 * arguments, the files, the logs and the calls recorded by the sink. A test first writes its input
 * files, then sends a ClusterArguments through Run. Where the fate of older results matters,
 * marker files are planted beforehand. A failed pass is recognised by a cluster count of -999.
 */
#include "cluster/engine/cluster.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

class RunSequence : public testing::EngineFolder {
protected:
    // The argument arrives by value, so a test sees what the engine changed only through the
    // return value, and its own copy can start a second call unchanged.
    ClusterArguments Run(ClusterArguments a) {
        RunClusterF(*engine, a);
        return a;
    }
    static std::vector<std::vector<double>> Groups(int n) {
        // Two groups of similar patterns.
        std::vector<std::vector<double>> m(n, std::vector<double>(n));
        // For n = 4 the pair i = 0, j = 1 lies in one group and gets 0.9, while i = 0, j = 2 gets
        // 0.2 + 0.002 = 0.202. The i + j term keeps the matrix symmetric without making all values
        // between the groups equal.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) m[i][j] = i == j ? 1.0 : ((i < n / 2) == (j < n / 2) ? 0.9 : 0.2 + 0.001 * (i + j));
        return m;
    }
    bool ErrorLogHas(const std::string& text) { return ReadFile("errorlog.txt").find(text) != std::string::npos; }
};

TEST_F(RunSequence, NoMatrixGivesMinus999AndClosesEverything) {
    ClusterArguments a;
    a.clusters = 4;
    a.cutLevel = 0.5f;
    a = Run(a);
    EXPECT_EQ(a.clusters, -999);
    EXPECT_FLOAT_EQ(a.cutLevel, 0.5f);
    EXPECT_TRUE(ErrorLogHas(" ERROR: No correlation matrix file found."));
    EXPECT_NE(ReadFile("TROVlog.txt").find(" Log file closed at local time: "), std::string::npos);
    for (const char* f : {"dendrogram.dat", "membership.dat", "cut_points.dat", "fort.10"}) EXPECT_FALSE(Exists(f)) << f;
    EXPECT_FALSE(engine->Units.IsOpen(kErrorUnit));
}

TEST_F(RunSequence, RedoWithoutANumberOfClusters) {
    WriteMatrix("correlations.txt", Groups(4));
    ClusterArguments a;
    a.redoDendrogram = 1;
    // The matrix is valid, so the failure comes from asking for a redo with a count of 0, and it
    // precedes any call to the sink.
    a.clusters = 0;
    a = Run(a);
    EXPECT_EQ(a.clusters, -999);
    EXPECT_TRUE(sink->calls.empty());
}

TEST_F(RunSequence, AFullPassWalksEveryStage) {
    WriteMatrix("correlations.txt", Groups(60));
    ClusterArguments a;
    a.method = -1;
    a.verbose = 1;
    a.preferredPlot = 2;
    a = Run(a);
    EXPECT_GE(a.clusters, 1);  // the combined estimate
    EXPECT_EQ(a.preferredPlot, 1);
    std::vector<std::string> statuses;
    int counting = 0;
    for (const auto& c : sink->calls)
        if (c.rfind("status ", 0) == 0) {
            // The counting stage shows once, then once more per row of its tables.
            if (c == "status ZenTROV2 Counting..") ++counting;
            // Consecutive repeats are merged, so the list shows the order of the stages and not
            // how often each reported. substr(7) cuts off the prefix "status ".
            if (statuses.empty() || statuses.back() != c.substr(7)) statuses.push_back(c.substr(7));
        }
    EXPECT_EQ(counting, 1 + 4 * 4);
    EXPECT_EQ(statuses, (std::vector<std::string>{"ZenTROV2 Starting", "ZenTROV2 Checking", "ZenTROV2 PCA (Part 1)",
                                                  "ZenTROV2 PCA (Part 2)", "ZenTROV2 MMDS", "ZenTROV2 Counting..",
                                                  "ZenTROV2 Best dendrogram", "ZenTROV2 Dendrogram",
                                                  "ZenTROV2 Silhouettes", "ZenTROV2 Fuzzy clusters", "ZenTROV2 MSTs"}));
    EXPECT_EQ(sink->calls.back(), "destroy");
    EXPECT_FALSE(ErrorLogHas(" is not available"));
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("Classification analysis for 60 patterns"), std::string::npos);
    EXPECT_NE(log.find(" Input data checking complete."), std::string::npos);
    EXPECT_NE(log.find(" Current cpu time is "), std::string::npos);
    EXPECT_TRUE(Exists("cut_points.dat"));
    EXPECT_TRUE(Exists("dendrogram.dat"));
    EXPECT_TRUE(Exists("correlations.txt"));
}

TEST_F(RunSequence, RerunKeepsEarlierResultsAndConsumesUpdateDat) {
    WriteMatrix("correlations.txt", Groups(4));
    // Each row holds a pattern and its cluster in five-character columns; 1 and 2 against 3 and 4
    // is the split of Groups(4).
    WriteFile("update.dat", "    1    1\n    2    1\n    3    2\n    4    2\n");
    // The text is no real tree, so finding it unchanged afterwards shows that the rerun did not
    // write the file again.
    WriteFile("dendrogram.dat", "tree of the earlier run\n");
    WriteFile("brief_report.tmp", "earlier summary\n");
    ClusterArguments a;
    a.clusters = 2;
    a.cutLevel = 0.3f;
    a.preferredPlot = 1;
    a = Run(a);
    EXPECT_EQ(a.clusters, 2);
    EXPECT_FLOAT_EQ(a.cutLevel, 0.3f);
    EXPECT_EQ(a.preferredPlot, 1);
    EXPECT_FALSE(Exists("update.dat"));
    EXPECT_EQ(ReadFile("dendrogram.dat"), "tree of the earlier run\n");
    EXPECT_EQ(ReadFile("brief_report.tmp"), "earlier summary\n");
    EXPECT_NE(ReadFile("TROVlog.txt").find(" Re-running the silhouettes and fuzzy clustering modules."),
              std::string::npos);
    EXPECT_FALSE(ErrorLogHas("PCA"));
}

TEST_F(RunSequence, StoppingAfterTheDendrogramDeletesTheLaterFiles) {
    WriteMatrix("correlations.txt", Groups(4));
    // Planted so that its absence afterwards means deletion, not merely that no silhouettes were
    // written.
    WriteFile("silhouettes.dat", "earlier\n");
    ClusterArguments a;
    a.method = 3;
    a.fullAnalysis = 0;
    a = Run(a);
    EXPECT_FALSE(Exists("silhouettes.dat"));
    EXPECT_TRUE(Exists("dendrogram.dat"));
}

TEST_F(RunSequence, UnusableMatrixEndsThePassAfterThePreScan) {
    WriteMatrix("correlations.txt", {{1, 1}, {1, 1}});
    ClusterArguments a;
    a = Run(a);
    EXPECT_EQ(a.clusters, -999);
    EXPECT_TRUE(ErrorLogHas(" ERROR: There are potential problems with this data:"));
    EXPECT_FALSE(ErrorLogHas("PCA"));
}

TEST_F(RunSequence, QualityControlCallConsumesItsIndexFile) {
    WriteMatrix("correlations.txt", Groups(4));
    // No listed reference is a pattern of the run, so the run fails whatever else it does.
    WriteFile("qtrov.dat", " 7\n 8\n");
    ClusterArguments a;
    a.clusters = 3;
    a = Run(a);
    EXPECT_EQ(a.clusters, -999);
    // The index file is removed even though the run failed, so a later call does not find it.
    EXPECT_FALSE(Exists("qtrov.dat"));
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV error| ZenTROV error"}));
}

TEST_F(RunSequence, TwoCallsAppendTwoFooters) {
    WriteMatrix("correlations.txt", Groups(4));
    ClusterArguments a;
    a.method = 1;
    Run(a);
    Run(a);
    const std::string log = ReadFile("TROVlog.txt");
    std::size_t count = 0;
    // Searching on from p + 1 steps past the footer just found; from p the same one would be found
    // without end.
    for (std::size_t p = log.find(" Log file closed"); p != std::string::npos; p = log.find(" Log file closed", p + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

}  // namespace
}  // namespace trovclus
