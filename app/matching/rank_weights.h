#pragma once
// The matching window's rank weights: their start from the settings, the texts of the weight
// labels, range boxes and exclusion boxes that ResetMatchSettings puts back, and the check of the
// four texts that the rank-weighting dialog accepts.

#include <array>
#include <optional>
#include <string>

#include "app/core/match_result.h"
#include "app/core/pattern.h"
#include "app/matching/matching_options.h"

namespace trov::app {

// The weights as the window starts them: each test's use flag (gM1..gM4) times its default
// weight (gMatchW1..gMatchW4), rounded to two decimals, in the fields of the weight record
// (spearman, parametric, kolSmir, paraPeaks).
MatchResult StartupRankWeights();

// What ResetMatchSettings shows.
struct MatchSettingsTexts {
    // lblWeightSpear, lblWeightPara, lblWeightKS, lblWeightPP: use flag x weight, "#0.00".
    std::array<std::string, 4> weightLabels;
    // txtMinRange, txtMaxRange: the sample's range divided by its "Scale Factor" (one decimal
    // with "Flip Vertical" ticked); none when the range cannot be worked out.
    std::optional<std::string> minRange, maxRange;
    // txtSpear_include, txtPara_include, txtKS_include, txtPP_include: 0.2.
    std::array<std::string, 4> thresholds;
};
MatchSettingsTexts ResetMatchSettings(const MatchResult& weights, const Pattern& sample,
                                      const MatchingOptions& options);

// The four texts of frmRankWeighting (Spearman, Parametric, Kol-Smir, Para Peaks) as a weight
// record; none unless all four are numbers in the user's format whose combination stays finite:
// the sum of their sizes (the rank of four test values of 1) must fit a single. Any one weight
// may be 0, negative or large.
std::optional<MatchResult> RankWeightsFromTexts(const std::array<std::string, 4>& texts);

// The message frmRankWeighting shows when a text is not a number or the weights together are too
// large; the matching window shows it too when its weights make a rank that is no number.
inline constexpr const char* kRankWeightsNotNumeric = "Please ensure all weights are numerical values.";

}  // namespace trov::app
