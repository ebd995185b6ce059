#include "cluster/engine/symmetric_eigen.h"

#include <Eigen/Core>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "cluster/engine/chunk_team.h"
#include "cluster/engine/numerics.h"

namespace trovclus {

namespace {

// Vectors are turned in chunks of this many, so that a chunk stays in the cache while every
// rotation and reflection passes over it.
constexpr int kChunk = 16;

// Rows of the reduction's update per share of a team, and the smallest block that is shared:
// below it a step takes less than the team's hand-over.
constexpr int kRowChunk = 128;
constexpr int kTeamRows = 384;

// sqrt(a^2 + b^2) as PYTHAG computes it, in either precision.
inline float Hypotenuse(float a, float b) { return PYTHAG(a, b); }
inline double Hypotenuse(double a, double b) {
    const double p = std::fabs(a), q = std::fabs(b);
    if (p > q) return p * std::sqrt(1.0 + (q / p) * (q / p));
    return q == 0.0 ? 0.0 : q * std::sqrt(1.0 + (p / q) * (p / q));
}

// Rows that repeat exactly stay exactly alike through the reduction, so what is left of them
// shrinks step by step into values below the smallest normal float, on which every operation
// costs a hundred times as much: a reduction of 2000 rows of 40 distinct ones took 40 s in
// place of 2. Such values are flushed to zero while this lives (on this thread); they lie
// some thirty orders below anything a module reads, and where none arise nothing changes.
class FlushSubnormals {
public:
#if defined(__x86_64__) && defined(__GNUC__)
    FlushSubnormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kSubnormalsAreZero); }
    ~FlushSubnormals() { _mm_setcsr(saved_); }

private:
    static constexpr unsigned kFlushToZero = 0x8000, kSubnormalsAreZero = 0x0040;
    unsigned saved_;
#endif
};

// Whether a team's steps beat one thread's: every kEvery-th step is a probe run alone, and
// after each window of kEvery steps the team's time per element is compared with the last
// probe's. The choice changes only who computes, never a value.
class TeamPace {
public:
    bool Probe() { return step_ % kEvery == 0; }
    // False when the team should be let go.
    bool Record(bool alone, double seconds, double elements) {
        ++step_;
        if (alone) {
            alonePace_ = seconds / elements;
            return true;
        }
        teamSeconds_ += seconds;
        teamElements_ += elements;
        if (step_ % kEvery != 0) return true;
        const bool faster = teamSeconds_ < kGain * alonePace_ * teamElements_;
        teamSeconds_ = teamElements_ = 0.0;
        return faster;
    }

private:
    static constexpr int kEvery = 8;
    static constexpr double kGain = 0.8;
    int step_ = 0;
    double alonePace_ = 0.0, teamSeconds_ = 0.0, teamElements_ = 0.0;
};

// The two column operations of the reduction, element by element as the published steps do
// them: a := a - (u pk + p uk) over rows, then sum := sum + a vk over the first sumRows rows.
// The same single-precision operations in the same order for every element (no fused
// multiply-add), so the width of the registers changes no value; where the processor has
// them, eight lanes instead of four. The wide version is built for AVX2 alone: a target that
// brings fused multiply-adds (AVX-512 does) would let the compiler contract the operations
// and change the last bits.
using ColumnKernel = void (*)(float* a, const float* u, const float* p, float pk, float uk, int rows, float* sum,
                              float vk, int sumRows, bool update);

