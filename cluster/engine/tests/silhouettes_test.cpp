/*
 * Checks the results of SILHOUETTES against values worked out by hand and, on a measured profile,
 * against scikit-learn. Helpers turn distances and cluster numbers into a correlation matrix and a
 * membership file; the fixture's Run writes both, opens the file set and calls Again, which reads
 * the matrix and computes. Results are read from the engine's units, and tests that look for
 * silhouettes.dat call CLOSE_FILES first. A silhouette is s = (b - a) / max(a, b), with a the mean
 * distance to the pattern's own cluster and b that to the nearest other one.
 */
#include "cluster/engine/silhouettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "cluster/engine/files.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

using testing::Rows;

// Correlations 1 - d from the distance of every pair.
Rows FromDistances(int n, const std::vector<std::tuple<int, int, double>>& pairs) {
    // Pairs count patterns from 1, and a pair left out keeps correlation 1, that is distance 0, as
    // the diagonal must. A distance of 0.1 between 1 and 2 puts 0.9 into r[0][1] and r[1][0].
    Rows r(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 1.0));
    for (const auto& [i, j, d] : pairs) r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] =
        r[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] = 1.0 - d;
    return r;
}

// Distance inside a cluster and between clusters, by cluster number.
Rows TwoLevels(const std::vector<int>& cluster, double inside, double between) {
    const int n = static_cast<int>(cluster.size());
    std::vector<std::tuple<int, int, double>> pairs;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            pairs.emplace_back(i, j, cluster[static_cast<std::size_t>(i - 1)] == cluster[static_cast<std::size_t>(j - 1)] ? inside : between);
    return FromDistances(n, pairs);
}

std::string Membership(const std::vector<int>& cluster) {
    std::string text;
    for (std::size_t i = 0; i < cluster.size(); ++i)
        text += trov::FixedI(static_cast<long long>(i + 1), 5) + trov::FixedI(cluster[i], 5) + "\n";
    return text;
}

std::string Line(int pattern, int label, float s) {
    // The three fields end at columns 17, 24 and 35, which is why tests cut rows with substr(0,
    // 17) and substr(24).
    return trov::FixedLine().X(10).I(pattern, 7).I(label, 7).F(s, 11, 3).str();
}

class Silhouettes : public testing::EngineFolder {
protected:
    // Writes the matrix and the membership file, opens the file set and runs the silhouettes.
    void Run(const Rows& rows, const std::vector<int>& cluster, const std::string& extraFlags = "") {
        testing::WriteExactMatrix("correlations.txt", rows);
        WriteFile("membership.dat", Membership(cluster));
        if (!extraFlags.empty()) WriteFile("amorphous.dat", extraFlags);
        testing::OpenFileSet(*engine, n);
        Again();
    }
    void Again() {
        int read = 0;
        READ_CORRELATION_MATRIX(*engine, engine->CorrelationMatrix, n, read);
        // A failed read leaves only this function, not the test; status then keeps its earlier
        // value, which is -1 on a first call and matches no expected result.
        ASSERT_EQ(read, 0);
        SILHOUETTES(*engine, engine->CorrelationMatrix, n, clusters, 0, status);
    }
    std::vector<std::string> UnitLines(int unit) { return Lines(engine->Units.Content(unit)); }
    // The listing of the log: the lines after its heading, up to the closing separator.
    std::vector<std::string> Listing() {
        const auto log = UnitLines(kLogUnit);
        auto at = std::find(log.begin(), log.end(), "           Pattern  Cluster Silhouette");
        std::vector<std::string> out;
        if (at == log.end()) return out;
        for (++at; at != log.end(); ++at) out.push_back(*at);
        return out;
    }
    int n = 0;
    int clusters = -1;
    int status = -1;
};

const std::string kSeparator = std::string(12, ' ') + std::string(25, '~');

