/*
 * Checks the principal-component step of the engine, from eigenvalues through the scree file and
 * loadings to the written display. A fixture loads a similarity matrix into the engine state and
 * calls PCA, and the tests then read results back from that state and from the output units. Since
 * PCA and the display routines share matrices such as WorkMatrix and CorrelationMatrix, the order
 * of load, run, restore and generate matters within a test. Expected numbers come from hand
 * calculation, from running the solver routines directly, or from numpy.
 */
#include "cluster/engine/pca.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <sstream>

#include "cluster/engine/chunk_team.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/numerics.h"
#include "cluster/engine/tests/display_test_support.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

// Similarities of patterns drawn around a few centres, with a unit diagonal.
std::vector<std::vector<double>> Groups(int n, int groups, unsigned seed) {
    // Row i is drawn around centre i % groups, so with 3 groups rows 0, 3 and 6 belong together.
    // The engine is seeded by the caller, which makes a given matrix repeatable between runs.
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    constexpr int kPoints = 40;
    std::vector<std::vector<double>> centre(static_cast<std::size_t>(groups), std::vector<double>(kPoints));
    // Centres are drawn with twice the spread of the noise added below, which keeps rows of one
    // group more alike than rows of different groups.
    for (auto& c : centre)
        for (double& v : c) v = 2.0 * noise(gen);
    std::vector<std::vector<double>> x(static_cast<std::size_t>(n), std::vector<double>(kPoints));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < kPoints; ++k) x[i][k] = centre[static_cast<std::size_t>(i % groups)][k] + noise(gen);
    std::vector<std::vector<double>> r(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double xy = 0, xx = 0, yy = 0;
            for (int k = 0; k < kPoints; ++k) {
                xy += x[i][k] * x[j][k];
                xx += x[i][k] * x[i][k];
                yy += x[j][k] * x[j][k];
            }
            // The value is the cross-product over the root of both sums of squares, with no mean
            // subtracted, so it is a cosine rather than a Pearson correlation. Rounding to three
            // decimals lets the numpy test print the matrix as text without losing digits. The
            // diagonal is set outright, so it is exactly 1.
            r[i][j] = i == j ? 1.0 : std::round(1000.0 * xy / std::sqrt(xx * yy)) / 1000.0;
        }
    return r;
}

