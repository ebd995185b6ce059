// The results grid of 4000 patterns: the ~130 MB comparison matrix read once into one float
// array, the model set on a table view and the view scrolled to the last cell, offscreen.
// Milliseconds per load; the target is under 2 s.

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/results/results_grid_model.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPatterns = 4000;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_grid_XXXXXX").string();
        const fs::path f = ::mkdtemp(t.data());
        std::FILE* out = std::fopen((f / "correlations.txt").c_str(), "w");
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int r = 0; r < kPatterns; ++r) {
            for (int c = 0; c < kPatterns; ++c) std::fprintf(out, "%.6f ", r == c ? 1.0f : u(rng));
            std::fputs("\r\n", out);
        }
        std::fclose(out);
        return f;
    }();
    return folder;
}

void BM_LoadGridAndScroll(benchmark::State& state) {
    const fs::path folder = Folder();
    for (auto _ : state) {
        QTableView view;
        view.resize(800, 600);
        trov::app::ResultsGridModel model;
        model.Load(folder);
        view.setModel(&model);
        view.show();
        view.scrollTo(model.index(kPatterns - 1, kPatterns - 1));
        QApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LoadGridAndScroll)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
