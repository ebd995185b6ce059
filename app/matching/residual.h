#pragma once
// The residual of a fitted mixture and the difference of two patterns, without windows: the
// calculated pattern of a phase list summed on the sample's grid, the residual sample minus
// calculated, their squared correlation, and the text files the residual and difference windows
// write. The residual window, the missing-phase check and the mixtures review call these.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"

namespace trov::app {

// The squared Pearson correlation of a and b over their first min(size) points (the arrays are
// not aligned by x); none when it cannot be computed (no points, a constant array).
std::optional<float> SquaredCorrelation(const std::vector<float>& a, const std::vector<float>& b);

// The texts the windows show for a squared correlation: "Correlation Coeff.: 0.999" and
// "R**2: 0.998" with the given decimal separator, "n/a" in both when there is none.
struct CorrelationTexts {
    std::string correlation, r2;
};
CorrelationTexts CorrelationLabels(std::optional<float> r2, char separator);

// One phase of a fitted mixture: its database record, share, x offset (stored x units, added to
// its start and end) and intensity scale.
struct MixturePhase {
    std::int32_t record = 0;
    float coefficient = 0.0f;
    float offset = 0.0f;
    float scale = 1.0f;
};

// A pattern's display scale factor ("Scale Factor"; 1 when missing, not a number or not above 0).
float DisplayScaleFactor(const Pattern& pattern);

// The processed profile, else the profile, as singles; empty when neither is a numeric array.
std::vector<float> ShownProfile(const Pattern& pattern);

struct ResidualData {
    float start = 0.0f, end = 0.0f;  // the sample's stored x range
    float scaleFactor = 1.0f;        // the sample's display scale factor
    std::vector<float> sample;       // the sample's profile as compared
    std::vector<float> calculated;   // the mixture, divided by its largest value
    std::vector<float> residual;     // sample - calculated
    float largest = 0.0f;            // the mixture's largest value before the division
    std::optional<float> r2;         // SquaredCorrelation(sample, calculated)

    // The x step of the sample's grid: (end - start) / (n - 1).
    double Step() const;
};

// Builds the calculated pattern and the residual of the phases against the sample. The sample is
// read through a copy: with useOriginal the copy (and each fetched phase) is reset to its
// unprocessed, normalised and resampled profile first, and the caller's sample keeps its
// processed profile and peaks. A phase is aligned by k = round((sample start - phase start) /
// step) points and adds c * s * its value to every sample point it overlaps; a phase that cannot
// be fetched or does not overlap adds nothing.
ResidualData ComputeResidual(const std::vector<MixturePhase>& phases, const Pattern& sample,
                             const DataArchive& database, bool useOriginal);

// The residual export: one "x<TAB>value" line per point (CR LF, "." as separator); positive
// clamps negative residuals to 0.
std::string ResidualFileText(const ResidualData& data, bool positive);
// The positive residual the database add reads back: values rounded to three decimals.
std::string PositiveResidualFileText(const ResidualData& data);
// The calculated-pattern export: prn false gives "x<TAB>calculated", prn true "measured x"
// blank "calculated times the largest value".
std::string CalculatedFileText(const ResidualData& data, bool prn);

// The difference of two patterns over their common x range: first - factor * second, point by
// point from the start indices of the range in each profile, span + 1 points.
struct DifferenceData {
    float start = 0.0f, end = 0.0f;
    std::vector<double> values;
};
// None when the two x ranges do not overlap (start not below end).
std::optional<DifferenceData> PatternDifference(const Pattern& first, const Pattern& second, float secondFactor);
// The difference export: "x<TAB>value" lines on the grid start + i * (end - start) / (count - 1);
// xFactor multiplies the written x (100 in the circular-dichroism edition).
std::string DifferenceFileText(const DifferenceData& data, float xFactor);

}  // namespace trov::app
