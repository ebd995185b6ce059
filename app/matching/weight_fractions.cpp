/*
 * Turns the fitted shares of a mixture into weight percentages. ApplyWeightFractions walks the
 * match results beside their database patterns, collects the qualifying phases and writes to the
 * records only after the tests have passed, so an early return leaves them unchanged.
 * WeightFractionsOf does the arithmetic alone and relies on those tests for nonzero divisors.
 */
#include "app/matching/weight_fractions.h"

#include <cmath>
#include <optional>

#include "app/core/numeric_value.h"
#include "app/matching/number_text.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// An item read as a single; 0 when it is missing or no number.
float ItemSingle(const Pattern& p, const char* name) {
    try {
        const std::optional<double> v = NumericValue(p.item(name));
        return v ? static_cast<float>(*v) : 0.0f;
    } catch (...) {
        return 0.0f;
    }
}

// A record takes part unless its "Ignore" is set (a record without the item is not ignored).
bool NotIgnored(const Pattern& p) {
    try {
        const Variant v = p.item("Ignore");
        if (v.deref().isNull()) return true;
        const std::optional<double> x = NumericValue(v);
        // A value that does not read as a number counts as set, so the record is left out.
        return x && *x == 0.0;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::vector<WeightFraction> WeightFractionsOf(const std::vector<WeightPhase>& phases) {
    std::vector<WeightFraction> out(phases.size());
    if (phases.empty()) return out;
    const float start = 1.0f / static_cast<float>(phases.size());
    for (WeightFraction& f : out) f.weight = start;
    for (int pass = 0; pass < 2; ++pass) {
        // m scales every weight alike and cancels in the normalisation. Shares 0.6 and 0.4 with
        // coefficients 30 and 60 start at m = 45, give 0.9 and 0.3, and become 0.75 and 0.25.
        float m = 0.0f;
        for (std::size_t k = 0; k < phases.size(); ++k) m += out[k].weight * phases[k].massAbsorption;
        float sum = 0.0f;
        for (std::size_t k = 0; k < phases.size(); ++k) {
            out[k].weight = phases[k].share * m / phases[k].massAbsorption;
            sum += out[k].weight;
        }
        for (WeightFraction& f : out) f.weight /= sum;
    }
    for (std::size_t k = 0; k < phases.size(); ++k)
        out[k].deviation = phases[k].deviation * out[k].weight / phases[k].share;
    return out;
}

WeightStep ApplyWeightFractions(MatchResults& records, DataArchive& db) {
    const char sep = UserSeparator();
    const auto n = static_cast<std::int32_t>(records.size());
    std::vector<std::int32_t> phaseRecords;
    bool allQualify = true;
    std::vector<WeightPhase> phases;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> p = db.GetPattern(i);
        if (!p) {
            MsgBox("Database error: please reload all patterns.");
            return WeightStep::DatabaseError;
        }
        const MatchResult& r = records[static_cast<std::size_t>(i - 1)];
        const auto share = NumberFromText(r.scaleText, sep);
        // Unreadable or nonpositive shares are skipped, so phaseRecords keeps the 1-based record
        // number for the way back.
        if (!share || !(*share > 0.0) || !NotIgnored(*p)) continue;
        phaseRecords.push_back(i);
        // The loop goes on, so an unreadable later record still ends in DatabaseError.
        if (!p->checkWT()) allQualify = false;
        WeightPhase ph;
        ph.share = static_cast<float>(*share);
        ph.deviation = static_cast<float>(NumberFromText(r.stdDevText, sep).value_or(0.0));
        const float mustar = ItemSingle(*p, "mustar");
        const float mu = ItemSingle(*p, "abscoeff");
        const float rho = ItemSingle(*p, "Density");
        ph.massAbsorption = mu > 0.0f && rho > 0.0f ? mu / rho : 0.0f;
        // -1 marks a mismatch: abscoeff 200 over Density 4 gives 50, which passes with a mustar of
        // 50.8 and fails with 52.
        if (mu > 0.0f && rho > 0.0f && std::fabs(ph.massAbsorption - mustar) > 1.0f) ph.massAbsorption = -1.0f;
        phases.push_back(ph);
    }
    if (!allQualify) return WeightStep::NotComputed;
    // The first failing phase decides: a zero ahead of a negative one returns without the warning.
    for (const WeightPhase& ph : phases) {
        if (ph.massAbsorption == 0.0f) return WeightStep::NotComputed;  // abscoeff or Density not positive
        if (ph.massAbsorption < 0.0f) {
            MsgBox(kAbsorptionWarning);
            return WeightStep::NotComputed;
        }
    }
    const std::vector<WeightFraction> fractions = WeightFractionsOf(phases);
    // With no phases at all, this still clears every percentage and the result is Computed.
    for (MatchResult& r : records) r.weightPercent = 0.0;
    for (std::size_t k = 0; k < phases.size(); ++k) {
        MatchResult& r = records[static_cast<std::size_t>(phaseRecords[k] - 1)];
        r.weightPercent = 100.0 * fractions[k].weight;
        r.stdDevText = SingleText(100.0f * fractions[k].deviation, sep);
    }
    return WeightStep::Computed;
}

}  // namespace trov::app
