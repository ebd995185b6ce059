/*
 * Measures how closely two square matrices agree over the pairs of distinct patterns, by value in
 * CORRELATION and by rank in SPEARMAN. Both read a single triangle, so the diagonal never counts,
 * and both flip the sign of the coefficient before returning it. Neither keeps state between
 * calls.
 */
#include "cluster/engine/correlation.h"

#include <cmath>
#include <vector>

#include "cluster/engine/numerics.h"

namespace trovclus {

namespace {

// Two-sided significance of a correlation r over m pairs from Student's t.
float Significance(float r, long long m, int& ierr) {
    const double rr = r;
    const double f = (1.0 - rr) * (1.0 + rr);
    // At r = 1 or -1 the t value would divide by zero; the probability is 0 there and ierr stays
    // as it was.
    if (!(f > 0.0)) return 0.0f;
    const double df = static_cast<double>(m - 2);
    const double t = rr * std::sqrt(df / f);
    return BETAI(static_cast<float>(0.5 * df), 0.5f, static_cast<float>(df / (df + t * t)), ierr);
}

}  // namespace

void CORRELATION(float& r, float& prob, MatView<const float> a, MatView<const float> b, int n,
                 int& ierr) {
    // Two patterns make one pair, which leaves no degrees of freedom for m - 2; ierr is not
    // touched on this way out.
    if (n < 3) {
        r = 1.0f;
        prob = 0.0f;
        return;
    }
    const long long m = static_cast<long long>(n) * (n - 1) / 2;
    // Sums in double over up to two million pairs; means first, then the deviations.
    double sx = 0.0, sy = 0.0;
    for (int j = 2; j <= n; ++j)
        for (int i = 1; i < j; ++i) {
            sx += a(i, j);
            sy += b(i, j);
        }
    const double mx = sx / static_cast<double>(m), my = sy / static_cast<double>(m);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int j = 2; j <= n; ++j)
        for (int i = 1; i < j; ++i) {
            const double dx = a(i, j) - mx, dy = b(i, j) - my;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
        }
    // The small constant keeps a constant matrix defined: r 0, probability 1.
    r = static_cast<float>((0.0 - sxy) / (std::sqrt(syy) * std::sqrt(sxx) + 1e-20));
    prob = Significance(r, m, ierr);
}

void SPEARMAN(MatView<const float> a, MatView<const float> b, int n, float& rs, float& prob,
              int& ierr) {
    ierr = 0;
    if (n < 3) {
        rs = 1.0f;
        prob = 0.0f;
        return;
    }
    const std::size_t m = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
    LargeVector<float> list1(m), list2(m);
    std::size_t p = 0;
    // Any order of the pairs would do, as long as both lists hold the same pair at the same
    // position.
    for (int j = 1; j <= n - 1; ++j)
        for (int i = j + 1; i <= n; ++i) {
            list1[p] = b(i, j);
            list2[p] = a(i, j);
            ++p;
        }
    float r = 0.0f;
    SpearmanOfRanks(list1.data(), list2.data(), static_cast<int>(m), r, prob, ierr);
    rs = 0.0f - r;
}

}  // namespace trovclus
