/*
 * Tests the estimation of cluster numbers, from single helpers up to whole runs of CUT. An
 * estimate array uses entries 1 to 15: two from principal components, one from metric scaling,
 * then the gamma, C-H and C statistics for each of four linkage methods. CUT fills entries 4 to 15
 * from a similarity matrix and a window of join steps; the summary then drops outliers and
 * combines the rest into one number with limits. An entry of -2000 means no estimate, and -1 a
 * dropped one. Many checks read the log by position, so they depend on its wording and column
 * widths.
 */
#include "cluster/engine/count_clusters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "cluster/engine/tests/display_test_support.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

using Estimates = std::array<int, 21>;

// Entries 1 to 15 get rest, then the listed values overwrite from entry 1 on; entry 0 and entries
// 16 to 20 stay 0. Make({3, 6}, -2000) gives e[1] = 3, e[2] = 6 and -2000 in e[3] to e[15].
Estimates Make(std::initializer_list<int> first, int rest) {
    Estimates e{};
    for (int i = 1; i <= 15; ++i) e[static_cast<std::size_t>(i)] = rest;
    int i = 1;
    for (int v : first) e[static_cast<std::size_t>(i++)] = v;
    return e;
}

class ClusterCount : public testing::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        testing::OpenDisplayFiles(*engine, 4);
    }
    struct Report {
        int clusters, low, high;
        std::string log, brief, longReport;
    };
    Report Summarise(Estimates& estimates, int summaryOnly = 0) {
        testing::OpenDisplayFiles(*engine, 4);
        Report r{};
        r.clusters = -7;
        // The high limit comes before the low one in this call. The estimates are changed in
        // place, so a test can look for -1 in the dropped entries afterwards.
        OUTPUT_CLUSTER_ESTIMATES(*engine, estimates, r.clusters, r.high, r.low, summaryOnly);
        r.log = engine->Units.Content(kLogUnit);
        r.brief = engine->Units.Content(kBriefReportUnit);
        r.longReport = engine->Units.Content(kLongReportUnit);
        engine->Units.CloseAll(false);
        return r;
    }
    // Runs CUT on similarities r over the window and returns the log.
    std::string Cut(RealMatrix& r, int n, int& first, int& last, Estimates& estimates, int& clusters) {
        testing::OpenDisplayFiles(*engine, n);
        // Both start at values that CUT has to replace; entry must come back as 15, the last entry
        // filled. The window in first and last is overwritten with the confidence limits, and r
        // with the distances 1 - r, so a caller that needs the old values must copy them first.
        int entry = 99, status = -1;
        CUT(*engine, r, n, estimates, entry, first, last, clusters, status, 0, "ZenTROV2");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(entry, 15);
        return engine->Units.Content(kLogUnit);
    }
    // The table rows of one method: number of clusters -> the line.
    static std::vector<std::string> Rows(const std::string& log, const std::string& method) {
        std::vector<std::string> rows;
        // A method name that is not in the log makes substr throw, which fails the test. The three
        // getline calls below pass the name's own line and the two after it; rows then run until a
        // line that is not 46 characters long. In a row, columns 0-9 hold the number of clusters,
        // 16-25 gamma, 26-35 C-H and 36-45 the C statistic.
        std::istringstream in(log.substr(log.find(method)));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::getline(in, line);
        while (std::getline(in, line) && line.size() == 46) rows.push_back(line);
        return rows;
    }
};

TEST_F(ClusterCount, WindowOfJoinSteps) {
    int first = 0, last = 0;
    // Join step s leaves n - s clusters, so steps 11 to 18 of 20 patterns run from 9 clusters down
    // to 2. For 10 patterns and 6, the same reach of four clusters above would begin at step 0,
    // and the window starts at step 1 instead.
    GET_RANGE(*engine, first, last, 20, 5);
    EXPECT_EQ(first, 11);
    EXPECT_EQ(last, 18);
    GET_RANGE(*engine, first, last, 10, 6);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);
}

