#include "pattern/io/text_profile.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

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

bool TextPoints::Add(float px, float py) {
    if (Count() >= kMaxTextPoints) return false;
    try {
        x.push_back(px);
        try {
            y.push_back(py);
        } catch (...) {
            x.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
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

}  // namespace

bool StepsUneven(const std::vector<float>& x, std::int32_t n) {
    if (n < 3 || static_cast<std::int32_t>(x.size()) < n) return false;
    double least = HUGE_VAL, most = -HUGE_VAL;
    float largest = 0;
    for (std::int32_t i = 1; i < n; ++i) {
        const double step = static_cast<double>(x[static_cast<std::size_t>(i)]) - x[static_cast<std::size_t>(i - 1)];
        least = std::min(least, step);
        most = std::max(most, step);
        largest = std::max(largest, std::fabs(x[static_cast<std::size_t>(i)]));
    }
    largest = std::max(largest, std::fabs(x[0]));
    // x rounded to its written decimals moves each step by up to one unit of the last decimal (a
    // step of 0.005 written as 20.00, 20.01, 20.01, 20.02 ...); single precision adds its own.
    const double ulp = std::nextafter(largest, HUGE_VALF) - largest;
    return most - least > WrittenUnit(x, n) + 4 * ulp;
}

int ResampleUnevenSpacing(TextProfile& p) {
    const std::int32_t n = p.count;
    if (!StepsUneven(p.x, n)) return 0;
    const double s = p.scale;
    // Each intensity with its own x, from the smallest x up.
    std::vector<std::pair<double, float>> points;
    try {
        points.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (std::int32_t i = 0; i < n; ++i)
        points.emplace_back(s * p.x[static_cast<std::size_t>(i)], p.y[static_cast<std::size_t>(i)]);
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const double g0 = points.front().first;
    const double step = (points.back().first - g0) / n;
    const double gridSize = (points.back().first + step - g0) / step - 1;
    if (std::isnan(gridSize) || gridSize < 0) return 3;
    if (gridSize >= static_cast<double>(kMaxTextPoints)) return 1;
    const auto k = static_cast<std::int32_t>(gridSize + 1e-9);  // n, unless rounding takes it below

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
