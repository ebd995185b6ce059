// The dendrogram and its cut, checked on the worked examples and against scipy's linkage; the
// silhouettes against R's cluster package.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "cluster/fragment/dendrogram.h"
#include "cluster/fragment/tests/modules_fixture.h"
#include "platform/fixed_field.h"

namespace dtrov::testing {
namespace {

// "correlations.txt" whose dissimilarities 1 - s are d (the diagonal 0), with seven decimals.
std::string FromDistances(const std::vector<std::vector<double>>& d) {
    // DENDROGRAM reads similarities, so a distance of 0.1 is written as 0.9000000. The extra blank
    // keeps two items apart even when a value fills all ten columns.
    std::string text;
    for (const auto& row : d) {
        for (double v : row) text += " " + trov::FixedF(1.0 - v, 10, 7);
        text += "\n";
    }
    return text;
}

// Pairs count objects from 1 and are mirrored: {1, 2} at 0.1 sets d[0][1] and d[1][0]. A pair not
// listed gets rest. The pairs are laid over the zero diagonal last, so they must name two
// different objects.
std::vector<std::vector<double>> Distances(int n, const std::map<std::pair<int, int>, double>& pairs, double rest) {
    std::vector<std::vector<double>> d(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), rest));
    for (int i = 0; i < n; ++i) d[i][i] = 0.0;
    for (const auto& [p, v] : pairs) d[p.first - 1][p.second - 1] = d[p.second - 1][p.first - 1] = v;
    return d;
}

// Runs DENDROGRAM alone on a matrix written by the test. The tests then look at the run state
// (Joins, CutValue, Status) and at the files left in the folder, which they read only after Tree
// has closed the set.
class Trees : public Modules {
protected:
    // One tree of the matrix by method with the given number of clusters.
    void Tree(const std::string& matrix, int method, int clusters, bool verbose = false) {
        WriteFile("correlations.txt", matrix);
        OpenSet(verbose);
        // Metric scaling, which sets the cluster count in a full run, is not called here, so the
        // count is given by hand before the tree is cut.
        run->NClust = clusters;
        DENDROGRAM(*run, method);
        CloseSet();
    }
    // The file alternates object number and cluster number, so every second value from index 1 is
    // a cluster: "1 1 2 1 3 2 4 2" gives {1, 1, 2, 2}.
    std::vector<int> Membership() {
        std::vector<int> out;
        const auto v = Numbers(ReadFile("membership.dat"));
        for (std::size_t k = 1; k < v.size(); k += 2) out.push_back(static_cast<int>(v[k]));
        return out;
    }
};

