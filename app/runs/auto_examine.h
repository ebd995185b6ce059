#pragma once
// The examination of an automatic run's imported patterns: the nearest known phase, the
// crystalline verdict from the background peaks and the amorphous indicator, "amorphous.dat",
// and the masking of the ranges the run's advanced options exclude.

#include <cstdint>
#include <functional>

#include "app/runs/amorphous_check.h"
#include "app/runs/auto_run.h"

namespace trov::app {

// Measures a work copy of a pattern (which it may change).
using AmorphousMeasure = std::function<AmorphousMeasurement(Pattern& work)>;

// The verdict: count is the background peak count, lifted to MinPks + 1 here when the highest
// peak is above ZTbestMaxPeakHeight; storedCount the stored pattern's own; never
// non-crystalline when the indicator is exactly 0.
bool ExaminedNonCrystalline(std::int32_t& count, float highest, std::int32_t storedCount, float indicator,
                            double fourierAmount);

// 0 when it finished, 1 on a failure (items written before it stay).
std::int16_t ExamineImportedData(AutoRun& run, const AmorphousMeasure& measure = {});

// Each range switched on in turn; the database is flushed once at the end.
void maskAutoRunRanges(AutoRun& run);
// Damps [fromX, toX] of every record's processed profile (x divided by a record's scale factor)
// and searches its peaks again with the options dialog's threshold; records written in place.
void maskPatternRange(AutoRun& run, float fromX, float toX);

}  // namespace trov::app
