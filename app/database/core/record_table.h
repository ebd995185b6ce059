#pragma once
// The database window's record table and the rows of its list (grdDB).
//
// The record table (mRecordList) holds one entry per record, in database order, with the record
// index, the pattern name and the record name; the list is built from it and sorted by its
// header. Every command finds its record by the record name of a row, at the moment it runs.

#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/match_result.h"
#include "app/core/record_walk.h"

namespace trov::app {

// mRecordList: element 0 stands for record 1. The window fills listIndex, listChemicalName and
// listName of each entry.
using RecordTable = MatchResults;

// One data row of the list: the hidden record index, the pattern name and the record name.
struct GridRow {
    std::string id;
    std::string patternName;
    std::string recordName;
    bool operator==(const GridRow&) const = default;
};

constexpr const char* kNoRecords = "(None)";
// The one row of a list without records.
GridRow PlaceholderRow();
bool IsPlaceholder(const GridRow& row);

// Binds a database to the window: every record is read once, by the names taken first, and
// entered in the table; a record that cannot be read leaves its entry empty. Nothing is written:
// a database only looked at stays as it was. readCount receives the number of records read.
RecordTable BindRecords(DataArchive& database, const RecordWalkProgress& progress, int& readCount);

// The record as the window works with it, in memory only: its file-name item is the record
// name, and a missing "Scale Factor" is the whole number 1. A command that writes the record
// back (an edit) stores them with its change.
void NormaliseRecord(Pattern& record, const std::string& name);

// The table read afresh from the database; a record that cannot be read is "(Unknown)".
RecordTable ReadRecordTable(const DataArchive& database);
// The table brought up to date after records were added or changed: entries whose record name
// still stands at their place are kept, the others are read again.
void RefreshRecordTable(RecordTable& table, const DataArchive& database);
// The record at index (1-based) named name has just been removed: its entry goes and the
// entries behind it move up, without reading any record. A table that no longer matches the
// database is read afresh instead.
void RecordRemoved(RecordTable& table, const DataArchive& database, std::int32_t index, const std::string& name);

// The rows of the list in table order. An entry whose pattern name is "(Unknown)" shows (and
// keeps, in the table) its record name as pattern name.
std::vector<GridRow> GridRows(RecordTable& table);

// Sorts the rows by one column (1 pattern name, 2 record name; 0 leaves the order to the pattern
// names). A column other than the last sorted one starts with sortAscending true, the same one
// flips it; true lists the rows from Z to A, false from A to Z (case-insensitive), rows of equal
// text by their pattern names from A to Z. Afterwards the hidden index column reads 1, 2, ...
void SortGridRows(std::vector<GridRow>& rows, int column, long& sortColumn, bool& sortAscending);

}  // namespace trov::app
