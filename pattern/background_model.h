#pragma once
// The two background exports on a record, for the library's own callers and tests.

#include <cstdint>

#include "pattern/pattern_record.h"

namespace trov::pattern {

struct BackgroundSettings {
    float window = 0.25f;
    float jumpTolerance = 0.01f;
    float retryWindow = 20.0f;
    float maxRetries = 4.0f;
    float retryFactor = 2.0f;
    float interpFactor = 10.0f;
    float unitsPerSegment = 10.0f;
    float overlap = 5.0f;
};

// Stores "Background Profile": the background, or with flags bit 0 the profile minus it.
void BackgroundModel(PatternRecord& record, std::int32_t flags, const BackgroundSettings& settings);
// The amorphous share in percent; -1 when the pattern cannot be modelled or sums to 0.
float AmorphousModel(PatternRecord& record, std::int32_t flags, const BackgroundSettings& settings);

}  // namespace trov::pattern