TEST_F(Silhouettes, ThreePatternsLeaveNoTrace) {
    Run(TwoLevels({1, 1, 2}, 0.1, 0.9), {1, 1, 2});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(engine->Units.Content(kLogUnit).empty());
    EXPECT_TRUE(engine->Units.Content(kLongReportUnit).empty());
    CLOSE_FILES(*engine);
    EXPECT_FALSE(Exists("silhouettes.dat"));
}

TEST_F(Silhouettes, TwoClustersOfTwo) {
    // Each pattern has one partner at 0.1 and both others at 0.9, so s = (0.9 - 0.1) / 0.9 = 0.889
    // for all four.
    Run(TwoLevels({1, 1, 2, 2}, 0.1, 0.9), {1, 1, 2, 2});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clusters, 2);
    // The highest cluster number becomes label 1.
    EXPECT_EQ(UnitLines(kSilhouetteUnit), (std::vector<std::string>{Line(1, 2, 0.889f), Line(2, 2, 0.889f),
                                                                      Line(3, 1, 0.889f), Line(4, 1, 0.889f)}));
    EXPECT_EQ(UnitLines(kScratchUnit), UnitLines(kSilhouetteUnit));
    const auto listing = Listing();
    ASSERT_EQ(listing.size(), 6u);
    EXPECT_EQ(listing[2], kSeparator);
    EXPECT_EQ(listing[5], kSeparator);
    for (int q : {0, 1, 3, 4}) EXPECT_EQ(listing[static_cast<std::size_t>(q)].substr(24), "      0.889");
    const auto head = UnitLines(kLogUnit);
    EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 5),
              (std::vector<std::string>{"", "", "             Generation of silhouettes",
                                        "             -------------------------", ""}));
    const auto report = UnitLines(kLongReportUnit);
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[1], "                       Silhouettes");
    EXPECT_EQ(report[3], "           Pattern | Cluster | Silhouette");
    EXPECT_EQ(report[4].substr(0, 27), "                3  |      1");
    EXPECT_EQ(report[4].substr(27), "  |    0.889");
    CLOSE_FILES(*engine);
    EXPECT_TRUE(Exists("silhouettes.dat"));
}

// Pattern 1 has a = 0.1 and b = 0.8, so s = 0.875; if the lone pattern at 0.3 counted as a
// neighbour, s would be (0.3 - 0.1) / 0.3 = 0.667.
TEST_F(Silhouettes, ALonePatternGetsOneAndIsNoNeighbour) {
    // Clusters {1, 2}, {3, 4} and pattern 5 alone, nearest to everything.
    Run(FromDistances(5, {{1, 2, 0.1}, {3, 4, 0.1}, {1, 3, 0.8}, {1, 4, 0.8}, {2, 3, 0.8}, {2, 4, 0.8},
                          {1, 5, 0.3}, {2, 5, 0.3}, {3, 5, 0.3}, {4, 5, 0.3}}),
        {1, 1, 2, 2, 3});
    EXPECT_EQ(clusters, 3);
    const auto scratch = UnitLines(kScratchUnit);
    ASSERT_EQ(scratch.size(), 5u);
    EXPECT_EQ(scratch[4], Line(5, 1, 1.0f));
    // b of the others comes from the other pair, not from the nearer lone pattern.
    EXPECT_EQ(scratch[0], Line(1, 3, (0.8f - 0.1f) / 0.8f));
    // The lone pattern has a scratch row but is left out of this unit.
    EXPECT_EQ(UnitLines(kSilhouetteUnit).size(), 4u);
}

