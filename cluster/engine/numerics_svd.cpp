// Singular value decomposition A = U diag(w) V^T (Golub-Reinsch): Householder reflections
// bring A to upper bidiagonal form, the reflections are accumulated into V and U, and
// implicit-shift QR sweeps drive the superdiagonal to zero. Cost O(m n^2); the loops run down
// columns of the column-major storage wherever the order of the sums allows it. Without the
// vectors only the bidiagonalisation is of that order, a small part of the whole.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cluster/engine/numerics.h"

namespace trovclus {

namespace {

inline float Sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

// A negligible quantity does not change the norm of the bidiagonal form.
inline bool Negligible(float x, float anorm) { return std::fabs(x) + anorm == anorm; }

}  // namespace

float PYTHAG(float a, float b) {
    const float p = std::fabs(a), q = std::fabs(b);
    if (p > q) {
        const float r = q / p;
        return p * std::sqrt(1.0f + r * r);
    }
    if (q == 0.0f) return 0.0f;
    const float r = p / q;
    return q * std::sqrt(1.0f + r * r);
}

namespace {

// The decomposition; without vectors neither U nor V is formed, and the singular values
// come out exactly as with them, in the same order (the rotations that build U and V never
// feed back into w).
void Decompose(float* a, int m, int n, int mp, int np, float* w, float* v, bool vectors, int& status) {
    constexpr int kSweeps = 30;
    status = 0;
    if (n < 1 || m < 1) return;
    auto A = [a, mp](int i, int j) -> float& {
        return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * mp];
    };
    auto V = [v, np](int i, int j) -> float& {
        return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * np];
    };
    auto W = [w](int i) -> float& { return w[i - 1]; };
    std::vector<float> rv1v(static_cast<std::size_t>(n)), rowv(static_cast<std::size_t>(std::max(m, n)));
    std::vector<float> sumv(static_cast<std::size_t>(std::max(m, n)) + 1);
    auto RV1 = [&rv1v](int i) -> float& { return rv1v[static_cast<std::size_t>(i - 1)]; };
    auto ROW = [&rowv](int i) -> float& { return rowv[static_cast<std::size_t>(i - 1)]; };
    auto SUM = [&sumv](int i) -> float& { return sumv[static_cast<std::size_t>(i - 1)]; };

