#pragma once
// General numeric routines of the pattern library: Savitzky-Golay coefficients, a real FFT
// with a packed half-complex layout, heap and index sorts, selection, periodic convolution
// and weighted linear least squares by singular value decomposition.
// Arrays here are 0-based; where the processing code counts from 1 it says so itself.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>

namespace trov::pattern {

// A fatal numeric error; its text is the message. Every numeric export catches it.
class NumericError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
[[noreturn]] void RaiseNumericError(const std::string& message);

// ---- Savitzky-Golay ------------------------------------------------------------------------

// Filter coefficients for a window of nl points to the left and nr to the right, fitting a
// polynomial of order m and taking its coefficient of x^ld (the ld-th derivative divided by
// ld!, per point spacing). np >= nl + nr + 1 values are returned in wrap-around order:
// c[0] for the point itself, c[k] for the k-th point to the left (k = 1 .. nl) and c[np - k]
// for the k-th point to the right (k = 1 .. nr); the rest are 0.
// Raises NumericError for impossible arguments (ld > m, nl + nr < m, np too small).
std::vector<double> SavitzkyGolay(int np, int nl, int nr, int ld, int m);

// ---- Fourier transform ---------------------------------------------------------------------

// In-place complex FFT of n = 2^k values: A_k = sum_j a_j exp(sign * 2 pi i j k / n), sign +1 or -1.
void ComplexFFT(std::vector<std::complex<double>>& a, int sign);

// Real FFT of n = 2^k values (n >= 2) in place, with the packed half-complex layout
//   data[0] = H_0, data[1] = H_{n/2}, data[2k] = Re H_k, data[2k + 1] = Im H_k (k = 1 .. n/2 - 1),
// where H_k = sum_j h_j exp(+2 pi i j k / n).
// sign +1: real series -> packed spectrum.
// sign -1: packed spectrum -> (n / 2) h_j, h_j = (1/n) sum_k H_k exp(-2 pi i j k / n) over the
//          Hermitian spectrum; the 2/n normalisation is left to the caller, so a forward
//          transform followed by an inverse one multiplies by n / 2.
// Raises NumericError when n is not a power of two.
void RealFFT(float* data, std::int32_t n, int sign);
void RealFFT(double* data, std::int32_t n, int sign);

// ---- Sorting and selection -----------------------------------------------------------------

// Heap sort (Williams/Floyd, as in Knuth's Algorithm H): build the heap by sifting down from
// the middle, then move the top behind the heap one element at a time. O(n log n), in place,
// never reads outside the array whatever the comparison does (NaN included).
// Ascending by less; equal elements end up in the order this algorithm leaves them.
template <class T, class Less> void HeapSort(T* a, std::size_t n, Less less) {
    if (n < 2) return;
    // 1-based view of the heap: element i is a[i - 1].
    auto at = [a](std::size_t i) -> T& { return a[i - 1]; };
    std::size_t l = n / 2 + 1, ir = n;
    for (;;) {
        T moving;
        if (l > 1) {
            moving = std::move(at(--l));
        } else {
            moving = std::move(at(ir));
            at(ir) = std::move(at(1));
            if (--ir == 1) {
                at(1) = std::move(moving);
                return;
            }
        }
        std::size_t i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && less(at(j), at(j + 1))) ++j;
            if (!less(moving, at(j))) break;
            at(i) = std::move(at(j));
            i = j;
            j += j;
        }
        at(i) = std::move(moving);
    }
}
void HeapSort(float* a, std::size_t n);
void HeapSort(double* a, std::size_t n);

// Indices 0 .. n-1 ordered so that a[idx[0]] <= a[idx[1]] <= ...; equal values keep their input
// order, NaN values go last.
std::vector<std::int32_t> IndexSort(const float* a, std::size_t n);
std::vector<std::int32_t> IndexSort(const double* a, std::size_t n);

// The k-th smallest (k from 1) of n values; the array is rearranged. NaN counts as largest.
// Raises NumericError when k is outside 1 .. n.
float SelectKthSmallest(float* a, std::size_t n, std::size_t k);
double SelectKthSmallest(double* a, std::size_t n, std::size_t k);

// ---- Convolution ---------------------------------------------------------------------------

// Periodic convolution over n points with a response of m values (m odd) given in wrap-around
// order (r_0 = resp[0], r_k = resp[k], r_{-k} = resp[m - k]):
//   out[j] = sum_k r_k s[(j - k) mod n].
// A response longer than the series wraps round it more than once.
// With Savitzky-Golay coefficients as the response this is sum_k c_k s[j + k].
// Cost O(n m), summed in double precision. out may not alias s.
void ConvolvePeriodic(const float* s, std::int32_t n, const double* resp, std::int32_t m, float* out);

// ---- Least squares -------------------------------------------------------------------------

struct LeastSquaresFit {
    Eigen::VectorXd a;           // coefficients of the basis functions
    double chiSquare = 0;        // sum of ((y - fit) / sigma)^2
    Eigen::MatrixXd covariance;  // of the coefficients; empty unless asked for
};

// Weighted linear least squares by singular value decomposition: minimises
// sum_i ((y_i - sum_j a_j basis(i, j)) / sigma_i)^2. Singular values below tolerance times the
// largest are treated as 0 (their directions get no coefficient). sigma must not hold 0.
// Raises NumericError for mismatched sizes or when the decomposition fails.
LeastSquaresFit FitLeastSquaresSVD(const Eigen::MatrixXd& basis, const Eigen::VectorXd& y, const Eigen::VectorXd& sigma,
                                   bool withCovariance = false, double tolerance = 1e-5);

// The basis 1, x, x^2, ..., x^(terms - 1) at every x (rows: points).
Eigen::MatrixXd PolynomialBasis(const Eigen::VectorXd& x, int terms);

}  // namespace trov::pattern
