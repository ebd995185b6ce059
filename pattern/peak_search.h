#pragma once
// Peak search on the zero crossings of a strongly smoothed first derivative, and the running
// median that removes single-point spikes.

#include <cstdint>
#include <vector>

#include "pattern/pattern_record.h"

namespace trov::pattern {

constexpr std::int32_t kMaxPeaks = 500;

// Peak positions (1-based point indices, ascending) from the derivative d and profile p, both
// 1-based views of at least n points; empty when none qualifies. kind 1 takes the finer
// flank threshold and the wider edge margin.
std::vector<std::int32_t> ScanPeaks(const float* d, const float* p, std::int32_t n, float threshold, std::int32_t kind);

// The whole search on a record: stores "Derivative" (not persistent) and "Peaks", and removes a
// stale "Peaks" item when the search finds none.
void PeakSearch(PatternRecord& record, float threshold, std::int32_t kind);

// Running median of window points over v[0 .. n-1] in place (see RamanRemoveSpikes).
template <class T> void RemoveSpikes(T* v, std::int32_t n, std::int32_t window);

}  // namespace trov::pattern
