#pragma once
// The reruns of a multi-dataset run on part of its patterns, without a window: the kept
// patterns copied into a new pattern database (with their thumbnails) or the kept rows of a
// data matrix, and the run description pointed at them. The window asks the questions, saves
// the archive and hands the changed copy of its run description to the driver.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/run_description.h"

namespace trov::app {

class DataArchive;

inline constexpr const char* kRerunNoAmorphFolder = "Rerun_NoAmorph";
inline constexpr const char* kRerunSelectionFolder = "Rerun_SelectedSamples";
inline constexpr const char* kRerunFailedMessage =
    "Sorry, an error occurred. Unable to re-run the analysis with the desired options.";
inline constexpr const char* kRerunSelectionLogLine = "Re-running analysis using only currently selected samples.";

// Flag per pattern (index 1 to n, 0 unused) of the item "crystalline": 0 non-crystalline, 1
// otherwise; a missing item (or one that is no number) gives missingFlag.
std::vector<std::int16_t> CrystallineFlags(const DataArchive& database, std::int32_t n, std::int16_t missingFlag = 1);

// The fewest patterns a re-run clusters, and what is said of a selection of fewer.
inline constexpr std::int32_t kFewestRerunPatterns = 4;
inline constexpr const char* kTooFewSelectedMessage = "Sorry, at least 4 patterns must be selected to re-run the analysis.";

// How many of patterns 1 to n have the keep flag 1: said before anything is asked or saved.
std::int32_t KeptCount(const std::vector<std::int16_t>& keep, std::int32_t n);

enum class CopyStatus { Copied, TooFew, Failed };

struct CopyResult {
    CopyStatus status = CopyStatus::Failed;
    std::int32_t count = 0;  // records or rows written
    std::string database;    // the new database or matrix file
};

// Copies records 1 to n of the source database whose keep flag (index i) is 1 into
// target/databaseName, after the source folder's "thumbs" (when there is one) into
// target/"thumbs"; the thumbnails of the records left out are removed from that copy only.
// Fewer records than minimum: TooFew. A source that does not open or any other failure:
// Failed. An empty sourceFolder copies no thumbnails.
CopyResult CopyKeptRecords(const std::string& sourceDatabase, const std::filesystem::path& sourceFolder,
                           const std::filesystem::path& target, const std::string& databaseName,
                           const std::vector<std::int16_t>& keep, std::int32_t n, std::int32_t minimum = 4);

// Copies the data matrix's three header lines, then of its next n lines those whose keep
// flag is 1, to target/"generate_matrix.dat".
CopyResult CopyKeptMatrixRows(const std::string& sourceMatrix, const std::filesystem::path& target,
                              const std::vector<std::int16_t>& keep, std::int32_t n);

enum class RerunKind { NoAmorph, Selection };

struct RerunPlan {
    bool ok = false;
    std::string message;       // shown when not ok (empty: nothing to say)
    RunDescription run;        // the changed copy, for the driver
    std::string outputFolder;  // the new output folder
};

// Builds the rerun's data in outputFolder/Rerun_... (a subfolder per data set's pattern type
// when the run has several) and the changed description. keep holds the flags by pattern
// number for every data set. Nothing of the description handed in changes.
RerunPlan PlanPartialRerun(const RunDescription& run, RerunKind kind, const std::vector<std::int16_t>& keep,
                           std::int32_t n);

}  // namespace trov::app
