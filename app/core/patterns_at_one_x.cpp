/*
 * Brings patterns stored with different powers of ten in x onto a common factor, so that they can
 * be compared point by point. A comparison takes its factor from MeetAtOneX, then either reads
 * single profiles onto it with ProfileAt or asks PatternAtFactor for a whole converted copy. The
 * source patterns are never changed. Failures do not reach the caller as exceptions from the
 * conversion itself: an unreadable factor counts as 1, an unreadable profile gives empty values,
 * and a failed copy gives null.
 */
#include "app/core/patterns_at_one_x.h"

#include "app/core/variant_convert.h"
#include "pattern/stored_factor.h"
#include "pattern/unmeasured_ranges.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace trov::app {

// The functions below compare factors with ==, so a factor passed to them should come from here or
// from MeetAtOneX, not from the single-precision item itself.
double StoredFactor(const Pattern& pattern) {
    try {
        const Variant v = pattern.item("Scale Factor");
        if (v.deref().isNull() || v.deref().isEmpty()) return 1.0;
        return pattern::StoredFactor(static_cast<double>(ToSingle(v)));
    } catch (...) {
        return 1.0;
    }
}

double MeetAtOneX(const Pattern& a, const Pattern& b) {
    return pattern::MeetingFactor(StoredFactor(a), StoredFactor(b));
}

double XAtStoredFactor(double x, double from, double to) { return pattern::XAtFactor(x, from, to); }

// The early returns leave the pattern's own factor and range in the result with y empty, so a
// caller has to look at y before using them.
ProfileAtFactor ProfileAt(const Pattern& pattern, const Variant& profile, double factor) {
    ProfileAtFactor out;
    out.factor = StoredFactor(pattern);
    out.start = pattern.StartAngle();
    out.end = pattern.EndAngle();
    const Variant& v = profile.deref();
    if (!v.isArray() || !v.array()) return out;
    std::vector<float> own;
    try {
        auto values = ArraySingles(v);
        if (!values) return out;
        own = std::move(*values);
    } catch (...) {
        return out;
    }
    // Values already at the wanted factor are handed back untouched, without a pass through
    // resampling. An empty array also leaves here and still carries its own factor, not the one
    // asked for.
    if (out.factor == factor || own.empty()) {
        out.y = std::move(own);
        return out;
    }
    const pattern::SeriesAtFactor at = pattern::ReadAtFactor(own.data(), static_cast<std::int32_t>(own.size()),
                                                             out.start, out.end, out.factor, factor);
    out.y = at.y;
    out.start = at.start;
    out.end = at.end;
    out.factor = factor;
    return out;
}

// Starts from a full copy and overwrites only what depends on the factor. Everything is read from
// the source pattern, not from the copy, so no value is converted twice.
std::unique_ptr<Pattern> PatternAtFactor(const Pattern& pattern, double factor) {
    auto out = std::make_unique<Pattern>();
    if (!out->Copy(pattern)) return nullptr;
    const double own = StoredFactor(pattern);
    if (own == factor) return out;
    // The grid has the same number of points per stored unit at each factor, so distances in
    // points grow with the factor as x does. From factor 1 to 10, k is 10 and peak index 51
    // becomes 50 * 10 + 1 = 501.
    const double k = factor / own;
    try {
        for (const bool processed : {false, true}) {
            const Variant v = processed ? pattern.ProcessedProfile() : pattern.profile();
            if (!v.deref().isArray()) continue;
            const ProfileAtFactor at = ProfileAt(pattern, v, factor);
            const Variant moved =
                Variant::Array(SafeArray::FromValues(VT_R4, at.y.data(), static_cast<std::int32_t>(at.y.size())));
            if (processed) out->ProcessedProfile(moved);
            else out->profile(moved);
        }
        out->StartAngle(static_cast<float>(XAtStoredFactor(pattern::HeldValue(pattern.StartAngle()), own, factor)));
        out->EndAngle(static_cast<float>(XAtStoredFactor(pattern::HeldValue(pattern.EndAngle()), own, factor)));
        const Variant peaks = pattern.peaks();
        if (peaks.deref().isArray() && peaks.deref().array()) {
            // Going to a coarser factor can put two peaks on one index: with k = 0.1, indices 53
            // and 54 give 5.2 and 5.3, and both become 6. Such duplicates are kept.
            std::vector<std::int32_t> moved;
            // A peak index (from 1) at the same x of the new grid.
            for (float index : ArraySingles(peaks).value_or(std::vector<float>{}))
                moved.push_back(static_cast<std::int32_t>(std::nearbyint((index - 1.0) * k)) + 1);
            out->peaks(Variant::Array(SafeArray::FromValues(VT_I4, moved.data(), static_cast<std::int32_t>(moved.size()))));
        }
        const Variant ranges = pattern.item(pattern::kUnmeasuredItem);
        // Ranges held in another element type are left as they were copied, because the loop reads
        // the data as singles.
        if (ranges.deref().isArray() && ranges.deref().array() && ranges.deref().array()->elementType() == VT_R4) {
            const SafeArray& a = *ranges.deref().array();
            std::vector<float> moved;
            for (std::int32_t i = 0; i < a.count(); ++i)
                moved.push_back(static_cast<float>(XAtStoredFactor(pattern::HeldValue(a.data<float>()[i]), own, factor)));
            out->item(pattern::kUnmeasuredItem,
                      Variant::Array(SafeArray::FromValues(VT_R4, moved.data(), static_cast<std::int32_t>(moved.size()))));
        }
        out->item("Scale Factor", Variant::R4(static_cast<float>(factor)));
    } catch (...) {
        // A copy converted only in part would mix two scales, so it is dropped whole.
        return nullptr;
    }
    return out;
}

}  // namespace trov::app
