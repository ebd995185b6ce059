#pragma once
// One measured pattern: an item tree with accessors for the items the computations share.

#include <cstdint>

#include "pattern/pattern_item.h"
#include "pattern/rank_memo.h"

namespace trov::pattern {

// The intensities as a 1-based series with the x range in units of 1/10000 of the x unit,
// as the background model reads them.
struct ProfileView {
    const float* data = nullptr;
    std::int32_t count = 0;
    std::int32_t length = 0;
    std::int32_t firstX = 0;
    std::int32_t lastX = 0;
    std::int32_t step = 0;
    std::uint8_t flag = 0;
    // Windows over the profile stand at whole multiples of their width from x = 0, not from its
    // first point (pattern/processing_grid.h).
    bool anchoredAtZero = false;

    // 1-based: Intensity(1) is the first point.
    float Intensity(std::int32_t i) const { return data[i - 1]; }
};

class PatternRecord : public ItemTree {
public:
    // A count is 0 and the block null when the item is missing. The block is given only
    // when the item is an array of the expected type; the count is the item's either way.
    float* Profile(std::int32_t& count);
    float* ProcessedProfile(std::int32_t& count, bool fallback);
    float* VcdProfile(std::int32_t& count, bool fallback);
    std::int32_t* Peaks(std::int32_t& count);

    float StartAngle() const;
    float EndAngle() const;
    // (n - 1) / (end - start) for the raw profile's n points; 0 for an empty x range.
    float PointsPerDegree() const;

    // False without a profile, and when a start or end angle is not finite or its 1/10000
    // units do not fit 32 bits.
    bool GetProfileView(ProfileView& view, bool processed);

    // The item's NumericValue as single precision, 0 when missing.
    float NumericItem(std::string_view path) const;

    // Rank orders of the record's series, for comparisons with many patterns.
    const RankMemo& Ranks() const { return ranks_; }

private:
    RankMemo ranks_;
};

}  // namespace trov::pattern
