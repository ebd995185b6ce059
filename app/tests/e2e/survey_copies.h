#pragma once
// A quick survey scan beside slow scans of the same samples, as a user measures them: samples a,
// b and c scanned from 5 to 125 degrees at 0.02 with counting noise (twelve peaks each, sigma
// 0.10, background 60), two scans each, and every fifth line of a1 and b1 as a1_every5th.xy and
// b1_every5th.xy (the same counts at 0.1). The readers store a 0.02 and a 0.1 degree scan of that
// range with different scale factors. Also Raman spectra of the same substances from two
// spectrometers (0.5 and 1 cm-1), and numpy's correlation of two files as the oracle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/tests/e2e/e2e.h"

namespace trov::e2e::survey {

struct Peak {
    double at, height, width;
};
using Substance = std::vector<Peak>;

inline double Mean(const Substance& peaks, double background, double x) {
    double y = background;
    for (const Peak& p : peaks) y += p.height * std::exp(-0.5 * std::pow((x - p.at) / p.width, 2));
    return y;
}

// Twelve peaks of width given between from and to, the tallest of each substance as tall as
// every other substance's (so that a mixture's shares are those of its counts).
inline Substance Planted(std::mt19937& random, double from, double to, double width, int count = 12) {
    std::uniform_real_distribution<double> place(from, to), height(300, 1400);
    Substance peaks;
    for (int k = 0; k < count; ++k) peaks.push_back({place(random), k == 0 ? 1500.0 : height(random), width});
    return peaks;
}

// A scan: the counts a detector gives at first, first + step, ... (n points).
struct Scan {
    double first = 0, step = 0;
    std::vector<long> counts;

    double X(std::size_t i) const { return first + static_cast<double>(i) * step; }
    // "x count" lines, x with the decimals given, every `every`-th line from the first.
    std::string Text(int decimals, std::size_t every = 1) const {
        std::string text;
        char line[64];
        for (std::size_t i = 0; i < counts.size(); i += every) {
            std::snprintf(line, sizeof line, "%.*f %ld\n", decimals, X(i), counts[i]);
            text += line;
        }
        return text;
    }
};

inline Scan Counted(double first, double step, int n, const std::function<double(double)>& mean, std::mt19937& random) {
    Scan scan{first, step, {}};
    for (int i = 0; i < n; ++i) scan.counts.push_back(std::poisson_distribution<long>(mean(scan.X(i)))(random));
    return scan;
}

// The powder survey: substances a, b and c, and the files named above.
struct PowderSurvey {
    std::map<std::string, Substance> substances;
    std::map<std::string, Scan> scans;           // a1, a2, b1, ...
    std::map<std::string, std::string> files;    // file name -> text
    static constexpr double kBackground = 60;

    explicit PowderSurvey(std::uint32_t seed = 126) {
        std::mt19937 random(seed);
        for (const char* s : {"a", "b", "c"}) substances[s] = Planted(random, 8, 122, 0.10);
        for (const auto& [name, peaks] : substances)
            for (int k = 1; k <= 2; ++k) {
                const std::string scan = name + std::to_string(k);
                scans[scan] = Counted(5, 0.02, 6001, [&](double x) { return Mean(peaks, kBackground, x); }, random);
                files[scan + ".xy"] = scans[scan].Text(2);
            }
        for (const char* s : {"a1", "b1"}) files[std::string(s) + "_every5th.xy"] = scans[s].Text(2, 5);
    }
    // Every fifth line of a scan of the mixture of a and b in the shares given (of their peaks'
    // counts), drawn once at 0.02.
    std::string MixtureEveryFifth(double a, double b, std::uint32_t seed = 7) const {
        std::mt19937 random(seed);
        const Scan mixture = Counted(5, 0.02, 6001, [&](double x) {
            return kBackground + a * (Mean(substances.at("a"), 0, x)) + b * (Mean(substances.at("b"), 0, x));
        }, random);
        return mixture.Text(2, 5);
    }
};

// Raman spectra of substances p, q and r from 200 to 3200 cm-1 on a sloping background: two
// spectra of each from a spectrometer of 1 cm-1 (p1.xy, p2.xy), one from one of 0.5 cm-1
// (p_fine.xy), and where a coarse step is given one at that step (p_coarse.xy; a run stores one of
// 3 cm-1 with another scale factor than the others).
inline std::map<std::string, std::string> RamanSurvey(double bandWidth, std::uint32_t seed, int coarseStep = 0) {
    std::mt19937 random(seed);
    std::map<std::string, std::string> files;
    for (const char* s : {"p", "q", "r"}) {
        const Substance bands = Planted(random, 300, 3100, bandWidth, 10);
        const auto mean = [&](double x) { return Mean(bands, 300 + 0.05 * x, x); };
        files[std::string(s) + "1.xy"] = Counted(200, 1, 3001, mean, random).Text(0);
        files[std::string(s) + "2.xy"] = Counted(200, 1, 3001, mean, random).Text(0);
        files[std::string(s) + "_fine.xy"] = Counted(200, 0.5, 6001, mean, random).Text(1);
        if (coarseStep > 0)
            files[std::string(s) + "_coarse.xy"] = Counted(200, coarseStep, 3000 / coarseStep + 1, mean, random).Text(0);
    }
    return files;
}

// numpy's Pearson correlation of file b read onto file a's x (np.interp) with file a, each a file
// of "x y" lines; none without /usr/bin/python3 and numpy.
inline std::optional<double> NumpyCorrelation(const fs::path& a, const fs::path& b, const fs::path& scratch) {
    if (!fs::exists("/usr/bin/python3")) return std::nullopt;
    const fs::path script = scratch / "numpy_correlation.py";
    WriteFile(script,
              "import sys\n"
              "import numpy as np\n"
              "a = np.loadtxt(sys.argv[1]); b = np.loadtxt(sys.argv[2])\n"
              "onto = np.interp(a[:, 0], b[:, 0], b[:, 1])\n"
              "inside = (a[:, 0] >= b[0, 0]) & (a[:, 0] <= b[-1, 0])\n"
              "print('%.6f' % np.corrcoef(a[inside, 1], onto[inside])[0, 1])\n");
    const std::optional<std::string> out = ScriptOutput("/usr/bin/python3", script, {a.string(), b.string()});
    if (!out || out->empty()) return std::nullopt;
    return std::stod(*out);
}

}  // namespace trov::e2e::survey
