#pragma once
// Cross-validation of a match-all table: every score column against every other one by the
// Spearman and the Parametric correlation, written to a text file that the caller names.

#include <cstdint>
#include <filesystem>

#include "app/matching/match_all.h"

namespace trov::app {

// Columns as the grid shows them (an empty cell counts as 0). count is the database's pattern
// count, handed to the correlation. 0, or a non-zero status when the file could not be written.
std::int16_t CrossValidate(const MatchAllTable& table, std::int32_t count, const std::filesystem::path& path);

// The matching window's fixed cross-validation file: "output.xls" in the user's home folder.
std::filesystem::path CrossValidationFile();

}  // namespace trov::app
