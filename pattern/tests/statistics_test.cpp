/*
 * Checks the special functions and probabilities first at points with closed-form answers, then
 * over wide argument grids against SciPy. The SciPy tests write their arguments as text, one line
 * per case or sample, hand them to a Python script and compare the numbers it prints by position.
 * The script must therefore print in the order the cases were pushed. Without SciPy those two
 * tests are skipped and the closed-form ones still run.
 */
#include "pattern/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pattern/similarity_exports.h"
#include "pattern/tests/similarity_fixtures.h"

namespace trov::pattern {
namespace {

// Seventeen significant digits let Python parse back the very same double. The longest such text,
// like -1.2345678901234567e-308, has 24 characters, so 40 leaves room.
std::string Format(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

TEST(Statistics, KnownValues) {
    EXPECT_DOUBLE_EQ(GammaP(1.0, 2.0), 1.0 - std::exp(-2.0));
    EXPECT_DOUBLE_EQ(GammaQ(1.0, 2.0), std::exp(-2.0));
    EXPECT_EQ(GammaQ(3.0, 0.0), 1.0);
    EXPECT_NEAR(BetaI(2.0, 3.0, 0.4), 0.5248, 1e-12);  // 1 - (1-x)^4 - 4x(1-x)^3
    EXPECT_EQ(BetaI(2.0, 3.0, 0.0), 0.0);
    EXPECT_EQ(BetaI(2.0, 3.0, 1.0), 1.0);
    EXPECT_NEAR(Erfc(0.5), std::erfc(0.5), 1e-14);
    EXPECT_NEAR(Erfc(-1.3), std::erfc(-1.3), 1e-14);
    EXPECT_EQ(Erfc(0.0), 1.0);
    EXPECT_TRUE(std::isnan(Erfc(NAN)));
    EXPECT_EQ(KolmogorovQ(0.0), 1.0);
    EXPECT_NEAR(StudentTProbability(0.0, 10.0), 1.0, 1e-15);
    // With two degrees of freedom the chi-square tail is exp(-x/2), so x = 2 gives exp(-1).
    EXPECT_NEAR(ChiSquareProbability(2.0, 2.0), std::exp(-1.0), 1e-14);
    EXPECT_NEAR(LogGamma(5.0), std::log(24.0), 1e-14);
}

TEST(Statistics, TheExportedKolmogorovQIsTheLibrarysOwn) {
    for (double lambda : {-1.0, 0.0, 0.3, 1.17, 1.18, 2.5, 40.0}) EXPECT_EQ(Kolmogorov_Q(lambda), KolmogorovQ(lambda)) << lambda;
    // NaN needs its own check because it compares unequal even to itself, which would fail the
    // exact comparison above.
    EXPECT_TRUE(std::isnan(Kolmogorov_Q(NAN)));
}

TEST(Statistics, InvalidArgumentsRaiseTheirMessage) {
    // Returns the text of the runtime_error that f throws, or an empty string when f returns
    // normally, so a missing throw shows up as a mismatch. Both returns spell out std::string
    // because a lambda's deduced return type must be the same in each.
    const auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // The chi-square call reports the name of the incomplete gamma routine, so these texts also
    // pin which routine rejects the arguments.
    EXPECT_EQ(message([] { ChiSquareProbability(-1.0, 3.0); }), "Invalid arguments in routine gammq");
    EXPECT_EQ(message([] { ChiSquareProbability(1.0, 0.0); }), "Invalid arguments in routine gammq");
    EXPECT_EQ(message([] { GammaP(0.0, 1.0); }), "Invalid arguments in routine gammp");
    EXPECT_EQ(message([] { BetaI(1.0, 1.0, 1.5); }), "Bad x in routine betai");
    // With the usual x = d2 / (d2 + d1 * f), this is 4 / (4 - 6) = -2, outside 0 to 1.
    EXPECT_EQ(message([] { FProbability(-2.0, 3.0, 4.0); }), "Bad x in routine betai");
    EXPECT_EQ(message([] { BetaI(0.0, 1.0, 0.5); }), "Invalid arguments in routine betai");
}

TEST(Statistics, TwoSampleKolmogorovSmirnovCountsTiesAcrossSamplesOnce) {
    // One value in the first sample and three equal ones in the second: the distribution
    // functions are equal everywhere.
    std::vector<float> a = {1.0f}, b = {1.0f, 1.0f, 1.0f};
    // Stepping through the tied values one at a time would compare 1 with 1/3 and give d = 2/3;
    // ties have to be passed in both samples before the difference is taken.
    EXPECT_EQ(KolmogorovSmirnovTwoSample(a.data(), a.size(), b.data(), b.size()).d, 0.0);
    std::vector<float> c = {1, 2, 3}, d = {4, 5};
    const auto r = KolmogorovSmirnovTwoSample(c.data(), c.size(), d.data(), d.size());
    EXPECT_EQ(r.d, 1.0);
    // The effective size is 3 * 2 / (3 + 2) = 6/5. As d is 1, the argument below is the bare
    // correction factor, about 1.316.
    const double en = std::sqrt(6.0 / 5.0);
    EXPECT_DOUBLE_EQ(r.probability, KolmogorovQ(en + 0.12 + 0.11 / en));
}

// Every function against scipy.special over a spread of arguments.
TEST(Statistics, AgreesWithScipy) {
    // p and q are the function's parameters and x its argument; a function with fewer parameters
    // gets 0 in the fields it ignores. The name selects the branch both in the script and in the
    // loop below.
    struct Case {
        const char* name;
        double p, q, x;
    };
    std::vector<Case> cases;
    for (double a : {0.1, 0.5, 1.0, 2.5, 10.0, 47.5, 400.0, 5000.0})
        for (double x : {0.0, 0.01, 0.3, 1.0, 2.0, 9.0, 50.0, 420.0, 5100.0}) {
            cases.push_back({"gammainc", a, 0, x});
            cases.push_back({"gammaincc", a, 0, x});
        }
    for (double a : {0.5, 1.0, 3.5, 20.0, 500.0, 2500.0})
        for (double b : {0.5, 2.0, 11.0, 900.0})
            for (double x : {0.0, 0.001, 0.2, 0.5, 0.77, 0.99, 0.9999, 1.0}) cases.push_back({"betainc", a, b, x});
    for (double x : {-3.0, -0.7, 0.0, 0.2, 1.0, 2.5, 6.0, 12.0}) cases.push_back({"erfc", 0, 0, x});
    for (double x : {0.05, 0.3, 0.6, 0.9, 1.1, 1.17, 1.19, 1.5, 2.0, 3.0, 5.0}) cases.push_back({"kolmogorov", 0, 0, x});
    for (double df : {1.0, 2.0, 7.0, 30.0, 250.0})
        for (double x : {0.0, 0.5, 3.0, 12.0, 80.0, 300.0}) cases.push_back({"chdtrc", df, 0, x});
    for (double df : {1.0, 3.0, 12.0, 100.0, 2000.0})
        for (double t : {-4.0, -0.3, 0.0, 0.8, 2.2, 9.0}) cases.push_back({"tprob", df, 0, t});
    for (double d1 : {1.0, 4.0, 20.0})
        for (double d2 : {2.0, 9.0, 150.0})
            for (double f : {0.0, 0.4, 1.0, 3.3, 25.0}) cases.push_back({"fdtrc", d1, d2, f});

    std::string input;
    // The script splits each line at blanks into exactly four fields, so a name must not contain
    // any.
    for (const Case& c : cases) input += std::string(c.name) + " " + Format(c.p) + " " + Format(c.q) + " " + Format(c.x) + "\n";
    // stdtr gives the lower tail, so tprob doubles it at -|t| to get the two-sided probability.
    const char* script = R"(
import scipy.special as sp
for line in INPUT.splitlines():
    name, p, q, x = line.split()
    p, q, x = float(p), float(q), float(x)
    if name == 'gammainc': v = sp.gammainc(p, x)
    elif name == 'gammaincc': v = sp.gammaincc(p, x)
    elif name == 'betainc': v = sp.betainc(p, q, x)
    elif name == 'erfc': v = sp.erfc(x)
    elif name == 'kolmogorov': v = sp.kolmogorov(x)
    elif name == 'chdtrc': v = sp.chdtrc(p, x)
    elif name == 'tprob': v = 2.0 * sp.stdtr(p, -abs(x))
    elif name == 'fdtrc': v = sp.fdtrc(p, q, x)
    print(repr(float(v)))
)";
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    const auto output = test::RunScipyScript(script, input);
    ASSERT_TRUE(output);
    const std::vector<double>& expected = *output;
    // The results carry no names, only positions: a missing line would shift every later
    // comparison.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string name = c.name;
        // Stays 0 if no branch matches, so a new function needs a branch here as well as in the
        // script. The probabilities take the statistic first and the degrees of freedom after it,
        // the reverse of SciPy's order.
        double actual = 0;
        if (name == "gammainc") actual = GammaP(c.p, c.x);
        else if (name == "gammaincc") actual = GammaQ(c.p, c.x);
        else if (name == "betainc") actual = BetaI(c.p, c.q, c.x);
        else if (name == "erfc") actual = Erfc(c.x);
        else if (name == "kolmogorov") actual = KolmogorovQ(c.x);
        else if (name == "chdtrc") actual = ChiSquareProbability(c.x, c.p);
        else if (name == "tprob") actual = StudentTProbability(c.x, c.p);
        else if (name == "fdtrc") actual = FProbability(c.x, c.p, c.q);
        const std::string what = name + "(" + Format(c.p) + ", " + Format(c.q) + ", " + Format(c.x) + ")";
        // Relative where the value is far from 0, absolute near 0.
        EXPECT_NEAR(expected[k], actual, 1e-11 + 1e-9 * std::fabs(expected[k])) << what;
    }
}

TEST(Statistics, TwoSampleKolmogorovSmirnovAgreesWithScipy) {
    std::mt19937 random(7);
    std::vector<std::vector<float>> samples;
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_int_distribution<int> counts(0, 12);  // many ties, inside and across samples
    for (int k = 0; k < 6; ++k) {
        // Sizes grow from 20 and 15 to 205 and 280, so the two samples of a pair are never equally
        // long.
        const std::size_t n1 = 20 + 37 * k, n2 = 15 + 53 * k;
        std::vector<float> a(n1), b(n2);
        for (auto& v : a) v = k % 2 ? normal(random) : static_cast<float>(counts(random));
        // Odd pairs are normal samples shifted by 0.2 and pair 4 is counts shifted by 1; pairs 0
        // and 2 draw both samples from one distribution.
        for (auto& v : b) v = k % 2 ? normal(random) + 0.2f : static_cast<float>(counts(random) + (k == 4 ? 1 : 0));
        samples.push_back(a);
        samples.push_back(b);
    }
    std::string input;
    for (const auto& s : samples) {
        // Widening a float to double is exact, so the ties survive the trip through text.
        for (float v : s) input += Format(v) + " ";
        input += "\n";
    }
    // Recomputes the probability from SciPy's d with the same corrected argument, not ks_2samp's
    // own p-value, which follows another formula.
    const char* script = R"(
import numpy as np
from scipy import stats, special
lines = [np.array([float(v) for v in l.split()]) for l in INPUT.splitlines() if l.strip()]
for a, b in zip(lines[0::2], lines[1::2]):
    d = stats.ks_2samp(a, b).statistic
    en = np.sqrt(len(a) * len(b) / (len(a) + len(b)))
    print(repr(float(d)), repr(float(special.kolmogorov((en + 0.12 + 0.11 / en) * d))))
)";
    if (!test::HasScipy()) GTEST_SKIP() << "scipy is not installed";
    const auto output = test::RunScipyScript(script, input);
    ASSERT_TRUE(output);
    const std::vector<double>& expected = *output;
    // Two samples go in and two numbers, d and probability, come out per pair, so both lists have
    // 12 entries and index k serves both.
    ASSERT_EQ(expected.size(), samples.size());
    for (std::size_t k = 0; k + 1 < samples.size(); k += 2) {
        auto a = samples[k], b = samples[k + 1];
        const auto r = KolmogorovSmirnovTwoSample(a.data(), a.size(), b.data(), b.size());
        EXPECT_NEAR(expected[k], r.d, 1e-12) << "pair " << k / 2;
        EXPECT_NEAR(expected[k + 1], r.probability, 1e-10) << "pair " << k / 2;
    }
}

}  // namespace
}  // namespace trov::pattern
