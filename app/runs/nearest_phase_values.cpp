/*
 * Scores a sample's pattern against one known phase and merges the four match values into a
 * weighted sum and its total weight. NearestPhaseRank works on the values alone, so it can be
 * repeated under other settings without matching again.
 */
#include "app/runs/nearest_phase_values.h"

#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"

namespace trov::app {

namespace {

// The processed profile, or the raw one without it, when it reaches index 3.
bool HasLongProfile(const Pattern& p) {
    Variant profile = p.ProcessedProfile();
    // The raw profile stands in only when there is no processed array; a processed one that is too
    // short is not replaced.
    if (!IsArray(profile)) profile = p.profile();
    return IsArray(profile) && profile.deref().array()->upperBound() >= 3;
}

}  // namespace

NearestPhaseValues NearestPhaseMatchValues(const Pattern& sample, const Pattern* reference) {
    NearestPhaseValues v;
    if (!HasLongProfile(sample) || !IsArray(sample.peaks())) return v;
    if (reference == nullptr || !HasLongProfile(*reference)) return v;
    std::int16_t matched = 0;
    MatchPeaks(sample, 1, *reference, 1, v.kolSmir, v.paraPeaks, matched);
    Variant pearson;
    // One call gives both coefficients: Spearman's as the result, Pearson's through the Variant.
    v.spearman = reference->spearman(sample, pearson);
    try {
        v.parametric = ToSingle(pearson);
    } catch (const ConversionError&) {
        // A coefficient that does not convert counts as 0, and the other three values are kept.
        v.parametric = 0.0f;
    }
    return v;
}

CombinedRank NearestPhaseRank(const NearestPhaseValues& values, const Settings& s) {
    // A switch of 0 takes its test out of both sums. With two tests on at weight 0.5 and values
    // 0.8 and 0.6, the rank is 0.7 over 1.0.
    const float w1 = static_cast<float>(s.ZTma1) * s.ZTw1, w2 = static_cast<float>(s.ZTma2) * s.ZTw2;
    const float w3 = static_cast<float>(s.ZTma3) * s.ZTw3, w4 = static_cast<float>(s.ZTma4) * s.ZTw4;
    CombinedRank r;
    r.numerator = w1 * values.spearman + w2 * values.parametric + w3 * values.kolSmir + w4 * values.paraPeaks;
    r.denominator = w1 + w2 + w3 + w4;
    return r;
}

std::string CombinedRankText(const CombinedRank& rank, char separator) {
    return FixedText(rank.numerator, 3, separator) + " / " + FixedText(rank.denominator, 3, separator);
}

}  // namespace trov::app
