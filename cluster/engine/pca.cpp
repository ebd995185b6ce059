#include "cluster/engine/pca.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "cluster/engine/chunk_team.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/symmetric_eigen.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

constexpr int kDimensions = 6;  // loadings kept per component for the display

// One tile of y: rows i0 .. i0+ib-1 of columns j0 .. j0+jb-1 take the terms k0 .. k1-1 of
// their sums, each element's terms added in the order of k to what the earlier terms left in
// y (or to 0 when first).
void CrossTile(const float* x, std::size_t ldx, float* y, std::size_t ldy, int i0, int ib, int j0, int jb, int k0, int k1,
               bool first) {
    for (int jj = 0; jj < jb; ++jj)
        for (int ii = 0; ii < ib; ++ii) {
            float& out = y[static_cast<std::size_t>(i0 + ii) + static_cast<std::size_t>(j0 + jj) * ldy];
            float acc = first ? 0.0f : out;
            for (int k = k0; k < k1; ++k) {
                const float* column = x + static_cast<std::size_t>(k) * ldx;
                acc = acc + column[i0 + ii] * column[j0 + jj];
            }
            out = acc;
        }
}

using TileKernel = void (*)(const float*, std::size_t, float*, std::size_t, int, int, int, int, bool);

void CrossTileScalar(const float* x, std::size_t ldx, float* y, std::size_t ldy, int i0, int j0, int k0, int k1,
                     bool first) {
    CrossTile(x, ldx, y, ldy, i0, 8, j0, 8, k0, k1, first);
}

#if defined(__x86_64__) && defined(__GNUC__)
// An eight-by-eight tile in registers: a product and an addition per term, as above (the
// AVX2 target brings no fused multiply-add to change the rounding).
__attribute__((target("avx2"))) void CrossTileWide(const float* x, std::size_t ldx, float* y, std::size_t ldy, int i0,
                                                   int j0, int k0, int k1, bool first) {
    __m256 acc[8];
    for (int jj = 0; jj < 8; ++jj)
        acc[jj] = first ? _mm256_setzero_ps()
                        : _mm256_loadu_ps(y + static_cast<std::size_t>(i0) + static_cast<std::size_t>(j0 + jj) * ldy);
    for (int k = k0; k < k1; ++k) {
        const float* column = x + static_cast<std::size_t>(k) * ldx;
        const __m256 xi = _mm256_loadu_ps(column + i0);
        for (int jj = 0; jj < 8; ++jj) acc[jj] = _mm256_add_ps(acc[jj], _mm256_mul_ps(xi, _mm256_set1_ps(column[j0 + jj])));
    }
    for (int jj = 0; jj < 8; ++jj)
        _mm256_storeu_ps(y + static_cast<std::size_t>(i0) + static_cast<std::size_t>(j0 + jj) * ldy, acc[jj]);
}

TileKernel ChooseTileKernel() { return __builtin_cpu_supports("avx2") ? CrossTileWide : CrossTileScalar; }
#else
TileKernel ChooseTileKernel() { return CrossTileScalar; }
#endif

// y(i, j) = sum over k of x(i, k) x(j, k) for the rows i >= j of each column j (every row
// when whole; the rows of a diagonal tile above it come along), each element's products added
// in the order of k. The terms go in chunks of k, so that the columns of x a chunk reads stay
// in the cache while every tile takes them; each chunk's tiles are shared out over a team
// of threads by blocks of eight columns, without changing a value: n^3 / 2 multiply-adds
// for the triangle.
void CrossProducts(const RealMatrix& x, int n, float* y, std::size_t ldy, bool whole) {
    constexpr int kTile = 8, kChunk = 128;
    static const TileKernel wide = ChooseTileKernel();
    const std::size_t ldx = static_cast<std::size_t>(x.ld());
    const float* xd = x.data();
    const double work = static_cast<double>(n) * n * n * (whole ? 1.0 : 0.5);
    ChunkTeam team(ChunkTeam::ThreadsFor(work));
    const int blocks = (n + kTile - 1) / kTile;
    for (int k0 = 0; k0 < n; k0 += kChunk) {
        const int k1 = std::min(n, k0 + kChunk);
        team.Run(blocks, [&](int block) {
            const int j0 = block * kTile;
            const int jb = std::min(kTile, n - j0);
            for (int i0 = whole ? 0 : j0; i0 < n; i0 += kTile) {
                const int ib = std::min(kTile, n - i0);
                if (ib == kTile && jb == kTile)
                    wide(xd, ldx, y, ldy, i0, j0, k0, k1, k0 == 0);
                else
                    CrossTile(xd, ldx, y, ldy, i0, ib, j0, jb, k0, k1, k0 == 0);
            }
        });
    }
}

