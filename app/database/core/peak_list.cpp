/*
 * Keeps a pattern's peak list and turns it into grid rows and a text file. Peaks are array indices
 * into the profile, stored in a variant; PeakIndices unpacks them to a vector, InsertPeak and
 * RemovePeakAt edit that vector, and PeakListValue packs it again. PeakGridRows looks up x and
 * intensity for each index, and PeakListFileText joins the rows into the text that WriteTextFile
 * saves. Element reads go through ElementAt, which checks bounds and type.
 */
#include "app/database/core/peak_list.h"

#include <algorithm>

#include "app/core/numeric_value.h"
#include "app/core/regional_format.h"
#include "app/core/variant_convert.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace {

std::optional<double> ScaleFactorItem(const Pattern& pattern) {
    if (!pattern.exists("Scale Factor")) return std::nullopt;
    return NumericValue(pattern.item("Scale Factor"));
}

// The element at an array index as a number; nothing outside the array or for a non-number.
std::optional<double> ElementAt(const SafeArray& a, std::int32_t index) {
    if (index < a.lowerBound() || index > a.upperBound()) return std::nullopt;
    // The data starts at the array's lower bound: with a lower bound of 1, index 5 is element 4 of
    // the raw data.
    const std::int32_t k = index - a.lowerBound();
    switch (a.elementType()) {
    case VT_R4: return a.data<float>()[k];
    case VT_R8: return a.data<double>()[k];
    case VT_I4: return a.data<std::int32_t>()[k];
    case VT_I2: return a.data<std::int16_t>()[k];
    case VT_UI1: return a.data<std::uint8_t>()[k];
    case VT_VARIANT: return NumericValue(a.data<Variant>()[k]);
    default: return std::nullopt;
    }
}

}  // namespace

float DisplayXScale(const Pattern& pattern) {
    const std::optional<double> sf = ScaleFactorItem(pattern);
    // A multiplier, the reciprocal of the factor: a factor of 2 gives 0.5. LabelScaleFactor
    // returns the factor itself, to divide by, so the two cannot be swapped.
    if (sf && *sf > 0) return static_cast<float>(1.0 / static_cast<float>(*sf));
    return 1.0f;
}

float LabelScaleFactor(const Pattern& pattern) {
    const std::optional<double> sf = ScaleFactorItem(pattern);
    if (!sf) return 1.0f;
    const float s = static_cast<float>(*sf);
    // Factors outside 0.0001 to 100 count as unusable: 250, 0 and negative values all give 1,
    // which also keeps the division in PeakGridRows away from zero.
    return (s < 0.0001f || s > 100.0f) ? 1.0f : s;
}

std::vector<std::int32_t> PeakIndices(const Variant& peaks) {
    std::vector<std::int32_t> out;
    const Variant& v = peaks.deref();
    // A value that is no array means no peaks, which covers the Null that PeakListValue stores for
    // an empty list.
    if (!v.isArray() || !v.array()) return out;
    const SafeArray& a = *v.array();
    out.reserve(static_cast<std::size_t>(a.count()));
    for (std::int32_t i = a.lowerBound(); i <= a.upperBound(); ++i) {
        const std::optional<double> value = ElementAt(a, i);
        // One element that is no number fails the whole list, because skipping it would shift the
        // positions of the peaks after it.
        if (!value) throw ConversionError("Type mismatch");
        out.push_back(RoundToLong(*value));
    }
    return out;
}

Variant PeakListValue(const std::vector<std::int32_t>& peaks) {
    if (peaks.empty()) return Variant::Null();
    return Variant::Array(SafeArray::FromValues(VT_I4, peaks.data(), static_cast<std::int32_t>(peaks.size())));
}

