/*
 * Checks the numerical routines against closed-form results, against properties their output must
 * have and, where Python offers the modules, against numpy and scipy. A Python comparison writes
 * the same input into a script, runs it through RunPython and compares the printed numbers by
 * position; without the module the test is skipped, not failed. Random input comes from generators
 * with fixed seeds, so a failure can be repeated. Smoothing coefficients and convolution responses
 * share one storage convention, wrap-around order, which lets the output of SavitzkyGolay go
 * straight into ConvolvePeriodic.
 */
#include "pattern/numerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "pattern/tests/python_tool.h"

using namespace trov::pattern;
using trov::pattern::testing::PyList;
using trov::pattern::testing::PythonHas;
using trov::pattern::testing::RunPython;

TEST(SavitzkyGolay, FivePointFirstDerivativeInWrapAroundOrder) {
    // Order 4 over five points is exact interpolation: the classical five-point difference
    // (f(-2) - 8 f(-1) + 8 f(1) - f(2)) / 12.
    const std::vector<double> c = SavitzkyGolay(5, 2, 2, 1, 4);
    ASSERT_EQ(c.size(), 5u);
    // In wrap-around order c[k] belongs to the point k to the left and c[np - k] to the point k to
    // the right. Here c[1] = -8/12 weighs f(-1) and c[4] = 8/12 weighs f(1); the centre has no
    // share in a first derivative.
    const double expected[] = {0, -8.0 / 12, 1.0 / 12, -1.0 / 12, 8.0 / 12};  // self, -1, -2, +2, +1
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(c[i], expected[i], 1e-12) << i;
}

// The arguments are the array length np, the points to the left nl and right nr, the derivative ld
// and the polynomial order m. Each call breaks one rule: a fifth derivative of a quartic, three
// points for the four coefficients of a cubic, and a window of 2 + 2 + 1 = 5 in an array of 4.
TEST(SavitzkyGolay, RejectsImpossibleArguments) {
    EXPECT_THROW(SavitzkyGolay(5, 2, 2, 5, 4), NumericError);  // ld > m
    EXPECT_THROW(SavitzkyGolay(3, 1, 1, 0, 3), NumericError);  // nl + nr < m
    EXPECT_THROW(SavitzkyGolay(4, 2, 2, 0, 2), NumericError);  // np too small
}

TEST(SavitzkyGolay, AgreesWithScipy) {
    if (!PythonHas("numpy, scipy.signal")) GTEST_SKIP() << "scipy not available under " TROV_PYTHON;
    // The uneven windows {3, 1} and {4, 7} matter most: with nl equal to nr, a mix-up of left and
    // right would show only as a sign in the odd derivatives.
    struct Case { int nl, nr, ld, m; } cases[] = {{60, 60, 1, 4}, {2, 2, 2, 4}, {3, 1, 0, 2}, {4, 7, 1, 3}};
    for (const Case& k : cases) {
        const int np = k.nl + k.nr + 1;
        const std::vector<double> c = SavitzkyGolay(np, k.nl, k.nr, k.ld, k.m);
        // scipy's "dot" coefficients apply to the window from left to right and carry ld!.
        const std::string script = "import numpy as np, scipy.signal as s, math\n"
                                   "c = s.savgol_coeffs(" + std::to_string(np) + "," + std::to_string(k.m) +
                                   ",deriv=" + std::to_string(k.ld) + ",pos=" + std::to_string(k.nl) +
                                   ",use='dot') / math.factorial(" + std::to_string(k.ld) + ")\n"
                                   "print(' '.join(repr(v) for v in c))\n";
        const auto ref = RunPython(script);
        ASSERT_TRUE(ref.has_value());
        ASSERT_EQ(ref->size(), static_cast<std::size_t>(np));
        for (int r = 0; r < np; ++r) {
            // Turns scipy's left-to-right position into a wrap-around index. For nl = 3, nr = 1,
            // np = 5: r = 0 is offset -3 and index 8 % 5 = 3, r = 4 is offset 1 and index 4, and
            // the centre r = 3 gives 5 % 5 = 0, which is why the remainder is needed.
            const int offset = r - k.nl;
            EXPECT_NEAR(c[(np - offset) % np], (*ref)[r], 1e-10) << k.nl << "," << k.nr << " offset " << offset;
        }
    }
}