// Load has to come before Run, because it sets n and fills the matrices that Run passes to PCA.
class PrincipalComponents : public testing::EngineFolder {
protected:
    int n = 0;
    // Stores the same values twice: CorrelationMatrix is the one handed to PCA, while
    // InputMatrixCopy stays the reference that tests and RESTORE_DISTANCE read afterwards. Engine
    // matrices count from 1 and the vectors from 0, hence the shifts. Calling it again in one test
    // replaces n and the leading n by n entries.
    void Load(const std::vector<std::vector<double>>& r) {
        n = static_cast<int>(r.size());
        testing::OpenDisplayFiles(*engine, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                engine->InputMatrixCopy(i, j) = static_cast<float>(r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
                engine->CorrelationMatrix(i, j) = engine->InputMatrixCopy(i, j);
            }
    }
    // Part 1 analyses the matrix as it stands and part 2 the transformed one. The estimate is
    // passed by reference, so a caller can preset it and see whether PCA changed it.
    int Run(int part, int& estimate, int reduced = 0) {
        EngineState& e = *engine;
        // Starting at -1 makes a call that leaves the status unset fail checks for both 0 and 1.
        int status = -1;
        PCA(e, e.CorrelationMatrix, e.CoordinateDistances, e.WorkMatrix, e.Eigenvalues, e.WorkVectorE, e.WorkVectorS,
            e.PatternNumbers, n, estimate, part, reduced, status);
        return status;
    }
    std::string Log() const { return engine->Units.Content(kLogUnit); }
};

TEST_F(PrincipalComponents, EstimatesFromCumulativeShares) {
    // Shares 0.5, 0.88, 0.96 and 1.0: closest to 0.9 at 2 components, to 0.95 at 3.
    RealVector values(4);
    values(1) = 0.5f;
    values(2) = 0.38f;
    values(3) = 0.08f;
    values(4) = 0.04f;
    // For 0.9 the gaps are 0.02 at two components and 0.06 at three, so the nearest count wins;
    // taking the first count to reach the share would give 3. For 0.95 the gaps are 0.07 and 0.01,
    // which gives 3. The 1.0 is the total that the shares are taken from.
    EXPECT_EQ(CumulativeShareEstimate(values, 4, 1.0f, 0.9f), 2);
    EXPECT_EQ(CumulativeShareEstimate(values, 4, 1.0f, 0.95f), 3);
}

TEST_F(PrincipalComponents, ScreeFile) {
    testing::OpenDisplayFiles(*engine, 20);
    RealVector values(20);
    for (int k = 1; k <= 20; ++k) values(k) = 4.0f / static_cast<float>(k);
    SCREE_PLOT(*engine, values, 20, 3);
    auto lines = Lines(engine->Units.Content(kScreeUnit));
    // With an estimate of 3 the file lists min(3 + 10, 20) = 13 values under the title, 14 lines
    // in all. The third column holds 4 up to the estimate and 7 beyond it, so it changes between
    // X3 and X4.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "TITLE Scree plot");
    EXPECT_EQ(lines[1], "X1        3    4     4.00000");
    EXPECT_EQ(lines[3], "X3        3    4     1.33333");
    EXPECT_EQ(lines[4], "X4        3    7     1.00000");
    EXPECT_EQ(lines[13], "X13       3    7     0.30769");
    EXPECT_EQ(engine->KeepFlags[kScreeUnit], 1);
    // Over 8 patterns the file holds them all; a shorter file replaces a longer one.
    SCREE_PLOT(*engine, values, 8, 3);
    lines = Lines(engine->Units.Content(kScreeUnit));
    // Eight rows and a title make 9 lines; had the second call appended, the 14 earlier lines
    // would still be counted.
    EXPECT_EQ(lines.size(), 9u);
}

TEST_F(PrincipalComponents, LogOfBothParts) {
    Load(Groups(12, 3, 5));
    // Set before both runs so that the amorphous-sample wording is logged. The runs differ in part
    // and in reduced, 0 and then 1, and so should produce opposite sentences.
    engine->NonCrystallineCount = 1;
    int estimate = 0;
    EXPECT_EQ(Run(1, estimate), 0);
    EXPECT_EQ(Run(2, estimate, 1), 0);
    const auto lines = Lines(Log());
    EXPECT_EQ(lines[1], "               Eigenvalue analysis for 12 patterns");
    // The rule is as long as the title text, 35 characters with a two-digit pattern count, and has
    // the same 15-space indent.
    EXPECT_EQ(lines[2], "               " + std::string(35, '-'));
    EXPECT_EQ(lines[4], " Analysis will use the non-transformed correlation matrix.");
    EXPECT_EQ(lines[6], " Analysis will include amorphous samples.");
    EXPECT_NE(Log().find(" Analysis will use the transformed correlation matrix.\n\n"
                         " Analysis will not include amorphous samples.\n"),
              std::string::npos);
    EXPECT_EQ(engine->KeepFlags[kLogUnit], 1);
    // The transformed analysis writes the scree file.
    EXPECT_NE(engine->Units.Content(kScreeUnit), "");
}

TEST_F(PrincipalComponents, EigenvaluesAreThoseOfThePublishedSolver) {
    Load(Groups(15, 3, 9));
    int estimate = 0;
    ASSERT_EQ(Run(1, estimate), 0);
    EXPECT_EQ(engine->Units.Content(kScreeUnit), "");
    std::vector<float> a(static_cast<std::size_t>(n * n)), d(n), e(n);
    // The solver routines take flat column-major storage, so element (i, j) goes to (i - 1) + (j -
    // 1) * n.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) a[static_cast<std::size_t>((i - 1) + (j - 1) * n)] = engine->InputMatrixCopy(i, j);
    int status = 0;
    // The three calls depend on each other: TRED2 reduces the matrix to tridiagonal form in d and
    // e, TQLI turns these into eigenvalues and eigenvectors, and EIGSRT puts them in order. Only
    // after the sort does index k match the engine's k.
    TRED2(a.data(), n, n, d.data(), e.data());
    TQLI(d.data(), e.data(), n, n, a.data(), status);
    std::vector<std::int32_t> c(n);
    EIGSRT(d.data(), a.data(), c.data(), n, n);
    // The comparison is exact, so the arithmetic must round as the engine's does: multiply by the
    // float reciprocal 1 / (n - 1), here 1/14, instead of dividing. Slightly negative eigenvalues
    // from rounding are cut to 0.
    for (int k = 1; k <= n; ++k)
        EXPECT_EQ(engine->Eigenvalues(k), std::max(0.0f, d[static_cast<std::size_t>(k - 1)] * (1.0f / (n - 1)))) << k;
}

TEST_F(PrincipalComponents, TransformedEigenvaluesAreThoseOfTheColumnCorrelations) {
    const auto r = Groups(40, 4, 3);
    Load(r);
    int estimate = 0;
    ASSERT_EQ(Run(2, estimate), 0);
    std::ostringstream script;
    script << "import numpy as np\na = np.array([";
    for (const auto& row : r) {
        script << "[";
        for (double v : row) script << v << ",";
        script << "],";
    }
    // With rowvar=False the columns are the variables, matching the transformed analysis. eigvalsh
    // returns ascending values, so they are reversed to put the largest first.
    script << "])\nprint(' '.join('%.8g' % v for v in sorted(np.linalg.eigvalsh(np.corrcoef(a, rowvar=False)), reverse=True)))\n";
    std::string out;
    if (!testing::RunPython(script.str(), out)) GTEST_SKIP() << "numpy is not installed";
    const auto expected = testing::Numbers(out);
    ASSERT_EQ(expected.size(), 40u);
    // The tolerance is scaled by the largest eigenvalue, because single-precision errors follow
    // the size of the whole matrix and not that of a small eigenvalue.
    for (int k = 1; k <= 10; ++k) EXPECT_NEAR(engine->Eigenvalues(k), expected[static_cast<std::size_t>(k - 1)], 2e-5 * expected[0]) << k;
    // The scree file lists them to estimate + 10.
    const auto lines = Lines(engine->Units.Content(kScreeUnit));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + std::min(estimate + 10, 40)));
    // The name and the two integer columns take 16 characters, and the value fills the 12 after
    // them.
    EXPECT_EQ(lines[1].substr(16), trov::FixedF(engine->Eigenvalues(1), 12, 5));
}