// Needs an ascending list and keeps it so. The result is the new peak's position counted from 1,
// or 0 when the index is already present: 25 put into 10, 20, 30 lands before 30 and returns 3.
std::int32_t InsertPeak(std::vector<std::int32_t>& peaks, std::int32_t index) {
    // The first peak above the new one gives its place; an equal one ends the insertion.
    std::size_t position = peaks.size();
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i] == index) return 0;
        if (peaks[i] > index) {
            position = i;
            break;
        }
    }
    peaks.insert(peaks.begin() + static_cast<std::ptrdiff_t>(position), index);
    return static_cast<std::int32_t>(position + 1);
}

bool RemovePeakAt(std::vector<std::int32_t>& peaks, std::int32_t position) {
    // Positions count from 1, as InsertPeak returns them; 0 or one beyond the end changes nothing
    // and gives false.
    if (position < 1 || position > static_cast<std::int32_t>(peaks.size())) return false;
    peaks.erase(peaks.begin() + (position - 1));
    return true;
}

std::optional<double> ProfileValue(const Variant& profile, std::int32_t index) {
    const Variant& v = profile.deref();
    if (!v.isArray() || !v.array()) return std::nullopt;
    return ElementAt(*v.array(), index);
}

std::optional<std::int32_t> LargestBetween(const Variant& profile, std::int32_t lo, std::int32_t hi) {
    const Variant& v = profile.deref();
    if (!v.isArray() || !v.array()) return std::nullopt;
    const SafeArray& a = *v.array();
    // A range reaching outside the array is refused, not clipped, so callers must limit lo and hi
    // themselves.
    if (lo < a.lowerBound() || hi > a.upperBound() || lo > hi) return std::nullopt;
    std::int32_t best = lo;
    std::optional<double> bestValue = ElementAt(a, lo);
    if (!bestValue) return std::nullopt;
    for (std::int32_t i = lo + 1; i <= hi; ++i) {
        const std::optional<double> value = ElementAt(a, i);
        if (!value) return std::nullopt;
        // Strictly greater keeps the leftmost of equal maxima: for values 3, 7, 7 the first 7
        // wins.
        if (*value > *bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

std::vector<PeakGridRow> PeakGridRows(const Pattern& pattern, const Variant& peaks, const Variant& profile) {
    std::vector<PeakGridRow> rows;
    const std::vector<std::int32_t> indices = PeakIndices(peaks);
    const Variant& p = profile.deref();
    if (!p.isArray() || !p.array()) {
        // Peaks without a profile to look them up in are an error, while no peaks and no profile
        // simply give no rows.
        if (!indices.empty()) throw ConversionError("Type mismatch");
        return rows;
    }
    const float s = LabelScaleFactor(pattern);
    for (std::int32_t k : indices) {
        const std::optional<double> y = ElementAt(*p.array(), k);
        // Rows end at the first peak outside the profile. Stopping, not skipping, keeps row n
        // belonging to peak n.
        if (!y) break;
        const float x = pattern.IndexToAngle(k, profile);
        // Stored x is divided by the factor for display: 30 with a factor of 2 shows as 15.000
        // where the regional decimal sign is a point.
        rows.push_back({RegionalFormat(x / s, "#0.000"), RegionalFormat(static_cast<float>(*y), "#0.000")});
    }
    return rows;
}

std::string PeakListFileText(const std::string& chemicalName, const std::string& fileName,
                             const std::vector<PeakGridRow>& rows, char decimalSeparator) {
    const char* const eol = "\r\n";
    std::string text = "Peak list for pattern: " + chemicalName + " (" + fileName + ")." + eol + eol;
    for (const PeakGridRow& row : rows) {
        std::string line = row.position + '\t' + row.intensity;
        // The rows hold regional numbers, but the file uses a point: with a comma as separator,
        // "12,500" becomes "12.500". Only row lines are changed, so commas in the chemical name
        // survive.
        std::replace(line.begin(), line.end(), decimalSeparator, '.');
        text += line + eol;
    }
    return text;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    ReplacementFile out(path);
    if (out.Open() != 0) return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return false;
    // Commit is reached only after every byte was written, so a short write never replaces an
    // existing file. An empty text skips the write and still commits.
    return out.Commit() == 0;
}

}  // namespace trov::app
