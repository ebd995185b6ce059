#pragma once
// The atom map of a structure file: which structure atom (1-based, in file order) plays the part
// of each search-fragment atom. The CIF and RES readers ask the atom-mapping dialog for it and
// log the answer the same way.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragment/messages.h"

namespace trov::fragment {

// One entry per search atom, each a structure atom in 1..structureAtoms, none twice.
bool AtomMapFits(const std::vector<std::int32_t>& map, std::size_t searchAtoms, std::size_t structureAtoms);

// Shows the atom-mapping dialog with an empty map for the search fragment of fgdfile. 0 with a
// complete map; 1 after "Error show dialog" (the dialog could not be shown or gave no usable
// map) or after the user's cancel ("User cancelled" in the log only).
std::int32_t AskAtomMap(const std::string& structureFile, const std::string& fgdfile,
                        const std::vector<std::string>& labels, int fileKind, std::int32_t searchAtoms,
                        std::vector<std::int32_t>& map, LogUnit& log);

// One line per search atom: six blanks, "CIF atom " (or the kind given), the structure label,
// " mapped to FGD atom No" and the search atom's number in 3 columns.
void LogAtomMap(LogUnit& log, std::string_view kind, const std::vector<std::string>& labels,
                const std::vector<std::int32_t>& map);

}  // namespace trov::fragment
