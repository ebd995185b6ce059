#pragma once
// ConQuest query (".cqs") and fragment geometry (".fgd") files as the library reads their
// description part (the module MREAD_CQS): from the line holding " *CONN", atom lines ("AT"),
// bond lines ("BO ") and parameter definitions ("DEFINE "), up to "END". In a fragment geometry
// file the coordinate blocks of the hits follow.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragment/messages.h"

namespace trov::fragment {

// Whether the line ends the search description of a fragment geometry file: the description's
// "END" line, or, where none came before, the header of the first hit block ("**FRAG**" in
// columns 9-16). The atom and bond lines of the search fragment are those before it; a hit block
// after it may well begin "AT" or "BO" (the reference codes ATOBUX, BOLJAN).
bool EndsSearchDescription(std::string_view line);

// The number of search-fragment atoms: the lines of the search description that begin with
// "AT"; 0 when the file cannot be read.
std::int32_t CountSearchAtoms(const std::string& fgdfile);

// The tables of one call of READ_CQS, released by FREE_ALL at its end.
class MREAD_CQS {
public:
    MREAD_CQS() = default;
    MREAD_CQS(const MREAD_CQS&) = delete;
    MREAD_CQS& operator=(const MREAD_CQS&) = delete;
    ~MREAD_CQS() { FREE_ALL(); }

    // Closes the log and releases every table.
    void FREE_ALL();

    LogUnit log;  // unit 39 in check mode
    std::int32_t NAT = 0, NBO = 0, NDEF = 0;          // counted lines
    std::vector<std::string> ELEMENT;                  // per atom read, 2 characters
    std::vector<std::array<std::int32_t, 2>> POSITION; // per atom read: the two integers after ":XY"
    std::vector<std::int32_t> FLAG;                    // per atom: 1, then the last integer after the colon
    std::vector<std::array<std::int32_t, 3>> BOND;     // per bond read: atom, atom, type
    std::vector<std::string> DEFINE;                   // per parameter: characters 8-31 of its line
    std::vector<std::array<std::int32_t, 3>> DEFINE_ATOMS;  // per parameter; middle 0 for a distance
};

// Checks a query or fragment geometry file. View mode (OUTNAME empty): no log, and after a good
// read the fragment view's answer (0 shown). Check mode: the run log LOGFILE is written, and the
// result is 1 after a good read as well. RESERVED is not read.
std::int32_t READ_CQS(MREAD_CQS& module, const std::string& file, const std::string& outname,
                      const std::string& reserved, const std::string& logfile);

}  // namespace trov::fragment
