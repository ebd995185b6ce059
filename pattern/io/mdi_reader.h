#pragma once
// A name line, a header line with the x range and point count, then the intensities.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// 0; 1 out of memory; 2 fewer than 4 points (also when no header line gives a positive step);
// the C library's error number when the file cannot be opened.
std::int32_t LoadMDI(PatternRecord& record, const char* path);

}  // namespace trov::pattern::io
