#include "pattern/processing_grid.h"

#include <cmath>

#include "pattern/pattern_record.h"
#include "pattern/profile_helpers.h"

namespace trov::pattern {

namespace {

// The lower end of the band of steps stored as the file gives them, over ten: steps from 0.045
// up to 0.45 are one band, from 0.45 up to 4.5 the next.
constexpr double kBandEdge = 0.045;

}  // namespace

bool AnchoredAtZero(const PatternRecord& record) { return record.NumericItem(kGridAnchorItem) == 1.0f; }

std::int64_t GridIndex(double storedX) {
    const double place = storedX * static_cast<double>(kPointsPerUnit);
    if (!std::isfinite(place) || std::fabs(place) > 4.0e18) return 0;
    return std::llround(place);
}

std::int32_t FramePlace(double storedStart, std::int32_t size) {
    if (size < 1) return 0;
    const std::int64_t place = GridIndex(storedStart) % size;
    return static_cast<std::int32_t>(place < 0 ? place + size : place);
}

std::int64_t WindowPhase(std::int64_t firstX, std::int64_t width) {
    if (width < 1) return 0;
    const std::int64_t phase = firstX % width;
    return phase < 0 ? phase + width : phase;
}

double FactorForStep(double step) {
    if (!(step > 0.0) || !std::isfinite(step)) return 0.0;
    // A step at a band's edge, as a single holds it, belongs to the band above.
    const double decades = std::floor(std::log10(step / kBandEdge) + 1e-9);
    return std::pow(10.0, -decades);
}

}  // namespace trov::pattern
