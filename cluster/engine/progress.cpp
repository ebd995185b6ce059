/*
 * Drives a progress bar through a small set of dialog calls. The create functions decide whether a
 * pass has a bar and record it in e.ProgressShown, which the update and close functions obey. The
 * caller sets e.ProgressStage before each update; the stage selects a text and a step, and the
 * position then moves on by that step.
 */
#include "cluster/engine/progress.h"

#include <algorithm>
#include <string>

#include "cluster/engine/engine_dialogs.h"
#include "cluster/engine/text_fields.h"

namespace trovclus {

namespace {

constexpr int kSmallRun = 50;  // a single-dataset run of this many patterns shows no bar
constexpr int kLastPosition = 99;


// A run over several datasets always has a bar; a single one has none in quality control or with
// 50 patterns or fewer.
bool NoBar(const EngineState& e, int n) {
    return !e.MultiDataSetRun && (n <= kSmallRun || e.QualityControl);
}

void Create(EngineState& e, const std::string& text) {
    if (CreateBar()) {
        e.ProgressPosition = 0;
        SendStatus(text);
        SendPosition(e.ProgressPosition);
    }
    e.ProgressShown = true;
}

void Advance(EngineState& e) {
    // The position stops at 99: from 95, a step of 10 gives 99 and not 105.
    e.ProgressPosition = std::min(e.ProgressPosition + e.ProgressStep, kLastPosition);
    SendPosition(e.ProgressPosition);
}

}  // namespace

void CREATE_PROGRESS_BAR(EngineState& e, int n, std::string_view title) {
    if (NoBar(e, n)) {
        e.ProgressShown = false;
        return;
    }
    Create(e, TrimRight(title) + " Starting");
}

void CREATE_PROGRESS_BAR_RERUN(EngineState& e, int n) {
    if (NoBar(e, n)) {
        e.ProgressShown = false;
        return;
    }
    Create(e, "Recomputing silhouettes, fuzzy clusters etc.");
}

void UPDATE_PROGRESS_BAR(EngineState& e, std::string_view title) {
    if (!e.ProgressShown) return;
    struct Row {
        const char* text;  // null: the text stays
        int step;
    };
    // Stage s uses row s - 1, so the order of the rows is fixed by the stage numbers; stage 7
    // moves on by 4 under the old text.
    static const Row rows[] = {
        {" Checking", 2},      {" PCA (Part 1)", 2},    {" PCA (Part 2)", 2}, {" MMDS", 2},
        {" Counting..", 3},    {" Best dendrogram", 4}, {nullptr, 4},         {" Dendrogram", 1},
        {" Silhouettes", 1},   {" Fuzzy clusters", 1},  {" MSTs", 1},
    };
    const int stage = e.ProgressStage;
    if (stage == 1 && e.Rerun) {
        SendStatus("Re-running");
        e.ProgressStep = 10;
    } else if (stage >= 1 && stage <= 11) {
        const Row& row = rows[stage - 1];
        if (row.text) SendStatus(TrimRight(title) + row.text);
        e.ProgressStep = row.step;
    } else if (stage == 12) {
        SendStatus("INDSCAL");  // the whole text; the step stays
    }
    // A stage outside the table still advances the bar, by the step of the stage before.
    Advance(e);
}

void UPDATE_PROGRESS_BAR_RERUN(EngineState& e, std::string_view title) {
    if (!e.ProgressShown) return;
    static const char* const texts[] = {"Input data", "Silhouettes", "Fuzzy clusters"};
    static const int steps[] = {10, 40, 40};
    const int stage = e.ProgressStage;
    if (stage >= 1 && stage <= 3) {
        SendStatus(TrimRight(title) + ": " + texts[stage - 1]);
        e.ProgressStep = steps[stage - 1];
    }
    Advance(e);
}

void CLOSE_PROGRESS_BAR(EngineState& e) {
    if (e.ProgressShown) DestroyBar();
}

}  // namespace trovclus