void FailForNoSpread(EngineState& e, RealMatrix& vectors, RealVector& values, int n) {
    const char* line = " ERROR: Principal components analysis not possible: a column of the matrix has no spread";
    e.Log(line);
    e.ErrorLog(line);
    for (int k = 1; k <= n; ++k) values(k) = 0.0f;
    for (int j = 1; j <= n && j <= vectors.cols(); ++j)
        for (int i = 1; i <= n; ++i) vectors(i, j) = 0.0f;
}

// The component loadings of the transformed analysis for the first six components: with V the sorted
// eigenvectors and only components of positive eigenvalue taking part,
// s(i) = sum_k sqrt(l_k) V(i, k), f(i) = sum_k V(i, k) s(k) / sqrt(l_k) (s indexed by the
// component number there) and loading(r, i) = sqrt(l_i) V(r, i) f(i).
void Loadings(const SymmetricEigen& solver, const std::vector<int>& order, const RealVector& values, int n,
              RealMatrix& vectors, RealVector& vectorE, RealVector& vectorS) {
    const std::size_t ld = static_cast<std::size_t>(n);
    const int kept = std::min(kDimensions, n);
    // Column 0: weights sqrt(l) of every eigenvector; then the unit weights of the kept ones.
    std::vector<double> x(ld * static_cast<std::size_t>(kept + 1), 0.0);
    for (int k = 1; k <= n; ++k)
        if (values(k) > 0.0f)
            x[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])] = std::sqrt(static_cast<double>(values(k)));
    for (int k = 1; k <= kept; ++k)
        x[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)]) + static_cast<std::size_t>(k) * ld] = 1.0;
    solver.Combine(x.data(), kept + 1);
    std::vector<double> f(ld, 0.0);
    for (int k = 1; k <= n; ++k)
        if (values(k) > 0.0f)
            f[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])] =
                x[static_cast<std::size_t>(k - 1)] / std::sqrt(static_cast<double>(values(k)));
    solver.Combine(f.data(), 1);
    for (int i = 1; i <= n; ++i) {
        vectorS(i) = static_cast<float>(x[static_cast<std::size_t>(i - 1)]);
        vectorE(i) = static_cast<float>(f[static_cast<std::size_t>(i - 1)]);
    }
    for (int j = 1; j <= n && j <= vectors.cols(); ++j) {
        const bool loaded = j <= kept && values(j) > 0.0f;
        const double factor = loaded ? std::sqrt(static_cast<double>(values(j))) * f[static_cast<std::size_t>(j - 1)] : 0.0;
        for (int r = 1; r <= n; ++r)
            vectors(r, j) = loaded ? static_cast<float>(factor * x[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(j) * ld]) : 0.0f;
    }
}

}  // namespace

void STANDARDIZE(const RealMatrix& a, RealMatrix& b, int n, int& status) {
    status = 0;
    if (n <= 1) {
        status = 1;
        return;
    }
    for (int j = 1; j <= n; ++j) {
        float sum = 0.0f;
        for (int i = 1; i <= n; ++i) sum += a(i, j);
        const float mean = sum / static_cast<float>(n);
        float squares = 0.0f;
        for (int i = 1; i <= n; ++i) {
            const float d = a(i, j) - mean;
            squares += d * d;
        }
        const float sd = std::sqrt(squares / static_cast<float>(n - 1));
        if (!(sd > 0.0f)) {
            status = 1;
            return;
        }
        for (int i = 1; i <= n; ++i) b(i, j) = (a(j, i) - mean) / sd;
    }
}

bool TransformedProducts(const RealMatrix& matrix, RealMatrix& scratch, int n, float* a) {
    int standardized = 0;
    STANDARDIZE(matrix, scratch, n, standardized);
    if (standardized != 0) return false;
    CrossProducts(scratch, n, a, static_cast<std::size_t>(n), false);
    return true;
}

void MXMXT(const RealMatrix& x, RealMatrix& y, int n) {
    if (n <= 0) return;
    CrossProducts(x, n, y.data(), static_cast<std::size_t>(y.ld()), true);
}

