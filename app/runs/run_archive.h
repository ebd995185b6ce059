#pragma once
// What closes or accompanies a run: the dated archive of the output folder, the error-log
// window of a failed run, and the quality-control index "qtrov.dat".

#include <cstdint>
#include <string>

#include "app/runs/run_context.h"

namespace trov::app {

// Packs the output folder, subfolders too, into "Run_<mm-dd-yyyy>_<hh-mm-ss>.ptrovarchive"
// in the folder of MTarchiveResultsPath (made when missing, one level), protected by the
// archive password, when MTsaveArchive is 1. A name already taken gets "_2", "_3" ... before
// the extension. The run log then says "Copy of results archived to <path>"; with archiving
// off it says "Warning: no automatic archiving of results has taken place for this run.",
// and so do both logs when no archive could be written.
void archiveRunResults(RunContext& context);

// Opens a log window on the output folder's "errorlog.txt"; when that cannot be shown, the
// message "Sorry, an error occurred. Unable complete request.".
void showErrorLog(RunContext& context);

// Appends the record position as a line of "qtrov.dat" in the output folder: one blank, the
// number, CR LF. Failures are ignored.
void qtNewPatIndexRecord(RunContext& context, std::int32_t index);
// The same on that index file.
void qtNewPatIndexRecord(const std::string& indexFile, std::int32_t index);

}  // namespace trov::app
