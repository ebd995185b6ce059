#pragma once
// The work of the mask-region window: blanking an x region of the processed profile of one
// record or of every record of a pattern database, and undoing every mask by re-processing.
// Records are found by their names when they are treated, each once, and the database is
// flushed once at the end.

#include <string>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/record_walk.h"

namespace trov::app {

// The sample's "Scale Factor" when it is a number above 0, else 1: displayed x values are
// stored ones divided by it.
float MaskScaleFactor(const Pattern& sample);

// Sets the processed profile from lower to upper (stored x units, clipped to the pattern's
// range) to 0; a region that starts beyond the pattern's end leaves the profile alone. With
// dropPeaks the peak list goes too, until the pattern is processed again.
void MaskRegion(Pattern& pattern, float lower, float upper, bool dropPeaks);

// Masks the record of that name alone (its peaks dropped) or, with allRecords, every record
// (peaks kept). Each treated record is written back under its name, also when the region
// missed it. lower and upper are stored x of a pattern stored with `factor` (the window's
// sample): each record takes the region at the same x, whatever factor it was stored with.
RecordWalkResult ApplyMaskToRecords(DataArchive& database, const std::string& selectedName, bool allRecords,
                                    float lower, float upper, const RecordWalkProgress& progress = {},
                                    double factor = 1.0);

// Re-processes the record of that name, or every record, with the steps and factors each
// records, which removes every mask; the texts stand in for a factor a record does not carry.
RecordWalkResult ResetMasksOfRecords(DataArchive& database, const std::string& selectedName, bool allRecords,
                                     const std::string& peakThresholdText, const std::string& smoothFactorText,
                                     const RecordWalkProgress& progress = {});

}  // namespace trov::app
