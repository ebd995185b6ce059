/*
 * Checks metric scaling from a distance matrix to coordinates, along with the cluster estimate,
 * the eigenvalue table, the coordinate file, the display report and a data file for a viewer. The
 * fixture opens the display files for the given number of patterns, fills CorrelationMatrix with
 * distances and InputMatrixCopy with similarities, and Scale passes both to MMDS with the engine's
 * other matrices. Results are read from PlotCoordinates, FitStatistics and KeepFlags, and as text
 * through Units.Content while the units are still open. Expected values come from small cases
 * worked by hand and, where it is installed, from R.
 */
#include "cluster/engine/mmds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cluster/engine/pca.h"
#include "cluster/engine/tests/display_test_support.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

class MetricScaling : public testing::EngineFolder {
protected:
    // Loads similarities into the input copy and their distances 1 - |r| into the working matrix.
    void Load(const std::vector<std::vector<double>>& r) {
        const int n = static_cast<int>(r.size());
        testing::OpenDisplayFiles(*engine, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                engine->InputMatrixCopy(i, j) = static_cast<float>(r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
        // The distances are derived from the copy, so the copy has to be filled first.
        RESTORE_DISTANCE(engine->CorrelationMatrix, engine->InputMatrixCopy, n);
    }
    // Works the other way round from Load: distances are given and the similarity 1 - d is
    // derived, so 0.4 is stored as 0.6 in the copy. The distances may exceed 1, as in the test of
    // negative eigenvalues, where 3 is stored as -2.
    void LoadDistances(const std::vector<std::vector<double>>& d) {
        const int n = static_cast<int>(d.size());
        testing::OpenDisplayFiles(*engine, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                const float v = static_cast<float>(d[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
                engine->CorrelationMatrix(i, j) = v;
                engine->InputMatrixCopy(i, j) = 1.0f - v;
            }
    }
    // A nonzero reduced value also selects the unit for the coordinate file without the flagged
    // patterns. The estimate belongs to the caller, so a test can see whether it was written.
    int Scale(int n, int& estimate, int reduced = 0, bool coordinatesOnly = false) {
        EngineState& e = *engine;
        int status = -1;
        MMDS(e, e.CorrelationMatrix, e.PlotCoordinates, e.WorkMatrix, e.CoordinateDistances, e.InputMatrixCopy,
             e.PatternNumbers, n, 1, estimate, reduced ? kMmdsNaUnit : kMmdsUnit, reduced, coordinatesOnly, status);
        return status;
    }
    std::string Log() const { return engine->Units.Content(kLogUnit); }
    std::string Unit(int unit) const { return engine->Units.Content(unit); }
};

TEST_F(MetricScaling, AgreesWithRsClassicalScalingOnAMeasuredProfile) {
    const auto r = testing::ProfileWindowCorrelations(30);
    if (r.empty()) GTEST_SKIP() << "the real data folder is absent";
    const int n = 30;
    Load(r);
    {
        // The inner block closes the stream at its end, so the file is complete before R reads it.
        std::ofstream out("d.txt");
        char buf[32];
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                // Nine significant digits are enough to give back the same float, so R starts from
                // the very distances that MMDS gets.
                std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(engine->CorrelationMatrix(i, j)));
                out << buf;
            }
            out << "\n";
        }
    }
    int estimate = 0;
    ASSERT_EQ(Scale(n, estimate), 0);

    // R clips negative eigenvalues to zero and takes as its estimate the count whose cumulative
    // share lies nearest to 0.95. It prints that count, then all eigenvalues, then the coordinates
    // on six axes.
    const std::string script =
        "d <- as.matrix(read.table('" + (folder / "d.txt").string() + "'))\n"
        "fit <- cmdscale(d, k = 6, eig = TRUE)\n"
        "ev <- pmax(fit$eig, 0)\n"
        "cat(which.min(abs(cumsum(ev) / sum(ev) - 0.95)), fit$eig, fit$points, '\\n')\n";
    std::string out;
    if (!testing::RunR(script, out)) GTEST_SKIP() << "R is not installed";
    const std::vector<double> v = testing::Numbers(out);
    // One estimate, 30 eigenvalues and 6 * 30 coordinates make 211 numbers.
    ASSERT_EQ(v.size(), 1u + 7u * n);
    EXPECT_EQ(estimate, static_cast<int>(v[0]));
    const double* eig = &v[1];
    // R prints a matrix column by column, so pattern i on axis j is at (i - 1) + (j - 1) * n.
    // Pattern 2 on axis 3 is at 1 + 60 = 61.
    const double* points = &v[1 + n];
    EngineState& e = *engine;
    for (int j = 1; j <= 6; ++j) {
        ASSERT_GT(eig[j - 1], 0.0);
        // Each axis may come out turned over; the coordinates are sqrt(eigenvalue) times a
        // unit eigenvector, so their squares add up to the eigenvalue.
        double dot = 0.0, squares = 0.0;
        for (int i = 1; i <= n; ++i) {
            dot += e.PlotCoordinates(i, j) * points[(i - 1) + (j - 1) * n];
            squares += static_cast<double>(e.PlotCoordinates(i, j)) * e.PlotCoordinates(i, j);
        }
        // The tolerance follows the largest eigenvalue, so small axes aren't held to a precision
        // that single precision numbers can't give.
        EXPECT_NEAR(squares, eig[j - 1], 1e-4 * eig[0]) << "axis " << j;
        // A negative product with R's axis means the axis is turned over. One sign is used for the
        // whole axis, so a single pattern on the wrong side still fails.
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(e.PlotCoordinates(i, j), sign * points[(i - 1) + (j - 1) * n], 2e-4) << "axis " << j << " row " << i;
    }
    // The eigenvalue table of the log.
    std::istringstream log(Log());
    std::string line;
    int rows = 0;
    // A table row has 49 columns and starts with the next expected number in five of them. Other
    // log lines are passed over, and a row out of sequence would leave the count short.
    while (std::getline(log, line))
        if (line.size() == 49 && line.substr(0, 5) == trov::FixedI(rows + 1, 5)) {
            EXPECT_NEAR(std::stod(line.substr(5, 10)), eig[rows], 1e-4 * eig[0]) << line;
            ++rows;
        }
    // The table goes two rows past the estimate, but not past the number of patterns.
    EXPECT_EQ(rows, std::min(estimate + 2, n));

    // The CoordinatesFile: the fit value, then one 78-column line per pattern.
    const auto lines = Lines(Unit(kMmdsUnit));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n + 1));
    // The first line holds the mean of two fit statistics, in the same six columns with three
    // decimals that the spanning tree tests use for their coordinate files.
    EXPECT_EQ(lines[0], trov::FixedF(0.5f * (e.FitStatistics[13] + e.FitStatistics[15]), 6, 3));
    EXPECT_GT(e.FitStatistics[15], 0.0f);
    EXPECT_EQ(lines[1].substr(0, 18), "P1       3   7   1");
    EXPECT_EQ(lines[30].substr(0, 18), "P30      3   7   1");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 78u);
    // The coordinates follow the 18 columns of label and codes, ten columns each, so the first one
    // is at column 18 counted from 0.
    EXPECT_EQ(lines[1].substr(18, 10), trov::FixedF(e.PlotCoordinates(1, 1), 10, 5));
    EXPECT_EQ(e.KeepFlags[kMmdsUnit], 1);
}

