#pragma once
// The database window's commands over every record: a copy of the database into a new file
// (also the way to a compact file after removals) and the re-processing of every record.

#include <string>

#include "app/core/data_archive.h"
#include "app/core/record_walk.h"
#include "app/database/core/pattern_import.h"
#include "app/database/core/window_options.h"

namespace trov::app {

constexpr const char* kCannotOverwriteOpen = "Cannot overwrite open database, please choose another name.";

// Whether target is the open database's own file: the same name without regard to case, or
// the same file reached by another path. The refusal is shown when it is.
bool RefuseCopyOntoOpenDatabase(const DataArchive& database, const std::string& target);

// Copies every readable record, in database order and under its own name, into a new database
// file target. A record the copy refuses lets the user go on or stop; records that cannot be
// read are named in one message after the copy. True when the copy holds every record.
bool CopyDatabase(const DataArchive& database, const std::string& target, const RecordWalkProgress& progress);

// Re-processes every record with the chosen steps and writes it back under its own name, one
// flush at the end; a record whose end angle is below its start angle is written only when the
// user wants it. With processing switched off nothing is written. Records that cannot be read
// are named in one message.
RecordWalkResult ReprocessRecords(DataArchive& database, const ProcessingChoices& choices,
                                  const DatabaseWindowOptions& options, const RecordWalkProgress& progress);

}  // namespace trov::app
