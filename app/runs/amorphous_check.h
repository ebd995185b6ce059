#pragma once
// The amorphous check of a data set's patterns and the per-record step that follows each
// loading pass: every record is tested on a scratch copy, its verdict ("crystalline",
// "amorphIndicator") is written back into the record at its own place, a line per record goes
// to the extra-information file, and the sample pass lists the flagged records in
// "amorphous.dat", which the cluster program reads.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/held_output.h"
#include "app/core/live_options.h"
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
// The same with the record's stream already made.
std::int32_t UpdateRecordBytesAt(DataArchive& database, std::int32_t index, const std::string& stream);

// One record's part of the per-record step, done ahead on a worker thread from the record's
// stream as stored: the test of a scratch copy and the record's stream with its verdict. The
// step then only writes (unless the loading already wrote it in place) and logs.
struct PreparedRecordCheck {
    bool ready = false;  // false: the stream did not read; the step reads the record itself
    std::int16_t status = 0, crystalline = 0, peakCount = 0;
    float indicator = 0.0f;
    std::string fileName;  // the record's file name, for the failure line
    std::string updated;   // the record's stream with its verdict, until written
    bool written = false;  // already rewritten at its place
    HeldOutput output;     // the test's report lines
};
PreparedRecordCheck PrepareRecordCheck(const std::string& stored, bool check, const LiveOptions& options);
// Whether the pass's sets check their records (the option of the set).
bool ChecksAmorphousContent(const RunDescription& run, int setIndex);

// The records' prepared checks by 1-based index.
using PreparedRecordChecks = std::unordered_map<std::int32_t, PreparedRecordCheck>;

// The per-record step of a pass on its open database (neither flushed nor closed here).
// Returns the 1-based indices of the flagged records. The checks run on that many threads
// (0: one per core); the records and files come out as from one thread. Records found in
// prepared take their prepared check.
std::vector<std::int32_t> RunAmorphousRecordStep(DataArchive& database, const RunDescription& run, int setIndex,
                                                 bool isSamples, std::int32_t threads = 0,
                                                 PreparedRecordChecks* prepared = nullptr);

// The flags file: with listFlags the count and the 1-based indices, one a line, written anew;
// otherwise a line 0, appended, or written anew when asked.
void WriteAmorphousFlags(const std::string& flagsFile, bool listFlags, const std::vector<std::int32_t>& flagged,
                         bool anew);

// "amorphous.dat" in the folder.
std::string AmorphousFlagsFile(const std::string& setFolder);

}  // namespace trov::app