TEST(RealFFT, ForwardThenInverseGivesHalfTheLength) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> x(64), y;
    for (double& v : x) v = u(gen);
    y = x;
    RealFFT(y.data(), 64, 1);
    RealFFT(y.data(), 64, -1);
    // Neither direction divides by the length, so a round trip scales by n/2, here 32. A caller
    // who wants the input back must multiply by 2/n.
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], 32 * x[i], 1e-12);
    float bad[6] = {};
    // 6 is even but not a power of two, which the transform refuses. The float array also takes
    // this call through the single-precision form.
    EXPECT_THROW(RealFFT(bad, 6, 1), NumericError);
}

TEST(RealFFT, AgreesWithNumpyInBothDirections) {
    if (!PythonHas("numpy")) GTEST_SKIP() << "numpy not available under " TROV_PYTHON;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-5, 5);
    const int n = 32;
    std::vector<double> x(n);
    for (double& v : x) v = u(gen);
    // The forward transform uses exp(+i...), the conjugate of numpy's rfft; the inverse of a
    // packed spectrum S is (n/2) (1/n) sum_k S_k exp(-i...), that is (n/2) irfft(conj(S)).
    const std::string script = "import numpy as np\n"
                               "x = np.array(" + PyList(x.data(), x.size()) + ")\n"
                               "n = len(x)\n"
                               "H = np.conj(np.fft.rfft(x))\n"
                               "packed = np.empty(n); packed[0] = H[0].real; packed[1] = H[n//2].real\n"
                               "packed[2::2] = H[1:n//2].real; packed[3::2] = H[1:n//2].imag\n"
                               "S = np.empty(n//2 + 1, complex); S[0] = x[0]; S[n//2] = x[1]\n"
                               "S[1:n//2] = x[2::2] + 1j * x[3::2]\n"
                               "inv = (n / 2) * np.fft.irfft(np.conj(S), n)\n"
                               "print(' '.join(repr(v) for v in list(packed) + list(inv)))\n";
    const auto ref = RunPython(script);
    ASSERT_TRUE(ref.has_value());
    ASSERT_EQ(ref->size(), 2u * n);
    // RealFFT works in place, so each direction needs its own copy of x. The script prints the
    // forward result first and the inverse after it, hence the index n + i below.
    std::vector<double> forward = x, inverse = x;
    RealFFT(forward.data(), n, 1);
    RealFFT(inverse.data(), n, -1);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(forward[i], (*ref)[i], 1e-10) << i;
        EXPECT_NEAR(inverse[i], (*ref)[n + i], 1e-10) << i;
    }
}

TEST(Sorting, HeapSortSortsAndSurvivesNaN) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-100, 100);
    // Sizes 0 and 1 must pass without touching an element, 2 and 3 are the smallest heaps with one
    // and two children, and 257 gives a deep, uneven one.
    for (std::size_t n : {0u, 1u, 2u, 3u, 10u, 257u}) {
        std::vector<float> a(n);
        for (float& v : a) v = std::round(u(gen));  // ties on purpose
        std::vector<float> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        HeapSort(a.data(), a.size());
        EXPECT_EQ(a, sorted) << n;
    }
    std::vector<float> withNaN = {3, std::numeric_limits<float>::quiet_NaN(), 1, 2};
    HeapSort(withNaN.data(), withNaN.size());  // order with NaN is unspecified, but no fault
    // The sort may leave the NaN at any place, but it must still be a permutation: one NaN went
    // in, so exactly one has to come out.
    EXPECT_EQ(std::count_if(withNaN.begin(), withNaN.end(), [](float v) { return std::isnan(v); }), 1);
}

TEST(Sorting, HeapSortWithAComparatorSortsRecords) {
    struct R { int key; int id; };
    std::vector<R> r = {{5, 0}, {1, 1}, {4, 2}, {1, 3}, {9, 4}};
    // The comparator stands in for "less than", and the sort is ascending in its sense, so
    // "greater" gives descending keys. Two records share key 1; only the keys are compared, since
    // the order of their ids is not part of what is tested.
    HeapSort(r.data(), r.size(), [](const R& a, const R& b) { return a.key > b.key; });  // descending
    for (std::size_t i = 1; i < r.size(); ++i) EXPECT_GE(r[i - 1].key, r[i].key);
}

