#include "cluster/engine/symmetric_eigen.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "cluster/engine/numerics.h"
#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

using Matrix = std::vector<double>;  // column-major n x n

Matrix RandomSymmetric(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix a(static_cast<std::size_t>(n * n));
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) a[i + j * n] = a[j + i * n] = u(gen);
    return a;
}

void Load(SymmetricEigen& solver, const Matrix& a, int n) {
    float* w = solver.Matrix(n);
    for (int k = 0; k < n; ++k)
        for (int i = k; i < n; ++i) w[i + k * n] = static_cast<float>(a[i + k * n]);
}

// Sorted eigenvalues and eigenvectors of the published single-precision steps.
struct Published {
    std::vector<float> values, vectors;
    std::vector<std::int32_t> companion;
};

Published Reference(const Matrix& a, int n) {
    Published p;
    p.vectors.assign(a.begin(), a.end());
    p.values.resize(n);
    std::vector<float> e(n);
    int status = 0;
    TRED2(p.vectors.data(), n, n, p.values.data(), e.data());
    TQLI(p.values.data(), e.data(), n, n, p.vectors.data(), status);
    EXPECT_EQ(status, 0);
    p.companion.resize(n);
    std::iota(p.companion.begin(), p.companion.end(), 101);
    EIGSRT(p.values.data(), p.vectors.data(), p.companion.data(), n, n);
    return p;
}

// Eigenvectors in descending order of their eigenvalues.
Matrix SortedVectors(const SymmetricEigen& solver, const std::vector<int>& order) {
    const int n = solver.size();
    Matrix x(static_cast<std::size_t>(n * n), 0.0);
    for (int k = 0; k < n; ++k) x[order[k] + k * n] = 1.0;
    solver.Combine(x.data(), n);
    return x;
}

TEST(SymmetricEigen, GivesThePublishedValuesAndVectorsInOrderAndSign) {
    for (int n : {1, 2, 3, 7, 40, 120}) {
        const Matrix a = RandomSymmetric(n, 7u + static_cast<unsigned>(n));
        const Published ref = Reference(a, n);
        SymmetricEigen solver;
        Load(solver, a, n);
        ASSERT_EQ(solver.Solve(true), 0);
        std::vector<std::int32_t> companion(n);
        std::iota(companion.begin(), companion.end(), 101);
        const std::vector<int> order = solver.DescendingOrder(companion.data());
        EXPECT_EQ(companion, ref.companion) << n;
        const Matrix v = SortedVectors(solver, order);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(solver.Values()[order[k]], ref.values[k]) << n << " value " << k;
            for (int i = 0; i < n; ++i) EXPECT_NEAR(v[i + k * n], ref.vectors[i + k * n], 2e-5) << n << " vector " << k;
        }
    }
}

// Larger matrices, whose columns go through the wide registers with tails of every length,
// and rows that need no reflection (all zero left of the subdiagonal) amid others: the
// published values exactly, the vectors to rounding.
TEST(SymmetricEigen, LargeMatricesAndRowsWithoutReflectionAsPublished) {
    for (int n : {131, 260}) {
        for (bool zeroRows : {false, true}) {
            Matrix a = RandomSymmetric(n, 5u + static_cast<unsigned>(n));
            if (zeroRows)
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        if (i != j && (i % 9 == 4 || j % 9 == 4)) a[i + j * n] = 0.0;
            const Published ref = Reference(a, n);
            SymmetricEigen solver;
            Load(solver, a, n);
            ASSERT_EQ(solver.Solve(true), 0);
            const std::vector<int> order = solver.DescendingOrder();
            const Matrix v = SortedVectors(solver, order);
            for (int k = 0; k < n; ++k) {
                ASSERT_EQ(solver.Values()[order[k]], ref.values[k]) << n << " value " << k;
                for (int i = 0; i < n; i += 7) ASSERT_NEAR(v[i + k * n], ref.vectors[i + k * n], 5e-5) << n << " vector " << k;
            }
        }
    }
}

