/*
 * Checks the numerical routines of the engine against values worked out by hand, mathematical
 * identities and slower or independent calculations of the same result. Matrices are flat float
 * arrays stored by columns, so element (i, j) is at j * rows + i. Many routines work in place,
 * which is why the tests keep a copy of the input whenever they need it afterwards. Failure is
 * reported through a status of 1, and most tests start the status at another value so that an
 * unset one is noticed. Some comparisons are exact on purpose, because the faster routines must
 * give the same bits as the ones they stand in for.
 */
#include "cluster/engine/numerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

// --- rank correlation and significance ---

struct SpearCase {
    // The two series, followed by the expected coefficient and the two-sided probability of one at
    // least as large by chance.
    std::vector<float> x, y;
    float rs, prob;
};

TEST(Spear, PublishedExamples) {
    // In the first case the rank differences squared add up to 4, so the coefficient is 1 - 6 * 4
    // / (5 * 24) = 0.8. In the second, the tied pair in x takes rank 2.5 twice, and the correction
    // for ties gives 0.9 / sqrt(0.9) = 0.9487.
    const SpearCase cases[] = {
        {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, 0.8f, 0.104f},
        {{1, 2, 2, 3}, {1, 3, 2, 4}, 0.9487f, 0.0513f},
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, -1.0f, 0.0f},
        {{1, 2, 3}, {1, 3, 2}, 0.5f, 0.667f},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.x.size());
        std::vector<float> w1(n), w2(n);
        float rs = 0, prob = 0;
        int status = -1;
        SPEAR(c.x.data(), c.y.data(), n, w1.data(), w2.data(), rs, prob, status);
        EXPECT_NEAR(rs, c.rs, 1e-4) << c.x.size();
        EXPECT_NEAR(prob, c.prob, 1e-3) << c.x.size();
        EXPECT_EQ(status, 0);
    }
}

// The work arrays are also results. Ordered by y, the x values are 1, 2, 2, 3, and the two equal
// ones share the mean of positions 2 and 3.
TEST(Spear, ReturnsRanksOfYInOrderWithThePairedRanksOfX) {
    const float x[] = {1, 2, 2, 3}, y[] = {1, 3, 2, 4};
    float w1[4], w2[4], rs, prob;
    int status;
    SPEAR(x, y, 4, w1, w2, rs, prob, status);
    EXPECT_EQ(std::vector<float>(w2, w2 + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(w1, w1 + 4), (std::vector<float>{1, 2.5f, 2.5f, 4}));
}

// Without any spread in x the formula would divide zero by zero. The agreed answer is no
// correlation with probability 1, and the starting values of 5 show that both are really written.
TEST(Spear, ASeriesOfOneValueHasNoCorrelation) {
    const float x[] = {2, 2, 2, 2}, y[] = {1, 3, 2, 4};
    float w1[4], w2[4], rs = 5, prob = 5;
    int status;
    SPEAR(x, y, 4, w1, w2, rs, prob, status);
    EXPECT_EQ(rs, 0.0f);
    EXPECT_EQ(prob, 1.0f);
}

// A group of t equal values adds t^3 - t to the sum used for the tie correction: 27 - 3 = 24 for
// the three ones, and 6 + 6 = 12 for the two pairs. The values have to be in ascending order,
// since only neighbours are compared.
TEST(Crank, TiesShareTheMeanPosition) {
    float w[] = {1, 1, 1};
    double s = 0;
    CRANK(3, w, s);
    EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(s, 24.0);
    float v[] = {1, 2, 2, 3, 4, 4};
    CRANK(6, v, s);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 2.5f, 2.5f, 4, 5.5f, 5.5f}));
    EXPECT_EQ(s, 12.0);
}

