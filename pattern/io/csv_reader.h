#pragma once
// Comma-separated x,y pairs, one pair per line.

#include <cstdint>

#include "pattern/io/left_out_lines.h"
#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// 0; -1 for fewer than 3 points; 1 out of memory; 2 fewer than 4 points; the C library's error
// number when the file cannot be opened. The record is changed only on success.
// Lines that are no points of the profile are left out: an x,y pair whose x does not go on from
// the points before it (against their direction, or a stray jump far beyond their steps), and a
// line under the data that gives no pair of its own. With leftOut, they are listed there
// (whatever the code).
std::int32_t LoadCSV(PatternRecord& record, const char* path, LeftOutLines* leftOut = nullptr);

}  // namespace trov::pattern::io
