#pragma once
// A correlation matrix as a real run gives it: profiles made as random mixtures of the
// measured powder patterns of the real-data folder (read by the pattern library, resampled to
// one grid), each with a small shift of its own and counting noise, compared by Spearman's
// rank correlation and written as "correlations.txt" is (6 columns, 3 decimals).

#include <filesystem>
#include <string>
#include <vector>

namespace trovclus::testing {

// The measured powder profiles on one grid from 20 to 100 degrees in steps of 0.02 (each scaled
// to a largest value of 1 above its lowest value, 0 outside its own range); empty when the
// folder or a reader fails.
std::vector<std::vector<double>> MeasuredPhases(const std::filesystem::path& folder);

// n noisy mixtures of the phases, one row per pattern on the phases' grid; the same seed
// gives the same profiles.
std::vector<std::vector<double>> MixtureProfiles(const std::vector<std::vector<double>>& phases, int n,
                                                 unsigned seed);

// Spearman's rank correlation of every pair of rows (ties take their mean rank), n x n.
std::vector<std::vector<double>> SpearmanMatrix(const std::vector<std::vector<double>>& rows);

// The whole fixture: n mixtures of the phases found in folder, their Spearman matrix written
// to file in the layout of "correlations.txt". False (and nothing written) when the measured
// patterns are absent.
bool WriteRealisticCorrelations(const std::filesystem::path& folder, const std::filesystem::path& file, int n,
                                unsigned seed = 2024);

// The text of a matrix in the layout of "correlations.txt".
std::string CorrelationText(const std::vector<std::vector<double>>& r);

}  // namespace trovclus::testing
