// Times the match-all stage of a data set on databases of noisy, shifted mixtures of real
// patterns:
//   bench_dataset_match_all [n ...]     (default: 1000 4000)
// For each n: n patterns of 2,500 points (22 to 71.98 at 0.02) mixed from the real files'
// profiles, smoothed, peak-searched and normalised as a run prepares them; then the stage with
// all four tests (Spearman, Parametric, Kol-Smir, ParaPeaks) on 1 and on 8 threads, the peak
// part timed from the stage's status texts. Needs the real data folder; without it the patterns
// are synthetic diffraction profiles.

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/dataset_match_all.h"
#include "app/runs/recording_run_window.h"
#include "pattern/processing_exports.h"
#include "platform/scripted_prompter.h"
#include "real_profiles.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

constexpr std::int32_t kPoints = 2500;
constexpr double kStart = 22.0;

using SteadyClock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// The components on the common grid: the real profiles, else synthetic peaks.
std::vector<std::vector<float>> Components() {
    std::vector<std::vector<float>> out;
    for (const bench::Profile& p :
         bench::RealProfiles({"Cu3Au-1.raw", "Cu3Au-2.raw", "BT86.raw", "xy_text.txt"}, "bench_dataset_match_all")) {
        if (p.start > kStart + 10 || p.end < kStart + 30) continue;
        std::vector<float> y(kPoints);
        for (std::int32_t i = 0; i < kPoints; ++i) y[i] = static_cast<float>(p.At(kStart + i / 50.0));
        out.push_back(std::move(y));
    }
    if (out.size() < 2) {
        out.clear();
        std::mt19937 random(3);
        std::uniform_real_distribution<float> pos(22.0f, 71.0f), height(0.1f, 1.0f), width(0.04f, 0.2f);
        for (int c = 0; c < 4; ++c) {
            std::vector<float> y(kPoints, 0.05f);
            for (int k = 0; k < 15; ++k) {
                const float x0 = pos(random), h = height(random), w = width(random);
                for (std::int32_t i = 0; i < kPoints; ++i) {
                    const float x = 22.0f + i / 50.0f;
                    y[i] += h * std::exp(-0.5f * (x - x0) * (x - x0) / (w * w));
                }
            }
            out.push_back(std::move(y));
        }
    }
    return out;
}

std::unique_ptr<Pattern> Mixture(const std::vector<std::vector<float>>& parts, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    std::uniform_real_distribution<float> share(0.1f, 0.9f);
    std::uniform_int_distribution<int> shift(-3, 3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    const std::size_t a = pick(random), b = pick(random);
    const float f = share(random);
    const int s = shift(random);
    std::vector<float> y(kPoints);
    float top = 1e-6f;
    for (std::int32_t i = 0; i < kPoints; ++i) {
        const std::int32_t k = std::clamp(i + s, 0, kPoints - 1);
        y[i] = f * parts[a][k] + (1.0f - f) * parts[b][k];
        top = std::max(top, y[i]);
    }
    for (float& v : y) v = v / top + noise(random);
    auto p = std::make_unique<Pattern>();
    const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), kPoints));
    p->profile(profile);
    p->ProcessedProfile(profile);
    p->StartAngle(static_cast<float>(kStart));
    p->EndAngle(static_cast<float>(kStart + (kPoints - 1) / 50.0));
    p->fileName("mix" + std::to_string(seed) + ".raw");
    float factor = 1.0f;
    p->SureSmooth(factor);
    PeakSearch_Pattern(p->mHandle(), 0.05f, 1);
    p->Normalise(1.0f);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::int32_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 4000};

    char home[] = "/tmp/trov_bench_dataset_match_all_XXXXXX";
    const fs::path folder = ::mkdtemp(home);
    setenv("TROV_HOME", folder.c_str(), 1);
    LoadPreferences();
    SetEdition("dTROV", "dTROV");
    SetEditionPatternLimit(4000);
    SetPrompter(std::make_shared<ScriptedPrompter>());
    Settings& s = Prefs();
    s.ZTma1 = s.ZTma2 = s.ZTma3 = s.ZTma4 = 1;
    s.ZTw1 = s.ZTw2 = s.ZTw3 = s.ZTw4 = 0.25f;
    SetRunLogFile((folder / "TROVlog.txt").string());
    SetErrorLogFile((folder / "errorlog.txt").string());

    const auto parts = Components();
    std::printf("%zu component profiles; %u hardware threads\n", parts.size(), std::thread::hardware_concurrency());
    for (std::int32_t n : sizes) {
        RunDescription& run = CurrentRunDescription();
        run = RunDescription{};
        run.numDataSets = 1;
        run.dataSetUsed[0] = 1;
        run.dataTypeName[0] = "Powder XRD";
        run.combinationFolder[0] = folder.string();
        run.sampleDatabase[0] = (folder / ("bench" + std::to_string(n) + ".par")).string();
        auto t0 = SteadyClock::now();
        {
            DataArchive db;
            db.NewFile(run.sampleDatabase[0]);
            for (std::int32_t i = 0; i < n; ++i)
                db.AddPattern(*Mixture(parts, static_cast<unsigned>(i + 1)), "mix" + std::to_string(i + 1) + ".raw");
            db.Flush();
        }
        std::printf("n = %d: database made in %.1f s\n", n,
                    std::chrono::duration<double>(SteadyClock::now() - t0).count());
        for (int threads : {1, 8}) {
            // Marks when the profile stage begins.
            struct Window : RecordingRunWindow {
                SteadyClock::time_point profileStart = SteadyClock::now();
                double profileCpu = 0;
                void SetStatus(const std::string& text) override {
                    RecordingRunWindow::SetStatus(text);
                    if (text.rfind("Performing full-profile", 0) == 0) {
                        profileStart = SteadyClock::now();
                        profileCpu = CpuSeconds();
                    }
                }
            } window;
            MainWindowValuesOfRun main;
            RunContext context{window, main.Link()};
            t0 = SteadyClock::now();
            const double cpu0 = CpuSeconds();
            const std::int16_t status = matchAllPatterns(context, 0, threads);
            const auto t1 = SteadyClock::now();
            const double cpu1 = CpuSeconds();
            std::printf("  all four tests, %d thread(s): %.2f s wall, %.2f s CPU; peak tests %.2f s wall, "
                        "profile tests %.2f s wall (%.2f s CPU); status %d\n",
                        threads, std::chrono::duration<double>(t1 - t0).count(), cpu1 - cpu0,
                        std::chrono::duration<double>(window.profileStart - t0).count(),
                        std::chrono::duration<double>(t1 - window.profileStart).count(), cpu1 - window.profileCpu,
                        status);
        }
        fs::remove(run.sampleDatabase[0]);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
