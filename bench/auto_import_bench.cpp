// An automatic run's import of a data folder of 4000 files of 2500 points, made from the real
// patterns as shifted mixtures with counting noise, without waiting between files (ZTdowait 0),
// then the examination of the imported patterns. The import reports files per second while
// files arrive and the time it then waits for more (the run's time-out of 0.1 minutes).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/runs/auto_import.h"
#include "bench/real_profiles.h"
#include "app/runs/tests/recording_stages.h"

namespace fs = std::filesystem;
using namespace trov::app;
using Steady = std::chrono::steady_clock;

namespace {

// The number of files written, the edition's pattern limit and the run's TotalFiles all come from
// this constant and have to agree.
constexpr int kFiles = 4000;
constexpr int kPoints = 2500;

fs::path BenchFolder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_auto_XXXXXX").string();
        const fs::path made(::mkdtemp(t.data()));
        // Settings and the options dialog's values stay inside the benchmark's folder.
        setenv("TROV_HOME", (made / "home").c_str(), 1);
        fs::create_directories(made / "home");
        return made;
    }();
    return folder;
}

// Writes the files on the first call only; both benchmarks then share them.
const fs::path& DataFolder() {
    static const fs::path folder = [] {
        const fs::path data = BenchFolder() / "data";
        fs::create_directories(data);
        const std::vector<trov::bench::Profile> real = trov::bench::RealProfiles(
            {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw", "xy_text.txt"}, "bench_auto_import");
        trov::bench::WriteMixtureFiles(data, real, kFiles, kPoints, 20261214, ".txt", true);
        return data;
    }();
    return folder;
}

// Notes when the last file was stored.
class TimedWindow : public RecordingAutoRunWindow {
public:
    // The base class still records every text. Each change of lblNumLoaded overwrites the time, so
    // after the import it is that of the last change.
    void SetText(const std::string& control, const std::string& text) override {
        RecordingAutoRunWindow::SetText(control, text);
        if (control == "lblNumLoaded") lastStored = Steady::now();
    }
    Steady::time_point lastStored{};
};

// The run is constructed from the window, host and stages, so these must be declared before it.
// The initializer of out calls BenchFolder(), which sets TROV_HOME before the constructor body
// touches the preferences.
struct Bench {
    TimedWindow window;
    RecordingAutoRunHost host;
    RecordingImportStages stages;
    AutoRun run{window, host, stages};
    fs::path out = BenchFolder() / "out";

    Bench() {
        SetEdition("ZenTROV", "ZenTROV");
        SetEditionPatternLimit(kFiles);
        Prefs().ZTdowait = 0;
        fs::create_directories(out);
        run.fileloc_frames = DataFolder().string() + "/";
        run.fileloc_trov = out.string() + "/";
        run.TotalFiles = kFiles;
        SetRunLogFile(RunLogFileIn(out.string()));
        SetErrorLogFile(ErrorLogFileIn(out.string()));
        SetReportFolder(out.string());
        frmOptionsInstance()("txtTimeOut").SetText("5");
    }
    // The new object replaces the run's reference to the previous database before the file is
    // removed. The file made here stays on disk for ExamineRecords.
    void FreshDatabase() {
        std::error_code ec;
        run.db = std::make_shared<DataArchive>();
        fs::remove(out / "Run.par", ec);
        run.db->NewFile((out / "Run.par").string());
    }
};

void ImportFolder(benchmark::State& state) {
    // Writes the data files before the timed loop starts.
    DataFolder();
    Bench b;
    double importing = 0, waiting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.FreshDatabase();
        state.ResumeTiming();
        const auto start = Steady::now();
        benchmark::DoNotOptimize(ImportNewDataFiles(b.run));
        const auto end = Steady::now();
        // Splits the call at the last stored file. If that comes 20 s after the start and the call
        // returns at 26 s, 20 s count as importing and 6 s as waiting, and the rate is 4000 / 20 =
        // 200 files per second.
        importing += std::chrono::duration<double>(b.window.lastStored - start).count();
        waiting += std::chrono::duration<double>(end - b.window.lastStored).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["records"] = b.run.db->count();
    // If no file was stored, lastStored is still the clock's epoch and importing comes out
    // negative; the rate is then reported as 0.
    state.counters["files_per_s"] = importing > 0 ? kFiles * n / importing : 0;
    state.counters["waiting_s"] = waiting / n;
}
// Measured in elapsed time, so that the time spent waiting for more files counts as well.
BENCHMARK(ImportFolder)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The examination of what the import left.
void ExamineRecords(benchmark::State& state) {
    Bench b;
    b.run.db = std::make_shared<DataArchive>();
    b.run.db->OpenFile((b.out / "Run.par").string(), true);
    const std::int32_t n = b.run.db->count();
    for (auto _ : state) benchmark::DoNotOptimize(ExamineImportedData(b.run));
    state.counters["records"] = n;
    state.counters["records_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
    // Read from the run after the loop, so it shows the state the last examination left.
    state.counters["non_crystalline"] = b.run.amorphousCount;
}
BENCHMARK(ExamineRecords)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
