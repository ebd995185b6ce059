#pragma once
// The SHELX RES reader of the fragment front end (the module MRESIN): like the CIF reader it
// appends one structure to a coordinate file, after decoding the free-variable codes of its
// coordinates; the atom map is asked for every RES file and not kept.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragment/messages.h"

namespace trov::fragment {

class MRESIN {
public:
    MRESIN() = default;
    MRESIN(const MRESIN&) = delete;
    MRESIN& operator=(const MRESIN&) = delete;
    ~MRESIN() { FREE_ALL(); }

    // Closes the run log and releases every table.
    void FREE_ALL();

    LogUnit log;                            // unit 39
    std::array<float, 6> CELL{};            // from the CELL instruction, after its wavelength
    std::vector<float> FVAR;                // the free variables; FVAR[0] is the overall scale
    std::vector<std::string> SFAC;          // scattering-type names, 2 characters
    std::vector<std::string> LABEL;         // per RES atom, at most 10 characters
    std::vector<std::int32_t> TYPE;         // per RES atom, its scattering-type number
    std::vector<std::array<float, 3>> XYZ;  // per RES atom, coded as written
    std::vector<std::int32_t> MAP;          // per search atom: its RES atom (1-based)
};

// The number (1-based) of the first scattering type whose name (one letter, or two when the
// second is not blank) begins the line and is followed directly by a digit; 0 when none. Names
// compare without regard to case, as SHELX reads them.
std::int32_t ISATOM(std::string_view line, const std::vector<std::string>& sfac, std::int32_t count);
bool ISLETTER(char c);
// Decodes n coded coordinates in place with the m free variables fvar[0..m): values below 7
// stay; 10 m + p with m <= 1 gives p, with 2 <= m <= M gives p times FVAR(m). Gives the number
// of values left undecoded, each logged with "No enough items given in FVAR to decode ".
std::int32_t FIXCON(float* x, std::int32_t n, const float* fvar, std::int32_t m, LogUnit& unit);

// Appends the structure of RESFILE, mapped onto the search fragment of FGDFILE, to CORFILE as
// fragment 1: 0 when the block was appended, 1 when the call was aborted.
std::int32_t RES_IN(MRESIN& module, const std::string& resfile, const std::string& fgdfile,
                    const std::string& corfile, const std::string& logfile);

}  // namespace trov::fragment
