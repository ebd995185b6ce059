/*
 * Checks how a clustering method and a 3-D display are chosen, from the whole choice down to the
 * figures behind it. The full runs plant clusters in a matrix file, let DENDROGRAM leave trial cut
 * points for the seven methods, and then call CHOOSE_DENDROGRAM, which needs those cut points, the
 * matrix and the coordinates in mmds.dat and pca.dat. The other tests feed the selection rule, the
 * pixel grid, the overlap and the dispersion directly with small hand-made figures. Pixel counts
 * are held outside any EngineState, so the pixel test clears them before each use.
 */
#include "cluster/engine/choose_dendrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cluster/engine/dendrogram.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

using testing::Rows;

// A coordinate file: the fit line, then x, y, z of each pattern in columns 19-48.
std::string Coordinates(const std::vector<std::array<float, 3>>& points, const char* fit = " 0.900") {
    std::string text = std::string(fit) + "\n";
    int i = 0;
    for (const auto& p : points) {
        // The pattern number fills 6 columns and the literal 12, which puts x at column 19.
        text += trov::FixedLine().I(++i, 6).A("   1   1   1").F(p[0], 10, 5).F(p[1], 10, 5).F(p[2], 10, 5).str() + "\n";
    }
    return text;
}

// Three clusters of ten: apart from one another, or all mixed in one cloud.
std::vector<std::array<float, 3>> Display(bool apart) {
    std::vector<std::array<float, 3>> points;
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 10; ++k) {
            // Takes the five values 0 to 0.04 twice over, so in the separated layout points k and
            // k + 5 of a cluster coincide.
            const float jitter = 0.01f * static_cast<float>(k % 5);
            const float spread = 0.02f * static_cast<float>(k);
            // When apart, the clusters cover x from 0.10 to 0.14, 0.45 to 0.49 and 0.80 to 0.84.
            // When mixed, all three share the range 0.30 to 0.48 in x and z and are shifted by
            // just 0.07 in y. Points are added cluster by cluster, so patterns 1 to 10 form the
            // first, in step with the planted blocks of ten.
            points.push_back(apart ? std::array<float, 3>{0.1f + 0.35f * g + jitter, 0.2f + jitter, 0.3f}
                                   : std::array<float, 3>{0.3f + spread, 0.3f + 0.07f * g + jitter, 0.3f + spread});
        }
    return points;
}

// Fixture for runs on a complete file set. The order is Open, then Trials, then Choice; tests that
// leave out Trials or spoil the matrix in between exercise the failure paths.
class Choose : public testing::EngineFolder {
protected:
    void Open(const Rows& rows) {
        testing::WriteExactMatrix("correlations.txt", rows);
        // Sets n, which is 0 until then and is passed to every later engine call.
        testing::OpenFileSet(*engine, n);
    }
    // Builds the tree of each method from 1 to 7 so that its cut for clusterNumber clusters lands
    // on the cut-point unit.
    void Trials(int clusterNumber) {
        EngineState& e = *engine;
        e.Units.Rewind(kCutPointsUnit);
        int method = 1;
        for (int t = 1; t <= 7; ++t) {
            float largest = 0.0f, cut = 0.0f;
            int status = 0;
            DENDROGRAM(e, method, e.InputMatrixCopy, e.CorrelationMatrix, e.SecondWorkMatrix, e.PatternNumbers,
                       e.ClusterMembership, n, largest, clusterNumber, cut, 0, 0, 0, status, 1);
            ++method;
        }
        // Ends the file after the seventh method and goes back to the start, so that the choice
        // reads the cut points from the first one.
        e.Units.EndFile(kCutPointsUnit);
        e.Units.Rewind(kCutPointsUnit);
    }
    // Returns the chosen method. bestPlot and errorFlag are the caller's own variables, so a test
    // can preset them and see whether the call changed them.
    int Choice(int oneAndSeven, int& bestPlot, int& errorFlag) {
        EngineState& e = *engine;
        float largest = 0.0f;
        return CHOOSE_DENDROGRAM(e, e.InputMatrixCopy, e.CorrelationMatrix, oneAndSeven, e.PatternNumbers,
                                 e.ClusterMembership, n, largest, 3, bestPlot, errorFlag);
    }
    std::vector<std::string> Log() { return Lines(engine->Units.Content(kLogUnit)); }
    int n = 0;
};

