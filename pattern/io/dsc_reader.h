#pragma once
// The column export of a differential scanning calorimeter: 48 header lines, then up to 15
// numeric columns of which two are taken as x and y.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// xColumn and yColumn count from 1 (1 to 15). Codes as LoadTXT.
std::int32_t LoadDSC(PatternRecord& record, const char* path, std::int32_t xColumn, std::int32_t yColumn);

}  // namespace trov::pattern::io