TEST(SortSpear, SortsLargeArraysAndCarriesTheSecond) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> dist(0, 500);
    std::vector<float> a(20000), b(20000);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<float>(dist(gen));
        // The second value can be computed from the first, so the check after the sort finds a
        // pair that was separated even though equal keys are frequent.
        b[i] = a[i] * 2 + 1;
    }
    int status = -1;
    SORT_SPEAR(static_cast<int>(a.size()), a.data(), b.data(), status);
    EXPECT_EQ(status, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) {
            ASSERT_LE(a[i - 1], a[i]);
        }
        ASSERT_EQ(b[i], a[i] * 2 + 1);
    }
}

// The published sort, one part at a time: the order of equal values it leaves decides in
// which order the rank differences are added.
void PublishedSort(std::vector<float>& a, std::vector<float>& b) {
    const int n = static_cast<int>(a.size());
    // Positions count from 1 in this function, and swap2 moves both arrays together so that pairs
    // stay intact.
    auto A = [&](int i) -> float& { return a[static_cast<std::size_t>(i - 1)]; };
    auto B = [&](int i) -> float& { return b[static_cast<std::size_t>(i - 1)]; };
    auto swap2 = [&](int i, int k) {
        std::swap(A(i), A(k));
        std::swap(B(i), B(k));
    };
    std::vector<int> stack;
    int l = 1, ir = n;
    for (;;) {
        // Parts of up to seven elements, and also an empty array, are finished by insertion. The
        // strict comparison in the inner loop keeps equal values of such a part in the order they
        // arrive in.
        if (ir - l < 7) {
            for (int j = l + 1; j <= ir; ++j) {
                const float x = A(j), y = B(j);
                int i = j - 1;
                for (; i >= l && A(i) > x; --i) {
                    A(i + 1) = A(i);
                    B(i + 1) = B(i);
                }
                A(i + 1) = x;
                B(i + 1) = y;
            }
            // An empty stack means that no part is waiting. Otherwise the upper bound comes off
            // first, because the bounds are pushed lower one first.
            if (stack.empty()) return;
            ir = stack.back();
            stack.pop_back();
            l = stack.back();
            stack.pop_back();
        } else {
            // The middle element goes next to the front, and three comparisons then arrange the
            // values so that A(l) <= A(l + 1) <= A(ir). The middle one of the three is the pivot,
            // and the outer two already stand on their proper sides.
            const int k = (l + ir) / 2;
            swap2(k, l + 1);
            if (A(l) > A(ir)) swap2(l, ir);
            if (A(l + 1) > A(ir)) swap2(l + 1, ir);
            if (A(l) > A(l + 1)) swap2(l, l + 1);
            int i = l + 1, j = ir;
            const float x = A(l + 1), y = B(l + 1);
            for (;;) {
                // Both scans also stop at values equal to the pivot, which are then exchanged.
                // This decides the final order of ties, so turning a strict comparison into one
                // that accepts equality would change the reference result.
                do ++i; while (i < ir && A(i) < x);
                do --j; while (j > l && A(j) > x);
                if (j < i) break;
                swap2(i, j);
            }
            // The scans have crossed, so position j is the pivot's final place and it changes
            // places with the element there. What remains is l to j - 1 and i to ir.
            A(l + 1) = A(j);
            A(j) = x;
            B(l + 1) = B(j);
            B(j) = y;
            // The larger part waits on the stack and the smaller one is handled next, which keeps
            // the stack to about log2(n) pairs.
            if (ir - i + 1 >= j - l) {
                stack.push_back(i);
                stack.push_back(ir);
                ir = j - 1;
            } else {
                stack.push_back(l);
                stack.push_back(j - 1);
                l = i;
            }
        }
    }
}

