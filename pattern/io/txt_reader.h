#pragma once
// Two columns of x and y, with comment lines and an optional "ID:" name line. Where the first
// column numbers the rows (JudgeFirstColumn: a data frame written with its index, a listing's
// point numbers) x and y are the two columns after it. A value in double quotes is read as the
// value; numbers with commas between groups of three digits are read as thousands where the file
// writes its decimals with a point (JudgeThousands).

#include <cstdint>

#include "pattern/io/left_out_lines.h"
#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// mode 1: a comma in the file is a decimal point. 0; -1 for fewer than 3 points; 1 out of
// memory; 2 fewer than 4 points; 3 when resampling finds no grid point; the C library's error
// number when the file cannot be opened. The record is changed only on success.
// The data are found on the whole file: the longest run of lines whose x goes on in the
// direction most of the file follows, with the runs before and after it that go on from it (a
// region cut out of the scan, a second range). Lines that look like data but are no points of
// the profile are left out: one whose x does not go on with the data (a header or a count of two
// numbers, a stray line, a second scan starting over), one whose x repeats the point before it,
// one whose x or y is not wholly a number ("nan", "01/05/2024", "10:32") or, among the data, is
// written as a word ("-", "n.d."), and an x without intensity after the data, which is no end of
// the range, and a line whose x or y cell is left empty between tabs (named with its column).
// With leftOut, they are listed there (whatever the code), with how the first column and the
// thousands were read. A file whose lines are out of x order as a whole (JudgeXOrder: a frame
// sorted by its intensities, or shuffled) is read in the order of its x, each line that gives a
// point a point; where two of its points share an x it gives kLinesNotInXOrder and no record. So
// is one with lines out of their place among the data (two neighbouring lines swapped), each a
// point at the x it gives (KeepLinesOutOfPlace). Runs of lines left out whole are listed as
// ranges. Where the column after x goes on as an x does, y is read from the column
// JudgeIntensityColumn finds, or, without one, the reader gives kNoIntensityColumn and no record.
std::int32_t LoadTXT(PatternRecord& record, const char* path, std::int32_t mode, LeftOutLines* leftOut = nullptr);

}  // namespace trov::pattern::io
