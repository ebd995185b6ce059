// Conversions between x positions and profile indices, and the flat-signal test of the pattern
// object. None of them traps a failure: the caller sees a flat range, a missing profile or a
// position outside the profile as ConversionError.

#include <cmath>
#include <limits>

#include "app/core/numeric_value.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"

namespace trov::app {

namespace {

// The reference returned points into the variant passed in, so use it only while that variant
// lives.
const SafeArray& ProfileArray(const Variant& profile) {
    const Variant& v = profile.deref();
    if (!v.isArray() || !v.array()) throw ConversionError("Type mismatch");
    return *v.array();
}

// The index is held against the array's own bounds, both included, because AngleToIndex does not
// clamp. Elements that are themselves variants pass through ToSingle and come back with single
// precision.
double Element(const SafeArray& a, std::int32_t index) {
    if (index < a.lowerBound() || index > a.upperBound()) throw ConversionError("Subscript out of range");
    switch (a.elementType()) {
    case VT_R4: return a.at<float>(index);
    case VT_R8: return a.at<double>(index);
    case VT_I2: return a.at<std::int16_t>(index);
    case VT_I4: return a.at<std::int32_t>(index);
    case VT_UI1: return a.at<std::uint8_t>(index);
    case VT_VARIANT: return ToSingle(a.at<Variant>(index));
    default: throw ConversionError("Type mismatch");
    }
}

}  // namespace

// Maps x linearly, the start of the range falling on the lower bound and its end on the upper. For
// a range of 10 to 60 over bounds 0 to 2500, x = 20 gives 10 / 50 * 2500 = 500. An x outside the
// range gives an index outside the bounds, which the caller has to clip or refuse.
std::int32_t Pattern::AngleToIndex(float x, const Variant& profile) const {
    const double s = StartAngle();
    const double e = EndAngle();
    const SafeArray& a = ProfileArray(profile);
    // Tested explicitly because a floating-point division by zero would give an infinity or NaN,
    // not an exception.
    if (e == s) throw ConversionError("Division by zero");
    const double lower = a.lowerBound();
    const double upper = a.upperBound();
    return RoundToLong((x - s) / (e - s) * (upper - lower) + lower);
}

float Pattern::AngleToIntensity(float x, const Variant& profile) const {
    const std::int32_t index = AngleToIndex(x, profile);
    return NarrowToSingle(Element(ProfileArray(profile), index));
}

float Pattern::IndexToAngle(std::int32_t index) const { return IndexToAngle(index, profile()); }

// Counts from 1: over bounds 1 to 101 and a range of 10 to 20, index 51 gives 10 + 10 * 50 / 100 =
// 15.
float Pattern::IndexToAngle(std::int32_t index, const Variant& profile) const {
    const double s = StartAngle();
    const double e = EndAngle();
    const SafeArray& a = ProfileArray(profile);
    const double span = static_cast<double>(a.upperBound()) - a.lowerBound();
    if (span == 0.0) throw ConversionError("Division by zero");
    return NarrowToSingle(s + (e - s) * (static_cast<double>(index) - 1.0) / span);
}

// Takes the point density from the settings instead of a profile, and counts from 0: at 50 points
// per unit and a start of 10, index 100 gives 12. A density of 0 gives -1 and no exception.
float Pattern::GetAngleFromIndex(std::int16_t index) const {
    const float resolution = Prefs().DataResolution;
    if (resolution == 0.0f) return -1.0f;
    return static_cast<float>(index) / resolution + StartAngle();
}

// With a maximum of 1 and a minimum of 0.99 the contrast is 0.01 / 1.99, about 0.005, so the data
// count as flat. When none of the three items is a number, the defaults make the last test compare
// 0 with 0, and the pattern counts as flat too.
bool Pattern::IsAlmostConstantData() const {
    auto value = [this](std::string_view name) -> std::optional<double> { return NumericValue(item(name)); };
    const double max = value("maxIntensity").value_or(0.0);
    const double min = value("minIntensity").value_or(1.0);
    const double avg = value("avgIntensity").value_or(0.0);
    float r = 0.0f;
    if (static_cast<float>(max + min) != 0.0f)
        r = NarrowToSingle((max - min) / (max + min));
    else
        r = avg == 0.0 ? 0.0f : 1.0f;
    const float threshold = 0.01f;
    return std::fabs(r) <= threshold || std::fabs(max - avg) < threshold;
}

}  // namespace trov::app
