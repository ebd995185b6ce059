#pragma once
// The symmetry correction: every hit in turn takes the symmetry possibility under which the
// geometric parameters of all hits vary least (the smallest MMCV value: the mean over the
// parameters of their sample variance across the hits, rounded to six decimals), cycle after
// cycle until no hit changes, for at most 50 cycles.

#include <cstdint>

#include "fragment/fragment_data.h"

namespace trov::fragment {

inline constexpr int kMaxCorrectionCycles = 50;

// Computes slot 1 of PARAM_VALUE (every hit's parameters, PARAM_ATOMS over NPARAM) from the
// cells, METRIC (CELL_ORTHOG) and XYZ, and corrects the atom order of the hits among the
// NSYMPOSS possibilities unless there is only the identity, SKIP is not 0 or no two atoms are
// equivalent. XYZ, LABEL (kept with their coordinates) and PARAM_VALUE end in the corrected
// order; MMCV holds the values last compared. Writes to both logs of the run; with PROGRESS
// the bar of the run moves.
//
// Cost: one hit's geometry per hit and cycle, and O(NPARAM) per hit and possibility, from
// per-parameter sums over the hits (in double, renewed each cycle) and the hit's own
// parameters read through the possibility, which are exactly what its renumbered coordinates
// give. Only slot 1 of PARAM_VALUE is held. Tests may lower the cycle limit.
void DO_TRANSFORM(MSYMMAP& module, std::int32_t SKIP, std::int32_t VERBOSE, bool PROGRESS,
                  int maxCycles = kMaxCorrectionCycles);

}  // namespace trov::fragment
