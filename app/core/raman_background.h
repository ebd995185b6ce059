#pragma once
// The background under a Raman spectrum, in place of the outside background-removal library
// the program was built against. Only its five-argument call is fixed by the caller: point
// count, input series, output series, an integer parameter W and a real parameter B; 0 for
// success and the background of the n points written into the output.
//
// Method: peak clipping (SNIP). Every point is repeatedly replaced by the smaller of itself and
// the mean of its two neighbours k points away, for k from W down to 1; wide windows flatten
// broad bands first and narrow ones follow the baseline's curvature. The clipped curve is then
// moved by B times the noise level (the median absolute first difference / 0.6745 / sqrt 2),
// so a negative B keeps it below the noise band, and is finally kept at or under the spectrum.
// Cost: O(n W).

#include <cstdint>

namespace trov::app {

// Results: 0 success; 1 a count below 1 or a missing series; 2 W below 1; 3 a non-finite input.
std::int32_t RemoveBackground(std::int32_t count, const float* input, float* background, std::int32_t w, float b);

}  // namespace trov::app
