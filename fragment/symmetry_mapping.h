#pragma once
// The symmetry mapping: the pre-processing of a fragment-geometry run. From the search's
// fragment geometry and coordinate files it finds the topological symmetry of the search
// fragment, lets the user choose the atoms that take part, defines the geometric parameters
// (distances and angles) over them, has every hit renumbered consistently among the symmetry
// possibilities, and writes the parameter table ("processed.dat"), a new coordinate file and a
// new fragment geometry file, with the run log and a pre-processing log of its own.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fragment/fragment_data.h"
#include "fragment/line_file.h"

namespace trov::fragment {

inline constexpr std::int32_t kMaxMappedAtoms = 30;
inline constexpr std::int32_t kMaxAutoSelectedAtoms = 20;

// Results of SYMMAP.
inline constexpr std::int32_t kSymMapWritten = 0;
inline constexpr std::int32_t kSymMapFailed = 1;
inline constexpr std::int32_t kSymMapFirstFragmentZero = 2;

// One run (the module's tables are released at its end, whatever happens):
// FGDFILE, CORFILE: the search's fragment geometry and coordinate files;
// SELFGDFILE, SELCORFILE, PARAMFILE: the new fragment geometry file, the new coordinate file and
// the parameter table written; LOGFILE, PRELOGFILE: the run log and the pre-processing log,
// both appended to; VERBOSE: non-zero for the correction's details in the pre-processing log;
// AUTOSELECT 1: every atom of a fragment of at most 20 atoms without asking; MODE: 1 distances
// and angles, 2 distances, 3 angles (any other value runs as 1).
// The symmetry question goes through the prompter, the atom choice through ShowSelectDialog
// (frame.h) with the plain file name FGDFILE, the pair count, the pairs and CHOSEN.
// Result: 0 when the three files were written; 2 when the coordinate file's first fragment
// number is 0 (no message); 1 otherwise (an error shown and logged, or the choice cancelled).
std::int32_t SYMMAP(MSYMMAP& module, const std::string& FGDFILE, const std::string& CORFILE,
                    const std::string& SELFGDFILE, const std::string& SELCORFILE, const std::string& PARAMFILE,
                    const std::string& LOGFILE, std::int32_t VERBOSE, std::int32_t AUTOSELECT,
                    const std::string& PRELOGFILE, std::int32_t MODE);

// Numbers and names the parameters of MODE over NATOM atoms into NPARAM, PARAM_NAME and
// PARAM_ATOMS: the distances d_i_j (i < j), then the angles a_i_j_k at vertex j (i < k).
void DefineParameters(MSYMMAP& module, std::int32_t MODE);

// Copies the search description of the fragment geometry file IN, up to its "END" line, to OUT
// line by line, without trailing blanks: every atom line gains " " and the digit of its CHOSEN
// entry, every "GEOM" line is followed by one "DEFINE" line per parameter with a name, the
// file's own "DEFINE" lines are dropped. Hit blocks after the description are not copied.
void COPY_FGD(const MSYMMAP& module, LineFile& IN, std::FILE* OUT);

}  // namespace trov::fragment