// Large arrays are sorted in parts side by side; equal values end in the published order.
TEST(SortSpear, PartsSortedSideBySideLeaveEqualValuesInThePublishedOrder) {
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> level(0, 999);  // three decimals: ties everywhere
    // With 1000 levels, about 700 elements share each value. The second array holds the original
    // index, which a float represents exactly up to 2^24, so comparing it shows the order of equal
    // values element by element.
    std::vector<float> a(700000), b(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        a[k] = static_cast<float>(level(gen)) / 1000.0f;
        b[k] = static_cast<float>(k);
    }
    std::vector<float> ra = a, rb = b;
    PublishedSort(ra, rb);
    int status = -1;
    SORT_SPEAR(static_cast<int>(a.size()), a.data(), b.data(), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(a == ra);
    EXPECT_TRUE(b == rb);
}

// The radix route gives SPEAR's coefficient and probability to the last bit: on small series
// with ties of every kind, and on series of distances with three decimals (ties everywhere)
// large enough to be split over threads and to run opposite or alike; a NaN goes through SPEAR.
TEST(SpearmanOfRanks, GivesWhatSpearGives) {
    struct Case {
        std::vector<float> x, y;
    };
    std::vector<Case> cases = {
        {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
        {{1, 2, 2, 3}, {1, 3, 2, 4}},
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
        {{2, 2, 2, 2}, {1, 3, 2, 4}},
        {{0.0f, -0.0f, 1, -1}, {3, 3, -2, 0.5f}},
        {{1, std::nanf(""), 3, 4}, {4, 3, 2, 1}},
    };
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> level(0, 999);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int size : {3000, 300000}) {
        // The slopes make y follow x, run against it, or consist of noise alone. Rounding a tiny
        // negative value gives -0.0, so both signs of zero can occur in y and have to count as a
        // tie.
        for (float slope : {1.0f, -1.0f, 0.0f}) {
            Case c;
            for (int k = 0; k < size; ++k) {
                const float v = static_cast<float>(level(gen)) / 1000.0f;
                c.x.push_back(v);
                c.y.push_back(std::round((slope * v + noise(gen)) * 1000.0f) / 1000.0f);
            }
            cases.push_back(std::move(c));
        }
    }
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.x.size());
        std::vector<float> w1(c.x.size()), w2(c.x.size());
        float rs = 0, prob = 0, fastRs = 0, fastProb = 0;
        int status = -1, fastStatus = -1;
        SPEAR(c.x.data(), c.y.data(), n, w1.data(), w2.data(), rs, prob, status);
        SpearmanOfRanks(c.x.data(), c.y.data(), n, fastRs, fastProb, fastStatus);
        // The comparison is exact and has no tolerance, since SpearmanOfRanks has to be
        // interchangeable with SPEAR.
        EXPECT_EQ(fastRs, rs) << n;
        EXPECT_EQ(fastProb, prob) << n;
        EXPECT_EQ(fastStatus, status) << n;
    }
}

TEST(SortAscending, OrdersAsStdSort) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> level(-999, 999);
    std::vector<float> many(500000);
    for (float& v : many) v = static_cast<float>(level(gen)) / 1000.0f;
    // The cases cover an empty array, a single element, very large and very small magnitudes,
    // infinity and a large array full of ties. The two zeros compare equal, so which of them comes
    // first is not checked.
    const std::vector<std::vector<float>> cases = {
        {},
        {1.0f},
        {3.0f, -0.0f, 0.0f, -2.5f, 1e30f, -1e-30f, 0.0f, -0.0f, std::numeric_limits<float>::infinity()},
        {2.0f, std::nanf(""), 1.0f},
        many,
    };
    for (const auto& c : cases) {
        std::vector<float> expected = c, sorted = c;
        std::sort(expected.begin(), expected.end());
        SortAscending(sorted);
        ASSERT_EQ(sorted.size(), expected.size());
        for (std::size_t k = 0; k < sorted.size(); ++k)
            if (!std::isnan(expected[k])) {
                ASSERT_EQ(sorted[k], expected[k]) << c.size() << " at " << k;
            }
    }
}

