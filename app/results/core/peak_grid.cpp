/*
 * Builds the peak comparison table from a pattern database. Record 1 fixes the x axis for the
 * whole grid: its rounded start and end angles, its scale and its stored factor are set before the
 * rows are filled, because peak placement reads them. Each shown record then gets a row of empty
 * cells, and its peaks, kept as indexes into the processed profile, are converted to x, rounded
 * and written into the matching column. Peaks that cannot be read or that fall outside the columns
 * are skipped, and a record that fails still keeps its labelled row.
 */
#include "app/results/core/peak_grid.h"

#include <cmath>
#include <memory>
#include <optional>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/patterns_at_one_x.h"
#include "app/core/regional_format.h"
#include "app/core/variant_convert.h"
#include "app/results/core/view_loaders.h"

namespace trov::app {

namespace {

// More columns than any screen could hold: a nonsense step is not allowed to exhaust memory.
constexpr std::int64_t kMaxColumns = 200000;

// Reads one element whatever numeric type the array holds. An element type not listed, or a read
// that throws, gives no value, so the caller can skip a single peak instead of losing the row.
std::optional<double> ElementAsNumber(const SafeArray& a, std::int32_t index) {
    try {
        switch (a.elementType()) {
        case VT_I2: return a.at<std::int16_t>(index);
        case VT_I4: return a.at<std::int32_t>(index);
        case VT_R4: return a.at<float>(index);
        case VT_R8: return a.at<double>(index);
        case VT_UI1: return a.at<std::uint8_t>(index);
        case VT_VARIANT: return ToSingle(a.at<Variant>(index));
        default: return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

// The pointer is borrowed from the variant, which must outlive it; this is why FillPeaks holds its
// variants in locals for its whole run.
const SafeArray* ArrayOf(const Variant& v) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.array()) return nullptr;
    return d.array();
}

std::string RowLabel(const DataArchive& database, const std::vector<std::string>& labels, std::int32_t record) {
    const std::string name = database.itemName(record);
    // A name that is a lone tab counts as empty. Records count from 1 and labels from 0, so record
    // 3 falls back to labels[2] and then to "3".
    if (!name.empty() && name != "\t") return name;
    if (record >= 1 && static_cast<std::size_t>(record) <= labels.size() && !labels[record - 1].empty())
        return labels[record - 1];
    return std::to_string(record);
}

void FillPeaks(const Pattern& pattern, const PeakComparisonGrid& grid, bool colours, PeakComparisonRow& row) {
    const Variant processed = pattern.ProcessedProfile();
    const SafeArray* profile = ArrayOf(processed);
    const Variant peakList = pattern.peaks();
    const SafeArray* peaks = ArrayOf(peakList);
    if (!profile || !peaks || peaks->count() < 1 || peaks->upperBound() <= 0) return;
    const double own = StoredFactor(pattern);
    for (std::int32_t k = peaks->lowerBound(); k <= peaks->upperBound(); ++k) {
        const std::optional<double> index = ElementAsNumber(*peaks, k);
        if (!index) continue;
        const std::optional<std::int32_t> at = RoundedInteger<std::int32_t>(*index);
        // The index is checked against the profile's own bounds before it is used to read the
        // intensity or to compute the angle.
        if (!at || *at < profile->lowerBound() || *at > profile->upperBound()) continue;
        const std::optional<double> y = ElementAsNumber(*profile, *at);
        if (!y) continue;
        float x = 0;
        try {
            const double stored = pattern.IndexToAngle(*at, processed);
            // The angle is first brought from this record's stored factor to that of record 1,
            // since the columns stand in record 1's stored x. Without this step, records with
            // different factors would not line up.
            x = RoundToTenth(static_cast<float>(XAtStoredFactor(stored, own, grid.factor)));
        } catch (...) {
            continue;
        }
        const float v = RoundToTenth(static_cast<float>(*y));
        const std::int64_t column = PeakColumn(x, grid.start, grid.step);
        // Column 0 belongs to the label, and the last usable index is columnCount - 1. When two
        // peaks land in one column, the later one in the list replaces the earlier.
        if (column < 1 || column > grid.columnCount - 1) continue;
        row.cells[column] = RegionalNumberText(v);
        // The band is judged on the rounded value, the same one the cell shows: 0.84 becomes 0.8
        // and is Green, 0.86 becomes 0.9 and is Red.
        row.bands[column] = colours ? BandOf(v) : PeakBand::None;
    }
}

}  // namespace

float RoundToTenth(float value) {
    if (!std::isfinite(value)) return value;
    // The arithmetic is done in double, and nearbyint follows the current rounding mode, by
    // default half to even: 0.25 gives 0.2 and 0.75 gives 0.8.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 10.0) / 10.0);
}

std::int64_t PeakColumn(float x, float start, float step) {
    // The start angle maps to column 1. With start 10 and step 0.5, x 20.3 gives 21.6 and so
    // column 22, whose x is 20.5.
    const double c = (static_cast<double>(x) - start) / step + 1.0;
    // A zero step or a non-finite x ends here, and the limit keeps the conversion to a 64-bit
    // integer defined. The caller drops -1 as out of range.
    if (!std::isfinite(c) || std::fabs(c) > 1e15) return -1;
    return static_cast<std::int64_t>(std::nearbyint(c));
}

PeakBand BandOf(float v) {
    if (v > 0.8f) return PeakBand::Red;
    if (v > 0.4f) return PeakBand::Green;
    if (v > 0.2f) return PeakBand::Cyan;
    return PeakBand::Yellow;
}

float PeakGridScale(const Pattern& pattern) {
    std::optional<float> factor;
    try {
        if (pattern.exists("Scale Factor")) factor = ToSingle(pattern.item("Scale Factor"));
    } catch (...) {
    }
    return PatternScale(factor);
}

PeakComparisonGrid MakePeakGrid(const DataArchive& database, const std::vector<std::string>& labels,
                      const std::vector<std::int16_t>& selected, const PeakComparisonOptions& options) {
    PeakComparisonGrid grid;
    const std::int32_t count = database.count();
    if (count < 1) return grid;

    grid.step = options.step;
    if (std::unique_ptr<Pattern> first = database.GetPattern(1)) {
        grid.scale = PeakGridScale(*first);
        grid.factor = StoredFactor(*first);
        grid.start = static_cast<float>(std::nearbyint(first->StartAngle()));
        grid.end = static_cast<float>(std::nearbyint(first->EndAngle()));
    }
    // The label column exists even when the span below is unusable, for example with a zero step
    // or an end before the start.
    grid.columnCount = 1;
    // From 10 to 80 in steps of 0.5 the span is 140, giving 141 columns: the labels and 140 x
    // columns, the last standing at 79.5. The minimum is taken in double, before the cast, so a
    // tiny step cannot overflow the integer.
    const double span = (static_cast<double>(grid.end) - grid.start) / grid.step;
    if (std::isfinite(span) && span >= 0)
        grid.columnCount = static_cast<std::int32_t>(std::min<double>(std::floor(span) + 1, kMaxColumns));

    grid.header.reserve(grid.columnCount);
    grid.header.push_back("Pattern:");
    // Only the displayed x is divided by the scale; the peaks are placed with the undivided start
    // and step.
    for (std::int32_t c = 1; c < grid.columnCount; ++c)
        grid.header.push_back(RegionalNumberText((grid.start + static_cast<float>(c - 1) * grid.step) / grid.scale));

    bool any = false;
    // The flag list may be shorter than the record count; records beyond its end count as not
    // selected.
    for (std::int32_t i = 1; i <= count && !any; ++i)
        any = static_cast<std::size_t>(i) < selected.size() && selected[i] == 1;
    for (std::int32_t i = 1; i <= count; ++i) {
        const bool shown = !any || (static_cast<std::size_t>(i) < selected.size() && selected[i] == 1);
        if (!shown) continue;
        PeakComparisonRow row;
        row.record = i;
        row.label = RowLabel(database, labels, i);
        row.cells.assign(grid.columnCount, std::string());
        row.bands.assign(grid.columnCount, PeakBand::None);
        // A failure stays within its record: the row is still added, with the cells filled up to
        // that point, and the later records go on.
        try {
            if (std::unique_ptr<Pattern> pattern = database.GetPattern(i)) FillPeaks(*pattern, grid, options.colours, row);
        } catch (...) {
        }
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

}  // namespace trov::app
