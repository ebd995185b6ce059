#pragma once
// Background under a measured profile: the lower envelope of windowed minima (with a jump test
// and retries), bridged across rejected windows, fitted piecewise by weighted polynomials over
// overlapping segments whose order the fit chooses. One model per call; nothing is shared.

#include <array>
#include <cstdint>
#include <vector>

#include "pattern/pattern_record.h"

namespace trov::pattern {

struct BGSegment {
    std::int32_t first = 0;  // anchor indices, 1-based
    std::int32_t last = 0;
    std::int32_t coefficientCount = 0;  // 0: no polynomial, the segment evaluates to 0
    std::array<float, 16> coefficients{};  // coefficient i multiplies x^i
};

class BGModel {
public:
    static constexpr std::int32_t kMaxDivisionSegments = 30;
    // The division's segments plus the fixed first one.
    static constexpr std::int32_t kMaxSegments = kMaxDivisionSegments + 1;

    // False (and nothing built) when the profile cannot be modelled: fewer than two points,
    // an x step of 0, or no x units per segment. A range too narrow for one segment of the
    // division gets only the fixed straight-line segment.
    bool Build(const ProfileView& view, float window, float jumpTolerance, float retryWindow, float maxRetries,
               float retryFactor, float interpFactor, float unitsPerSegment, float overlap);

    // Background at x (x units).
    float Evaluate(float x) const;
    // Index (1-based) of the anchor nearest x; a tie goes to the higher anchor.
    std::int32_t NearestAnchor(float x) const;
    float SegmentValue(const BGSegment& segment, float x) const;
    // x of data point i (1-based).
    float AnchorX(std::int32_t i) const;

    // Read access for checks.
    std::int32_t AnchorCount() const { return static_cast<std::int32_t>(anchorX_.size()); }
    float AnchorXAt(std::int32_t i) const { return anchorX_[i - 1]; }
    float AnchorYAt(std::int32_t i) const { return anchorY_[i - 1]; }
    std::int32_t SegmentCount() const { return segmentCount_; }
    const BGSegment& Segment(std::int32_t s) const { return segments_[s]; }
    std::int32_t UnitsPerSegment() const { return unitsPerSegment_; }

private:
    void FindAnchors();
    void AppendAnchor(float x, float y);
    void DivideSegments();
    void FitSegment(BGSegment& segment, std::int32_t presetCount);

    // Settings, in 1/10000 x unit for the window.
    std::int32_t window_ = 2500;
    float jumpTolerance_ = 0.01f;
    float retryWindow_ = 20.0f;
    std::int32_t maxRetries_ = 4;
    float retryFactor_ = 2.0f;
    std::int32_t interpFactor_ = 10;
    std::int32_t unitsPerSegment_ = 10;
    float overlap_ = 5.0f;

    std::vector<float> anchorX_, anchorY_, anchorWeight_;
    std::int32_t windowCount_ = 0;
    std::array<BGSegment, kMaxSegments> segments_{};
    std::int32_t segmentCount_ = 0;
    ProfileView view_;
};

}  // namespace trov::pattern