TEST_F(ClusterCount, LocalExtremes) {
    // Mode 1 looks for a maximum and mode 0 for a minimum. A hit at step s is expected as 20 - s
    // clusters, and -kCapacity stands for no estimate.
    struct Case {
        std::vector<float> s;  // from step 1
        int first, last, mode, expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, 1, 6, 1, kCapacity * -1},        // rising to the last step
        {{1, 2, 5, 3, 2, 1}, 1, 6, 1, 20 - 3},                // a maximum inside
        {{1, 5, 5, 3, 2, 1}, 1, 6, 1, kCapacity * -1},        // its neighbour holds the same value
        {{1, 5, 2, 3, 5, 1}, 1, 6, 1, 20 - 5},                // the later of two equal maxima
        {{4, 3, 1, 2, 3, 4}, 1, 6, 0, 20 - 3},                // a minimum
        {{4, 3, 1, 2, 3, 4}, 3, 6, 0, kCapacity * -1},        // at the first step of the window
        {{4, 3, 1, 2, 3, 4}, 5, 4, 1, kCapacity * -1},        // no step in the window
        // Values apart by less than their rounding are the same value: a C statistic of 0 at
        // the last step and one of 1e-8 below it inside the window give no estimate, as an exact
        // tie does; a real minimum inside still counts.
        {{0.1f, 0.004f, 1e-8f, 0.006f, 0.006f, -1e-8f}, 1, 6, 0, kCapacity * -1},
        {{0.1f, 0.004f, 1e-8f, 0.006f, 0.006f, 0.0f}, 1, 6, 0, kCapacity * -1},
        {{0.1f, 0.004f, 0.0f, 0.006f, 0.006f, 2e-4f}, 1, 6, 0, 20 - 3},
        {{1, 17.776f, 17.7759f, 14, 3, 1}, 1, 6, 1, kCapacity * -1},  // its neighbour's within rounding
        {{1, 17.776f, 17.7, 14, 3, 1}, 1, 6, 1, 20 - 2},
    };
    for (const auto& c : cases) {
        // The filler at index 0 makes the index equal to the join step, and the zero at the end
        // gives step 6 a right-hand neighbour. In the first case that zero makes step 6 look like
        // a peak, yet an extreme on the edge of the window must not count.
        std::vector<float> s(1, 0.0f);
        s.insert(s.end(), c.s.begin(), c.s.end());
        s.push_back(0.0f);
        EXPECT_EQ(COUNT_CLUSTERS(s, 20, c.first, c.last, c.mode), c.expected) << c.first << " " << c.mode;
    }
}

TEST_F(ClusterCount, EstimatesFarFromTheOthersAreDropped) {
    // 4, 5, 5, 6: mean 5, spread 3 sqrt(2/19) = 0.973; 4 and 6 lie outside.
    Estimates e = Make({4, 5, 5, 6}, -2000);
    const Report r = Summarise(e);
    // The survivors are entries 2 and 3, and entry 2 weighs half: (0.5 x 5 + 5) / 1.5 = 5. The
    // limits span the survivors only, hence 5 to 5.
    EXPECT_EQ(r.clusters, 5);
    EXPECT_EQ(r.low, 5);
    EXPECT_EQ(r.high, 5);
    EXPECT_EQ(e[1], -1);
    EXPECT_EQ(e[4], -1);
    EXPECT_EQ(e[5], -2000);
    const auto log = Lines(r.log);
    EXPECT_EQ(log[1], " Summary of the estimates of cluster numbers:");
    EXPECT_EQ(log[3], " From principal components analysis (non transformed matrix): 4");
    EXPECT_EQ(log[4], " From principal components analysis (transformed matrix):     5");
    EXPECT_EQ(log[8], " From the C-statistic using single linkage:                   No estimate available");
    EXPECT_EQ(log[18], " ");
    // The maximum and minimum are those before dropping, so 6 and 4 still appear although e[4] and
    // e[1] are now -1.
    EXPECT_EQ(log[19], " Maximum estimate is 6");
    EXPECT_EQ(log[20], " Minimum estimate is 4");
    EXPECT_EQ(log[21], " Combined weighted estimate of the number of clusters is 5");
    EXPECT_EQ(log[22], " The median value is 5");
    EXPECT_EQ(r.brief, "\nThe estimated number of clusters is 5\nThe confidence limits are 5 to 5\n");
    EXPECT_EQ(Lines(r.longReport),
              (std::vector<std::string>{"", "Estimates of cluster numbers:",
                                        " From principal components analysis (non transformed matrix): 4",
                                        " From principal components analysis (transformed matrix): 5",
                                        " From multidimensional metric scaling: 5", " From the gamma statistic using single linkage: 6",
                                        " Maximum estimate is 6", " Minimum estimate is 4", " The median value is 5", "",
                                        "The estimated number of clusters is 5", "The confidence limits are 5 to 5"}));
    EXPECT_EQ(engine->KeepFlags[kBriefReportUnit], 1);
    EXPECT_EQ(engine->KeepFlags[kLongReportUnit], 1);
}

