#pragma once
// The progress bar of a run: made once, moved on by a fixed step per stage, never beyond 99,
// and not reset between the objects' pass and the variables pass.

#include "cluster/fragment/run_state.h"

namespace dtrov {

void CREATE_PROGRESS_BAR(RunState& r);
void CREATE_PROGRESS_BAR_RERUN(RunState& r);
// Announces E.ProgressStage.
void UPDATE_PROGRESS_BAR(RunState& r);
void UPDATE_PROGRESS_BAR_RERUN(RunState& r);
void CLOSE_PROGRESS_BAR(RunState& r);

}  // namespace dtrov