void PCA(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, RealMatrix& vectors, RealVector& values,
         RealVector& vectorE, RealVector& vectorS, IntVector& numbers, int n, int& estimate, int part, int reduced,
         int& status) {
    status = 0;
    if (n <= 1) {
        status = 1;
        return;
    }
    e.LogBlank();
    e.Log(trov::FixedLine().X(15).A("Eigenvalue analysis for").I(n, FIELD_SIZE(n)).A(" patterns").str());
    UNDERLINE(e, e.LogUnit, 15, FIELD_SIZE(n) + 32, 0);
    e.KeepFlags[static_cast<std::size_t>(e.LogUnit)] = 1;
    e.LogBlank();
    e.Log(part == 1 ? " Analysis will use the non-transformed correlation matrix."
                    : " Analysis will use the transformed correlation matrix.");
    if (e.NonCrystallineCount > 0 && !e.QualityControl) {
        e.LogBlank();
        e.Log(reduced == 0 ? " Analysis will include amorphous samples." : " Analysis will not include amorphous samples.");
    }

    // The transformed analysis works on the cross-product of the column-standardised matrix;
    // the eigen solution reads the lower triangle of what it is given. A solution made ahead
    // from an equal matrix is taken as it is.
    const PreparedEigen::Solution found =
        e.Prepared.Take(part == 2 ? PreparedEigen::Kind::Transformed : PreparedEigen::Kind::Plain, matrix, n);
    SymmetricEigen own;
    SymmetricEigen& solver = found.solver ? *found.solver : own;
    if (found.solver) {
        status = found.status;
    } else {
        float* a = solver.Matrix(n);
        if (part == 2) {
            if (!TransformedProducts(matrix, scratch, n, a)) {
                FailForNoSpread(e, vectors, values, n);
                status = 1;
                return;
            }
        } else {
            const std::size_t ld = static_cast<std::size_t>(n);
            for (int k = 1; k <= n; ++k)
                for (int i = k; i <= n; ++i) a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * ld] = matrix(i, k);
        }
        // The untransformed analysis uses the eigenvalues alone.
        status = solver.Solve(part == 2);
    }
    const std::vector<int> order = solver.DescendingOrder(numbers.size() >= n ? numbers.data() : nullptr);
    for (int k = 1; k <= n; ++k) values(k) = solver.Values()[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])];

    const float factor = 1.0f / static_cast<float>(n - 1);
    for (int k = 1; k <= n; ++k) {
        values(k) *= factor;
        if (values(k) < 0.0f) values(k) = 0.0f;
    }
    float total = 0.0f;
    for (int k = 1; k <= n; ++k) total += values(k);
    // A cumulative share above 1 can only come from rounding: what follows is no variance.
    float sum = 0.0f;
    for (int k = 1; k < n && total > 0.0f; ++k) {
        sum += values(k);
        if (sum / total > 1.0f) {
            for (int j = k + 1; j <= n; ++j) values(j) = 0.0f;
            break;
        }
    }
    estimate = CumulativeShareEstimate(values, n, total, part == 1 ? 0.9f : 0.95f);
    LogClusterEstimate(e, estimate);
    LogEigenvalueTable(e, values, n, estimate, total);
    if (part == 1) return;

    Loadings(solver, order, values, n, vectors, vectorE, vectorS);
    if (e.FullAnalysis > 0)
        SCREE_PLOT(e, values, n, estimate);
    else
        e.KeepFlags[kScreeUnit] = 0;
}

void SCREE_PLOT(EngineState& e, const RealVector& values, int n, int estimate) {
    e.Units.Write(kScreeUnit, "TITLE Scree plot");
    const int rows = std::min(estimate + 10, n);
    for (int k = 1; k <= rows; ++k)
        e.Units.Write(kScreeUnit, trov::FixedLine(NumberLabel('X', k)).I(3, 5).I(k <= estimate ? 4 : 7, 5).F(values(k), 12, 5).str());
    e.Units.EndFile(kScreeUnit);
    e.Units.Rewind(kScreeUnit);
    e.KeepFlags[kScreeUnit] = 1;
}

void RESTORE_DISTANCE(RealMatrix& matrix, const RealMatrix& copy, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) matrix(i, j) = 1.0f - std::fabs(copy(i, j));
}

void GENERATE_PCA_COORDS(EngineState&, RealMatrix& matrix, RealMatrix& vectors, RealMatrix& coords, int n) {
    const int dims = std::min(kDimensions, coords.cols());
    if (n <= 1) return;
    if (n == 2) {
        // Two patterns lie on the first axis, half their distance either side of the centre.
        for (int j = 1; j <= dims; ++j) coords(1, j) = coords(2, j) = 0.0f;
        coords(1, 1) = matrix(1, 2) / 2.0f;
        coords(2, 1) = -matrix(1, 2) / 2.0f;
        return;
    }
    float largest = -1.0e9f;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(vectors(i, j)));
    for (int j = 1; j <= dims; ++j)
        for (int i = 1; i <= n; ++i) {
            // Columns beyond the patterns have no component; a display without spread stays at 0.
            if (j > n || j > vectors.cols() || !(largest > 0.0f)) {
                coords(i, j) = 0.0f;
                continue;
            }
            vectors(i, j) = vectors(i, j) / largest;
            coords(i, j) = vectors(i, j);
        }
}

void OUT_PCA_COORDS(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers, int reduced) {
    const int r = reduced == 0 ? 0 : 1;
    const auto& fit = e.FitStatistics;
    WriteCoordinatesFile(e, coords, n, unit, numbers, reduced, 0.5f * (fit[9 + r] + fit[11 + r]));
}

}  // namespace trovclus
