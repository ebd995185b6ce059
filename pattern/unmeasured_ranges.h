#pragma once
// Where a pattern holds no measured data. A text reader that spreads a file's points over an
// even grid fills a wide gap between two measured points with a straight line; the x ranges of
// such gaps are kept with the pattern, so that a comparison weighs only points where both
// patterns were measured.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "pattern/pattern_record.h"
#include "pattern/profile_helpers.h"

namespace trov::pattern {

// The record's Float array of [from, to] pairs in its stored x (times its "Scale Factor"): the
// measured points on either side of each gap. Only patterns with a gap have it.
inline constexpr std::string_view kUnmeasuredItem = "Unmeasured Ranges";

// A view of such pairs.
struct UnmeasuredRanges {
    const float* pairs = nullptr;
    std::int32_t count = 0;  // ranges: 2 * count floats

    bool Any() const { return pairs && count > 0; }

    // The ranges as the values their singles stand for, worked out once for many points.
    struct HeldRanges {
        std::vector<std::pair<double, double>> ranges;
        // Whether x lies inside a range, away from its measured ends by more than the rounding of
        // single precision: a grid point at a measured end is measured.
        bool Inside(double x) const {
            const double slack = 1e-6 * (1.0 + (x < 0 ? -x : x));
            for (const auto& [from, to] : ranges)
                if (x > from + slack && x < to - slack) return true;
            return false;
        }
    };
    HeldRanges Held() const {
        HeldRanges held;
        for (std::int32_t k = 0; k < count; ++k) held.ranges.emplace_back(HeldValue(pairs[2 * k]), HeldValue(pairs[2 * k + 1]));
        return held;
    }
};

// The unmeasured ranges a record keeps (none when it has no such item).
inline UnmeasuredRanges UnmeasuredRangesOf(const PatternRecord& record) {
    const PatternItem* item = record.FindItem(kUnmeasuredItem);
    const float* pairs = item ? item->FloatArray() : nullptr;
    if (!pairs || item->Count() < 2) return {};
    return {pairs, item->Count() / 2};
}

}  // namespace trov::pattern
