#include "pattern/io/text_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <utility>

#include "pattern/unmeasured_ranges.h"

namespace trov::pattern::io {

bool TextPoints::Reserve() {
    try {
        x.reserve(2048);
        y.reserve(2048);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TextPoints::Add(float px, float py, double unit) {
    if (Count() >= kMaxTextPoints) return false;
    const std::size_t n = y.size();
    try {
        x.push_back(px);
        xUnit.push_back(unit);
        y.push_back(py);
    } catch (const std::bad_alloc&) {
        x.resize(n);
        xUnit.resize(n);
        return false;
    }
    stats.Add(py);
    return true;
}

void ApplyEdgeValues(TextProfile& p) {
    if (p.count < 2) return;
    p.y[p.count - 1] = p.y[p.count - 2];
    p.y[0] = p.y[1];
}

void ApplyDescending(TextProfile& p) {
    if (!(p.lastX < p.firstX)) return;
    std::swap(p.firstX, p.lastX);
    std::reverse(p.y.begin(), p.y.begin() + p.count);
    // Each x stays with its intensity.
    if (static_cast<std::int32_t>(p.x.size()) >= p.count) std::reverse(p.x.begin(), p.x.begin() + p.count);
    if (static_cast<std::int32_t>(p.xUnit.size()) >= p.count)
        std::reverse(p.xUnit.begin(), p.xUnit.begin() + p.count);
}

void ApplyRangeScaling(TextProfile& p, RangeRule rule) {
    // The whole part of the range, without sign; taken in double so no range overflows it.
    const double range = std::trunc(std::fabs(static_cast<double>(p.lastX) - static_cast<double>(p.firstX)));
    float divisor = 1;
    switch (rule) {
    case RangeRule::Csv:
        if (p.lastX > 1000) divisor = 100;
        break;
    case RangeRule::Txt:
        if (range > 300) divisor = 100;
        else if (range > 100) divisor = 10;
        break;
    case RangeRule::Dsc:
        if (range > 100) divisor = 10;
        break;
    case RangeRule::Mdi:
        if (range > 180) divisor = 100;
        break;
    }
    if (divisor == 1) {
        p.scale = 1;
        return;
    }
    p.firstX /= divisor;
    p.lastX /= divisor;
    p.scale = divisor == 100 ? 0.01f : 0.1f;
}

namespace {

constexpr double kGridPerPoint = 20;

// The coarsest power of ten (1 down to 10^-7) every x is a multiple of, as far as single
// precision tells: the unit of the last decimal the values were written with; 0 when finer.
double WrittenUnit(const std::vector<float>& x, std::int32_t n) {
    for (int decimals = 0; decimals <= 7; ++decimals) {
        const double unit = std::pow(10.0, -decimals);
        bool all = true;
        for (std::int32_t i = 0; i < n && all; ++i) {
            const double v = x[static_cast<std::size_t>(i)];
            const double ulp = std::nextafter(std::fabs(x[static_cast<std::size_t>(i)]), HUGE_VALF) -
                               std::fabs(x[static_cast<std::size_t>(i)]);
            all = std::fabs(v - std::round(v / unit) * unit) <= ulp;
        }
        if (all) return unit;
    }
    return 0;
}

// The data's own step, from the steps between the points in x order: the middle of the steps
// of their finest stretch (all of an even scan with a gap in it), so that neither a gap nor a part
// measured at a coarser step makes the grid coarser than the data.
double OwnStep(std::vector<double> steps) {
    auto middle = [](std::vector<double>::iterator from, std::vector<double>::iterator to) {
        const auto at = from + (to - from) / 2;
        std::nth_element(from, at, to);
        return *at;
    };
    constexpr std::size_t kStretch = 10;
    double finest = HUGE_VAL;
    std::vector<double> window;
    for (std::size_t i = 0; i + kStretch <= steps.size(); ++i) {
        window.assign(steps.begin() + static_cast<std::ptrdiff_t>(i),
                      steps.begin() + static_cast<std::ptrdiff_t>(i + kStretch));
        finest = std::min(finest, middle(window.begin(), window.end()));
    }
    if (steps.size() < kStretch) {
        window = steps;
        finest = middle(window.begin(), window.end());
    }
    // The steps as fine as the finest stretch's, within the spread of x written coarsely (steps
    // written 1 and 2 for 1.2 to 1.8).
    std::erase_if(steps, [&](double step) { return step > 1.5 * finest; });
    return middle(steps.begin(), steps.end());
}

// Steps beside a step that the data's local step is taken from, on each side.
constexpr std::size_t kLocalSteps = 5;
// A grid point is measured data when a measured point lies within about one of the data's local
// steps of it: this many. A stretch between two measured points that leaves a point of the grid
// farther than that from both is a gap; one or two points missing (1.5 steps) leave none.
constexpr double kMeasuredWithin = 1.75;

// The middle of the steps first .. last (0 when there are none).
double MiddleStep(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last) {
    std::array<double, kLocalSteps> some{};
    const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(last - first, kLocalSteps));
    if (n == 0) return 0;
    std::copy_n(first, n, some.begin());
    const auto at = some.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(some.begin(), at, some.begin() + static_cast<std::ptrdiff_t>(n));
    return *at;
}

// The gaps between points in x order, as [from, to] pairs of the measured points around them: a
// step longer than 2 x kMeasuredWithin of the data's local step there, the larger of the middle
// steps just before and just after it, so that a part measured at a coarser step is no gap.
std::vector<float> Gaps(const std::vector<std::pair<double, float>>& points) {
    std::vector<double> at, steps;
    for (const auto& point : points)
        if (at.empty() || point.first > at.back()) at.push_back(point.first);
    for (std::size_t i = 1; i < at.size(); ++i) steps.push_back(at[i] - at[i - 1]);
    std::vector<float> gaps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto here = steps.cbegin() + static_cast<std::ptrdiff_t>(i);
        const auto before = here - static_cast<std::ptrdiff_t>(std::min(i, kLocalSteps));
        const auto after = here + 1 + static_cast<std::ptrdiff_t>(std::min(steps.size() - i - 1, kLocalSteps));
        const double local = std::max(MiddleStep(before, here), MiddleStep(here + 1, after));
        if (local > 0 && steps[i] > 2 * kMeasuredWithin * local) {
            gaps.push_back(static_cast<float>(at[i]));
            gaps.push_back(static_cast<float>(at[i + 1]));
        }
    }
    return gaps;
}

}  // namespace

bool StepsUneven(const std::vector<float>& x, std::int32_t n, const std::vector<double>& units) {
    if (n < 3 || static_cast<std::int32_t>(x.size()) < n) return false;
    const auto at = [&x](std::int32_t i) { return static_cast<double>(x[static_cast<std::size_t>(i)]); };
    float largest = 0;
    for (std::int32_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(x[static_cast<std::size_t>(i)]));
    const double ulp = std::nextafter(largest, HUGE_VALF) - largest;
    const bool known = static_cast<std::int32_t>(units.size()) >= n &&
                       std::all_of(units.begin(), units.begin() + n, [](double u) { return u > 0; });
    const double fileUnit = known ? 0 : WrittenUnit(x, n);
    // An x whose last zeros were not written (5.1 between 5.08 and 5.12, or a first x 5 before
    // 5.02) is as precise as those around it.
    const auto unit = [&](std::int32_t i) {
        if (!known) return fileUnit;
        const double u = units[static_cast<std::size_t>(i)];
        const double before = i > 0 ? units[static_cast<std::size_t>(i - 1)] : HUGE_VAL;
        const double after = i + 1 < n ? units[static_cast<std::size_t>(i + 1)] : HUGE_VAL;
        if (i == 0 || i + 1 == n) return std::min(u, std::min(before, after));
        return before < u && after < u ? std::max(before, after) : u;
    };
    const double first = at(0), last = at(n - 1);
    const double firstHalf = unit(0) / 2, lastHalf = unit(n - 1) / 2;
    for (std::int32_t i = 1; i + 1 < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        // The written x is up to half its unit from the point's place, and the ends that the
        // even places are spread between are so from theirs; single precision adds its own.
        const double allowed = unit(i) / 2 + (1 - t) * firstHalf + t * lastHalf + 4 * ulp;
        if (std::fabs(at(i) - (first + t * (last - first))) > allowed) return true;
    }
    return false;
}

int ResampleUnevenSpacing(TextProfile& p) {
    const std::int32_t n = p.count;
    if (!StepsUneven(p.x, n, p.xUnit)) return 0;
    const double s = p.scale;
    // Each intensity with its own x, from the smallest x up, and the steps between them.
    std::vector<std::pair<double, float>> points;
    std::vector<double> steps;
    try {
        points.reserve(static_cast<std::size_t>(n));
        steps.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // Each x as written, where its last digit is known: the steps are then those of the file,
    // not those of single precision.
    const bool units = static_cast<std::int32_t>(p.xUnit.size()) >= n;
    for (std::int32_t i = 0; i < n; ++i) {
        double x = p.x[static_cast<std::size_t>(i)];
        const double unit = units ? p.xUnit[static_cast<std::size_t>(i)] : 0;
        if (unit > 0) x = std::round(x / unit) * unit;
        points.emplace_back(s * x, p.y[static_cast<std::size_t>(i)]);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].first > points[i - 1].first) steps.push_back(points[i].first - points[i - 1].first);
    if (steps.empty()) return 3;
    std::vector<float> gaps;
    try {
        gaps = Gaps(points);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    const double own = OwnStep(std::move(steps));
    const double g0 = points.front().first, span = points.back().first - g0;
    // Whole steps over the range: the data's step, to the rounding of single precision; but no
    // more than kGridPerPoint grid points for each point, so that a scale whose steps grow a
    // thousandfold (a logarithmic one) is not spread over millions of points.
    const double wanted = std::round(span / own);
    if (std::isnan(wanted) || wanted < 1) return 3;
    const double most = std::min(static_cast<double>(kMaxTextPoints - 1), kGridPerPoint * static_cast<double>(n));
    const auto k = static_cast<std::int32_t>(std::min(wanted, most));
    const double step = span / k;

    std::vector<float> out;
    try {
        out.resize(static_cast<std::size_t>(k) + 1);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // Linear between the two points around each grid x; the end points beyond them.
    std::size_t i = 0;
    for (std::int32_t j = 0; j <= k; ++j) {
        const double g = g0 + j * step;
        while (i + 1 < points.size() && !(g < points[i + 1].first)) ++i;
        if (i + 1 >= points.size() || g <= points[i].first) {
            out[static_cast<std::size_t>(j)] = points[i].second;
            continue;
        }
        const auto& [xa, ya] = points[i];
        const auto& [xb, yb] = points[i + 1];
        out[static_cast<std::size_t>(j)] = static_cast<float>(ya + (yb - ya) * (g - xa) / (xb - xa));
    }
    p.count = k + 1;
    p.firstX = static_cast<float>(g0);
    p.lastX = static_cast<float>(g0 + k * step);
    p.y = std::move(out);
    p.unmeasured = std::move(gaps);
    return 0;
}

int WriteTextProfile(PatternRecord& record, const TextProfile& p, const IntensityStats& stats, const char* path) {
    if (p.count < 4) return 2;
    ItemWriter root(record);
    if (root.FloatArray("Profile", p.y.data(), p.count) != 0) return 1;
    root.Float("Start Angle", p.firstX);
    root.Float("End Angle", p.lastX);
    root.Float("Scale Factor", p.scale);
    root.Float("maxIntensity", stats.max);
    root.Float("minIntensity", stats.min);
    root.Float("avgIntensity", static_cast<float>(stats.sum / p.count));
    if (!p.unmeasured.empty() &&
        root.FloatArray(kUnmeasuredItem, p.unmeasured.data(), static_cast<std::int32_t>(p.unmeasured.size())) != 0)
        return 1;
    WriteFileName(record, path);
    return 0;
}

int FinishTextPoints(PatternRecord& record, TextPoints& points, float firstX, float lastX, RangeRule rule,
                     const char* path, bool eachPointAtItsX) {
    if (points.Count() < 3) return -1;
    TextProfile profile;
    profile.count = points.Count();
    profile.x = std::move(points.x);
    profile.y = std::move(points.y);
    profile.xUnit = std::move(points.xUnit);
    profile.firstX = firstX;
    profile.lastX = lastX;
    ApplyEdgeValues(profile);
    ApplyDescending(profile);
    ApplyRangeScaling(profile, rule);
    if (rule == RangeRule::Txt || rule == RangeRule::Dsc || (rule == RangeRule::Csv && eachPointAtItsX))
        if (int code = ResampleUnevenSpacing(profile)) return code;
    return WriteTextProfile(record, profile, points.stats, path);
}

std::string_view NameOrUnknown(std::string_view name) { return name.size() > 1 ? name : "(Unknown)"; }

}  // namespace trov::pattern::io
