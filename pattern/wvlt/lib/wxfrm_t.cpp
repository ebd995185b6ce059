/*
 * Derives the 20 Daubechies coefficients numerically and uses them to transform a float series
 * periodically in either direction. The filter is computed once, on first request, and then shared
 * by reference. TransformSingle works in place on out: analysis runs its step on ever shorter
 * prefixes, synthesis on ever longer ones, and both steps borrow a buffer allocated once per call.
 * Sums are kept in double and rounded to float when stored. Synthesis is the transpose of analysis
 * when the offsets of both directions agree, which for an orthonormal filter makes it the inverse
 * up to rounding.
 */
#include "pattern/wvlt/lib/wxfrm_t.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

#include <Eigen/Dense>

#include "pattern/numerics.h"

namespace trov::pattern::wvlt {

namespace {

using Complex = std::complex<double>;

constexpr int kMoments = 10;  // vanishing moments; the filter has 2 * kMoments taps

// P(y) = sum_{k<N} C(N-1+k, k) y^k, whose value on y = sin^2(w/2) is |L(w)|^2 in
// m0(w) = ((1 + e^-iw) / 2)^N L(w). Coefficients in ascending powers.
std::vector<double> DaubechiesP() {
    std::vector<double> p(kMoments);
    double binomial = 1;  // C(N-1+k, k)
    for (int k = 0; k < kMoments; ++k) {
        p[k] = binomial;
        // Multiplying before dividing keeps each value a whole number: 1 * 10 / 1 = 10, 10 * 11 /
        // 2 = 55, 55 * 12 / 3 = 220.
        binomial = binomial * (kMoments + k) / (k + 1);
    }
    return p;
}

// Horner's scheme for the value and the derivative together. The slope has to be updated first,
// because it needs the value from before the current coefficient is added.
Complex Evaluate(const std::vector<double>& p, Complex y, Complex* derivative) {
    Complex value = 0, slope = 0;
    for (auto c = p.rbegin(); c != p.rend(); ++c) {
        slope = slope * y + value;
        value = value * y + *c;
    }
    *derivative = slope;
    return value;
}

std::array<double, 20> ComputeDaubechies20() {
    const std::vector<double> p = DaubechiesP();
    const int degree = kMoments - 1;
    // Roots of P from its companion matrix, each polished by Newton's method.
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
    for (int i = 1; i < degree; ++i) companion(i, i - 1) = 1;
    for (int i = 0; i < degree; ++i) companion(i, degree - 1) = -p[i] / p[degree];
    // The 9 eigenvalues are the roots of P; false skips the eigenvectors, which are not needed.
    const Eigen::VectorXcd roots = Eigen::EigenSolver<Eigen::MatrixXd>(companion, false).eigenvalues();

    // Polynomial in z (ascending): (1 + z)^N times prod (z - z_r), z_r the root of
    // z + 1/z = 2 - 4 y_r inside the unit circle (the minimum-phase choice).
    std::vector<Complex> poly{1};
    auto multiply = [&poly](Complex root) {  // poly *= (z - root)
        std::vector<Complex> next(poly.size() + 1, 0);
        // Each old coefficient goes one power up for the factor z and stays in place times -root,
        // so {1} becomes {-root, 1}.
        for (std::size_t i = 0; i < poly.size(); ++i) {
            next[i + 1] += poly[i];
            next[i] -= root * poly[i];
        }
        poly = std::move(next);
    };
    for (Eigen::Index r = 0; r < roots.size(); ++r) {
        Complex y = roots(r);
        for (int iteration = 0; iteration < 8; ++iteration) {
            Complex slope;
            const Complex value = Evaluate(p, y, &slope);
            // A zero slope would make the Newton step a division by zero, so the root is kept as
            // it stands.
            if (slope == Complex(0)) break;
            y -= value / slope;
        }
        const Complex b = 2.0 - 4.0 * y;  // z^2 - b z + 1 = 0
        const Complex disc = std::sqrt(b * b - 4.0);
        Complex z = (b + disc) / 2.0;
        // The two solutions multiply to 1, so the reciprocal is the other one. For y = -0.125, b =
        // 2.5 and disc = 1.5 give z = 2, which becomes 0.5.
        if (std::abs(z) > 1) z = 1.0 / z;
        multiply(z);
    }
    for (int i = 0; i < kMoments; ++i) multiply(-1.0);

    // h_k is the coefficient of z^(M - k): zeros inside the unit circle of sum h_k z^-k.
    std::array<double, 20> h{};
    // One constant, 9 roots and 10 factors (z + 1) give 20 coefficients, so m = 19 and h is
    // exactly filled; a change of kMoments must change the array sizes too. Complex roots come in
    // conjugate pairs, so the imaginary parts dropped below are rounding residue.
    const std::size_t m = poly.size() - 1;
    for (std::size_t k = 0; k <= m; ++k) h[k] = poly[m - k].real();
    const double sum = std::accumulate(h.begin(), h.end(), 0.0);
    for (double& v : h) v *= std::sqrt(2.0) / sum;
    return h;
}

// Index v taken periodically into 0 .. length - 1.
inline std::int32_t Wrap(std::int32_t v, std::int32_t length) {
    // The remainder takes the sign of v: for length 8, -3 % 8 is -3 and becomes 5. Offsets larger
    // than the length are covered too, as short levels need.
    v %= length;
    return v < 0 ? v + length : v;
}

// High-pass analysis coefficient k: (-1)^(k+1) g[M-1-k].
std::vector<double> HighPass(const WaveletFilter& f) {
    const std::size_t m = f.highSource.size();
    std::vector<double> g(m);
    for (std::size_t k = 0; k < m; ++k) g[k] = (k % 2 ? 1.0 : -1.0) * f.highSource[m - 1 - k];
    return g;
}

// Writes length / 2 smooth values, then as many details. Results go through scratch because later
// outputs still read the old x, and with wrapping even the first elements are read again.
void AnalysisStep(float* x, std::int32_t length, const WaveletFilter& f, const std::vector<double>& g,
                  std::vector<float>& scratch) {
    const std::int32_t half = length / 2;
    const auto& h = f.lowPass;
    const auto taps = static_cast<std::int32_t>(h.size()), highTaps = static_cast<std::int32_t>(g.size());
    for (std::int32_t i = 0; i < half; ++i) {
        double s = 0, d = 0;
        const std::int32_t low = 2 * i - f.lowOffset, high = 2 * i - f.highOffset;
        // Indices are wrapped only where the filter crosses an end. With 20 taps, offset 2 and
        // length 32, i = 1 .. 7 take the direct loop; below length 20 no position does.
        if (low >= 0 && low + taps <= length) {
            for (std::int32_t j = 0; j < taps; ++j) s += h[j] * x[low + j];
        } else {
            for (std::int32_t j = 0; j < taps; ++j) s += h[j] * x[Wrap(low + j, length)];
        }
        if (high >= 0 && high + highTaps <= length) {
            for (std::int32_t k = 0; k < highTaps; ++k) d += g[k] * x[high + k];
        } else {
            for (std::int32_t k = 0; k < highTaps; ++k) d += g[k] * x[Wrap(high + k, length)];
        }
        scratch[i] = static_cast<float>(s);
        scratch[half + i] = static_cast<float>(d);
    }
    std::copy(scratch.begin(), scratch.begin() + length, x);
}

// Spreads each smooth and detail value over the positions its filter covers, adding up overlaps.
// The buffer is longer than the current level on all but the last pass, so just its first length
// entries are cleared and used.
void SynthesisStep(float* x, std::int32_t length, const WaveletFilter& f, const std::vector<double>& g,
                   std::vector<double>& sums) {
    const std::int32_t half = length / 2;
    const auto& h = f.lowPass;
    const auto taps = static_cast<std::int32_t>(h.size()), highTaps = static_cast<std::int32_t>(g.size());
    std::fill(sums.begin(), sums.begin() + length, 0.0);
    for (std::int32_t i = 0; i < half; ++i) {
        const double s = x[i], d = x[half + i];
        const std::int32_t low = 2 * i - f.lowSynthesisOffset, high = 2 * i - f.highSynthesisOffset;
        for (std::int32_t j = 0; j < taps; ++j) sums[Wrap(low + j, length)] += h[j] * s;
        for (std::int32_t j = 0; j < highTaps; ++j) sums[Wrap(high + j, length)] += g[j] * d;
    }
    for (std::int32_t i = 0; i < length; ++i) x[i] = static_cast<float>(sums[i]);
}

}  // namespace

const std::array<double, 20>& Daubechies20() {
    static const std::array<double, 20> h = ComputeDaubechies20();
    return h;
}

const WaveletFilter& Daubechies20Filter() {
    static const WaveletFilter filter = [] {
        WaveletFilter f;
        f.lowPass.assign(Daubechies20().begin(), Daubechies20().end());
        f.highSource = f.lowPass;
        f.lowOffset = 2;
        f.highOffset = 16;
        f.lowSynthesisOffset = 2;
        f.highSynthesisOffset = 16;
        return f;
    }();
    return filter;
}

void TransformSingle(const float* data, std::int32_t n, Direction direction, const WaveletFilter& filter, float* out) {
    // A power of two has a single bit set: 8 & 7 is 0, while 12 & 11 is 8. The first test catches
    // zero and negative lengths.
    if (n < 2 || (n & (n - 1)) != 0) RaiseNumericError("wavelet transform length is not a power of two");
    if (out != data) std::copy(data, data + n, out);
    const std::vector<double> g = HighPass(filter);
    if (direction == Direction::Analysis) {
        std::vector<float> scratch(static_cast<std::size_t>(n));
        // For n = 8 the steps cover 8, 4 and 2 values, each splitting the smooth half left by the
        // one before; synthesis must go through the same lengths backwards.
        for (std::int32_t length = n; length >= 2; length /= 2) AnalysisStep(out, length, filter, g, scratch);
    } else {
        std::vector<double> sums(static_cast<std::size_t>(n));
        for (std::int32_t length = 2; length <= n; length *= 2) SynthesisStep(out, length, filter, g, sums);
    }
}

}  // namespace trov::pattern::wvlt
