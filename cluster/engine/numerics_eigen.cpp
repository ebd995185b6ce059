// Eigenvalues and eigenvectors of real symmetric matrices: Householder reduction to
// tridiagonal form, then QL iterations with implicit shifts, then a descending sort.
// Cost: about (4/3) n^3 for the reduction and as much again for the accumulated
// transformation; each QL step costs O(n) on the tridiagonal form plus O(n^2) on the vectors.
#include <cmath>
#include <utility>
#include <vector>

#include "cluster/engine/numerics.h"

namespace trovclus {

void TRED2(float* a, int n, int np, float* d, float* e) {
    auto A = [a, np](int i, int j) -> float& {
        return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * np];
    };
    auto D = [d](int i) -> float& { return d[i - 1]; };
    auto E = [e](int i) -> float& { return e[i - 1]; };
    std::vector<float> row(static_cast<std::size_t>(n > 0 ? n : 0));

    // Step i annihilates row i left of its sub-diagonal by the reflection
    // P = I - u u^T / H, u = (row i scaled, with the sub-diagonal element shifted by the
    // norm), and applies it from both sides to the leading (i-1) block.
    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        float h = 0.0f;
        if (l > 1) {
            float scale = 0.0f;
            for (int k = 1; k <= l; ++k) scale += std::fabs(A(i, k));
            if (scale == 0.0f) {
                E(i) = A(i, l);
            } else {
                for (int k = 1; k <= l; ++k) {
                    A(i, k) /= scale;
                    h += A(i, k) * A(i, k);
                }
                float f = A(i, l);
                float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
                E(i) = scale * g;
                h -= f * g;
                A(i, l) = f - g;
                for (int k = 1; k <= l; ++k) row[static_cast<std::size_t>(k - 1)] = A(i, k);
                auto U = [&row](int k) { return row[static_cast<std::size_t>(k - 1)]; };
                f = 0.0f;
                // p = A u / H into E(1..l), using only the lower triangle of the block.
                for (int j = 1; j <= l; ++j) {
                    A(j, i) = U(j) / h;
                    g = 0.0f;
                    for (int k = 1; k <= j; ++k) g += A(j, k) * U(k);
                    for (int k = j + 1; k <= l; ++k) g += A(k, j) * U(k);
                    E(j) = g / h;
                    f += E(j) * U(j);
                }
                // q = p - K u with K = u^T p / 2H; the block becomes A - q u^T - u q^T.
                const float hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = U(j);
                    g = E(j) - hh * f;
                    E(j) = g;
                    for (int k = 1; k <= j; ++k) A(j, k) -= (f * E(k) + g * U(k));
                }
            }
        } else {
            E(i) = A(i, l);
        }
        D(i) = h;
    }
    D(1) = 0.0f;
    E(1) = 0.0f;
    // Accumulate the reflections into the orthogonal matrix, smallest block first.
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        if (D(i) != 0.0f) {
            for (int k = 1; k <= l; ++k) row[static_cast<std::size_t>(k - 1)] = A(i, k);
            for (int j = 1; j <= l; ++j) {
                float g = 0.0f;
                for (int k = 1; k <= l; ++k) g += row[static_cast<std::size_t>(k - 1)] * A(k, j);
                for (int k = 1; k <= l; ++k) A(k, j) -= g * A(k, i);
            }
        }
        D(i) = A(i, i);
        A(i, i) = 1.0f;
        for (int j = 1; j <= l; ++j) {
            A(j, i) = 0.0f;
            A(i, j) = 0.0f;
        }
    }
}

