// Singular value decomposition A = U diag(w) V^T (Golub-Reinsch): Householder reflections
// bring A to upper bidiagonal form, the reflections are accumulated into V and U, and
// implicit-shift QR sweeps drive the superdiagonal to zero. Cost O(m n^2); the loops run down
// columns of the column-major storage wherever the order of the sums allows it. Without the
// vectors only the bidiagonalisation is of that order, a small part of the whole.
//
// Convergence under the engine's rule: each singular value gets up to 75 sweeps in single
// precision, the first 30 of them those of the published routine, so values it found stay as
// they were. On matrices whose small singular values lie near the single-precision noise floor
// (counting-noise mixtures of a few phases, from a few hundred patterns on) a value can stall
// there for good; the sweeps then start again from the same bidiagonal form in double
// precision, where they converge. Under the fragment fits' rule a value that has not converged
// after its 30th sweep is left as it is and the next one is taken up.
#include "cluster/svd/svd.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace trov::svd {

namespace {

constexpr int kSweeps = kSingularValueSweeps;

// |a| with the sign of b (b = 0 counts as positive).
template <class T>
inline T Sign(T a, T b) {
    return b >= T(0) ? std::fabs(a) : -std::fabs(a);
}

// A negligible quantity does not change the norm of the bidiagonal form.
template <class T>
inline bool Negligible(T x, T anorm) {
    return std::fabs(x) + anorm == anorm;
}

template <class T>
T Hypotenuse(T a, T b) {
    const T p = std::fabs(a), q = std::fabs(b);
    if (p > q) {
        const T r = q / p;
        return p * std::sqrt(T(1) + r * r);
    }
    if (q == T(0)) return T(0);
    const T r = p / q;
    return q * std::sqrt(T(1) + r * r);
}

// Implicit-shift QR sweeps on the bidiagonal form (w the diagonal, rv1 the superdiagonal, both
// from 1), one singular value at a time from the last; the rotations also turn the columns of
// U (in a) and V when vectors are wanted. False when a value has not converged within sweeps;
// with nextValue such a value is left after its last sweep and the next one taken up instead.
template <class T>
bool Diagonalise(T* w, T* rv1, T anorm, int m, int n, float* a, int mp, float* v, int np, bool vectors, int sweeps,
                 bool nextValue = false) {
    auto A = [a, mp](int i, int j) -> float& {
        return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * mp];
    };
    auto V = [v, np](int i, int j) -> float& {
        return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * np];
    };
    auto W = [w](int i) -> T& { return w[i - 1]; };
    auto RV1 = [rv1](int i) -> T& { return rv1[i - 1]; };
    T g = 0;
    for (int k = n; k >= 1; --k) {
        for (int sweep = 0;; ++sweep) {
            if (nextValue && sweep == sweeps) break;
            bool cancel = true;
            int nm = 0, l = k;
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
                T c = 0, s = 1;
                for (int i = l; i <= k; ++i) {
                    const T f = s * RV1(i);
                    RV1(i) = c * RV1(i);
                    if (Negligible(f, anorm)) break;
                    g = W(i);
                    T h = Hypotenuse(f, g);
                    W(i) = h;
                    h = T(1) / h;
                    c = g * h;
                    s = -f * h;
                    if (vectors) {
                        for (int j = 1; j <= m; ++j) {
                            const T y = A(j, nm), z = A(j, i);
                            A(j, nm) = static_cast<float>(y * c + z * s);
                            A(j, i) = static_cast<float>(z * c - y * s);
                        }
                    }
                }
            }
            T z = W(k);
            if (l == k) {
                // Converged; singular values are made non-negative.
                if (z < T(0)) {
                    W(k) = -z;
                    if (vectors)
                        for (int j = 1; j <= n; ++j) V(j, k) = -V(j, k);
                }
                break;
            }
            if (sweep == sweeps) return false;
            // Shift from the trailing 2 x 2 minor.
            T x = W(l);
            nm = k - 1;
            T y = W(nm);
            g = RV1(nm);
            T h = RV1(k);
            T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
            g = Hypotenuse(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
            // One QR sweep of Givens rotations from l to k.
            T c = 1, s = 1;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = RV1(i);
                y = W(i);
                h = s * g;
                g = c * g;
                z = Hypotenuse(f, h);
                RV1(j) = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                if (vectors) {
                    for (int jj = 1; jj <= n; ++jj) {
                        const T vx = V(jj, j), vz = V(jj, i);
                        V(jj, j) = static_cast<float>(vx * c + vz * s);
                        V(jj, i) = static_cast<float>(vz * c - vx * s);
                    }
                }
                z = Hypotenuse(f, h);
                W(j) = z;
                if (z != T(0)) {
                    z = T(1) / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                if (vectors) {
                    for (int jj = 1; jj <= m; ++jj) {
                        const T ay = A(jj, j), az = A(jj, i);
                        A(jj, j) = static_cast<float>(ay * c + az * s);
                        A(jj, i) = static_cast<float>(az * c - ay * s);
                    }
                }
            }
            RV1(l) = 0;
            RV1(k) = f;
            W(k) = x;
        }
    }
    return true;
}

}  // namespace

float PYTHAG(float a, float b) { return Hypotenuse(a, b); }

namespace {

// The decomposition; without vectors neither U nor V is formed, and the singular values
// come out exactly as with them, in the same order (the rotations that build U and V never
// feed back into w).
void Decompose(float* a, int m, int n, int mp, int np, float* w, float* v, bool vectors, SweepRule rule,
               int& status) {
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
    // 4. Diagonalisation of the bidiagonal form, in single precision first; under the engine's
    //    rule a value that stalls there sends the whole form, as it was, to double precision.
    if (!rule.doublePrecision) {
        Diagonalise(w, rv1v.data(), anorm, m, n, a, mp, v, np, vectors, rule.sweeps, true);
        return;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    const std::vector<float> w0(w, w + un), rv0(rv1v);
    std::vector<float> a0, v0;
    if (vectors) {
        a0.assign(a, a + static_cast<std::size_t>(mp) * un);
        v0.assign(v, v + static_cast<std::size_t>(np) * un);
    }
    if (Diagonalise(w, rv1v.data(), anorm, m, n, a, mp, v, np, vectors, rule.sweeps)) return;
    if (vectors) {
        std::copy(a0.begin(), a0.end(), a);
        std::copy(v0.begin(), v0.end(), v);
    }
    std::vector<double> wd(w0.begin(), w0.end()), rvd(rv0.begin(), rv0.end());
    if (!Diagonalise(wd.data(), rvd.data(), static_cast<double>(anorm), m, n, a, mp, v, np, vectors, kSweeps)) {
        status = 1;
        return;
    }
    for (std::size_t i = 0; i < un; ++i) w[i] = static_cast<float>(wd[i]);
}

}  // namespace

void SVDCMP(float* a, int m, int n, int mp, int np, float* w, float* v, int& status, SweepRule rule) {
    Decompose(a, m, n, mp, np, w, v, true, rule, status);
}

void SINGULAR_VALUES(float* a, int m, int n, int mp, float* w, int& status, int singleSweeps) {
    Decompose(a, m, n, mp, 0, w, nullptr, false, SweepRule{singleSweeps, true}, status);
}

}  // namespace trov::svd
