/*
 * Blanks an x region of the processed profile, or undoes such blanking, for one record or a whole
 * database. Both commands pass a visitor to TreatRecords, which finds the records, runs the
 * visitor on them and writes back those it answers Write for. The mask visitor first converts the
 * limits to the record's own scale factor and then lets MaskRegion turn them into array indices.
 * The reset visitor re-processes the record instead.
 */
#include "app/database/core/mask_regions.h"

#include <optional>

#include "app/core/patterns_at_one_x.h"
#include "app/core/numeric_value.h"
#include "app/core/variant_convert.h"
#include "app/database/core/processing_steps.h"

namespace trov::app {

namespace {

// Treats the selected record alone, or walks every record by name with one flush at the end.
RecordWalkResult TreatRecords(DataArchive& database, const std::string& selectedName, bool allRecords,
                              const RecordVisitor& visit, const RecordWalkProgress& progress) {
    if (allRecords) return WalkRecordsByName(database, visit, progress);
    RecordWalkResult result;
    const std::int32_t index = database.ItemIndex(selectedName);
    // Only an index above 0 is fetched. A name without such an index and a record that cannot be
    // loaded both leave a null pattern, and the name goes to unreadable.
    std::unique_ptr<Pattern> pattern = index > 0 ? database.GetPattern(index) : nullptr;
    if (!pattern) {
        result.unreadable.push_back(selectedName);
    } else {
        ++result.visited;
        bool write = false;
        try {
            // When the visitor throws, write stays false, so a pattern changed only halfway is not
            // stored.
            write = visit(*pattern, selectedName, index) == RecordStep::Write;
        } catch (...) {
            result.unwritten.push_back(selectedName);
        }
        if (write) {
            if (database.UpdatePattern(*pattern, selectedName) == 0) {
                ++result.written;
                database.Flush();
            } else {
                result.unwritten.push_back(selectedName);
            }
        }
    }
    // Reported on failure too, so a progress display for a single record still reaches its end.
    if (progress) progress(1, 1);
    return result;
}

}  // namespace

float MaskScaleFactor(const Pattern& sample) {
    if (!sample.exists("Scale Factor")) return 1.0f;
    const std::optional<double> sf = NumericValue(sample.item("Scale Factor"));
    // Text that is no number, 0 and negative values give 1, so callers can divide by the result.
    return sf && *sf > 0 ? static_cast<float>(*sf) : 1.0f;
}

void MaskRegion(Pattern& pattern, float lower, float upper, bool dropPeaks) {
    const float start = pattern.StartAngle();
    const float end = pattern.EndAngle();
    // With a pattern from 5 to 60, a region 2 to 70 becomes 5 to 60, while 65 to 70 returns here
    // before anything changes, the peak list included.
    if (lower < start) lower = start;
    if (lower > end) return;
    if (upper > end) upper = end;
    const Variant processed = pattern.ProcessedProfile();
    std::int32_t first = pattern.AngleToIndex(lower, processed);
    std::int32_t last = pattern.AngleToIndex(upper, processed);
    const std::int32_t top = IsArray(processed) ? processed.deref().array()->upperBound() : 0;
    if (first < 2) first = 1;
    // Keeps the last index below the upper bound: with a bound of 1000, 1000 becomes 999. In the
    // same way first is kept at 1 or above.
    if (last >= top) last = top - 1;
    std::int16_t from = NarrowToInteger(first);
    std::int16_t to = NarrowToInteger(last);
    float zero = 0.0f;
    pattern.DampPattern(from, to, zero);
    // The peak list is replaced by a plain number, which PeakIndices reads as no peaks because it
    // is not an array.
    if (dropPeaks) pattern.peaks(Variant::I2(0));
}

RecordWalkResult ApplyMaskToRecords(DataArchive& database, const std::string& selectedName, bool allRecords,
                                    float lower, float upper, const RecordWalkProgress& progress, double factor) {
    return TreatRecords(
        database, selectedName, allRecords,
        [&](Pattern& p, const std::string&, std::int32_t) {
            // A record the region cannot be laid on is still written back as it was read.
            try {
                const double own = StoredFactor(p);
                // The limits are recomputed for each record from the window's originals, so one
                // record's factor never carries over to the next.
                MaskRegion(p, static_cast<float>(XAtStoredFactor(lower, factor, own)),
                           static_cast<float>(XAtStoredFactor(upper, factor, own)), !allRecords);
            } catch (const std::exception&) {
            }
            return RecordStep::Write;
        },
        progress);
}

RecordWalkResult ResetMasksOfRecords(DataArchive& database, const std::string& selectedName, bool allRecords,
                                     const std::string& peakThresholdText, const std::string& smoothFactorText,
                                     const RecordWalkProgress& progress) {
    return TreatRecords(
        database, selectedName, allRecords,
        [&](Pattern& p, const std::string&, std::int32_t) {
            ReprocessByOwnSteps(p, peakThresholdText, smoothFactorText);
            return RecordStep::Write;
        },
        progress);
}

}  // namespace trov::app
