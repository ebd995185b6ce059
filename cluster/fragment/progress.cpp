/*
 * Moves the run's progress bar through the engine's dialogs. Both creators go through Create and
 * both updates through Advance, sharing the position, step and shown flag in r.E. When the bar
 * cannot be made the flag is cleared, and later updates and the close do nothing.
 */
#include "cluster/fragment/progress.h"

#include <algorithm>

#include "cluster/engine/engine_dialogs.h"

namespace dtrov {

namespace {

constexpr int kLastPosition = 99;

void Create(RunState& r, std::string_view text) {
    if (!trovclus::CreateBar()) {
        r.E.ProgressShown = false;
        return;
    }
    r.E.ProgressPosition = 0;
    trovclus::SendStatus(text);
    trovclus::SendPosition(r.E.ProgressPosition);
}

void Advance(RunState& r) {
    // The position stops at the last one: 95 with a step of 10 gives 99, not 105.
    r.E.ProgressPosition = std::min(kLastPosition, r.E.ProgressPosition + r.E.ProgressStep);
    trovclus::SendPosition(r.E.ProgressPosition);
}

}  // namespace

void CREATE_PROGRESS_BAR(RunState& r) { Create(r, r.Rerun ? "Re-running modules" : "Cluster analysis starting"); }

void CREATE_PROGRESS_BAR_RERUN(RunState& r) { Create(r, "Recomputing silhouettes."); }

void UPDATE_PROGRESS_BAR(RunState& r) {
    if (!r.E.ProgressShown) return;
    struct Stage {
        const char* text;
        int step;
    };
    static const Stage kStages[] = {{"Generating distance matrix", 10},
                                    {"Metric multidimensional scaling", 5},
                                    {"Dendrogram generation", 30},
                                    {"Silhouette generation", 20}};
    const int stage = r.E.ProgressStage;
    // A stage outside 0 to 3 sends no text and keeps the earlier step, but the bar still advances.
    if (stage >= 0 && stage <= 3) {
        trovclus::SendStatus(kStages[stage].text);
        r.E.ProgressStep = kStages[stage].step;
    }
    Advance(r);
}

void UPDATE_PROGRESS_BAR_RERUN(RunState& r) {
    if (!r.E.ProgressShown) return;
    trovclus::SendStatus("Silhouettes");
    r.E.ProgressStep = 50;
    Advance(r);
}

void CLOSE_PROGRESS_BAR(RunState& r) {
    if (r.E.ProgressShown) trovclus::DestroyBar();
}

}  // namespace dtrov