TEST_F(Silhouettes, WithoutACandidateClusterNothingIsComputed) {
    // Each case has one cluster of three and otherwise lone patterns, which are no neighbours, so
    // there is no b for the three.
    const struct {
        std::vector<int> cluster;
        int count;
    } cases[] = {{{1, 1, 1, 2, 3}, 3}, {{2, 2, 2, 1}, 2}};
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "c" + std::to_string(++k);
        std::filesystem::create_directory(sub);
        std::filesystem::current_path(sub);
        // A new engine and a folder per case keep the units and files of the first case out of the
        // second.
        engine = std::make_unique<EngineState>();
        Run(TwoLevels(c.cluster, 0.1, 0.9), c.cluster);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(clusters, c.count);
        EXPECT_TRUE(engine->Units.Content(kSilhouetteUnit).empty());
        EXPECT_EQ(Listing(), (std::vector<std::string>{kSeparator, "", "           None"})) << k;
        for (const auto& l : UnitLines(kScratchUnit)) {
            // A lone pattern has 1; 2 lies outside the range -1 to 1 of a silhouette, so it cannot
            // be taken for a computed value.
            const float s = std::stof(l.substr(24));
            EXPECT_TRUE(s == 2.0f || s == 1.0f) << l;
        }
        CLOSE_FILES(*engine);
        EXPECT_TRUE(Exists("silhouettes.dat"));
        // The file exists but is empty, unlike after the run on three patterns, which leaves no
        // file at all.
        EXPECT_EQ(ReadFile("silhouettes.dat"), "");
        std::filesystem::current_path("..");
    }
}

TEST_F(Silhouettes, FewerThanTwoClusters) {
    Run(TwoLevels({4, 4, 4, 4}, 0.1, 0.9), {4, 4, 4, 4});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clusters, 1);
    const auto log = UnitLines(kLogUnit);
    EXPECT_EQ(log[log.size() - 2], " Too few clusters (1) for silhouettes.");
    EXPECT_EQ(engine->KeepFlags[kSilhouetteUnit], 0);
}

TEST_F(Silhouettes, HalfIsNoProblemAndNegativeIsFlagged) {
    // Distances 0.25 inside and 0.5 between (exact in binary): s = 0.5 for everyone.
    Run(TwoLevels({3, 3, 1, 1}, 0.25, 0.5), {3, 3, 1, 1});
    // Cluster 3 is the higher of the two numbers in use, hence label 1. Here s = (0.5 - 0.25) /
    // 0.5.
    EXPECT_EQ(UnitLines(kSilhouetteUnit)[0], Line(1, 1, 0.5f));
    for (const auto& l : Listing()) EXPECT_EQ(l.find('*'), std::string::npos) << l;

    std::filesystem::create_directory("b");
    std::filesystem::current_path("b");
    engine = std::make_unique<EngineState>();
    // Pattern 1 has a = 0.6 and b = 0.4, hence s = -0.2 / 0.6 = -0.333 and the asterisk; its
    // partner 2, with b = 0.9, stays positive at 0.3 / 0.9 = 0.333.
    Run(FromDistances(4, {{1, 2, 0.6}, {3, 4, 0.1}, {1, 3, 0.4}, {1, 4, 0.4}, {2, 3, 0.9}, {2, 4, 0.9}}), {1, 1, 2, 2});
    const auto listing = Listing();
    const auto flagged = std::find(listing.begin(), listing.end(), Line(1, 2, (0.4f - 0.6f) / 0.6f) + " *");
    EXPECT_NE(flagged, listing.end());
    EXPECT_NE(std::find(listing.begin(), listing.end(), " Possible problem patterns are flagged with an asterix (*)"),
              listing.end());
    std::filesystem::current_path("..");
}

TEST_F(Silhouettes, NonCrystallinePatternsTakeNoPart) {
    // Only pattern 5 is left out: the 1 on the first line excludes nothing, as pattern 1 still
    // gets its row below.
    Run(TwoLevels({1, 1, 2, 2, 1}, 0.1, 0.9), {1, 1, 2, 2, 1}, "1\n5\n");
    EXPECT_EQ(status, 0);
    const auto scratch = UnitLines(kScratchUnit);
    ASSERT_EQ(scratch.size(), 4u);
    EXPECT_EQ(scratch[0], Line(1, 2, 0.889f));
    for (const auto& l : UnitLines(kLogUnit)) EXPECT_NE(l.substr(0, 17), "                5") << l;
}

