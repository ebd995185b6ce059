#pragma once
// How a text reader tells the lines that are points of the profile from those that only look
// like data: line by line against the points taken so far (XSequence), or on the whole file
// (FindDataRun).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Beyond a far jump, at least this many points that go on from each other are a second range of
// the scan; fewer are stray lines (a count and a total written under the data).
constexpr std::int32_t kRangePoints = 10;
// A line that breaks off an established run is a stray when one of the next this many lines goes
// on from the run again.
constexpr std::size_t kStrayLookahead = 10;

// The x values of a file's data, judged on the whole file.
struct DataRun {
    std::vector<char> kept;  // for each x, whether it is a point of the data
    int direction = 1;       // the direction most steps of the file go: 1 up, -1 down
    double step = 0;         // the middle of the steps that go that way; 0 when none does

    // Whether x goes on from `from` in the data's direction without a far jump.
    bool GoesOn(double from, double x) const {
        const double s = (x - from) * direction;
        return s >= 0 && !(step > 0 && s > kStrayJumpSteps * step);
    }
    // Whether x is no further from `from` than the next step of the data.
    bool IsNextStep(double from, double x) const {
        const double s = (x - from) * direction;
        return s >= 0 && s <= kNextStepSteps * step;
    }
};

// The x values of the lines that give a point, in file order. The data are the longest run of
// lines that go on in the direction most of the file follows; a line that breaks off the run and
// after which the run goes on is a stray; runs before and after it join it when they go on in
// that direction, across a far jump only as a second range of the scan. Headers of numbers, a
// count, a second scan starting over are not kept.
inline DataRun FindDataRun(const std::vector<double>& xs) {
    DataRun run;
    const std::size_t n = xs.size();
    run.kept.assign(n, 0);
    if (n == 0) return run;
    std::size_t up = 0, down = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (xs[i] > xs[i - 1]) ++up;
        else if (xs[i] < xs[i - 1]) ++down;
    }
    run.direction = down > up ? -1 : 1;
    std::vector<double> steps;
    for (std::size_t i = 1; i < n; ++i) {
        const double s = (xs[i] - xs[i - 1]) * run.direction;
        if (s > 0) steps.push_back(s);
    }
    if (!steps.empty()) {
        const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
        std::nth_element(steps.begin(), middle, steps.end());
        run.step = *middle;
    }

    // Runs of lines that go on from each other, strays left in none.
    struct Chain {
        std::size_t first, last;
        std::int32_t count;
    };
    std::vector<Chain> chains;
    constexpr std::int32_t kStray = -1;
    std::vector<std::int32_t> chainOf(n, kStray);
    for (std::size_t i = 0; i < n; ++i) {
        if (!chains.empty()) {
            Chain& chain = chains.back();
            std::size_t next = i;
            // A run of one line is no run to judge others by: a header line of two numbers.
            if (!run.GoesOn(xs[chain.last], xs[i]) && chain.count >= 2) {
                for (next = i + 1; next < n && next <= i + kStrayLookahead; ++next)
                    if (run.GoesOn(xs[chain.last], xs[next])) break;
                if (next >= n || next > i + kStrayLookahead) next = n;
            }
            if (next < n && run.GoesOn(xs[chain.last], xs[next])) {
                chainOf[next] = static_cast<std::int32_t>(chains.size() - 1);
                chain.last = next;
                ++chain.count;
                i = next;
                continue;
            }
        }
        chainOf[i] = static_cast<std::int32_t>(chains.size());
        chains.push_back({i, i, 1});
    }

    std::size_t longest = 0;
    for (std::size_t c = 1; c < chains.size(); ++c)
        if (chains[c].count > chains[longest].count) longest = c;
    std::vector<char> joined(chains.size(), 0);
    joined[longest] = 1;
    auto joins = [&](double from, double x, std::int32_t count) {
        const double s = (x - from) * run.direction;
        if (s < 0) return false;
        return !(run.step > 0 && s > kStrayJumpSteps * run.step) || count >= kRangePoints;
    };
    double end = xs[chains[longest].last];
    for (std::size_t c = longest + 1; c < chains.size(); ++c) {
        if (!joins(end, xs[chains[c].first], chains[c].count)) continue;
        joined[c] = 1;
        end = xs[chains[c].last];
    }
    double start = xs[chains[longest].first];
    for (std::size_t c = longest; c-- > 0;) {
        if (!joins(xs[chains[c].last], start, chains[c].count)) continue;
        joined[c] = 1;
        start = xs[chains[c].first];
    }
    for (std::size_t i = 0; i < n; ++i)
        run.kept[i] = chainOf[i] != kStray && joined[static_cast<std::size_t>(chainOf[i])];
    return run;
}

}  // namespace trov::pattern::io
