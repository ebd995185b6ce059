// Reading the matching offsets of a 4000-pattern run as the results windows do when a data set
// loads: the similarity rows skipped, 4000 x 4000 "a0,a1" fields into the two arrays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/results/core/matching_offsets.h"

namespace fs = std::filesystem;

namespace {

// The file as the pattern library writes it: "0.1234\t" values, two empty lines, "%2.2f,%2.2f\t" pairs.
fs::path MakeFile(int n) {
    std::string templ = (fs::temp_directory_path() / "offsets_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) return {};
    const fs::path file = fs::path(templ) / trov::app::kOffsetMatrixFile;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f), shift(-0.6f, 0.6f), term(-0.05f, 0.05f);
    std::string line;
    char cell[48];
    for (int i = 0; i < n; ++i) {
        line.clear();
        for (int j = 0; j < n; ++j) {
            std::snprintf(cell, sizeof cell, "%.4f\t", i == j ? 1.0f : value(gen));
            line += cell;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out.get());
    }
    std::fputs("\n\n", out.get());
    for (int i = 0; i < n; ++i) {
        line.clear();
        for (int j = 0; j < n; ++j) {
            std::snprintf(cell, sizeof cell, "%2.2f,%2.2f\t", i == j ? 0.0f : shift(gen), i == j ? 0.0f : term(gen));
            line += cell;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out.get());
    }
    return file;
}

void BM_ReadMatchingOffsets(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path file = MakeFile(n);
    if (file.empty()) {
        state.SkipWithError("no folder");
        return;
    }
    for (auto _ : state) {
        trov::app::MatchingOffsets offsets;
        if (trov::app::ReadMatchingOffsets(file, n, true, offsets) != trov::app::OffsetsRead::Read)
            state.SkipWithError("the offsets were not read");
        benchmark::DoNotOptimize(offsets.a0.data());
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    std::error_code ec;
    fs::remove_all(file.parent_path(), ec);
}
BENCHMARK(BM_ReadMatchingOffsets)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
