/*
 * Checks the minimum spanning tree grown from pattern 1, together with the tree file and log
 * written for it. Run goes the whole way: it writes the correlations, opens the file set, reads
 * the matrix back and calls MINIMUM_SPANNING_TREE. The tree file starts with pattern lines copied
 * from one of the coordinate files, chosen by their fit values, followed by LINK_TABLE, the number
 * of links and the links. The search itself is compared with a plain rescan of all pairs and,
 * where available, with scipy.
 */
#include "cluster/engine/mst.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>

#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"
#include "cluster/engine/text_fields.h"

namespace trovclus {
namespace {

using testing::Rows;

class SpanningTree : public testing::EngineFolder {
protected:
    void Run(const Rows& rows, int clusterNumber = 2, int distanceSwitch = 0) {
        testing::WriteExactMatrix("correlations.txt", rows);
        // The member n starts at 0 and gets its value here, so this call has to come after the
        // matrix is written and before it is read.
        testing::OpenFileSet(*engine, n);
        int status = 0;
        READ_CORRELATION_MATRIX(*engine, engine->CorrelationMatrix, n, status);
        ASSERT_EQ(status, 0);
        MINIMUM_SPANNING_TREE(*engine, engine->CorrelationMatrix, engine->ClusterMembership, n, clusterNumber,
                              distanceSwitch);
    }
    std::vector<std::string> UnitLines(int unit) { return Lines(engine->Units.Content(unit)); }
    int n = 0;
};

TEST_F(SpanningTree, ThreePatterns) {
    WriteFile("pca.dat", " 0.900\n   1 first pattern line\n   2 second\n   3 third\n");
    // The distances 1 - |r| are 0.2 for patterns 1 and 2, 0.5 for 1 and 3 and 0.3 for 2 and 3. The
    // tree takes 0.2 and 0.3, which add up to the 0.5000 in the log. The sign of -0.7 plays no
    // part.
    Run({{1, 0.8, 0.5}, {0.8, 1, -0.7}, {0.5, -0.7, 1}});
    const auto tree = UnitLines(kMstUnit);
    ASSERT_EQ(tree.size(), 7u);
    // The fit value on the first line of the coordinate file is not copied. The text has 23
    // characters and is filled up to 80.
    EXPECT_EQ(tree[0], "   1 first pattern line" + std::string(80 - 23, ' '));
    EXPECT_EQ(tree[2].size(), 80u);
    EXPECT_EQ(tree[3], "LINK_TABLE");
    // The number of links, one less than the number of patterns.
    EXPECT_EQ(tree[4], "     2");
    EXPECT_EQ(tree[5], "     1     2   0.20000");
    EXPECT_EQ(tree[6], "     2     3   0.30000");
    EXPECT_EQ(engine->KeepFlags[kMstUnit], 1);
    const auto log = UnitLines(kLogUnit);
    const std::vector<std::string> want = {"",
                                           "",
                                           std::string(15, ' ') + "       Minimum spanning tree",
                                           std::string(15, ' ') + "       ---------------------",
                                           "",
                                           " Step number:    1 Pattern number    1 --->   2 distance =  0.200",
                                           " Step number:    2 Pattern number    2 --->   3 distance =  0.300",
                                           "",
                                           " Total path length for the tree is    0.5000",
                                           "",
                                           " End of minimum spanning tree.",
                                           ""};
    EXPECT_EQ(log, want);
}

TEST_F(SpanningTree, EqualDistancesLinkToTheFirstPattern) {
    Run({{1, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0.5, 1}});
    const auto tree = UnitLines(kMstUnit);
    ASSERT_EQ(tree.size(), 4u);  // no coordinate file written: no pattern lines
    EXPECT_EQ(tree[2], "     1     2   0.50000");
    // When pattern 2 joins, its distance to pattern 3 only equals the one from pattern 1. An equal
    // distance doesn't replace the partner, so the link stays with 1.
    EXPECT_EQ(tree[3], "     1     3   0.50000");
}

TEST_F(SpanningTree, TheBetterDisplayIsCopied) {
    // Each case gives the two fit values, the text of amorphous.dat if there is one, the keep flag
    // of the reduced files, and the file whose lines are expected.
    const struct {
        const char* pcaFit;
        const char* mmdsFit;
        const char* flags;
        int keepReduced;
        const char* source;
    } cases[] = {
        {" 0.900", " 0.950", "", 0, "mmds"},
        {" 0.950", " 0.950", "", 0, "pca"},  // equal values: principal components
        {"   900", "   950", "", 0, "mmds"},  // three decimals implied
        {" 0.900", " 0.950", "1\n4\n", 1, "mmds_na"},
        {" 0.900", " 0.950", "1\n4\n", 0, "mmds"},  // the reduced file was not written in this run
        {" 0.950", " 0.900", "1\n4\n", 1, "pca_na"},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "c" + std::to_string(++k);
        std::filesystem::create_directory(sub);
        // Each case has a folder and an engine of its own, so an amorphous.dat or a keep flag from
        // one case can't affect the next.
        std::filesystem::current_path(sub);
        engine = std::make_unique<EngineState>();
        WriteFile("pca.dat", std::string(c.pcaFit) + "\npca\n");
        WriteFile("mmds.dat", std::string(c.mmdsFit) + "\nmmds\n");
        // Both reduced files carry a fit of 0.000, so they can't decide between the methods. The
        // choice has to come from the fits in the full files, even when a reduced file is then
        // copied.
        WriteFile("pca_na.dat", " 0.000\npca_na\n");
        WriteFile("mmds_na.dat", " 0.000\nmmds_na\n");
        if (*c.flags) WriteFile("amorphous.dat", c.flags);
        testing::WriteExactMatrix("correlations.txt", testing::PlantedClusters({2, 2}));
        testing::OpenFileSet(*engine, n);
        engine->KeepFlags[kMmdsNaUnit] = engine->KeepFlags[kPcaNaUnit] = c.keepReduced;
        int status = 0;
        READ_CORRELATION_MATRIX(*engine, engine->CorrelationMatrix, n, status);
        MINIMUM_SPANNING_TREE(*engine, engine->CorrelationMatrix, engine->ClusterMembership, 3, 2, 0);
        // The second line of each coordinate file is its own name, so the first line of the tree
        // file shows which one was copied.
        EXPECT_EQ(UnitLines(kMstUnit).front(), std::string(c.source) + std::string(80 - std::string(c.source).size(), ' '))
            << k;
        // Goes back up, since the next case creates its folder relative to the current one.
        std::filesystem::current_path("..");
    }
}

TEST_F(SpanningTree, DistancesAsGivenCopyMetricScaling) {
    // Principal components have by far the better fit here, 0.990 against 0.100. With distances as
    // given the fit isn't consulted, and the metric scaling file is copied.
    WriteFile("pca.dat", " 0.990\npca\n");
    WriteFile("mmds.dat", " 0.100\nmmds\n");
    testing::WriteExactMatrix("correlations.txt", testing::PlantedClusters({3}));
    testing::OpenFileSet(*engine, n);
    // The distances replace the opened matrix directly and are not read from the file, so the
    // correlations written above don't enter the tree.
    RealMatrix& d = engine->CorrelationMatrix;
    const float given[3][3] = {{0, 0.2f, 0.7f}, {0.2f, 0, 0.4f}, {0.7f, 0.4f, 0}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) d(i, j) = given[i - 1][j - 1];
    MINIMUM_SPANNING_TREE(*engine, d, engine->ClusterMembership, 3, 1, 1);
    const auto tree = UnitLines(kMstUnit);
    EXPECT_EQ(tree[0].substr(0, 5), "mmds ");
    EXPECT_EQ(tree[3], "     1     2   0.20000");
    EXPECT_EQ(tree[4], "     2     3   0.40000");
}

TEST_F(SpanningTree, ACoordinateFileLongerThanThePatternsIsCutAfterOneMoreLine) {
    // Seven lines follow the fit value, but there are three patterns. Lines a to d are copied and
    // the link table comes next, so the line of 90 characters is not reached.
    WriteFile("pca.dat", " 0.900\na\nb\nc\nd\ne\nf\n" + std::string(90, 'x') + "\n");
    Run({{1, 0.8, 0.5}, {0.8, 1, -0.7}, {0.5, -0.7, 1}});
    const auto tree = UnitLines(kMstUnit);
    EXPECT_EQ(tree[3].substr(0, 1), "d");
    EXPECT_EQ(tree[4], "LINK_TABLE");
}

// Prim's method as the rule reads: every step rescans every tree pattern against every
// pattern outside.
std::vector<std::pair<int, int>> Rescan(const RealMatrix& d, int n) {
    std::vector<char> in(static_cast<std::size_t>(n + 1), 0);
    // The tree starts from pattern 1, which also sets the order in which links are listed.
    in[1] = 1;
    std::vector<std::pair<int, int>> links;
    for (int step = 1; step < n; ++step) {
        // Built anew in every step. This is the slow part that the tested search avoids by
        // carrying its best distances along, and it keeps this version simple enough to act as the
        // reference.
        std::vector<float> best(static_cast<std::size_t>(n + 1), FLT_MAX);
        std::vector<int> partner(static_cast<std::size_t>(n + 1), 0);
        for (int u = 1; u <= n; ++u) {
            if (!in[static_cast<std::size_t>(u)]) continue;
            // Row u is in the tree and column v outside it, so d(u, v) is read and not d(v, u).
            // The strict comparison leaves equal distances with the lowest u.
            for (int v = 1; v <= n; ++v)
                if (!in[static_cast<std::size_t>(v)] && d(u, v) < FLT_MAX && d(u, v) < best[static_cast<std::size_t>(v)]) {
                    best[static_cast<std::size_t>(v)] = d(u, v);
                    partner[static_cast<std::size_t>(v)] = u;
                }
        }
        float shortest = FLT_MAX;
        int next = 0;
        // Again strict, so among equally near patterns the lowest number joins first.
        for (int v = 1; v <= n; ++v)
            if (!in[static_cast<std::size_t>(v)] && partner[static_cast<std::size_t>(v)] != 0 &&
                best[static_cast<std::size_t>(v)] < shortest) {
                shortest = best[static_cast<std::size_t>(v)];
                next = v;
            }
        // Nothing outside can be reached, as with distances of FLT_MAX. The tree then no longer
        // changes, and fewer than n - 1 links are returned.
        if (next == 0) continue;
        links.emplace_back(partner[static_cast<std::size_t>(next)], next);
        in[static_cast<std::size_t>(next)] = 1;
    }
    return links;
}

TEST(SpanningTreeSearch, CarriedBestDistancesLinkLikeAFullRescan) {
    for (int n : {5, 19, 44})
        for (unsigned seed : {2u, 3u, 11u}) {
            // So few different values make many equal distances, and the two searches agree only
            // if they settle ties by the same rules.
            RealMatrix d = testing::Distances(testing::FewValues(n, seed, {0.9, 0.9, 0.7, 0.5, 0.5}));
            // The mirrored entry d(n, 2) keeps its value. The short distance thus counts when 2 is
            // in the tree and n is outside, but not the other way round.
            d(2, n) = 0.05f;  // one-sided: the tree reads row by row
            std::vector<int> from, to;
            ASSERT_EQ(MIN_SPAN_TREE(d, n, from, to), n - 1);
            const auto want = Rescan(d, n);
            ASSERT_EQ(want.size(), from.size());
            for (std::size_t t = 0; t < want.size(); ++t) {
                EXPECT_EQ(from[t], want[t].first) << n << " " << seed << " " << t;
                EXPECT_EQ(to[t], want[t].second) << n << " " << seed << " " << t;
            }
        }
}

TEST_F(SpanningTree, TotalLengthAgreesWithScipyOnAMeasuredProfile) {
    const Rows rows = testing::ProfileWindows(40, 200, 95);
    if (rows.empty()) GTEST_SKIP() << "the real data folder is absent";
    Run(rows);
    float total = 0.0f;
    const auto tree = UnitLines(kMstUnit);
    int links = 0;
    bool inLinks = false;
    for (std::size_t q = 0; q < tree.size(); ++q) {
        if (tree[q] == "LINK_TABLE") {
            inLinks = true;
            // Together with the step of the loop this passes the marker and the line with the
            // number of links.
            ++q;
            continue;
        }
        if (!inLinks) continue;
        // The two pattern numbers take six columns each, so the distance starts at column 12.
        total += std::stof(tree[q].substr(12));
        ++links;
    }
    EXPECT_EQ(links, 39);
    // The values go through single precision first, as in the engine, and are summed in double
    // precision. Ties may lead scipy to other links, but every minimum spanning tree has the same
    // total length, so only the totals are compared.
    const std::string script =
        "import numpy as np\n"
        "from scipy.sparse.csgraph import minimum_spanning_tree\n"
        "r = np.loadtxt('correlations.txt').astype(np.float32).astype(np.float64)\n"
        "d = 1.0 - np.abs(r)\n"
        "np.fill_diagonal(d, 0.0)\n"
        "print('%.9g' % minimum_spanning_tree(d).sum())\n";
    std::string out;
    if (!testing::RunPython(script, out)) GTEST_SKIP() << "scipy is not installed";
    // Rounding to five decimals can shift each link by 0.000005, or about 0.0002 over 39 links,
    // which the tolerance covers.
    EXPECT_NEAR(total, std::stod(out), 5e-4);  // the file holds five decimals per link
    const auto log = UnitLines(kLogUnit);
    // The total is followed by a blank line, the closing message and another blank line, which
    // makes it the fourth line from the end.
    const std::string last = log[log.size() - 4];
    ASSERT_EQ(last.rfind(" Total path length for the tree is", 0), 0u);
    EXPECT_NEAR(std::stod(last.substr(34)), std::stod(out), 1e-4);
}

}  // namespace
}  // namespace trovclus
