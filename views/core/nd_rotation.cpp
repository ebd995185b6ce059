/*
 * Builds the matrix of a tour position as a product of plane rotations and applies it to data
 * points. Init must come first, since it sizes the matrix; Step then rebuilds it in place, and
 * Apply reads whatever Step left.
 */
#include "views/core/nd_rotation.h"

#include <cmath>

namespace trov::views {

namespace {

// One divisor for each plane: the cap of 6 dimensions gives 6 x 5 / 2 = 15 planes.
constexpr int kPairPrimes[15] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};

// out = a x b for n x n row-major matrices.
void Multiply(std::vector<float>& out, const std::vector<float>& a, const std::vector<float>& b, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0.0f;
            for (int k = 0; k < n; ++k) s += a[static_cast<std::size_t>(i * n + k)] * b[static_cast<std::size_t>(k * n + j)];
            out[static_cast<std::size_t>(i * n + j)] = s;
        }
}

void SetIdentity(std::vector<float>& m, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(i * n + j)] = i == j ? 1.0f : 0.0f;
}

}  // namespace

std::int32_t CNDRotation::Init(int n) {
    if (!matrix_.empty()) return 0;
    if (n > 6) n = 6;
    if (n >= 1) {
        matrix_.assign(static_cast<std::size_t>(n * n), 0.0f);
        SetIdentity(matrix_, n);
        dimension_ = n;
    } else {
        dimension_ = 0;
    }
    std::int32_t length = 36;
    // For 3 dimensions this is 36 x 3 x 5 x 7 = 3780; at the cap of 6 it is 9189180, which fits 32
    // bits.
    for (int k = 0; k < dimension_; ++k) length *= kPairPrimes[k];
    return length;
}

int CNDRotation::Step(std::uint32_t step, std::uint32_t fixedMask) {
    const int n = dimension_;
    if (matrix_.empty() || n < 1) return 0;
    // Starting from the identity makes the result depend only on step and mask, with no rounding
    // error carried between calls.
    SetIdentity(matrix_, n);
    if (step == 0) return 1;
    std::vector<float> r(matrix_), t(matrix_.size());
    auto at = [n](std::vector<float>& m, int i, int j) -> float& { return m[static_cast<std::size_t>(i * n + j)]; };
    int k = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Plane k makes a full turn in 36 x kPairPrimes[k] steps; the first, with 3, is half
            // round at step 54.
            const double angle = (static_cast<double>(step) / 18.0 / kPairPrimes[k]) * 3.14159265;
            ++k;
            at(r, i, i) = at(r, j, j) = static_cast<float>(std::cos(angle));
            at(r, j, i) = static_cast<float>(std::sin(angle));
            at(r, i, j) = static_cast<float>(-std::sin(angle));
            // Multiply reads its inputs while it writes, so the old matrix has to be a copy.
            t = matrix_;
            Multiply(matrix_, r, t, n);
            at(r, i, i) = at(r, j, j) = 1.0f;
            at(r, i, j) = at(r, j, i) = 0.0f;
        }
    for (int d = 0; d < n; ++d) {
        if (!(fixedMask & (1u << d))) continue;
        for (int e = 0; e < n; ++e) at(matrix_, d, e) = at(matrix_, e, d) = 0.0f;
        at(matrix_, d, d) = 1.0f;
    }
    return 1;
}

int CNDRotation::Apply(float* out, const float* in, int n, const int* axisList) const {
    if (matrix_.empty() || n != dimension_) return 0;
    for (int i = 0; i < n; ++i) {
        const int c = axisList ? axisList[i] : i;
        if (c < 0 || c >= n) return 0;
        float s = 0.0f;
        // out is stored while in is still being read, so the two must not overlap.
        for (int j = 0; j < n; ++j) s += in[j] * matrix_[static_cast<std::size_t>(j * n + c)];
        out[i] = s;
    }
    return 1;
}

}  // namespace trov::views
