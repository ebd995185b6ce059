#pragma once
// The matching window's own work that needs no window: preparing the database's records when a
// window opens, the ignore mark of one record, the captions of the window's labels, and the
// Save command that writes the results the grid shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/record_walk.h"
#include "app/matching/match_reports.h"
#include "app/matching/results_grid.h"

namespace trov::app {

// Every record of the database takes part in matching again: "Ignore" becomes 0 (16-bit) and a
// missing "maxIntensity" 1 (16-bit). One walk by names; only records that change are written,
// and the database is flushed once when any was.
RecordWalkResult PrepareRecordsForMatching(DataArchive& database, const RecordWalkProgress& progress = {});

// The mark command on one record: "Ignore" 0 becomes 1, anything else (another value, or no
// item) becomes 0, and the record is written back under its name without a flush. Whether the
// record is ignored now; none when no record has the name or it cannot be read.
std::optional<bool> ToggleIgnore(DataArchive& database, const std::string& name);
// Sets "Ignore" of the named record; false when there is no such record.
bool SetIgnore(DataArchive& database, const std::string& name, bool ignored);

// The window's caption: "Match Pattern", followed by ": " and the sample's chemical name (its
// "fileName" item when the name is "(Unknown)") when the sample has a "fileName" item.
std::string MatchWindowCaption(const Pattern& sample);
// A text shortened to "..." and its last keep characters once it has at least limit of them.
std::string ShortenedText(const std::string& text, std::size_t limit, std::size_t keep);
inline std::string DatabaseLabel(const std::string& file) { return ShortenedText(file, 35, 25); }
inline std::string PatternLabel(const std::string& name) { return ShortenedText(name, 75, 70); }

// What the Save command writes from: the kind of the shown results (1 match, 3 mixture
// analysis, 5 match-all), the grid, and the report's header values.
struct ShownResults {
    bool haveResults = false;  // mHaveResults
    std::int16_t kind = 1;     // last_thing_done
    const ResultsGrid* grid = nullptr;
    ReportHeader header;
};

// The Save command: "There are no results to save yet." without results; otherwise asks for a
// file and hands it to the writer of the kind. True only when the writer wrote the file; a
// cancelled dialog says nothing, a failed write says "Sorry, the file could not be
// successfully exported.".
bool SaveShownResults(const ShownResults& shown);

inline constexpr const char* kNothingToSave = "There are no results to save yet.";
inline constexpr const char* kExportFailed = "Sorry, the file could not be successfully exported.";

}  // namespace trov::app
