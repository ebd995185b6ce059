// Redrawing a graph of 8 series of 100,000 points each in a plot area 800 pixels wide, with
// FastDraw on and off, over the full view and zoomed to a tenth of it. The series are noisy,
// shifted mixtures of the real diffraction patterns (synthetic peaks when those are absent).
// Times are milliseconds per Draw.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "app/core/pattern.h"
#include "bench/real_profiles.h"
#include "graph/graph.h"

namespace fs = std::filesystem;
using trov::Variant;
using trov::graph::Graph;

namespace {

// Times Graph::Draw on one shared graph of eight series, in the four combinations of FastDraw on
// or off and full view or zoomed. The first benchmark to run builds and shows the graph through
// BenchGraph, and later ones reuse it. Redraw therefore sets the drawing mode and the bounds anew
// each time, before its timed loop. The graph is a widget, so main creates the QApplication before
// running the benchmarks.
constexpr int kSeries = 8;
constexpr int kPoints = 100000;
constexpr int kPlotWidth = 800;
constexpr float kStart = 5, kEnd = 90;

using trov::bench::Profile;

std::vector<Profile> RealProfiles() {
    return trov::bench::RealProfiles({"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw", "empyrean.xrdml"},
                                     "bench_graph");
}

std::vector<float> Mixture(const std::vector<Profile>& real, int k, std::mt19937& gen) {
    std::vector<float> y(kPoints);
    std::normal_distribution<double> noise(0, 1);
    // Dividing by kPoints - 1 puts the last sample on kEnd: 85 / 99999 is about 0.00085 per point.
    const double step = (kEnd - kStart) / (kPoints - 1);
    if (real.empty()) {
        for (int i = 0; i < kPoints; ++i) {
            const double x = kStart + step * i;
            double v = 200 * std::exp(-x / 30);
            // Peak p is centred at 8 + 6.5p + 0.3k, so the centres run from 8 to 79.5 for series 0
            // and reach 81.6 for series 7, still inside the range.
            for (int p = 0; p < 12; ++p) v += 1000.0 / (p + 1) * std::exp(-0.5 * std::pow((x - 8 - 6.5 * p - 0.3 * k) / 0.08, 2));
            y[static_cast<std::size_t>(i)] = static_cast<float>(v + std::sqrt(v + 1) * noise(gen));
        }
        return y;
    }
    const Profile& a = real[static_cast<std::size_t>(k) % real.size()];
    const Profile& b = real[static_cast<std::size_t>(k + 1) % real.size()];
    // With five profiles, k = 5 gets the same pair and weight as k = 0; only the shift (about
    // -0.48 against 0) and the noise tell them apart.
    const double wa = 0.3 + 0.1 * (k % 5), shift = 0.5 * std::sin(k);
    for (int i = 0; i < kPoints; ++i) {
        const double x = kStart + step * i;
        const double v = wa * a.At(x - shift) + (1 - wa) * b.At(x + shift);
        // The max keeps the square root defined should the mixture go below zero, and the + 1
        // leaves some noise where it is zero.
        y[static_cast<std::size_t>(i)] = static_cast<float>(v + std::sqrt(std::max(v, 0.0) + 1) * noise(gen));
    }
    return y;
}

Graph& BenchGraph() {
    // Held by a pointer and not deleted, since a static Graph object would be destroyed after
    // main's QApplication, which a widget must not outlive.
    static Graph* graph = [] {
        auto* g = new Graph;
        g->Title("");
        g->show();
        // The plot area is the graph less its margins: make it exactly 800 pixels wide.
        const int margin = g->findChild<QWidget*>("View")->x();
        g->resize(kPlotWidth + 2 * margin, 600);
        const std::vector<Profile> real = RealProfiles();
        std::mt19937 gen(7);
        for (int k = 0; k < kSeries; ++k) {
            const std::int16_t s = g->NewSeries();
            const std::vector<float> y = Mixture(real, k, gen);
            g->SetData(s, Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, y.data(), kPoints)), kStart, kEnd);
            g->SeriesColor(s, 0x203040 * (k + 1));
        }
        return g;
    }();
    return *graph;
}

void Redraw(benchmark::State& state, bool fastDraw, bool zoomed) {
    Graph& g = BenchGraph();
    if (g.findChild<QWidget*>("View")->width() != kPlotWidth) {
        state.SkipWithError("plot area is not 800 pixels wide");
        return;
    }
    g.FastDraw(fastDraw);
    g.ShowFullView();
    // Shows 40 to 48.5, a tenth of the 85 wide range. ShowFullView has to come first, so that
    // GetTop and GetBottom give the full view's heights and not those of an earlier zoom.
    if (zoomed) g.SetBounds(40, g.GetTop(), 40 + (kEnd - kStart) / 10, g.GetBottom());
    for (auto _ : state) g.Draw();
    state.counters["points"] = static_cast<double>(kSeries) * kPoints;
}

void BM_Draw_FastDraw(benchmark::State& state) { Redraw(state, true, false); }
void BM_Draw_FullDraw(benchmark::State& state) { Redraw(state, false, false); }
void BM_Draw_FastDraw_ZoomedToATenth(benchmark::State& state) { Redraw(state, true, true); }
void BM_Draw_FullDraw_ZoomedToATenth(benchmark::State& state) { Redraw(state, false, true); }

BENCHMARK(BM_Draw_FastDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_FullDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_FastDraw_ZoomedToATenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw_FullDraw_ZoomedToATenth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