void ColumnStep(float* a, const float* u, const float* p, float pk, float uk, int rows, float* sum, float vk,
                int sumRows, bool update) {
    if (update) {
        Eigen::Map<Eigen::VectorXf> column(a, rows);
        column -= (Eigen::Map<const Eigen::VectorXf>(u, rows) * pk + Eigen::Map<const Eigen::VectorXf>(p, rows) * uk);
    }
    if (sum) Eigen::Map<Eigen::VectorXf>(sum, sumRows) += Eigen::Map<const Eigen::VectorXf>(a, sumRows) * vk;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void ColumnStepWide(float* a, const float* u, const float* p, float pk, float uk,
                                                      int rows, float* sum, float vk, int sumRows, bool update) {
    const __m256 PK = _mm256_set1_ps(pk), UK = _mm256_set1_ps(uk), VK = _mm256_set1_ps(vk);
    int r = 0;
    if (update && sum) {
        for (; r + 8 <= sumRows; r += 8) {
            __m256 x = _mm256_loadu_ps(a + r);
            const __m256 t = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(u + r), PK), _mm256_mul_ps(_mm256_loadu_ps(p + r), UK));
            x = _mm256_sub_ps(x, t);
            _mm256_storeu_ps(a + r, x);
            _mm256_storeu_ps(sum + r, _mm256_add_ps(_mm256_loadu_ps(sum + r), _mm256_mul_ps(x, VK)));
        }
    }
    if (update) {
        for (int q = r; q + 8 <= rows; q += 8) {
            const __m256 t = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(u + q), PK), _mm256_mul_ps(_mm256_loadu_ps(p + q), UK));
            _mm256_storeu_ps(a + q, _mm256_sub_ps(_mm256_loadu_ps(a + q), t));
        }
        for (int q = r + (rows - r) / 8 * 8; q < rows; ++q) a[q] = a[q] - (u[q] * pk + p[q] * uk);
    }
    if (sum) {
        int q = r;
        for (; q + 8 <= sumRows; q += 8)
            _mm256_storeu_ps(sum + q, _mm256_add_ps(_mm256_loadu_ps(sum + q), _mm256_mul_ps(_mm256_loadu_ps(a + q), VK)));
        for (; q < sumRows; ++q) sum[q] = sum[q] + a[q] * vk;
    }
}

ColumnKernel ChooseColumnKernel() { return __builtin_cpu_supports("avx2") ? ColumnStepWide : ColumnStep; }
#else
ColumnKernel ChooseColumnKernel() { return ColumnStep; }
#endif

// One step on the lower triangle of the leading m x m block (column-major, leading dimension
// ld): a(r, k) := a(r, k) - (u(r) q(k) + q(r) u(k)) for r >= k when update is set, then, when v
// is given, product(r) := sum over k of a(r, k) v(k) with the matrix taken as symmetric. Each
// element's sum runs over k in order, as down a whole column: the terms k < r come from row r
// (column by column, as the columns are passed), the terms k >= r from column r itself. So the
// values are those of the whole-matrix pass while half the matrix is read and written.
// Columns go in panels of eight; below a panel's triangular head the rows go eight at a time.
using PanelKernel = void (*)(float* a, std::size_t ld, int m, int c0, int rowsFrom, const float* u, const float* q,
                             const float* v, float* product, bool update);

// Rows rowsFrom .. m-1 of the panel c0 .. c0+w-1 below its head, one element at a time.
void PanelRows(float* a, std::size_t ld, int m, int c0, int w, int rowsFrom, const float* u, const float* q,
               const float* v, float* product, bool update) {
    for (int r = rowsFrom; r < m; ++r)
        for (int j = 0; j < w; ++j) {
            float& x = a[static_cast<std::size_t>(r) + static_cast<std::size_t>(c0 + j) * ld];
            if (update) x = x - (u[r] * q[c0 + j] + q[r] * u[c0 + j]);
            if (v) {
                product[r] = product[r] + x * v[c0 + j];
                product[c0 + j] = product[c0 + j] + x * v[r];
            }
        }
}

