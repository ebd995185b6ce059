#pragma once
// Two columns of x and y, with comment lines and an optional "ID:" name line.

#include <cstdint>

#include "pattern/io/left_out_lines.h"
#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// mode 1: a comma in the file is a decimal point. 0; -1 for fewer than 3 points; 1 out of
// memory; 2 fewer than 4 points; 3 when resampling finds no grid point; the C library's error
// number when the file cannot be opened. The record is changed only on success.
// Lines that look like data but are no points of the profile are left out: one whose x does not
// go on from the points before it (against their direction, or a stray jump far beyond their
// steps), one whose x repeats the point before it, one whose x or y is written as not a number.
// With leftOut, they are listed there (whatever the code).
std::int32_t LoadTXT(PatternRecord& record, const char* path, std::int32_t mode, LeftOutLines* leftOut = nullptr);

}  // namespace trov::pattern::io
