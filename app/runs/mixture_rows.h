#pragma once
// The rows of the mixtures review: what the pattern library's "QuantitativeResults.dat" of a
// data set says about one sample, read as the review dialog reads it (the reader and the
// clean-up of the mixture analysis, with its own rules). The report writer reads the same rows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/runs/dataset_mixtures.h"

namespace trov::app {

// The cleaned fractions of every sample of the results file.
struct MixtureTable {
    MixtureArrays arrays;  // Fraction(0, s) > 0: sample s has a phase accepted
    // False when the file is missing, the data set has no sample, or a block names a sample
    // below 1; what was read until then stays in arrays.
    bool complete = false;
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
};

// One row per known phase accepted in sample s, in phase order; none for a sample below 1,
// beyond the table or without an accepted phase. phaseNames[j-1] names phase j. Fractions and
// errors are taken to three decimals first, as the dialog keeps them.
std::vector<MixtureRow> MixtureRows(const MixtureTable& table, std::int32_t s, const std::vector<std::string>& phaseNames,
                                    char separator);

}  // namespace trov::app