TEST(Betai, Values) {
    int status = -1;
    // This is the probability of the first SPEAR example: five values leave 3 degrees of freedom,
    // half of which is 1.5, and 1 - 0.8^2 = 0.36.
    EXPECT_NEAR(BETAI(1.5f, 0.5f, 0.36f, status), 0.104f, 1e-3);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(BETAI(2.0f, 0.5f, 0.0f, status), 0.0f);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(BETAI(2.0f, 0.5f, 1.0f, status), 1.0f);
    EXPECT_EQ(status, 0);
    // An argument outside 0 to 1 sets the status to 1 and returns the value at the nearer end, so
    // the status has to be looked at before the result is used.
    EXPECT_EQ(BETAI(2.0f, 0.5f, -0.1f, status), 0.0f);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(BETAI(2.0f, 0.5f, 1.1f, status), 1.0f);
    EXPECT_EQ(status, 1);
    // I_x(1/2, 1/2) = (2/pi) asin(sqrt(x))
    EXPECT_NEAR(BETAI(0.5f, 0.5f, 0.25f, status), 1.0 / 3.0, 1e-5);
    // GAMMLN is the logarithm of the gamma function: gamma(5) = 4! = 24, and gamma(1/2) is the
    // square root of pi.
    EXPECT_NEAR(GAMMLN(5.0f), std::log(24.0), 1e-5);
    EXPECT_NEAR(GAMMLN(0.5f), 0.5 * std::log(M_PI), 1e-5);
    EXPECT_NEAR(ERFCC(0.5f), std::erfc(0.5), 1.2e-7);
}

// The number of terms needed grows about as the square root of the larger parameter, here 1000,
// which is far beyond the limit. The result is then 0 with status 1 and not an unfinished value.
TEST(Betacf, GivesUpAfterAHundredTerms) {
    int status = 0;
    EXPECT_EQ(BETACF(1.0e6f, 0.5f, 0.999999f, status), 0.0f);
    EXPECT_EQ(status, 1);
}

// --- symmetric eigen solvers ---

struct Eigen {
    // The eigenvalues, the eigenvectors as the columns of z in the same order, and in c the
    // position from 1 that each pair had before sorting.
    std::vector<float> d, z;
    std::vector<std::int32_t> c;
    int status = -1;
};

// The steps depend on each other: TRED2 leaves its transformation in a, TQLI turns that into
// eigenvectors, and EIGSRT sorts values, vectors and numbers together, largest first. The matrix
// is passed by value, so the caller's copy survives. Sorting happens even after a failure, so
// callers check the status.
Eigen Solve(std::vector<float> a, int n) {
    Eigen r;
    r.d.resize(n);
    std::vector<float> e(n);
    TRED2(a.data(), n, n, r.d.data(), e.data());
    TQLI(r.d.data(), e.data(), n, n, a.data(), r.status);
    r.z = a;
    r.c.resize(n);
    for (int i = 0; i < n; ++i) r.c[i] = i + 1;
    EIGSRT(r.d.data(), r.z.data(), r.c.data(), n, n);
    return r;
}

TEST(EigenSolvers, DiagonalInputIsOnlySorted) {
    const int n = 4;
    std::vector<float> a(n * n, 0.0f);
    const float diag[] = {2, 7, -1, 5};
    for (int i = 0; i < n; ++i) a[i * n + i] = diag[i];
    Eigen r = Solve(a, n);
    EXPECT_EQ(r.status, 0);
    // The largest value, 7, stood second, so c begins with 2, and the first column of z is the
    // second unit vector. The sign of an eigenvector is free, hence the absolute value.
    EXPECT_EQ(r.d, (std::vector<float>{7, 5, 2, -1}));
    EXPECT_EQ(r.c, (std::vector<std::int32_t>{2, 4, 1, 3}));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) EXPECT_EQ(std::fabs(r.z[k * n + i]), i == r.c[k] - 1 ? 1.0f : 0.0f);
}

