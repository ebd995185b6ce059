// The relaunchers put the run values back, reload the saved settings, close the calling
// results window(s) and start the run again before they return.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/shell/forms.h"
#include "app/shell/relaunchers.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/auto_run_host.h"
#include "app/stubs/display_windows_stub.h"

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
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : StandInEvents()) n += e == event;
        return n;
    }
};

}  // namespace

TEST_F(RelauncherTest, ANumericRerunFromTheDatabaseResultsWindowStartsAnAutomaticRun) {
    QPointer<dbDisplay2> caller = &dbDisplay2Instance();
    MDIMainValues().mode = "Auto_DB_Quiet";
    MDIMainValues().ZT_DataType = "PXRD";
    Prefs().Smooth = 9.0f;  // changed in the options and not saved

    // The window's own command calls the relauncher and goes on after it returns.
    caller->mnuRerunSelection->trigger();

    ASSERT_FALSE(caller.isNull());
    EXPECT_TRUE(caller->rerunReturned);
    EXPECT_FALSE(caller->isVisible());
    EXPECT_TRUE(IsUnloaded(caller));
    EXPECT_EQ(Count("dbDisplay2 unloaded"), 1);
    EXPECT_EQ(MDIMainValues().ZT_DataType, "NUMERIC");
    EXPECT_FLOAT_EQ(Prefs().Smooth, 2.5f);
    EXPECT_TRUE(Program().RerunAnalysis);
    // The automatic run went on inside the call, with the run values already set, and has
    // put the main window back into manual mode.
    ASSERT_EQ(StartedAutoRuns().size(), 1u);
    EXPECT_EQ(StartedAutoRuns()[0].mode, "Auto");
    EXPECT_EQ(StartedAutoRuns()[0].dataType, "NUMERIC");
    EXPECT_TRUE(StartedAutoRuns()[0].rerun);
    EXPECT_EQ(MDIMainValues().mode, "Man");
    EXPECT_EQ(MDIMainValues().ZT_SelectedZenTROV, "");
    EXPECT_EQ(LoadedAutoDB(), nullptr);
    // Its results went to a new database results window.
    EXPECT_EQ(Count("dbDisplay2 loaded"), 2);

    // Deleted once control is back in the event loop; the next use loads a new window.
    FlushDeletes();
    EXPECT_TRUE(caller.isNull());
    EXPECT_NE(&dbDisplay2Instance(), nullptr);
    EXPECT_EQ(Count("dbDisplay2 loaded"), 2);
    EXPECT_TRUE(dbDisplay2Instance().isVisible());
}

TEST_F(RelauncherTest, AnAutomaticRerunKeepsTheDataType) {
    QPointer<AutoDisplay> caller = &AutoDisplayInstance();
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

TEST_F(RelauncherTest, WithTheSwitchOffTheDriverSeesAuto) {
    const bool autoFiles = false;
    RerunAutoFiles(autoFiles);
    ASSERT_EQ(RequestedMultipleDataRuns().size(), 1u);
    EXPECT_EQ(RequestedMultipleDataRuns()[0].mode, "Auto");
}