TEST_F(MetricScaling, OnePattern) {
    LoadDistances({{0.0}});
    int estimate = 0;
    EXPECT_EQ(Scale(1, estimate), 0);
    EXPECT_EQ(estimate, 1);
    // A single pattern has no pair to fit: the fit is 0.000 and the pattern sits at the origin.
    // The file still has its full layout, so a reader needs no special case.
    EXPECT_EQ(Unit(kMmdsUnit), " 0.000\nP1       3   7   1   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n");
    // The whole log is compared, which also shows that no eigenvalue table is written. The rule
    // has 46 dashes, the length of the title.
    EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"", "          Metric multidimensional scaling for 1 patterns",
                                                        "          " + std::string(46, '-'), "",
                                                        " There is 1 cluster"}));
}

TEST_F(MetricScaling, TwoPatternsLieOnTheFirstAxis) {
    LoadDistances({{0.0, 0.4}, {0.4, 0.0}});
    int estimate = 0;
    EXPECT_EQ(Scale(2, estimate), 0);
    const auto lines = Lines(Unit(kMmdsUnit));
    ASSERT_EQ(lines.size(), 3u);
    // The centre lies at the origin, so a distance of 0.4 puts the patterns at 0.2 and -0.2. The
    // test also fixes the sign, with the first pattern on the positive side.
    EXPECT_EQ(lines[1].substr(18), "   0.20000   0.00000   0.00000   0.00000   0.00000   0.00000");
    EXPECT_EQ(lines[2].substr(18), "  -0.20000   0.00000   0.00000   0.00000   0.00000   0.00000");
}

