#include "pattern/io/text_profile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pattern/profile_helpers.h"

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

int ResampleUnevenSpacing(TextProfile& p) {
    const std::int32_t n = p.count;
    if (n < 3 || static_cast<std::int32_t>(p.x.size()) < n) return 0;
    const float s = p.scale;
    const std::vector<float>& x = p.x;
    const float firstStep = x[2] - x[1];
    const float a = std::fabs((x[n - 1] - x[n - 2]) - firstStep) / s;
    const std::int32_t m = (n - 1) / 2;
    const float b = std::fabs((x[m] - x[m - 1]) - firstStep) / s;
    // The grid comes from the points kept, not from the last line read: a stray last x (a line
    // whose intensity was not read) must not shrink the step and blow the grid up.
    const float step = std::fabs(s * (x[n - 1] - x[0])) / static_cast<float>(n);
    if (!(std::fabs(a - b) > 0.02f)) return 0;

    const float g0 = s * x[0];
    const float gridSize = (s * x[n - 1] + step - g0) / step - 1;
    if (std::isnan(gridSize) || gridSize <= -1) return 3;  // whole part below 0
    if (gridSize > static_cast<float>(kMaxTextPoints)) return 1;
    const auto k = static_cast<std::int32_t>(gridSize);

    std::vector<float> scaled(x.begin(), x.begin() + n);
    for (std::int32_t i = 0; i <= std::min(k, n - 1); ++i) scaled[i] *= s;
    std::vector<float> out;
    try {
        out.assign(static_cast<std::size_t>(k) + 1, 0.0f);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // Grid values 1 .. k from the measured points 1 on; value 0 repeats value 1.
    if (k >= 1) {
        ResampleXYLinear(scaled.data() + 1, p.y.data() + 1, static_cast<std::size_t>(n - 1), out.data() + 1, k, g0,
                         step);
        out[0] = out[1];
    }
    p.count = k - 4;
    if (k - 4 >= 0 && k - 4 < n) {
        p.lastX = scaled[k - 4];
    } else {
        p.lastX = g0 + static_cast<float>(k - 4) * step;  // the grid's own x where no point is measured
    }
    p.y = std::move(out);
    p.x = std::move(scaled);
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
                     const char* path) {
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
    if (rule == RangeRule::Txt || rule == RangeRule::Dsc)
        if (int code = ResampleUnevenSpacing(profile)) return code;
    return WriteTextProfile(record, profile, points.stats, path);
}

std::string_view NameOrUnknown(std::string_view name) { return name.size() > 1 ? name : "(Unknown)"; }

}  // namespace trov::pattern::io
