#include "pattern/pattern_record.h"

#include <cmath>
#include <limits>
#include <optional>

#include "pattern/processing_grid.h"
#include "pattern/profile_helpers.h"

namespace trov::pattern {

namespace {

float* FloatBlock(PatternItem* item, std::int32_t& count) {
    count = item ? item->Count() : 0;
    return item ? item->FloatArray() : nullptr;
}

}  // namespace

float* PatternRecord::Profile(std::int32_t& count) { return FloatBlock(FindItem("Profile"), count); }

float* PatternRecord::ProcessedProfile(std::int32_t& count, bool fallback) {
    PatternItem* item = FindItem("Processed Profile");
    if (!item && fallback) return Profile(count);
    return FloatBlock(item, count);
}

float* PatternRecord::VcdProfile(std::int32_t& count, bool fallback) {
    PatternItem* item = FindItem("VCD_Profile");
    if (!item && fallback) return Profile(count);
    return FloatBlock(item, count);
}

std::int32_t* PatternRecord::Peaks(std::int32_t& count) {
    PatternItem* item = FindItem("Peaks");
    count = item ? item->Count() : 0;
    return item ? item->LongArray() : nullptr;
}

float PatternRecord::NumericItem(std::string_view path) const {
    const PatternItem* item = FindItem(path);
    return item ? static_cast<float>(item->NumericValue()) : 0.0f;
}

float PatternRecord::StartAngle() const { return NumericItem("Start Angle"); }
float PatternRecord::EndAngle() const { return NumericItem("End Angle"); }

float PatternRecord::PointsPerDegree() const {
    const PatternItem* profile = FindItem("Profile");
    const std::int32_t n = profile ? profile->Count() : 0;
    const float range = EndAngle() - StartAngle();
    if (range == 0.0f) return 0.0f;
    return static_cast<float>(n - 1) / range;
}

namespace {

// x in units of 1/10000, truncated toward zero from the value the single holds (59.98, not
// 59.9799995: a range of 5 to 59.98 is 549800 units, 200 to a point at 0.02); nothing when it is
// not finite or does not fit 32 bits (a damaged record), so no caller builds on a made-up range.
std::optional<std::int32_t> TenThousandths(float x) {
    const double v = WholePoints(HeldValue(x) * 10000.0);
    if (!std::isfinite(v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool PatternRecord::GetProfileView(ProfileView& view, bool processed) {
    std::int32_t n = 0;
    float* data = processed ? ProcessedProfile(n, true) : Profile(n);
    if (!data) return false;
    const std::optional<std::int32_t> first = TenThousandths(StartAngle());
    const std::optional<std::int32_t> last = TenThousandths(EndAngle());
    if (!first || !last) return false;
    view.data = data;
    view.count = n;
    view.length = n;
    view.firstX = *first;
    view.lastX = *last;
    // Whole numbers without sign, as the step always was; the difference itself may need 33 bits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(*last) - *first);
    view.step = n > 1 ? static_cast<std::int32_t>(span / static_cast<std::uint32_t>(n - 1)) : 0;
    view.flag = 0;
    view.anchoredAtZero = AnchoredAtZero(*this);
    return true;
}

}  // namespace trov::pattern
