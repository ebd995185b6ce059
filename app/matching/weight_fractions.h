#pragma once
// Weight fractions of a fitted mixture: each phase's share divided by its mass absorption
// coefficient (abscoeff / Density), normalised, with the deviation of each weight fraction.

#include <cstdint>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/match_result.h"

namespace trov::app {

// One phase as the step reads it.
struct WeightPhase {
    float share = 0.0f;      // S: the fitted share, a fraction
    float deviation = 0.0f;  // D: its standard deviation
    float massAbsorption = 0.0f;  // m = abscoeff / Density
};
struct WeightFraction {
    float weight = 0.0f;     // w, a fraction
    float deviation = 0.0f;  // D w / S
};
// w_k = S_k M / m_k with M = sum w_j m_j, normalised, twice from w = 1 / P: the result is
// (S_k / m_k) / sum (S_j / m_j) up to rounding.
std::vector<WeightFraction> WeightFractionsOf(const std::vector<WeightPhase>& phases);

enum class WeightStep {
    NotComputed,    // the analysis goes on with scale percentages
    Computed,       // weightPercent and stdDevText hold the weight fractions
    DatabaseError,  // a record could not be read: the analysis ends
};

// The step on the analysis's records (record i belonging to database record i, shares still
// fractions): phases are the records with a positive share whose record is not ignored; every
// phase must pass Pattern.checkWT and have positive "abscoeff" and "Density" whose ratio lies
// within 1 of "mustar" (else the warning of the absorption entries is shown). Sets
// weightPercent (0 outside the phases) and stdDevText (percent) when it computes them.
WeightStep ApplyWeightFractions(MatchResults& records, DataArchive& database);

inline constexpr const char* kAbsorptionWarning =
    "Warning: Problem with absorption coefficient entries. Please re-enter the required information in the "
    "Pattern Editor for each reference.\r\nWeight fractions will not be calculated for this run.";

}  // namespace trov::app
