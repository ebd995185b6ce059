#include "pattern/slight_overlaps.h"

#include <utility>

namespace trov::pattern {

namespace {
// A match runs on its caller's thread, which asks for its pairs afterwards.
thread_local SlightOverlaps gLatest;
}  // namespace

SlightOverlaps LatestSlightOverlaps() { return gLatest; }

void SetLatestSlightOverlaps(SlightOverlaps overlaps) { gLatest = std::move(overlaps); }

}  // namespace trov::pattern
