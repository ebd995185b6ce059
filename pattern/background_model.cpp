/*
 * Fits a background curve to a pattern's profile and stores the outcome in the record as
 * "Background Profile". Both models take the same path: refuse a start angle beyond the end angle,
 * get a profile view, build a BGModel from the settings and evaluate it at the x of each point.
 * AmorphousModel also limits the curve and returns its share of the summed intensity. The exported
 * functions find the handle's record and keep exceptions from reaching the caller.
 */
#include "pattern/background_model.h"

#include <vector>

#include "pattern/nbgsub/BGModel.h"
#include "pattern/pattern_handles.h"
#include "pattern/processing_exports.h"
#include "pattern/processing_items.h"

namespace trov::pattern {

namespace {

bool BuildModel(BGModel& model, const ProfileView& view, const BackgroundSettings& s) {
    return model.Build(view, s.window, s.jumpTolerance, s.retryWindow, s.maxRetries, s.retryFactor, s.interpFactor,
                       s.unitsPerSegment, s.overlap);
}

// r is 1-based, and the view holds x in ten-thousandths: firstX 50000 and step 200 put point 3 at
// (2 * 200 + 50000) / 10000 = 5.04.
float PointX(const ProfileView& view, std::int32_t r) {
    return static_cast<float>(static_cast<std::int64_t>(r - 1) * view.step + view.firstX) / 10000.0f;
}

}  // namespace

void BackgroundModel(PatternRecord& record, std::int32_t flags, const BackgroundSettings& settings) {
    if (record.StartAngle() > record.EndAngle()) return;
    ProfileView view;
    if (!record.GetProfileView(view, (flags & 2) != 0)) return;
    BGModel model;
    if (!BuildModel(model, view, settings)) return;
    std::vector<float> out(static_cast<std::size_t>(view.count));
    for (std::int32_t r = 1; r <= view.count; ++r) {
        const float b = model.Evaluate(PointX(view, r));
        const float y = view.Intensity(r);
        // With bit 0 the difference never goes below 0: y 5 over b 3 stores 2, y 3 under b 5
        // stores 0.
        out[r - 1] = (flags & 1) ? (b >= y ? 0.0f : y - b) : b;
    }
    StoreFloatArray(record, "Background Profile", out.data(), view.count, false);
}

float AmorphousModel(PatternRecord& record, std::int32_t flags, const BackgroundSettings& settings) {
    if (record.StartAngle() > record.EndAngle()) return -1.0f;
    ProfileView view;
    if (!record.GetProfileView(view, true)) return -1.0f;
    BGModel model;
    if (!BuildModel(model, view, settings)) return -1.0f;
    const std::int32_t n = view.count;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (std::int32_t r = 1; r <= n; ++r) {
        const float b = model.Evaluate(PointX(view, r));
        const float y = view.Intensity(r);
        // A background of 0.02 or less counts as none, and one more than 0.02 above the profile is
        // cut to it: with y 10, b 10.05 becomes 10 but b 10.01 stays.
        out[r - 1] = b > 0.02f ? (b > y + 0.02f ? y : b) : 0.0f;
    }
    // Skip the descending head of the background (at least the first ten points): the sums
    // start where it first stops falling. No rise before the last point: nothing is summed.
    std::int32_t t = 11;
    while (t <= n && out[t - 1] < out[t - 6]) ++t;
    // The scan compares each point with the one five before it, beginning with point 11 against
    // point 6. With fewer than 11 points t is already past n, so both sums stay 0 and the result
    // is -1.
    double total = 0, amorphous = 0;
    for (std::int32_t r = t; r <= n; ++r) {
        const float y = view.Intensity(r);
        if (y > 0.0f) total += y;
        if (out[r - 1] > 0.0f) amorphous += out[r - 1];
        // This must follow the amorphous sum, which needs the background that is overwritten here.
        if (flags & 1) out[r - 1] = y - out[r - 1];
    }
    StoreFloatArray(record, "Background Profile", out.data(), n, false);
    return total != 0 ? static_cast<float>(100.0 * amorphous / total) : -1.0f;
}

}  // namespace trov::pattern

using namespace trov::pattern;

TALVEX_API void Background_Model(PatternHandle h, std::int32_t flags, float windowSize, float jumpTolerance,
                                  float retryWindowSize, float maxRetries, float retryFactor, float interpFactor,
                                  float degreesPerSeg, float overlapDegrees) {
    try {
        // The braces fill BackgroundSettings by position, so the arguments must keep the order of
        // its fields.
        if (PatternRecord* r = RecordOf(h))
            BackgroundModel(*r, flags,
                            {windowSize, jumpTolerance, retryWindowSize, maxRetries, retryFactor, interpFactor,
                             degreesPerSeg, overlapDegrees});
    } catch (...) {
        // nothing stored
    }
}

// Gives -1 when the handle has no record and 0 when an exception was caught.
TALVEX_API float Amorphous_Model(PatternHandle h, std::int32_t flags, float windowSize, float jumpTolerance,
                                 float retryWindowSize, float maxRetries, float retryFactor, float interpFactor,
                                 float degreesPerSeg, float overlapDegrees) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return -1.0f;
        return AmorphousModel(*r, flags,
                              {windowSize, jumpTolerance, retryWindowSize, maxRetries, retryFactor, interpFactor,
                               degreesPerSeg, overlapDegrees});
    } catch (...) {
        return 0.0f;
    }
}
