#pragma once
// The x values of the points a text reader has taken, against which it judges each later line:
// a line whose x does not go on from them is no point of the profile.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace trov::pattern::io {

// A jump is a stray line (a count or a total written under the data, a value typed wrong) only
// when it is beyond both this many of the largest step read so far and the whole span read so
// far: a region cut out of a scan, or a step that changes part way, stays well within both,
// while a count of points lies far outside the range it counts.
constexpr double kStrayJumpSteps = 1000;
// An x written alone (a count of points, a page number) is far from the next step; the last
// line of a scan whose intensity was not written is not.
constexpr double kNextStepSteps = 2;

// The x values of the points taken so far, against which each later line is judged.
class XSequence {
public:
    // Whether x goes on from the points taken: not against their direction, once they have one,
    // and no stray jump.
    bool Continues(double x) const {
        if (count_ == 0) return true;
        const double step = x - last_;
        if (direction_ * step < 0) return false;
        const double jump = std::fabs(step);
        return !(largestStep_ > 0 && jump > kStrayJumpSteps * largestStep_ && jump > std::fabs(last_ - first_));
    }
    // A line without an intensity is no point; it may give the last x only as the next step.
    bool IsNextStep(double x) const {
        return Continues(x) && !(largestStep_ > 0 && std::fabs(x - last_) > kNextStepSteps * largestStep_);
    }
    bool Repeats(double x) const { return count_ > 0 && x == last_; }
    // Whether the points taken have gone up or down yet.
    bool HasDirection() const { return direction_ != 0; }
    // unit: the value of the last digit x is written with (0 when the reader does not ask
    // WrittenCoarserThanItsStep).
    void Take(double x, double unit = 0) {
        if (count_ == 0) {
            first_ = x;
        } else if (x != last_) {
            if (direction_ == 0) direction_ = x > last_ ? 1 : -1;
            largestStep_ = std::max(largestStep_, std::fabs(x - last_));
        }
        finestUnit_ = count_ == 0 ? unit : std::min(finestUnit_, unit);
        last_ = x;
        ++count_;
    }
    // Whether the points' x values are written with fewer decimals than their step needs (a step
    // of 0.005 written as 20.00, 20.01, 20.01, 20.02 ..., as a text export with two decimals
    // writes it): then a repeated x is a point like the others.
    bool WrittenCoarserThanItsStep() const {
        return count_ > 1 && std::fabs(last_ - first_) / static_cast<double>(count_ - 1) < finestUnit_;
    }

private:
    std::int32_t count_ = 0;
    double first_ = 0;
    double last_ = 0;
    int direction_ = 0;
    double largestStep_ = 0;
    double finestUnit_ = 0;
};

}  // namespace trov::pattern::io