int PanelRowsScalar(float*, std::size_t, int, int, int rowsFrom, const float*, const float*, const float*, float*,
                    bool) {
    return rowsFrom;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Rows in groups of eight for a full panel: the update and the row sums with the rows across
// the lanes, then the eight-by-eight block turned over so that the column sums take the rows
// in order with the columns across the lanes. Returns the first row left to PanelRows.
__attribute__((target("avx2"))) int PanelRowsWide(float* a, std::size_t ld, int m, int c0, int rowsFrom,
                                                  const float* u, const float* q, const float* v, float* product,
                                                  bool update) {
    int r = rowsFrom;
    __m256 chains = v ? _mm256_loadu_ps(product + c0) : _mm256_setzero_ps();
    for (; r + 8 <= m; r += 8) {
        __m256 x[8];
        const __m256 U = update ? _mm256_loadu_ps(u + r) : _mm256_setzero_ps();
        const __m256 Q = update ? _mm256_loadu_ps(q + r) : _mm256_setzero_ps();
        for (int j = 0; j < 8; ++j) {
            float* column = a + static_cast<std::size_t>(r) + static_cast<std::size_t>(c0 + j) * ld;
            x[j] = _mm256_loadu_ps(column);
            if (update) {
                const __m256 t = _mm256_add_ps(_mm256_mul_ps(U, _mm256_set1_ps(q[c0 + j])),
                                               _mm256_mul_ps(Q, _mm256_set1_ps(u[c0 + j])));
                x[j] = _mm256_sub_ps(x[j], t);
                _mm256_storeu_ps(column, x[j]);
            }
        }
        if (!v) continue;
        __m256 rows = _mm256_loadu_ps(product + r);
        for (int j = 0; j < 8; ++j) rows = _mm256_add_ps(rows, _mm256_mul_ps(x[j], _mm256_set1_ps(v[c0 + j])));
        _mm256_storeu_ps(product + r, rows);
        // Turn the block over: t[s] holds row r + s of the eight columns.
        const __m256 a0 = _mm256_unpacklo_ps(x[0], x[1]), a1 = _mm256_unpackhi_ps(x[0], x[1]);
        const __m256 a2 = _mm256_unpacklo_ps(x[2], x[3]), a3 = _mm256_unpackhi_ps(x[2], x[3]);
        const __m256 a4 = _mm256_unpacklo_ps(x[4], x[5]), a5 = _mm256_unpackhi_ps(x[4], x[5]);
        const __m256 a6 = _mm256_unpacklo_ps(x[6], x[7]), a7 = _mm256_unpackhi_ps(x[6], x[7]);
        const __m256 b0 = _mm256_shuffle_ps(a0, a2, 0x44), b1 = _mm256_shuffle_ps(a0, a2, 0xEE);
        const __m256 b2 = _mm256_shuffle_ps(a1, a3, 0x44), b3 = _mm256_shuffle_ps(a1, a3, 0xEE);
        const __m256 b4 = _mm256_shuffle_ps(a4, a6, 0x44), b5 = _mm256_shuffle_ps(a4, a6, 0xEE);
        const __m256 b6 = _mm256_shuffle_ps(a5, a7, 0x44), b7 = _mm256_shuffle_ps(a5, a7, 0xEE);
        const __m256 t[8] = {_mm256_permute2f128_ps(b0, b4, 0x20), _mm256_permute2f128_ps(b1, b5, 0x20),
                             _mm256_permute2f128_ps(b2, b6, 0x20), _mm256_permute2f128_ps(b3, b7, 0x20),
                             _mm256_permute2f128_ps(b0, b4, 0x31), _mm256_permute2f128_ps(b1, b5, 0x31),
                             _mm256_permute2f128_ps(b2, b6, 0x31), _mm256_permute2f128_ps(b3, b7, 0x31)};
        for (int s = 0; s < 8; ++s) chains = _mm256_add_ps(chains, _mm256_mul_ps(t[s], _mm256_set1_ps(v[r + s])));
    }
    if (v) _mm256_storeu_ps(product + c0, chains);
    return r;
}

using PanelBody = int (*)(float*, std::size_t, int, int, int, const float*, const float*, const float*, float*, bool);
PanelBody ChoosePanelBody() { return __builtin_cpu_supports("avx2") ? PanelRowsWide : PanelRowsScalar; }
#else
using PanelBody = int (*)(float*, std::size_t, int, int, int, const float*, const float*, const float*, float*, bool);
PanelBody ChoosePanelBody() { return PanelRowsScalar; }
#endif

void LowerPass(float* a, std::size_t ld, int m, const float* u, const float* q, const float* v, float* product,
               bool update) {
    static const PanelBody body = ChoosePanelBody();
    constexpr int kPanel = 8;
    if (v) std::fill(product, product + m, 0.0f);
    for (int c0 = 0; c0 < m; c0 += kPanel) {
        const int w = std::min(kPanel, m - c0);
        auto at = [&](int r, int c) -> float& { return a[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld]; };
        // The head: the triangle of rows c0 .. c0+w-1. Row c0+t takes its terms from the
        // panel's earlier columns, then its own column starts at the diagonal.
        if (update)
            for (int j = 0; j < w; ++j)
                for (int r = c0 + j; r < c0 + w; ++r) at(r, c0 + j) = at(r, c0 + j) - (u[r] * q[c0 + j] + q[r] * u[c0 + j]);
        if (v)
            for (int t = 0; t < w; ++t) {
                const int r = c0 + t;
                for (int s = 0; s < t; ++s) product[r] = product[r] + at(r, c0 + s) * v[c0 + s];
                for (int below = r; below < c0 + w; ++below) product[r] = product[r] + at(below, r) * v[below];
            }
        const int rest = w == kPanel ? body(a, ld, m, c0, c0 + w, u, q, v, product, update) : c0 + w;
        PanelRows(a, ld, m, c0, w, rest, u, q, v, product, update);
    }
}

}  // namespace

