#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "cluster/engine/cluster.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

class FullRun : public testing::EngineFolder {};

TEST_F(FullRun, AutomaticMethodOnFourPlantedClustersLeavesEveryResultFile) {
    // Four families of profiles: the number of clusters comes from the estimate alone.
    const std::vector<int> sizes = {25, 25, 25, 25};
    WriteMatrix("correlations.txt", testing::ProfileFamilies(sizes, 1));
    ClusterArguments a;
    a.method = -1;
    a.fullAnalysis = 1;
    a.fuzzyOwnLimit = 0.9f;
    a.fuzzyOtherLimit = 0.05f;
    RunClusterF(*engine, a);

    EXPECT_EQ(a.clusters, 4);
    EXPECT_GT(a.cutLevel, 0.15f);
    EXPECT_LT(a.cutLevel, 0.75f);
    for (const char* f : {"dendrogram.dat", "membership.dat", "cut_points.dat", "silhouettes.dat", "fuzzy.dat", "mst.dat"})
        EXPECT_TRUE(Exists(f)) << f;
    EXPECT_EQ(Lines(ReadFile("cut_points.dat")).size(), 7u);

    const auto members = Lines(ReadFile("membership.dat"));
    ASSERT_EQ(members.size(), 100u);
    std::set<int> clusters;
    std::vector<int> of;
    for (const auto& l : members) {
        of.push_back(std::stoi(l.substr(5, 5)));
        clusters.insert(of.back());
    }
    EXPECT_EQ(clusters.size(), 4u);
    for (std::size_t i = 0; i < 100; ++i)
        for (std::size_t j = i + 1; j < 100; ++j) EXPECT_EQ(of[i] == of[j], i / 25 == j / 25) << i + 1 << " " << j + 1;

    const auto silhouettes = Lines(ReadFile("silhouettes.dat"));
    EXPECT_EQ(silhouettes.size(), 100u);
    const auto tree = Lines(ReadFile("mst.dat"));
    ASSERT_GE(tree.size(), 101u);
    EXPECT_EQ(tree[tree.size() - 101], "LINK_TABLE");
    EXPECT_EQ(tree[tree.size() - 100], "     4");
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find(" ZenTROV has selected the "), std::string::npos);
    EXPECT_NE(log.find(" Program will use the "), std::string::npos);
    EXPECT_NE(log.find("\n Combined weighted estimate of the number of clusters is 4\n"), std::string::npos);
    EXPECT_NE(ReadFile("brief_report.tmp").find("\nThe estimated number of clusters is 4\n"), std::string::npos);
}

TEST_F(FullRun, DisplayEstimatesComeFromTheirOwnMatrices) {
    // Correlations drawn at random around 0.9 and 0.15 are no correlations of profiles: the
    // matrix has many large eigenvalues of either sign, so the shares 0.9 and 0.95 are reached
    // only far into the noise. The untransformed components see the similarities, the
    // transformed ones and the scaling the distances 1 - |r|; the cut estimators look only
    // around the scaling's estimate.
    WriteMatrix("correlations.txt", testing::PlantedClusters({25, 25, 25, 25}, 3));
    ClusterArguments a;
    a.method = 3;
    a.fullAnalysis = 0;
    RunClusterF(*engine, a);

    const std::string script = R"(
import numpy as np
r = np.loadtxt("correlations.txt")
n = len(r)
def estimate(values, target):
    values = np.clip(values, 0.0, None)
    share = np.cumsum(values) / values.sum()
    return int(np.argmin(np.abs(share - target))) + 1
d = 1.0 - np.abs(r)
z = (d - d.mean(axis=0)) / d.std(axis=0, ddof=1)
q = d * d
b = -0.5 * (q - q.mean(axis=1)[:, None] - q.mean(axis=0)[None, :] + q.mean())
print(estimate(np.linalg.eigvalsh(r)[::-1], 0.9), estimate(np.linalg.eigvalsh(z @ z.T)[::-1], 0.95),
      estimate(np.linalg.eigvalsh(b)[::-1], 0.95))
)";
    std::string out;
    if (!testing::RunPython(script, out)) GTEST_SKIP() << "numpy is not installed";
    int untransformed = 0, transformed = 0, scaling = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d", &untransformed, &transformed, &scaling), 3) << out;
    EXPECT_EQ(engine->ClusterEstimates[1], untransformed);
    EXPECT_EQ(engine->ClusterEstimates[2], transformed);
    EXPECT_EQ(engine->ClusterEstimates[3], scaling);
    EXPECT_GT(scaling, 8);  // so four clusters lie outside the window of the cut estimators
    const std::string log = ReadFile("TROVlog.txt");
    const std::string first = "\n  No of clusters   Gamma       C-H        C\n" + trov::FixedI(scaling + 4, 10) + " ";
    EXPECT_NE(log.find(first), std::string::npos);
    // Whatever the cut estimators add, the weighted estimate is not four.
    EXPECT_NE(a.clusters, 4);
    EXPECT_EQ(a.clusters, engine->ClusterNumber);
}

}  // namespace
}  // namespace trovclus