// Matrices large enough for the reduction to share its steps over a team: the same values
// and vectors, bit for bit, with one thread and with several (the team held even where the
// machine is too busy for it to pay), and the published values.
TEST(SymmetricEigen, ATeamComputesWhatOneThreadDoes) {
    const int n = 700;
    for (bool zeroRows : {false, true}) {
        Matrix a = RandomSymmetric(n, 17);
        if (zeroRows)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (i != j && (i % 97 == 50 || j % 97 == 50)) a[i + j * n] = 0.0;
        auto solve = [&](int threads, std::vector<float>& values, std::vector<double>& vectors) {
            SymmetricEigen solver;
            solver.SetThreads(threads);
            solver.HoldTeam();
            Load(solver, a, n);
            ASSERT_EQ(solver.Solve(true), 0);
            values = solver.Values();
            // A few eigenvectors and one weighted sum of them all.
            constexpr int kCount = 4;
            vectors.assign(static_cast<std::size_t>(n * kCount), 0.0);
            for (int k = 0; k < 3; ++k) vectors[static_cast<std::size_t>(k * 200 + k * n)] = 1.0;
            for (int i = 0; i < n; ++i) vectors[static_cast<std::size_t>(i + 3 * n)] = 1.0 / (1.0 + i);
            solver.Combine(vectors.data(), kCount);
        };
        std::vector<float> oneValues, teamValues;
        std::vector<double> oneVectors, teamVectors;
        solve(1, oneValues, oneVectors);
        solve(4, teamValues, teamVectors);
        EXPECT_EQ(teamValues, oneValues) << zeroRows;
        EXPECT_EQ(teamVectors, oneVectors) << zeroRows;
        std::vector<float> sorted = oneValues;
        std::sort(sorted.begin(), sorted.end(), std::greater<float>());
        const Published ref = Reference(a, n);
        EXPECT_EQ(sorted, ref.values) << zeroRows;
    }
}

TEST(SymmetricEigen, VectorsSatisfyTheEigenEquation) {
    const int n = 60;
    const Matrix a = RandomSymmetric(n, 3);
    SymmetricEigen solver;
    Load(solver, a, n);
    ASSERT_EQ(solver.Solve(true), 0);
    const std::vector<int> order = solver.DescendingOrder();
    const Matrix v = SortedVectors(solver, order);
    for (int k = 0; k < n; ++k) {
        const double lambda = solver.Values()[order[k]];
        if (k > 0) {
            EXPECT_GE(solver.Values()[order[k - 1]], lambda);
        }
        for (int i = 0; i < n; ++i) {
            double av = 0.0;  // with the matrix as the solver saw it, in single precision
            for (int j = 0; j < n; ++j) av += static_cast<float>(a[i + j * n]) * v[j + k * n];
            EXPECT_NEAR(av, lambda * v[i + k * n], 1e-5);
        }
        for (int m = 0; m <= k; ++m) {
            double dot = 0.0;
            for (int i = 0; i < n; ++i) dot += v[i + k * n] * v[i + m * n];
            EXPECT_NEAR(dot, m == k ? 1.0 : 0.0, 1e-5);
        }
    }
}

// A matrix whose QL steps make more rotations than one block of their record holds (over
// a million), solved twice by one solver: the largest, a middle and the smallest
// eigenvector of each solve satisfy the eigen equation and have unit length.
TEST(SymmetricEigen, VectorsFromARecordOfSeveralBlocksAndASecondSolve) {
    const int n = 1400;
    SymmetricEigen solver;
    for (unsigned seed : {21u, 22u}) {
        const Matrix a = RandomSymmetric(n, seed);
        Load(solver, a, n);
        ASSERT_EQ(solver.Solve(true), 0);
        const std::vector<int> order = solver.DescendingOrder();
        for (int k : {0, n / 2, n - 1}) {
            std::vector<double> v(static_cast<std::size_t>(n), 0.0);
            v[static_cast<std::size_t>(order[k])] = 1.0;
            solver.Combine(v.data(), 1);
            const double lambda = solver.Values()[order[k]];
            double norm = 0.0, worst = 0.0;
            for (int i = 0; i < n; ++i) {
                double av = 0.0;
                for (int j = 0; j < n; ++j) av += static_cast<float>(a[i + j * n]) * v[j];
                worst = std::max(worst, std::fabs(av - lambda * v[i]));
                norm += v[i] * v[i];
            }
            EXPECT_LT(worst, 1e-3) << seed << " vector " << k;
            EXPECT_NEAR(norm, 1.0, 1e-4) << seed << " vector " << k;
        }
    }
}

TEST(SymmetricEigen, RowsWithOnlyTheirSubdiagonalAreReflectedAsPublished) {
    // A tridiagonal matrix: every row's reflection has a single nonzero element, which the
    // published reduction still turns over (changing its sign).
    const int n = 6;
    Matrix a(n * n, 0.0);
    for (int i = 0; i < n; ++i) a[i + i * n] = 1.0 + i;
    for (int i = 1; i < n; ++i) a[i + (i - 1) * n] = a[(i - 1) + i * n] = 0.5 + 0.1 * i;
    const Published ref = Reference(a, n);
    SymmetricEigen solver;
    Load(solver, a, n);
    ASSERT_EQ(solver.Solve(true), 0);
    const std::vector<int> order = solver.DescendingOrder();
    const Matrix v = SortedVectors(solver, order);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) EXPECT_NEAR(v[i + k * n], ref.vectors[i + k * n], 1e-5);
}