void TQLI(float* d, float* e, int n, int np, float* z, int& status) {
    constexpr int kMaxSteps = 1000;
    status = 0;
    auto D = [d](int i) -> float& { return d[i - 1]; };
    auto E = [e](int i) -> float& { return e[i - 1]; };
    auto Zc = [z, np](int j) { return z + static_cast<std::size_t>(j - 1) * np; };
    for (int i = 2; i <= n; ++i) E(i - 1) = E(i);
    if (n >= 1) E(n) = 0.0f;
    for (int l = 1; l <= n; ++l) {
        int iter = 0;
        int m = l;
        do {
            // The first negligible off-diagonal element at or after l splits the matrix.
            for (m = l; m <= n - 1; ++m) {
                const float dd = std::fabs(D(m)) + std::fabs(D(m + 1));
                if (std::fabs(E(m)) + dd == dd) break;
            }
            if (m != l) {
                if (iter == kMaxSteps) {
                    status = 1;
                    return;
                }
                ++iter;
                // Shift from the leading 2 x 2 block, then chase the bulge from m up to l
                // with plane rotations.
                float g = (D(l + 1) - D(l)) / (2.0f * E(l));
                float r = PYTHAG(g, 1.0f);
                g = D(m) - D(l) + E(l) / (g + Sign(r, g));
                float s = 1.0f, c = 1.0f, p = 0.0f;
                int i = m - 1;
                for (; i >= l; --i) {
                    float f = s * E(i);
                    const float b = c * E(i);
                    r = PYTHAG(f, g);
                    E(i + 1) = r;
                    if (r == 0.0f) {
                        // Underflow: the split comes earlier than found; restart from there.
                        D(i + 1) -= p;
                        E(m) = 0.0f;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = D(i + 1) - p;
                    r = (D(i) - g) * s + 2.0f * c * b;
                    p = s * r;
                    D(i + 1) = g + p;
                    g = c * r - b;
                    float* zi = Zc(i);
                    float* zi1 = Zc(i + 1);
                    for (int k = 0; k < n; ++k) {
                        f = zi1[k];
                        zi1[k] = s * zi[k] + c * f;
                        zi[k] = c * zi[k] - s * f;
                    }
                }
                if (r == 0.0f && i >= l) continue;
                D(l) -= p;
                E(l) = g;
                E(m) = 0.0f;
            }
        } while (m != l);
    }
}

void EIGSRT(float* d, float* v, std::int32_t* c, int n, int np) {
    for (int i = 1; i <= n - 1; ++i) {
        int k = i;
        float p = d[i - 1];
        for (int j = i + 1; j <= n; ++j)
            if (d[j - 1] >= p) {
                k = j;
                p = d[j - 1];
            }
        if (k != i) {
            d[k - 1] = d[i - 1];
            d[i - 1] = p;
            std::swap(c[k - 1], c[i - 1]);
            float* vi = v + static_cast<std::size_t>(i - 1) * np;
            float* vk = v + static_cast<std::size_t>(k - 1) * np;
            for (int r = 0; r < n; ++r) std::swap(vi[r], vk[r]);
        }
    }
}

void JACOBI(float* a, int n, int np, float* d, float* v, int& nrot, int& status) {
    constexpr int kSweeps = 50;
    status = 0;
    nrot = 0;
    auto A = [a, np](int i, int j) -> float& {
        return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * np];
    };
    auto V = [v, np](int i, int j) -> float& {
        return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * np];
    };
    std::vector<float> b(static_cast<std::size_t>(n)), zacc(static_cast<std::size_t>(n));
    for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= n; ++q) V(p, q) = 0.0f;
        V(p, p) = 1.0f;
        b[p - 1] = d[p - 1] = A(p, p);
        zacc[p - 1] = 0.0f;
    }
    // Apply the rotation that annihilates (i, j) to the pair of entries (k, l) of a.
    auto rotate = [&](int i, int j, int k, int l, float s, float tau) {
        const float g = A(i, j), h = A(k, l);
        A(i, j) = g - s * (h + g * tau);
        A(k, l) = h + s * (g - h * tau);
    };
    for (int sweep = 1; sweep <= kSweeps; ++sweep) {
        float sm = 0.0f;
        for (int p = 1; p <= n - 1; ++p)
            for (int q = p + 1; q <= n; ++q) sm += std::fabs(A(p, q));
        if (sm == 0.0f) return;
        // Early sweeps rotate only the larger elements.
        const float tresh = sweep < 4 ? 0.2f * sm / static_cast<float>(n * n) : 0.0f;
        for (int p = 1; p <= n - 1; ++p) {
            for (int q = p + 1; q <= n; ++q) {
                const float g = 100.0f * std::fabs(A(p, q));
                if (sweep > 4 && std::fabs(d[p - 1]) + g == std::fabs(d[p - 1]) &&
                    std::fabs(d[q - 1]) + g == std::fabs(d[q - 1])) {
                    A(p, q) = 0.0f;
                } else if (std::fabs(A(p, q)) > tresh) {
                    const float h = d[q - 1] - d[p - 1];
                    float t;
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = A(p, q) / h;
                    } else {
                        const float theta = 0.5f * h / A(p, q);
                        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                        if (theta < 0.0f) t = -t;
                    }
                    const float c = 1.0f / std::sqrt(1.0f + t * t);
                    const float s = t * c;
                    const float tau = s / (1.0f + c);
                    const float hh = t * A(p, q);
                    zacc[p - 1] -= hh;
                    zacc[q - 1] += hh;
                    d[p - 1] -= hh;
                    d[q - 1] += hh;
                    A(p, q) = 0.0f;
                    for (int j = 1; j <= p - 1; ++j) rotate(j, p, j, q, s, tau);
                    for (int j = p + 1; j <= q - 1; ++j) rotate(p, j, j, q, s, tau);
                    for (int j = q + 1; j <= n; ++j) rotate(p, j, q, j, s, tau);
                    for (int j = 1; j <= n; ++j) {
                        const float gv = V(j, p), hv = V(j, q);
                        V(j, p) = gv - s * (hv + gv * tau);
                        V(j, q) = hv + s * (gv - hv * tau);
                    }
                    ++nrot;
                }
            }
        }
        for (int p = 1; p <= n; ++p) {
            b[p - 1] += zacc[p - 1];
            d[p - 1] = b[p - 1];
            zacc[p - 1] = 0.0f;
        }
    }
    status = 1;
}

}  // namespace trovclus
