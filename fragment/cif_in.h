#pragma once
// The CIF reader of the fragment front end (the module MCIFIN): one crystal structure in CIF
// form becomes one block of a coordinate file, its atoms mapped onto the search fragment. The
// map is asked once per run and kept in the atom-map file beside the run log.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragment/messages.h"

namespace trov::fragment {

class MCIFIN {
public:
    MCIFIN() = default;
    MCIFIN(const MCIFIN&) = delete;
    MCIFIN& operator=(const MCIFIN&) = delete;
    ~MCIFIN() { FREE_ALL(); }

    // Closes the run log and releases every table.
    void FREE_ALL();

    LogUnit log;                                // unit 39
    std::vector<std::string> TAGS;              // the data names of the loop being read
    std::array<float, 6> CELL{};                // a, b, c, alpha, beta, gamma
    std::vector<std::string> LABEL;             // per CIF atom, at most 10 characters
    std::vector<std::array<float, 3>> XYZ;      // per CIF atom, fractional
    std::vector<std::int32_t> MAP;              // per search atom: its CIF atom (1-based)
};

// A CIF number: the part before "(" (the standard uncertainty) read as a number, 0 when none.
float ATOF(std::string_view text);

// The name of the atom-map file of a run: the run log's name followed by "lut.dat".
std::string AtomMapFileName(std::string_view logfile);

// Appends the structure of CIFFILE, mapped onto the search fragment of FGDFILE, to CORFILE as
// fragment FRAGNO: 0 when the block was appended, 1 when the call was aborted.
std::int32_t GRAB_GEOM_AC(MCIFIN& module, const std::string& ciffile, const std::string& fgdfile,
                          const std::string& corfile, const std::string& logfile, std::int32_t fragno);

}  // namespace trov::fragment
