#pragma once
// The progress bar of a pass: a status line naming the step under way after the pass's
// title, and a position 0..99 that moves on by a fixed step with every announced stage.

#include <string_view>

#include "cluster/engine/engine_state.h"

namespace trovclus {

void CREATE_PROGRESS_BAR(EngineState& e, int n, std::string_view title);
void CREATE_PROGRESS_BAR_RERUN(EngineState& e, int n);
// Announce ProgressStage.
void UPDATE_PROGRESS_BAR(EngineState& e, std::string_view title);
void UPDATE_PROGRESS_BAR_RERUN(EngineState& e, std::string_view title);
void CLOSE_PROGRESS_BAR(EngineState& e);

}  // namespace trovclus