TEST_F(Choose, BoxLengthFollowsTheNumberOfPatterns) {
    // The reach h is half the box length rounded down for 9, 7 and 3 pixels, but for 17 pixels it
    // is 5 and not 8.
    const struct {
        int n, box, h;
    } cases[] = {{10, 17, 5}, {50, 9, 4}, {100, 7, 3}, {2000, 3, 1}};
    for (const auto& c : cases) {
        // A fresh engine for each case, because the whole log is compared and lines of an earlier
        // case would add up.
        EngineState e;
        EXPECT_EQ(LENGTH(e, c.n), c.h) << c.n;
        EXPECT_EQ(Lines(e.Units.Content(kLogUnit)),
                  (std::vector<std::string>{"", " Box length (in pixels) for overlap integrals is" + trov::FixedI(c.box, 3), "",
                                            " This translates into " + std::to_string(c.h) + " pixels around the centre point.",
                                            ""}))
            << c.n;
    }
}

TEST_F(Choose, WithoutTrialCutPointsNothingIsChosen) {
    Open(testing::PlantedClusters({4, 4}));
    int bestPlot = 2, errorFlag = 0;
    // Without cut points the answer falls back to method 7, the group average, with the error flag
    // raised, bestPlot left at its preset 2 and not a line logged.
    EXPECT_EQ(Choice(0, bestPlot, errorFlag), 7);
    EXPECT_EQ(errorFlag, 1);
    EXPECT_EQ(bestPlot, 2);
    EXPECT_TRUE(engine->Units.Content(kLogUnit).empty());
}

TEST_F(Choose, CandidatesAreScoredOnBothDisplays) {
    // The second case swaps the two displays and limits the candidates: oneAndSeven = 1 leaves two
    // rows per table instead of six.
    const struct {
        bool mmdsApart;
        int oneAndSeven;
        int bestPlot;
        std::size_t rows;
    } cases[] = {{true, 0, 1, 6}, {false, 1, 2, 2}};
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "c" + std::to_string(++k);
        std::filesystem::create_directory(sub);
        // The file names are relative, so each case gets its own directory, entered before the new
        // engine opens anything and left at the end of the loop.
        std::filesystem::current_path(sub);
        engine = std::make_unique<EngineState>();
        WriteFile("mmds.dat", Coordinates(Display(c.mmdsApart)));
        WriteFile("pca.dat", Coordinates(Display(!c.mmdsApart)));
        Open(testing::PlantedClusters({10, 10, 10}));
        Trials(3);
        // Preset to 1 so that the 0 expected below must come from the call.
        int bestPlot = 0, errorFlag = 1;
        EXPECT_EQ(Choice(c.oneAndSeven, bestPlot, errorFlag), 7) << k;
        EXPECT_EQ(errorFlag, 0);
        EXPECT_EQ(bestPlot, c.bestPlot) << k;
        const auto log = Log();
        std::size_t singleRows = 0, rows = 0, sumOfSquaresRows = 0;
        for (const auto& l : log) {
            if (l.rfind(" The single link method:", 0) == 0) ++singleRows;
            // Counts the rows of all candidates. The closing remark about the selected method
            // starts with a bracket and is not counted.
            if (l.rfind(" The ", 0) == 0) ++rows;
            if (l.find("sum of squares") != std::string::npos) ++sumOfSquaresRows;
        }
        EXPECT_EQ(singleRows, 4u) << k;
        // Each candidate has a row in four tables, which makes 24 rows in the first case and 8 in
        // the second.
        EXPECT_EQ(rows, 4 * c.rows) << k;
        // Trial cuts exist for seven methods, yet the sum of squares method is not a candidate,
        // hence six rows at most.
        EXPECT_EQ(sumOfSquaresRows, 0u);
        for (const std::string& line :
             {std::string(16, ' ') + "    Selecting the best dendrogram method",
              std::string(" Clustering strategy                             Overlap  (    mmds      pca )"),
              std::string(45, ' ') + "    mmds     pca ", std::string(61, ' ') + " mmds      pca ",
              std::string(" ZenTROV has selected the group average link method.     "),
              std::string(" (The selected method must be at least 20% better than the group average method.)"),
              std::string(c.bestPlot == 1 ? " Metric mulitidimensional scaling gives the best 3-D plots."
                                          : " Principal components analysis gives the best 3-D plots.")})
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
        // Every candidate cut its tree into the three planted clusters: on the display where
        // they lie apart nothing overlaps.
        const auto row = std::find_if(log.begin(), log.end(),
                                      [](const std::string& l) { return l.rfind(" The single link method:", 0) == 0; });
        ASSERT_NE(row, log.end());
        // The row ends in the two overlaps as "(mmds, pca)"; the comma separates them, and stof
        // stops at the closing bracket.
        const std::string values = row->substr(row->find('(') + 1);
        const float mmds = std::stof(values.substr(0, values.find(',')));
        const float pca = std::stof(values.substr(values.find(',') + 1));
        EXPECT_EQ(c.mmdsApart ? mmds : pca, 0.0f) << *row;
        EXPECT_GT(c.mmdsApart ? pca : mmds, 0.0f) << *row;
        std::filesystem::current_path("..");
    }
}

