#pragma once
// Where the program's commands reach the run driver (multiDB.ZTrunMultipleData): the program
// installs its driver with its windows at start-up (InstallProgramRunDriver, app/shell).

#include <functional>
#include <string>

#include "app/runs/run_driver.h"

namespace trov::app {

using RunDriverEntry = std::function<void(std::string& kind)>;

void SetRunDriverEntry(RunDriverEntry entry);
// Empty until one is installed.
const RunDriverEntry& InstalledRunDriverEntry();

namespace multiDB {
// The driver's call: "Control" starts a control-file run, any other text the mode of
// MDIMain.mode. Nothing happens before a driver is installed.
void ZTrunMultipleData(std::string& kind);
}  // namespace multiDB

// The program-wide values of the driver window (haveControlFile, rerunRequested, ...).
RunDriverValues& CurrentRunDriverValues();

}  // namespace trov::app