TEST(EigenSolvers, TwoByTwo) {
    // The eigenvalues are 2 + 1 = 3 and 2 - 1 = 1. Their vectors are (1, 1) and (1, -1), each
    // divided by the square root of 2.
    Eigen r = Solve({2, 1, 1, 2}, 2);
    EXPECT_NEAR(r.d[0], 3.0f, 1e-6);
    EXPECT_NEAR(r.d[1], 1.0f, 1e-6);
    EXPECT_NEAR(std::fabs(r.z[0]), std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(r.z[0], r.z[1], 1e-6);
    EXPECT_NEAR(r.z[2], -r.z[3], 1e-6);
}

TEST(EigenSolvers, OneByOne) {
    Eigen r = Solve({4.5f}, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.d[0], 4.5f);
    EXPECT_EQ(r.z[0], 1.0f);
}

// Both fives are equally large, and the one in third place is taken first. It changes places with
// the 1, so the second column stays where it was and the numbers read 30, 20, 10.
TEST(EigenSolvers, EqualValuesTakeTheLaterOneFirst) {
    float d[] = {1, 5, 5};
    float v[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::int32_t c[] = {10, 20, 30};
    EIGSRT(d, v, c, 3, 3);
    EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{5, 5, 1}));
    EXPECT_EQ(std::vector<std::int32_t>(c, c + 3), (std::vector<std::int32_t>{30, 20, 10}));
    EXPECT_EQ(v[2], 1.0f);  // column 1 is the vector that stood third
    EXPECT_EQ(v[4], 1.0f);
    EXPECT_EQ(v[6], 1.0f);
}

std::vector<float> RandomSymmetric(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> a(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) a[j * n + i] = a[i * n + j] = u(gen);
    return a;
}

TEST(EigenSolvers, VectorsAreOrthonormalAndSolveTheProblem) {
    const int n = 25;
    const std::vector<float> a = RandomSymmetric(n, 3);
    Eigen r = Solve(a, n);
    ASSERT_EQ(r.status, 0);
    for (int k = 0; k < n; ++k) {
        if (k) {
            EXPECT_GE(r.d[k - 1], r.d[k]);
        }
        for (int l = 0; l < n; ++l) {
            double dot = 0;
            // The columns must be orthonormal: a product of 1 with themselves and 0 with the
            // others. The sums are kept in double so that the tolerance covers the solver's error
            // more than that of the check.
            for (int i = 0; i < n; ++i) dot += r.z[k * n + i] * r.z[l * n + i];
            EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 2e-5);
        }
        for (int i = 0; i < n; ++i) {
            double av = 0;
            for (int j = 0; j < n; ++j) av += a[j * n + i] * r.z[k * n + j];
            EXPECT_NEAR(av, r.d[k] * r.z[k * n + i], 2e-5);
        }
    }
}

TEST(EigenSolvers, JacobiAgreesWithTheQlRoute) {
    const int n = 8;
    std::vector<float> a = RandomSymmetric(n, 11);
    Eigen r = Solve(a, n);
    std::vector<float> d(n), v(n * n);
    int nrot = 0, status = -1;
    JACOBI(a.data(), n, n, d.data(), v.data(), nrot, status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(nrot, 0);
    // Only the values are compared, so they are put into the descending order that Solve returns.
    std::sort(d.begin(), d.end(), std::greater<>());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(d[i], r.d[i], 1e-5);
}

TEST(EigenSolvers, AgreeWithNumpyOnA300Matrix) {
    const int n = 300;
    // A correlation-like matrix: symmetric, eigenvalues well away from zero.
    std::vector<float> a = RandomSymmetric(n, 5);
    for (int i = 0; i < n; ++i) a[i * n + i] = 1.0f;
    std::vector<float> b(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += a[k * n + i] * a[k * n + j];
            // A matrix times its own transpose has no negative eigenvalue, and adding 1 on the
            // diagonal lifts all of them to at least about 1. That is what allows the relative
            // tolerance used below.
            b[j * n + i] = static_cast<float>(s / n + (i == j ? 1.0 : 0.0));
        }
    std::ostringstream script;
    script << "import numpy as np\nv=np.array([";
    // Nine significant digits are enough to restore a float exactly, so both solvers see the same
    // matrix.
    script.precision(9);
    for (float x : b) script << x << ",";
    script << "],dtype=np.float64).reshape(" << n << "," << n << ")\n"
           << "w=np.linalg.eigvalsh(v)[::-1]\nprint(' '.join('%.9g'%x for x in w))\n";
    std::string out;
    // The comparison depends on an external interpreter. Without it the test is skipped and not
    // failed.
    if (!testing::RunPython(script.str(), out)) GTEST_SKIP() << "numpy is not installed";
    std::istringstream in(out);
    std::vector<double> expected;
    for (double x; in >> x;) expected.push_back(x);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(n));
    Eigen r = Solve(b, n);
    ASSERT_EQ(r.status, 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r.d[i], expected[i], 1e-4 * std::fabs(expected[i])) << i;
}

