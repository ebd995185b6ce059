#pragma once
// The text reports of the matching window's list results: the match report of a single match
// and the quantitative report of a mixture analysis. Both write the rows as the grid shows them,
// tab-separated, every line ended by CR LF; numbers are written with "." and names as they are.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/matching/result_layouts.h"

namespace trov::app {

// The two header lines' values.
struct ReportHeader {
    std::string sampleChemicalName;  // Pattern.ChemicalName of the sample
    std::string sampleFileName;      // Pattern.fileName of the sample
    std::string databaseFile;        // DataArchive.fileName
    std::string minRangeText;        // txtMinRange as it stands
    std::string maxRangeText;        // txtMaxRange as it stands
};

// "Pattern Matching Pattern: ...", the range line, an empty line, then every row from the
// header row on: the "ID" column first, then the visible columns from 1 (column 0 is left out).
// 0, or a non-zero status when the file could not be written (an existing file then stays).
std::int16_t WriteMatchReport(const std::filesystem::path& path, const ReportHeader& header,
                              const ResultTable& table);

// "Quantitative Analysis of Pattern: ...", the range line, an empty line, then every row from the
// header row on: columns 0 to 8 (all but the hidden "ID"). 0, or a non-zero status.
std::int16_t WriteQuantitativeReport(const std::filesystem::path& path, const ReportHeader& header,
                                     const ResultTable& table);

}  // namespace trov::app
