#pragma once
// Comma-separated x,y pairs, one pair per line; blanks around the comma are part of it. Where the
// first column numbers the rows (JudgeFirstColumn: a data frame written with its index, from
// whatever row it was cut at, a listing's point numbers) x and y are the two columns after it. A
// value in double quotes is read as the value, as R's read.csv reads it, and one in double quotes
// with commas between groups of three digits ("1,027") as thousands where the file writes its
// decimals with a point, as pandas' read_csv(..., thousands=",") reads it.

#include <cstdint>

#include "pattern/io/left_out_lines.h"
#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// 0; -1 for fewer than 3 points; 1 out of memory; 2 fewer than 4 points; the C library's error
// number when the file cannot be opened. The record is changed only on success.
// The data are found on the whole file: the longest run of pairs whose x go on in one direction,
// a far jump inside it a gap. Lines that are no points of the profile are left out: a pair before,
// after or among the data that does not go on with them (a header of numbers, a count), a line
// whose value is not wholly a number ("01/05/2024", "10:32"), a line among the data with a value
// written as a word ("-", "n.d.") or left empty between commas ("45.00,": named with its column),
// and a line under the data that gives no pair of its own. With
// leftOut, they are listed there (whatever the code). A file whose lines are out of x order as a
// whole is read in the order of its x, or, where two of its pairs share an x, gives
// kLinesNotInXOrder and no record. Where the column after x goes on as an x does, y is read from
// the column JudgeIntensityColumn finds, or, without one, the reader gives kNoIntensityColumn.
std::int32_t LoadCSV(PatternRecord& record, const char* path, LeftOutLines* leftOut = nullptr);

}  // namespace trov::pattern::io
