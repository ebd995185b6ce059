/*
 * Checks the quality control mode, in which qtrov.dat names reference patterns and the remaining
 * ones are measured against the centroid of those. The distance tests fill coordinates and flags
 * through Place, call one routine and compare its result, dialog message or log with literal
 * values. The first and last tests go through RunClusterF instead, once without a matrix and once
 * with one. Pattern numbers start at 1, while the vectors they are built from start at 0.
 */
#include "cluster/engine/qtrov.h"

#include <gtest/gtest.h>

#include "cluster/engine/cluster.h"
#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

class QualityControl : public testing::EngineFolder {
protected:
    // Patterns on the first axis at the given positions; the first refs are references.
    void Place(const std::vector<float>& x, int refs) {
        const int n = static_cast<int>(x.size());
        // Only the first column is filled below. The expected distances count the other axes as 0,
        // so the tests rely on Resize leaving zeros there.
        coords.Resize(n, 6);
        engine->AmorphousFlags.Resize(n, 0);
        for (int i = 1; i <= n; ++i) {
            coords(i, 1) = x[static_cast<std::size_t>(i - 1)];
            engine->AmorphousFlags(i) = i <= refs ? 1 : 0;
        }
        // Warn closes all units, so a second Place in the same test has to open the log again.
        engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown);
    }
    std::string Warn(float t) {
        // With the centroid fixed at the origin, a pattern's distance is simply the absolute value
        // of its position.
        const float centroid[3] = {0, 0, 0};
        WARN_USER(*engine, coords, centroid, coords.rows(), t);
        // The log has to be closed before the tests read it back from disk.
        engine->Units.CloseAll(true);
        return sink->Messages().empty() ? std::string() : sink->Messages().back();
    }
    RealMatrix coords;
};

TEST_F(QualityControl, WithoutAMatrixTheIndexFileStays) {
    WriteFile("qtrov.dat", "1\n2\n");
    ClusterArguments a;
    a.clusters = 5;
    a.preferredPlot = 2;
    RunClusterF(*engine, a);
    // -999 is the count handed back for a failed run, while preferredPlot keeps the caller's
    // value.
    EXPECT_EQ(a.clusters, -999);
    EXPECT_EQ(a.preferredPlot, 2);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|No correlation matrix found    ",
                                                          "ZenTROV error| ZenTROV error"}));
    EXPECT_TRUE(Exists("qtrov.dat"));
    EXPECT_NE(ReadFile("errorlog.txt").find("\n ERROR: No correlation matrix file found.\n"), std::string::npos);
    EXPECT_NE(ReadFile("TROVlog.txt").find("\n No correlation matrix file found.\n"), std::string::npos);
    EXPECT_FALSE(Exists("fort.10"));
}

TEST_F(QualityControl, ReferenceListFlagsOnlyPatternsOfTheRun) {
    // For a run of 5 patterns, 9 is out of range, the second 2 is not counted again and "4 extra"
    // still gives 4. The line without a number ends the reading, so the 3 after it is not flagged:
    // two references, 2 and 4.
    WriteFile("qtrov.dat", " 2\n 9\n2\n 4 extra\nnot a number\n 3\n");
    engine->Units.Open(kFlagsUnit, "qtrov.dat", OpenStatus::Old);
    READ_REFERENCE_PATTERNS(*engine, 5);
    EXPECT_EQ(engine->NonCrystallineCount, 2);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(engine->AmorphousFlags(i) != 0, i == 2 || i == 4) << i;
    engine->Units.Close(kFlagsUnit, true);
}

TEST_F(QualityControl, FarPatternsAreNamedInOrder) {
    std::vector<float> x(150, 0.1f);
    // Indices 2, 11 and 149 are patterns 3, 12 and 150. The message lists them by number, not by
    // their distances of 2.0, 3.0 and 1.5.
    x[2] = 2.0f;
    x[11] = -3.0f;
    x[149] = 1.5f;
    x[5] = 1.0f;  // exactly at the threshold: listed, not a problem
    Place(x, 1);
    EXPECT_EQ(Warn(1.0f), "ZenTROV warning|Warning - Check: 3 12 150 ");
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find("\n New patterns with a distance > 1.00 from the centroid of the reference patterns are "
                       "highlighted.\n\n      Distances of new patterns from the reference centroid:\n      " +
                       std::string(54, '-') + "\n\n      Pattern no.     Distance from reference centroid\n"),
              std::string::npos);
    EXPECT_NE(log.find("\n" + std::string(10, ' ') + "     3" + std::string(20, ' ') + "  2.00 ****\n"), std::string::npos);
    EXPECT_NE(log.find("\n" + std::string(10, ' ') + "     6" + std::string(20, ' ') + "  1.00\n"), std::string::npos);
    EXPECT_EQ(log.find("\n" + std::string(10, ' ') + "     1"), std::string::npos) << "references are not listed";
    EXPECT_NE(log.find("\n In the above list \"****\" signifies a potential problem\n There are   3 problems in the above list\n\n"),
              std::string::npos);
}

TEST_F(QualityControl, ALongListIsCutAfterTheTenthNumber) {
    std::vector<float> x(112, 0.0f);
    // Indices 99 to 111 are patterns 100 to 112, 13 in all. The message names ten and ends in
    // dots, but the log still gives the full count.
    for (std::size_t i = 99; i < x.size(); ++i) x[i] = 5.0f;
    Place(x, 1);
    EXPECT_EQ(Warn(0.5f), "ZenTROV warning|Warning - Check: 100 101 102 103 104 105 106 107 108 109 .....");
    EXPECT_NE(ReadFile("TROVlog.txt").find(" There are  13 problems"), std::string::npos);
}

