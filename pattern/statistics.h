#pragma once
// Probability functions of the similarity measures and the quantitative analyses: the
// regularized incomplete gamma and beta functions, erfc, the Kolmogorov distribution, and
// the chi-square, Student t and F probabilities built on them. Everything is double
// precision and free of shared state, so the routines may run on several threads at once.
//
// Invalid arguments raise NumericError (pattern/numerics.h, a std::runtime_error) holding the
// message text, as the library's other numeric routines do; every export catches it.

#include <cstddef>

namespace trov::pattern {

// ln Gamma(x) for x > 0.
double LogGamma(double x);

// Regularized lower and upper incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x),
// for a > 0 and x >= 0. Series for x < a + 1, continued fraction above.
// Raise "Invalid arguments in routine gammp" / "... gammq" otherwise.
double GammaP(double a, double x);
double GammaQ(double a, double x);

// Regularized incomplete beta function I_x(a, b) for a, b > 0 and 0 <= x <= 1, by its
// continued fraction (on the side of x where it converges fast).
// Raises "Bad x in routine betai" for x outside 0 .. 1 and "Invalid arguments in routine betai"
// for a or b not above 0.
double BetaI(double a, double b, double x);

// Complementary error function; erfc(x) = Q(1/2, x^2) for x >= 0, 2 - erfc(-x) below.
// NaN gives NaN.
double Erfc(double x);

// Kolmogorov's limiting distribution of the scaled two-sided statistic:
// Q(lambda) = 2 sum_{j>=1} (-1)^(j-1) exp(-2 j^2 lambda^2), 1 for lambda <= 0.
// Small lambda use the equivalent theta-function form, where the series above converges slowly.
double KolmogorovQ(double lambda);

// Probability that chi-square with df degrees of freedom exceeds chisq: Q(df / 2, chisq / 2).
// Raises "Invalid arguments in routine gammq" for df <= 0 or chisq < 0.
double ChiSquareProbability(double chisq, double df);

// Two-sided probability of Student's t with df degrees of freedom: I_{df/(df+t^2)}(df/2, 1/2).
double StudentTProbability(double t, double df);

// Upper-tail probability of F with df1 (numerator) and df2 (denominator) degrees of freedom:
// I_{df2/(df2+df1 F)}(df2/2, df1/2).
double FProbability(double f, double df1, double df2);

// Two-sample Kolmogorov-Smirnov test: d = the largest distance between the two empirical
// distribution functions (ties across the samples count as one step of both), probability =
// KolmogorovQ((sqrt(Ne) + 0.12 + 0.11 / sqrt(Ne)) d) with Ne = n1 n2 / (n1 + n2).
// The inputs are sorted in place; NaN values sort last and are never passed. Both samples
// must hold at least one value.
struct KolmogorovSmirnovResult {
    double d = 0;
    double probability = 1;
};
KolmogorovSmirnovResult KolmogorovSmirnovTwoSample(float* a, std::size_t n1, float* b, std::size_t n2);

}  // namespace trov::pattern