// Three reductions side by side already stream three matrices through the memory; on a
// shared machine a team each was seen to slow the others down more than it gained.
int SideBySideThreads() { return 1; }

float* SymmetricEigen::Matrix(int n) {
    n_ = n > 0 ? n : 0;
    a_.assign(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), 0.0f);
    vectors_ = false;
    return a_.data();
}

void SymmetricEigen::Reduce() {
    // Householder reduction from the last row up, as TRED2. Each element's sums run over the
    // same terms in the same order as there, so every value is the same to the last bit. The
    // rank-2 update of one step and the product of the next step's vector with the updated
    // block share one pass over the block. Alone, a step passes over the lower triangle only
    // (LowerPass); a team shares out rows of the whole matrix (the upper triangle mirroring
    // the lower), since the sums of a column cannot be split. The accumulation of the
    // transformation is left out: Combine applies the reflections to the vectors asked for.
    const int n = n_;
    const std::size_t ld = static_cast<std::size_t>(n);
    Eigen::Map<Eigen::MatrixXf> A(a_.data(), n, n);
    Eigen::VectorXf u(n), next(n), p(n), product(n);

    // The update of a large block is shared out by rows over a team of threads.
    std::unique_ptr<ChunkTeam> team;
    const int threads = threads_ > 0 ? std::min(threads_, ChunkTeam::Limit()) : ChunkTeam::Limit();
    if (n >= kTeamRows && threads > 1) team = std::make_unique<ChunkTeam>(threads);
    if (team)
        for (int k = 0; k < n; ++k)
            for (int i = k + 1; i < n; ++i) A(k, i) = A(i, k);

    // The reflection of row i, taken from row i - 1 of the current matrix (left of the
    // diagonal): its vector v, H and e(i); false when the row needs none.
    auto prepare = [&](int i, Eigen::VectorXf& v, float& h) {
        const int l = i - 1;
        h = 0.0f;
        float scale = 0.0f;
        if (l > 1)
            for (int k = 0; k < l; ++k) scale += std::fabs(A(i - 1, k));
        if (scale == 0.0f) {
            e_[static_cast<std::size_t>(i - 1)] = A(i - 1, l - 1);
            return false;
        }
        for (int k = 0; k < l; ++k) {
            v(k) = A(i - 1, k) / scale;
            h += v(k) * v(k);
        }
        const float f = v(l - 1);
        const float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        e_[static_cast<std::size_t>(i - 1)] = scale * g;
        h -= f * g;
        v(l - 1) = f - g;
        return true;
    };
    // p = A v over the leading l x l block, each element summed over k = 1 .. l in turn.
    static const ColumnKernel step = ChooseColumnKernel();
    auto multiply = [&](const Eigen::VectorXf& v, int l) { LowerPass(a_.data(), ld, l, nullptr, nullptr, v.data(), p.data(), false); };

    TeamPace pace;

    float h = 0.0f;
    bool reflect = n >= 2 && prepare(n, u, h);
    if (reflect) multiply(u, n - 1);
    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        h_[static_cast<std::size_t>(i - 1)] = reflect ? h : 0.0f;
        float nextH = 0.0f;
        bool nextReflect = false;
        if (!reflect) {
            if (i - 1 >= 2) {
                nextReflect = prepare(i - 1, next, nextH);
                if (nextReflect) multiply(next, l - 1);
            }
        } else {
            // q = p / H - K u with K = u^T p / 2H^2, in place of p.
            float f = 0.0f;
            for (int j = 0; j < l; ++j) {
                p(j) = p(j) / h;
                f += p(j) * u(j);
            }
            const float hh = f / (h + h);
            for (int j = 0; j < l; ++j) p(j) = p(j) - hh * u(j);
            // A - u q^T - q u^T; the last row of the block first, since the next row's
            // reflection is taken from it.
            const int ln = l - 1;
            if (team) {
                A.col(l - 1).head(l) -= (u.head(l) * p(l - 1) + p.head(l) * u(l - 1));
                for (int k = 0; k < l - 1; ++k) A(l - 1, k) = A(k, l - 1);
            } else {
                for (int k = 0; k < l; ++k) A(l - 1, k) = A(l - 1, k) - (u(l - 1) * p(k) + p(l - 1) * u(k));
            }
            A.col(i - 1).head(l) = u.head(l);
            if (i - 1 >= 2) nextReflect = prepare(i - 1, next, nextH);
            if (!team) {
                LowerPass(a_.data(), ld, ln, u.data(), p.data(), nextReflect ? next.data() : nullptr, product.data(), true);
            } else {
                if (nextReflect) product.head(ln).setZero();
                // Rows [r0, r1) of every column but the last, already done: each element
                // sees the same operations in the same order whichever thread takes its rows.
                auto rows = [&](int chunk) {
                    const FlushSubnormals flush;
                    const int r0 = chunk * kRowChunk, r1 = std::min(ln, r0 + kRowChunk);
                    float* sum = nextReflect ? product.data() + r0 : nullptr;
                    for (int k = 0; k < ln; ++k)
                        step(&A(r0, k), u.data() + r0, p.data() + r0, p(k), u(k), r1 - r0, sum, next(k), r1 - r0, true);
                };
                const int chunks = (ln + kRowChunk - 1) / kRowChunk;
                // Now and then a step runs on this thread alone as the yardstick; a team
                // whose steps are no faster (its threads get no processor on a busy machine)
                // is let go, and the rest runs here on the lower triangle.
                const bool alone = pace.Probe();
                const auto start = std::chrono::steady_clock::now();
                if (alone)
                    for (int c = 0; c < chunks; ++c) rows(c);
                else
                    team->Run(chunks, rows);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (!pace.Record(alone, seconds, static_cast<double>(l) * l) && !holdTeam_) team.reset();
            }
            if (nextReflect) p.head(ln) = product.head(ln);
        }
        std::swap(u, next);
        h = nextH;
        reflect = nextReflect;
    }
    for (int i = 0; i < n; ++i) d_[static_cast<std::size_t>(i)] = A(i, i);
    e_[0] = 0.0f;
}

