#pragma once
// The factor a stored pattern's x are held with, and how two stored patterns meet at one x.
//
// Each pattern of a data set stores its x as its file's x times its own "Scale Factor" (1, 0.1 or
// 0.01, the band its data's step falls in: pattern/processing_grid.h, where the grid and the
// processing's anchors are set), on a grid of kPointsPerUnit points per stored x unit. Two
// patterns stored with different factors hold the same file x at different stored x and at
// different grid steps: wherever two stored patterns meet (a score, a fit, a peak test, an
// overlay, a subtraction), one of them is first read onto the other's factor. Comparisons read
// the coarser onto the finer (MeetingFactor), so that neither loses resolution; analyses that
// work on one pattern's grid (the quantitative analysis, the residual) read the others onto it.

#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/pattern_record.h"
#include "pattern/similarity.h"

namespace trov::pattern {

#define TROV_STORED_FACTOR_API __attribute__((visibility("default")))

// The power of ten a "Scale Factor" value stands for (a single written for 0.1 read as 0.1);
// 1 for no value, one not above 0, or one that is no power of ten (such patterns are compared
// at their stored x as they stand).
TROV_STORED_FACTOR_API double StoredFactor(double scaleItem);
// The record's factor, from its "Scale Factor" item (1 without one).
TROV_STORED_FACTOR_API double StoredFactor(const PatternRecord& record);

// The factor two patterns meet at: the finer of the two (the larger factor, more grid points
// per file x unit).
inline double MeetingFactor(double a, double b) { return a > b ? a : b; }

// A stored x (a position, a limit, a shift or a width) of a pattern stored with factor `from`,
// as a pattern stored with factor `to` holds it.
inline double XAtFactor(double x, double from, double to) { return from == to ? x : x * (to / from); }

// A series read onto another factor's x: start and end times to / from, kPointsPerUnit points
// per new unit, each point on the straight line between the two points of the series around it
// (from a finer factor onto a coarser one, the points that fall on the coarser grid). Its
// unmeasured ranges move with it.
struct SeriesAtFactor {
    std::vector<float> y;
    float start = 0.0f, end = 0.0f;
    std::vector<float> unmeasured;  // [from, to] pairs
    double factor = 1.0;
    PatternSeries Series() const;
};
TROV_STORED_FACTOR_API SeriesAtFactor ReadAtFactor(const float* y, std::int32_t count, float start, float end,
                                                   double from, double to, const UnmeasuredRanges& unmeasured = {});
// The values alone, for a caller that keeps its own x range: count points read from `from`
// onto `to` (ReadAtFactor's y); none when to / from is no finite number above 0.
TROV_STORED_FACTOR_API std::vector<float> PlaceAtFactor(const float* y, std::int32_t count, double from, double to);

// Two series at one x: views of the given series, or of copies read onto the meeting factor.
// ratioA is factor / a's own factor: what a stored x, a limit or a shift in points given in the
// first series' x is multiplied by to stand at the meeting x.
class SeriesAtOneX {
public:
    SeriesAtOneX(const PatternSeries& a, const PatternSeries& b);
    SeriesAtOneX(const SeriesAtOneX&) = delete;
    SeriesAtOneX& operator=(const SeriesAtOneX&) = delete;

    const PatternSeries& A() const { return a_; }
    const PatternSeries& B() const { return b_; }
    double Factor() const { return factor_; }
    double RatioA() const { return ratioA_; }
    // Whether either series was read onto the other's factor.
    bool Moved() const { return heldA_ || heldB_; }
    // A stored x of the first series (a limit), at the meeting x.
    float AtMeeting(float x) const { return static_cast<float>(HeldValue(x) * ratioA_); }

private:
    PatternSeries a_, b_;
    double factor_ = 1.0, ratioA_ = 1.0;
    std::unique_ptr<SeriesAtFactor> heldA_, heldB_;
};

}  // namespace trov::pattern
