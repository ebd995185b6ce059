#include "pattern/nbgsub/BGModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pattern/numerics.h"
#include "pattern/processing_grid.h"

namespace trov::pattern {

namespace {

constexpr std::int32_t kMaxFitTerms = 15;  // counts 2 .. 14 are tried

std::int32_t Truncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool BGModel::Build(const ProfileView& view, float window, float jumpTolerance, float retryWindow, float maxRetries,
                    float retryFactor, float interpFactor, float unitsPerSegment, float overlap) {
    window_ = Truncate(window * 10000.0f);
    jumpTolerance_ = jumpTolerance;
    retryWindow_ = retryWindow;
    maxRetries_ = Truncate(maxRetries);
    retryFactor_ = retryFactor;
    overlap_ = overlap;
    // One anchor per interpFactor rejected windows: a factor below 1 would divide by zero.
    interpFactor_ = std::max(Truncate(interpFactor), 1);
    unitsPerSegment_ = Truncate(unitsPerSegment);
    if (view.lastX / 10000 > 180) unitsPerSegment_ = Truncate(unitsPerSegment_ * 1.5f);
    view_ = view;

    // A range narrower than one segment divides into none: the fixed straight-line segment
    // is then the whole background.
    if (!view_.data || view_.count < 2 || view_.step <= 0 || unitsPerSegment_ <= 0) return false;
    // A window narrower than the x step would hold no point.
    window_ = std::max(window_, view_.step);

    FindAnchors();
    if (anchorX_.empty()) return false;
    DivideSegments();
    // Zero anchors have no standard deviation of their own: they count like the lowest
    // non-zero anchor (uniform weights when every anchor is zero).
    float floor = 0.0f;
    for (float w : anchorWeight_)
        if (w > 0.0f && (floor == 0.0f || w < floor)) floor = w;
    if (floor == 0.0f) floor = 1.0f;
    for (float& w : anchorWeight_)
        if (!(w > 0.0f)) w = floor;
    for (std::int32_t s = 0; s < segmentCount_; ++s) FitSegment(segments_[s], s == 0 ? 2 : 0);
    return true;
}

float BGModel::AnchorX(std::int32_t i) const {
    const std::int64_t position = static_cast<std::int64_t>(i - 1) * view_.step + view_.firstX;
    return static_cast<float>(position) / 10000.0f;
}

void BGModel::AppendAnchor(float x, float y) {
    anchorX_.push_back(x);
    anchorY_.push_back(y);
    anchorWeight_.push_back(std::sqrt(std::fabs(y)));
}

void BGModel::FindAnchors() {
    const std::int32_t n = view_.count;
    // Windows start at whole multiples of their width from x = 0 (the first one ends short where
    // the profile starts between two), so that a profile's anchors do not depend on where it starts;
    // a record stored before keeps its windows from its first point.
    const std::int64_t phase = view_.anchoredAtZero ? WindowPhase(view_.firstX, window_) : 0;
    const std::int64_t windows = (static_cast<std::int64_t>(view_.lastX) - view_.firstX + phase) / window_ + 1;
    windowCount_ = static_cast<std::int32_t>(std::min<std::int64_t>(windows, std::numeric_limits<std::int32_t>::max()));
    anchorX_.clear();
    anchorY_.clear();
    anchorWeight_.clear();
    // Windows past the last point are never reached: no more room than one per point.
    const auto room = static_cast<std::size_t>(std::clamp<std::int64_t>(windows, 0, n));
    anchorX_.reserve(room);
    anchorY_.reserve(room);
    anchorWeight_.reserve(room);

    const std::int32_t maxSkip = Truncate(retryWindow_ * 10000.0f / static_cast<float>(window_));
    float tol = jumpTolerance_, lastValue = 0.0f;
    std::int32_t skip = 0, retries = 0;
    for (std::int32_t h = 1; h <= windowCount_; ++h) {
        const std::int64_t from = std::max<std::int64_t>(static_cast<std::int64_t>(h - 1) * window_ - phase, 0);
        const std::int64_t firstPoint = from / view_.step + 1;
        std::int64_t endPoint = (static_cast<std::int64_t>(h) * window_ - phase) / view_.step + 1;
        if (firstPoint > n) break;
        if (h == 1 && phase > 0 && endPoint <= firstPoint) continue;  // a first window short of a step holds no point
        bool partial = false;
        if (endPoint > n + 1) {
            endPoint = n + 1;
            partial = true;
        }
        std::int32_t i = static_cast<std::int32_t>(firstPoint);
        float m = view_.Intensity(i);
        for (std::int32_t k = i + 1; k < endPoint; ++k) {
            if (view_.Intensity(k) < m) {
                m = view_.Intensity(k);
                i = k;
            }
        }

        // Before the first anchor every window is taken whatever the tolerance: a first window
        // that is partial (a range narrower than one window) is taken at once, as its retries
        // would take it in the end.
        if ((skip > maxSkip || partial) && retries <= maxRetries_ && !anchorX_.empty()) {
            // Widen the tolerance and look again from the first window skipped since the last anchor.
            ++retries;
            tol *= retryFactor_;
            h -= skip + 1;
            skip = 0;
            continue;
        }
        if (!anchorX_.empty() && m - lastValue >= tol) {
            ++skip;  // only a rise is tested
            continue;
        }
        // Accepted: bridge the rejected windows with one anchor per interpFactor of them.
        const std::int32_t k = skip / interpFactor_ + 1;
        const float xNew = AnchorX(i);
        const float x0 = anchorX_.empty() ? xNew : anchorX_.back();
        const float y0 = anchorY_.empty() ? m : anchorY_.back();
        for (std::int32_t j = 1; j <= k; ++j)
            AppendAnchor(x0 + (xNew - x0) * static_cast<float>(j) / static_cast<float>(k),
                         y0 + (m - y0) * static_cast<float>(j) / static_cast<float>(k));
        lastValue = m;
        skip = 0;
        retries = 0;
        tol = jumpTolerance_;
    }
}

std::int32_t BGModel::NearestAnchor(float x) const {
    const auto count = static_cast<std::int32_t>(anchorX_.size());
    std::int32_t i = 1;
    while (i <= count && !(anchorX_[i - 1] > x)) ++i;
    if (i > count) return count;
    if (i == 1) return 1;
    return anchorX_[i - 1] - x > x - anchorX_[i - 2] ? i - 1 : i;
}

void BGModel::DivideSegments() {
    const std::int64_t range = static_cast<std::int64_t>(view_.lastX) - view_.firstX;
    const float half = overlap_ / 2.0f;
    const std::int32_t count =
        std::min(static_cast<std::int32_t>(range / 10000 / unitsPerSegment_), kMaxDivisionSegments);
    const auto anchors = static_cast<std::int32_t>(anchorX_.size());
    for (std::int32_t s = 0; s < count; ++s) {
        const float endX = static_cast<float>((s + 1) * range / count + view_.firstX) / 10000.0f;
        const float startX = static_cast<float>(s * range / count + view_.firstX) / 10000.0f;
        BGSegment& segment = segments_[s + 1];
        segment = BGSegment{};
        segment.first = NearestAnchor(startX - half);
        segment.last = NearestAnchor(endX + half);
    }
    segmentCount_ = count + 1;
    segments_[0] = BGSegment{};
    segments_[0].first = 1;
    segments_[0].last = std::min(8, anchors);  // only anchors that exist
    if (count > 0) segments_[1].first = std::min(4, anchors);
}

void BGModel::FitSegment(BGSegment& segment, std::int32_t presetCount) {
    segment.coefficientCount = 0;
    std::int32_t points = segment.last - segment.first;  // the last anchor itself is not used
    if (presetCount > 0) {
        // The fixed segment reaches past fewer than eight anchors: it takes all there are, and
        // a single anchor gives a constant.
        if (AnchorCount() < 8) points = AnchorCount() - segment.first + 1;
        if (points < 1) return;
        presetCount = std::min(presetCount, points);
    } else if (points < 2) {
        return;
    }
    Eigen::VectorXd x(points), y(points), sigma(points);
    for (std::int32_t p = 0; p < points; ++p) {
        const std::int32_t a = segment.first - 1 + p;
        x(p) = anchorX_[a];
        y(p) = anchorY_[a];
        sigma(p) = anchorWeight_[a];
    }
    const std::int32_t largest = presetCount > 0 ? presetCount : std::min(kMaxFitTerms, points) - 1;
    const Eigen::MatrixXd basis = PolynomialBasis(x, largest);
    double best = 0;
    for (std::int32_t c = presetCount > 0 ? presetCount : 2; c <= largest; ++c) {
        const LeastSquaresFit fit = FitLeastSquaresSVD(basis.leftCols(c), y, sigma);
        if (segment.coefficientCount == 0 || fit.chiSquare < best) {
            best = fit.chiSquare;
            segment.coefficientCount = c;
            segment.coefficients.fill(0.0f);
            for (std::int32_t j = 0; j < c; ++j) segment.coefficients[j] = static_cast<float>(fit.a(j));
        }
    }
}

float BGModel::SegmentValue(const BGSegment& segment, float x) const {
    // Horner in double: the high powers of x cancel, which single precision cannot follow.
    double value = 0;
    for (std::int32_t i = segment.coefficientCount - 1; i >= 0; --i) value = value * x + segment.coefficients[i];
    return static_cast<float>(value);
}

float BGModel::Evaluate(float x) const {
    std::int32_t found[2] = {-1, -1};
    std::int32_t hits = 0;
    for (std::int32_t s = 0; s < segmentCount_ && hits < 2; ++s) {
        const BGSegment& segment = segments_[s];
        if (AnchorXAt(segment.first) <= x && x <= AnchorXAt(segment.last)) found[hits++] = s;
    }
    if (hits == 0) {
        if (x < AnchorXAt(segments_[0].first)) return SegmentValue(segments_[0], x);
        const BGSegment& last = segments_[segmentCount_ - 1];
        if (x > AnchorXAt(last.last)) return SegmentValue(last, x);
        return 0.0f;  // in a gap between segments
    }
    const BGSegment& s1 = segments_[found[0]];
    if (hits == 1) return SegmentValue(s1, x);
    const BGSegment& s2 = segments_[found[1]];
    const float c = AnchorXAt(s2.first), d = AnchorXAt(s1.last);
    const float w = d - c, o = x - c;
    if (w == 0.0f) return SegmentValue(s1, x);  // overlap of a single x: no blend to make
    return SegmentValue(s1, x) * (w - o) / w + SegmentValue(s2, x) * o / w;
}

}  // namespace trov::pattern
