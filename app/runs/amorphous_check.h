#pragma once
// The amorphous check of a data set's patterns and the per-record step that follows each
// loading pass: every record is tested on a scratch copy, its verdict ("crystalline",
// "amorphIndicator") is written back into the record at its own place, a line per record goes
// to the extra-information file, and the sample pass lists the flagged records in
// "amorphous.dat", which the cluster program reads.

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/run_description.h"

namespace trov::app {

// The background peaks of a scratch copy after the search in its background: entries of
// "Peaks" above point 50 and within the processed profile (or the profile) count when the
// value there exceeds ZTpeakThresh; highest is the largest value met at those entries. With no
// "Peaks" array the count is MinPks - 1.
struct BackgroundPeaks {
    std::int32_t count = 0;
    float highest = 0.0f;
};
BackgroundPeaks CountBackgroundPeaks(const Pattern& pattern);

// The verdict from the count, the highest value, the amorphous percentage (already clamped)
// and "Fourier Amount"; count comes back lifted to MinPks + 1 where the height rule says so.
bool JudgedAmorphous(std::int32_t& count, float highest, float percentage, double fourierAmount);

// What the test measures on a scratch copy (which it changes): Fourier, re-processing with peak
// search at 0.2, wavelet smoothing at that level, the amorphous model's percentage (clamped to
// 0 .. 100) and the background peaks searched at 0.2; "Fourier Amount" as the transform left it.
struct AmorphousMeasurement {
    float percentage = 0.0f;
    BackgroundPeaks peaks;
    double fourierAmount = 0.0;
};
AmorphousMeasurement MeasureAmorphousContent(Pattern& pattern, float smoothingLevel);

// Tests the scratch copy (which it changes). 0 when the test ran, 1 when it failed; crystalline
// is set to 1 for a crystalline pattern, indicator receives the percentage of an amorphous one.
std::int16_t checkAmorphousContent(Pattern& pattern, std::int16_t& crystalline, float& indicator,
                                   std::int16_t& peakCount);

// Rewrites the record at that position, also when another record shares its name: 0, or -1.
std::int32_t UpdatePatternAt(DataArchive& database, std::int32_t index, const Pattern& pattern);

// The per-record step of a pass on its open database (neither flushed nor closed here).
// Returns the 1-based indices of the flagged records. The checks run on that many threads
// (0: one per core); the records and files come out as from one thread.
std::vector<std::int32_t> RunAmorphousRecordStep(DataArchive& database, const RunDescription& run, int setIndex,
                                                 bool isSamples, std::int32_t threads = 0);

// The flags file: with listFlags the count and the 1-based indices, one a line, written anew;
// otherwise a line 0, appended, or written anew when asked.
void WriteAmorphousFlags(const std::string& flagsFile, bool listFlags, const std::vector<std::int32_t>& flagged,
                         bool anew);

// "amorphous.dat" in the folder.
std::string AmorphousFlagsFile(const std::string& setFolder);

}  // namespace trov::app
