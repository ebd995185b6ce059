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

}  // namespace trov::app
