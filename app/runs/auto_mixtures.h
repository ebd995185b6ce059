#pragma once
// The mixture stage of an automatic run: the possible mixtures among the run's samples fitted
// by the pattern library against the known phases, read back, normalised, cut, logged and
// turned into weight fractions where the absorption data allow. The outcome stays in the run's
// `quant` for the pie step.

#include <cstdint>

#include "app/runs/auto_run.h"
#include "app/runs/dataset_stages.h"

namespace trov::app {

// 0 when the quantification ran, was switched off, had nothing to do or its fit failed (that
// failure is logged and the run goes on); 1 with "Error calculating phases for possible
// mixtures." in the error log when there is no known phase, the results file is missing, names
// a sample below 1 or does not parse, or a record fails.
std::int16_t quantifyPossibleMixtures(AutoRun& run, const MixtureFit& fit);
// The same with the pattern library's fit as the settings choose it.
std::int16_t quantifyPossibleMixtures(AutoRun& run);

// Weight fractions of sample s in the run's tables: 0 when stored, -1 when the tables were left
// (box unticked, fewer than two phases, incomplete data, or the warnings of a record that
// cannot be read, through the prompter, or of absorption entries that disagree, to both logs).
std::int16_t GetWtFraction(AutoRun& run, std::int32_t s);

}  // namespace trov::app
