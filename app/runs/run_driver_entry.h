#pragma once
// Where the program's commands reach the run driver: the program installs its driver with its
// windows at start-up; until then (and in tests of other windows) the callers' stand-in answers.

#include <functional>
#include <string>

#include "app/runs/run_driver.h"

namespace trov::app {

using RunDriverEntry = std::function<void(std::string& kind)>;

void SetRunDriverEntry(RunDriverEntry entry);
// Empty until one is installed.
const RunDriverEntry& InstalledRunDriverEntry();

// The program-wide values of the driver window (haveControlFile, rerunRequested, ...).
RunDriverValues& CurrentRunDriverValues();

}  // namespace trov::app
