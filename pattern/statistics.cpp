#include "pattern/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "pattern/numerics.h"

namespace trov::pattern {

namespace {

constexpr double kEpsilon = 1e-15;
// Keeps the continued fractions' denominators away from 0 (Lentz's method).
constexpr double kTiny = 1e-300;
// Far beyond what any argument the library meets needs (about sqrt(a) terms near the
// switch-over point); reaching it means the arguments are out of any sensible range.
constexpr int kMaxTerms = 100000;

[[noreturn]] void Fail(const char* message) { RaiseNumericError(message); }

// P(a, x) by the series exp(-x) x^a / Gamma(a) * sum_n x^n / (a (a+1) ... (a+n)); x < a + 1.
double GammaSeries(double a, double x) {
    double term = 1.0 / a;
    double sum = term;
    double ap = a;
    for (int n = 0; n < kMaxTerms; ++n) {
        ap += 1.0;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kEpsilon) return sum * std::exp(-x + a * std::log(x) - LogGamma(a));
    }
    Fail("Incomplete gamma series did not converge");
}

// Q(a, x) by Legendre's continued fraction
//   Gamma(a, x) = exp(-x) x^a (1 / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / (x + 5 - a - ...))))
// evaluated with Lentz's method; x >= a + 1.
double GammaContinuedFraction(double a, double x) {
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kMaxTerms; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kEpsilon) return std::exp(-x + a * std::log(x) - LogGamma(a)) * h;
    }
    Fail("Incomplete gamma continued fraction did not converge");
}

// The continued fraction of I_x(a, b) (without its front factor), converging fast for
// x < (a + 1) / (a + b + 2):
//   1 / (1 + d1 / (1 + d2 / (1 + ...))), d_{2m+1} = -(a+m)(a+b+m) x / ((a+2m)(a+2m+1)),
//   d_{2m} = m (b-m) x / ((a+2m-1)(a+2m)).
double BetaContinuedFraction(double a, double b, double x) {
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 - qab * x / qap;
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= kMaxTerms; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kEpsilon) return h;
    }
    Fail("Incomplete beta continued fraction did not converge");
}

}  // namespace

double LogGamma(double x) {
    int sign = 0;
    return ::lgamma_r(x, &sign);  // the reentrant form: std::lgamma writes a global
}

double GammaP(double a, double x) {
    if (std::isnan(a) || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x < 0.0 || a <= 0.0) Fail("Invalid arguments in routine gammp");
    if (x == 0.0) return 0.0;
    if (std::isinf(x)) return 1.0;
    return x < a + 1.0 ? GammaSeries(a, x) : 1.0 - GammaContinuedFraction(a, x);
}

double GammaQ(double a, double x) {
    if (std::isnan(a) || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x < 0.0 || a <= 0.0) Fail("Invalid arguments in routine gammq");
    if (x == 0.0) return 1.0;
    if (std::isinf(x)) return 0.0;
    return x < a + 1.0 ? 1.0 - GammaSeries(a, x) : GammaContinuedFraction(a, x);
}

double BetaI(double a, double b, double x) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x < 0.0 || x > 1.0) Fail("Bad x in routine betai");
    if (a <= 0.0 || b <= 0.0) Fail("Invalid arguments in routine betai");
    if (x == 0.0) return 0.0;
    if (x == 1.0) return 1.0;
    const double front =
        std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0)) return front * BetaContinuedFraction(a, b, x) / a;
    return 1.0 - front * BetaContinuedFraction(b, a, 1.0 - x) / b;
}

double Erfc(double x) {
    if (std::isnan(x)) return x;
    const double q = GammaQ(0.5, x * x);
    return x >= 0.0 ? q : 2.0 - q;
}

double KolmogorovQ(double lambda) {
    if (std::isnan(lambda)) return lambda;
    if (lambda <= 0.0) return 1.0;
    constexpr double pi = std::numbers::pi;
    if (lambda < 1.18) {
        // Q = 1 - sqrt(2 pi) / lambda * sum_k exp(-(2k-1)^2 pi^2 / (8 lambda^2)); the ratio of
        // consecutive terms is below exp(-pi^2 / lambda^2), so a few terms suffice.
        const double f = -pi * pi / (8.0 * lambda * lambda);
        double sum = 0.0;
        for (int k = 1; k < 100; ++k) {
            const double odd = 2.0 * k - 1.0;
            const double term = std::exp(f * odd * odd);
            sum += term;
            if (term <= sum * 1e-17) break;
        }
        return 1.0 - std::sqrt(2.0 * pi) / lambda * sum;
    }
    const double f = -2.0 * lambda * lambda;
    double sum = 0.0;
    double sign = 1.0;
    for (int j = 1; j < 100; ++j) {
        const double term = std::exp(f * j * j);
        sum += sign * term;
        if (term <= std::fabs(sum) * 1e-17) break;
        sign = -sign;
    }
    return 2.0 * sum;
}

double ChiSquareProbability(double chisq, double df) { return GammaQ(0.5 * df, 0.5 * chisq); }

double StudentTProbability(double t, double df) { return BetaI(0.5 * df, 0.5, df / (df + t * t)); }

double FProbability(double f, double df1, double df2) { return BetaI(0.5 * df2, 0.5 * df1, df2 / (df2 + df1 * f)); }

KolmogorovSmirnovResult KolmogorovSmirnovTwoSample(float* a, std::size_t n1, float* b, std::size_t n2) {
    KolmogorovSmirnovResult result;
    if (n1 == 0 || n2 == 0) return result;
    const auto nanLast = [](float x, float y) { return x < y || (!std::isnan(x) && std::isnan(y)); };
    std::sort(a, a + n1, nanLast);
    std::sort(b, b + n2, nanLast);
    const double en1 = static_cast<double>(n1), en2 = static_cast<double>(n2);
    // Step both empirical distribution functions over each distinct value, so that a value
    // present in both samples moves both before the distance is taken.
    std::size_t i = 0, j = 0;
    double d = 0.0;
    while (i < n1 && j < n2) {
        const float v = std::isnan(a[i]) ? b[j] : std::isnan(b[j]) ? a[i] : std::min(a[i], b[j]);
        const std::size_t i0 = i, j0 = j;
        while (i < n1 && a[i] <= v) ++i;
        while (j < n2 && b[j] <= v) ++j;
        if (i == i0 && j == j0) break;  // only NaN left
        d = std::max(d, std::fabs(static_cast<double>(i) / en1 - static_cast<double>(j) / en2));
    }
    const double en = std::sqrt(en1 * en2 / (en1 + en2));
    result.d = d;
    result.probability = KolmogorovQ((en + 0.12 + 0.11 / en) * d);
    return result;
}

}  // namespace trov::pattern