TEST_F(Trees, FourObjectsBySingleLink) {
    Tree(FromDistances(Distances(4, {{{1, 2}, 0.1}, {{3, 4}, 0.2}}, 0.9)), 1, 2);
    EXPECT_EQ(run->Status, 0);
    // The joins are at 0.1, 0.2 and 0.9. Two clusters remain after the second, and the cut lies
    // halfway to the third: (0.2 + 0.9) / 2 = 0.55.
    EXPECT_NEAR(run->CutValue, 0.55f, 1e-6);
    EXPECT_EQ(Membership(), (std::vector<int>{1, 1, 2, 2}));
    // After the header come the number of objects, the objects one to a line, and then each join
    // with its two clusters and its level.
    EXPECT_EQ(Lines(ReadFile("dendrogram.dat")),
              (std::vector<std::string>{"   0.55000   1.00000   0.00000    0", "    4", "    1", "    2", "    3", "    4",
                                        "    1    2  0.1000", "    3    4  0.2000", "    1    3  0.9000"}));
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find(std::string(20, ' ') + "Dendrogram generation for 4 hits\n" + std::string(20, ' ') +
                       std::string(32, '-') + "\n\n Program will use the single link method            \n"),
              std::string::npos);
    EXPECT_NE(log.find(" The dendrogram cut point is set at  0.55000\n\n Dendrogram analysis complete\n"),
              std::string::npos);
    // The listing: the similarity column repeats the level of the step before.
    EXPECT_NE(log.find("\n Top  4 amalgamation steps:\n\n\n Clusters joined"), std::string::npos);
    // The first similarity is 100 x (1 - level), so 0.1 gives 90.0000, and the first join of four
    // objects leaves 3 clusters.
    EXPECT_NE(log.find("       1       2     90.0000               0.1000              3                3.290"
                       "        100.00000    1    1\n"),
              std::string::npos);
    // The second join at 0.2 gives 80.0000 and leaves 2 clusters; the 90.00000 further right is
    // the similarity of the first join.
    EXPECT_NE(log.find("       3       4     80.0000               0.2000              2                1.660"
                       "         90.00000    1    1\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile("brief_report.tmp"), "\nFor dendrograms, the program used the single link method.\n");
}

TEST_F(Trees, FiveObjectsByGroupAverageCutBelowTheLastJoin) {
    // All ten pairs of the five objects are listed, so the rest value of 0.0 is not used off the
    // diagonal.
    const auto d = Distances(5,
                             {{{2, 3}, 0.1}, {{4, 5}, 0.3}, {{1, 2}, 0.5}, {{3, 4}, 0.55}, {{1, 3}, 0.6},
                              {{2, 4}, 0.65}, {{1, 4}, 0.7}, {{2, 5}, 0.75}, {{1, 5}, 0.8}, {{3, 5}, 0.85}},
                             0.0);
    Tree(FromDistances(d), 7, 3);
    // Join s stands at index s, so the four joins of five objects need five entries, and the loop
    // below starts at 1.
    ASSERT_EQ(run->Joins.size(), 5u);
    const int expected[4][2] = {{2, 3}, {4, 5}, {1, 2}, {1, 4}};
    // Object 1 joins {2, 3} at (0.5 + 0.6) / 2 = 0.55. It is 0.75 from {4, 5} on average, and {2,
    // 3} is 0.7 from it; weighted by their 1 and 2 objects these give 2.15 / 3 = 0.71667 for the
    // last join.
    const double levels[4] = {0.1, 0.3, 0.55, (0.75 + 2 * 0.7) / 3.0};
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(run->Joins[s].i, expected[s - 1][0]);
        EXPECT_EQ(run->Joins[s].j, expected[s - 1][1]);
        EXPECT_NEAR(run->Joins[s].d, levels[s - 1], 1e-6);
    }
    EXPECT_NEAR(run->CutValue, (levels[3] + 0.55) / 2.0, 1e-6);
    EXPECT_EQ(trov::FixedF(run->CutValue, 8, 5), " 0.63333");
    // The first two joins leave three clusters: objects 2 and 3, objects 4 and 5, and object 1
    // alone.
    EXPECT_EQ(Membership(), (std::vector<int>{3, 1, 1, 2, 2}));
    // The first step matched, so the listing stops after it.
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("       2       3     90.0000"), std::string::npos);
    EXPECT_EQ(log.find("       4       5     70.0000"), std::string::npos);
}

// Only the method named in the log and the two reports is checked; the levels of these trees are
// not compared with those of method 7.
TEST_F(Trees, SumOfSquaresRunsAsGroupAverageAndUnknownMethodsAreNamedSo) {
    const std::string m = FromDistances(Distances(4, {{{1, 2}, 0.1}, {{3, 4}, 0.2}}, 0.9));
    for (int method : {6, -1, 9}) {
        Tree(m, method, 2);
        EXPECT_NE(ReadFile("TROVlog.txt").find(" Program will use the group average link method.    \n"), std::string::npos);
        EXPECT_EQ(ReadFile("brief_report.tmp"), "\nFor dendrograms, the program used the group average link method.\n");
        // The second line of the long report is compared with its trailing blanks, which the line
        // in the brief report does not have.
        EXPECT_EQ(Lines(ReadFile("long_report.tmp"))[1],
                  "For dendrograms, the program used the group average link method.     ");
    }
}

TEST_F(Trees, AverageLinkWeightsBothDistancesByTheFirstCluster) {
    // After (1,2) and (1,3) the last object is (0.9 + 0.9) x 2 / 3 = 1.2 away: listed, not
    // drawn.
    const std::string m = FromDistances(Distances(4, {{{1, 2}, 0.1}, {{1, 3}, 0.3}, {{2, 3}, 0.3}}, 0.9));
    Tree(m, 3, 2);
    ASSERT_EQ(run->Joins.size(), 4u);
    // The first join leaves object 4 at 0.9, since both clusters hold one object: (0.9 + 0.9) x 1
    // / 2. Only the second join, whose first cluster holds two objects, raises the distance to
    // 1.2.
    EXPECT_NEAR(run->Joins[3].d, 1.2, 1e-6);
    const auto tree = Lines(ReadFile("dendrogram.dat"));
    // Eight lines are the header, the count, the four objects and two of the three joins.
    ASSERT_EQ(tree.size(), 8u);
    EXPECT_EQ(tree.back(), "    1    3  0.3000");
    // At level 1.2 the formula 100 x (1 - level) would give -20, but the listing shows 0.0000.
    EXPECT_NE(ReadFile("TROVlog.txt").find("       1       4      0.0000               1.2000"), std::string::npos);
}

