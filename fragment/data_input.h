#pragma once
// The data input of a symmetry mapping: the search fragment (atoms and bonds) from a fragment
// geometry file and every hit's coordinates from a coordinate file, checked against each other,
// into the shared fragment tables; hits with coincident atoms or a cell line that gives no unit
// cell are dropped, reference codes made unique, and the topological ranking of the search
// fragment is run.

#include <cstdint>
#include <string>
#include <vector>

#include "fragment/fragment_data.h"

namespace trov::fragment {

// Status codes of the data input (the ranking adds 985, 986 and 988).
inline constexpr std::int32_t kFirstFragmentNumberZero = 101;
inline constexpr std::int32_t kCorUnreadable = 980;
inline constexpr std::int32_t kFgdUnreadable = 983;
inline constexpr std::int32_t kVariableBondTypes = 984;
inline constexpr std::int32_t kVariableAtomLine = 987;
inline constexpr std::int32_t kCorNotOpened = 993;
inline constexpr std::int32_t kFgdNotOpened = 994;
inline constexpr std::int32_t kTooManyFragments = 998;
inline constexpr std::int32_t kMaxFragments = 4000;

// ELEMENT_CODE of an element symbol: 100 x the code of its first letter in upper case + the code
// of its second (a blank counts 32), so "C" gives 6732 and "Cl" 6776.
std::int32_t ElementCode(const std::string& element);

// What the user is told of a search of more hits than kMaxFragments (the blocks of the
// coordinate file, the structures of CIF files among them).
std::string TooManyHitsText(std::int32_t hits);

// The blocks of the coordinate file as DATA_INPUT counts them (headers with "**FRAG**" in columns
// 9-16); -1 when it cannot be read.
std::int32_t CountCorBlocks(const std::string& corfile);

// A reference code as the parameter table writes it: the cluster program reads the table word by
// word, so a refcode with a blank in it, or none at all, would shift its row's values by a
// column. Without trailing blanks, a blank as "_", "_" for none.
std::string TableWord(const std::string& refcode);

// The label each block of a coordinate file gets in the parameter table when the search fragment
// has natom atoms, as DATA_INPUT reads it: its reference code made unique among the blocks kept
// (SUFFIX_REFCODE), as TableWord writes it; empty for a block left out (coincident atoms, no
// unit cell). Empty when the file cannot be read as DATA_INPUT reads it.
std::vector<std::string> BlockLabels(const std::string& corfile, std::int32_t natom);

// Reads FGDFILE and CORFILE into the module's tables. STATUS 0 when read, 987 when an atom line
// held a comma (its charge field then 99, the reading goes on), 985, 986 or 988 from the ranking,
// else the failure's code (the tables are then incomplete; after 998 NFRAG holds the blocks
// counted). The search fragment's atoms and bonds are read from the description that opens the
// fragment geometry file, up to its "END"; hit blocks after it are passed over. A fragment
// geometry file without atom lines shows "Error reading FGD file: no atom" and gives 983.
// NEXCLUDED receives the number of blocks dropped; LOGGED (-1 true, 0 false) whether the run log
// lists them (each reason in a list of its own, with a warning box). Messages go to the module's
// run log, unit 59's line to its pre-processing log.
void DATA_INPUT(MSYMMAP& module, const std::string& CORFILE, const std::string& FGDFILE, std::int32_t& STATUS,
                std::int32_t& LOGGED, std::int32_t& NEXCLUDED);

}  // namespace trov::fragment
