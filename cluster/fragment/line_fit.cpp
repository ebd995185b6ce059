/*
 * Fits a straight line by least squares, in double precision throughout. RLINE passes over the
 * points twice, first for the means and then for the deviations, and hands the sums to
 * FitFromMoments, which also serves callers that have gathered the moments themselves. Cases
 * without points or spread return early with the remaining statistics at 0.
 */
#include "cluster/fragment/line_fit.h"

#include <algorithm>
#include <cmath>

namespace dtrov {

namespace {

// A spread below this share of the values' own size is rounding.
constexpr double kNoSpread = 1e-18;

}  // namespace

LineFit FitFromMoments(long long n, double meanX, double meanY, double sxx, double syy, double sxy, double squaresX,
                       double squaresY) {
    LineFit f;
    f.meanX = meanX;
    f.meanY = meanY;
    if (n < 1) return f;
    // The limit grows with the values: ten values near 1000 have squares adding up to 1e7, so a
    // spread up to 1e-11 counts as none.
    const bool spreadX = sxx > kNoSpread * squaresX && sxx > 0.0;
    const bool spreadY = syy > kNoSpread * squaresY && syy > 0.0;
    if (n > 1) {
        f.varianceX = spreadX ? sxx / static_cast<double>(n - 1) : 0.0;
        f.varianceY = spreadY ? syy / static_cast<double>(n - 1) : 0.0;
    }
    f.a = meanY;
    // With constant x no slope can be found, so the line is level at the mean of y.
    if (!spreadX) return f;
    f.b = spreadY ? sxy / sxx : 0.0;
    f.a = meanY - f.b * meanX;
    if (!spreadY) return f;
    // Rounding can carry the quotient just past 1 or -1.
    f.r = std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
    // Two points lie exactly on their line and would make the divisor n - 2 zero.
    if (n > 2) {
        // Rounding can make the residual slightly negative, and its square root would be NaN.
        const double residual = std::max(0.0, syy - f.b * sxy) / static_cast<double>(n - 2);
        f.errorB = std::sqrt(residual / sxx);
        f.errorA = std::sqrt(residual * (1.0 / static_cast<double>(n) + meanX * meanX / sxx));
    }
    return f;
}

LineFit RLINE(const float* x, const float* y, int n) {
    if (n < 1) return {};
    double sumX = 0.0, sumY = 0.0, squaresX = 0.0, squaresY = 0.0;
    for (int i = 0; i < n; ++i) {
        sumX += x[i];
        sumY += y[i];
        squaresX += static_cast<double>(x[i]) * x[i];
        squaresY += static_cast<double>(y[i]) * y[i];
    }
    const double meanX = sumX / n, meanY = sumY / n;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - meanX, dy = y[i] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    return FitFromMoments(n, meanX, meanY, sxx, syy, sxy, squaresX, squaresY);
}

}  // namespace dtrov
