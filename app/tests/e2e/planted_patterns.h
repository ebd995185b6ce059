#pragma once
// Text patterns with planted peaks, written as a new user would write them, and the groups the
// main job prints for them: shared by the cases that run the main job beside such patterns.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/tests/e2e/e2e.h"

namespace trov::e2e {

// Lines "x y" of n points from first at step, x with the decimals given and y a whole number;
// y is given the point's index and x.
inline std::string PlantedPoints(double first, double step, int n, int decimals,
                                 const std::function<double(int, double)>& y) {
    std::string text;
    char line[64];
    for (int i = 0; i < n; ++i) {
        const double x = first + i * step;
        std::snprintf(line, sizeof line, "%.*f %.0f\n", decimals, x, y(i, x));
        text += line;
    }
    return text;
}

// The same lines with counting noise: each y a Poisson draw of the mean given at its x, as a
// detector counts.
inline std::string CountedPoints(double first, double step, int n, int decimals,
                                 const std::function<double(double)>& mean, std::mt19937& random) {
    return PlantedPoints(first, step, n, decimals, [&](int, double x) {
        std::poisson_distribution<int> counts(mean(x));
        return static_cast<double>(counts(random));
    });
}

// Two peaks, at a and b, on a flat background of 100.
inline double TwoPeaks(double x, double a, double b) {
    return 100 + 5000 * std::exp(-0.5 * std::pow((x - a) / 0.1, 2)) + 3000 * std::exp(-0.5 * std::pow((x - b) / 0.1, 2));
}

// The groups the job printed, each sorted, in sorted order.
inline std::vector<std::vector<std::string>> SortedJobGroups(const std::string& out) {
    std::vector<std::vector<std::string>> groups = JobGroups(out);
    for (auto& group : groups) std::sort(group.begin(), group.end());
    std::sort(groups.begin(), groups.end());
    return groups;
}

}  // namespace trov::e2e
