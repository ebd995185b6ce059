// Reading 1000 RAW files: 1000 scans of 4000 points written once into a private folder, and the
// four real RAW files (when present) read 250 times each. Files per second are the benchmark's
// items per second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#ifdef TROV_BENCH_CORE
#include "app/core/pattern.h"
#endif

using namespace trov;

namespace {

constexpr int kFiles = 1000;
constexpr int kPoints = 4000;

// The files are made once for the whole run and removed at its end.
const std::vector<std::string>& SyntheticFiles() {
    static readertest::TempDir folder;
    static const std::vector<std::string> files = [] {
        std::vector<std::string> paths;
        for (int f = 0; f < kFiles; ++f) {
            const auto raw = readertest::MakeRaw101(kPoints, 5 + 0.001 * f, 0.02, [f](int i) { return 100 + (i * 7 + f) % 900; });
            paths.push_back(folder.Write("scan" + std::to_string(f) + ".raw", raw.bytes()));
        }
        return paths;
    }();
    return files;
}

std::vector<std::string> RealFiles() {
    std::vector<std::string> files;
    if (!readertest::HaveRealData()) return files;
    for (int k = 0; k < kFiles / 4; ++k)
        for (const char* name : {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"})
            files.push_back((readertest::RealDataDir() / name).string());
    return files;
}

void ReadWithLibrary(benchmark::State& state, const std::vector<std::string>& files) {
    if (files.empty()) {
        state.SkipWithError("no files");
        return;
    }
    PatternHandle h = Pattern_New();
    for (auto _ : state) {
        for (const std::string& f : files)
            if (Pattern_LoadRAW(h, f.c_str()) != 0) state.SkipWithError("a file was not read");
    }
    Pattern_Destroy(&h);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}

void BM_LoadRAW_Synthetic1000(benchmark::State& state) { ReadWithLibrary(state, SyntheticFiles()); }
void BM_LoadRAW_Real1000(benchmark::State& state) { ReadWithLibrary(state, RealFiles()); }

BENCHMARK(BM_LoadRAW_Synthetic1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRAW_Real1000)->Unit(benchmark::kMillisecond);

#ifdef TROV_BENCH_CORE
// The main program's path: LoadFromFile chooses the reader by extension and fills a Pattern.
void BM_LoadFromFile_Synthetic1000(benchmark::State& state) {
    const std::vector<std::string>& files = SyntheticFiles();
    app::Pattern p;
    for (auto _ : state) {
        for (const std::string& f : files)
            if (p.LoadFromFile(f, "") != 0) state.SkipWithError("a file was not read");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_LoadFromFile_Synthetic1000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
