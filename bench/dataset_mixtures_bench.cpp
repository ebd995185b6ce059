// The known-phase and mixture stages of one data set at the size an edition takes: 4000
// samples against 200 known phases, all noisy shifted mixtures of the real patterns. The
// screening compares every sample with every known phase and rewrites each sample once; the
// mixture analysis reads a results file of 4000 blocks of 200 phases (the fit itself is
// bench_quant's), cleans up each sample, makes its weight fractions, rewrites it once and
// writes pie.dat.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
constexpr int kReferences = 200;
constexpr int kPoints = 2000;
constexpr double kStart = 10.0;
constexpr double kStep = 0.03;

fs::path BenchFolder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_mixtures_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// A database of noisy mixtures; known phases carry the items of the weight-fraction step,
// samples are marked as possible mixtures.
std::string MakeDatabase(const char* name, int records, int first, bool references) {
    const fs::path path = BenchFolder() / name;
    const std::vector<trov::bench::Profile> real = trov::bench::MixtureSources("bench_dataset_mixtures");
    std::mt19937 random(static_cast<unsigned>(first + 1));
    DataArchive db;
    db.NewFile(path.string());
    for (int n = 0; n < records; ++n) {
        const std::vector<float> y = trov::bench::MixtureProfile(real, first + n, kPoints, kStart, kStep, random);
        Pattern p;
        p.profile(trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, y.data(), kPoints, 1)));
        p.StartAngle(static_cast<float>(kStart));
        p.EndAngle(static_cast<float>(kStart + kStep * (kPoints - 1)));
        const std::string file = (references ? "phase_" : "sample_") + std::to_string(n) + ".raw";
        p.fileName(file);
        p.item("longfilename", trov::Variant::Str(trov::BStr("/data/" + file)));
        if (references) {
            const float mu = 20.0f + static_cast<float>(n % 40);
            p.item("cell_vol", trov::Variant::R4(300.0f));
            p.item("form_mass", trov::Variant::R4(120.0f));
            p.item("abscoeff", trov::Variant::R4(2.0f * mu));
            p.item("Density", trov::Variant::R4(2.0f));
            p.item("mustar", trov::Variant::R4(mu));
        } else {
            p.item("possMixture", trov::Variant::I2(1));
            p.item("nearestKnownPhase", trov::Variant::Str(trov::BStr("0")));
        }
        db.AddPattern(p, file);
    }
    db.Flush();
    return path.string();
}

const std::string& Samples() {
    static const std::string path = MakeDatabase("samples.par", kSamples, 0, false);
    return path;
}
const std::string& References() {
    static const std::string path = MakeDatabase("references.par", kReferences, 7919, true);
    return path;
}

// The fit's results: two or three phases per sample, every other one 0.
const fs::path& ResultsFixture() {
    static const fs::path file = [] {
        const fs::path f = BenchFolder() / "results_fixture.dat";
        std::FILE* out = std::fopen(f.c_str(), "w");
        std::mt19937 random(5);
        std::uniform_int_distribution<int> phase(1, kReferences);
        std::uniform_real_distribution<double> share(0.1, 1.0);
        for (int s = 1; s <= kSamples; ++s) {
            std::vector<double> f(kReferences + 1, 0.0);
            for (int k = 0; k < 2 + s % 2; ++k) f[static_cast<std::size_t>(phase(random))] = share(random);
            std::fprintf(out, "%i\n", s);
            for (int j = 1; j <= kReferences; ++j)
                std::fprintf(out, "%i\t%f\t%f\n", j, f[static_cast<std::size_t>(j)], 0.05 * f[static_cast<std::size_t>(j)]);
        }
        std::fclose(out);
        return f;
    }();
    return file;
}

void Logs() {
    SetRunLogFile((BenchFolder() / "TROVlog.txt").string());
    SetErrorLogFile((BenchFolder() / "errorlog.txt").string());
}

void ScreenKnownPhases(benchmark::State& state) {
    Logs();
    const std::string& samples = Samples();
    const std::string& references = References();
    for (auto _ : state) benchmark::DoNotOptimize(MatchKnownPhases(samples, references, "PXRD", 0, Prefs()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples * kReferences);
}
BENCHMARK(ScreenKnownPhases)->Unit(benchmark::kSecond)->Iterations(1);

void MixturesFromResultsFile(benchmark::State& state) {
    Logs();
    MixtureRunInput input;
    input.outputFolder = BenchFolder().string();
    input.sampleDatabase = Samples();
    input.referenceDatabase = References();
    input.chkWT = 1;
    const fs::path fixture = ResultsFixture();
    input.fit = [&fixture](DataArchive&, DataArchive&, const std::string& file) {
        fs::copy_file(fixture, file, fs::copy_options::overwrite_existing);
        return 0;
    };
    Prefs().ZTdoQuant = 1;
    MixtureArrays arrays;
    for (auto _ : state) benchmark::DoNotOptimize(CheckForMixtures(input, Prefs(), arrays));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples);
}
BENCHMARK(MixturesFromResultsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