template <class T>
int SymmetricEigen::Iterate(std::vector<T>& d, std::vector<T>& e, int maxSteps, T negligible) {
    // QL iterations with implicit shifts as TQLI, indices from 1. An off-diagonal element
    // splits off when it adds nothing to its two diagonal neighbours, or when it is at most
    // negligible.
    const int n = n_;
    auto D = [&d](int i) -> T& { return d[static_cast<std::size_t>(i - 1)]; };
    auto E = [&e](int i) -> T& { return e[static_cast<std::size_t>(i - 1)]; };
    for (int l = 1; l <= n; ++l) {
        int iter = 0;
        int m = l;
        do {
            for (m = l; m <= n - 1; ++m) {
                const T dd = std::fabs(D(m)) + std::fabs(D(m + 1));
                if (std::fabs(E(m)) + dd == dd || std::fabs(E(m)) <= negligible) break;
            }
            if (m != l) {
                if (iter == maxSteps) return 1;
                ++iter;
                T g = (D(l + 1) - D(l)) / (T(2) * E(l));
                T r = Hypotenuse(g, T(1));
                g = D(m) - D(l) + E(l) / (g + Sign(r, g));
                T s = 1, c = 1, p = 0;
                int i = m - 1;
                if (vectors_) steps_.push_back({m - 2, 0});
                for (; i >= l; --i) {
                    T f = s * E(i);
                    const T b = c * E(i);
                    r = Hypotenuse(f, g);
                    E(i + 1) = r;
                    if (r == T(0)) {
                        D(i + 1) -= p;
                        E(m) = 0;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = D(i + 1) - p;
                    r = (D(i) - g) * s + T(2) * c * b;
                    p = s * r;
                    D(i + 1) = g + p;
                    g = c * r - b;
                    if (vectors_) {
                        rotations_.Push(static_cast<float>(c), static_cast<float>(s));
                        ++steps_.back().count;
                    }
                }
                if (r == T(0) && i >= l) continue;
                D(l) -= p;
                E(l) = g;
                E(m) = 0;
            }
        } while (m != l);
    }
    return 0;
}

int SymmetricEigen::Solve(bool withVectors, int maxSteps) {
    const int n = n_;
    vectors_ = withVectors;
    steps_.clear();
    rotations_.Clear();
    h_.assign(static_cast<std::size_t>(n), 0.0f);
    d_.assign(static_cast<std::size_t>(n), 0.0f);
    e_.assign(static_cast<std::size_t>(n), 0.0f);
    if (n == 0) return 0;
    const FlushSubnormals flush;
    Reduce();
    for (std::size_t i = 1; i < static_cast<std::size_t>(n); ++i) e_[i - 1] = e_[i];
    e_[static_cast<std::size_t>(n - 1)] = 0.0f;

    // The published iterations first: where they converge, their values and rotations are
    // the solution. They test convergence against the two neighbouring diagonal elements
    // alone, in single precision, and where many eigenvalues lie at the rounding level of the
    // reduction (a matrix of rank well below its size: rows that repeat, say) a value may
    // wander there for good, or not, as the last bits of the reduction fall. The tridiagonal
    // form then goes through the iterations again in double precision, where an off-diagonal
    // element at most single precision's rounding of the form's norm counts as split off:
    // the reduction left errors of that size in every element, so no value moves by more than
    // it already may. The outcome then no longer hangs on the rounding.
    const std::vector<float> d0 = d_, e0 = e_;
    if (Iterate(d_, e_, maxSteps, 0.0f) == 0) return 0;
    steps_.clear();
    rotations_.Clear();
    std::vector<double> d(d0.begin(), d0.end()), e(e0.begin(), e0.end());
    double norm = 0.0;
    for (int i = 0; i < n; ++i)
        norm = std::max(norm, std::fabs(d[static_cast<std::size_t>(i)]) + std::fabs(e[static_cast<std::size_t>(i)]) +
                                  (i > 0 ? std::fabs(e[static_cast<std::size_t>(i - 1)]) : 0.0));
    const int status = Iterate(d, e, maxSteps, static_cast<double>(std::numeric_limits<float>::epsilon()) * norm);
    for (int i = 0; i < n; ++i) d_[static_cast<std::size_t>(i)] = static_cast<float>(d[static_cast<std::size_t>(i)]);
    return status;
}

std::vector<int> SymmetricEigen::DescendingOrder(std::int32_t* companion) const {
    const int n = n_;
    std::vector<float> d = d_;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < n - 1; ++i) {
        int k = i;
        float p = d[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < n; ++j)
            if (d[static_cast<std::size_t>(j)] >= p) {
                k = j;
                p = d[static_cast<std::size_t>(j)];
            }
        if (k != i) {
            d[static_cast<std::size_t>(k)] = d[static_cast<std::size_t>(i)];
            d[static_cast<std::size_t>(i)] = p;
            std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(i)]);
            if (companion) std::swap(companion[k], companion[i]);
        }
    }
    return order;
}

