#pragma once
// Periodic discrete wavelet transform of one series of single-precision values, with the
// Daubechies filter of 10 vanishing moments (20 coefficients).
// Layout of a transformed array of N values (0-based): [0] the last smooth coefficient, then
// the detail levels from coarse to fine, level l holding b = 2^(l-1) values at [b .. 2b - 1];
// the finest level is [N/2 .. N-1].

#include <array>
#include <cstdint>
#include <vector>

namespace trov::pattern::wvlt {

struct WaveletFilter {
    std::vector<double> lowPass;     // analysis low-pass coefficients
    std::vector<double> highSource;  // coefficients the high-pass filter is made from
    std::int32_t lowOffset = 0;      // analysis: s[i] takes x[2i + j - lowOffset]
    std::int32_t highOffset = 0;     // analysis: d[i] takes x[2i + k - highOffset]
    std::int32_t lowSynthesisOffset = 0;
    std::int32_t highSynthesisOffset = 0;
};

// The 20 Daubechies coefficients (h[0] = 0.02667..., sum sqrt(2), sum of squares 1), computed
// from their definition by spectral factorisation on first use.
const std::array<double, 20>& Daubechies20();

// The smoothing's filter: both coefficient sets Daubechies20, offsets 2, 16, 2, 16.
const WaveletFilter& Daubechies20Filter();

enum class Direction : int { Synthesis = 0, Analysis = 1 };

// Transform of n values (n a power of two, n >= 2): analysis runs the step over the first
// L values for L = n, n/2, ..., 2; synthesis for L = 2, 4, ..., n. data and out may be the
// same array. The scratch space is the call's own. Cost: 2 * taps multiply-adds per value
// and level, O(n log n).
void TransformSingle(const float* data, std::int32_t n, Direction direction, const WaveletFilter& filter, float* out);

}  // namespace trov::pattern::wvlt
