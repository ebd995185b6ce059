// Times the match-all stage of a data set on databases of noisy, shifted mixtures of real
// patterns:
//   bench_dataset_match_all [--default] [n ...]     (default: 1000 4000)
// For each n: n patterns of 2,500 points (22 to 71.98 at 0.02) mixed from the real files'
// processed profiles and peak-searched as a run prepares them (bench/mixture_patterns.h); then
// the stage with all four tests (Spearman, Parametric, Kol-Smir, ParaPeaks) on 1 and on 8
// threads, the peak part timed from the stage's status texts; then the automatic run's
// match-all on the same database, on 1 and on 8 threads. With --default the tests are a run's
// defaults (Spearman and Parametric, 0.5 each), and the stage's files of both thread counts
// are compared byte by byte.

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/auto_match_all.h"
#include "app/runs/dataset_match_all.h"
#include "app/runs/recording_run_window.h"
#include "mixture_patterns.h"
#include "platform/scripted_prompter.h"
#include "app/runs/tests/recording_stages.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

using SteadyClock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    // Each line as soon as it is known, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::int32_t> sizes;
    bool defaults = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--default") defaults = true;
        else sizes.push_back(std::atoi(argv[i]));
    }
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
    if (defaults) {
        s.ZTma3 = s.ZTma4 = 0;
        s.ZTw1 = s.ZTw2 = 0.5f;
    }
    const char* const testsName = defaults ? "Spearman and Parametric" : "all four tests";
    SetRunLogFile((folder / "TROVlog.txt").string());
    SetErrorLogFile((folder / "errorlog.txt").string());

    const auto parts = bench::Components();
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
            for (std::int32_t i = 0; i < n; ++i) {
                const auto pattern = bench::Mixture(parts, static_cast<unsigned>(i + 1));
                db.AddPattern(*pattern, "mix" + std::to_string(i + 1) + ".raw");
            }
            db.Flush();
        }
        std::printf("n = %d: database made in %.1f s\n", n,
                    std::chrono::duration<double>(SteadyClock::now() - t0).count());
        std::string files[2];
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
            // On a busy machine the wall time says little; the CPU time over the threads says
            // what an idle machine would take.
            std::printf("  %s, %d thread(s): %.2f s wall, %.2f s CPU (%.2f s on %d idle cores); peak "
                        "tests %.2f s wall, profile tests %.2f s wall (%.2f s CPU); status %d\n",
                        testsName, threads, std::chrono::duration<double>(t1 - t0).count(), cpu1 - cpu0,
                        (cpu1 - cpu0) / threads, threads,
                        std::chrono::duration<double>(window.profileStart - t0).count(),
                        std::chrono::duration<double>(t1 - window.profileStart).count(), cpu1 - window.profileCpu,
                        status);
            for (const char* name : {"correlations.txt", "correlations_offsets.txt"}) {
                std::ifstream in(folder / name, std::ios::binary);
                files[threads == 1 ? 0 : 1] +=
                    std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
        }
        std::printf("  files of 1 and 8 threads: %s\n", files[0] == files[1] ? "identical" : "DIFFERENT");
        for (int threads : {1, 8}) {
            if (defaults) break;
            RecordingAutoRunWindow window;
            RecordingAutoRunHost host;
            RecordingAutoRunStages stages;
            AutoRun automatic(window, host, stages);
            automatic.db->OpenFile(run.sampleDatabase[0], true);
            automatic.fileloc_trov = folder.string() + "/";
            automatic.domatch = true;
            t0 = SteadyClock::now();
            const double cpu0 = CpuSeconds();
            const std::int16_t status = matchAutomatically(automatic, threads);
            const auto t1 = SteadyClock::now();
            const double cpu1 = CpuSeconds();
            std::printf("  automatic run, all four tests, %d thread(s): %.2f s wall, %.2f s CPU (%.2f s on %d idle "
                        "cores); status %d\n",
                        threads, std::chrono::duration<double>(t1 - t0).count(), cpu1 - cpu0, (cpu1 - cpu0) / threads,
                        threads, status);
        }
        fs::remove(run.sampleDatabase[0]);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
