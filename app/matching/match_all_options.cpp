/*
 * Turns a dialog's ticks and texts into acceptance or a message, writing into fields the caller
 * passes in; the shared instance is made on first use.
 */
#include "app/matching/match_all_options.h"

#include "app/core/regional_format.h"

namespace trov::app {

MatchAllOptionsFields& MatchAllOptions() {
    static MatchAllOptionsFields fields;
    return fields;
}

MatchAllOptionsCheck ConfirmMatchAllOptions(const std::array<int, 4>& ticks, const std::array<std::string, 4>& weights,
                                            const std::string& cutoff, MatchAllOptionsFields& fields) {
    bool any = false;
    for (int t : ticks) any = any || t == 1;
    if (!any) return {false, kNoTestTicked};
    // Set before the numbers are parsed, so a refusal for a bad number leaves this true while
    // highlt keeps its earlier value.
    fields.success = true;
    // The weights of unticked tests are checked as well, though their boxes are disabled.
    const std::optional<float> highlight = ParseRegionalSingle(cutoff);
    bool numbers = highlight.has_value();
    for (const std::string& w : weights) numbers = numbers && ParseRegionalSingle(w).has_value();
    if (!numbers) return {false, kOptionsNotNumeric};
    fields.highlt = *highlight;
    return {true, {}};
}

}  // namespace trov::app