TEST_F(Trees, OneClusterEveryObjectAloneAndOneObject) {
    const std::string m = FromDistances(Distances(4, {{{1, 2}, 0.1}, {{3, 4}, 0.2}}, 0.9));
    Tree(m, 1, 1);
    EXPECT_EQ(Lines(ReadFile("dendrogram.dat"))[0], "   0.50000   0.00000   1.00000    0");
    // The file is planted so that its absence after the next tree shows it was removed, not just
    // that nothing wrote it.
    WriteFile("membership.dat", "earlier\n");
    Tree(m, 1, 4);
    EXPECT_FLOAT_EQ(run->CutValue, 1.0f);
    EXPECT_FALSE(Exists("membership.dat"));  // never rewritten, so not kept by a full run
    // A single object has no joins, so the tree file ends after the count and the object, and its
    // header equals that of the one-cluster tree above.
    Tree(" 1.000 \n", 7, 1);
    EXPECT_EQ(Lines(ReadFile("dendrogram.dat")),
              (std::vector<std::string>{"   0.50000   0.00000   1.00000    0", "    1", "    1"}));
}

TEST_F(Trees, VerboseRunsLogEveryCycle) {
    Tree(FromDistances(Distances(4, {{{1, 2}, 0.1}, {{3, 4}, 0.2}}, 0.9)), 2, 2, true);
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("\n Cycle number:   1\n -----------------\n Minimum dissimilarity is    0.10000 involving clusters"
                       "    1   2\n"),
              std::string::npos);
    // Four objects are joined in three cycles, so this is the last one.
    EXPECT_NE(log.find(" Cycle number:   3"), std::string::npos);
}

// Forty objects of the measured data, their distances written with seven decimals (no ties).
std::vector<std::vector<double>> FortyObjects() {
    const auto rows = MeasuredFeatures(40, 6, 11);
    // An empty result means that the measured data is absent; callers test for it and skip.
    if (rows.empty()) return {};
    std::vector<double> lo(6, 1e300), hi(6, -1e300);
    for (const auto& r : rows)
        for (int j = 0; j < 6; ++j) lo[j] = std::min(lo[j], r[j]), hi[j] = std::max(hi[j], r[j]);
    std::vector<std::vector<double>> d(40, std::vector<double>(40, 0.0));
    for (int a = 0; a < 40; ++a)
        for (int b = 0; b < 40; ++b) {
            double s = 0.0;
            // Each feature is scaled by its range, which must not be zero, and the squares are
            // averaged. Two objects a full range apart in all six features are therefore at
            // distance 1, the largest possible, and the similarities stay within 0 to 1.
            for (int j = 0; j < 6; ++j) s += std::pow((rows[a][j] - rows[b][j]) / (hi[j] - lo[j]), 2) / 6.0;
            // Rounding here to the decimals that FromDistances writes means the text file loses
            // nothing more.
            d[a][b] = std::round(std::sqrt(s) * 1e7) / 1e7;
        }
    return d;
}

