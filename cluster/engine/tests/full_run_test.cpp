#include <gtest/gtest.h>

#include <set>

#include "cluster/engine/cluster.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"

namespace trovclus {
namespace {

class FullRun : public testing::EngineFolder {};

TEST_F(FullRun, AutomaticMethodOnFourPlantedClustersLeavesEveryResultFile) {
    const std::vector<int> sizes = {25, 25, 25, 25};
    WriteMatrix("correlations.txt", testing::PlantedClusters(sizes, 3));
    // The number of clusters the estimate gives these clusters; the estimate holds it over
    // from before when it cannot run.
    engine->ClusterNumber = 4;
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
}

}  // namespace
}  // namespace trovclus
