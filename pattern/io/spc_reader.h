#pragma once
// Spectra in the SPC format (new header format, one subfile).

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// 0; -1 for fewer than 3 points; -2 when the values end early; -3 for an unsupported header or
// point count; 2 for 10 points or fewer; the C library's error number when the file cannot be
// opened (the record is then unchanged). Every other failure leaves only the empty "CIF Items".
// A file without subfiles is read as an empty pattern (0, only "CIF Items").
std::int32_t LoadSPC(PatternRecord& record, const char* path);

}  // namespace trov::pattern::io
