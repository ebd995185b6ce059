/*
 * Numeric kernels that keep no state between calls: each takes its arguments, works in double
 * precision where it does arithmetic, and reports bad input by throwing NumericError through
 * RaiseNumericError. Savitzky-Golay weights come out in the wrap-around order that the periodic
 * convolution reads, so one feeds the other directly. The real transforms are packing and
 * unpacking around the complex one. Index sort and selection share a single ordering for NaN,
 * while polynomial fits pass the power basis to the SVD least-squares solver.
 */
#include "pattern/numerics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace trov::pattern {

void RaiseNumericError(const std::string& message) { throw NumericError(message); }

// ---- Savitzky-Golay ------------------------------------------------------------------------

std::vector<double> SavitzkyGolay(int np, int nl, int nr, int ld, int m) {
    // With nl + nr < m there are fewer points than coefficients and the normal matrix would be
    // singular; ld > m would index past the end of the unit vector below.
    if (np < nl + nr + 1 || nl < 0 || nr < 0 || ld < 0 || m < 0 || ld > m || nl + nr < m)
        RaiseNumericError("bad args in savgol");
    // Local fit p(k) = sum_j b_j k^j over k = -nl .. nr: b = (A'A)^-1 A' f with A(k, j) = k^j.
    // The weight of f_k in b_ld is sum_j [(A'A)^-1](ld, j) k^j.
    const int points = nl + nr + 1;
    Eigen::MatrixXd a(points, m + 1);
    for (int r = 0; r < points; ++r) {
        const double k = r - nl;
        double p = 1;
        for (int j = 0; j <= m; ++j, p *= k) a(r, j) = p;
    }
    const Eigen::MatrixXd normal = a.transpose() * a;
    Eigen::VectorXd unit = Eigen::VectorXd::Zero(m + 1);
    unit(ld) = 1;
    // Solving against the unit vector gives column ld of (A'A)^-1, which is also row ld because
    // the matrix is symmetric, so no full inverse is formed.
    const Eigen::VectorXd row = normal.fullPivLu().solve(unit);
    std::vector<double> c(static_cast<std::size_t>(np), 0.0);
    for (int r = 0; r < points; ++r) {
        const int k = r - nl;
        const double weight = a.row(r).dot(row);
        // Left points (k < 0) land at 1 .. nl and right points at the end. With np = 5 and nl = nr
        // = 2, k = -2 goes to c[2], k = 0 to c[0] and k = 2 to c[3].
        c[static_cast<std::size_t>((np - k) % np)] = weight;
    }
    return c;
}

// ---- Fourier transform ---------------------------------------------------------------------

namespace {

bool IsPowerOfTwo(std::int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void ComplexFFT(std::vector<std::complex<double>>& a, int sign) {
    const std::size_t n = a.size();
    if (!IsPowerOfTwo(static_cast<std::int64_t>(n))) RaiseNumericError("FFT length is not a power of two");
    // Bit-reversal permutation, then butterflies of growing length (decimation in time).
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        // j is i with its bits reversed, advanced by adding one at the top bit and carrying
        // downwards. For n = 8 it runs 4, 2, 6, 1, 5, 3, 7; the i < j test swaps each pair once,
        // since a second swap would undo the first.
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = sign * 2.0 * std::numbers::pi / static_cast<double>(len);
        const std::size_t half = len / 2;
        for (std::size_t k = 0; k < half; ++k) {
            // Each twiddle from its own angle keeps the rounding error from growing along k.
            const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
            for (std::size_t start = 0; start < n; start += len) {
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + half] * w;
                a[start + k] = u + v;
                a[start + k + half] = u - v;
            }
        }
    }
}

namespace {

template <class T> void RealFFTImpl(T* data, std::int32_t n, int sign) {
    // A length of 1 passes the power-of-two test but has no data[1] to hold the packed H_{n/2},
    // hence the separate lower bound.
    if (n < 2 || !IsPowerOfTwo(n)) RaiseNumericError("realft length is not a power of two");
    const std::size_t size = static_cast<std::size_t>(n), half = size / 2;
    std::vector<std::complex<double>> a(size);
    if (sign >= 0) {
        for (std::size_t j = 0; j < size; ++j) a[j] = static_cast<double>(data[j]);
        ComplexFFT(a, +1);
        // For real input H_0 and H_{n/2} have no imaginary part, so both fit in the first two
        // slots; the upper half of the spectrum mirrors the lower as conjugates and is dropped.
        data[0] = static_cast<T>(a[0].real());
        data[1] = static_cast<T>(a[half].real());
        for (std::size_t k = 1; k < half; ++k) {
            data[2 * k] = static_cast<T>(a[k].real());
            data[2 * k + 1] = static_cast<T>(a[k].imag());
        }
        return;
    }
    // Rebuild the Hermitian spectrum; the packed H_0 and H_{n/2} are taken as real.
    a[0] = static_cast<double>(data[0]);
    a[half] = static_cast<double>(data[1]);
    for (std::size_t k = 1; k < half; ++k) {
        a[k] = {static_cast<double>(data[2 * k]), static_cast<double>(data[2 * k + 1])};
        a[size - k] = std::conj(a[k]);
    }
    ComplexFFT(a, -1);
    // The unscaled inverse sum is n h_j, and halving it gives the promised n / 2. For n = 2, {1,
    // 3} packs to {4, -2}, sums back to {2, 6} and returns as {1, 3}.
    for (std::size_t j = 0; j < size; ++j) data[j] = static_cast<T>(0.5 * a[j].real());
}

}  // namespace

