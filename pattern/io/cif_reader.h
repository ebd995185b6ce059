#pragma once
// A powder pattern and its crystallographic description from the first data block of a CIF file.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// 0 (syntax errors are not reported), or the C library's error number when the file cannot be
// opened (the record is then unchanged). The record read is clean.
std::int32_t LoadCIF(PatternRecord& record, const char* path);

}  // namespace trov::pattern::io