TEST_F(ClusterCount, TheTransformedComponentsWeighHalf) {
    Estimates e = Make({3, 6}, -2000);
    // Two estimates are too few for the outlier test, so both stay. Had it been applied, the
    // spread would be 3 sqrt(4.5/19) = 1.46 around a mean of 4.5, and both 3 and 6, at a distance
    // of 1.5, would have gone.
    const Report r = Summarise(e);
    EXPECT_EQ(r.clusters, 4);  // (3 + 0.5 x 6) / 1.5
    EXPECT_EQ(r.low, 3);
    EXPECT_EQ(r.high, 6);
    EXPECT_NE(r.log.find(" The median value is 5\n"), std::string::npos);  // 4.5 rounded up
}

TEST_F(ClusterCount, AnOutlyingEstimate) {
    // 2, 3, 3, 8: mean 4, spread 3 sqrt(22/19) = 3.23; only 8 is dropped.
    Estimates e = Make({-2000, -2000, -2000, 2, 3, 3, 8}, -2000);
    const Report r = Summarise(e);
    EXPECT_EQ(e[7], -1);
    EXPECT_EQ(e[4], 2);
    // The survivors 2, 3 and 3 average 2.67, which rounds to 3.
    EXPECT_EQ(r.clusters, 3);
    EXPECT_EQ(r.low, 2);
    EXPECT_EQ(r.high, 3);
    float mean = 0, spread = 0;
    int tooFew = -1;
    // STATS passes over entries of 0, so this array counts as four estimates. The three of the
    // last call are reported as too few.
    Estimates again = Make({2, 3, 3, 8}, 0);
    STATS(again, mean, spread, tooFew);
    EXPECT_EQ(tooFew, 0);
    EXPECT_FLOAT_EQ(mean, 4.0f);
    EXPECT_NEAR(spread, 3.0 * std::sqrt(22.0 / 19.0), 1e-5);
    STATS(Make({2, 3, 8}, 0), mean, spread, tooFew);
    EXPECT_EQ(tooFew, 1);
}

TEST_F(ClusterCount, NoEstimateAtAll) {
    Estimates e = Make({}, -2000);
    // With nothing to average, the result falls back to one cluster with limits 1 to 1, and the
    // log has no maximum or median line.
    const Report r = Summarise(e);
    EXPECT_EQ(r.clusters, 1);
    EXPECT_EQ(r.low, 1);
    EXPECT_EQ(r.high, 1);
    EXPECT_NE(r.log.find(" No estimate of the number of clusters is available: one cluster is assumed.\n"
                         " Combined weighted estimate of the number of clusters is 1\n"),
              std::string::npos);
    EXPECT_EQ(r.log.find("Maximum"), std::string::npos);
    EXPECT_EQ(r.log.find("median"), std::string::npos);
}

TEST_F(ClusterCount, SummaryOfTheDisplaysAlone) {
    Estimates e = Make({3, 3, 4, 7}, -2000);
    // With summaryOnly set, the count and limits rest on entries 1 to 3. The median shows that it
    // still takes in entry 4: the mean of 3, 3, 4, 7 is 4.25, to which 4 is nearest, whereas 3, 3,
    // 4 would give 3.
    const Report r = Summarise(e, 1);
    EXPECT_EQ(r.clusters, 3);  // (3 + 1.5 + 4) / 2.5 = 3.4
    EXPECT_EQ(r.high, 4);
    EXPECT_EQ(r.log.find("single linkage"), std::string::npos);
    // The median still looks at all fifteen entries.
    EXPECT_NE(r.log.find(" The median value is 4\n"), std::string::npos);
}