void RealFFT(float* data, std::int32_t n, int sign) { RealFFTImpl(data, n, sign); }
void RealFFT(double* data, std::int32_t n, int sign) { RealFFTImpl(data, n, sign); }

// ---- Sorting and selection -----------------------------------------------------------------

namespace {

// Strict weak order with NaN after every number.
template <class T> bool LessNaNLast(T x, T y) {
    // Plain < would make NaN equivalent to every number, which breaks the ordering that
    // std::stable_sort and std::nth_element require.
    if (std::isnan(x)) return false;
    return std::isnan(y) || x < y;
}

template <class T> std::vector<std::int32_t> IndexSortImpl(const T* a, std::size_t n) {
    std::vector<std::int32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [a](std::int32_t i, std::int32_t j) { return LessNaNLast(a[i], a[j]); });
    return idx;
}

template <class T> T SelectImpl(T* a, std::size_t n, std::size_t k) {
    if (k < 1 || k > n) RaiseNumericError("select: k out of range");
    std::nth_element(a, a + (k - 1), a + n, LessNaNLast<T>);
    return a[k - 1];
}

}  // namespace

// Uses plain <, so the NaN-last rule of IndexSort does not hold here.
void HeapSort(float* a, std::size_t n) { HeapSort(a, n, [](float x, float y) { return x < y; }); }
void HeapSort(double* a, std::size_t n) { HeapSort(a, n, [](double x, double y) { return x < y; }); }

std::vector<std::int32_t> IndexSort(const float* a, std::size_t n) { return IndexSortImpl(a, n); }
std::vector<std::int32_t> IndexSort(const double* a, std::size_t n) { return IndexSortImpl(a, n); }

float SelectKthSmallest(float* a, std::size_t n, std::size_t k) { return SelectImpl(a, n, k); }
double SelectKthSmallest(double* a, std::size_t n, std::size_t k) { return SelectImpl(a, n, k); }

// ---- Convolution ---------------------------------------------------------------------------

void ConvolvePeriodic(const float* s, std::int32_t n, const double* resp, std::int32_t m, float* out) {
    if (n < 1 || m < 1 || m % 2 == 0) RaiseNumericError("convlv: response length must be odd");
    const std::int32_t reach = m / 2;
    // While reach < n, one addition or subtraction of n brings an index back into range. A longer
    // response needs the remainder, shifted because % keeps the sign: with n = 3, index -4 gives
    // -1, then 2.
    const bool wraps = reach >= n;
    for (std::int32_t j = 0; j < n; ++j) {
        double sum = resp[0] * s[j];
        for (std::int32_t k = 1; k <= reach; ++k) {
            std::int32_t behind = j - k, ahead = j + k;
            if (wraps) {
                behind = ((behind % n) + n) % n;
                ahead %= n;
            } else {
                if (behind < 0) behind += n;
                if (ahead >= n) ahead -= n;
            }
            sum += resp[k] * s[behind] + resp[m - k] * s[ahead];
        }
        out[j] = static_cast<float>(sum);
    }
}

// ---- Least squares -------------------------------------------------------------------------

LeastSquaresFit FitLeastSquaresSVD(const Eigen::MatrixXd& basis, const Eigen::VectorXd& y, const Eigen::VectorXd& sigma,
                                   bool withCovariance, double tolerance) {
    const Eigen::Index rows = basis.rows(), cols = basis.cols();
    if (rows != y.size() || rows != sigma.size() || rows == 0 || cols == 0)
        RaiseNumericError("svdfit: mismatched sizes");
    const Eigen::VectorXd inverseSigma = sigma.cwiseInverse();
    const Eigen::MatrixXd weighted = inverseSigma.asDiagonal() * basis;
    const Eigen::VectorXd b = y.cwiseProduct(inverseSigma);
    // A zero sigma has become an infinite weight by now, so it is caught here before it reaches
    // the decomposition.
    if (!weighted.allFinite() || !b.allFinite()) RaiseNumericError("svdfit: values are not finite");

    Eigen::JacobiSVD<Eigen::MatrixXd> svd(weighted, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd& w = svd.singularValues();
    const double threshold = tolerance * (w.size() ? w.maxCoeff() : 0.0);
    Eigen::VectorXd inverseW = Eigen::VectorXd::Zero(w.size());
    // The comparison is strict, so an all-zero matrix, whose threshold is 0, inverts nothing and
    // yields zero coefficients instead of dividing by zero.
    for (Eigen::Index i = 0; i < w.size(); ++i)
        if (w(i) > threshold) inverseW(i) = 1.0 / w(i);

    LeastSquaresFit fit;
    fit.a = svd.matrixV() * inverseW.asDiagonal() * (svd.matrixU().transpose() * b);
    // Taken from the actual residual, so it includes whatever misfit the dropped singular
    // directions leave.
    fit.chiSquare = (b - weighted * fit.a).squaredNorm();
    if (withCovariance) {
        const Eigen::MatrixXd scaled = svd.matrixV() * inverseW.asDiagonal();
        // This is V W^-2 V'; dropped directions add nothing, so they do not show up as large
        // variances.
        fit.covariance = scaled * scaled.transpose();
    }
    return fit;
}

Eigen::MatrixXd PolynomialBasis(const Eigen::VectorXd& x, int terms) {
    Eigen::MatrixXd basis(x.size(), std::max(terms, 0));
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        double p = 1;
        // Column j does not depend on terms, so the leading columns serve any lower order, as
        // BGModel::FitSegment relies on. x = 2 with four terms gives 1, 2, 4, 8.
        for (int j = 0; j < terms; ++j, p *= x(i)) basis(i, j) = p;
    }
    return basis;
}

}  // namespace trov::pattern
