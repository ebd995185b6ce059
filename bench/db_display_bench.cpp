// The database results window on a generated run of 4000 objects (a 4000 x 4000 correlation
// matrix, labels, a dendrogram) with a Variables set of 12: opening the window (hand-over,
// grid, labelled files, the first view) and one switch to the Variables set and back (the
// bookkeeping of both sets, the 4000-object grid read again). Offscreen; milliseconds per
// operation; the target is about 2 s each.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/core/settings.h"
#include "app/results/db_display2.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/scripted_prompter.h"

#include <QTabBar>

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

void WriteSet(const fs::path& folder, int n, const char* prefix) {
    fs::create_directories(folder);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    {
        std::FILE* f = std::fopen((folder / "correlations.txt").c_str(), "w");
        char cell[16];
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                std::snprintf(cell, sizeof cell, " %6.3f", r == c ? 1.0 : static_cast<double>(value(random)));
                std::fputs(cell, f);
            }
            std::fputs(" \n", f);
        }
        std::fclose(f);
    }
    std::ofstream labels(folder / "labels.dat");
    for (int k = 1; k <= n; ++k) labels << prefix << k << "                  \n";
    std::ofstream tree(folder / "dendrogram.dat");
    tree << "   0.50000   1.00000   0.00000    0\n" << n << "\n";
    for (int k = 1; k <= n; ++k) tree << "    " << k << "\n";
    for (int k = 2; k <= n; ++k) tree << "    1    " << k << "  " << (0.9 * k / n) << "\n";
    std::ofstream log(folder / "TROVlog.txt");
    log << "Cluster analysis\n";
}

fs::path Run() {
    static const fs::path run = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_db_XXXXXX").string();
        const fs::path root(::mkdtemp(t.data()));
        WriteSet(root / "run", 4000, "OBJ");
        WriteSet(root / "run" / "Variables", 12, "V");
        return root / "run";
    }();
    return run;
}

void Prepare() {
    MDIMainValues().ZT_DataSource = "MATRIX";
    SetPrompter(std::make_shared<ScriptedPrompter>());
    MDIMain::Instance();
    // The numerical results page: the timing is the window's, not a view's drawing.
    Prefs().ZTmaxFilesForLabels = 15;
}

dbDisplay2& Open() {
    std::string folder = Run().string(), frames, runType = "AUTO";
    float cut = 0.5f;
    bool shift = false;
    std::int16_t count = 0;
    dbDisplay2& w = ShowDbDisplayRun(folder, frames, cut, runType, shift, count);
    QApplication::processEvents();
    return w;
}

void BM_OpenWindow(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        dbDisplay2& w = Open();
        benchmark::DoNotOptimize(w.mNumObjects);
        state.PauseTiming();
        UnloadForm(&w);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SwitchAndBack(benchmark::State& state) {
    Prepare();
    dbDisplay2& w = Open();
    for (auto _ : state) {
        w.TabStrip2->setCurrentIndex(1);
        w.TabStrip2->setCurrentIndex(0);
        benchmark::DoNotOptimize(w.mNumObjects);
    }
    UnloadForm(&w);
}
BENCHMARK(BM_SwitchAndBack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string home = (fs::temp_directory_path() / "trov_bench_home_XXXXXX").string();
    setenv("TROV_HOME", ::mkdtemp(home.data()), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
