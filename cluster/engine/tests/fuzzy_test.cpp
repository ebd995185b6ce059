/*
 * Tests the fuzzy clustering of patterns, from the whole FUZZY run down to its numeric steps. The
 * fixture writes a correlation matrix, reads it into the engine and puts a silhouette listing on
 * the scratch unit, which supplies the pattern numbers and starting clusters. Results are read
 * back from units that are still open: the log, the long report and the flagged memberships of
 * fuzzy.dat. Tests of single steps hand in small matrices whose results can be worked out by hand.
 */
#include "cluster/engine/fuzzy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/tree_test_support.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

using testing::Rows;

// Cluster numbers start at 1 and patterns of one cluster are adjacent: sizes {3, 2} give 1, 1, 1,
// 2, 2.
std::vector<int> Planted(const std::vector<int>& sizes) {
    std::vector<int> cluster;
    for (std::size_t g = 0; g < sizes.size(); ++g)
        for (int k = 0; k < sizes[g]; ++k) cluster.push_back(static_cast<int>(g + 1));
    return cluster;
}

class Fuzzy : public testing::EngineFolder {
protected:
    // Opens the file set over the matrix and writes the silhouette listing of the patterns
    // with their clusters (pattern numbers 1, 2, ... unless given).
    void Open(const Rows& rows, const std::vector<int>& cluster, std::vector<int> patterns = {}) {
        // The matrix file has to be there before the file set is opened over it.
        testing::WriteExactMatrix("correlations.txt", rows);
        testing::OpenFileSet(*engine, n);
        int status = 0;
        READ_CORRELATION_MATRIX(*engine, engine->CorrelationMatrix, n, status);
        if (patterns.empty())
            for (std::size_t i = 0; i < cluster.size(); ++i) patterns.push_back(static_cast<int>(i + 1));
        // Columns 11-17 hold the pattern, 18-24 its cluster and 25-35 a constant 0.5.
        for (std::size_t i = 0; i < cluster.size(); ++i)
            engine->Units.Write(kScratchUnit,
                                trov::FixedLine().X(10).I(patterns[i], 7).I(cluster[i], 7).F(0.5, 11, 3).str());
        // After the last write the unit stands at the end of the listing; rewinding lets the
        // reader start at its first line.
        engine->Units.Rewind(kScratchUnit);
    }
    std::vector<std::string> UnitLines(int unit) { return Lines(engine->Units.Content(unit)); }
    bool LogHas(const std::string& line) {
        const auto log = UnitLines(kLogUnit);
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    int n = 0;
};

// The limits 0.50 and 0.30 in this text are the cut-offs handed to FUZZY, so it matches only runs
// called with 0.5f and 0.3f.
const std::vector<std::string> kHeader = {
    "",
    "",
    "             Fuzzy clustering and sets",
    "             -------------------------",
    " All members of a given cluster with memberships <  0.50",
    " or with memberships of a different cluster >  0.30 are",
    " flagged with an asterix (*) in the list(s) below."};

TEST_F(Fuzzy, OnlyFiveToTwoHundredPatterns) {
    // 4 and 201 lie just outside the accepted range, 5 and 200 are its ends.
    for (int count : {4, 201, 5, 200}) {
        // A folder and a new engine for each count keep the log of one pass out of the next; the
        // loop returns to the parent folder at its end.
        const std::string sub = "n" + std::to_string(count);
        std::filesystem::create_directory(sub);
        std::filesystem::current_path(sub);
        engine = std::make_unique<EngineState>();
        const auto cluster = Planted({count / 2, count - count / 2});
        Open(testing::PlantedClusters({count / 2, count - count / 2}), cluster);
        // Starting at -1 shows that FUZZY sets the flag to 0 itself, even for a count it does not
        // work on.
        int errorFlag = -1;
        FUZZY(*engine, engine->CorrelationMatrix, 2, count, 0, 0.5f, 0.3f, errorFlag);
        EXPECT_EQ(errorFlag, 0);
        const auto log = UnitLines(kLogUnit);
        if (count == 4 || count == 201) {
            // A count out of range is passed over in silence: no heading, no error.
            EXPECT_TRUE(log.empty()) << count;
        } else {
            // This has to be an ASSERT, because the next line takes seven elements from the log.
            ASSERT_GT(log.size(), kHeader.size()) << count;
            EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), kHeader);
            EXPECT_TRUE(LogHas(" Fuzzy clustering method no. 1")) << count;
        }
        std::filesystem::current_path("..");
    }
}

