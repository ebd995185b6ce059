// The nearest-phase review's match values of a noisy real mixture against a known phase, checked
// against scipy, and the combined rank under the test switches and weights.
#include <cmath>
#include <random>

#include "app/core/settings.h"
#include "app/runs/nearest_phase_values.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// The tests work on real measurements or a made curve, and both go through the same two steps: a
// pattern is built from counts, then its peaks are searched.
class NearestPhaseValuesTest : public RunsTest {
protected:
    // Builds a pattern from counts and gives it the peak list that the match values depend on. A
    // test that wants a pattern without peaks calls MeasuredPattern itself.
    static std::unique_ptr<Pattern> Searched(const std::vector<float>& y, const std::string& name) {
        auto p = MeasuredPattern(y, name);
        std::int16_t mode = 0;
        p->PeakSearch(0.05f, mode);
        return p;
    }
};

TEST_F(NearestPhaseValuesTest, SpearmanAndParametricAgreeWithScipy) {
    const std::vector<std::vector<double>> refs = {Resampled("Cu3Au-2.raw"), Resampled("BT86.raw")};
    for (const auto& r : refs)
        if (r.empty()) GTEST_SKIP() << "the real data folder is absent";
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937 random(58);
    const std::vector<float> sampleCounts = NoisyMixture(refs, {0.7, 0.3}, random, 2);
    // The references are narrowed to float once, so scipy and the tested code compare the same
    // single-precision values.
    const std::vector<float> refA(refs[0].begin(), refs[0].end()), refB(refs[1].begin(), refs[1].end());
    const auto scipy = ScipyCorrelations({{"a", sampleCounts, refA}, {"b", sampleCounts, refB}}, Home());
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";

    const auto sample = Searched(sampleCounts, "S1.raw");
    // Without peaks the match values stay zero, so a failed search has to stop the test here, not
    // show up as a disagreement with scipy.
    ASSERT_TRUE(IsArray(sample->peaks()));
    for (const auto& [label, counts] : {std::pair<std::string, std::vector<float>>{"a", refA}, {"b", refB}}) {
        const auto reference = Searched(counts, "R.raw");
        const NearestPhaseValues v = NearestPhaseMatchValues(*sample, reference.get());
        EXPECT_NEAR(v.spearman, scipy.at(label).first, 1e-4) << label;
        EXPECT_NEAR(v.parametric, scipy.at(label).second, 1e-4) << label;
        // The defaults weigh Spearman and the parametric value by one half each.
        const CombinedRank rank = NearestPhaseRank(v, Prefs());
        EXPECT_FLOAT_EQ(rank.denominator, 1.0f);
        EXPECT_NEAR(rank.numerator, 0.5 * (scipy.at(label).first + scipy.at(label).second), 1e-4) << label;
    }
}

TEST_F(NearestPhaseValuesTest, WithoutPeaksOrProfilesTheValuesStayZero) {
    std::vector<float> y(200);
    // The sine has a period of about 63 points, so 200 points hold three full maxima between
    // counts of 50 and 150.
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = 100.0f + 50.0f * std::sin(0.1f * static_cast<float>(i));
    const auto reference = Searched(y, "R.raw");
    const auto noPeaks = MeasuredPattern(y, "S.raw");  // never searched
    const auto shortOne = Searched({1, 5, 1}, "short.raw");
    struct Case {
        const char* what;
        const Pattern* sample;
        const Pattern* reference;
    };
    // Each case spoils one input and keeps the other usable, so the zeros can be put down to that
    // input alone.
    for (const Case& c : {Case{"no peak list", noPeaks.get(), reference.get()},
                          Case{"no reference", reference.get(), nullptr},
                          Case{"short sample", shortOne.get(), reference.get()},
                          Case{"short reference", reference.get(), shortOne.get()}}) {
        const NearestPhaseValues v = NearestPhaseMatchValues(*c.sample, c.reference);
        EXPECT_EQ(v.spearman, 0.0f) << c.what;
        EXPECT_EQ(v.parametric, 0.0f) << c.what;
        EXPECT_EQ(v.kolSmir, 0.0f) << c.what;
        EXPECT_EQ(v.paraPeaks, 0.0f) << c.what;
        // The denominator stays 1.000 because the two default weights of one half still count when
        // their values are zero.
        EXPECT_EQ(CombinedRankText(NearestPhaseRank(v, Prefs()), '.'), "0.000 / 1.000") << c.what;
    }
}

TEST_F(NearestPhaseValuesTest, TheRankTakesTheSwitchedOnTestsOnly) {
    const NearestPhaseValues v{0.9f, 0.8f, 0.5f, 0.25f};
    Settings s = Prefs();
    // By default 0.5 * 0.9 + 0.5 * 0.8 = 0.85. Switching on the third test with weight 1 adds 0.5
    // to the numerator and 1 to the denominator, giving 1.35 over 2.
    EXPECT_EQ(CombinedRankText(NearestPhaseRank(v, s), '.'), "0.850 / 1.000");
    s.ZTma3 = 1;
    s.ZTw3 = 1.0f;
    EXPECT_EQ(CombinedRankText(NearestPhaseRank(v, s), ','), "1,350 / 2,000");
    // With no test switched on both sums are zero; the text shows them side by side, so no
    // division by zero arises.
    s.ZTma1 = s.ZTma2 = s.ZTma3 = s.ZTma4 = 0;
    EXPECT_EQ(CombinedRankText(NearestPhaseRank(v, s), '.'), "0.000 / 0.000");
}

}  // namespace
}  // namespace trov::app::test