TEST_F(MetricScaling, SizeCodesAndPatternLabels) {
    // The code falls as the number of patterns grows: 3 below 50, 2 from 50 to 199 and 1 from 200
    // on. Both sides of each limit are tested.
    EXPECT_EQ(SPHERE_SIZE(49), 3);
    EXPECT_EQ(SPHERE_SIZE(50), 2);
    EXPECT_EQ(SPHERE_SIZE(199), 2);
    EXPECT_EQ(SPHERE_SIZE(200), 1);
    // Labels are filled with blanks to six characters, which keeps the columns after them in place
    // for numbers of up to four digits.
    EXPECT_EQ(NumberLabel('P', 7), "P7    ");
    EXPECT_EQ(NumberLabel('P', 1999), "P1999 ");

    // A reduced file skips the flagged pattern 2 of 5; in quality-control mode the flags
    // mark the reference patterns instead.
    testing::OpenDisplayFiles(*engine, 5);
    EngineState& e = *engine;
    e.NonCrystallineCount = 1;
    e.AmorphousFlags(2) = 1;
    // Four of the five patterns are written. They keep their original numbers, so P3 follows P1
    // and a line still points to its own pattern.
    OUT_MMDS_COORDS(e, e.PlotCoordinates, 4, kMmdsNaUnit, e.PatternNumbers, 1);
    std::vector<std::string> labels;
    for (const auto& line : Lines(Unit(kMmdsNaUnit))) labels.push_back(line.substr(0, 18));
    EXPECT_EQ(labels, (std::vector<std::string>{" 0.000", "P1       3   7   1", "P3       3   7   1", "P4       3   7   1",
                                                "P5       3   7   1"}));
    // The flag set on pattern 2 above stays in force. Only the mode changes, so the same flag now
    // leads to the code -3 for P2 instead of leaving it out.
    e.NonCrystallineCount = 0;
    e.QualityControl = true;
    OUT_MMDS_COORDS(e, e.PlotCoordinates, 3, kMmdsUnit, e.PatternNumbers, 0);
    const auto lines = Lines(Unit(kMmdsUnit));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 18), "P1       3   1   1");
    EXPECT_EQ(lines[2].substr(0, 18), "P2       3  -3   1");
}

TEST_F(MetricScaling, EstimateAndEigenvalueTable) {
    testing::OpenDisplayFiles(*engine, 3);
    // The vector is indexed from 1, like the pattern numbers.
    RealVector values(3);
    values(1) = 6.0f;
    values(2) = 3.0f;
    values(3) = 1.0f;
    // The shares of the sum 10 are 0.6, 0.9 and 1.0. On paper 0.9 and 1.0 are both 0.05 away from
    // 0.95, and the smaller count is expected.
    const int estimate = CumulativeShareEstimate(values, 3, 10.0f, 0.95f);
    EXPECT_EQ(estimate, 2);
    LogEigenvalueTable(*engine, values, 3, estimate, 10.0f);
    // The last column is the drop from the eigenvalue before: 1 - 3 / 6 = 0.5 and 1 - 1 / 3 =
    // 0.66667. The first row has none before it and shows 0. Two rows past the estimate of 2 would
    // be four, so the table ends at the third and last value.
    EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"", "    n  Eigenvalue  Cumulative proportion  Change", "",
                                                        "    1   6.00000           0.60000         0.00000",
                                                        "    2   3.00000           0.90000         0.50000",
                                                        "    3   1.00000           1.00000         0.66667"}));
    // No eigenvalue sum: the estimate stays at one cluster.
    RealVector none(3);
    EXPECT_EQ(CumulativeShareEstimate(none, 3, 0.0f, 0.95f), 1);
}

