#pragma once
// The record AddPattern hands to a pattern window; the arrays belong to the caller and are read
// only during the call.

#include <cstdint>

namespace trov::views {

struct PatternEntry {
    std::int32_t pointCount = 0;
    std::int32_t peakCount = 0;
    std::int32_t colourGroup = 0;
    const float* intensities = nullptr;
    const float* peakPositions = nullptr;
    float xStart = 0.0f;
    float xEnd = 0.0f;
    const char* name = nullptr;
    std::int32_t showLegend = 0;
};

}  // namespace trov::views