TEST_F(Fuzzy, OneClusterIsTooFew) {
    Open(testing::PlantedClusters({6}), std::vector<int>(6, 1));
    int errorFlag = -1;
    FUZZY(*engine, engine->CorrelationMatrix, 1, 6, 0, 0.5f, 0.3f, errorFlag);
    // The heading is written before the number of clusters is checked, so it comes ahead of the
    // refusal.
    auto want = kHeader;
    want.push_back(" Too few clusters (1) for fuzzy clustering.");
    want.push_back("");
    EXPECT_EQ(UnitLines(kLogUnit), want);
}

TEST_F(Fuzzy, AShortListingEndsTheFit) {
    // Six patterns but five listing lines: reading runs out at the sixth, which sets the error
    // flag, unlike the case of a single cluster.
    Open(testing::PlantedClusters({3, 3}), {1, 1, 1, 2, 2});
    int errorFlag = 0;
    FUZZY(*engine, engine->CorrelationMatrix, 2, 6, 0, 0.5f, 0.3f, errorFlag);
    EXPECT_EQ(errorFlag, 1);
    // Index 7 is the first line after the seven of the heading.
    EXPECT_EQ(UnitLines(kLogUnit)[7], " Too few clusters (2) for fuzzy clustering.");
}

TEST_F(Fuzzy, PlantedClustersGiveFlaggedMembershipsAndOneTable) {
    const auto cluster = Planted({4, 4, 4});
    Open(testing::PlantedClusters({4, 4, 4}), cluster);
    engine->Verbose = true;
    int errorFlag = -1;
    // Tight cut-offs flag memberships even in well separated clusters: below 0.9 in the own
    // cluster, above 0.05 in another.
    FUZZY(*engine, engine->CorrelationMatrix, 3, 12, 0, 0.9f, 0.05f, errorFlag);
    EXPECT_EQ(errorFlag, 0);
    const auto log = UnitLines(kLogUnit);
    EXPECT_TRUE(LogHas(" Fuzzy clustering method no. 1"));
    EXPECT_TRUE(LogHas(" Calculation complete for   3 clusters"));
    EXPECT_TRUE(LogHas("  Cycle       Norm     Jmin      Fitness"));
    const bool one = LogHas(" ZenTROV will use the results from method 1");
    const bool two = LogHas(" ZenTROV will use the results from method 2");
    // Exactly one method is chosen; which one depends on the fit, so the test leaves it open.
    EXPECT_TRUE(one != two);
    // fuzzy.dat: pattern, cluster, membership in columns 1-8, 9-16, 17-26.
    const auto flagged = UnitLines(kFuzzyUnit);
    ASSERT_FALSE(flagged.empty());
    for (const auto& l : flagged) {
        ASSERT_EQ(l.size(), 26u) << l;
        const int pattern = std::stoi(l.substr(0, 8));
        const int k = std::stoi(l.substr(8, 8));
        const float u = std::stof(l.substr(16));
        EXPECT_TRUE(pattern >= 1 && pattern <= 12 && k >= 1 && k <= 3) << l;
        // Pattern numbers start at 1, vector indexes at 0. Pattern 5 belongs to cluster 2, so a
        // line for 5 and 2 needs a membership below 0.9, and a line for 5 and 1 one above 0.05.
        const bool own = cluster[static_cast<std::size_t>(pattern - 1)] == k;
        EXPECT_TRUE(own ? u < 0.9f : u > 0.05f) << l;
    }
    EXPECT_EQ(engine->KeepFlags[kFuzzyUnit], 1);
    // The long report keeps the last table only.
    const auto report = UnitLines(kLongReportUnit);
    EXPECT_EQ(std::count(report.begin(), report.end(), " Best membership matrix is:"), 1);
    EXPECT_EQ(report[1], std::string(20, ' ') + "Fuzzy clustering and sets");
    const auto table = std::find(report.begin(), report.end(), " Best membership matrix is:");
    ASSERT_NE(table, report.end());
    EXPECT_EQ(*(table + 1), "         1     2     3");
    // Heading, column numbers and one row for each of the 12 patterns, with nothing after them.
    EXPECT_EQ(report.end() - table, 2 + 12);
    EXPECT_EQ((table + 2)->substr(0, 5), "    1");
}

