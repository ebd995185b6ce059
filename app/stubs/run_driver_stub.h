#pragma once
// The program's entry to the multi-dataset run driver (multiDB.ZTrunMultipleData). Every call
// is recorded; the program installs the driver with its windows (InstallProgramRunDriver) at
// start-up. Without it (tests of other windows) a call says that the run is not available.

#include <functional>
#include <string>
#include <vector>

#include "app/core/run_description.h"

namespace trov::app {

namespace multiDB {
void ZTrunMultipleData(std::string& kind);
}

struct RequestedRun {
    std::string kind;
    std::string mode;  // MDIMain.mode at the call
};
std::vector<RequestedRun>& RequestedMultipleDataRuns();

struct RunDriverValues;

// Installs the run driver over the program's windows: the run window, the set-up dialog,
// qRunOptions, frmQdisplay, AutoDB and the main window's values; openResults opens a new
// multiDisplay2 on the finished run.
void InstallProgramRunDriver(
    std::function<void(const RunDescription& run, bool folderMadeByProgram, const RunDriverValues& values)>
        openResults);

}  // namespace trov::app
