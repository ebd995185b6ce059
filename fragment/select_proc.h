#pragma once
// The superposition of a fragment-geometry run: every hit, cluster by cluster, turned onto the
// atoms the user chooses among the marked atoms of the search fragment, in two passes of rigid
// fits (first on the marked atoms, then on the chosen ones), and written for the fragment
// viewer as a coordinate file after the search definition.

#include <cstdint>
#include <string>

#include "fragment/fragment_data.h"

namespace trov::fragment {

// Results of SELECTPROC.
inline constexpr std::int32_t kSelectProcWritten = 0;
inline constexpr std::int32_t kSelectProcFailed = 1;

// Reads the search fragment's atom records (NATOM, MARKED: 1 where the flag after the colon is 1;
// an atom record without colon items is unmarked) from FGDFILE and every block of CORFILE
// (REFCODE, CLUSTER from the "CLUS" line after the header, CELL, LABEL, XYZ as read). STATUS 0
// when read; 994 or 993 when FGDFILE or CORFILE does not open; 983 for a fragment geometry file
// without atom records (after the box "Error reading FGD file: no atoms defined"); 980 for a
// block that cannot be read, whose header lacks "**FRAG**", or whose cluster line is missing or
// holds a number below 1.
void DATA_INPUT_PROC(MSYMMAP& module, const std::string& CORFILE, const std::string& FGDFILE, std::int32_t& STATUS);

// One superposition run (the module's tables are released at its end, whatever happens). The
// search fragment's marked atoms go to ShowSelectDialog (frame.h) as the display copy DEFOUT;
// after OK, DEFOUT is rewritten as FGDFILE's non-blank lines and the superposed hits are written
// to PROCOUT. SPARE and the three options are not used. LOGFILE is appended to.
// Result: 0 when PROCOUT was written; 1 after a failure (shown and logged) or a cancel ("User
// cancelled" logged only).
std::int32_t SELECTPROC(MSYMMAP& module, const std::string& FGDFILE, const std::string& CORFILE,
                        const std::string& DEFOUT, const std::string& PROCOUT, const std::string& SPARE,
                        const std::string& LOGFILE, std::int32_t& OPTION1, std::int32_t& OPTION2,
                        std::int32_t& OPTION3);

}  // namespace trov::fragment