TEST_F(Fuzzy, CutOffsThatFlagNothingLeaveFuzzyDatEmpty) {
    Open(testing::PlantedClusters({4, 4}), Planted({4, 4}));
    int errorFlag = -1;
    // No membership lies below 0 or above 1, so these cut-offs can flag nothing.
    FUZZY(*engine, engine->CorrelationMatrix, 2, 8, 0, 0.0f, 1.0f, errorFlag);
    EXPECT_TRUE(engine->Units.Content(kFuzzyUnit).empty());
    // With the flag left at 0, CLOSE_FILES would delete the empty file.
    EXPECT_EQ(engine->KeepFlags[kFuzzyUnit], 0);
    for (const auto& l : UnitLines(kLongReportUnit)) {
        EXPECT_EQ(l.find('*'), std::string::npos) << l;
        EXPECT_EQ(l.find("<=="), std::string::npos) << l;
    }
}

TEST_F(Fuzzy, TableMarksFlagsCountsThemAndSplitsLongLines) {
    // Only the open units matter here; the matrices to print are filled by hand below.
    Open(testing::PlantedClusters({5}), {1, 1, 1, 1, 1});
    const int k = 3;
    RealMatrix clean(5, k), flagged(5, k);
    const float values[5][3] = {{0.8f, 0.1f, 0.1f}, {0.4f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.4f}, {0.2f, 0.4f, 0.4f},
                                {0.02f, 0.03f, 0.01f}};
    const int marks[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 0, 0}};
    for (int i = 1; i <= 5; ++i)
        for (int c = 1; c <= k; ++c) {
            clean(i, c) = values[i - 1][c - 1];
            // A flagged entry carries its membership plus 2, so 0.4 goes in as 2.4, and an entry
            // without a flag is 0. The shift keeps a flagged membership of 0 apart from no flag.
            flagged(i, c) = marks[i - 1][c - 1] ? 2.0f + values[i - 1][c - 1] : 0.0f;
        }
    OUTPUT_U(*engine, flagged, clean, 5, k);
    const auto log = UnitLines(kLogUnit);
    // The arrow grows by two signs for each flag in the row. Row 5 has one flag too, but no
    // membership above 0.03, and gets stars instead.
    EXPECT_EQ(log, (std::vector<std::string>{" Best membership matrix is:", "         1     2     3",
                                             "    1  0.80  0.10  0.10",
                                             "    2  0.40* 0.30  0.30  <==",
                                             "    3  0.30* 0.30  0.40* <====",
                                             "    4  0.20* 0.40* 0.40* <======",
                                             "    5  0.02* 0.03  0.01  <******"}));

    // 22 clusters: the header stops at 20, a row of 137 columns goes out in two pieces.
    std::filesystem::create_directory("wide");
    // A new folder and engine give the second table a log of its own, so the indexes below count
    // from its first line.
    std::filesystem::current_path("wide");
    engine = std::make_unique<EngineState>();
    Open(testing::PlantedClusters({5}), {1, 1, 1, 1, 1});
    RealMatrix many(5, 22), none(5, 22);
    // 1/22 is about 0.045 and prints as 0.05.
    for (int i = 1; i <= 5; ++i)
        for (int c = 1; c <= 22; ++c) many(i, c) = 1.0f / 22.0f;
    OUTPUT_U(*engine, none, many, 5, 22);
    const auto wide = UnitLines(kLogUnit);
    std::string header = "    ";
    for (int c = 1; c <= 20; ++c) header += trov::FixedI(c, 6);
    EXPECT_EQ(wide[1], header);
    // 5 columns for the pattern number and 20 memberships of 6 make 125; the last two go on the
    // continuation line.
    EXPECT_EQ(wide[2].size(), 125u);
    EXPECT_EQ(wide[3].substr(0, 5), "cont ");
    EXPECT_EQ(wide[2].substr(0, 11), "    1  0.05");
    EXPECT_EQ(wide[3], "cont " + std::string("  0.05  0.05"));
    std::filesystem::current_path("..");
}