TEST_F(Silhouettes, ARerunReplacesTheEarlierSection) {
    Run(TwoLevels({1, 1, 2, 2}, 0.1, 0.9), {1, 1, 2, 2});
    Again();
    const auto report = UnitLines(kLongReportUnit);
    EXPECT_EQ(std::count(report.begin(), report.end(), "                       Silhouettes"), 1);
    // The heading line and all after it are written again after the earlier empty line.
    EXPECT_EQ(report.size(), 9u);
}

TEST_F(Silhouettes, AMembershipFileThatDoesNotFitIsRefused) {
    // The files fail in three ways for a matrix of four patterns: a row too few, pattern 9 beyond
    // the range 1 to 4, and a pattern that is not a number.
    const struct {
        const char* text;
    } cases[] = {{"    1    1\n    2    1\n    3    2\n"}, {"    1    1\n    2    1\n    3    2\n    9    2\n"},
                 {"    1    1\n    2    1\n    3    2\n    x    2\n"}};
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "c" + std::to_string(++k);
        std::filesystem::create_directory(sub);
        std::filesystem::current_path(sub);
        engine = std::make_unique<EngineState>();
        testing::WriteExactMatrix("correlations.txt", TwoLevels({1, 1, 2, 2}, 0.1, 0.9));
        WriteFile("membership.dat", c.text);
        testing::OpenFileSet(*engine, n);
        Again();
        EXPECT_EQ(status, 1) << k;
        EXPECT_EQ(UnitLines(kLogUnit).back(), " Error in reading cluster information");
        EXPECT_EQ(UnitLines(kErrorUnit).back(), " Error in reading cluster information");
        EXPECT_TRUE(engine->Units.Content(kSilhouetteUnit).empty());
        std::filesystem::current_path("..");
    }
}

TEST_F(Silhouettes, WidthsAgreeWithScikitLearnOnAMeasuredProfile) {
    const Rows rows = testing::ProfileWindows(40, 200, 95);
    if (rows.empty()) GTEST_SKIP() << "the real data folder is absent";
    std::vector<int> cluster;
    // Four clusters of ten windows each, interleaved.
    for (int i = 0; i < 40; ++i) cluster.push_back(1 + (i * 7 % 40) / 10);
    Run(rows, cluster);
    ASSERT_EQ(status, 0);
    std::ostringstream script;
    // The script reads the files Run has just written. The diagonal is set to exactly 0 because
    // silhouette_samples rejects a precomputed matrix with nonzero values there, and nine digits
    // are far finer than the tolerance of 2e-5 below.
    script << "import numpy as np\n"
              "from sklearn.metrics import silhouette_samples\n"
              "r = np.loadtxt('correlations.txt').astype(np.float32).astype(np.float64)\n"
              "d = 1.0 - np.abs(r)\n"
              "np.fill_diagonal(d, 0.0)\n"
              "labels = np.loadtxt('membership.dat', dtype=int)[:, 1]\n"
              "print(' '.join('%.9g' % s for s in silhouette_samples(d, labels, metric='precomputed')))\n";
    std::string out;
    if (!testing::RunPython(script.str(), out)) GTEST_SKIP() << "scikit-learn is not installed";
    std::istringstream in(out);
    std::vector<double> want;
    for (double s; in >> s;) want.push_back(s);
    ASSERT_EQ(want.size(), 40u);
    const auto& list = engine->ClusterMemberList;
    ASSERT_EQ(list.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        // scikit-learn returns the widths in row order, so the members must stand in pattern order
        // for the two lists to match entry by entry. Relabelling the clusters does not matter, as
        // a width does not depend on their numbers.
        EXPECT_EQ(list[i].pattern, static_cast<int>(i + 1));
        EXPECT_NEAR(list[i].silhouette, want[i], 2e-5) << i + 1;
    }
}

}  // namespace
}  // namespace trovclus
