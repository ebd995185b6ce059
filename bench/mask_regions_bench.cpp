// The mask-region window's commands over a database of 4000 records of 2500 points each:
//   Apply/All       blanking 20 to 25 in every record (each read, damped, written; one flush),
//   Apply/Selected  blanking it in the one selected record, found by its name near the end,
//   ResetAll/All    re-processing every record by its own recorded steps and factors.
// The records are noisy, shifted mixtures of the real diffraction patterns (synthetic peaks when
// those are absent), processed with background subtraction, smoothing and peak search, as an
// import leaves them. Times are milliseconds per operation.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/settings.h"
#include "app/database/core/mask_regions.h"
#include "bench/mixture_database.h"
#include "platform/prompter.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

// Times ApplyMaskToRecords and ResetMasksOfRecords on a database of generated, already processed
// records. Source builds that database once, and FreshCopy copies it to a working file for each
// iteration, so every iteration starts from unmasked records. Copying, checking the count of
// written records and closing the archive all happen with the timer paused. Each archive has to be
// closed before the next copy, because they share one working file.
constexpr int kRecords = 4000;
constexpr int kPoints = 2500;
constexpr double kStart = 5.0, kStep = 0.02;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_mask_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

using trov::bench::Profile;

const fs::path& Source() {
    static const fs::path file = [] {
        const fs::path path = Folder() / "source.par";
        const std::vector<Profile> real = trov::bench::MixtureSources("bench_mask_regions");
        std::mt19937 random(11);
        DataArchive db;
        db.NewFile(path.string());
        for (int n = 0; n < kRecords; ++n) {
            const std::vector<float> y = trov::bench::MixtureProfile(real, n, kPoints, kStart, kStep, random);
            Pattern p;
            p.profile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), kPoints, 1)));
            p.StartAngle(static_cast<float>(kStart));
            // The end angle belongs to the last point, so it takes kPoints - 1 steps: 5 + 0.02 *
            // 2499 = 54.98.
            p.EndAngle(static_cast<float>(kStart + kStep * (kPoints - 1)));
            p.item("Scale Factor", Variant::I2(1));
            // The factor cycles through 1, 2 and 3 with n. The same value goes to
            // PreprocessPattern below, so what the record states agrees with how it was processed;
            // a change to one needs the same change to the other.
            p.item("SmoothFactorOverride", Variant::R4(static_cast<float>(1 + n % 3)));
            float bg = 0;
            PreprocessPattern(true, p, 0.05f, true, true, true, 0, static_cast<float>(1 + n % 3), bg);
            db.AddPattern(p, "pattern_" + std::to_string(n) + ".raw");
        }
        // Must come before the path is handed out, since FreshCopy copies the file from disk.
        db.Flush();
        return path;
    }();
    return file;
}

std::unique_ptr<DataArchive> FreshCopy() {
    const fs::path copy = Folder() / "work.par";
    // Overwrites the working file of the previous iteration, so the archive opened on it must be
    // gone by then.
    fs::copy_file(Source(), copy, fs::copy_options::overwrite_existing);
    auto db = std::make_unique<DataArchive>();
    db->OpenFile(copy.string(), true);
    return db;
}

// Numbering starts at 0, so this is the 3991st of the 4000 records. The name must match the
// pattern Source gives its records.
const std::string kSelected = "pattern_3990.raw";

void BM_Apply_All(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DataArchive> db = FreshCopy();
        state.ResumeTiming();
        const RecordWalkResult r = ApplyMaskToRecords(*db, kSelected, true, 20, 25);
        state.PauseTiming();
        // A run that skipped records would look faster than it is, so a count other than 4000 is
        // reported as an error and not as a time.
        if (r.written != kRecords) state.SkipWithError("not every record written");
        // Destroyed while the timer is paused, so that closing the archive is not counted.
        db.reset();
        state.ResumeTiming();
    }
}

void BM_Apply_Selected(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DataArchive> db = FreshCopy();
        state.ResumeTiming();
        const RecordWalkResult r = ApplyMaskToRecords(*db, kSelected, false, 20, 25);
        state.PauseTiming();
        // Exactly one record may be written, as the names made by Source are unique.
        if (r.written != 1) state.SkipWithError("the selected record was not written");
        db.reset();
        state.ResumeTiming();
    }
}

void BM_ResetAll_All(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DataArchive> db = FreshCopy();
        // Masks every record with the timer still paused, so that the timed reset has blanked
        // regions to restore.
        ApplyMaskToRecords(*db, kSelected, true, 20, 25);
        state.ResumeTiming();
        const RecordWalkResult r = ResetMasksOfRecords(*db, kSelected, true, "0.05", "1");
        state.PauseTiming();
        if (r.written != kRecords) state.SkipWithError("not every record written");
        db.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Apply_All)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Apply_Selected)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResetAll_All)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    setenv("TROV_HOME", (Folder() / "home").c_str(), 1);
    fs::create_directories(Folder() / "home");
    // Runs without a prompter, so no dialog object is there to wait for a user.
    SetPrompter(nullptr);
    LoadPreferences();
    const auto start = std::chrono::steady_clock::now();
    // Builds the database before any benchmark starts. Otherwise the first call would fall into a
    // benchmark, and the time printed below would not cover the work.
    Source();
    std::fprintf(stderr, "bench_mask_regions: %d processed records made in %.1f s\n", kRecords,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