TEST(ChooseRule, GroupAverageStaysUnlessTheBestIsMoreThanTwentyPercentBetter) {
    using Figures = std::array<std::array<float, 3>, 8>;
    // Figures are indexed by method number, so entry 0 and the methods not under test stay zero.
    // Smaller is better, and each method gets the same value in elements 1 and 2.
    auto figures = [](float g1, float g2, float g7) {
        Figures f{};
        f[1] = {0, g1, g1};
        f[2] = {0, g2, g2};
        f[7] = {0, g7, g7};
        return f;
    };
    const std::vector<int> candidates = {1, 2, 7};
    // On a tie the group average wins, although it comes last among the candidates.
    EXPECT_EQ(SelectDendrogramMethod(candidates, figures(1, 1, 1)), 7);
    EXPECT_EQ(SelectDendrogramMethod(candidates, figures(1, 2, 1.2f)), 7);   // exactly 20% worse
    EXPECT_EQ(SelectDendrogramMethod(candidates, figures(1, 2, 1.25f)), 1);
    EXPECT_EQ(SelectDendrogramMethod(candidates, figures(1, 1, 1.25f)), 1);  // the earlier of equal ones
    EXPECT_EQ(SelectDendrogramMethod(candidates, figures(2, 1, 1.2f)), 7);
    // Method 2 has the smallest figure, 1, and 1.3 is more than 1.2 times that, so the group
    // average gives way.
    EXPECT_EQ(SelectDendrogramMethod(candidates, figures(2, 1, 1.3f)), 2);
}

TEST(ChoosePixels, BoxesWrapAroundTheGridWhateverTheDistance) {
    ClearPixels(1);
    SET_PIXELS(0.0f, 0.0f, 0.0f, 1, 1);  // pixel 1: the box reaches 100, 1 and 2
    EXPECT_EQ(PixelCount(1, 100, 100, 100), 1);
    EXPECT_EQ(PixelCount(1, 2, 2, 2), 1);
    EXPECT_EQ(PixelCount(1, 3, 1, 1), 0);
    ClearPixels(1);
    // A coordinate x falls on pixel 100 x + 1. Taking off whole periods of 100 gives 251 - 200 =
    // 51, -149 + 200 = 51 and 701 - 700 = 1. The reach of 0 marks that single pixel.
    SET_PIXELS(2.5f, -1.5f, 7.0f, 0, 1);  // pixels 251, -149 and 701: one period is not enough
    EXPECT_EQ(PixelCount(1, 51, 51, 1), 1);
    EXPECT_EQ(IRANGE(101), 1);
    // The grid runs from 1 to 100, so 0 wraps to 100 and not to itself.
    EXPECT_EQ(IRANGE(0), 100);
    EXPECT_EQ(IRANGE(50), 50);
}

class ChooseFigures : public testing::EngineFolder {
protected:
    // Loads x, y, z and the cluster number of each point into the engine. It replaces the earlier
    // points, so a test may call it repeatedly.
    void Points(const std::vector<std::array<float, 4>>& points) {
        const int n = static_cast<int>(points.size());
        e.PlotPoints.Resize(n, 4);
        e.ClusterMemberList.clear();
        for (int i = 1; i <= n; ++i) {
            for (int a = 0; a < 4; ++a) e.PlotPoints(i, a + 1) = points[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(a)];
            e.ClusterMemberList.push_back({i, static_cast<std::int32_t>(points[static_cast<std::size_t>(i - 1)][3]), 0.0f});
        }
        // Brings the members of a cluster together; the stable sort keeps them in ascending
        // pattern number within it.
        std::stable_sort(e.ClusterMemberList.begin(), e.ClusterMemberList.end(),
                         [](const ClusterMember& a, const ClusterMember& b) { return a.cluster < b.cluster; });
    }
    EngineState e;
};

TEST_F(ChooseFigures, OverlapCountsWhereDifferentClustersMeet) {
    // Negative at first, so that an overlap of 0 must have been written by the call.
    float overlap = -1.0f;
    // One dense cluster far from another: no overlap, however close its own points lie.
    Points({{0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.7f, 0.7f, 0.7f, 2}});
    GET_OVERLAP(e, 4, overlap, 1, 1);
    EXPECT_FLOAT_EQ(overlap, 0.0f);
    // Two clusters on the same spot: every reached cell is reached by both.
    Points({{0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 2}, {0.2f, 0.2f, 0.2f, 2}});
    GET_OVERLAP(e, 4, overlap, 2, 1);
    EXPECT_FLOAT_EQ(overlap, 2.0f);
    // One cluster: nothing to overlap.
    Points({{0.2f, 0.2f, 0.2f, 1}, {0.4f, 0.2f, 0.2f, 1}});
    GET_OVERLAP(e, 2, overlap, 1, 2);
    EXPECT_FLOAT_EQ(overlap, 0.0f);
}

