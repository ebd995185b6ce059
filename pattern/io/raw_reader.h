#pragma once
// Diffractometer scan files ("RAW " version 1, "RAW2", "RAW1.00"/"RAW1.01" version 3 and
// "RAW4.00"), little-endian with 4-byte counts.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

namespace RawCode {
constexpr std::int32_t Ok = 0;
constexpr std::int32_t CannotOpen = -1;
constexpr std::int32_t CountsShort = -2;   // the counts end early, or a range's counts are not 4 bytes
constexpr std::int32_t BadPointCount = -3;
constexpr std::int32_t UnknownVersion = -5;
constexpr std::int32_t TooFewPoints = 2;   // 10 points or fewer
}  // namespace RawCode

// Chooses the version reader from the first 7 bytes. On success the record holds only what the
// file gave: the profile of the first range (the last one of a multi-range version 4 file),
// its x range, the intensity figures and the header values in the List "CIF Items".
std::int32_t LoadRAW(PatternRecord& record, const char* path);

}  // namespace trov::pattern::io
