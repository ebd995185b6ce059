#include "pattern/profile_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace trov::pattern {

double HeldValue(float v) {
    if (!std::isfinite(v)) return v;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, v);
    double held = v;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, held);
    return held;
}

double WholePoints(double v) {
    if (!std::isfinite(v)) return v;
    const double nearest = std::round(v);
    // Held values carry about 16 digits; a few units of the last of them, relative to the count.
    return std::fabs(v - nearest) <= 1e-9 * std::max(1.0, std::fabs(v)) ? nearest : std::trunc(v);
}

GridPlacement PlaceOnGrid(std::int32_t n, double start, double end) {
    const double range = end - start;
    if (!(range != 0.0) || n < 2) return {};
    const double step = static_cast<double>(n - 1) / (range * kPointsPerUnit);
    if (!(step > 0.0)) return {};
    // Points that all lie within half a grid point of their place on it are on the grid:
    // reading them again onto it would only smooth their noise.
    if (std::fabs(step - 1.0) * static_cast<double>(n - 1) < 0.5) return {};
    const double count = WholePoints(static_cast<double>(n) / step);
    if (!(count >= 0.0) || count >= 2147483648.0) return {};  // negative, or more than can be held
    return {true, step, count};
}

std::int32_t NextPowerOfTwo(std::int32_t n) {
    std::int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

float InterpolateLinear(float g, float x1, float y1, float x2, float y2) {
    if (y2 == y1 || x2 == x1) return y1;
    return y1 + (g - x1) * (y2 - y1) / (x2 - x1);
}

namespace {

// Value at t of the polynomial through (0, y[0]) .. (k-1, y[k-1]), by Neville's recurrence.
double Neville(const float* y, std::int32_t k, double t) {
    std::vector<double> p(y, y + k);
    for (std::int32_t level = 1; level < k; ++level)
        for (std::int32_t i = 0; i + level < k; ++i)
            p[i] = ((t - (i + level)) * p[i] + (i - t) * p[i + 1]) / (i - (i + level));
    return p[0];
}

}  // namespace

void ResampleByPolynomial(const float* y, std::int32_t n, float* out, std::int32_t m, std::int32_t k) {
    if (n <= 0 || m <= 0) return;
    k = std::min(k, n);
    for (std::int32_t r = 0; r < m; ++r) {
        const float x = static_cast<float>(r) * static_cast<float>(n) / static_cast<float>(m);
        std::int32_t s = static_cast<std::int32_t>(x - static_cast<float>(k / 2));
        s = std::clamp(s, 0, n - k);
        out[r] = static_cast<float>(Neville(y + s, k, static_cast<double>(x) - s));
    }
}

void ResampleByPolynomialAtStep(const float* y, std::int32_t n, float* out, std::int32_t m, double step,
                                std::int32_t k) {
    if (n <= 0 || m <= 0) return;
    k = std::min(k, n);
    for (std::int32_t r = 0; r < m; ++r) {
        const double x = static_cast<double>(r) * step;
        // A grid point on a measured one takes its value as it is.
        if (x == std::floor(x) && x <= static_cast<double>(n - 1)) {
            out[r] = y[static_cast<std::size_t>(x)];
            continue;
        }
        std::int32_t s = static_cast<std::int32_t>(std::clamp(x - static_cast<double>(k / 2), -1.0, static_cast<double>(n)));
        s = std::clamp(s, 0, n - k);
        out[r] = static_cast<float>(Neville(y + s, k, x - s));
    }
}

void ResampleXYLinear(const float* x, const float* y, std::size_t points, float* out, std::int32_t count,
                      float firstX, float step) {
    if (points == 0 || count <= 0) return;
    // Indices below are 1-based as in the search rule; x1(i) is x[i - 1].
    const auto last = static_cast<std::int32_t>(points);
    std::int32_t j = 1;
    float g = firstX;
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t limit = std::min(count, last);
        std::int32_t k = j;
        while (k <= limit && x[k - 1] < g) ++k;
        if (k > limit) k = count + 1;
        std::int32_t a = k;
        if (a + 1 > last) a = last - 1;  // the pair would run past the data
        if (a < 1) {
            out[i - 1] = y[0];
        } else {
            out[i - 1] = InterpolateLinear(g, x[a - 1], y[a - 1], x[a], y[a]);
        }
        j = std::max(1, k - 1);
        g = g + step;
    }
}

}  // namespace trov::pattern
