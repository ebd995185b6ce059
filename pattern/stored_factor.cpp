/*
 * Moves a stored pattern's points from one x scale to another by straight-line interpolation, so
 * that two patterns can be compared at the same x. SeriesAtOneX takes the larger factor and sends
 * a series stored at another one through ReadAtFactor, which rescales the limits and has
 * PlaceAtFactor work out the values. A PatternSeries made here points into vectors that its
 * SeriesAtFactor owns, so that owner must outlive it.
 */
#include "pattern/stored_factor.h"

#include <algorithm>
#include <cmath>

#include "pattern/profile_helpers.h"

namespace trov::pattern {

double StoredFactor(double scaleItem) {
    if (!(scaleItem > 0.0) || !std::isfinite(scaleItem)) return 1.0;
    // A single 0.1 arrives as about 0.1000000015: the power is 0.1, the relative error 1.5e-8, and
    // 0.1 is returned. For 0.5 the power is 1, the error 0.5, and the factor falls back to 1.
    const double power = std::pow(10.0, std::round(std::log10(scaleItem)));
    return std::fabs(scaleItem / power - 1.0) < 1e-6 ? power : 1.0;
}

double StoredFactor(const PatternRecord& record) {
    if (!record.FindItem("Scale Factor")) return 1.0;
    return StoredFactor(static_cast<double>(record.NumericItem("Scale Factor")));
}

PatternSeries SeriesAtFactor::Series() const {
    PatternSeries s;
    s.y = y.data();
    s.count = static_cast<std::int32_t>(y.size());
    s.start = start;
    s.end = end;
    s.unmeasured = {unmeasured.data(), static_cast<std::int32_t>(unmeasured.size() / 2)};
    s.factor = factor;
    return s;
}

std::vector<float> PlaceAtFactor(const float* y, std::int32_t count, double from, double to) {
    std::vector<float> out;
    if (!y || count < 1 || !(from > 0.0) || !(to > 0.0)) return out;
    // A ratio that is no finite number above 0 (an infinite factor) places no point anywhere.
    const double k = to / from;
    if (!(k > 0.0) || !std::isfinite(k)) return out;
    const auto n = static_cast<std::size_t>(count);
    const double points = WholePoints(static_cast<double>(n - 1) * k);
    // Checked before the cast to an integer; the upper limit also keeps the size within the 32-bit
    // count of Series().
    if (!(points >= 0.0) || points > 2.0e9) return out;
    const auto m = static_cast<std::size_t>(points) + 1;
    out.resize(m);
    for (std::size_t r = 0; r < m; ++r) {
        const double t = static_cast<double>(r) / k;
        // Rounding in r / k must not carry the index past the last point.
        const std::size_t i = std::min(static_cast<std::size_t>(t), n - 1);
        const double f = t - static_cast<double>(i);
        out[r] = i + 1 < n && f > 0.0 ? static_cast<float>(y[i] + (y[i + 1] - y[i]) * f) : y[i];
    }
    return out;
}

SeriesAtFactor ReadAtFactor(const float* y, std::int32_t count, float start, float end, double from, double to,
                            const UnmeasuredRanges& unmeasured) {
    SeriesAtFactor out;
    out.factor = to;
    out.start = static_cast<float>(XAtFactor(HeldValue(start), from, to));
    out.end = static_cast<float>(XAtFactor(HeldValue(end), from, to));
    for (std::int32_t k = 0; k < 2 * unmeasured.count; ++k)
        out.unmeasured.push_back(static_cast<float>(XAtFactor(HeldValue(unmeasured.pairs[k]), from, to)));
    out.y = PlaceAtFactor(y, count, from, to);
    return out;
}

SeriesAtOneX::SeriesAtOneX(const PatternSeries& a, const PatternSeries& b) : a_(a), b_(b) {
    factor_ = MeetingFactor(a.factor, b.factor);
    ratioA_ = factor_ / a.factor;
    // A series already at the meeting factor stays a view of the caller's arrays, which must then
    // outlive this object.
    const auto move = [this](const PatternSeries& s, PatternSeries& view, std::unique_ptr<SeriesAtFactor>& held) {
        if (s.factor == factor_ || !s.y || s.count < 1) return;
        held = std::make_unique<SeriesAtFactor>(ReadAtFactor(s.y, s.count, s.start, s.end, s.factor, factor_, s.unmeasured));
        view = held->Series();
    };
    move(a, a_, heldA_);
    move(b, b_, heldB_);
}

}  // namespace trov::pattern
