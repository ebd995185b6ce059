#pragma once
// Two columns of x and y, with comment lines and an optional "ID:" name line.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// mode 1: a comma in the file is a decimal point. 0; -1 for fewer than 3 points; 1 out of
// memory; 2 fewer than 4 points; 3 when resampling finds no grid point; the C library's error
// number when the file cannot be opened. The record is changed only on success.
std::int32_t LoadTXT(PatternRecord& record, const char* path, std::int32_t mode);

}  // namespace trov::pattern::io