TEST_F(ChooseFigures, DispersionOfClustersOfThreeOrMore) {
    // Cluster 1: a right triangle with sides 0.3, 0.4, 0.5; cluster 2 of two points is not
    // counted.
    Points({{0, 0, 0, 1}, {0.3f, 0, 0, 1}, {0, 0.4f, 0, 1}, {5, 5, 5, 2}, {6, 6, 6, 2}});
    // The table checked through the log below is wanted too, not just the returned figure.
    e.Verbose = true;
    float between = 0.0f, centre = 0.0f;
    // With 0 the distances between the members of a cluster are used, with 1 those from its
    // centre. The esd divides by one less than their number: (0.01 + 0 + 0.01) / 2 = 0.01, whose
    // root is 0.1.
    AVERAGE_CLUSTER_DISTANCE(e, 5, 0, between);
    // mean 0.4, largest 0.5, esd 0.1: 3 x (0.4 + 0.1 + 0.5) / 3
    EXPECT_NEAR(between, 1.0f, 1e-5f);
    AVERAGE_CLUSTER_DISTANCE(e, 5, 1, centre);
    // The centre is the mean of the corners, (0.3 / 3, 0.4 / 3). The corner at (0, 0.4) is the
    // farthest from it, so d[2] is the largest distance.
    const double cx = 0.1, cy = 0.4 / 3.0;
    const double d[3] = {std::hypot(cx, cy), std::hypot(0.3 - cx, cy), std::hypot(cx, 0.4 - cy)};
    const double mean = (d[0] + d[1] + d[2]) / 3.0;
    double squares = 0.0;
    for (double v : d) squares += (v - mean) * (v - mean);
    EXPECT_NEAR(centre, mean + std::sqrt(squares / 2.0) + d[2], 1e-5);
    const auto log = Lines(e.Units.Content(kLogUnit));
    // A heading and one row for each of the two calls; the cluster of two points gets no row.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], " Cluster no.  No. of patterns  Average distance  No of distances   Maximum distance        esd");
    EXPECT_EQ(log[1], "     1              3             0.4000                3               0.5000           0.1000");
    // Only clusters of two or fewer: 0.
    Points({{0, 0, 0, 1}, {1, 1, 1, 1}, {3, 3, 3, 2}});
    AVERAGE_CLUSTER_DISTANCE(e, 3, 0, between);
    EXPECT_FLOAT_EQ(between, 0.0f);
}

TEST_F(Choose, ACutBelowEveryJoinLeavesEveryPatternAlone) {
    Open(testing::PlantedClusters({3, 3}));
    EngineState& e = *engine;
    float largest = 0.0f;
    // A cut of 0.01 lies below the first join and gives level 1, where the six patterns are six
    // clusters. Every join takes one away, so level 5, reached at a cut of 0.5, has 6 - 4 = 2
    // clusters.
    EXPECT_EQ(ReclusterAtCut(e, e.CorrelationMatrix, e.InputMatrixCopy, e.PatternNumbers, e.ClusterMembership, n, 2,
                             0.01f, largest),
              1);
    EXPECT_EQ(ReclusterAtCut(e, e.CorrelationMatrix, e.InputMatrixCopy, e.PatternNumbers, e.ClusterMembership, n, 2,
                             0.5f, largest),
              5);
    EXPECT_EQ(COUNT_CL(e.ClusterMembership, 5, n), 2);
    EXPECT_FLOAT_EQ(largest, 1.0f);
}

TEST_F(Choose, AnUnreadableMatrixStopsTheChoice) {
    Open(testing::PlantedClusters({3, 3}));
    // The cut points must exist, or the choice would stop before it came to the matrix.
    Trials(2);
    WriteFile("correlations.txt", "garbage\n");
    // Reopened so that the choice reads the spoilt file and not the one Open attached.
    engine->Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
    int bestPlot = 2, errorFlag = 0;
    EXPECT_EQ(Choice(0, bestPlot, errorFlag), 7);
    EXPECT_EQ(errorFlag, 1);
    EXPECT_EQ(bestPlot, 2);
    const auto log = Log();
    // The heading is logged before the matrix is read, so it appears even though the final table
    // is never reached.
    EXPECT_NE(std::find(log.begin(), log.end(), std::string(16, ' ') + "    Selecting the best dendrogram method"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), " Combination of the above:"), log.end());
}

}  // namespace
}  // namespace trovclus
