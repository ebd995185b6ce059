#pragma once
// The run driver installed over the program's windows at start-up: the run window, the set-up
// dialog, qRunOptions, frmQdisplay, AutoDB and the main window's values. The program's commands
// reach it through multiDB::ZTrunMultipleData (app/runs/run_driver_entry.h).

#include <functional>

#include "app/core/run_description.h"

namespace trov::app {

struct RunDriverValues;

// openResults opens a new multiDisplay2 on each finished run.
void InstallProgramRunDriver(
    std::function<void(const RunDescription& run, bool folderMadeByProgram, const RunDriverValues& values)>
        openResults);
// Removes the installed driver and its window; the program does so while its application is
// still there, since a window cannot outlive it.
void RemoveProgramRunDriver();

}  // namespace trov::app