    float g = 0.0f, scale = 0.0f, anorm = 0.0f;
    int l = 1;
    // 1. Bidiagonalisation: a column reflection zeroes column i below the diagonal, a row
    //    reflection zeroes row i right of the superdiagonal. Each reflection is scaled by the
    //    sum of magnitudes of its part; a part whose sum is zero is skipped.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        RV1(i) = scale * g;
        g = scale = 0.0f;
        float s = 0.0f;
        if (i <= m) {
            for (int k = i; k <= m; ++k) scale += std::fabs(A(k, i));
            if (scale != 0.0f) {
                for (int k = i; k <= m; ++k) {
                    A(k, i) /= scale;
                    s += A(k, i) * A(k, i);
                }
                float f = A(i, i);
                g = -Sign(std::sqrt(s), f);
                const float h = f * g - s;
                A(i, i) = f - g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0f;
                    for (int k = i; k <= m; ++k) s += A(k, i) * A(k, j);
                    f = s / h;
                    for (int k = i; k <= m; ++k) A(k, j) += f * A(k, i);
                }
                for (int k = i; k <= m; ++k) A(k, i) *= scale;
            }
        }
        W(i) = scale * g;
        g = s = scale = 0.0f;
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k) scale += std::fabs(A(i, k));
            if (scale != 0.0f) {
                for (int k = l; k <= n; ++k) {
                    A(i, k) /= scale;
                    s += A(i, k) * A(i, k);
                }
                const float f = A(i, l);
                g = -Sign(std::sqrt(s), f);
                const float h = f * g - s;
                A(i, l) = f - g;
                for (int k = l; k <= n; ++k) RV1(k) = A(i, k) / h;
                // Row j gains (row j . row i) times rv1; the dot products are summed over k
                // in increasing order for every j, column by column.
                for (int j = l; j <= m; ++j) SUM(j) = 0.0f;
                for (int k = l; k <= n; ++k) {
                    const float aik = A(i, k);
                    for (int j = l; j <= m; ++j) SUM(j) += A(j, k) * aik;
                }
                for (int k = l; k <= n; ++k) {
                    const float r = RV1(k);
                    for (int j = l; j <= m; ++j) A(j, k) += SUM(j) * r;
                }
                for (int k = l; k <= n; ++k) A(i, k) *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(W(i)) + std::fabs(RV1(i)));
    }
    // 2. Right-hand transformations into V, last column first.
    if (vectors) {
        for (int i = n; i >= 1; --i) {
            if (i < n) {
                if (g != 0.0f) {
                    // Two divisions to avoid underflow.
                    for (int j = l; j <= n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
                    for (int k = l; k <= n; ++k) ROW(k) = A(i, k);
                    for (int j = l; j <= n; ++j) {
                        float s = 0.0f;
                        for (int k = l; k <= n; ++k) s += ROW(k) * V(k, j);
                        for (int k = l; k <= n; ++k) V(k, j) += s * V(k, i);
                    }
                }
                for (int j = l; j <= n; ++j) V(i, j) = V(j, i) = 0.0f;
            }
            V(i, i) = 1.0f;
            g = RV1(i);
            l = i;
        }
    }
    // 3. Left-hand transformations into A.
    if (vectors) {
        for (int i = std::min(m, n); i >= 1; --i) {
            l = i + 1;
            g = W(i);
            for (int j = l; j <= n; ++j) A(i, j) = 0.0f;
            if (g != 0.0f) {
                g = 1.0f / g;
                for (int j = l; j <= n; ++j) {
                    float s = 0.0f;
                    for (int k = l; k <= m; ++k) s += A(k, i) * A(k, j);
                    const float f = (s / A(i, i)) * g;
                    for (int k = i; k <= m; ++k) A(k, j) += f * A(k, i);
                }
                for (int j = i; j <= m; ++j) A(j, i) *= g;
            } else {
                for (int j = i; j <= m; ++j) A(j, i) = 0.0f;
            }
            A(i, i) += 1.0f;
        }
    }
    // 4. Diagonalisation of the bidiagonal form, one singular value at a time from the last.
    for (int k = n; k >= 1; --k) {
        for (int sweep = 0;; ++sweep) {
            bool cancel = true;
            int nm = 0;
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (l == 1 || Negligible(RV1(l), anorm)) {  // RV1(1) is always zero
                    cancel = false;
                    break;
                }
                if (Negligible(W(nm), anorm)) break;
            }
            if (cancel) {
                // W(nm) is negligible: rotate RV1(l) away against the rows below.
                float c = 0.0f, s = 1.0f;
                for (int i = l; i <= k; ++i) {
                    const float f = s * RV1(i);
                    RV1(i) = c * RV1(i);
                    if (Negligible(f, anorm)) break;
                    g = W(i);
                    float h = PYTHAG(f, g);
                    W(i) = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    if (vectors) {
                        for (int j = 1; j <= m; ++j) {
                            const float y = A(j, nm), z = A(j, i);
                            A(j, nm) = y * c + z * s;
                            A(j, i) = z * c - y * s;
                        }
                    }
                }
            }
            float z = W(k);
            if (l == k) {
                // Converged; singular values are made non-negative.
                if (z < 0.0f) {
                    W(k) = -z;
                    if (vectors)
                        for (int j = 1; j <= n; ++j) V(j, k) = -V(j, k);
                }
                break;
            }
            if (sweep == kSweeps) {
                status = 1;
                return;
            }
            // Shift from the trailing 2 x 2 minor.
            float x = W(l);
            nm = k - 1;
            float y = W(nm);
            g = RV1(nm);
            float h = RV1(k);
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = PYTHAG(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
            // One QR sweep of Givens rotations from l to k.
            float c = 1.0f, s = 1.0f;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = RV1(i);
                y = W(i);
                h = s * g;
                g = c * g;
                z = PYTHAG(f, h);
                RV1(j) = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                if (vectors) {
                    for (int jj = 1; jj <= n; ++jj) {
                        const float vx = V(jj, j), vz = V(jj, i);
                        V(jj, j) = vx * c + vz * s;
                        V(jj, i) = vz * c - vx * s;
                    }
                }
                z = PYTHAG(f, h);
                W(j) = z;
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                if (vectors) {
                    for (int jj = 1; jj <= m; ++jj) {
                        const float ay = A(jj, j), az = A(jj, i);
                        A(jj, j) = ay * c + az * s;
                        A(jj, i) = az * c - ay * s;
                    }
                }
            }
            RV1(l) = 0.0f;
            RV1(k) = f;
            W(k) = x;
        }
    }
}

}  // namespace

void SVDCMP(float* a, int m, int n, int mp, int np, float* w, float* v, int& status) {
    Decompose(a, m, n, mp, np, w, v, true, status);
}

void SINGULAR_VALUES(float* a, int m, int n, int mp, float* w, int& status) {
    Decompose(a, m, n, mp, 0, w, nullptr, false, status);
}

}  // namespace trovclus