// --- singular value decomposition ---

void ExpectReconstructs(const std::vector<float>& a, int m, int n, const std::vector<float>& u,
                        const std::vector<float>& w, const std::vector<float>& v, double tol) {
    // Multiplies the factors back together. The matrix passed as a has to be the copy made before
    // SVDCMP, which overwrites its input with u. The indexing assumes arrays without padding, with
    // m rows in u and n in v.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += u[k * m + i] * w[k] * v[k * n + j];
            EXPECT_NEAR(s, a[j * m + i], tol) << i << "," << j;
        }
}

TEST(Svd, DiagonalKeepsItsOrder) {
    std::vector<float> a = {1, 0, 0, 3}, w(2), v(4);
    const auto copy = a;
    int status = -1;
    SVDCMP(a.data(), 2, 2, 2, 2, w.data(), v.data(), status);
    EXPECT_EQ(status, 0);
    // The singular values come out in the order 1, 3, so callers that need them sorted must do it
    // themselves.
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_FLOAT_EQ(w[1], 3.0f);
    EXPECT_EQ(std::fabs(a[0]), 1.0f);
    EXPECT_EQ(a[1], 0.0f);
    ExpectReconstructs(copy, 2, 2, a, w, v, 1e-6);
}

TEST(Svd, ZeroColumnGivesAZeroValue) {
    std::vector<float> a = {1, 2, 3, 0, 0, 0, 4, -1, 2}, w(3), v(9);
    const auto copy = a;
    int status = -1;
    SVDCMP(a.data(), 3, 3, 3, 3, w.data(), v.data(), status);
    EXPECT_EQ(status, 0);
    // The second column is zero, so the matrix loses one rank, and that singular value is exactly
    // 0 and not merely small.
    EXPECT_EQ(*std::min_element(w.begin(), w.end()), 0.0f);
    ExpectReconstructs(copy, 3, 3, a, w, v, 1e-5);
}

TEST(Svd, TallRandomMatrixIsReproducedWithOrthonormalFactors) {
    const int m = 9, n = 5;
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> a(m * n), w(n), v(n * n);
    for (auto& x : a) x = u(gen);
    const auto copy = a;
    int status = -1;
    SVDCMP(a.data(), m, n, m, n, w.data(), v.data(), status);
    ASSERT_EQ(status, 0);
    for (float x : w) EXPECT_GE(x, 0.0f);
    ExpectReconstructs(copy, m, n, a, w, v, 1e-5);
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
            double du = 0, dv = 0;
            for (int i = 0; i < m; ++i) du += a[k * m + i] * a[l * m + i];
            for (int i = 0; i < n; ++i) dv += v[k * n + i] * v[l * n + i];
            EXPECT_NEAR(du, k == l, 1e-5);
            EXPECT_NEAR(dv, k == l, 1e-5);
        }
}

