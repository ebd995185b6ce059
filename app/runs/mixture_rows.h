#pragma once
// The rows of the mixtures review: what the pattern library's "QuantitativeResults.dat" of a
// data set says about one sample, read as the review dialog reads it (the reader and the
// clean-up of the mixture analysis, with its own rules). The report writer reads the same rows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/runs/dataset_mixtures.h"

namespace trov::app {

// The cleaned fractions of every sample of the results file.
struct MixtureTable {
    MixtureArrays arrays;  // Fraction(0, s) > 0: sample s has a phase accepted
    // False when the file is missing, the data set has no sample, or a block names a sample
    // below 1; what was read until then stays in arrays.
    bool complete = false;
    // The amounts as the file gave them, laid out as arrays.autoQuantResults; kept for the
    // samples with an accepted phase, 0 elsewhere.
    std::vector<double> raw;
    double Raw(std::int32_t j, std::int32_t s) const;
};

// Reads folder/"QuantitativeResults.dat" for `samples` samples and `phases` known phases:
// each block normalised with its errors propagated, a phase dropped below limits.minQuantValue
// percent, above limits.maxQuantError percent error or with an error above twice its fraction,
// the rest renormalised. A file that does not parse stops the reading where it failed, before
// any block is cleaned up.
MixtureTable ReadMixtureTable(const std::filesystem::path& folder, std::int32_t samples, std::int32_t phases,
                              const QuantLimits& limits);

struct MixtureRow {
    std::string phase;     // the known phase's record name
    std::string fraction;  // one hundred times the fraction, "0.00"
    std::string error;     // one hundred times its error, "0.00"
    std::string raw;       // the amount as the file gave it (single precision)
};

// One row per known phase accepted in sample s, in phase order; none for a sample below 1,
// beyond the table or without an accepted phase. phaseNames[j-1] names phase j. Fractions and
// errors are taken to three decimals first, as the dialog keeps them.
std::vector<MixtureRow> MixtureRows(const MixtureTable& table, std::int32_t s, const std::vector<std::string>& phaseNames,
                                    char separator);

// The replacement a user types into a cell of the mixtures grid: a number from 0 to 100, but not
// the text "0" itself.
bool AcceptedReplacementValue(const std::string& answer, char separator);

// The components the residual window is given from the grid's rows: each row whose phase is a
// known phase (phaseIndex above 0) and whose raw percentage is above 0, as (record, percentage).
// Nothing when a sixteenth would be added.
struct ResidualComponent {
    std::int16_t record = 0;
    float percent = 0;
};
inline constexpr std::size_t kMaxResidualComponents = 15;
std::optional<std::vector<ResidualComponent>> ResidualComponents(
    const std::vector<MixtureRow>& rows, const std::function<std::int32_t(const std::string&)>& phaseIndex,
    char separator);

// A marked sample with its rows, as the mixtures section of the run report lists it.
struct MixtureReportRow {
    std::int32_t sample = 0;  // record number in the sample database
    std::string name;
    std::vector<MixtureRow> components;
};

// The dialog's rows of each marked sample (record number, name), in the order given, with "."
// as decimal separator; a sample without an accepted phase keeps its name and no rows.
std::vector<MixtureReportRow> MixtureReportRows(const MixtureTable& table,
                                                const std::vector<std::pair<std::int32_t, std::string>>& marked,
                                                const std::vector<std::string>& phaseNames);

}  // namespace trov::app