TEST_F(ClusterCount, MedianAndItsSort) {
    std::vector<std::int32_t> list{6, 2, 5, 3};
    EXPECT_EQ(MEDIAN(list, 4), 5);  // mean 4: 3 and 5 are equally near, the upper wins
    EXPECT_EQ(list, (std::vector<std::int32_t>{2, 3, 5, 6}));
    // MEDIAN sorts its list in place, so each case loads a new one.
    list = {9, 1, 2};
    EXPECT_EQ(MEDIAN(list, 3), 2);
    list = {1, 2, 3, 10};
    EXPECT_EQ(MEDIAN(list, 4), 3);  // mean 4: 3 is nearer than 2
    list = {7};
    EXPECT_EQ(MEDIAN(list, 1), 7);
    const std::int32_t source[] = {3, -1, 0, 4};
    std::int32_t target[4] = {};
    int count = -1;
    // Only the positive values 3 and 4 are taken, packed together at the front of target.
    LOAD_DATA_FOR_MEDIAN(source, target, 4, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(target[1], 4);
    // A length of 1 gives a count of 0, even though the one value, 3, is positive.
    LOAD_DATA_FOR_MEDIAN(source, target, 1, count);
    EXPECT_EQ(count, 0);
}

TEST_F(ClusterCount, CumulativeSumsOfTheSortedDistances) {
    std::vector<float> a{0.3f, 0.1f, 0.4f, 0.2f}, b;
    // Afterwards a[k-1] is the sum of the k smallest distances, and b[k-1] the sum of the k
    // largest minus that. With all four taken the two sums are equal, so the last b is 0.
    BADSRT(a, b);
    EXPECT_EQ(a, (std::vector<float>{0.1f, 0.3f, 0.6f, 1.0f}));
    EXPECT_FLOAT_EQ(b[0], 0.3f);  // 0.4 - 0.1
    EXPECT_FLOAT_EQ(b[1], 0.4f);  // 0.7 - 0.3
    EXPECT_FLOAT_EQ(b[3], 0.0f);
}

TEST_F(ClusterCount, FewerThanThreePatternsChangeNothing) {
    RealMatrix r(2, 2);
    r.Fill(0.5f);
    Estimates e = Make({2}, 0);
    int clusters = 8;
    testing::OpenDisplayFiles(*engine, 2);
    int entry = 4, status = -1, first = 3, last = 4;
    // With two patterns CUT reports success without writing to the log. Here first and last keep
    // the caller's values and do not become confidence limits.
    CUT(*engine, r, 2, e, entry, first, last, clusters, status, 0, "ZenTROV2");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clusters, 8);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(engine->Units.Content(kLogUnit), "");
}

TEST_F(ClusterCount, EqualClosestPairsJoinTheLastFirst) {
    // Distances 1 - r: d12 = d23 = 0.1 tie. Joining 2 and 3 first, complete linkage next joins
    // 1 with them (3 clusters -> {1 2 3}, {4}); joining 1 and 2 first would give {1 2}, {3 4}.
    const float s[4][4] = {{1, 0.9f, 0.5f, 0.1f}, {0.9f, 1, 0.9f, 0.1f}, {0.5f, 0.9f, 1, 0.8f}, {0.1f, 0.1f, 0.8f, 1}};
    RealMatrix r(4, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) r(i, j) = s[i - 1][j - 1];
    r(4, 1) = r(1, 4) = -0.5f;
    Estimates e{};
    int clusters = 0;
    // Steps 1 and 2 of four patterns leave 3 and 2 clusters, so rows[1] below is the row for 2
    // clusters.
    int first = 1, last = 2;
    const std::string log = Cut(r, 4, first, last, e, clusters);
    EXPECT_FLOAT_EQ(r(4, 1), 1.5f);  // a negative correlation keeps its sign: 1 - (-0.5)
    const auto rows = Rows(log, "complete link method:");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(0, 10), "         2");
    // {1 2 3}: within sum 0.7 over 3; T = (0.1 + 0.1 + 0.5 + 1.5 + 0.9 + 0.2) / 4.
    const double w = 0.7 / 3.0, t = 3.3 / 4.0;
    // With 4 patterns in 2 clusters the C-H ratio is (t - w) / (w / 2), about 5.071. The other
    // join order would give w = 0.1/2 + 0.2/2 = 0.15 and a ratio of 9.000, so this column tells
    // which of the tied pairs was joined first.
    EXPECT_EQ(rows[1].substr(26, 10), trov::FixedF(2.0 * (t - w) / w, 10, 3));
    EXPECT_NE(log.find(" (The Gamma and C-H tests require a local maximum, and the C statistic should be a minimum.)"),
              std::string::npos);
}

