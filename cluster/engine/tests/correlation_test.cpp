/*
 * Checks the CORRELATION and SPEARMAN routines on pairs of symmetric matrices, using small tables,
 * degenerate inputs and random matrices compared with scipy. Both return the coefficient with its
 * sign turned, so matrices that rise together give a negative r. Their argument orders differ: r
 * and prob lead in CORRELATION but follow the matrices and n in SPEARMAN.
 */
#include "cluster/engine/correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

// A symmetric matrix whose pairs (1,2), (1,3), (2,3) hold the given values.
RealMatrix Three(float v12, float v13, float v23) {
    RealMatrix m(3, 3);
    m(1, 2) = m(2, 1) = v12;
    m(1, 3) = m(3, 1) = v13;
    m(2, 3) = m(3, 2) = v23;
    return m;
}

struct Pair {
    RealMatrix a, b;
    float r, prob;
};

TEST(Correlation, SmallTables) {
    // In the first case the plain coefficient is +0.5, listed as -0.5. Three pairs leave one
    // degree of freedom, so t = 0.5 / sqrt(0.75) = 0.577 and the two-sided probability is 2/3.
    // Ranks are linear in the values in all four cases, so one expected result serves both
    // routines.
    const Pair cases[] = {
        {Three(1, 2, 3), Three(1, 3, 2), -0.5f, 2.0f / 3.0f},
        {Three(1, 1, 2), Three(3, 2, 1), 0.8660f, 1.0f / 3.0f},
        {Three(1, 2, 3), Three(9, 8, 7), 1.0f, 0.0f},    // falls as the first rises
        {Three(1, 2, 3), Three(2, 4, 6), -1.0f, 0.0f},   // rises in proportion
    };
    for (const auto& c : cases) {
        float r = 0, prob = 0;
        int ierr = -5;
        CORRELATION(r, prob, c.a.view(), c.b.view(), 3, ierr);
        EXPECT_NEAR(r, c.r, 1e-4);
        EXPECT_NEAR(prob, c.prob, 1e-4);
        SPEARMAN(c.a.view(), c.b.view(), 3, r, prob, ierr);
        EXPECT_NEAR(r, c.r, 1e-4);
        EXPECT_NEAR(prob, c.prob, 1e-4);
        EXPECT_EQ(ierr, 0);
    }
}

TEST(Correlation, FewerThanThreePatterns) {
    RealMatrix a(2, 2), b(2, 2);
    float r = 0, prob = 5;
    int ierr = 7;
    // Two patterns make a single pair, too little for a coefficient, and both routines answer r =
    // 1 with prob = 0. CORRELATION leaves ierr at the caller's 7, while SPEARMAN sets it to 0.
    CORRELATION(r, prob, a.view(), b.view(), 2, ierr);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(prob, 0.0f);
    EXPECT_EQ(ierr, 7);
    SPEARMAN(a.view(), b.view(), 2, r, prob, ierr);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(prob, 0.0f);
    EXPECT_EQ(ierr, 0);
}

TEST(Correlation, AConstantMatrixCorrelatesWithNothing) {
    const RealMatrix a = Three(0.5f, 0.5f, 0.5f), b = Three(1, 3, 2);
    float r = 9, prob = 9;
    int ierr = 0;
    // Equal values have no variance, so the usual quotient would be 0/0; r = 0 with probability 1
    // is expected instead of NaN.
    CORRELATION(r, prob, a.view(), b.view(), 3, ierr);
    EXPECT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(prob, 1.0f);
    SPEARMAN(a.view(), b.view(), 3, r, prob, ierr);
    EXPECT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(prob, 1.0f);
}

TEST(Correlation, AgreesWithScipyOnRandomMatrices) {
    const int n = 14;
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    RealMatrix a(n, n), b(n, n);
    for (int j = 1; j <= n; ++j)
        for (int i = j + 1; i <= n; ++i) {
            const float x = u(gen);
            // Rounded values of the second matrix bring ties in.
            const float y = std::round((0.6f * x + 0.4f * u(gen)) * 20.0f) / 20.0f;
            a(i, j) = a(j, i) = x;
            b(i, j) = b(j, i) = y;
        }
    std::ostringstream script;
    // Nine significant digits carry a float through text unchanged, so scipy sees the same values
    // and the same ties.
    script.precision(9);
    script << "from scipy import stats\nx=[";
    for (int j = 1; j <= n; ++j)
        for (int i = j + 1; i <= n; ++i) script << a(i, j) << ",";
    script << "]\ny=[";
    for (int j = 1; j <= n; ++j)
        for (int i = j + 1; i <= n; ++i) script << b(i, j) << ",";
    script << "]\nr,p=stats.pearsonr(x,y)\ns,q=stats.spearmanr(x,y)\nprint(r,p,s,q)\n";
    std::string out;
    if (!testing::RunPython(script.str(), out)) GTEST_SKIP() << "scipy is not installed";
    std::istringstream in(out);
    double r0, p0, s0, q0;
    ASSERT_TRUE(in >> r0 >> p0 >> s0 >> q0);
    float r, prob;
    int ierr = 0;
    CORRELATION(r, prob, a.view(), b.view(), n, ierr);
    // The sign is turned back before comparing with scipy.
    EXPECT_NEAR(-r, r0, 1e-5);
    EXPECT_NEAR(prob, p0, 1e-5 + 1e-3 * p0);
    SPEARMAN(a.view(), b.view(), n, r, prob, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(-r, s0, 1e-5);
    EXPECT_NEAR(prob, q0, 1e-5 + 1e-3 * q0);
}

}  // namespace
}  // namespace trovclus