TEST_F(Trees, FourMethodsAgreeWithScipysLinkage) {
    const auto d = FortyObjects();
    if (d.empty()) GTEST_SKIP() << "the real data folder is absent";
    const std::string matrix = FromDistances(d);
    const std::vector<std::pair<int, std::string>> methods = {
        {1, "single"}, {2, "complete"}, {4, "weighted"}, {7, "average"}};
    // The script reads this file from the folder, so it has to be there before the first tree is
    // built.
    WriteFile("correlations.txt", matrix);
    std::string out;
    if (!RunPython("import numpy as np\n"
                   "from scipy.cluster.hierarchy import linkage, fcluster\n"
                   "from scipy.spatial.distance import squareform\n"
                   "d = 1 - np.loadtxt('correlations.txt')\n"
                   "np.fill_diagonal(d, 0)\n"
                   "for name in ['single', 'complete', 'weighted', 'average']:\n"
                   "    z = linkage(squareform(d, checks=False), name)\n"
                   "    print(' '.join('%.8f' % h for h in z[:, 2]))\n"
                   "    print(' '.join(str(c) for c in fcluster(z, 4, 'maxclust')))\n",
                   out))
        GTEST_SKIP() << "scipy is not installed";
    const auto lines = Lines(out);
    // Four methods with two lines each.
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t m = 0; m < methods.size(); ++m) {
        const auto& [method, name] = methods[m];
        Tree(matrix, method, 4);
        ASSERT_EQ(run->Joins.size(), 40u);
        const auto want = Numbers(lines[2 * m]);
        ASSERT_EQ(want.size(), 39u);
        for (int s = 1; s <= 39; ++s) EXPECT_NEAR(run->Joins[s].d, want[s - 1], 1e-5) << name << " join " << s;
        // The same partition, whatever the numbers of its clusters.
        const auto theirs = Numbers(lines[2 * m + 1]);
        const auto ours = Membership();
        ASSERT_EQ(ours.size(), 40u);
        // Cluster numbers may differ between the two programs, so each of ours is tied to the
        // scipy number of its first object, and later objects must agree with it. The set catches
        // two of ours tied to the same scipy number, which would mean that we split one of its
        // clusters.
        std::map<int, int> mapping;
        std::set<int> used;
        for (int i = 0; i < 40; ++i) {
            const auto [it, added] = mapping.emplace(ours[i], static_cast<int>(theirs[i]));
            if (added) {
                EXPECT_TRUE(used.insert(it->second).second) << name;
            }
            EXPECT_EQ(it->second, static_cast<int>(theirs[i])) << name << " object " << i + 1;
        }
        EXPECT_EQ(mapping.size(), 4u);
    }
}

// Runs SILHOUETTES alone, on a matrix and a membership file written by the test in place of the
// tree step.
class Silhouettes : public Modules {
protected:
    void Compute(const std::string& matrix, const std::string& membership, bool verbose = false) {
        WriteFile("correlations.txt", matrix);
        WriteFile("membership.dat", membership);
        OpenSet(verbose);
        // The membership file was written by hand, so its slot is marked here; a file whose slot
        // is not marked written is not kept at the close.
        run->MarkWritten(kMembershipSlot);
        run->MarkWritten(kLongReportSlot);  // as the tree before it does
        // A value that is neither success (0) nor failure (1) shows whether SILHOUETTES set the
        // status at all.
        run->Status = 7;
        SILHOUETTES(*run);
        CloseSet();
    }
};

// One line per object, numbered from 1, with number and cluster in five columns each, the layout
// that Membership reads back in the tree tests.
std::string MembershipText(const std::vector<int>& clusters) {
    std::string text;
    for (std::size_t i = 0; i < clusters.size(); ++i)
        text += trov::FixedI(static_cast<long long>(i + 1), 5) + trov::FixedI(clusters[i], 5) + "\n";
    return text;
}

TEST_F(Silhouettes, AgreeWithRsClusterPackageWithoutSingletons) {
    const auto d = FortyObjects();
    if (d.empty()) GTEST_SKIP() << "the real data folder is absent";
    std::vector<int> clusters;
    // The numbers run 1, 4, 3, 2 and repeat, which puts ten objects in each of the four clusters,
    // so none is alone.
    for (int i = 0; i < 40; ++i) clusters.push_back(1 + (i * 7) % 4);
    Compute(FromDistances(d), MembershipText(clusters));
    EXPECT_EQ(run->Status, 0);
    EXPECT_EQ(run->NClust, 4);
    std::string out;
    std::ostringstream labels;
    for (int c : clusters) labels << c << ",";
    std::string list = labels.str();
    // Drops the comma after the last number, since the list goes straight into R's c().
    list.pop_back();
    if (!RunR("library(cluster)\n"
              "d <- 1 - as.matrix(read.table('correlations.txt'))\n"
              "diag(d) <- 0\n"
              "s <- silhouette(c(" + list + "), dmatrix = d)\n"
              "cat(s[, 'sil_width'], '\\n')\n",
              out))
        GTEST_SKIP() << "R with the cluster package is not installed";
    const auto want = Numbers(out);
    ASSERT_EQ(want.size(), 40u);
    const auto lines = Lines(ReadFile("silhouettes.dat"));
    ASSERT_EQ(lines.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const auto v = Numbers(lines[i]);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0], i + 1);
        // The highest number of the file is cluster 1.
        EXPECT_EQ(v[1], 5 - clusters[i]);
        // The file holds three decimals, so a width may be off by half of the last one, 0.0005,
        // plus a little for float rounding.
        EXPECT_NEAR(v[2], want[i], 0.0005 + 1e-6) << i + 1;
    }
}

