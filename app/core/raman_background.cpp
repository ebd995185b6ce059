/*
 * Estimates a baseline by clipping peaks over shrinking windows, then shifts it by a multiple of
 * the noise measured on the untouched input.
 */
#include "app/core/raman_background.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace trov::app {

namespace {

// Robust noise level of a series from its first differences.
double NoiseLevel(const std::vector<double>& v) {
    if (v.size() < 2) return 0.0;
    std::vector<double> d(v.size() - 1);
    for (std::size_t i = 1; i < v.size(); ++i) d[i - 1] = std::fabs(v[i] - v[i - 1]);
    // For an even number of differences this picks the upper of the two middle ones.
    const auto middle = d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2);
    std::nth_element(d.begin(), middle, d.end());
    return *middle / 0.6745 / std::sqrt(2.0);
}

}  // namespace

std::int32_t RemoveBackground(std::int32_t count, const float* input, float* background, std::int32_t w, float b) {
    if (count < 1 || !input || !background) return 1;
    if (w < 1) return 2;
    const std::size_t n = static_cast<std::size_t>(count);
    std::vector<double> v(input, input + n);
    if (!std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); }) || !std::isfinite(b)) return 3;

    std::vector<double> next(v);
    // Keeps both neighbours inside the series: 5 points allow k up to 2, and fewer than 3 points
    // skip clipping altogether.
    const std::size_t widest = std::min<std::size_t>(static_cast<std::size_t>(w), (n - 1) / 2);
    for (std::size_t k = widest; k >= 1; --k) {
        // Results go to a second buffer so that each point sees only the previous pass's values; k
        // points at either end stay unchanged.
        for (std::size_t i = k; i + k < n; ++i) next[i] = std::min(v[i], 0.5 * (v[i - k] + v[i + k]));
        std::copy(next.begin() + static_cast<std::ptrdiff_t>(k), next.end() - static_cast<std::ptrdiff_t>(k),
                  v.begin() + static_cast<std::ptrdiff_t>(k));
    }

    const double shift = static_cast<double>(b) * NoiseLevel(std::vector<double>(input, input + n));
    for (std::size_t i = 0; i < n; ++i) background[i] = static_cast<float>(std::min<double>(v[i] + shift, input[i]));
    return 0;
}

}  // namespace trov::app
