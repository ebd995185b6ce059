#pragma once
// The symmetry possibilities of the search fragment: every numbering of a hit's atoms that the
// fragment's topological symmetry cannot tell from the original, that is every permutation
// that maps each atom onto an equivalent one and keeps every bond with its type.

#include <cstdint>

#include "fragment/fragment_data.h"

namespace trov::fragment {

// More possibilities than the correction tries.
inline constexpr std::int32_t kMaxSymmetryPossibilities = 4000;
inline constexpr std::int32_t kTooManyPossibilities = 998;

// Lists the possibilities in increasing lexicographic order of (SYMPOSS(s, 1), ..., SYMPOSS(s, N))
// (row 1 the identity) into NSYMPOSS, SYMPOSS and SYMMAT, and writes them to the
// pre-processing log. More than 4000: STATUS 998, its log line, no SYMMAT; otherwise STATUS is
// left. The bonds are tested while the permutations are built, so the search stops at the
// 4001st kept one.
void FILL_SYM_FRAG2(MSYMMAP& module, std::int32_t& STATUS);

}  // namespace trov::fragment