// Six objects: two groups of three, 0.2 within and 0.8 across; objects 5 and 6 lie nearer the
// first group (0.28 and 0.5).
std::string SixObjects() {
    auto d = Distances(6, {}, 0.8);
    // Objects 1 to 3 and 4 to 6 are filled together; skipping a == b keeps the diagonal at 0.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (a != b) d[a][b] = 0.2, d[a + 3][b + 3] = 0.2;
    // Indexes 4 and 5 are objects 5 and 6. Only their distances to the first group change from
    // 0.8; those within their own group stay at 0.2.
    for (int a = 0; a < 3; ++a) {
        d[4][a] = d[a][4] = 0.28;
        d[5][a] = d[a][5] = 0.5;
    }
    return FromDistances(d);
}

TEST_F(Silhouettes, TheTableFlagsPoorlyPlacedObjects) {
    Compute(SixObjects(), MembershipText({1, 1, 1, 2, 2, 2}));
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("             Generation of silhouettes\n             -------------------------\n"),
              std::string::npos);
    // Object 6: a = 0.2, b = 0.5, so 0.6; object 5: a = 0.2, b = 0.28, so 0.286.
    EXPECT_NE(log.find("                6      1      0.600\n"), std::string::npos);
    // The width is (b - a) / max(a, b), here 0.08 / 0.28 = 0.286. The star stands on this line but
    // not on the 0.600 of object 6, and cluster 2 of the file is printed as 1.
    EXPECT_NE(log.find("                5      1      0.286 *\n"), std::string::npos);
    EXPECT_NE(log.find(" Possible problem entries are flagged with an asterix (*)\n"), std::string::npos);
    EXPECT_NE(ReadFile("long_report.tmp").find("           Hit no. | Cluster | Silhouette\n"), std::string::npos);
    EXPECT_EQ(run->Status, 0);
}

TEST_F(Silhouettes, FewObjectsOneClusterAndAShortFile) {
    // With three objects the step returns early: the status keeps its 7, and neither a file nor a
    // log line is written.
    Compute(" 1.0 0.5 0.5\n 0.5 1.0 0.5\n 0.5 0.5 1.0\n", MembershipText({1, 1, 2}));
    EXPECT_EQ(run->Status, 7);
    EXPECT_FALSE(Exists("silhouettes.dat"));
    EXPECT_EQ(ReadFile("TROVlog.txt").find("silhouettes"), std::string::npos);

    // The message counts the clusters in use, not the highest number: six objects all in cluster 4
    // make 1. This is no failure, so the status becomes 0.
    Compute(SixObjects(), MembershipText({4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(run->Status, 0);
    EXPECT_NE(ReadFile("TROVlog.txt").find(" Too few clusters (1) for silhouettes.\n\n"), std::string::npos);
    EXPECT_FALSE(Exists("silhouettes.dat"));

    // Five lines for six objects end the step with status 1 and the same message in both logs.
    Compute(SixObjects(), MembershipText({1, 1, 1, 2, 2}));
    EXPECT_EQ(run->Status, 1);
    EXPECT_NE(ReadFile("TROVlog.txt").find(" Error in reading cluster information\n\n"), std::string::npos);
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error in reading cluster information\n\n"), std::string::npos);
}

TEST_F(Silhouettes, ClustersAreRenumberedAndALoneObjectIsLeftOut) {
    // The highest number, 3, becomes 1, so 1 becomes 3 and 2 stays 2. Object 6 is alone in its
    // cluster and gets no line, which leaves five.
    Compute(SixObjects(), MembershipText({1, 1, 1, 2, 2, 3}));
    const auto lines = Lines(ReadFile("silhouettes.dat"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Numbers(lines[0])[1], 3);
    // Index 3 is object 4, the first of the middle cluster.
    EXPECT_EQ(Numbers(lines[3])[1], 2);
    for (const auto& l : lines) EXPECT_NE(Numbers(l)[0], 6);
}

}  // namespace
}  // namespace dtrov::testing
