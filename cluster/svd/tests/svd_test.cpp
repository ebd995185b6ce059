// The rule for values that do not converge: the fragment fits' rule takes up the next value
// where the engine's goes on sweeping; on matrices that converge early both give the same bits.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "cluster/svd/svd.h"

namespace trov::svd {
namespace {

// The status starts at -1, which is neither of the two results SVDCMP reports, so a check against
// 0 or 1 also fails when the call leaves it unwritten.
struct Decomposition {
    std::vector<float> u, w, v;
    int status = -1;
};

// The matrix comes by value because SVDCMP overwrites it with U. The caller's copy stays whole for
// Residual and for a second run under another rule. The leading dimensions are m and n, so the
// columns lie without gaps.
Decomposition Decompose(std::vector<float> a, int m, int n, SweepRule rule) {
    Decomposition d;
    d.w.assign(static_cast<std::size_t>(n), 0.0f);
    d.v.assign(static_cast<std::size_t>(n * n), 0.0f);
    SVDCMP(a.data(), m, n, m, n, d.w.data(), d.v.data(), d.status, rule);
    d.u = std::move(a);
    return d;
}

std::vector<float> Random(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> a(static_cast<std::size_t>(m * n));
    for (float& x : a) x = u(gen);
    return a;
}

// Largest |a - U diag(w) V^T|.
double Residual(const std::vector<float>& a, int m, int n, const Decomposition& d) {
    double worst = 0;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            // Zero-based column-major indexing: U(i,k) is at k * m + i and V(j,k) at k * n + j, so
            // V is read as it stands, not transposed. Summing in double keeps the check's own
            // rounding well below the float error it measures.
            for (int k = 0; k < n; ++k) s += double(d.u[k * m + i]) * d.w[k] * d.v[k * n + j];
            worst = std::max(worst, std::fabs(s - a[j * m + i]));
        }
    return worst;
}

TEST(SvdRules, MatricesThatConvergeEarlyGiveTheSameBitsUnderBothRules) {
    struct Case { int m, n; unsigned seed; };
    for (const Case c : {Case{3, 3, 1}, Case{9, 5, 2}, Case{20, 20, 3}, Case{1, 1, 4}}) {
        const std::vector<float> a = Random(c.m, c.n, c.seed);
        const Decomposition engine = Decompose(a, c.m, c.n, kEngineSweeps);
        const Decomposition fits = Decompose(a, c.m, c.n, kNextValueAfter30);
        EXPECT_EQ(engine.status, 0);
        EXPECT_EQ(fits.status, 0);
        // Exact comparison is meant: a tolerance would hide a rule that changes the path of a
        // matrix converging within 30 sweeps.
        EXPECT_EQ(engine.w, fits.w) << c.m;
        EXPECT_EQ(engine.u, fits.u) << c.m;
        EXPECT_EQ(engine.v, fits.v) << c.m;
        EXPECT_LT(Residual(a, c.m, c.n, fits), 1e-5);
    }
}

TEST(SvdRules, DiagonalWithANegativeEntryGivesItsMagnitudesUnsorted) {
    const std::vector<float> a = {2, 0, 0, 0, -1, 0, 0, 0, 3};
    const Decomposition d = Decompose(a, 3, 3, kNextValueAfter30);
    EXPECT_EQ(d.w, (std::vector<float>{2, 1, 3}));
    // Index 4 is element (2,2) of a 3 x 3 matrix. With w = 1 there, the two factors must multiply
    // to the entry -1, whichever of them took the sign.
    EXPECT_EQ(d.u[4] * d.v[4], -1.0f) << "U or V carries the sign of the negative value";
    EXPECT_LT(Residual(a, 3, 3, d), 1e-6);
}

TEST(SvdRules, AValueThatNeverConvergesIsLeftUnderTheNextValueRule) {
    // Column-major again, so the NaN is row 2 of column 1. It spreads through the arithmetic, and
    // comparisons with it are false.
    const std::vector<float> a = {1, std::numeric_limits<float>::quiet_NaN(), 2, 3};
    EXPECT_EQ(Decompose(a, 2, 2, kEngineSweeps).status, 1);
    EXPECT_EQ(Decompose(a, 2, 2, kNextValueAfter30).status, 0) << "no failure is reported";
}

TEST(SvdRules, FewSweepsLeaveWhatTheyReachedAndTakeUpTheNextValue) {
    const int n = 12;
    const std::vector<float> a = Random(n, n, 7);
    const Decomposition cut = Decompose(a, n, n, SweepRule{1, false});
    EXPECT_EQ(cut.status, 0);
    EXPECT_GT(Residual(a, n, n, cut), 1e-3) << "one sweep a value cannot finish the decomposition";
    for (float x : cut.w) EXPECT_TRUE(std::isfinite(x));
    // The same matrix comes out accurately with 30 sweeps, which shows that the large residual
    // above is due to the limit of one sweep.
    EXPECT_LT(Residual(a, n, n, Decompose(a, n, n, kNextValueAfter30)), 1e-5);
}

TEST(SvdRules, Pythag) {
    EXPECT_EQ(PYTHAG(3, 4), 5.0f);
    EXPECT_EQ(PYTHAG(4, 3), 5.0f);
    // Two zeros are a case of their own, since scaling by the larger argument would divide by
    // zero.
    EXPECT_EQ(PYTHAG(0, 0), 0.0f);
}

}  // namespace
}  // namespace trov::svd
