/*
 * Produces the four rank weights and the texts that display them, from the settings at startup and
 * from typed texts later. The order Spearman, parametric, Kol-Smir, Para Peaks is the same in the
 * settings, the label array and the typed texts, and has to stay so because the values are matched
 * by position. Numbers pass through the user's decimal separator in both directions.
 */
#include "app/matching/rank_weights.h"

#include <cmath>
#include <limits>

#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"

namespace trov::app {

namespace {

// Formatted "#0.00" and read back, as the window keeps a weight.
float TwoDecimals(float value) {
    // Rounds by way of text: 0.456 becomes "0.46" and is read back as 0.46. A text that does not
    // read back gives 0.
    return ParseRegionalSingle(FixedText(value, 2, UserSeparator())).value_or(0.0f);
}

}  // namespace

MatchResult StartupRankWeights() {
    const Settings& s = Prefs();
    MatchResult w;
    w.spearman = TwoDecimals(static_cast<float>(s.gM1) * s.gMatchW1);
    w.parametric = TwoDecimals(static_cast<float>(s.gM2) * s.gMatchW2);
    w.kolSmir = TwoDecimals(static_cast<float>(s.gM3) * s.gMatchW3);
    w.paraPeaks = TwoDecimals(static_cast<float>(s.gM4) * s.gMatchW4);
    return w;
}

MatchSettingsTexts ResetMatchSettings(const MatchResult& weights, const Pattern& sample,
                                      const MatchingOptions& options) {
    const Settings& s = Prefs();
    MatchSettingsTexts t;
    const char sep = UserSeparator();
    // The use flag is applied to whatever weights are passed in, so a test with flag 0 shows 0.00
    // even if its weight is not 0.
    t.weightLabels = {FixedText(static_cast<float>(s.gM1) * weights.spearman, 2, sep),
                      FixedText(static_cast<float>(s.gM2) * weights.parametric, 2, sep),
                      FixedText(static_cast<float>(s.gM3) * weights.kolSmir, 2, sep),
                      FixedText(static_cast<float>(s.gM4) * weights.paraPeaks, 2, sep)};
    // Both ends are worked out before either text is set, so a sample that throws while being read
    // leaves the range texts unset, and the thresholds below are still filled.
    try {
        // A sample without "Scale Factor" is taken at 1, as the window sets it when it gets one.
        const Variant sfItem = sample.item("Scale Factor");
        const float sf = sfItem.deref().isNull() ? 1.0f : ToSingle(sfItem);
        // A zero factor would divide by zero, so the range texts stay unset. With factor 2, a
        // start of 10 is shown as 5.
        if (sf != 0.0f) {
            const float lo = sample.StartAngle() / sf;
            const float hi = sample.EndAngle() / sf;
            if (options.flipVertical) {
                t.minRange = FixedText(lo, 1, sep);
                t.maxRange = FixedText(hi, 1, sep);
            } else {
                t.minRange = SingleText(lo, sep);
                t.maxRange = SingleText(hi, sep);
            }
        }
    } catch (...) {
    }
    const std::string point2 = SingleText(0.2f, sep);
    t.thresholds = {point2, point2, point2, point2};
    return t;
}

std::optional<MatchResult> RankWeightsFromTexts(const std::array<std::string, 4>& texts) {
    std::array<float, 4> v{};
    // Summed in long double because two weights of 3e38 each fit a single while their sum, 6e38,
    // does not. Sizes are added without sign, so 3e38 and -3e38 are refused as well.
    long double reach = 0.0L;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::optional<float> x = ParseRegionalSingle(texts[k]);
        if (!x) return std::nullopt;
        v[k] = *x;
        reach += std::fabs(static_cast<long double>(*x));
    }
    // The rank of four test values of 1 must itself be a number of the rank's range.
    if (reach > static_cast<long double>(std::numeric_limits<float>::max())) return std::nullopt;
    MatchResult w;
    w.spearman = v[0];
    w.parametric = v[1];
    w.kolSmir = v[2];
    w.paraPeaks = v[3];
    return w;
}

}  // namespace trov::app
