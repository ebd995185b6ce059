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
    // "x count" lines, x with the decimals given, every `every`-th line from line `from` (0 the first).
    std::string Text(int decimals, std::size_t every = 1, std::size_t from = 0) const {
        std::string text;
        char line[64];
        for (std::size_t i = from; i < counts.size(); i += every) {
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
// (p_fine.xy), and where a coarse step is given one at that step (p_coarse.xy).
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

// The numbers of first lines the cut copies below lack: 1 to 40, 100 and 250.
inline std::vector<int> CutLengths() {
    std::vector<int> k;
    for (int i = 1; i <= 40; ++i) k.push_back(i);
    k.push_back(100);
    k.push_back(250);
    return k;
}

// One scan of each of samples a and b from 5 to 60 degrees at 0.02 (a.xy, b.xy) and copies holding
// the same counts without their first k lines (a_cut001.xy ... a_cut040.xy, a_cut100.xy,
// a_cut250.xy), as a user cuts a file's head or a spreadsheet saves it from a later row.
inline std::map<std::string, std::string> CutCopies(std::uint32_t seed = 134) {
    std::mt19937 random(seed);
    std::map<std::string, std::string> files;
    for (const std::string s : {"a", "b"}) {
        const Substance peaks = Planted(random, 8, 58, 0.10);
        const Scan scan = Counted(5, 0.02, 2751, [&](double x) { return Mean(peaks, 60, x); }, random);
        files[s + ".xy"] = scan.Text(2);
        for (const int k : CutLengths()) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_cut%03d.xy", s.c_str(), k);
            files[name] = scan.Text(2, 1, static_cast<std::size_t>(k));
        }
    }
    return files;
}

// A lab's set: samples A to E (twelve peaks each), six scans of each at 0.02 degrees, starting at
// 3, 5, 5.02, 5.06, 10 and 5 degrees and ending at 60 to 80 (A1.xy ... E6.xy); with oneStart every
// scan starts at 5.
inline std::map<std::string, std::string> LabSet(bool oneStart, std::uint32_t seed = 31) {
    std::mt19937 random(seed);
    const double starts[] = {3, 5, 5.02, 5.06, 10, 5}, ends[] = {60, 70, 80, 65, 75, 62};
    std::map<std::string, std::string> files;
    for (const std::string s : {"A", "B", "C", "D", "E"}) {
        const Substance peaks = Planted(random, 11, 58, 0.10);
        for (int k = 0; k < 6; ++k) {
            const double first = oneStart ? 5 : starts[k];
            const int n = static_cast<int>(std::lround((ends[k] - first) / 0.02)) + 1;
            files[s + std::to_string(k + 1) + ".xy"] =
                Counted(first, 0.02, n, [&](double x) { return Mean(peaks, 60, x); }, random).Text(2);
        }
    }
    return files;
}

// Two similar samples A and B (nine of twelve peaks shared), each scanned from 3, 5, 7 and 10
// degrees to 60 at 0.02 (A3.xy, A5.xy, ..., B10.xy).
inline std::map<std::string, std::string> SimilarPairFromFourStarts(std::uint32_t seed = 44) {
    std::mt19937 random(seed);
    const Substance a = Planted(random, 11, 58, 0.10);
    Substance b = a;
    const Substance own = Planted(random, 11, 58, 0.10, 3);
    std::copy(own.begin(), own.end(), b.end() - 3);
    std::map<std::string, std::string> files;
    for (const auto& [name, peaks] : {std::pair{"A", a}, std::pair{"B", b}})
        for (const int first : {3, 5, 7, 10})
            files[std::string(name) + std::to_string(first) + ".xy"] =
                Counted(first, 0.02, (60 - first) * 50 + 1, [&](double x) { return Mean(peaks, 60, x); }, random).Text(2);
    return files;
}

// Raman spectra of substances p, q and r from 200 to 3200 cm-1 (ten bands of 2 cm-1 over a
// sloping background, counts as a spectrometer gives them) at the steps people measure: p_1.xy and
// p_1b.xy at 1 cm-1, p_0.5.xy, p_1.8.xy, p_2.xy, p_2.2.xy, p_2.4.xy, p_3.xy, p_4.xy, and every
// 2nd, 3rd and 4th line of p_1.xy (p_1every2.xy ...).
inline std::map<std::string, std::string> RamanSteps(std::uint32_t seed = 12) {
    std::mt19937 random(seed);
    std::map<std::string, std::string> files;
    for (const std::string s : {"p", "q", "r"}) {
        const Substance bands = Planted(random, 300, 3100, 2.0, 10);
        const auto mean = [&](double x) { return Mean(bands, 300 + 0.05 * x, x); };
        for (const auto& [tag, step] : std::vector<std::pair<std::string, double>>{
                 {"1", 1}, {"1b", 1}, {"0.5", 0.5}, {"1.8", 1.8}, {"2", 2}, {"2.2", 2.2}, {"2.4", 2.4}, {"3", 3}, {"4", 4}}) {
            const Scan spectrum = Counted(200, step, static_cast<int>(std::lround(3000 / step)) + 1, mean, random);
            files[s + "_" + tag + ".xy"] = spectrum.Text(1);
            if (tag == "1")
                for (const int every : {2, 3, 4})
                    files[s + "_1every" + std::to_string(every) + ".xy"] = spectrum.Text(1, static_cast<std::size_t>(every));
        }
    }
    return files;
}

// FTIR exports of substances u, v and w from 4000 down to 400 cm-1 at the spacings of 2, 4 and 8
// cm-1 resolution (u_0.964.csv, u_1.928.csv, u_3.857.csv): absorbance with bands of 3.5 cm-1 and
// noise of 0.005.
inline std::map<std::string, std::string> FtirSpacings(std::uint32_t seed = 13) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 0.005);
    std::map<std::string, std::string> files;
    for (const std::string s : {"u", "v", "w"}) {
        const Substance bands = Planted(random, 500, 3900, 3.5, 10);
        for (const char* spacing : {"0.964", "1.928", "3.857"}) {
            const double step = std::stod(spacing);
            std::string text;
            char line[64];
            for (int i = 0; 4000 - i * step >= 400; ++i) {
                const double x = 4000 - i * step;
                std::snprintf(line, sizeof line, "%.4f,%.5f\n", x, 0.02 + Mean(bands, 0, x) / 1500 * 0.8 + noise(random));
                text += line;
            }
            files[s + "_" + spacing + ".csv"] = text;
        }
    }
    return files;
}

// Powder scans of samples a, b and c from 5 to 125 degrees at 0.02, 0.1, 0.2, 0.25 and 0.5
// (a_0.02.xy ... c_0.50.xy).
inline std::map<std::string, std::string> PowderSteps(std::uint32_t seed = 14) {
    std::mt19937 random(seed);
    std::map<std::string, std::string> files;
    for (const std::string s : {"a", "b", "c"}) {
        const Substance peaks = Planted(random, 8, 122, 0.15);
        for (const char* tag : {"0.02", "0.10", "0.20", "0.25", "0.50"}) {
            const double step = std::stod(tag);
            files[s + "_" + tag + ".xy"] =
                Counted(5, step, static_cast<int>(std::lround(120 / step)) + 1, [&](double x) { return Mean(peaks, 60, x); }, random)
                    .Text(2);
        }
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