TEST(Svd, SymmetricPositiveDefiniteGivesItsEigenvalues) {
    const int n = 6;
    std::vector<float> s = RandomSymmetric(n, 9);
    // The off-diagonal entries of a row add up to at most 5 in magnitude, while the diagonal is
    // now at least 5, so no eigenvalue is negative. Singular values and eigenvalues then coincide
    // once both are sorted.
    for (int i = 0; i < n; ++i) s[i * n + i] += 6.0f;
    Eigen r = Solve(s, n);
    std::vector<float> w(n), v(n * n);
    int status = -1;
    SVDCMP(s.data(), n, n, n, n, w.data(), v.data(), status);
    std::sort(w.begin(), w.end(), std::greater<>());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], r.d[i], 1e-4);
}

// Comparisons with a NaN are false, so the test for convergence is not met and the iteration runs
// to its limit. The caller learns this from the status.
TEST(Svd, NoConvergenceIsAFailure) {
    std::vector<float> a = {1, std::numeric_limits<float>::quiet_NaN(), 2, 3}, w(2), v(4);
    int status = 0;
    SVDCMP(a.data(), 2, 2, 2, 2, w.data(), v.data(), status);
    EXPECT_EQ(status, 1);
}

TEST(Svd, ValuesAloneAreThoseOfTheWholeDecompositionInItsOrder) {
    struct Case {
        int m, n;
        unsigned seed;
        int rank;  // columns beyond it repeat earlier ones
    };
    for (const Case c : {Case{40, 40, 2, 40}, Case{25, 12, 3, 12}, Case{30, 30, 4, 7}, Case{1, 1, 5, 1}}) {
        std::mt19937 gen(c.seed);
        std::uniform_real_distribution<float> u(-1, 1);
        std::vector<float> a(static_cast<std::size_t>(c.m * c.n));
        for (int j = 0; j < c.n; ++j)
            for (int i = 0; i < c.m; ++i) a[j * c.m + i] = j < c.rank ? u(gen) : a[(j % c.rank) * c.m + i];
        auto b = a;
        // Singular values are not negative, so a -1 left in the array marks an entry that was not
        // written.
        std::vector<float> w(c.n), alone(c.n, -1.0f), v(c.n * c.n);
        int status = -1, statusAlone = -1;
        SVDCMP(a.data(), c.m, c.n, c.m, c.n, w.data(), v.data(), status);
        SINGULAR_VALUES(b.data(), c.m, c.n, c.m, alone.data(), statusAlone);
        EXPECT_EQ(statusAlone, status) << c.m;
        EXPECT_EQ(alone, w) << c.m;  // bit for bit, in the same unsorted order
    }
    std::vector<float> a = {1, std::numeric_limits<float>::quiet_NaN(), 2, 3}, w(2);
    int status = 0;
    SINGULAR_VALUES(a.data(), 2, 2, 2, w.data(), status);
    EXPECT_EQ(status, 1);
}

TEST(Svd, Pythag) {
    EXPECT_EQ(PYTHAG(0, 0), 0.0f);
    EXPECT_EQ(PYTHAG(3, -4), 5.0f);
    // The square of 1e30 is far beyond the float range, so the length has to be computed from the
    // ratio of the two sides. The zero case above shows that this does not divide by zero.
    const float big = PYTHAG(1e30f, 1e30f);
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_NEAR(big / 1e30f, std::sqrt(2.0f), 1e-6);
}

// --- sorting and moments ---