TEST_F(PrincipalComponents, LoadingsFollowTheirFormula) {
    Load(Groups(10, 2, 21));
    // Rebuilds the matrix that part 2 decomposes: the standardized columns multiplied by their own
    // transpose. It works from InputMatrixCopy into local matrices, so the engine's own input to
    // Run is left alone.
    RealMatrix standardized(n, n), product(n, n);
    int status = 0;
    STANDARDIZE(engine->InputMatrixCopy, standardized, n, status);
    ASSERT_EQ(status, 0);
    MXMXT(standardized, product, n);
    int estimate = 0;
    ASSERT_EQ(Run(2, estimate), 0);

    // The same steps with the published solver, in double precision from there on.
    std::vector<float> v(product.data(), product.data() + n * n), d(n), e(n);
    // On entry v holds the cross-products; after TQLI its columns are the eigenvectors. The sums
    // below mix columns, so flipping the sign of one eigenvector would change s and f. Using the
    // same solver steps as the engine keeps the signs comparable.
    TRED2(v.data(), n, n, d.data(), e.data());
    TQLI(d.data(), e.data(), n, n, v.data(), status);
    std::vector<std::int32_t> c(n);
    EIGSRT(d.data(), v.data(), c.data(), n, n);
    std::vector<double> l(n);
    for (int k = 0; k < n; ++k) {
        l[k] = std::max(0.0f, d[k] * (1.0f / (n - 1)));
        EXPECT_EQ(static_cast<float>(l[k]), engine->Eigenvalues(k + 1));
    }
    auto V = [&](int i, int k) { return static_cast<double>(v[static_cast<std::size_t>(i + k * n)]); };
    std::vector<double> s(n, 0.0), f(n, 0.0);
    // First s[i] adds the eigenvectors weighted by the roots of their eigenvalues, then f[i]
    // multiplies s by the eigenvectors with the inverse roots. Components with eigenvalue 0 are
    // left out, which also avoids dividing by zero.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            if (l[k] > 0) s[i] += std::sqrt(l[k]) * V(i, k);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            if (l[k] > 0) f[i] += V(i, k) * s[k] / std::sqrt(l[k]);
    // Single loadings can be close to zero, where a relative tolerance would be too strict, so the
    // largest one sets an absolute tolerance for all six columns.
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 6; ++j) largest = std::max(largest, std::fabs(std::sqrt(l[j]) * V(i, j) * f[j]));
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(engine->WorkMatrix(i + 1, j + 1), std::sqrt(l[j]) * V(i, j) * f[j], 1e-3 * largest) << i << " " << j;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(engine->WorkVectorE(i + 1), f[i], 1e-3 * std::fabs(f[i]) + 1e-6);
}

