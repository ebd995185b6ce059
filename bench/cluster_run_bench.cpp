// A whole clusterF call on a "correlations.txt" of 500 and of 2000 patterns: the input check,
// both principal-component analyses, metric scaling with the alignment, the cluster-count
// estimate, the dendrograms and the later modules, as the host runs them. The matrix holds
// the correlations of synthetic profiles drawn around eight phases, so that the modules see
// clusters as in a real run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cluster/engine/cluster.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace {

struct QuietSink : trov::DialogsSink {
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view) override {}
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override {}
    void Message(std::string_view, std::string_view) override {}
};

// Profiles of n patterns: each mostly one of eight phases with a little of the next one,
// its own noise, and 1200 points, so that the matrix has full rank as measured ones do.
void WriteCorrelations(const fs::path& file, int n) {
    constexpr int kPoints = 1200, kPhases = 8;
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<double>> phase(kPhases, std::vector<double>(kPoints, 0.0));
    for (auto& p : phase)
        for (int peak = 0; peak < 25; ++peak) {
            const double centre = u(gen) * kPoints, height = 0.2 + u(gen);
            for (int k = 0; k < kPoints; ++k) p[k] += height * std::exp(-0.5 * std::pow((k - centre) / 3.0, 2));
        }
    std::vector<std::vector<double>> x(n, std::vector<double>(kPoints));
    for (int i = 0; i < n; ++i) {
        const auto& main = phase[static_cast<std::size_t>(i % kPhases)];
        const auto& other = phase[static_cast<std::size_t>((i + 1) % kPhases)];
        const double fraction = 0.2 * u(gen), level = 0.02 + 0.06 * u(gen);
        double mean = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            x[i][k] = main[k] + fraction * other[k] + level * noise(gen);
            mean += x[i][k];
        }
        mean /= kPoints;
        double norm = 0.0;
        for (double& v : x[i]) {
            v -= mean;
            norm += v * v;
        }
        for (double& v : x[i]) v /= std::sqrt(norm);
    }
    std::ofstream out(file, std::ios::binary);
    std::string line;
    for (int i = 0; i < n; ++i) {
        line.clear();
        for (int j = 0; j < n; ++j) {
            double r = 0.0;
            for (int k = 0; k < kPoints; ++k) r += x[i][k] * x[j][k];
            line += trov::FixedF(i == j ? 1.0 : r, 6, 3) + " ";
        }
        out << line << "\n";
    }
}

void BM_ClusterRun(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string templ = (fs::temp_directory_path() / "trovclus_run_XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = templ, previous = fs::current_path();
    const fs::path input = folder / "input.txt";
    WriteCorrelations(input, n);
    fs::current_path(folder);
    auto old = trov::SetDialogsSink(std::make_shared<QuietSink>());
    int clusters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(input, "correlations.txt", fs::copy_options::overwrite_existing);
        fs::remove("TROVlog.txt");
        auto engine = std::make_unique<trovclus::EngineState>();
        engine->StartWaitSeconds = 0.0;
        trovclus::ClusterArguments a;
        a.method = -1;
        a.fuzzyOwnLimit = 0.5f;
        a.fuzzyOtherLimit = 0.3f;
        state.ResumeTiming();
        trovclus::RunClusterF(*engine, a);
        clusters = a.clusters;
        if (clusters <= 0) state.SkipWithError("the run gave no number of clusters");
    }
    state.counters["clusters"] = clusters;
    trov::SetDialogsSink(old);
    fs::current_path(previous);
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ClusterRun)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
