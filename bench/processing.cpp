// Processing 1000 patterns of 4,500 points each: background subtraction, wavelet smoothing
// and peak search, as the pre-processing of a run does. Reports patterns per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "pattern/processing_exports.h"

namespace {

constexpr int kPatterns = 1000;
constexpr int kPoints = 4500;

// A diffraction-like pattern: a decaying amorphous hump, a dozen peaks and counting noise.
std::vector<float> MakePattern(std::mt19937& gen) {
    // Centres and widths are in points, not degrees. Centres keep 200 points from either end, more
    // than the 8 * 12 = 96 points the widest peak reaches.
    std::uniform_real_distribution<double> where(200, kPoints - 200), height(50, 2000), width(3, 12);
    std::vector<double> y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 5 + 0.02 * i;
        // The constant 100 keeps the value positive everywhere, which the Poisson distribution
        // below needs of its mean.
        y[i] = 100 + 400 * std::exp(-x / 10) + 150 * std::exp(-0.5 * std::pow((x - 25) / 6, 2));
    }
    for (int p = 0; p < 12; ++p) {
        const double c = where(gen), h = height(gen), w = width(gen);
        // Only points within 8 widths of the centre are computed. Beyond that the Gaussian is
        // below exp(-32) of its height and adds nothing noticeable.
        for (int i = std::max(0, static_cast<int>(c - 8 * w)); i < std::min(kPoints, static_cast<int>(c + 8 * w)); ++i)
            y[i] += h * std::exp(-0.5 * std::pow((i - c) / w, 2));
    }
    std::vector<float> out(kPoints);
    // Each point is drawn with the smooth curve as its mean, so the noise grows as the square root
    // of the intensity: about 10 on 100 counts, about 45 on 2000.
    for (int i = 0; i < kPoints; ++i) out[i] = static_cast<float>(std::poisson_distribution<int>(y[i])(gen));
    return out;
}

// Generated on the first call from a fixed seed and kept for the whole process, so all the
// benchmarks work on the same data.
const std::vector<std::vector<float>>& Patterns() {
    static const std::vector<std::vector<float>> patterns = [] {
        std::mt19937 gen(2024);
        std::vector<std::vector<float>> all;
        for (int k = 0; k < kPatterns; ++k) all.push_back(MakePattern(gen));
        return all;
    }();
    return patterns;
}

// Returns a new handle with only the raw profile and its range, 5 to 5 + 0.02 * 4499 = 94.98. The
// caller owns it and must pass it to Pattern_Destroy.
PatternHandle NewPattern(const std::vector<float>& y) {
    const PatternHandle h = Pattern_New();
    trov::Variant profile = trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, y.data(), kPoints));
    Pattern_SetItem(h, "Profile", &profile);
    trov::Variant start = trov::Variant::R4(5.0f), end = trov::Variant::R4(5.0f + 0.02f * (kPoints - 1));
    Pattern_SetItem(h, "Start Angle", &start);
    Pattern_SetItem(h, "End Angle", &end);
    return h;
}

// Bit flags that can be combined; kAll is 1 + 2 + 4.
enum Steps { kBackground = 1, kSmoothing = 2, kPeaks = 4, kAll = 7 };

// Runs the chosen steps in the order of a full run: background, smoothing, peaks. The background
// step stores its result as the processed profile before the other two start. When it is left out,
// nothing here sets that item, so the single-step benchmarks start from the raw pattern.
void Process(PatternHandle h, int steps) {
    if (steps & kBackground) {
        Background_Model(h, 3, 0.25f, 0.01f, 20, 4, 2, 10, 10, 5);
        trov::Variant subtracted;
        Pattern_GetItem(&subtracted, h, "Background Profile");
        Pattern_SetItem(h, "Processed Profile", &subtracted);
    }
    if (steps & kSmoothing) SureSmooth_Pattern(h, 1.0f);
    if (steps & kPeaks) PeakSearch_Pattern(h, 50.0f, 1);
}

void Run(benchmark::State& state, int steps) {
    const auto& patterns = Patterns();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int k = 0; k < count; ++k) {
            // The steps write into the pattern, so each pass needs a fresh one. Making and
            // destroying it is inside the timed loop and counts in the result. The modulo lets a
            // count above kPatterns reuse the data.
            PatternHandle h = NewPattern(patterns[k % kPatterns]);
            Process(h, steps);
            Pattern_Destroy(&h);
        }
    }
    // kIsRate divides the total number of patterns by the elapsed time, which is wall time because
    // the registrations below ask for UseRealTime.
    state.counters["patterns_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}

void BM_ProcessPatterns(benchmark::State& state) { Run(state, kAll); }
void BM_BackgroundModel(benchmark::State& state) { Run(state, kBackground); }
void BM_SureSmooth(benchmark::State& state) { Run(state, kSmoothing); }
void BM_PeakSearch(benchmark::State& state) { Run(state, kPeaks); }

}  // namespace

BENCHMARK(BM_ProcessPatterns)->Arg(kPatterns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The single steps use the first 200 patterns and let the library choose the number of iterations,
// while the full chain above goes once through all 1000.
BENCHMARK(BM_BackgroundModel)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SureSmooth)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakSearch)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    Patterns();  // made before any timing starts
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
