#pragma once
// Writes a pattern's profile as text, one point per line.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// withX non-zero: "x intensity" lines with x in the file's own unit, else the intensities
// alone. 0, or the C library's error number when the file cannot be created.
std::int32_t SaveTXT(PatternRecord& record, const char* path, std::int32_t withX);

}  // namespace trov::pattern::io
