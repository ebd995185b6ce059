#pragma once
// The low-signal test of a shown data set: when the patterns' peaks start well after their x
// range begins, or end well before it ends, the user is told that masking those regions may
// improve the results.

#include <optional>
#include <string>
#include <vector>

namespace trov::app {

class DataArchive;

// What the test reads of one record.
struct SignalRecord {
    bool hasScaleFactor = false;
    float scaleFactor = 0;
    float start = 0;  // StartAngle
    float end = 0;    // EndAngle
    bool hasPeaks = false;
    float firstPeak = 0;  // x of the first and last peak
    float lastPeak = 0;
};

// The message for the records of data set dataSet (0-based) labelled label; nothing when the
// records are fewer than 3, both ends hold signal, or the mask-regions switch is on.
std::optional<std::string> SignalTestMessage(const std::vector<SignalRecord>& records, int dataSet,
                                             const std::string& label, bool maskRegions);

// The same test for the single-set window: nothing when the run's first masked range is in
// use, nor for scale factors other than 1 and 0.01 (no threshold is known for them).
std::optional<std::string> SingleSetSignalMessage(const std::vector<SignalRecord>& records, bool firstMaskInUse);

// A number as the pattern "####" shows it: rounded to a whole number, empty for 0.
std::string WholeNumberText(float value);

// The records of an open database as the test reads them (in record order; a record that
// cannot be read counts with zeros).
std::vector<SignalRecord> SignalRecordsOf(const DataArchive& database);

}  // namespace trov::app