TEST_F(ClusterCount, SeparatedGroupsAgainstScikitLearn) {
    // Squared Euclidean distances of three tight groups in the plane, given as 1 - d.
    const double centres[3][2] = {{0.0, 0.0}, {0.6, 0.1}, {0.2, 0.55}};
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-0.03, 0.03);
    constexpr int n = 12;
    double x[n][2];
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c) x[i][c] = centres[i % 3][c] + u(gen);
    // Squared distances are needed for the comparison: their sum over the pairs of a group,
    // divided by the group's size, equals the sum of squares about its centroid, which is what
    // scikit-learn works with.
    RealMatrix r(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r(i + 1, j + 1) = static_cast<float>(1.0 - (std::pow(x[i][0] - x[j][0], 2) + std::pow(x[i][1] - x[j][1], 2)));
    Estimates e = Make({3, 3, 3}, 0);
    int clusters = 0;
    int first = 0, last = 0;
    GET_RANGE(*engine, first, last, n, 3);
    // Cut overwrites first with a confidence limit, so the start of the window is kept here for
    // finding rows later.
    const int window = first;
    const std::string log = Cut(r, n, first, last, e, clusters);
    std::ostringstream script;
    script << "import numpy as np\nfrom sklearn.metrics import calinski_harabasz_score\nx = np.array([";
    for (int i = 0; i < n; ++i) script << "[" << x[i][0] << "," << x[i][1] << "],";
    script << "])\nprint(calinski_harabasz_score(x, [i % 3 for i in range(" << n << ")]))\n";
    std::string out;
    // Skipping leaves the test at this point, so the checks of gamma, the C statistic and the
    // estimates below are not made either.
    if (!testing::RunPython(script.str(), out)) GTEST_SKIP() << "scikit-learn is not installed";
    const double ch = std::stod(out);
    for (const char* method : {"single link method:", "group average link method:", "Ward method:", "complete link method:"}) {
        const auto rows = Rows(log, method);
        ASSERT_EQ(rows.size(), 6u) << method;
        // Row 0 belongs to step window, and 3 clusters remain after step n - 3 = 9. The window
        // starts at step 5, so this is row 4 of 6.
        const std::string& three = rows[static_cast<std::size_t>(n - 3 - window)];
        EXPECT_EQ(three.substr(0, 10), "         3") << method;
        EXPECT_EQ(three.substr(16, 10), "   1.00000") << method;  // gamma: every within pair is closer
        EXPECT_NEAR(std::stod(three.substr(26, 10)), ch, 1e-3 * ch) << method;
        // The C statistic is 0 because the 18 pairs within groups are exactly the 18 smallest
        // distances.
        EXPECT_NEAR(std::stod(three.substr(36, 10)), 0.0, 1e-5) << method;
    }
    for (int m = 0; m < 4; ++m) {
        // Gamma is 1 at four clusters too: a plateau, not a local maximum.
        EXPECT_EQ(e[static_cast<std::size_t>(4 + 3 * m)], -2000) << "gamma " << m;
        // Entries 4 + 3m, 5 + 3m and 6 + 3m hold gamma, C-H and the C statistic of method m.
        EXPECT_EQ(e[static_cast<std::size_t>(5 + 3 * m)], 3) << "C-H " << m;
    }
    EXPECT_EQ(clusters, 3);
    EXPECT_EQ(first, 3);  // the confidence limits
    EXPECT_EQ(last, 3);
}

TEST_F(ClusterCount, NoGammaBeyondFiveHundredPatterns) {
    constexpr int n = 600;
    RealMatrix r(n, n);
    // Both added terms are symmetric in i and j, so r is a valid symmetric matrix. The small last
    // term, at most 0.0096, makes many of the distances differ.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) r(i, j) = i == j ? 1.0f : 0.3f + 0.5f * static_cast<float>((i * 7 + j * 7) % 11 == 0) + 0.0001f * static_cast<float>((i * j) % 97);
    Estimates e{};
    int clusters = 0;
    int first = 0, last = 0;
    GET_RANGE(*engine, first, last, n, 5);
    const std::string log = Cut(r, n, first, last, e, clusters);
    const auto rows = Rows(log, "Ward method:");
    ASSERT_EQ(rows.size(), 8u);
    // Gamma is written as 0 in every row at this size. A flat column has no local maximum, which
    // agrees with the missing gamma estimates checked next.
    for (const auto& row : rows) EXPECT_EQ(row.substr(16, 10), "   0.00000");
    for (int m = 0; m < 4; ++m) EXPECT_EQ(e[static_cast<std::size_t>(4 + 3 * m)], -2000);
}

TEST_F(ClusterCount, AnEmptyWindowGivesNoEstimates) {
    RealMatrix r(5, 5);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) r(i, j) = i == j ? 1.0f : 0.1f * static_cast<float>(i + j);
    Estimates e = Make({2, 2, 9}, 0);
    int clusters = 0;
    // A first step beyond the last one makes the window empty. Each of the four methods then
    // writes its message in place of a table, and entries 4 to 15 lose their starting 0 for -2000.
    int first = 4, last = 1;
    const std::string log = Cut(r, 5, first, last, e, clusters);
    std::size_t count = 0;
    // The search resumes one character on, so two messages that share a newline are both counted.
    for (auto p = log.find("\n       No estimate available in range\n"); p != std::string::npos;
         p = log.find("\n       No estimate available in range\n", p + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    for (int i = 4; i <= 15; ++i) EXPECT_EQ(e[static_cast<std::size_t>(i)], -2000) << i;
}

}  // namespace
}  // namespace trovclus
