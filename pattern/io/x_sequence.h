#pragma once
// How a text reader tells the lines that are points of the profile from those that only look
// like data, judged on the whole file (FindDataRun).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pattern/io/left_out_lines.h"
#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

// A jump beyond this many of the data's usual steps is a stray line (a count or a total written
// under the data, a value typed wrong) or, when many points go on after it, a second range.
constexpr double kStrayJumpSteps = 1000;
// An x written alone (a count of points, a page number) is far from the next step; the last
// line of a scan whose intensity was not written is not.
constexpr double kNextStepSteps = 2;

// Beyond a far jump, at least this many points that go on from each other are a second range of
// the scan; fewer are stray lines (a count and a total written under the data).
constexpr std::int32_t kRangePoints = 10;
// A line that breaks off an established run is a stray when one of the next this many lines goes
// on from the run again.
constexpr std::size_t kStrayLookahead = 10;
// Fewer than kRangePoints points more than this many steps before the data's start or after their
// end are no data: a header or a last line of numbers (a wavelength, a count, a step) whose first
// value happens to go on in the data's direction. A point or two missing near an end is no gap.
constexpr double kAwaySteps = 10;

// The x values of a file's data, judged on the whole file.
struct DataRun {
    std::vector<char> kept;  // for each x, whether it is a point of the data
    // Runs of kRangePoints lines or more that go on from each other and were left out whole (a
    // range of the scan that the range kept overlaps, a second scan starting over): the first and
    // last x of each, in file order, and for each x the run it belongs to (-1: none).
    std::vector<std::pair<std::size_t, std::size_t>> leftRanges;
    std::vector<std::int32_t> leftRangeOf;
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

// Leaves out the few points kept before a gap of more than kAwaySteps at the start of the data
// and after one at their end, as long as the data beyond the gap go on at their usual step (on a
// scale whose steps grow, as a logarithmic one, a wide last step is the data's own).
inline void LeaveOutShortEndRuns(const std::vector<double>& xs, DataRun& run) {
    if (!(run.step > 0)) return;
    std::vector<std::size_t> at;  // the points kept, in file order
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (run.kept[i]) at.push_back(i);
    const auto range = static_cast<std::size_t>(kRangePoints);
    std::size_t lo = 0, hi = at.size();  // the points still data: at[lo] to at[hi - 1]
    // The j-th of them from the start or from the end, and how far apart two of them lie.
    auto point = [&](bool fromEnd, std::size_t j) { return fromEnd ? hi - 1 - j : lo + j; };
    auto apart = [&](std::size_t a, std::size_t b) { return std::fabs(xs[at[b]] - xs[at[a]]); };
    for (const bool fromEnd : {false, true}) {
        for (bool left = true; left && hi - lo > 2 * range;) {
            left = false;
            for (std::size_t j = 0; j + 1 < range; ++j) {
                if (apart(point(fromEnd, j), point(fromEnd, j + 1)) <= kAwaySteps * run.step) continue;
                const double beyond = apart(point(fromEnd, j + 1), point(fromEnd, j + range));
                if (beyond <= kNextStepSteps * run.step * static_cast<double>(range - 1)) {
                    for (std::size_t k = 0; k <= j; ++k) run.kept[at[point(fromEnd, k)]] = 0;
                    if (fromEnd) hi -= j + 1;
                    else lo += j + 1;
                    left = true;
                }
                break;
            }
        }
    }
}

// The x values of the lines that give a point, in file order. The data are the longest run of
// lines that go on in the direction most of the file follows; a line that breaks off the run and
// after which the run goes on is a stray, and so is a line typed too far on, behind which the run
// goes on from the line before it; runs before and after it join it when they go on in
// that direction, across a far jump only as a second range of the scan. Headers of numbers, a
// count, a second scan starting over, a few lines away from either end of the data are not kept.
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
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Chain {
        std::size_t first, last;
        std::int32_t count;
        std::size_t before = kNone;  // the line taken before the last, while it is known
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
            // The last line taken may itself be the stray: an x typed too far on, behind which
            // the data go on from the line before it.
            if (next == n && chain.count >= 3 && chain.before != kNone && run.step > 0 &&
                (xs[chain.last] - xs[chain.before]) * run.direction > kNextStepSteps * run.step &&
                run.GoesOn(xs[chain.before], xs[i])) {
                chainOf[chain.last] = kStray;
                chain.last = chain.before;
                --chain.count;
                next = i;
            }
            if (next < n && run.GoesOn(xs[chain.last], xs[next])) {
                chainOf[next] = static_cast<std::int32_t>(chains.size() - 1);
                chain.before = chain.last;
                chain.last = next;
                ++chain.count;
                i = next;
                continue;
            }
        }
        chainOf[i] = static_cast<std::int32_t>(chains.size());
        chains.push_back({i, i, 1, kNone});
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
    LeaveOutShortEndRuns(xs, run);
    run.leftRangeOf.assign(n, -1);
    std::vector<std::int32_t> rangeOfChain(chains.size(), -1);
    for (std::size_t c = 0; c < chains.size(); ++c) {
        if (joined[c] || chains[c].count < kRangePoints) continue;
        rangeOfChain[c] = static_cast<std::int32_t>(run.leftRanges.size());
        run.leftRanges.emplace_back(chains[c].first, chains[c].last);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (chainOf[i] != kStray) run.leftRangeOf[i] = rangeOfChain[static_cast<std::size_t>(chainOf[i])];
    return run;
}

// The lines left out of the data that stand among their points, whose x lies next to the x of a
// point beside them in the file (no further than the data's next step) and repeats none of the
// data's x: lines out of their place (two neighbouring lines swapped by hand), each a point at the
// x it gives. A line whose x lies far from its neighbours' (a value typed wrong) stays out. Marked
// in `kept`; whether there is any.
inline bool KeepLinesOutOfPlace(const std::vector<double>& xs, const DataRun& run, std::vector<char>& kept) {
    const std::size_t n = xs.size();
    std::size_t first = n, last = 0;
    double low = HUGE_VAL, high = -HUGE_VAL;
    std::vector<double> taken;
    for (std::size_t i = 0; i < n; ++i) {
        if (!kept[i]) continue;
        first = std::min(first, i);
        last = i;
        low = std::min(low, xs[i]);
        high = std::max(high, xs[i]);
        taken.push_back(xs[i]);
    }
    if (first >= last || !(run.step > 0)) return false;
    std::sort(taken.begin(), taken.end());
    // The points beside each line in the file, before and after it.
    std::vector<std::size_t> after(n, last);
    for (std::size_t i = last, next = last; i-- > first;) {
        after[i] = next;
        if (kept[i]) next = i;
    }
    auto near = [&](std::size_t a, std::size_t b) { return std::fabs(xs[a] - xs[b]) <= kNextStepSteps * run.step; };
    bool any = false;
    for (std::size_t i = first + 1, before = first; i < last; ++i) {
        if (kept[i]) {
            before = i;
            continue;
        }
        if (run.leftRangeOf[i] >= 0 || xs[i] < low - run.step || xs[i] > high + run.step) continue;
        if (!near(i, before) && !near(i, after[i])) continue;
        const auto at = std::lower_bound(taken.begin(), taken.end(), xs[i]);
        if (at != taken.end() && *at == xs[i]) continue;
        taken.insert(at, xs[i]);
        kept[i] = 1;
        any = true;
    }
    return any;
}

// Says in `out` the runs of lines left out whole (run.leftRanges) as ranges, not line by line,
// and the x of the points read at either end: first and last are the points read first and last
// (in file order or in x order). lineOffset and xWritten hold each x's line offset in `text` and
// the x as written.
inline void NoteLeftRanges(const DataRun& run, const std::vector<double>& xs, std::string_view text,
                           const std::vector<std::size_t>& lineOffset, const std::vector<std::string_view>& xWritten,
                           std::size_t first, std::size_t last, LeftOutLines& out) {
    if (run.leftRanges.empty()) return;
    LineNumbers at(text);
    for (std::size_t r = 0; r < run.leftRanges.size(); ++r) {
        const auto [a, b] = run.leftRanges[r];
        LeftOutLines::Range range;
        range.firstLine = at.At(lineOffset[a]);
        range.lastLine = at.At(lineOffset[b]);
        range.firstX = std::string(xWritten[a]);
        range.lastX = std::string(xWritten[b]);
        range.points = static_cast<std::int32_t>(
            std::count(run.leftRangeOf.begin(), run.leftRangeOf.end(), static_cast<std::int32_t>(r)));
        out.ranges.push_back(std::move(range));
    }
    out.readFirstX = std::string(xWritten[first]);
    out.readLastX = std::string(xWritten[last]);
    if (xs[first] > xs[last]) std::swap(out.readFirstX, out.readLastX);
}

// Whether a file's lines are out of x order as a whole: a frame saved after sorting by its
// intensities, or shuffled, so that the run of lines found holds fewer than half of its points and
// most lines' x lie far from the x of the line before them (more than a few of the spacings of
// the file's x put in order). A file of runs of lines (a second scan starting over, a scan back
// after one up, scans interleaved) is none: from line to line its x go on by a step or two.
struct XOrder {
    bool unordered = false;
    std::size_t back = 0;                   // the first point whose x is below the one before it
    bool repeats = false;                   // two points share an x
    std::size_t repeatA = 0, repeatB = 0;   // the first two that do, in file order
};

inline XOrder JudgeXOrder(const std::vector<double>& xs, const DataRun& run) {
    XOrder order;
    const std::size_t n = xs.size();
    if (n < 8) return order;
    std::size_t kept = 0;
    for (char k : run.kept) kept += k != 0;
    if (kept * 2 >= n) return order;
    std::vector<double> spacing(xs);
    std::sort(spacing.begin(), spacing.end());
    for (std::size_t i = 0; i + 1 < n; ++i) spacing[i] = spacing[i + 1] - spacing[i];
    spacing.pop_back();
    std::erase_if(spacing, [](double d) { return !(d > 0); });
    if (spacing.empty()) return order;
    const auto middle = spacing.begin() + static_cast<std::ptrdiff_t>(spacing.size() / 2);
    std::nth_element(spacing.begin(), middle, spacing.end());
    constexpr double kNearSpacings = 4;
    std::size_t near = 0;
    for (std::size_t i = 1; i < n; ++i) near += std::fabs(xs[i] - xs[i - 1]) <= kNearSpacings * *middle;
    if (near * 2 >= n - 1) return order;
    order.unordered = true;
    for (std::size_t i = 1; i < n; ++i)
        if (xs[i] < xs[i - 1]) {
            order.back = i;
            break;
        }
    std::vector<std::size_t> at(n);
    for (std::size_t i = 0; i < n; ++i) at[i] = i;
    std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    for (std::size_t k = 1; k < n; ++k) {
        if (xs[at[k]] != xs[at[k - 1]]) continue;
        const std::size_t a = std::min(at[k], at[k - 1]), b = std::max(at[k], at[k - 1]);
        if (!order.repeats || a < order.repeatA) order.repeatA = a, order.repeatB = b;
        order.repeats = true;
    }
    return order;
}

// Says in `out` which lines of a file judged out of x order (JudgeXOrder) go back, and which two
// share an x; lineOffset and xWritten hold each point's line offset in `text` and its x as
// written. True when two points share an x: the file is then refused.
inline bool NoteXOrder(const XOrder& order, std::string_view text, const std::vector<std::size_t>& lineOffset,
                       const std::vector<std::string_view>& xWritten, LeftOutLines& out) {
    if (!order.unordered) return false;
    LineNumbers at(text);
    out.unorderedLine = at.At(lineOffset[order.back]);
    out.unorderedBefore = std::string(xWritten[order.back - 1]);
    out.unorderedX = std::string(xWritten[order.back]);
    out.unorderedPoints = static_cast<std::int32_t>(xWritten.size());
    if (!order.repeats) return false;
    LineNumbers again(text);
    out.repeatedLine = again.At(lineOffset[order.repeatA]);
    out.repeatedAgain = again.At(lineOffset[order.repeatB]);
    out.repeatedX = std::string(xWritten[order.repeatA]);
    return true;
}

}  // namespace trov::pattern::io
