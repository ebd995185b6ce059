// A data folder of 4000 instrument files (the real files copied under numbered names), the
// way a run counts and lists it, sorts its window list by date, writes the data matrix of a
// numeric data set of 4000 rows, and archives an output folder with a 2000 x 2000 matrix and
// 500 further files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/file_lists.h"
#include "app/runs/folder_listing.h"
#include "app/runs/recording_run_window.h"
#include "app/runs/run_archive.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

// The four benchmarks here work in one temporary folder that is created on first use and removed
// at the end of main. Each prepares its input before its timed loop, so copying and generating
// files stay out of the figures. The two listing benchmarks share one data folder, built by
// whichever runs first; the matrix and archive benchmarks write their own inputs beside it. Random
// inputs use fixed seeds, which keeps the work the same from run to run. This constant sets both
// the number of copied files and the number of rows in the numeric data set.
constexpr int kFiles = 4000;

// The static is initialised on the first call only, so every caller in the process gets the same
// folder.
fs::path BenchFolder() {
    static const fs::path folder = [] {
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of a
        // string and not a literal.
        std::string t = (fs::temp_directory_path() / "trov_bench_runs_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// The real files, or a small text pattern when the folder is absent.
std::vector<fs::path> RealFiles() {
    std::vector<fs::path> files;
    const fs::path dir = TROV_REAL_DATA_DIR;
    // With an error code a missing folder gives false instead of an exception, and the text
    // pattern below takes over.
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes copy n come from the same source in
    // every run.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "bench_runs: no real files in %s; text patterns instead\n", dir.c_str());
        // The pattern lies beside the data folder, not in it, so it does not add to the files that
        // are listed and counted.
        const fs::path made = BenchFolder() / "pattern.xy";
        std::ofstream out(made);
        // x runs from 5 to 54.98 in steps of 0.02; y is a repeatable scatter below 1000, for
        // example 0, 919, 838 for i = 0, 1, 2.
        for (int i = 0; i < 2500; ++i) out << 5 + 0.02 * i << ' ' << (i * 7919) % 1000 << '\n';
        files.push_back(made);
    }
    return files;
}

// Filled once through the static; later callers get the finished folder without copying again.
const fs::path& DataFolder() {
    static const fs::path folder = [] {
        const fs::path data = BenchFolder() / "data";
        fs::create_directories(data);
        const std::vector<fs::path> real = RealFiles();
        for (int n = 0; n < kFiles; ++n) {
            // The sources are taken in rotation. RealFiles falls back to a made pattern, so the
            // list is not empty and the remainder is defined.
            const fs::path& source = real[static_cast<std::size_t>(n) % real.size()];
            char name[64];
            // 2749 and 4000 have no common factor, so the numbers 0 to 3999 each occur once, in
            // scattered order: n = 0, 1, 2 give 0000, 2749, 1498. A multiplier sharing a factor
            // with kFiles would repeat names and leave fewer files.
            std::snprintf(name, sizeof name, "sample_%04d", (n * 2749) % kFiles);
            fs::copy_file(source, data / (name + source.extension().string()), fs::copy_options::overwrite_existing);
        }
        return data;
    }();
    return folder;
}

void ListAndCountDataFolder(benchmark::State& state) {
    // Asking for the folder here builds it before the timing starts.
    const std::string folder = DataFolder().string();
    for (auto _ : state) {
        const std::vector<std::string> list = getKnownFileList(folder);
        benchmark::DoNotOptimize(countPatternFiles(list));
        benchmark::DoNotOptimize(countFilesInFolder(folder));
    }
}
BENCHMARK(ListAndCountDataFolder)->Unit(benchmark::kMillisecond);

void FillAndDateSortWindowList(benchmark::State& state) {
    const auto files = ListFolderFiles(DataFolder());
    // A copy, because the dates are replaced below.
    std::vector<FolderFile> dated = *files;
    std::mt19937 random(7);
    // Files copied in one go would have nearly equal dates. These are spread over one day of 86400
    // seconds, and the fixed seed gives the same order to sort each time.
    for (FolderFile& f : dated) f.date = 1262275509 + static_cast<std::time_t>(random() % 86400);
    for (auto _ : state) {
        // A new window for each iteration, so the first sort always starts from the unsorted list;
        // filling it is part of the measured time.
        RecordingRunWindow window;
        window.setupFileListColumns();
        for (const FolderFile& f : dated) window.addFileToList(f);
        window.sortFileList(1);
        // The second call on the same column starts from the order that the first one left.
        window.sortFileList(1);
        benchmark::DoNotOptimize(window.fileNameAt(1));
    }
}
BENCHMARK(FillAndDateSortWindowList)->Unit(benchmark::kMillisecond);

void WriteDataMatrixOf4000Rows(benchmark::State& state) {
    const fs::path source = BenchFolder() / "numeric.txt";
    {
        // The inner block closes the stream, so the whole file is on disk before it is read and
        // before its size is taken.
        std::ofstream out(source);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(-3, 3);
        for (int r = 0; r < kFiles; ++r) {
            out << "fragment_" << r;
            for (int c = 0; c < 50; ++c) out << ',' << value(random);
            out << "\r\n";
        }
    }
    const fs::path folder = BenchFolder() / "numeric";
    fs::create_directories(folder);
    for (auto _ : state) benchmark::DoNotOptimize(writeDataMatrixFile(source.string(), folder.string()));
    // The rate counts bytes of the source file, not of the matrix written from it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(source)));
}
BENCHMARK(WriteDataMatrixOf4000Rows)->Unit(benchmark::kMillisecond);

void ArchiveOutputFolder(benchmark::State& state) {
    const fs::path out = BenchFolder() / "output";
    // Creates PXRD1 as well; the stream below would not create a missing folder.
    fs::create_directories(out / "PXRD1" / "thumbs");
    {
        std::ofstream matrix(out / "PXRD1" / "correlations.txt");
        std::mt19937 random(3);
        std::uniform_real_distribution<double> value(0, 1);
        for (int r = 0; r < 2000; ++r) {
            for (int c = 0; c < 2000; ++c) matrix << value(random) << '\t';
            matrix << '\n';
        }
    }
    const std::vector<fs::path> real = RealFiles();
    // Names t0 to t499 are distinct, so 500 files result however few sources there are.
    for (int n = 0; n < 500; ++n)
        fs::copy_file(real[static_cast<std::size_t>(n) % real.size()], out / "PXRD1" / "thumbs" / ("t" + std::to_string(n)),
                      fs::copy_options::overwrite_existing);
    const fs::path archives = BenchFolder() / "archives";
    // main loads no preferences, so the ones set here must be in place before the first archiving
    // call.
    Prefs().MTsaveArchive = 1;
    Prefs().MTarchiveResultsPath = archives.string();
    Prefs().ArchivePassword = "bench";
    // Both logs go to the temporary folder and disappear with it.
    SetRunLogFile((BenchFolder() / "TROVlog.txt").string());
    SetErrorLogFile((BenchFolder() / "errorlog.txt").string());
    RecordingRunWindow window;
    MainWindowValuesOfRun main;
    RunDescription run;
    run.outputFolder = out.string();
    RunValues values;
    // A fixed time gives every iteration the same date and hour.
    FixedClock clock = FixedClock::At(2009, 12, 31, 17, 5, 9);
    RunContext context{window, main.Link(), clock, run, values};
    for (auto _ : state) {
        archiveRunResults(context);
        // Deleting the archives is not timed, and it lets each iteration start without the
        // previous one's output.
        state.PauseTiming();
        fs::remove_all(archives);
        state.ResumeTiming();
    }
}
BENCHMARK(ArchiveOutputFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error code keeps a failed removal from throwing, so it does not change the exit status.
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