// The cross-products shared out over threads are those of one thread, and each element is
// the sum of its products in the order of k.
TEST(CrossProducts, ThreadsChangeNoValue) {
    // 203 is 7 * 29, so the columns cannot be split evenly over 2, 4 or 8 threads.
    constexpr int n = 203;
    RealMatrix x(n, n);
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) x(i, j) = u(gen);
    RealMatrix many(n, n), one(n, n);
    MXMXT(x, many, n);
    ChunkTeam::SetLimit(1);
    MXMXT(x, one, n);
    // The limit is static and would outlast this test. It is put back before the checks because a
    // failing ASSERT returns at once.
    ChunkTeam::SetLimit(0);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(many(i, j), one(i, j)) << i << " " << j;
            // The sum stays in float and runs in ascending k, since float addition depends on
            // order and a double sum would round differently from the exact value compared here.
            float sum = 0.0f;
            for (int k = 1; k <= n; ++k) sum += x(i, k) * x(j, k);
            ASSERT_EQ(many(i, j), sum) << i << " " << j;
        }
}

TEST_F(PrincipalComponents, DisplayCoordinatesAreScaledToOne) {
    Load(Groups(30, 3, 4));
    int estimate = 0;
    ASSERT_EQ(Run(2, estimate), 0);
    EngineState& e = *engine;
    // Puts distances computed from the untouched copy into CorrelationMatrix, the matrix
    // GENERATE_PCA_COORDS is given next together with the loadings that Run left in WorkMatrix.
    RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, n);
    float largest = 0.0f;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(e.PlotCoordinates(i, j)));
    EXPECT_EQ(largest, 1.0f);
    // The display header is the mean of these two statistics: 0.5 * (0.5 + 0.75) = 0.625.
    e.FitStatistics[9] = 0.5f;
    e.FitStatistics[11] = 0.75f;
    OUT_PCA_COORDS(e, e.PlotCoordinates, n, kPcaUnit, e.PatternNumbers, 0);
    const std::string text = engine->Units.Content(kPcaUnit);
    EXPECT_TRUE(text.find(" 1.00000") != std::string::npos || text.find("-1.00000") != std::string::npos);
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], " 0.625");
    EXPECT_EQ(lines[30].substr(0, 18), "P30      3   7   1");
    EXPECT_EQ(e.KeepFlags[kPcaUnit], 1);
}