TEST(Sorting, IndexSortIsStableAndPutsNaNLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[] = {3, nan, 1, 3, -2};
    // The result lists zero-based positions in sorted order and leaves the input alone: -2 is at
    // 4, 1 at 2, the two 3s at 0 and 3 in their first order, and the NaN at 1 comes last.
    EXPECT_EQ(IndexSort(a, 5), (std::vector<std::int32_t>{4, 2, 0, 3, 1}));
    const double d[] = {2.5, 2.5, 0.5};
    EXPECT_EQ(IndexSort(d, 3), (std::vector<std::int32_t>{2, 0, 1}));
}

TEST(Selection, KthSmallest) {
    std::vector<float> a = {5, 1, 4, 1, 9, 2, 6};
    // The rank counts from 1, so ranks 0 and 8 are out of range for seven values. Sorted, they are
    // 1, 1, 2, 4, 5, 6, 9: a repeated value takes up a rank for each copy, which makes the third
    // smallest 2 and not 4.
    EXPECT_EQ(SelectKthSmallest(a.data(), a.size(), 1), 1);
    EXPECT_EQ(SelectKthSmallest(a.data(), a.size(), 3), 2);
    EXPECT_EQ(SelectKthSmallest(a.data(), a.size(), 7), 9);
    std::vector<float> even = {4, 3, 2, 1};
    EXPECT_EQ(SelectKthSmallest(even.data(), even.size(), 2), 2);  // the lower median
    EXPECT_THROW(SelectKthSmallest(a.data(), a.size(), 0), NumericError);
    EXPECT_THROW(SelectKthSmallest(a.data(), a.size(), 8), NumericError);
}