TEST_F(Fuzzy, RowsFollowThePatternNumbersOfTheListing) {
    // Pattern 2 is non-crystalline: the reduced matrix holds patterns 1, 3, 4, 5, 6 in rows 1-5.
    WriteFile("amorphous.dat", "1\n2\n");
    Open(testing::PlantedClusters({3, 3}), {1, 1, 2, 2, 7}, {1, 3, 4, 5, 6});
    RealMatrix u(5, 2);
    int errorFlag = -1;
    // The own cluster starts at 0.75 and the other one gets the remaining 0.25.
    INTIALIZE_U(*engine, u, 5, 2, 0, errorFlag);
    EXPECT_EQ(errorFlag, 0);
    EXPECT_FLOAT_EQ(u(2, 1), 0.75f);  // pattern 3
    EXPECT_FLOAT_EQ(u(2, 2), 0.25f);
    EXPECT_FLOAT_EQ(u(4, 2), 0.75f);  // pattern 5
    EXPECT_FLOAT_EQ(u(5, 1), 0.0f);   // cluster 7 of two: passed over
    EXPECT_FLOAT_EQ(u(5, 2), 0.0f);
    // Dividing this row by its sum would be 0/0, so it has to be left alone.
    NORMALIZE_U(u, 5, 2);  // a row of zeros stays
    EXPECT_FLOAT_EQ(u(5, 1), 0.0f);

    // Own membership 0 is flagged (below any positive cut-off) and written as 0.
    RealMatrix b(5, 2);
    b(1, 1) = 0.0f;
    b(1, 2) = 0.9f;
    b(2, 1) = 0.8f;
    b(3, 2) = 0.7f;
    b(4, 2) = 0.95f;
    b(4, 1) = 0.5f;
    // Row 1 is flagged twice: 0 is below 0.6 in its own cluster and 0.9 above 0.4 in the other.
    // Row 4 is flagged for 0.5 in cluster 1 and listed as pattern 5. Rows 2 and 3 pass both
    // limits. The test does not rewind the listing between the two calls that use it.
    OUT_FUZZY_FILE(*engine, b, 5, 2, 0.6f, 0.4f, errorFlag);
    EXPECT_EQ(errorFlag, 0);
    EXPECT_EQ(UnitLines(kFuzzyUnit), (std::vector<std::string>{"       1       1   0.00000", "       1       2   0.90000",
                                                                 "       5       1   0.50000"}));
    EXPECT_EQ(engine->KeepFlags[kFuzzyUnit], 1);
}

TEST(FuzzyParts, ScaleFitnessAndNorm) {
    RealMatrix c(3, 3), w(3, 3), v(3, 1), u(3, 1);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) c(i, j) = i == j ? 1.0f : 0.5f;
    // The diagonal is left out: with its ones the mean would be 6/9, not 0.5. A single pattern has
    // no pair, which gives 0.
    EXPECT_FLOAT_EQ(MEAN(c, 3), 0.5f);
    EXPECT_FLOAT_EQ(MEAN(c, 1), 0.0f);
    EXPECT_FLOAT_EQ(ALPHA(c, w, 3, 0.5f), 1.0f);  // W all zero
    // Equal off-diagonal correlations: no variance to fit against.
    EXPECT_FLOAT_EQ(FITNESS(c, v, 1.0f, 3, 1, 0.5f), 100.0f);
    for (int i = 1; i <= 3; ++i) {
        u(i, 1) = 0.5f;
        v(i, 1) = 0.25f;
    }
    // Each of the three entries differs by 0.25, and the squares are added without taking a root
    // or a mean.
    EXPECT_FLOAT_EQ(NORM(u, v, 3, 1), 3 * 0.0625f);
    GENERATE_U_BIG(w, u, 3, 1);
    // With one cluster the product of two rows is 0.5 * 0.5.
    EXPECT_FLOAT_EQ(w(1, 2), 0.25f);
    // Scaled by 2, the 0.25 of W equals the correlation 0.5 of each pair, so nothing is left over.
    EXPECT_FLOAT_EQ(JMIN2(c, w, 3, 2.0f), 0.0f);
    EXPECT_EQ(SIGN_MINUS(u, 1, 1, 2), -1);
    EXPECT_EQ(SIGN_PLUS(u, 1, 1, 2), 1);
    EXPECT_TRUE(TEST_CONVERGENCE(1.0f, 1.0f));
    float range = 0.0f;
    int empty = -1;
    // All entries of v are 0.25: the range is 0 and no row is empty.
    RANGE_U(v, 3, 1, range);
    ZERO_ROWS(v, 3, 1, empty);
    EXPECT_FLOAT_EQ(range, 0.0f);
    EXPECT_EQ(empty, 0);
}

}  // namespace
}  // namespace trovclus
