#pragma once
// The pie data of an automatic run: "pie.dat" in the output folder, a key of the known phases
// plus "Other" and "Amorph.", then per sample its group or its quantified composition.

#include <cstdint>

#include "app/runs/auto_run.h"

namespace trov::app {

// 0, also when there is no known phase (then no file is written); 1 when a record cannot be
// read or the file cannot be written.
std::int16_t writePieData(AutoRun& run);

}  // namespace trov::app
