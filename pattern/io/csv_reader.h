#pragma once
// Comma-separated x,y pairs, one pair per line.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// 0; -1 for fewer than 3 points; 1 out of memory; 2 fewer than 4 points; the C library's error
// number when the file cannot be opened. The record is changed only on success.
std::int32_t LoadCSV(PatternRecord& record, const char* path);

}  // namespace trov::pattern::io
