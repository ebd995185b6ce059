#pragma once
// What the stages of a run work with besides their own arguments: the run description, the
// run window, the clock, the main window's public values and the program-wide values of runs.

#include <cstdint>
#include <string>

#include "app/core/run_description.h"
#include "app/runs/run_clock.h"
#include "app/runs/run_window.h"

namespace trov::app {

// The main window's public values that a run reads and sets (MDIMain.mode, ZT_DataSource,
// ZT_DataType, ZT_Report_StartTime, ZT_Report_UserMachine). They live with the main window;
// the program binds these references to them, tests to values of their own.
struct MainWindowLink {
    std::string& mode;
    std::string& ZT_DataSource;
    std::string& ZT_DataType;
    std::string& ZT_Report_StartTime;
    std::string& ZT_Report_UserMachine;
};

// Values of the main window's kind that belong to nobody: for tests and for callers that
// have no main window to bind to.
struct MainWindowValuesOfRun {
    std::string mode;
    std::string ZT_DataSource;
    std::string ZT_DataType;
    std::string ZT_Report_StartTime;
    std::string ZT_Report_UserMachine;

    MainWindowLink Link() { return {mode, ZT_DataSource, ZT_DataType, ZT_Report_StartTime, ZT_Report_UserMachine}; }
};

// Program-wide values of multi-dataset runs that no window owns.
struct RunValues {
    // Set from the control file: end the program after the run instead of showing results.
    bool exitAfterRun = false;
    // The set-up's "Hide results similar to references".
    bool saltScreen = false;
    // The run comes from a control file (the driver sets it): the stages' messages go to the
    // logs and nothing waits for an answer.
    bool controlFileRun = false;
    // The column the run window's file list is sorted by (1 = date).
    std::int16_t fileListSortColumn = 1;
};

RunValues& CurrentRunValues();

// Whether a run's reference files join its samples in the main calculation: always in a
// quality-control run (mode "Auto_qTROV"), which decides so for itself and leaves the setting
// alone; otherwise when the setting ZTincludeKnownsInMainCalculation is on.
bool KnownsInMainCalculation(const MainWindowLink& main);

struct RunContext {
    RunWindow& window;
    MainWindowLink main;
    const Clock& clock = SystemClock();
    RunDescription& run = CurrentRunDescription();
    RunValues& values = CurrentRunValues();
};

}  // namespace trov::app