TEST(ShellSorts, ExamplesWithTheirTieOrders) {
    float a[] = {3, 1, 2};
    SORT1(a, 3);
    EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{3, 2, 1}));

    std::int32_t k[] = {2, 1, 2, 1}, c1[] = {10, 20, 30, 40};
    float c2[] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Sorts ascending by the first array and carries the other two along. SORT3D below does the
    // same in descending order. The last two arguments are the first and last position, counted
    // from 1 and both included.
    SORT3A(k, c1, c2, 1, 4);
    EXPECT_EQ(std::vector<std::int32_t>(k, k + 4), (std::vector<std::int32_t>{1, 1, 2, 2}));
    EXPECT_EQ(std::vector<std::int32_t>(c1, c1 + 4), (std::vector<std::int32_t>{20, 40, 10, 30}));
    EXPECT_EQ(std::vector<float>(c2, c2 + 4), (std::vector<float>{0.2f, 0.4f, 0.1f, 0.3f}));

    std::int32_t kd[] = {2, 1, 2, 1}, d1[] = {10, 20, 30, 40};
    float d2[] = {0.1f, 0.2f, 0.3f, 0.4f};
    SORT3D(kd, d1, d2, 1, 4);
    EXPECT_EQ(std::vector<std::int32_t>(kd, kd + 4), (std::vector<std::int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(std::vector<std::int32_t>(d1, d1 + 4), (std::vector<std::int32_t>{10, 30, 20, 40}));
    EXPECT_EQ(std::vector<float>(d2, d2 + 4), (std::vector<float>{0.1f, 0.3f, 0.2f, 0.4f}));

    std::int32_t k5[] = {1, 1, 2, 1, 1}, e1[] = {10, 20, 30, 40, 50};
    float e2[5] = {};
    SORT3A(k5, e1, e2, 1, 5);
    EXPECT_EQ(std::vector<std::int32_t>(k5, k5 + 5), (std::vector<std::int32_t>{1, 1, 1, 1, 2}));
    // Equal keys may change order: the 2 in third place trades with the 1 in fifth, across the
    // equal key in fourth, so 50 ends before 40. Results that depend on ties rely on this order,
    // and a stable sort would give another.
    EXPECT_EQ(std::vector<std::int32_t>(e1, e1 + 5), (std::vector<std::int32_t>{10, 20, 50, 40, 30}));

    std::int32_t r1[] = {1, 2, 3}, r2[] = {4, 5, 6};
    float rk[] = {0.5f, 0.9f, 0.7f};
    SORT3R(r1, r2, rk, 3);
    EXPECT_EQ(std::vector<float>(rk, rk + 3), (std::vector<float>{0.9f, 0.7f, 0.5f}));
    EXPECT_EQ(std::vector<std::int32_t>(r1, r1 + 3), (std::vector<std::int32_t>{2, 3, 1}));
    EXPECT_EQ(std::vector<std::int32_t>(r2, r2 + 3), (std::vector<std::int32_t>{5, 6, 4}));
}

TEST(ShellSorts, OnlyTheRangeIsTouchedAndLargeListsEndSorted) {
    std::int32_t k[] = {9, 3, 1, 2, 0}, c1[5] = {};
    float c2[5] = {};
    // Positions 2 to 4 are sorted. The 9 in front and the 0 behind would both move if the range
    // were one wider.
    SORT3A(k, c1, c2, 2, 4);
    EXPECT_EQ(std::vector<std::int32_t>(k, k + 5), (std::vector<std::int32_t>{9, 1, 2, 3, 0}));
    std::mt19937 gen(2);
    std::vector<float> big(2000);
    for (auto& x : big) x = static_cast<float>(gen() % 1000);
    SORT1(big.data(), 2000);
    EXPECT_TRUE(std::is_sorted(big.begin(), big.end(), std::greater<>()));
}

TEST(Moments, MeanAndVarianceWithNMinusOne) {
    const float data[] = {1, 2, 3, 4};
    float ave, var;
    AVEVAR(data, 4, ave, var);
    EXPECT_FLOAT_EQ(ave, 2.5f);
    // The squared deviations from 2.5 add up to 5, divided by n - 1 = 3.
    EXPECT_FLOAT_EQ(var, 5.0f / 3.0f);
}

}  // namespace
}  // namespace trovclus
