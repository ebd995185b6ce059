#pragma once
// Readers of instrument and text pattern files, and the text writer. Each export returns 0 on
// success, -1 for a handle of 0, and otherwise the codes listed with it. Nothing is thrown.

#include <cstdint>

#include "pattern/io/left_out_lines.h"
#include "pattern/talvex.h"

// Text files. The CSV reader's two numbers are not used; TXT mode 1 reads a comma as a decimal
// point; DSC columns count from 1 (1 to 15). Codes: -1 fewer than 3 points, 1 out of memory,
// 2 fewer than 4 points, 3 no grid point when resampling, or the C library's error number; CSV
// and TXT -2 for lines out of x order of which two share an x (io::kLinesNotInXOrder).
TALVEX_API std::int32_t Pattern_LoadCSV(PatternHandle h, const char* path, float unused1, float unused2);
TALVEX_API std::int32_t Pattern_LoadTXT(PatternHandle h, const char* path, std::int32_t mode);
namespace trov::pattern {
// Pattern_LoadCSV that also gives the lines of the file it left out, and why, whatever its code.
__attribute__((visibility("default"))) std::int32_t LoadCSVLeavingOut(PatternHandle h, const char* path,
                                                                      io::LeftOutLines& leftOut);
// Pattern_LoadTXT that also gives the lines of the file it left out, and why, whatever its code:
// the program logs them with the file. They are not written into the record.
__attribute__((visibility("default"))) std::int32_t LoadTXTLeavingOut(PatternHandle h, const char* path,
                                                                      std::int32_t mode, io::LeftOutLines& leftOut);
}  // namespace trov::pattern
TALVEX_API std::int32_t Pattern_LoadDSC(PatternHandle h, const char* path, std::int32_t unused, std::int32_t xColumn,
                                        std::int32_t yColumn);
TALVEX_API std::int32_t Pattern_LoadMDI(PatternHandle h, const char* path);
// withX 1 writes "x intensity" lines, 2 "x,intensity" lines, 3 a powder CIF block, 0 the
// intensities alone. 0 or the C library's error number.
TALVEX_API std::int32_t Pattern_SaveTXT(PatternHandle h, const char* path, std::int32_t withX);

// Diffractometer RAW files: -1 also when the file cannot be opened; -5 no RAW file of a known
// version; -3 point count out of range; -2 the counts end early or are not 4 bytes each;
// 2 for 10 points or fewer.
TALVEX_API std::int32_t Pattern_LoadRAW(PatternHandle h, const char* path);
// SPC spectra: -1 fewer than 3 points; -2 the values end early; -3 unsupported header or point
// count; 2 for 10 points or fewer; the C library's error number when the file cannot be opened.
TALVEX_API std::int32_t Pattern_LoadSPC(PatternHandle h, const char* path);
// OPUS spectra are read by the main program; this only checks that the file opens.
TALVEX_API std::int32_t Pattern_LoadOPUS(PatternHandle h, const char* path);
// CIF files: 0, or the C library's error number when the file cannot be opened.
TALVEX_API std::int32_t Pattern_LoadCIF(PatternHandle h, const char* path);
