#pragma once
// Synthetic diffraction-like patterns for the quantitative analyses' tests and benchmarks:
// references of a few Gaussian peaks on a common grid, and mixtures of them with a little noise.

#include <cmath>
#include <cstdint>
#include <vector>

#include "pattern/quant_design.h"

namespace trov::pattern::synthetic {

// Deterministic generator so that every run sees the same patterns.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    double Uniform() {  // [0, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 16777216.0;
    }

private:
    std::uint32_t state_;
};

constexpr float kStart = 10.0f;
constexpr float kEnd = 60.0f;

inline std::vector<float> PeakSeries(std::int32_t n, std::uint32_t seed, int peaks = 8) {
    Lcg rng(seed);
    std::vector<float> y(static_cast<std::size_t>(n), 0.0f);
    const double step = (kEnd - kStart) / n;
    for (int p = 0; p < peaks; ++p) {
        const double centre = kStart + 2.0 + rng.Uniform() * (kEnd - kStart - 4.0);
        const double height = 0.2 + 0.8 * rng.Uniform();
        const double width = 0.05 + 0.1 * rng.Uniform();
        for (std::int32_t i = 0; i < n; ++i) {
            const double d = (kStart + i * step - centre) / width;
            y[static_cast<std::size_t>(i)] += static_cast<float>(height * std::exp(-0.5 * d * d));
        }
    }
    float top = 0.0f;
    for (float v : y) top = std::max(top, v);
    if (top > 0.0f)
        for (float& v : y) v /= top;
    return y;
}

inline QuantPattern Reference(std::int32_t n, std::uint32_t seed) {
    QuantPattern p;
    p.series = PeakSeries(n, seed);
    p.start = kStart;
    p.end = kEnd;
    p.maxIntensity = 1000.0f + static_cast<float>(seed);
    return p;
}

// sum of weight x reference plus uniform noise of the given amplitude.
inline QuantPattern Mixture(const std::vector<const QuantPattern*>& refs, const std::vector<double>& weights,
                            double noise, std::uint32_t seed) {
    QuantPattern p = *refs.front();
    Lcg rng(seed + 7777u);
    for (std::size_t i = 0; i < p.series.size(); ++i) {
        double v = 0.0;
        for (std::size_t k = 0; k < refs.size(); ++k) v += weights[k] * refs[k]->series[i];
        p.series[i] = static_cast<float>(v + noise * (rng.Uniform() - 0.5));
    }
    p.maxIntensity = 1.0f;
    return p;
}

}  // namespace trov::pattern::synthetic