TEST_F(PrincipalComponents, TwoPatternsAndSmallDisplays) {
    // PCA is not run here. The distance is 1 - 0.6 = 0.4, and the two points are placed half of it
    // either side of the centre, at 0.2 and -0.2, without scaling to one.
    Load({{1.0, 0.6}, {0.6, 1.0}});
    EngineState& e = *engine;
    RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, n);
    OUT_PCA_COORDS(e, e.PlotCoordinates, n, kPcaUnit, e.PatternNumbers, 0);
    const auto lines = Lines(engine->Units.Content(kPcaUnit));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(18, 20), "   0.20000   0.00000");
    EXPECT_EQ(lines[2].substr(18, 20), "  -0.20000   0.00000");

    // Four patterns have no fifth or sixth component.
    Load(Groups(4, 2, 8));
    int estimate = 0;
    ASSERT_EQ(Run(2, estimate), 0);
    GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, n);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(e.PlotCoordinates(i, 5), 0.0f);
        EXPECT_EQ(e.PlotCoordinates(i, 6), 0.0f);
    }
}

TEST_F(PrincipalComponents, DistancesFromSimilarities) {
    RealMatrix copy(2, 2), matrix(2, 2);
    copy(1, 1) = 1.0f;
    copy(1, 2) = -0.8f;
    copy(2, 1) = 0.8f;
    copy(2, 2) = 0.0f;
    // Both off-diagonal results must be 1 - 0.8 = 0.2, although one input is -0.8, which taken
    // with its sign would give 1.8. The diagonal is converted like the rest: 1 becomes 0 and 0
    // becomes 1.
    RESTORE_DISTANCE(matrix, copy, 2);
    EXPECT_EQ(matrix(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(matrix(1, 2), 0.2f);
    EXPECT_EQ(matrix(1, 2), matrix(2, 1));
    EXPECT_EQ(matrix(2, 2), 1.0f);
}

TEST_F(PrincipalComponents, NoScreeFileWithoutAFullAnalysis) {
    Load(Groups(8, 2, 2));
    engine->FullAnalysis = 0;
    // Raised beforehand so that the 0 found later shows that PCA cleared the flag.
    engine->KeepFlags[kScreeUnit] = 1;
    int estimate = 0;
    ASSERT_EQ(Run(2, estimate), 0);
    EXPECT_EQ(engine->KeepFlags[kScreeUnit], 0);
    EXPECT_EQ(engine->Units.Content(kScreeUnit), "");
}

TEST_F(PrincipalComponents, TooFewPatternsOrNoSpread) {
    Load({{1.0}});
    // An arbitrary preset; the second failing run below checks that it comes back unchanged.
    int estimate = 9;
    EXPECT_EQ(Run(1, estimate), 1);
    EXPECT_EQ(Log(), "");

    // A column without spread stops the transformed analysis cleanly: no scree file, a
    // display at the centre.
    Load({{1, 0.5, 0.2}, {1, 0.5, 0.2}, {1, 0.5, 0.2}});
    // Non-zero filler: if the failed run left it in place, the coordinates generated from
    // WorkMatrix would not come out as zeros.
    engine->WorkMatrix.Fill(3.0f);
    estimate = 9;
    EXPECT_EQ(Run(2, estimate), 1);
    EXPECT_EQ(estimate, 9);
    EXPECT_NE(engine->Units.Content(kErrorUnit).find(" ERROR: Principal components analysis not possible"), std::string::npos);
    EXPECT_EQ(engine->Units.Content(kScreeUnit), "");
    EngineState& e = *engine;
    GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, n);
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(e.PlotCoordinates(i, j), 0.0f);

    RealMatrix b(3, 3);
    int status = 0;
    // A size of 1 leaves a single row with no spread to divide by. The status starts at 0, so the
    // 1 must come from this call.
    STANDARDIZE(e.InputMatrixCopy, b, 1, status);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace trovclus
