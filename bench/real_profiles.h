#pragma once
// The real diffraction patterns as profiles that benchmarks mix, shift and resample into data of
// the size they need. Needs TROV_REAL_DATA_DIR; an absent folder gives no profiles, and the
// benchmark says so and makes synthetic peaks instead.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "app/core/pattern.h"

namespace trov::bench {

// A pattern's intensity at x by linear interpolation, 0 outside its range.
struct Profile {
    std::vector<double> y;
    double start = 0, end = 0;
    double At(double x) const {
        if (y.size() < 2 || x < start || x > end) return 0;
        const double t = (x - start) / (end - start) * static_cast<double>(y.size() - 1);
        const auto i = std::min(static_cast<std::size_t>(t), y.size() - 2);
        return y[i] + (t - static_cast<double>(i)) * (y[i + 1] - y[i]);
    }
};

inline std::vector<Profile> RealProfiles(std::initializer_list<const char*> names, const char* benchmark) {
    namespace fs = std::filesystem;
    std::vector<Profile> out;
    const fs::path dir = TROV_REAL_DATA_DIR;
    for (const char* name : names) {
        trov::app::Pattern p;
        if (!fs::exists(dir / name) || p.LoadFromFile((dir / name).string(), "") != 0) continue;
        const trov::Variant v = p.profile();
        const trov::SafeArray* a = v.array();
        if (!a || a->elementType() != trov::VT_R4 || a->count() < 10) continue;
        Profile prof;
        for (std::int32_t i = a->lowerBound(); i <= a->upperBound(); ++i) prof.y.push_back(a->at<float>(i));
        prof.start = p.StartAngle();
        prof.end = p.EndAngle();
        out.push_back(prof);
    }
    if (out.empty())
        std::fprintf(stderr, "%s: no real patterns in %s; synthetic peaks instead\n", benchmark, dir.c_str());
    return out;
}

}  // namespace trov::bench
