#pragma once
// Topological ranking of the search fragment: which atoms its bonding alone cannot tell apart.
// Every atom gets a long vector of whole-number invariants (its own properties and those of its
// bonds, then sums over bonded neighbours, round after round, in the manner of Morgan's
// extended connectivity); two atoms whose vectors agree everywhere are equivalent.

#include <cstdint>
#include <vector>

#include "fragment/fragment_data.h"

namespace trov::fragment {

// Columns of the invariant vectors.
inline constexpr int kInvariantColumns = 7100;
inline constexpr int kLocalInvariants = 25;  // columns 1..25; every later column sums over neighbours
inline constexpr int kRingInvariantColumns = 44;

// Status values that the similarity check sets when equivalent atoms differ in what the user
// gave the search.
inline constexpr std::int32_t kFieldFourDiffers = 985;
inline constexpr std::int32_t kHydrogenFieldDiffers = 986;
inline constexpr std::int32_t kRingBondsDiffer = 988;

// Invariants wrap modulo 2^32: they are only compared for equality.
using Invariant = std::uint32_t;

// Fills INV (N x 7100, row by row) and RINGINV (N x 44) of the N atoms. A charge field of 99
// (an atom line with a comma) becomes 0 in ATTRIBUTES on the way. The hydrogen field and the
// field after it are not read. BONDTYPE and CYCLIC are N x N.
void MORGAN(std::vector<Invariant>& INV, int N, std::vector<AtomAttributes>& ATTRIBUTES,
            const std::vector<std::int32_t>& CYCLIC, const std::vector<std::int32_t>& BONDTYPE,
            const std::vector<std::int32_t>& ELEMENT_CODE, std::vector<Invariant>& RINGINV);

// Sets SIMILARITY(i, j) = 1 for every two atoms (an atom and itself included) whose invariant
// vectors agree; for such pairs in loop order, STATUS becomes 988 when their ring invariants
// differ (once), 986 when their hydrogen fields differ and 985 when the fields after them
// differ, each later one overwriting. Otherwise STATUS is left.
void SIMILARITY_CHECK(MSYMMAP& module, const std::vector<Invariant>& INV,
                      const std::vector<AtomAttributes>& ATTRIBUTES, std::int32_t& STATUS,
                      const std::vector<Invariant>& RINGINV);

}  // namespace trov::fragment
