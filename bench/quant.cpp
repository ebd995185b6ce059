// Mixture analysis of 100 samples against 200 references of 2,500 points each, as a run's
// quantitative step does: calcMixtures (truncated SVD) and calcMixturesRegression.
// The databases are written once into a temporary folder; the time is that of the call.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/parallel_work.h"
#include "pattern/pattern_archive.h"
#include "pattern/quant_exports.h"
#include "pattern/tests/quant_synthetic.h"

namespace {

using namespace trov::pattern;
namespace fs = std::filesystem;
namespace syn = trov::pattern::synthetic;

// Builds one pair of pattern archives, 200 synthetic references and 100 mixtures of them, and
// times two quantification calls on it. Data() makes the pair on its first call, before a timed
// loop starts, and both benchmarks then share its handles and result path. Fixed seeds drive the
// generators, so each run of the program asks for the same patterns.
constexpr int kSamples = 100;
constexpr int kReferences = 200;
constexpr int kPoints = 2500;

void SetFloat(PatternRecord& r, const char* name, float v) {
    auto item = std::make_unique<PatternItem>(name);
    item->SetFloat(v);
    r.AddItem(std::move(item));
}

// Puts one pattern into the archive as a "pattern" record. Samples and references share the same
// items, except that a sample also carries "nearestKnownPhase", starting at 0.
void AddPattern(PatternArchive& archive, const QuantPattern& p, bool sample) {
    PatternRecord r;
    auto profile = std::make_unique<PatternItem>("Processed Profile");
    profile->SetFloatArray(p.series.data(), static_cast<std::int32_t>(p.series.size()));
    r.AddItem(std::move(profile));
    SetFloat(r, "Start Angle", p.start);
    SetFloat(r, "End Angle", p.end);
    SetFloat(r, "maxIntensity", p.maxIntensity);
    if (sample) SetFloat(r, "nearestKnownPhase", 0.0f);
    archive.AddRecord("pattern", r);
}

// Owns both archive handles and the folder, and releases them in its destructor. A copy would
// destroy the same handles twice, so use the one instance through Data().
class Databases {
public:
    Databases() {
        std::string t = (fs::temp_directory_path() / "trov_bench_quant_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer.
        folder_ = ::mkdtemp(t.data());
        samples_ = Archive_New();
        references_ = Archive_New();
        Archive_NewFile(samples_, (folder_ / "samples.par").c_str());
        Archive_NewFile(references_, (folder_ / "references.par").c_str());
        std::vector<QuantPattern> refs;
        for (int k = 0; k < kReferences; ++k) {
            refs.push_back(syn::Reference(kPoints, static_cast<std::uint32_t>(k + 1)));
            // Set before AddPattern, so the stored record and the copy that the mixtures draw on
            // both hold 1.
            refs.back().maxIntensity = 1.0f;
            AddPattern(*ArchiveOf(references_), refs.back(), false);
        }
        syn::Lcg rng(11);
        for (int s = 0; s < kSamples; ++s) {
            // Two or three phases each.
            std::vector<const QuantPattern*> parts;
            // parts points into refs, which must not grow from here on, since a reallocation would
            // leave the pointers dangling.
            std::vector<double> weights;
            // Even samples get two phases and odd ones three: s = 0 gives 2, s = 1 gives 3.
            const int phases = 2 + s % 2;
            for (int p = 0; p < phases; ++p) {
                // The draws are independent, so one sample may name the same reference twice.
                parts.push_back(&refs[static_cast<std::size_t>(rng.Uniform() * kReferences)]);
                weights.push_back(0.1 + rng.Uniform());
            }
            AddPattern(*ArchiveOf(samples_), syn::Mixture(parts, weights, 0.004, static_cast<std::uint32_t>(s)), true);
        }
        Archive_Flush(samples_);
        Archive_Flush(references_);
    }
    ~Databases() {
        // The archives are let go before the folder that holds their files is deleted.
        Archive_Destroy(&samples_);
        Archive_Destroy(&references_);
        fs::remove_all(folder_);
    }
    ArchiveHandle samples() const { return samples_; }
    ArchiveHandle references() const { return references_; }
    std::string Result() const { return (folder_ / "QuantitativeResults.dat").string(); }

private:
    fs::path folder_;
    ArchiveHandle samples_ = 0, references_ = 0;
};

Databases& Data() {
    static Databases data;
    return data;
}

// Argument: worker threads (0: as many as the machine has).
void BM_CalcMixtures(benchmark::State& state) {
    Databases& d = Data();
    const std::string result = d.Result();
    SetWorkerThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::int32_t code = calcMixtures(d.samples(), d.references(), result.c_str(), 6, 3, 0, 0.001f, 1e-5f);
        if (code != 0) state.SkipWithError("calcMixtures failed");
    }
    // The setting outlives this benchmark, and the regression benchmark sets none of its own, so a
    // count of 1 must not be left behind.
    SetWorkerThreads(0);
    // The rate multiplies the 100 samples by the iterations before dividing by the time: 3
    // iterations in 30 s give 10 samples/s.
    state.counters["samples/s"] = benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is measured because the main thread's CPU time would leave out work done on worker
// threads.
BENCHMARK(BM_CalcMixtures)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

void BM_CalcMixturesRegression(benchmark::State& state) {
    Databases& d = Data();
    const std::string result = d.Result();
    for (auto _ : state) {
        // The first eight arguments equal those of the calcMixtures call, so the two times compare
        // the same task.
        const std::int32_t code = calcMixturesRegression(d.samples(), d.references(), result.c_str(), 6, 3, 0, 0.001f,
                                                         1e-5f, nullptr, 0.45f, 0.75f, 0.0009f, 0.001f);
        if (code != 0) state.SkipWithError("calcMixturesRegression failed");
    }
    state.counters["samples/s"] = benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CalcMixturesRegression)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