TEST_F(QualityControl, NothingFarMeansTheSamplesAreInOrder) {
    Place({0.0f, 0.2f, -0.3f}, 1);
    EXPECT_EQ(Warn(0.5f), "ZenTROV status|Samples OK         ");
    // Here both patterns are references, so nothing is left to measure, and that also counts as in
    // order.
    Place({0.0f, 0.0f}, 2);
    EXPECT_EQ(Warn(0.5f), "ZenTROV status|Samples OK         ");
}

TEST_F(QualityControl, CentroidOfTheReferencesOnly) {
    Place({1.0f, 3.0f, 100.0f}, 2);
    // The references average (1 + 3) / 2 = 2 on the first axis and (2 + 0) / 2 = 1 on the second.
    // Pattern 3 at (100, 0) is therefore 98 and 1 away from the centroid, and its 100 must not
    // enter the means.
    coords(1, 2) = 2.0f;
    float c[3] = {};
    int status = -1;
    CENTROID(*engine, coords, 3, c, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(c[0], 2.0f);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(QDIST(3, coords, c), std::sqrt(98.0f * 98.0f + 1.0f));
    // Without any reference there is no centroid to form, which status 1 reports.
    engine->AmorphousFlags.Fill(0);
    CENTROID(*engine, coords, 3, c, status);
    EXPECT_EQ(status, 1);
}

TEST_F(QualityControl, TheBetterPictureIsPreferred) {
    engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown);
    engine->Units.Open(kLongReportUnit, "long_report.tmp", OpenStatus::Unknown);
    auto& fit = engine->FitStatistics;
    // Both methods average (0.9 + 0.8) / 2 = 0.85, a tie that gives code 0. Raising the last value
    // to 0.95 lifts metric scaling to 0.875 and the code to 1.
    fit[9] = 0.9f;   // principal components, Pearson
    fit[11] = 0.8f;  // and Spearman
    fit[13] = 0.8f;  // metric scaling, Pearson
    fit[15] = 0.9f;
    fit[5] = 0.0001f;
    int code = -1;
    OUTPUT_CORRELATION_COEFFS(*engine, code);
    EXPECT_EQ(code, 0);
    fit[15] = 0.95f;
    OUTPUT_CORRELATION_COEFFS(*engine, code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(engine->KeepFlags[kLongReportUnit], 1);
    engine->Units.CloseAll(true);
    // Equal means wrote no preference; the second call's block follows the first.
    const auto report = Lines(ReadFile("long_report.tmp"));
    // The first block has 15 lines and the second 17, since the preference adds two at the end;
    // the last is index 15 + 16 = 31.
    ASSERT_EQ(report.size(), 32u);
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(report[i].find("preferred"), std::string::npos);
    const std::size_t b = 15;
    EXPECT_EQ(report[b + 1], "Data visualization:");
    EXPECT_EQ(report[b + 4], " From MMDS: ");
    EXPECT_EQ(report[b + 5], " The Pearson correlation coefficient between observed and calculated distance matrices = 0.800");
    EXPECT_EQ(report[b + 6], " The probability of this occuring by chance is  0.000");
    EXPECT_EQ(report[b + 10], " From PCA:");
    EXPECT_EQ(report[b + 13],
              " The Spearman correlation coefficient between observed and calculated distance matrices using is 0.800");
    EXPECT_EQ(report[b + 16], "By these criteria MMDS is the preferred method of 3D data display.");
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find(std::string(24, ' ') + " 3D Visualization of Data\n"), std::string::npos);
    EXPECT_NE(log.find("\n\n By these criteria MMDS is the preferred method of 3D data display.\n"), std::string::npos);
}

TEST_F(QualityControl, AWholeRunMeasuresTheNewPatterns) {
    // References 1 to 4 in one group; 5 to 8 in another.
    const int n = 8;
    std::vector<std::vector<double>> m(n, std::vector<double>(n));
    // Correlations are 0.85 to 0.87 within a group and 0.10 to 0.16 across. Both terms are
    // symmetric in i and j, so the matrix is too.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = i == j ? 1.0 : ((i < 4) == (j < 4) ? 0.85 + 0.01 * ((i + j) % 3) : 0.1 + 0.02 * ((i * j) % 4));
    WriteMatrix("correlations.txt", m);
    WriteFile("qtrov.dat", "1\n2\n3\n4\n");
    WriteFile("TROVlog.txt", "");
    ClusterArguments a;
    a.clusters = 3;
    a.fuzzyOwnLimit = 0.0f;
    RunClusterF(*engine, a);
    if (ReadFile("errorlog.txt").find("is not available") != std::string::npos)
        GTEST_SKIP() << "the display modules are not built yet";
    EXPECT_EQ(a.clusters, 3);
    EXPECT_TRUE(a.preferredPlot >= 0 && a.preferredPlot <= 2);
    ASSERT_FALSE(sink->Messages().empty());
    // rfind from position 0 tests the start of the message only, so text after the 8 does not
    // matter.
    EXPECT_EQ(sink->Messages().back().rfind("ZenTROV warning|Warning - Check: 5 6 7 8 ", 0), 0u);
    // A completed run removes the reference list, unlike the run without a matrix above.
    EXPECT_FALSE(Exists("qtrov.dat"));
    EXPECT_FALSE(Exists("brief_report.tmp"));
    for (const char* f : {"pca.dat", "mmds.dat", "long_report.tmp", "correlations.txt"}) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_NE(ReadFile("TROVlog.txt").find("           Running in quality control mode\n"), std::string::npos);
}

}  // namespace
}  // namespace trovclus
