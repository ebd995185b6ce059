/*
 * Checks the engine's progress bar routines against the exact calls the recording sink receives.
 * Position and stage live in EngineState, so the tests set ProgressStage by hand before an update,
 * and each step adds to the position left by the one before. A changed text, step size or call
 * order breaks the lists.
 */
#include "cluster/engine/progress.h"

#include <gtest/gtest.h>

#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

using Progress = testing::EngineFolder;
using Calls = std::vector<std::string>;

TEST_F(Progress, SmallSingleRunsShowNoBar) {
    EngineState& e = *engine;
    // In a single run 50 patterns are too few for a bar and 51 get one. Without a bar, update and
    // close stay silent too.
    CREATE_PROGRESS_BAR(e, 50, "ZenTROV2");
    e.ProgressStage = 2;
    UPDATE_PROGRESS_BAR(e, "ZenTROV2");
    CLOSE_PROGRESS_BAR(e);
    EXPECT_TRUE(sink->calls.empty());
    CREATE_PROGRESS_BAR(e, 51, "ZenTROV2    ");
    EXPECT_EQ(sink->calls, (Calls{"create", "status ZenTROV2 Starting", "pos 0"}));
    e.MultiDataSetRun = true;
    sink->calls.clear();
    CREATE_PROGRESS_BAR(e, 3, "A+B");
    EXPECT_EQ(sink->calls.size(), 3u);
}

TEST_F(Progress, StagesOfANormalPass) {
    EngineState& e = *engine;
    CREATE_PROGRESS_BAR(e, 100, "ZenTROV2");
    for (int stage : {1, 2, 3, 4, 5}) {
        e.ProgressStage = stage;
        UPDATE_PROGRESS_BAR(e, "ZenTROV2");
    }
    EXPECT_EQ(sink->calls, (Calls{"create", "status ZenTROV2 Starting", "pos 0", "status ZenTROV2 Checking", "pos 2",
                                  "status ZenTROV2 PCA (Part 1)", "pos 4", "status ZenTROV2 PCA (Part 2)", "pos 6",
                                  "status ZenTROV2 MMDS", "pos 8", "status ZenTROV2 Counting..", "pos 11"}));
    sink->calls.clear();
    // From 97, stage 6 ends at 99. Stages 7, 0, 13 and -1 send no status and add 4 each: 60, 64,
    // 68, 72, 76.
    e.ProgressPosition = 97;
    e.ProgressStage = 6;
    UPDATE_PROGRESS_BAR(e, "T");
    e.ProgressPosition = 60;
    e.ProgressStage = 7;
    UPDATE_PROGRESS_BAR(e, "T");
    for (int stage : {0, 13, -1}) {
        e.ProgressStage = stage;
        UPDATE_PROGRESS_BAR(e, "T");
    }
    e.ProgressStage = 1;
    // The blank title is trimmed away but its separating blank stays, hence two blanks in "status
    // Checking".
    UPDATE_PROGRESS_BAR(e, "     ");
    EXPECT_EQ(sink->calls, (Calls{"status T Best dendrogram", "pos 99", "pos 64", "pos 68", "pos 72", "pos 76",
                                  "status  Checking", "pos 78"}));
}

TEST_F(Progress, ARerunPass) {
    EngineState& e = *engine;
    e.Rerun = true;
    CREATE_PROGRESS_BAR_RERUN(e, 80);
    e.ProgressStage = 2;
    UPDATE_PROGRESS_BAR_RERUN(e, "ZenTROV2");
    e.ProgressStage = 3;
    UPDATE_PROGRESS_BAR_RERUN(e, "ZenTROV2");
    e.ProgressStage = 11;
    UPDATE_PROGRESS_BAR(e, "ZenTROV2");
    // With Rerun set, stage 1 says "Re-running" and moves by 10, from 81 to 91; a normal pass
    // moves by 2.
    e.ProgressStage = 1;
    UPDATE_PROGRESS_BAR(e, "ZenTROV2");
    CLOSE_PROGRESS_BAR(e);
    CLOSE_PROGRESS_BAR(e);
    EXPECT_EQ(sink->calls,
              (Calls{"create", "status Recomputing silhouettes, fuzzy clusters etc.", "pos 0",
                     "status ZenTROV2: Silhouettes", "pos 40", "status ZenTROV2: Fuzzy clusters", "pos 80",
                     "status ZenTROV2 MSTs", "pos 81", "status Re-running", "pos 91", "destroy", "destroy"}));
}

TEST_F(Progress, ABarThatCouldNotBeMadeStillTakesTheCalls) {
    EngineState& e = *engine;
    sink->createAnswer = false;
    CREATE_PROGRESS_BAR(e, 100, "ZenTROV2");
    // ProgressShown stays set although the sink refused the bar, so updates are still sent.
    EXPECT_TRUE(e.ProgressShown);
    e.ProgressStage = 8;
    UPDATE_PROGRESS_BAR(e, "ZenTROV2");
    EXPECT_EQ(sink->calls, (Calls{"create", "status ZenTROV2 Dendrogram", "pos 1"}));
}

}  // namespace
}  // namespace trovclus