TEST(Convolution, PeriodicWithWrapAroundResponse) {
    const float s[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // r_0 = 1, r_1 = 10, r_-1 = 100: out[j] = s[j] + 10 s[j-1] + 100 s[j+1].
    const double r[] = {1, 10, 100};
    float out[8];
    ConvolvePeriodic(s, 8, r, 3, out);
    for (int j = 0; j < 8; ++j) {
        // Adding 7 instead of subtracting 1 keeps the index from going negative at j = 0. There
        // the sum is 1 + 10 * 8 + 100 * 2 = 281, with both neighbours taken round the ends.
        const float expected = s[j] + 10 * s[(j + 7) % 8] + 100 * s[(j + 1) % 8];
        EXPECT_FLOAT_EQ(out[j], expected) << j;
    }
    // The response needs an odd length, one centre plus as many points on either side; with 2
    // there would be no matching pair.
    EXPECT_THROW(ConvolvePeriodic(s, 8, r, 2, out), NumericError);
    // A response longer than the series wraps round it: over two points r_1 and r_-1 meet s[j+1].
    float two[2];
    ConvolvePeriodic(s, 2, r, 3, two);
    EXPECT_FLOAT_EQ(two[0], 1 + 110 * 2);
    EXPECT_FLOAT_EQ(two[1], 2 + 110 * 1);
}

TEST(Convolution, SavitzkyGolayDerivativeOfAParabola) {
    // sum_k c_k s[j + k] with first-derivative coefficients gives 2 j for s = j^2 away from the wrap.
    const int n = 64;
    std::vector<float> s(n), out(n);
    for (int j = 0; j < n; ++j) s[j] = static_cast<float>(j * j);
    // Nine points with four on either side, order 2, so a parabola is fitted exactly and the slope
    // at j = 10 must be 20. The four points at either end are left out below because their windows
    // take in values from the other end of the series.
    const std::vector<double> c = SavitzkyGolay(9, 4, 4, 1, 2);
    ConvolvePeriodic(s.data(), n, c.data(), 9, out.data());
    for (int j = 4; j < n - 4; ++j) EXPECT_NEAR(out[j], 2.0 * j, 1e-3) << j;
}

TEST(LeastSquares, RecoversAPolynomialAndItsCovariance) {
    Eigen::VectorXd x(6), y(6), sigma(6);
    for (int i = 0; i < 6; ++i) {
        x(i) = i;
        y(i) = 2 - 3 * i + 0.5 * i * i;
        sigma(i) = 1 + 0.1 * i;
    }
    // Three columns: 1, x and x squared, so a(0), a(1) and a(2) are the constant, linear and
    // quadratic coefficients in that order.
    const Eigen::MatrixXd basis = PolynomialBasis(x, 3);
    const LeastSquaresFit fit = FitLeastSquaresSVD(basis, y, sigma, true);
    EXPECT_NEAR(fit.a(0), 2, 1e-10);
    EXPECT_NEAR(fit.a(1), -3, 1e-10);
    EXPECT_NEAR(fit.a(2), 0.5, 1e-10);
    EXPECT_NEAR(fit.chiSquare, 0, 1e-18);
    // Each row is divided by its sigma, and the covariance of the coefficients is the inverse of
    // the normal matrix of those rows. The comparison is relative to the norm of the expected
    // matrix, so it does not depend on the scale of the data.
    const Eigen::MatrixXd weighted = sigma.cwiseInverse().asDiagonal() * basis;
    const Eigen::MatrixXd expected = (weighted.transpose() * weighted).inverse();
    EXPECT_LT((fit.covariance - expected).norm(), 1e-9 * expected.norm());
    EXPECT_THROW(FitLeastSquaresSVD(basis, y.head(5), sigma, false), NumericError);
}

TEST(LeastSquares, AgreesWithNumpyOnNoisyData) {
    if (!PythonHas("numpy")) GTEST_SKIP() << "numpy not available under " TROV_PYTHON;
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0, 0.3);
    const int n = 40;
    Eigen::VectorXd x(n), y(n), sigma(n);
    for (int i = 0; i < n; ++i) {
        x(i) = 5 + 0.5 * i;
        y(i) = 10 + 0.2 * x(i) - 0.01 * x(i) * x(i) + noise(gen);
        sigma(i) = 0.5 + 0.01 * i;
    }
    const LeastSquaresFit fit = FitLeastSquaresSVD(PolynomialBasis(x, 3), y, sigma);
    // Dividing both the basis rows and y by sigma turns the weighted problem into a plain one for
    // lstsq. Chi-square is summed from the residuals because lstsq may return no residuals of its
    // own. Three coefficients and chi-square make the four numbers expected back.
    const std::string script = "import numpy as np\n"
                               "x = np.array(" + PyList(x.data(), n) + ")\n"
                               "y = np.array(" + PyList(y.data(), n) + ")\n"
                               "s = np.array(" + PyList(sigma.data(), n) + ")\n"
                               "A = np.vstack([x**0, x, x**2]).T / s[:, None]\n"
                               "a = np.linalg.lstsq(A, y / s, rcond=None)[0]\n"
                               "chi = np.sum((y / s - A @ a)**2)\n"
                               "print(' '.join(repr(v) for v in list(a) + [chi]))\n";
    const auto ref = RunPython(script);
    ASSERT_TRUE(ref.has_value());
    ASSERT_EQ(ref->size(), 4u);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(fit.a(j), (*ref)[j], 1e-8 * (1 + std::abs((*ref)[j])));
    EXPECT_NEAR(fit.chiSquare, (*ref)[3], 1e-8 * (*ref)[3]);
}

TEST(LeastSquares, DropsSingularDirections) {
    // Two identical basis columns: the fit splits the coefficient between them instead of failing.
    Eigen::MatrixXd basis(4, 2);
    basis << 1, 1, 2, 2, 3, 3, 4, 4;
    Eigen::VectorXd y(4), sigma = Eigen::VectorXd::Ones(4);
    y << 2, 4, 6, 8;
    // Any pair of coefficients with sum 2 fits y exactly. Dropping the zero singular value picks
    // the pair with the smallest norm, which is (1, 1); dividing by that value would give huge or
    // infinite coefficients.
    const LeastSquaresFit fit = FitLeastSquaresSVD(basis, y, sigma);
    EXPECT_NEAR(fit.a(0), 1, 1e-12);
    EXPECT_NEAR(fit.a(1), 1, 1e-12);
    EXPECT_NEAR(fit.chiSquare, 0, 1e-20);
}
