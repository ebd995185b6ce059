/*
 * Turns float vectors into VT_R4 variant arrays and back, and fills a Pattern with a computed
 * profile. FillPattern samples the curve through DiffractionProfile, stores it through FloatArray
 * and takes the maximum, minimum and average items from the same values, so they agree with the
 * profile. At least two points are needed, because the sampling step divides by points - 1.
 */
#pragma once
// Synthetic patterns for the tests of the pattern operations: a curved background under a few
// Gaussian peaks, sampled evenly between a start and an end angle.

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/core/pattern.h"
#include "platform/automation/variant.h"

namespace trov::app::test {

inline trov::Variant FloatArray(const std::vector<float>& values, std::int32_t lowerBound = 1) {
    return trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, values.data(),
                                                            static_cast<std::int32_t>(values.size()), lowerBound));
}

// Looks through a reference before reading. Anything but a VT_R4 array gives an empty vector, so a
// wrong type shows up in a test as a size mismatch.
inline std::vector<float> Floats(const trov::Variant& v) {
    if (!v.deref().isArray()) return {};
    const trov::SafeArray* a = v.deref().array();
    if (!a || a->elementType() != trov::VT_R4) return {};
    return std::vector<float>(a->data<float>(), a->data<float>() + a->count());
}

struct Peak {
    double position, height, width;
};

inline std::vector<float> DiffractionProfile(double start, double end, std::int32_t points, const std::vector<Peak>& peaks,
                                             double background = 100.0) {
    std::vector<float> values(static_cast<std::size_t>(points));
    for (std::int32_t i = 0; i < points; ++i) {
        // Both ends are sampled: 5 to 90 with 4251 points gives a step of 85 / 4250 = 0.02.
        const double x = start + (end - start) * i / (points - 1);
        // The background falls from 1.5 times its level at the start, 150 for the default, to
        // about 118 ten degrees on.
        double y = background * (1.0 + 0.5 * std::exp(-(x - start) / 10.0));
        for (const Peak& p : peaks) y += p.height * std::exp(-0.5 * std::pow((x - p.position) / p.width, 2));
        values[static_cast<std::size_t>(i)] = static_cast<float>(y);
    }
    return values;
}

// A 2-theta pattern from start to end with the reader's intensity items.
inline void FillPattern(Pattern& p, double start, double end, std::int32_t points, const std::vector<Peak>& peaks) {
    const std::vector<float> values = DiffractionProfile(start, end, points, peaks);
    p.StartAngle(static_cast<float>(start));
    p.EndAngle(static_cast<float>(end));
    p.profile(FloatArray(values));
    float max = values[0], min = values[0];
    double sum = 0;
    for (float v : values) {
        max = std::max(max, v);
        min = std::min(min, v);
        sum += v;
    }
    p.item("maxIntensity", trov::Variant::R4(max));
    p.item("minIntensity", trov::Variant::R4(min));
    p.item("avgIntensity", trov::Variant::R4(static_cast<float>(sum / static_cast<double>(values.size()))));
    p.fileName("sample.raw");
}

}  // namespace trov::app::test
