#pragma once
// Writes a pattern's profile as text, one point per line.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// The other kinds of text SaveTXT writes for these values of withX: "x,intensity" lines, or a
// powder CIF block (the 2-theta range and step, a loop of the intensities).
inline constexpr std::int32_t kWriteCSV = 2;
inline constexpr std::int32_t kWriteCIF = 3;

// withX 1: "x intensity" lines with x in the file's own unit, with the decimals its step needs
// (two at least: every x within a hundredth of a step of the record's, as the CSV's x too); 0: the intensities alone; kWriteCSV
// or kWriteCIF: those. The lines with x leave out the points made up across a gap ("Unmeasured
// Ranges"); the intensities alone and the CIF loop stand at even steps and keep them. Each
// intensity is written in the fewest digits that read back as the same single. 0, or the C
// library's error number when the file cannot be created.
std::int32_t SaveTXT(PatternRecord& record, const char* path, std::int32_t withX);

}  // namespace trov::pattern::io