TEST(SymmetricEigen, EqualValuesComeOutAsEigsrtOrdersThem) {
    // Diagonal (1, 5, 5): the later of two equal values moves forward.
    const int n = 3;
    Matrix a(n * n, 0.0);
    a[0] = 1.0;
    a[4] = 5.0;
    a[8] = 5.0;
    SymmetricEigen solver;
    Load(solver, a, n);
    ASSERT_EQ(solver.Solve(true), 0);
    std::vector<std::int32_t> companion{1, 2, 3};
    EXPECT_EQ(solver.DescendingOrder(companion.data()), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(companion, (std::vector<std::int32_t>{3, 2, 1}));
    const Matrix v = SortedVectors(solver, {2, 1, 0});
    EXPECT_EQ(v, (Matrix{0, 0, 1, 0, 1, 0, 1, 0, 0}));
}

TEST(SymmetricEigen, ValuesAloneAndTheStepLimit) {
    const int n = 30;
    const Matrix a = RandomSymmetric(n, 11);
    SymmetricEigen full, values;
    Load(full, a, n);
    Load(values, a, n);
    ASSERT_EQ(full.Solve(true), 0);
    ASSERT_EQ(values.Solve(false), 0);
    EXPECT_EQ(full.Values(), values.Values());

    SymmetricEigen limited;
    Load(limited, a, n);
    EXPECT_EQ(limited.Solve(false, 0), 1);
    SymmetricEigen nan;
    Matrix bad = a;
    bad[1] = bad[n] = std::nan("");
    Load(nan, bad, n);
    EXPECT_EQ(nan.Solve(true), 1);
}

// Rows that repeat leave most eigenvalues at the rounding level of the reduction, where the
// published single-precision iterations could wander for good or not as the last bits of the
// reduction fell (these matrices did not converge in 1000 steps here, in this order or another).
// Each is solved, in every order of its rows, which sums every element in another order: the
// values those of Eigen's double-precision solver to the rounding of the reduction, the
// leading vectors satisfying the eigen equation.
TEST(SymmetricEigen, MatricesOfRepeatedRowsAreSolvedInEveryOrderOfTheirRows) {
    struct Case {
        int n, distinct;
    };
    for (const Case c : {Case{50, 3}, Case{50, 5}, Case{100, 2}, Case{100, 8}, Case{100, 14}, Case{200, 3},
                         Case{200, 14}, Case{200, 40}}) {
        const int n = c.n;
        const auto rows = testing::RepeatedRowSimilarities(n, c.distinct);
        for (unsigned shuffle = 0; shuffle < 3; ++shuffle) {
            SCOPED_TRACE(std::to_string(n) + " rows of " + std::to_string(c.distinct) + ", order " +
                         std::to_string(shuffle));
            std::vector<int> at(static_cast<std::size_t>(n));
            std::iota(at.begin(), at.end(), 0);
            if (shuffle > 0) std::shuffle(at.begin(), at.end(), std::mt19937(shuffle));
            Matrix a(static_cast<std::size_t>(n * n));
            Eigen::MatrixXd exact(n, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    a[i + j * n] = rows[at[i]][at[j]];
                    exact(i, j) = static_cast<float>(a[i + j * n]);
                }
            SymmetricEigen solver;
            Load(solver, a, n);
            ASSERT_EQ(solver.Solve(true), 0);
            const std::vector<int> order = solver.DescendingOrder();
            const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> oracle(exact, Eigen::EigenvaluesOnly);
            const double norm = oracle.eigenvalues().cwiseAbs().maxCoeff();
            for (int k = 0; k < n; ++k)
                ASSERT_NEAR(solver.Values()[order[k]], oracle.eigenvalues()(n - 1 - k), 2e-6 * n * norm) << "value " << k;
            const Matrix v = SortedVectors(solver, order);
            for (int k = 0; k < std::min(3, c.distinct); ++k) {
                const Eigen::Map<const Eigen::VectorXd> x(v.data() + k * n, n);
                const double lambda = solver.Values()[order[k]];
                EXPECT_NEAR(x.norm(), 1.0, 1e-4) << "vector " << k;
                EXPECT_LT((exact * x - lambda * x).norm(), 1e-5 * n * norm) << "vector " << k;
            }
        }
    }
}

}  // namespace
}  // namespace trovclus
