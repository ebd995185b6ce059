// A fragment file of 4000 fragments (five atoms, three of them core, forty clusters of noisy,
// turned and shifted copies) read and superposed; and 100 profiles of 5000 points added one by
// one to the pattern window's curves, each widening the bounds so that all are re-normalised.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "views/core/fragment_file.h"
#include "views/core/pattern_curves.h"
#include "views/core/text_scanner.h"

namespace {

using namespace trov::views;

// Builds the file text in memory: five atom lines, of which the first three carry the flag 1, the
// bonds and END, then one REF block per fragment. The fixed seed gives the same text on each call.
std::string FragmentText(int fragments) {
    const double base[5][3] = {{0, 0, 0}, {1.5, 0, 0}, {0.2, 1.4, 0.1}, {2.1, 1.2, 0.4}, {-0.7, -0.9, 1.1}};
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::ostringstream s;
    s << "TITLE bench\n";
    for (int i = 0; i < 5; ++i) s << "AT" << i + 1 << " C :XY 0 0 " << (i < 3 ? 1 : 0) << "\n";
    s << "BO 1 2 1\nBO 2 3 1\nBO 3 4 2\nBO 4 5 1\nEND\n";
    for (int f = 0; f < fragments; ++f) {
        s << "REF" << f << " **FRAG**\n";
        if (f == 0) s << "CELL 40 40 40 90 90 90\n";
        // A CLUS line opens each hundred fragments, so 4000 fragments give clusters 1 (f = 0) to
        // 40 (f = 3900).
        if (f % 100 == 0) s << "CLUS " << f / 100 + 1 << " 1\n";
        const double a = angle(rng), c = std::cos(a), sn = std::sin(a);
        for (int i = 0; i < 5; ++i) {
            // Turns the base shape about z by the fragment's own angle and moves it to around 10,
            // well inside the cell of edge 40.
            const double x = c * base[i][0] - sn * base[i][1] + 10 + noise(rng);
            const double y = sn * base[i][0] + c * base[i][1] + 10 + noise(rng);
            const double z = base[i][2] + 10 + noise(rng);
            char line[96];
            // Coordinates are written as fractions of the cell edge: 10 becomes 0.250000.
            std::snprintf(line, sizeof line, "C%d %.6f %.6f %.6f 0\n", i + 1, x / 40, y / 40, z / 40);
            s << line;
        }
    }
    return s.str();
}

void BM_ReadAndFitFragments(benchmark::State& state) {
    const std::string text = FragmentText(4000);
    for (auto _ : state) {
        TextScanner in(text);
        in.ReadLine();
        FragmentFileData data;
        std::string error;
        if (ReadFragmentFile(in, true, data, error) != 0 || data.fragmentCount != 4000) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.atoms.data());
    }
}
BENCHMARK(BM_ReadAndFitFragments)->Unit(benchmark::kMillisecond);

void BM_AddPatterns(benchmark::State& state) {
    // The entries below point into these arrays, so the arrays are filled before the timing and
    // must outlive the curves.
    std::vector<std::vector<float>> profiles(100, std::vector<float>(5000));
    // Profile p swings by 50 around 100 * (1 + p): about 50 to 150 for the first and 9950 to 10050
    // for the last, so each new one raises the maximum.
    for (int p = 0; p < 100; ++p)
        for (int i = 0; i < 5000; ++i) profiles[p][i] = 100.0f * (1 + p) + 50.0f * std::sin(0.01f * i * (1 + p % 7));
    for (auto _ : state) {
        PatternCurves curves;
        for (int p = 0; p < 100; ++p) {
            PatternEntry e;
            e.pointCount = 5000;
            e.intensities = profiles[p].data();
            // The x range also grows at both ends, from 5.00 to 80.00 at p = 0 to 4.01 to 80.99 at
            // p = 99.
            e.xStart = 5.0f - 0.01f * p;
            e.xEnd = 80.0f + 0.01f * p;
            e.name = "Pattern bench.raw";
            curves.AddCurve(p + 1, e);
        }
        benchmark::DoNotOptimize(curves.xMin);
    }
}
BENCHMARK(BM_AddPatterns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
