// The steps of the results window's MRP rerun at an edition's size: 4000 samples compared with
// 30 most representative patterns (each sample rewritten once), then the mixture analysis under
// the window's rules on a results file of 4000 blocks of 30 phases (the fit itself is
// bench_quant's), each flagged sample rewritten once and pie.dat written.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/dataset_stages.h"
#include "bench/mixture_database.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

constexpr int kSamples = 4000;
// Mrps() takes every 133rd sample, so the last one it asks for is 1 + 133 * 29 = 3858. Raising
// this count or lowering kSamples must keep that number within kSamples.
constexpr int kMrps = 30;
constexpr int kPoints = 2000;
constexpr double kStart = 10.0;
constexpr double kStep = 0.03;

// Makes the folder on the first call and hands out the same path afterwards, so all the fixtures
// and logs of one process share it. mkdtemp writes the final name over the X's, which is why it
// gets a mutable string. main() removes the folder after the last benchmark.
fs::path BenchFolder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_mrp_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// Builds the sample database on the first call and then only returns its path. One generator with
// a fixed seed runs through all the records, so the noise differs from sample to sample but
// repeats from one run of the program to the next.
const std::string& Samples() {
    static const std::string path = [] {
        const fs::path p = BenchFolder() / "samples.par";
        const std::vector<trov::bench::Profile> real = trov::bench::MixtureSources("bench_mrp_rerun");
        std::mt19937 random(1);
        DataArchive db;
        db.NewFile(p.string());
        for (int n = 0; n < kSamples; ++n) {
            const std::vector<float> y = trov::bench::MixtureProfile(real, n, kPoints, kStart, kStep, random);
            Pattern pattern;
            pattern.profile(trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, y.data(), kPoints, 1)));
            pattern.StartAngle(static_cast<float>(kStart));
            // The last point lies kPoints - 1 steps after the first: 10 + 0.03 * 1999 = 69.97.
            pattern.EndAngle(static_cast<float>(kStart + kStep * (kPoints - 1)));
            const std::string file = "sample_" + std::to_string(n + 1) + ".raw";
            pattern.fileName("/data/" + file);
            pattern.item("possMixture", trov::Variant::I2(1));
            db.AddPattern(pattern, file);
        }
        // Mrps() and the benchmarks open this database again by its path, so the records are
        // flushed before the path is given out.
        db.Flush();
        return p.string();
    }();
    return path;
}

// The MRPs: every 133rd sample, as the rerun copies them.
const std::string& Mrps() {
    static const std::string path = [] {
        const fs::path p = BenchFolder() / "mrpDatabase.par";
        DataArchive samples;
        samples.OpenFile(Samples(), false);
        DataArchive db;
        db.NewFile(p.string());
        for (int k = 0; k < kMrps; ++k) {
            // Picks samples 1, 134, 267 and so on up to 3858. A record that can't be fetched is
            // skipped, which leaves the database with fewer than kMrps patterns.
            const auto pattern = samples.GetPattern(1 + 133 * k);
            if (pattern) db.AddPattern(*pattern, samples.itemName(1 + 133 * k));
        }
        db.Flush();
        return p.string();
    }();
    return path;
}

const fs::path& ResultsFixture() {
    static const fs::path file = [] {
        const fs::path f = BenchFolder() / "results_fixture.dat";
        std::FILE* out = std::fopen(f.c_str(), "w");
        std::mt19937 random(5);
        std::uniform_int_distribution<int> phase(1, kMrps);
        std::uniform_real_distribution<double> share(0.1, 1.0);
        for (int s = 1; s <= kSamples; ++s) {
            // One element more than there are phases, so the phase numbers 1 to 30 index it
            // directly and element 0 stays unused.
            std::vector<double> f(kMrps + 1, 0.0);
            // Even samples draw two phases and odd ones three. A phase drawn twice keeps only the
            // later share, so a block can have fewer non-zero phases than draws. The shares are
            // not scaled to add up to 1.
            for (int k = 0; k < 2 + s % 2; ++k) f[static_cast<std::size_t>(phase(random))] = share(random);
            std::fprintf(out, "%i\n", s);
            for (int j = 1; j <= kMrps; ++j)
                std::fprintf(out, "%i\t%f\t%f\n", j, f[static_cast<std::size_t>(j)], 0.05 * f[static_cast<std::size_t>(j)]);
        }
        std::fclose(out);
        return f;
    }();
    return file;
}

// Both logs go into the benchmark folder, so they disappear with it at the end. Each benchmark
// calls this first, as either may be run alone through a filter.
void Logs() {
    SetRunLogFile((BenchFolder() / "TROVlog.txt").string());
    SetErrorLogFile((BenchFolder() / "errorlog.txt").string());
}

void CompareWithMrps(benchmark::State& state) {
    Logs();
    // Both databases are made before the timed loop, so building them doesn't count in the result.
    const std::string& samples = Samples();
    const std::string& mrps = Mrps();
    const KnownPhaseScreening screening{ResultsWindowCutoff("PXRD", Prefs()), false, '.'};
    for (auto _ : state) benchmark::DoNotOptimize(MatchKnownPhases(samples, mrps, 0, screening));
    // An item is one sample compared with one MRP, 4000 * 30 = 120,000 per iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples * kMrps);
}
BENCHMARK(CompareWithMrps)->Unit(benchmark::kSecond)->Iterations(1);

void MixturesOfMrps(benchmark::State& state) {
    Logs();
    MixtureRunInput input;
    input.outputFolder = BenchFolder().string();
    input.sampleDatabase = Samples();
    input.referenceDatabase = Mrps();
    input.resultsWindow = true;
    const fs::path fixture = ResultsFixture();
    // Takes the place of the fit by copying the prepared results to the file the analysis asks for
    // and returning 0. Overwriting is allowed because the file may still be there from an earlier
    // iteration. The lambda holds a reference to the local fixture path, so input must not outlive
    // this function.
    input.fit = [&fixture](DataArchive&, DataArchive&, const std::string& file) {
        fs::copy_file(fixture, file, fs::copy_options::overwrite_existing);
        return 0;
    };
    Prefs().ZTdoQuant = 1;
    MixtureArrays arrays;
    for (auto _ : state) benchmark::DoNotOptimize(CheckForMixtures(input, Prefs(), arrays));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples);
}
BENCHMARK(MixturesOfMrps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Written out instead of BENCHMARK_MAIN() so that the folder can be removed once the benchmarks
// are done. The error code keeps a failed removal from throwing.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