TEST_F(MetricScaling, NegativeEigenvaluesCountAsZero) {
    // Distances that break the triangle inequality give a negative eigenvalue.
    LoadDistances({{0, 3, 1, 1}, {3, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}});
    // Patterns 1 and 2 are 3 apart, although the way over pattern 3 is only 1 + 1 = 2. No points
    // in space can have such distances.
    int estimate = 0;
    EXPECT_EQ(Scale(4, estimate), 0);
    const std::string log = Log();
    EXPECT_NE(log.find(" All eigenvalues less than 0.0 are set to 0.0"), std::string::npos);
    // These three sections belong to the verbose log, and the next test looks for them with
    // Verbose set.
    EXPECT_EQ(log.find(" Analysis uses the Householder method"), std::string::npos);
    EXPECT_EQ(log.find("Eigenvectors"), std::string::npos);
    EXPECT_EQ(log.find(" Calculated distance matrix:"), std::string::npos);
    const auto lines = Lines(log);
    const auto header = std::find(lines.begin(), lines.end(), "    n  Eigenvalue  Cumulative proportion  Change");
    ASSERT_NE(header, lines.end());
    // Two steps from the header pass the header itself and the blank line below it. Everything
    // after that has to be a table row with a positive eigenvalue, so the table must also be the
    // last part of the log.
    for (auto it = header + 2; it != lines.end(); ++it) {
        ASSERT_EQ(it->size(), 49u) << *it;
        EXPECT_GT(std::stod(it->substr(5, 10)), 0.0) << *it;
    }
}

TEST_F(MetricScaling, VerboseListsEigenvectorsAndDistances) {
    // The formula depends on |i - j| and i + j alone, so the matrix is symmetric with a zero
    // diagonal. Patterns 0 and 1 are 0.1 + 0.05 = 0.15 apart.
    std::vector<std::vector<double>> d(8, std::vector<double>(8));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) d[i][j] = i == j ? 0.0 : 0.1 * std::abs(i - j) + 0.05 * ((i + j) % 3);
    LoadDistances(d);
    engine->Verbose = true;
    int estimate = 0;
    EXPECT_EQ(Scale(8, estimate), 0);
    const auto lines = Lines(Log());
    const auto header = std::find(lines.begin(), lines.end(), "  No    Eigenvalue               Eigenvectors");
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(*(header - 1), "");
    // Eight entries per pattern: six on its line, two on a continuation line.
    for (int i = 0; i < 8; ++i) {
        const std::string& first = *(header + 1 + 2 * i);
        const std::string& more = *(header + 2 + 2 * i);
        EXPECT_EQ(first.substr(0, 5), trov::FixedI(i + 1, 5));
        EXPECT_EQ(first.size(), 18u + 6u * 7u);
        // The continuation line leaves the 18 columns of number and eigenvalue blank, so its
        // entries stand below those of the first line.
        EXPECT_EQ(more.substr(0, 18), std::string(18, ' '));
        EXPECT_EQ(more.size(), 18u + 2u * 7u);
    }
    EXPECT_NE(Log().find(" Analysis uses the Householder method"), std::string::npos);
    EXPECT_NE(Log().find(" Calculated distance matrix:"), std::string::npos);
}

TEST_F(MetricScaling, AFailedEigenSolutionIsAFailure) {
    LoadDistances({{0, 0.2, 0.5, 0.7}, {0.2, 0, 0.4, 0.6}, {0.5, 0.4, 0, 0.3}, {0.7, 0.6, 0.3, 0}});
    // Set after loading, so only the working matrix holds the NaN and the copy stays finite. One
    // entry of the lower triangle is enough, as (2, 3) keeps its 0.4.
    engine->CorrelationMatrix(3, 2) = std::nanf("");
    int estimate = 0;
    EXPECT_EQ(Scale(4, estimate), 1);
}

TEST_F(MetricScaling, CoordinatesOnlyWriteNoFile) {
    LoadDistances({{0, 0.2, 0.5}, {0.2, 0, 0.4}, {0.5, 0.4, 0}});
    // A value no estimate can have, so the check below shows that this mode leaves the argument
    // alone.
    int estimate = -5;
    EXPECT_EQ(Scale(3, estimate, 0, true), 0);
    EXPECT_EQ(estimate, -5);
    EXPECT_EQ(Unit(kMmdsUnit), "");
    EXPECT_EQ(Log().find("Eigenvalue"), std::string::npos);
    // Three points reproduce their three distances exactly in the plane.
    const RealMatrix& c = engine->PlotCoordinates;
    // Distances don't change when an axis is turned over, so this comparison needs no sign
    // correction.
    auto dist = [&c](int a, int b) {
        return std::sqrt(std::pow(c(a, 1) - c(b, 1), 2) + std::pow(c(a, 2) - c(b, 2), 2) + std::pow(c(a, 3) - c(b, 3), 2));
    };
    EXPECT_NEAR(dist(1, 2), 0.2, 1e-5);
    EXPECT_NEAR(dist(1, 3), 0.5, 1e-5);
    EXPECT_NEAR(dist(2, 3), 0.4, 1e-5);
}

