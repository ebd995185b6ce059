// The relaunchers put the run values back, reload the saved settings, close the calling
// results window(s) and start the run again before they return.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/shell/forms.h"
#include "app/shell/program_values.h"
#include "app/shell/relaunchers.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/tests/display_stand_ins.h"
#include "app/runs/tests/recording_stages.h"

using namespace trov::app;
using namespace trov::app::test;

namespace {

class RelauncherTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        StandInEvents().clear();
        StartedAutoRuns().clear();
        // The saved settings the relaunch brings back.
        Prefs().Smooth = 2.5f;
        SavePreferences();
        // The hand-over is under test, not the stages: a real automatic run would write its
        // logs and database into the default folders, the home folder.
        SetAutoRunStages(std::make_shared<RecordingAutoRunStages>());
    }
    void TearDown() override {
        SetAutoRunStages(nullptr);
        ShellTest::TearDown();
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : StandInEvents()) n += e == event;
        return n;
    }
};

}  // namespace

TEST_F(RelauncherTest, AnAutomaticRerunKeepsTheDataType) {
    QPointer<AutoDisplayStandIn> caller = &AutoDisplayInstance();
    MDIMainValues().ZT_DataType = "Raman";
    caller->mnuRerun->trigger();
    EXPECT_TRUE(caller->rerunReturned);
    EXPECT_EQ(Count("AutoDisplay unloaded"), 1);
    EXPECT_EQ(MDIMainValues().ZT_DataType, "Raman");
    ASSERT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto");
    EXPECT_EQ(StartedAutoRuns()[0].dataType, "Raman");
    FlushDeletes();
    EXPECT_TRUE(caller.isNull());
}

// The re-run starts marked as one, and the mark goes with it: the run after it is a new run.
TEST_F(RelauncherTest, TheReRunsMarkEndsWithTheReRun) {
    AutoDisplayInstance().mnuRerun->trigger();
    ShowAutoDB();
    ASSERT_EQ(StartedAutoRuns().size(), 2u);
    EXPECT_TRUE(StartedAutoRuns()[0].rerun);
    EXPECT_FALSE(StartedAutoRuns()[1].rerun);
    EXPECT_FALSE(Program().RerunAnalysis);
}

TEST_F(RelauncherTest, WithTheSwitchOffTheDriverSeesAuto) {
    const bool autoFiles = false;
    RerunAutoFiles(autoFiles);
    ASSERT_EQ(RequestedMultipleDataRuns().size(), 1u);
    EXPECT_EQ(RequestedMultipleDataRuns()[0].mode, "Auto");
}

