/*
 * Exercises the tree building of DENDROGRAM and of the Agglomeration class. The fixture writes a
 * correlation matrix into the test's own folder, opens it through the engine's file set, runs
 * DENDROGRAM on the engine's work areas and reads the outcome back from the engine's units.
 * Distances are 1 minus the absolute correlation, so the expected heights, cuts and sums can be
 * worked out by hand from the small matrices. Later tests drive Agglomeration directly and hold it
 * against a plain rescan of the matrix, against SUMOFSQ and against scipy. Open has to precede
 * Run, because it provides n and the matrix.
 */
#include "cluster/engine/dendrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "cluster/engine/choose_dendrogram.h"
#include "cluster/engine/files.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"

namespace trovclus {
namespace {

using testing::Rows;

class Dendrogram : public testing::EngineFolder {
protected:
    // What DENDROGRAM hands back through its reference arguments. The method is among them because
    // the run may replace it, and status starts at -1 so that a run that never sets it cannot pass
    // for 0 or 1.
    struct Result {
        int method = 0;
        int status = -1;
        float cut = 0.0f;
        float largest = 0.0f;
    };
    // The matrix must be on disk before the file set is opened, since opening is what sets n for
    // the later Run calls.
    void Open(const Rows& rows) {
        testing::WriteExactMatrix("correlations.txt", rows);
        testing::OpenFileSet(*engine, n);
    }
    // A trial of 0 is the final run, which writes the tree, the memberships and the report lines.
    // A nonzero trial appends a line to the cut points unit instead and leaves the tree's unit
    // empty.
    Result Run(int method, int clusterNumber, int trial, int preferredPlot = 0, int low = 0, int high = 0) {
        EngineState& e = *engine;
        Result r;
        r.method = method;
        DENDROGRAM(e, r.method, e.InputMatrixCopy, e.CorrelationMatrix, e.SecondWorkMatrix, e.PatternNumbers,
                   e.ClusterMembership, n, r.largest, clusterNumber, r.cut, low, high, preferredPlot, r.status, trial);
        return r;
    }
    std::vector<std::string> UnitLines(int unit) { return Lines(engine->Units.Content(unit)); }
    // Compares whole lines, so padding blanks at the end of a log line count and must be repeated
    // in the expected text.
    bool LogHas(const std::string& line) {
        const auto log = UnitLines(kLogUnit);
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The listed step lines of the final run.
    std::vector<std::string> StepLines() {
        const auto log = UnitLines(kLogUnit);
        std::vector<std::string> steps;
        bool in = false;
        for (const auto& l : log) {
            // The order of the three checks matters: the cut point line ends the listing before it
            // can be collected, and the flag is raised only after the push, so the heading line
            // itself stays out.
            if (l.rfind(" The dendrogram cut point", 0) == 0) break;
            if (in) steps.push_back(l);
            if (l.rfind(" Clusters joined", 0) == 0) in = true;
        }
        return steps;
    }
    int n = 0;
};

// As distances these are d(1,2) = 0.1, d(1,3) = 0.7 and d(2,3) = 0.5, so 1 and 2 join first under
// every method and only the second height depends on the rule.
Rows ThreePatterns() { return {{1, 0.9, 0.3}, {0.9, 1, 0.5}, {0.3, 0.5, 1}}; }

// After 1 and 2 join at 0.1, pattern 3 lies at 0.7 and 0.5 from the two members. Single link takes
// the smaller, 0.5, complete link the larger, 0.7, and method 4 their mean, 0.6.
TEST_F(Dendrogram, ThreePatternsJoinByEachMethodsRule) {
    const struct {
        int method;
        const char* second;
    } cases[] = {{1, "    1    3  0.5000"}, {2, "    1    3  0.7000"}, {4, "    1    3  0.6000"}};
    Open(ThreePatterns());
    for (const auto& c : cases) {
        const Result r = Run(c.method, 2, 0);
        EXPECT_EQ(r.status, 0);
        // The unit holds the pattern count, then one line per pattern, then one line per join.
        // Comparing the full content also shows that each run replaces the tree of the run before
        // it.
        EXPECT_EQ(UnitLines(kDendrogramUnit), (std::vector<std::string>{"    3", "    1", "    2", "    3",
                                                                         "    1    2  0.1000", c.second}))
            << c.method;
        EXPECT_EQ(engine->KeepFlags[kDendrogramUnit], 1);
    }
}

TEST_F(Dendrogram, EqualDistancesJoinTheFirstPairAndSignsDoNotMatter) {
    Open({{1, -0.9, 0.1, 0.1}, {-0.9, 1, 0.1, 0.1}, {0.1, 0.1, 1, 0.9}, {0.1, 0.1, 0.9, 1}});
    Run(7, 2, 0);
    const auto tree = UnitLines(kDendrogramUnit);
    // One count line, four pattern lines and three joins make eight, so the joins start at index
    // 5.
    ASSERT_EQ(tree.size(), 8u);
    // The correlation of -0.9 counts as 0.9 and gives 0.1, a tie with the pair 3 and 4; the pair
    // met first in row order wins.
    EXPECT_EQ(tree[5], "    1    2  0.1000");
    EXPECT_EQ(tree[6], "    3    4  0.1000");
    EXPECT_EQ(tree[7], "    1    3  0.9000");
    EXPECT_EQ(UnitLines(kMembershipUnit),
              (std::vector<std::string>{"    1    1", "    2    1", "    3    2", "    4    2"}));
}

TEST_F(Dendrogram, AnUnevenlyRoundedFileIsTakenFromItsLowerTriangle) {
    // Row 3 says r(3,1) = 0.9, row 1 says r(1,3) = 0.4: the tree takes the rows below the
    // diagonal, joins 1 and 3 first and every pattern once.
    Open({{1, 0.2, 0.4}, {0.2, 1, 0.3}, {0.9, 0.3, 1}});
    // Complete link then puts pattern 2 at the larger of 1 - 0.2 = 0.8 and 1 - 0.3 = 0.7 from the
    // new cluster, hence the second height of 0.8. Reading the upper triangle would have given a
    // first height of 0.6.
    Run(2, 2, 0);
    EXPECT_EQ(UnitLines(kDendrogramUnit), (std::vector<std::string>{"    3", "    1", "    2", "    3",
                                                                     "    1    3  0.1000", "    1    2  0.8000"}));
}

TEST_F(Dendrogram, SumOfSquaresMethodRunsAsGroupAverage) {
    Open(ThreePatterns());
    const Result r = Run(6, 2, 0);
    // The replacement of method 6 by 7 is visible to the caller, so a loop that counts methods
    // upwards must allow for it, as the trial run test does.
    EXPECT_EQ(r.method, 7);
    EXPECT_TRUE(LogHas(" Program will use the group average link method.    "));
    EXPECT_EQ(Lines(engine->Units.Content(kLongReportUnit)).back(),
              "For dendrograms, the program used the group average link method.     ");
}

// The complete link tree joins at 0.1 and 0.7, yet a request for one cluster gives a cut of 0.5.
// With the last three arguments set, the tree's unit starts with a line holding the cut, where the
// tests that leave them at 0 find the pattern count first.
TEST_F(Dendrogram, OneClusterCutsHalfWayWhateverTheTree) {
    Open(ThreePatterns());
    const Result r = Run(2, 1, 0, 1, 2, 3);
    EXPECT_FLOAT_EQ(r.cut, 0.5f);
    EXPECT_EQ(UnitLines(kDendrogramUnit).front(), "   0.50000   0.00000   1.00000    1");
    EXPECT_TRUE(LogHas(" The dendrogram cut point is set at  0.50000"));
}

TEST_F(Dendrogram, FinalRunWritesItsHeadingsListingAndReports) {
    Open({{1, 0.9, 0.3, 0.2}, {0.9, 1, 0.5, 0.1}, {0.3, 0.5, 1, 0.6}, {0.2, 0.1, 0.6, 1}});
    // The unit is left standing between two records, so the next write has to drop the older
    // second line. The expected content is therefore the first line, a blank one and the
    // dendrogram sentence.
    engine->Units.Write(kBriefReportUnit, "estimate of the number of clusters");
    engine->Units.Write(kBriefReportUnit, "an older, longer line that the dendrogram cuts off");
    engine->Units.Backspace(kBriefReportUnit);  // positioned after the first line
    const Result r = Run(1, 2, 0);
    EXPECT_FLOAT_EQ(r.largest, 1.0f);
    // Two clusters exist between the joins at 0.4 and 0.5, and the cut lies midway between them.
    EXPECT_NEAR(r.cut, 0.45f, 1e-6f);
    const auto log = UnitLines(kLogUnit);
    // Each sum of squares is taken before its join. The six distances give 0.01 + 0.49 + 0.64 +
    // 0.25 + 0.81 + 0.16 = 2.36; with 1 and 2 joined under single link, 0.25 + 0.64 + 0.16 = 1.05
    // remains, and 0.25 at the end. The similarity columns are 100 times (1 - distance). The
    // heading says 4 steps because it counts patterns, although four patterns have only three
    // joins.
    const std::vector<std::string> head = {
        "",
        "                    Dendrogram generation for 4 patterns",
        "                    " + std::string(36, '-'),
        "",
        " Program will use the single link method            ",
        "",
        " Top  4 amalgamation steps:",
        "",
        " Clusters joined  Similarity level   Minimum distance   Number of clusters  Sum of squares  Similarity   n1   n2",
        "       1       2     90.0000               0.1000              3                2.360         90.00000    1    1",
        "       3       4     60.0000               0.4000              2                1.050         60.00000    1    1",
        "       1       3     50.0000               0.5000              1                0.250         50.00000    2    2",
        " The dendrogram cut point is set at  0.45000",
        "",
        " Cluster analysis complete",
        ""};
    EXPECT_EQ(log, head);
    EXPECT_EQ(Lines(engine->Units.Content(kBriefReportUnit)),
              (std::vector<std::string>{"estimate of the number of clusters", "",
                                        "For dendrograms, the program used the single link method."}));
    EXPECT_EQ(Lines(engine->Units.Content(kLongReportUnit)),
              (std::vector<std::string>{"", "For dendrograms, the program used the single link method.            "}));
}

TEST_F(Dendrogram, AWantedCountMatchingTheFirstColumnCutsBelowTheLastJoin) {
    // Column 1 holds the labels after join 1; with pattern 1 in that join it counts n - 1
    // clusters, so n - 1 wanted clusters take the branch of the first join: the cut goes to
    // the top of the tree, is moved below the last join under 0.9999, and the listing ends.
    Open(ThreePatterns());
    const Result r = Run(1, 2, 0);
    // The joins lie at 0.1 and 0.5, and the cut ends up midway between them.
    EXPECT_NEAR(r.cut, 0.3f, 1e-6f);
    EXPECT_EQ(StepLines().size(), 1u);
}

// The figures come from the distances 0.1, 0.7 and 0.5: their squares add up to 0.75 and their
// mean is 0.43333. In the assignments, the minus sign marks the members of the cluster that was
// just joined, here patterns 1 and 2.
TEST_F(Dendrogram, VerboseAndDebugLogEveryCycle) {
    Open(ThreePatterns());
    engine->Verbose = true;
    engine->Debug = true;
    Run(1, 2, 1);
    for (const char* line : {" Sum of squares = 0.750000E+00 Average =    0.43333", " Cycle number:   1",
                             " -----------------", " Minimum dissimilarity is    0.10000 involving clusters    1   2",
                             "    k    l   ii   jj d(k,ii) d(k,jj)  d(k,l)  d(i,j)   n1   n2   n3",
                             "    2    1    1    2  0.1000  0.0000  0.1000  0.0000    1    1    0",
                             "    3    1    1    2  0.7000  0.5000  0.1000  0.5000    1    1    0",
                             " Cluster assignments:", "   -1   -1    2", " There are    2 clusters.",
                             "   n    number", "   1       2", " New dissimilarity matrix:",
                             " Similarity level =  90.00000"})
        EXPECT_TRUE(LogHas(line)) << line;
}

TEST_F(Dendrogram, ListingShowsTheTopNinetyNineSteps) {
    // 120 patterns exceed the limit of 99 listed steps and 50 stay below it. Each count gets its
    // own subfolder and a fresh engine, so neither files nor units carry over from one to the
    // other.
    for (int count : {120, 50}) {
        std::filesystem::create_directory("f" + std::to_string(count));
        std::filesystem::current_path("f" + std::to_string(count));
        engine = std::make_unique<EngineState>();
        Open(testing::PlantedClusters({count / 2, count - count / 2}));
        Run(3, 2, 0);
        const int top = std::min(99, count);
        EXPECT_TRUE(LogHas(" Top " + std::to_string(top) + " amalgamation steps:")) << count;
        // Joins s >= n - top: 21..119 of 120 patterns, 1..49 of 50.
        const auto steps = StepLines();
        // 120 patterns have 119 joins, of which 99 are listed; 50 patterns have 49 joins and all
        // are listed. If this stops the test inside the subfolder, TearDown still returns to the
        // starting folder by its saved path.
        ASSERT_EQ(static_cast<int>(steps.size()), std::min(top, count - 1)) << count;
        // Column "Number of clusters" holds n - s.
        EXPECT_EQ(std::stoi(steps.front().substr(49, 15)), std::min(top, count - 1)) << count;
        EXPECT_EQ(std::stoi(steps.back().substr(49, 15)), 1) << count;
        std::filesystem::current_path("..");
    }
}

TEST_F(Dendrogram, LabelsNumberClustersInTheOrderOfTheirCreation) {
    // Joins (1,2), (3,4), (5,6), (1,3), then the rest.
    Open({{1, 0.9, 0.6, 0.4, 0.1, 0.1},
          {0.9, 1, 0.4, 0.4, 0.1, 0.1},
          {0.6, 0.4, 1, 0.8, 0.1, 0.1},
          {0.4, 0.4, 0.8, 1, 0.1, 0.1},
          {0.1, 0.1, 0.1, 0.1, 1, 0.7},
          {0.1, 0.1, 0.1, 0.1, 0.7, 1}});
    Run(1, 2, 0);
    const IntMatrix& labels = engine->ClusterMembership;
    // Labels carry a minus sign for the cluster joined last, so the sign is dropped before
    // comparing.
    auto column = [&](int c) {
        std::vector<int> v;
        for (int r = 1; r <= 6; ++r) v.push_back(std::abs(labels(r, c)));
        return v;
    };
    // From column 2 on, column c holds the labels after c - 1 joins: column 2 shows only 1 and 2
    // together, column 3 also 3 and 4.
    EXPECT_EQ(column(2), (std::vector<int>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(column(3), (std::vector<int>{1, 1, 2, 2, 3, 4}));
    // Joining 1 with 3 retires label 2, and the cluster of 5 and 6 keeps its 3: labels are not
    // renumbered to close the gap. The membership file below repeats that gap, so its highest
    // label is not the number of clusters.
    EXPECT_EQ(column(5), (std::vector<int>{1, 1, 1, 1, 3, 3}));
    // Column 1 already reflects the first join, so it counts five clusters for six patterns.
    EXPECT_EQ(COUNT_CL(labels, 1, 6), 5);
    EXPECT_EQ(UnitLines(kMembershipUnit), (std::vector<std::string>{"    1    1", "    2    1", "    3    1",
                                                                     "    4    1", "    5    3", "    6    3"}));
    EXPECT_EQ(engine->KeepFlags[kMembershipUnit], 1);
}

TEST_F(Dendrogram, TrialRunsAppendTheirCutPoints) {
    Open({{1, 0.9, 0.1, 0.1}, {0.9, 1, 0.1, 0.1}, {0.1, 0.1, 1, 0.8}, {0.1, 0.1, 0.8, 1}});
    EngineState& e = *engine;
    // The cut points unit is rewound once by the caller and closed off with EndFile after the last
    // trial; the runs in between only add lines.
    e.Units.Rewind(kCutPointsUnit);
    int method = 1;
    for (int t = 1; t <= 7; ++t) {
        float largest = 0.0f, cut = 0.0f;
        int status = -1;
        DENDROGRAM(e, method, e.InputMatrixCopy, e.CorrelationMatrix, e.SecondWorkMatrix, e.PatternNumbers,
                   e.ClusterMembership, n, largest, 2, cut, 3, 2, 0, status, 1);
        // The sixth call gets 6 and changes it to 7, so this step makes the seventh call use 8.
        // That is why the expected methods skip 6.
        ++method;
    }
    e.Units.EndFile(kCutPointsUnit);
    const auto lines = UnitLines(kCutPointsUnit);
    ASSERT_EQ(lines.size(), 7u);
    // The joins lie at 0.1, 0.2 and 0.9. Two clusters cut at (0.2 + 0.9) / 2 = 0.55 and three at
    // (0.1 + 0.2) / 2 = 0.15, which are also the values for the arguments 3 and 2 that follow the
    // cut.
    EXPECT_EQ(lines[0], "    1    3   0.55000   0.15000   0.55000");
    std::vector<int> methods;
    for (const auto& l : lines) methods.push_back(std::stoi(l.substr(0, 5)));
    EXPECT_EQ(methods, (std::vector<int>{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(e.KeepFlags[kCutPointsUnit], 1);
    EXPECT_TRUE(e.Units.Content(kDendrogramUnit).empty());
}

TEST_F(Dendrogram, CutAtTheTopOfTheTreeMovesBelowTheLastRealJoin) {
    const struct {
        Rows rows;
        const char* line;
    } cases[] = {
        // Patterns 3 and 4 share nothing: two clusters only separate at 1.0.
        {{{1, 0.8, 0, 0}, {0.8, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "    1    1   0.10000   1.00000   0.00000"},
        // Nothing joins below the top: the cut stays where the rule put it.
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "    1    3   1.00000   1.00000   0.00000"},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string sub = "c" + std::to_string(++k);
        std::filesystem::create_directory(sub);
        std::filesystem::current_path(sub);
        engine = std::make_unique<EngineState>();
        Open(c.rows);
        engine->Units.Rewind(kCutPointsUnit);
        Run(1, 2, 1);
        EXPECT_EQ(UnitLines(kCutPointsUnit), (std::vector<std::string>{c.line})) << k;
        std::filesystem::current_path("..");
    }
}

// The x in the second row makes the matrix unreadable. Both kinds of run must then report status 1
// and leave the units empty, and the trial still returns a defined cut of 1.0.
TEST_F(Dendrogram, UnreadableMatrixWritesNothing) {
    WriteFile("correlations.txt", "1 0.5 0.2\n0.5 1 x\n0.2 0.3 1\n");
    testing::OpenFileSet(*engine, n);
    const Result trial = Run(1, 2, 1);
    EXPECT_EQ(trial.status, 1);
    EXPECT_FLOAT_EQ(trial.cut, 1.0f);
    const Result final = Run(1, 2, 0);
    EXPECT_EQ(final.status, 1);
    EXPECT_TRUE(engine->Units.Content(kCutPointsUnit).empty());
    EXPECT_TRUE(engine->Units.Content(kDendrogramUnit).empty());
    EXPECT_TRUE(engine->Units.Content(kLogUnit).empty());
    EXPECT_EQ(engine->KeepFlags[kCutPointsUnit], 0);
}

TEST_F(Dendrogram, AnEarlierMembershipIsNeverReadAsThisRunsOwn) {
    WriteFile("membership.dat", "    1    1\n    2    1\n    3    2\n");
    Open(ThreePatterns());
    // Confirms that opening the file set loaded the old memberships; without that, the empty unit
    // after the run would prove nothing.
    ASSERT_FALSE(engine->Units.Content(kMembershipUnit).empty());
    Run(1, 5, 0);  // five clusters of three patterns: no join matches
    EXPECT_TRUE(engine->Units.Content(kMembershipUnit).empty());
    EXPECT_EQ(engine->KeepFlags[kMembershipUnit], 0);
    // With its keep flag at 0, the membership file is removed when the files are closed, so the
    // older result does not survive on disk either.
    CLOSE_FILES(*engine);
    EXPECT_FALSE(Exists("membership.dat"));
}

TEST_F(Dendrogram, TrialTreesOfTheReducedAnalysisCoverTheCrystallinePatterns) {
    // Pattern 2 is non-crystalline; it resembles pattern 1 closely.
    WriteFile("amorphous.dat", "1\n2\n");
    Open({{1, 0.95, 0.9, 0.1, 0.1, 0.1},
          {0.95, 1, 0.9, 0.1, 0.1, 0.1},
          {0.9, 0.9, 1, 0.1, 0.1, 0.1},
          {0.1, 0.1, 0.1, 1, 0.8, 0.75},
          {0.1, 0.1, 0.1, 0.8, 1, 0.7},
          {0.1, 0.1, 0.1, 0.75, 0.7, 1}});
    ASSERT_EQ(engine->NonCrystallineCount, 1);
    engine->Units.Rewind(kCutPointsUnit);
    Run(1, 2, 1);
    // Six patterns less the one flagged leave five, and this smaller n is what selects the reduced
    // tree. Both runs cut midway between 0.25, where pattern 6 joins 4, and 0.9, which gives
    // 0.575.
    n = 5;
    Run(1, 2, 1);
    // The full tree cuts at three clusters (the flagged pattern alone at the top), the tree
    // of patterns 1, 3, 4, 5, 6 at two, at the same level. The first five rows of the file
    // (pattern 6 left out, pattern 2 inside) would have cut at 0.55.
    EXPECT_EQ(UnitLines(kCutPointsUnit), (std::vector<std::string>{"    1    4   0.57500   1.00000   0.00000",
                                                                    "    1    4   0.57500   1.00000   0.00000"}));
}

// --- the search structure against a full rescan ---

// The agglomeration as the rule reads: rescan the whole matrix for the closest pair, build the
// new matrix column by column through a scratch matrix, copy it back, copy the lower triangle
// over the upper one.
struct RescanJoin {
    // The pair, with i the cluster that goes on and j the one absorbed, and the sizes of both
    // before the join.
    int i, j, ni, nj;
    // The distance of the join and the sum of squares over the pairs still standing just before
    // it.
    float d, ss;
};

// Distance from cluster k to the union of i and j. Results are compared bit by bit, so the order
// of the float operations is part of the rule: method 3 divides the sizes into weights first,
// while the default divides the weighted sum at the end, and the two can differ in the last bit.
float RuleOf(int method, float dki, float dkj, float dij, int ni, int nj) {
    const float fi = static_cast<float>(ni), fj = static_cast<float>(nj);
    switch (method) {
    case 1: return (dki + dkj - std::fabs(dki - dkj)) * 0.5f;
    case 2: return (dki + dkj + std::fabs(dki - dkj)) * 0.5f;
    case 3: {
        const float wi = fi / static_cast<float>(ni + nj), wj = fj / static_cast<float>(ni + nj);
        return wi * dki + wj * dkj;
    }
    case 4: return (dki + dkj) * 0.5f;
    case 5: {
        const float wi = fi / static_cast<float>(ni + nj);
        const float wij = static_cast<float>(ni * nj) / static_cast<float>((ni + nj) * (ni + nj));
        return wi * (dki + dkj) - wij * dij;
    }
    default: return (fi * dki + fj * dkj) / static_cast<float>(ni + nj);
    }
}

// Takes the matrix by value, so the caller can pass the same distances to Cached. A negative entry
// means a pair that can no longer join.
std::vector<RescanJoin> Rescan(RealMatrix d, int n, int method) {
    SYMMETRISE(d, n);
    RealMatrix s(n, n);
    std::vector<int> size(static_cast<std::size_t>(n + 1), 1);
    std::vector<RescanJoin> joins;
    for (int step = 1; step < n; ++step) {
        float best = 9999.9f;
        int i = 0, j = 0;
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b)
                if (a != b && d(a, b) >= 0.0f && d(a, b) < best) {
                    best = d(a, b);
                    i = a;
                    j = b;
                }
        // No pair left with a distance of 0 or more, as when a correlation of 1.05 gave -0.05, so
        // there may be fewer than n - 1 joins.
        if (i == 0) break;
        float ss = 0.0f;
        for (int b = 2; b <= n; ++b)
            for (int a = 1; a < b; ++a)
                if (d(a, b) >= 0.0f) ss += d(a, b) * d(a, b);
        const int ni = size[static_cast<std::size_t>(i)], nj = size[static_cast<std::size_t>(j)];
        joins.push_back({i, j, ni, nj, best, ss});
        // Columns are built in ascending order, and a later column writes old distances back into
        // the upper part of rows i and j. The lower triangle ends up right: since i is below j,
        // column j also overwrites the value column i had put at (j, i) with -1.
        for (int m = 1; m <= n; ++m) {
            if (m == i) {
                for (int k = 1; k <= n; ++k) {
                    const float v = k == i ? -1.0f : RuleOf(method, d(k, i), d(k, j), best, ni, nj);
                    s(k, i) = v;
                    s(i, k) = v;
                }
            } else if (m == j) {
                for (int k = 1; k <= n; ++k) s(j, k) = s(k, j) = -1.0f;
            } else {
                for (int k = 1; k <= n; ++k) s(k, m) = d(m, k);
            }
        }
        // Any negative value becomes exactly -1, and the diagonal returns to 0 after the -1 set at
        // (i, i).
        for (int b = 1; b <= n; ++b)
            for (int a = 1; a <= n; ++a) d(a, b) = a == b ? 0.0f : (s(a, b) < 0.0f ? -1.0f : s(a, b));
        size[static_cast<std::size_t>(i)] += nj;
        // Needed before the next scan, because only the lower triangle holds the new distances of
        // i and the -1 entries of j throughout.
        SYMMETRISE(d, n);
    }
    return joins;
}

// The same list of joins, produced by Agglomeration. Sizes and sum of squares are recorded between
// ClosestPair and Join, since Join changes both.
std::vector<RescanJoin> Cached(RealMatrix d, int n, int method) {
    SYMMETRISE(d, n);
    IntVector sizes(n, 1);
    Agglomeration agg(d, n, method, sizes);
    std::vector<RescanJoin> joins;
    int i = 0, j = 0;
    float dij = 0.0f;
    while (agg.ClosestPair(i, j, dij)) {
        float ss = 0.0f, sum = 0.0f;
        int count = 0;
        agg.SumOfSquares(ss, sum, count);
        joins.push_back({i, j, sizes(i), sizes(j), dij, ss});
        agg.Join(i, j, dij);
    }
    return joins;
}

TEST(DendrogramSearch, CachedNeighboursJoinLikeAFullRescanWhateverTheTies) {
    const std::vector<std::vector<double>> valueSets = {
        {0.9, 0.9, 0.8, 0.5, 0.5, 0.2},  // many equal distances
        {0.75, 0.5, 0.25, 0.0},          // exact binary fractions: ties stay ties after averaging
        {0.9, 0.6, 1.05, 0.3},           // correlations beyond 1: pairs that never join
    };
    int compared = 0;
    for (std::size_t vs = 0; vs < valueSets.size(); ++vs)
        for (int n : {6, 23, 48})
            for (unsigned seed : {1u, 7u, 99u}) {
                Rows rows = testing::FewValues(n, seed, valueSets[vs]);
                RealMatrix d = testing::Distances(rows);
                // An unevenly rounded file: the lower triangle differs a little.
                d(n, 1) += 0.25f;
                // Method 6 is left out because DENDROGRAM runs it as 7.
                for (int method : {1, 2, 3, 4, 5, 7}) {
                    const auto want = Rescan(d, n, method);
                    const auto got = Cached(d, n, method);
                    ASSERT_EQ(got.size(), want.size()) << vs << " " << n << " " << seed << " " << method;
                    for (std::size_t s = 0; s < want.size(); ++s) {
                        SCOPED_TRACE(::testing::Message() << vs << " n=" << n << " seed=" << seed << " method=" << method
                                                          << " join " << s + 1);
                        EXPECT_EQ(got[s].i, want[s].i);
                        EXPECT_EQ(got[s].j, want[s].j);
                        EXPECT_EQ(got[s].ni, want[s].ni);
                        EXPECT_EQ(got[s].nj, want[s].nj);
                        // Compares the bits of the floats, so even a last-bit difference in the
                        // averaging fails; a tolerance would hide differences that later decide
                        // ties.
                        EXPECT_EQ(std::memcmp(&got[s].d, &want[s].d, sizeof(float)), 0) << got[s].d << " " << want[s].d;
                        EXPECT_EQ(got[s].ss, want[s].ss);
                    }
                    ++compared;
                }
            }
    // 162 comparisons, which guards against a loop that silently runs over nothing.
    EXPECT_EQ(compared, 3 * 3 * 3 * 6);
}

TEST(DendrogramSearch, SumOfSquaresOfTheStandingPairsEqualsTheFullScan) {
    EngineState e;
    RealMatrix d = testing::Distances(testing::FewValues(17, 5, {0.9, 0.4, 0.1}));
    IntVector sizes(17, 1);
    Agglomeration agg(d, 17, 3, sizes);
    for (int step = 0; step < 9; ++step) {
        int i = 0, j = 0;
        float dij = 0.0f;
        ASSERT_TRUE(agg.ClosestPair(i, j, dij));
        agg.Join(i, j, dij);
    }
    float ss = 0.0f, average = 0.0f, sum = 0.0f, liveSs = 0.0f;
    int count = 0, liveCount = 0;
    // SUMOFSQ reads the matrix that Agglomeration has been updating in place, so it sees the
    // distances left after nine joins.
    SUMOFSQ(e, ss, average, count, d, 17);
    agg.SumOfSquares(liveSs, sum, liveCount);
    // Exact equality of float sums, so adding the standing pairs in another order than the full
    // scan could break it.
    EXPECT_EQ(liveSs, ss);
    EXPECT_EQ(liveCount, count);
    // Nine joins turn 17 patterns into 8 clusters, which leaves 28 pairs.
    EXPECT_EQ(count, 8 * 7 / 2);
    EXPECT_FLOAT_EQ(sum / static_cast<float>(liveCount), average);
}

// --- an independent implementation on measured data ---

TEST_F(Dendrogram, HeightsAndCutsAgreeWithScipyOnAMeasuredProfile) {
    const Rows rows = testing::ProfileWindows(40, 200, 95);
    if (rows.empty()) GTEST_SKIP() << "the real data folder is absent";
    Open(rows);
    // Indexed by method number, so the unused entry 0 is blank.
    const char* names[] = {"", "single", "complete", "average", "weighted"};
    std::ostringstream script;
    // The values pass through 32-bit floats before the subtraction, so that scipy starts from
    // correlations rounded as the engine's are.
    script << "import numpy as np\n"
              "from scipy.cluster.hierarchy import linkage, fcluster\n"
              "from scipy.spatial.distance import squareform\n"
              "r = np.loadtxt('correlations.txt').astype(np.float32).astype(np.float64)\n"
              "d = 1.0 - np.abs(r)\n"
              "np.fill_diagonal(d, 0.0)\n"
              "y = squareform(d, checks=False)\n";
    std::map<int, std::vector<float>> heights;
    std::map<int, std::vector<int>> members;
    for (int method = 1; method <= 4; ++method) {
        const Result r = Run(method, 4, 0);
        ASSERT_EQ(r.status, 0);
        std::vector<int> m;
        for (const auto& l : UnitLines(kMembershipUnit)) m.push_back(std::stoi(l.substr(5, 5)));
        ASSERT_EQ(m.size(), 40u);
        members[method] = m;
        RealMatrix d = testing::Distances(rows);
        // The run does not return its heights, so they are taken from Agglomeration on the same
        // distances.
        for (const auto& j : Cached(d, 40, method)) heights[method].push_back(j.d);
        // Each method prints two lines, heights and then flat clusters at the engine's own cut;
        // the loop that reads the output relies on that order.
        script << "Z = linkage(y, '" << names[method] << "')\n"
               << "print(' '.join('%.9g' % h for h in Z[:, 2]))\n"
               << "print(' '.join(str(c) for c in fcluster(Z, " << r.cut << ", 'distance')))\n";
    }
    std::string out;
    if (!testing::RunPython(script.str(), out)) GTEST_SKIP() << "scipy is not installed";
    std::istringstream in(out);
    for (int method = 1; method <= 4; ++method) {
        SCOPED_TRACE(names[method]);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream hs(line);
        std::vector<double> want;
        for (double h; hs >> h;) want.push_back(h);
        auto got = heights[method];
        ASSERT_EQ(got.size(), want.size());
        // Both lists are sorted because only the heights are compared, not the order in which
        // nearly equal joins were made.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        for (std::size_t s = 0; s < want.size(); ++s) EXPECT_NEAR(got[s], want[s], 2e-6) << s;
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream cs(line);
        std::vector<int> flat;
        for (int c; cs >> c;) flat.push_back(c);
        ASSERT_EQ(flat.size(), 40u);
        const auto& ours = members[method];
        // The two sides number their clusters differently, so what is compared is whether each
        // pair of patterns shares a cluster.
        for (std::size_t a = 0; a < 40; ++a)
            for (std::size_t b = a + 1; b < 40; ++b)
                EXPECT_EQ(ours[a] == ours[b], flat[a] == flat[b]) << a + 1 << " " << b + 1;
    }
}

}  // namespace
}  // namespace trovclus
