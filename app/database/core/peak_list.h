#pragma once
// The peak list as the pattern editor shows and edits it: the pattern's "Peaks" (1-based indices
// into the processed profile, ascending, no duplicates, no item at all when empty), the rows of
// the peak grid and the tab-delimited peak-list file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "platform/automation/variant.h"

namespace trov::app {

// Factor from stored to displayed x: 1 / "Scale Factor" when that is a number above 0, else 1.
float DisplayXScale(const Pattern& pattern);
// The divisor of the x values that labels and the peak grid show: "Scale Factor" when it lies
// within 0.0001 to 100 (single precision, both bounds allowed), else 1.
float LabelScaleFactor(const Pattern& pattern);

// The indices of a peak list; empty when the value is not an array.
std::vector<std::int32_t> PeakIndices(const Variant& peaks);
// A peak list as the pattern stores it: a 1-based array of Longs, Null when empty.
Variant PeakListValue(const std::vector<std::int32_t>& peaks);

// Inserts the index in order. Its 1-based position, or 0 when it is there already (nothing
// changes then).
std::int32_t InsertPeak(std::vector<std::int32_t>& peaks, std::int32_t index);
// Removes the peak at a 1-based position; false (nothing changes) when there is none.
bool RemovePeakAt(std::vector<std::int32_t>& peaks, std::int32_t position);

// The profile's value at an array index; nothing outside the array or for a non-number.
std::optional<double> ProfileValue(const Variant& profile, std::int32_t index);
// The index of the largest value of the profile from lo to hi (array indices, inclusive), the
// first of equal maxima; nothing when the range leaves the array or the value is no array of
// numbers.
std::optional<std::int32_t> LargestBetween(const Variant& profile, std::int32_t lo, std::int32_t hi);

struct PeakGridRow {
    std::string position;   // x (or d-value) divided by the label scale factor, "#0.000"
    std::string intensity;  // the profile's value there, "#0.000"
};

// One row per peak of the list, in list order, with the regional decimal separator. A peak the
// profile does not hold ends the rows there (ConversionError for a list that is no array).
std::vector<PeakGridRow> PeakGridRows(const Pattern& pattern, const Variant& peaks, const Variant& profile);

// The peak-list file: "Peak list for pattern: <name> (<file name>).", an empty line, then one
// line per row "<position><TAB><intensity>" with every decimal separator made ".", each line
// ended by CR LF.
std::string PeakListFileText(const std::string& chemicalName, const std::string& fileName,
                             const std::vector<PeakGridRow>& rows, char decimalSeparator);
// Creates or replaces the file with the text; false when it cannot be written.
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace trov::app
