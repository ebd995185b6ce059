#pragma once
// The real diffraction patterns as profiles that benchmarks mix, shift and resample into data of
// the size they need. Needs TROV_REAL_DATA_DIR; an absent folder gives no profiles, and the
// benchmark says so and makes synthetic peaks instead.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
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

// Writes `files` x-y text files of `points` points from 5° in steps of 0.03°, named
// "sample_NNNN" + extension: mixtures of two profiles at random shares and shifts with counting
// noise (two synthetic peaks without profiles). With `normalise` each profile counts relative
// to its own maximum.
inline void WriteMixtureFiles(const std::filesystem::path& folder, const std::vector<Profile>& real, int files,
                              int points, unsigned seed, const std::string& extension, bool normalise) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0.2, 0.8), shift(-0.3, 0.3);
    std::uniform_int_distribution<std::size_t> pick(0, real.empty() ? 0 : real.size() - 1);
    for (int n = 0; n < files; ++n) {
        const double a = share(random), dx1 = shift(random), dx2 = shift(random);
        const std::size_t p1 = pick(random), p2 = pick(random);
        char name[64];
        std::snprintf(name, sizeof name, "sample_%04d", n);
        std::ofstream out(folder / (name + extension), std::ios::binary);
        for (int i = 0; i < points; ++i) {
            const double x = 5.0 + 0.03 * i;
            double y = 0;
            if (real.empty()) {
                y = 50 + 1000 * std::exp(-std::pow((x - 20 - dx1) / 0.1, 2)) +
                    600 * std::exp(-std::pow((x - 45 - dx2) / 0.1, 2));
            } else {
                auto scaled = [&](std::size_t k, double dx) {
                    const Profile& p = real[k];
                    const double v = p.At(p.start + (x - 5.0 + dx) / 75.0 * (p.end - p.start));
                    return normalise ? v / *std::max_element(p.y.begin(), p.y.end()) : v;
                };
                y = 20 + a * scaled(p1, dx1) * 1000 + (1 - a) * scaled(p2, dx2) * 1000;
            }
            std::poisson_distribution<int> counts(std::max(1.0, y));
            out << x << ' ' << counts(random) << "\r\n";
        }
    }
}

}  // namespace trov::bench