void SymmetricEigen::ApplyRotations(double* x, int count) const {
    // The eigenvector matrix is Q G1 G2 ... Gm; G1 ... Gm x takes Gm first.
    const std::size_t n = static_cast<std::size_t>(n_);
    std::size_t r = rotations_.size();
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        for (std::int32_t t = step->count; t-- > 0;) {
            const std::size_t j = static_cast<std::size_t>(step->first - t);
            const float* cs = rotations_[--r];
            const double c = cs[0], s = cs[1];
            for (int v = 0; v < count; ++v) {
                double* col = x + static_cast<std::size_t>(v) * n;
                const double xj = col[j], xj1 = col[j + 1];
                col[j] = c * xj + s * xj1;
                col[j + 1] = c * xj1 - s * xj;
            }
        }
}

void SymmetricEigen::RotationLog::AddBlock() {
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(large_blocks::Allocate<float>(2 * kPerBlock, false));
    used_ = 0;
}

void SymmetricEigen::RotationLog::Clear() noexcept {
    for (float* block : blocks_) large_blocks::Deallocate(block, 2 * kPerBlock);
    blocks_.clear();
    used_ = 0;
}

void SymmetricEigen::ApplyReflections(double* x, int count) const {
    // Q = P(n) ... P(2): the reflection of row 2 acts first.
    const int n = n_;
    Eigen::Map<Eigen::MatrixXd> X(x, n, count);
    Eigen::VectorXd u(n);
    Eigen::RowVectorXd t(count);
    for (int i = 2; i <= n; ++i) {
        const float h = h_[static_cast<std::size_t>(i - 1)];
        if (h == 0.0f) continue;
        const int l = i - 1;
        for (int k = 0; k < l; ++k)
            u(k) = a_[static_cast<std::size_t>(k) + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n)];
        auto top = X.topRows(l);
        t.noalias() = u.head(l).transpose() * top;
        t /= static_cast<double>(h);
        top.noalias() -= u.head(l) * t;
    }
}

void SymmetricEigen::Combine(double* x, int count) const {
    for (int first = 0; first < count; first += kChunk) {
        const int k = std::min(kChunk, count - first);
        double* chunk = x + static_cast<std::size_t>(first) * static_cast<std::size_t>(n_);
        if (vectors_) ApplyRotations(chunk, k);
        ApplyReflections(chunk, k);
    }
}

}  // namespace trovclus
