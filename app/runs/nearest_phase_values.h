#pragma once
// The nearest-phase review's four match values of a sample against one known phase and their
// combined rank under the program's test switches and weights, without the dialog.

#include <string>

namespace trov::app {

class Pattern;
struct Settings;

struct NearestPhaseValues {
    float spearman = 0.0f;
    float parametric = 0.0f;
    float kolSmir = 0.0f;
    float paraPeaks = 0.0f;
};

// The values stay 0 when the sample has no peak list, or the sample's or the reference's profile
// (processed, else raw) ends below index 3, or there is no reference.
NearestPhaseValues NearestPhaseMatchValues(const Pattern& sample, const Pattern* reference);

struct CombinedRank {
    float numerator = 0.0f;    // the switched-on values, each times its weight
    float denominator = 0.0f;  // the switched-on weights
};
CombinedRank NearestPhaseRank(const NearestPhaseValues& values, const Settings& settings);

// "0.000 / 0.000" as the dialog shows it.
std::string CombinedRankText(const CombinedRank& rank, char separator);

}  // namespace trov::app
