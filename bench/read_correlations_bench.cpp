// Reading a "correlations.txt" of 2000 x 2000 patterns as a pass does: the file opened on its
// handle, the lines counted, the matrix read and its copy kept.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "cluster/engine/datacheck.h"
#include "cluster/engine/engine_state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace {

// Times the reading of a square correlation matrix from text, with a sink that swallows dialog
// calls. MakeFolder writes the input once, and the benchmark makes that folder current because it
// opens the file by its bare name. Each iteration then opens, counts, reads and closes, and the
// sink and the current folder are put back at the end.
struct QuietSink : trov::DialogsSink {
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view) override {}
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override {}
    void Message(std::string_view, std::string_view) override {}
};

fs::path MakeFolder(int n) {
    std::string templ = (fs::temp_directory_path() / "trovclus_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) return {};
    fs::path folder = templ;
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::ofstream out(folder / "correlations.txt", std::ios::binary);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        line.clear();
        // Only the diagonal is fixed at 1. Cells (i, j) and (j, i) are drawn separately, so the
        // matrix is not symmetric.
        for (int j = 1; j <= n; ++j) line += trov::FixedF(i == j ? 1.0 : u(gen), 6, 3) + " ";
        out << line << "\n";
    }
    // The stream closes as the function returns, which flushes the last lines before the caller
    // opens the file.
    return folder;
}

void BM_ReadCorrelationMatrix(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path previous = fs::current_path();
    const fs::path folder = MakeFolder(n);
    fs::current_path(folder);
    auto old = trov::SetDialogsSink(std::make_shared<QuietSink>());
    auto engine = std::make_unique<trovclus::EngineState>();
    engine->StartWaitSeconds = 0.0;
    for (auto _ : state) {
        engine->Units.Open(trovclus::kCorrelationUnit, "correlations.txt", trovclus::OpenStatus::Old);
        int count = 0, status = 0;
        trovclus::GET_LEN(*engine, count, trovclus::kCorrelationUnit);
        // The count from GET_LEN goes in as the matrix size, so the two calls must keep this
        // order.
        trovclus::INPUT_CC_MX(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, count, "ZenTROV2", status);
        if (status != 0 || count != n) state.SkipWithError("the matrix was not read");
        // Frees the unit for the next iteration's Open.
        engine->Units.Close(trovclus::kCorrelationUnit, true);
        benchmark::DoNotOptimize(engine->CorrelationMatrix.data());
    }
    engine.reset();
    trov::SetDialogsSink(old);
    // Leaves the temporary folder before it is deleted, so the process does not stay in a removed
    // directory.
    fs::current_path(previous);
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ReadCorrelationMatrix)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