TEST_F(MetricScaling, DisplayReportPrefersTheBetterFit) {
    testing::OpenDisplayFiles(*engine, 3);
    EngineState& e = *engine;
    // Starts at a value that is neither answer, so the 0 expected below must have been written by
    // the call.
    int preferred = 7;
    OUTPUT_CORRELATIONS(e, preferred);
    EXPECT_EQ(preferred, 0);
    EXPECT_EQ(Log().find("preferred"), std::string::npos);
    EXPECT_EQ(e.KeepFlags[kLongReportUnit], 1);
    EXPECT_EQ(e.KeepFlags[kMmdsUnit], 1);

    // Both units move to new files, so the checks below see only the second report.
    e.Units.Open(kLogUnit, "second.txt", OpenStatus::Unknown);
    e.Units.Open(kLongReportUnit, "second_report.tmp", OpenStatus::Unknown);
    e.NonCrystallineCount = 2;
    e.Procrustes = false;
    // The two best values differ both in method and in kind of correlation: 0.9 for metric scaling
    // beats 0.8 for principal components, and the preference becomes 1.
    e.FitStatistics[9] = 0.8f;   // principal components, Pearson
    e.FitStatistics[16] = 0.9f;  // metric scaling without the flagged patterns, Spearman
    // Comes back in the report as the chance probability 0.250, printed below the 0.900 from slot
    // 16.
    e.FitStatistics[8] = 0.25f;
    OUTPUT_CORRELATIONS(e, preferred);
    EXPECT_EQ(preferred, 1);
    const auto log = Lines(Log());
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1], std::string(24, ' ') + " 3D Visualization of Data");
    EXPECT_EQ(log[2], std::string(24, ' ') + " ------------------------");
    EXPECT_EQ(log[4], " Analysis including the amorphous samples (if present):");
    EXPECT_NE(Log().find(" Analysis without any amorphous samples:\n\n From MMDS: \n"), std::string::npos);
    EXPECT_NE(Log().find(" The Spearman correlation coefficient between observed and calculated distance matrices is 0.900\n"
                         " The probability of this occuring by chance is  0.250\n"),
              std::string::npos);
    EXPECT_EQ(log.back(), " By these criteria MMDS is the preferred method of 3D data display.");
    const auto report = Lines(Unit(kLongReportUnit));
    EXPECT_EQ(report[1], "Data visualization:");
    EXPECT_EQ(report.back(), "By these criteria MMDS is the preferred method of 3D data display.");
    EXPECT_EQ(Log().find("Procrustes"), std::string::npos);
}

TEST_F(MetricScaling, DataFileForTheOutsideViewer) {
    RealMatrix data(2, 2);
    data(1, 1) = 1.5f;
    data(1, 2) = -0.25f;
    data(2, 1) = 10.0f;
    data(2, 2) = 0.0f;
    int status = -1;
    WRITE_DAVUVODUDIZUZ_FILE(data, 2, 2, status);
    EXPECT_EQ(status, 0);
    // The number of columns comes first, then one label for each column and one line for each row,
    // with nine columns and four decimals per value.
    EXPECT_EQ(ReadFile("DavuvodUdizuz.dat"), "variables:  2\nlabels:\ndim1\ndim2\n   1.5000  -0.2500\n  10.0000   0.0000\n");
    // Without this the check after the next call would find the old file, and the folder of the
    // same name could not be created further down.
    std::remove("DavuvodUdizuz.dat");
    RealMatrix wide(1, 21);
    // 21 columns are refused with status 1, and no file may be left behind.
    WRITE_DAVUVODUDIZUZ_FILE(wide, 1, 21, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(Exists("DavuvodUdizuz.dat"));
    // A name taken by a folder cannot be written: a failure.
    std::filesystem::create_directory("DavuvodUdizuz.dat");
    WRITE_DAVUVODUDIZUZ_FILE(data, 2, 2, status);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace trovclus
