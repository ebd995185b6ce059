#pragma once
// The walk of the commands that write records of a pattern database back (binding a database to
// its window, re-processing every record, masking regions, converting the x unit).
//
// An update that does not fit its record's room may store the record anew, and a name that
// several records share reaches only the first of them through an update; a walk by index would
// then meet some records twice and others never. So the names are taken first, in database
// order, and each record is found by its name at the moment it is visited, read, handed to the
// visitor and, when the visitor asks, written back under that same name. A record that cannot be
// found or read is noted and the walk goes on with the next name.

#include <functional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"

namespace trov::app {

// What the visitor wants done with the record it was handed.
enum class RecordStep {
    Keep,   // leave the record as it is in the file
    Write,  // write the pattern back under the record's name
    Stop,   // leave it, and visit no further record
};

struct RecordWalkResult {
    int visited = 0;                      // records read and handed to the visitor
    int written = 0;                      // records written back
    std::vector<std::string> unreadable;  // names whose record was gone or could not be read
    std::vector<std::string> unwritten;   // names whose visitor failed or whose write failed
    bool stopped = false;                 // the visitor asked to stop
};

// The visitor gets the record read, its name and the index at which it stands now.
using RecordVisitor = std::function<RecordStep(Pattern& pattern, const std::string& name, std::int32_t index)>;
// Called after every name, readable or not: position counts from 1 to total.
using RecordWalkProgress = std::function<void(int position, int total)>;

// Every record's name in database order.
std::vector<std::string> RecordNames(const DataArchive& database);

// Visits each record once, in the order of the names taken at the start. A visitor that throws
// leaves its record as it was (noted in unwritten). A record of a name that others share is
// found as the first of that name not visited yet and written under a passing name of its own,
// then given its name back, so that each of them is reached once. With flushAtEnd, the database
// is flushed once at the end when any record was written.
RecordWalkResult WalkRecordsByName(DataArchive& database, const RecordVisitor& visit,
                                   const RecordWalkProgress& progress = {}, bool flushAtEnd = true);

}  // namespace trov::app
