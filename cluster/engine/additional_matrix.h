#pragma once
// The similarity matrix of the extra whole-number items of the patterns, on the scale of a
// correlation: 1 for equal items, -1 for the two ends of an item's range over the run.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Fills the leading n x n block of AdditionalMatrix from ExtraItems; with Debug, lists it.
void GENERATE_ADDITIONAL_MATRIX(EngineState& e, int n);

}  // namespace trovclus
