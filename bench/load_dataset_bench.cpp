// A sample pass over 4000 files of 2500 points each, made from the real patterns as noisy
// shifted mixtures with counting noise, through the run window multiDB: thumbnails off and on
// (the amorphous check on), and the per-record step alone on the database the pass filled.
// Without a pattern view from the library a scree view stands in, so that the pictures are
// still grabbed from a real view and encoded.

#include <QApplication>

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
#include "app/runs/amorphous_check.h"
#include "app/runs/load_dataset.h"
#include "app/runs/qt/multi_db.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/run_context.h"
#include "bench/real_profiles.h"
#include "views/zentrovogl.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

// Times loadDataset over a folder of generated files, then the amorphous record step on the
// database which that pass leaves behind. SamplePass drives a multiDB window through
// BenchViewLibrary, which forwards to the real library and supplies a substitute view when that
// returns no handle. Run holds the settings for data set 0, and its paths come out the same in
// both benchmarks, which is how the second finds the first one's database. All files live under
// BenchFolder, which main removes at the end.
constexpr int kFiles = 4000;
constexpr int kPoints = 2500;

fs::path BenchFolder() {
    // mkdtemp writes the folder's final name over the X's in place, so it needs a writable string.
    // The static makes later calls return the same folder.
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_load_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

const fs::path& DataFolder() {
    // The files are written on the first call only, so the passes with and without thumbnails read
    // the same data.
    static const fs::path folder = [] {
        const fs::path data = BenchFolder() / "data";
        fs::create_directories(data);
        const std::vector<trov::bench::Profile> real = trov::bench::RealProfiles(
            {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw", "1517474.cif", "empyrean.xrdml"},
            "bench_load_dataset");
        trov::bench::WriteMixtureFiles(data, real, kFiles, kPoints, 20091231, ".xy", false);
        return data;
    }();
    return folder;
}

// The real library, with a scree view standing in while the library makes no pattern view.
class BenchViewLibrary : public PatternViewLibrary {
public:
    void SetInitialParam1(float a, float z, std::int32_t i1, std::int32_t i2, std::int32_t l, std::int32_t s,
                          std::int32_t t) override {
        real().SetInitialParam1(a, z, i1, i2, l, s, t);
    }
    std::int32_t CreatePatternWindow(QWidget* parent, float shift, float scale, std::int32_t axes, std::int32_t grid,
                                     std::int32_t zoom, std::int32_t flipY, std::int32_t flipX,
                                     std::int32_t hideToolbar) override {
        const std::int32_t h =
            real().CreatePatternWindow(parent, shift, scale, axes, grid, zoom, flipY, flipX, hideToolbar);
        // Any nonzero handle is the real library's own view and goes back unchanged; zero leads to
        // the scree view below.
        if (h != 0) return h;
        standIn = true;
        const fs::path file = BenchFolder() / "scree.dat";
        {
            // The inner block closes the stream, and so writes the file out, before
            // CreateScreeWindow is given its name.
            std::ofstream out(file);
            out << "TITLE Scree plot\n";
            // Writes eight rows whose last value falls as 10 / k: 10, 5, 3.33 and so on down to
            // 1.25.
            for (int k = 1; k <= 8; ++k) out << "X" << k << " 3 4 " << 10.0 / k << "\n";
        }
        std::string list = file.string();
        // Together with the terminator from c_str() the name is followed by three NULs, so a
        // reader taking names until an empty one stops after this file.
        list.append(2, '\0');
        return ::CreateScreeWindow(parent, 1, list.c_str(), 0.01f, hideToolbar);
    }
    void DestroyOGLWindow(std::int32_t h) override { real().DestroyOGLWindow(h); }
    std::int32_t AddPattern(std::int32_t h, std::int32_t n, std::int32_t g, std::int32_t c, const float* y,
                            std::int32_t pc, const float* pp, float x0, float x1, const char* name,
                            std::int32_t legend) override {
        return real().AddPattern(h, n, g, c, y, pc, pp, x0, x1, name, legend);
    }
    std::int32_t ResizeOGLWindow(std::int32_t h) override { return real().ResizeOGLWindow(h); }
    std::int32_t SaveWindowPicture(std::int32_t h, const char* path, std::int32_t quality) override {
        return real().SaveWindowPicture(h, path, quality);
    }
    // As the program's library: the picture is handed out and encoded on the writers.
    QImage WindowPicture(std::int32_t h) override { return real().WindowPicture(h); }
    trov::views::WindowFrame WindowPictureFrame(std::int32_t h) override { return real().WindowPictureFrame(h); }
    trov::views::PendingWindowFrame StartWindowPictureFrame(std::int32_t h) override {
        return real().StartWindowPictureFrame(h);
    }
    // Set when the scree view is used and read by SamplePass for its label, so the result shows
    // which kind of view was timed.
    bool standIn = false;

private:
    static PatternViewLibrary& real() { return ResultWindowLibrary(); }
};

// The fixture for both benchmarks. Constructing it makes the folders and sets the log files but
// leaves an existing database alone; only FreshDatabase empties that.
struct Run {
    RunDescription run;
    RunValues values;
    MainWindowValuesOfRun main;
    fs::path set;

    Run() {
        const fs::path out = BenchFolder() / "out";
        set = out / "PXRD";
        // Creates "out" as well as "PXRD", so the folder for the two log files exists before they
        // are set.
        fs::create_directories(set);
        SetRunLogFile(RunLogFileIn(out.string()));
        SetErrorLogFile(ErrorLogFileIn(out.string()));
        run.numDataSets = 1;
        run.dataSetUsed[0] = 1;
        run.dataTypeName[0] = "Powder XRD";
        run.dataTypeLabel[0] = "PXRD";
        run.outputFolder = out.string();
        run.combinationFolder[0] = set.string();
        run.dataLocation[0] = DataFolder().string();
        run.sampleDatabase[0] = (set / "samples.par").string();
        run.sampleCount[0] = kFiles;
        run.processingOptions[0].peakThreshold = 0.05f;
        run.processingOptions[0].normalise = 1;
        run.processingOptions[0].normaliseMaximum = 1.0f;
        run.processingOptions[0].amorphousCheck = 1;
    }
    // Brings the output back to its starting point: no thumbnails, an empty database and the full
    // sample count, so that nothing from an earlier pass carries over.
    void FreshDatabase() {
        std::error_code ec;
        // The error_code overloads keep a failed removal from throwing; on the first pass there is
        // nothing to remove yet.
        fs::remove_all(set / "thumbs", ec);
        fs::remove(run.sampleDatabase[0], ec);
        DataArchive db;
        db.NewFile(run.sampleDatabase[0]);
        db.CloseArchive();
        run.sampleCount[0] = kFiles;
    }
};

void SamplePass(benchmark::State& state) {
    const bool thumbnails = state.range(0) != 0;
    // Called for its side effect: generating the 4000 files here keeps that work out of the timed
    // loop.
    DataFolder();
    Prefs().ZTcreateThumbnails = thumbnails ? 1 : 0;
    BenchViewLibrary library;
    multiDB window(library);
    window.show();
    // Lets Qt handle the events from show() before the pattern window is created inside this one.
    QApplication::processEvents();
    window.CreateProgressPatternWindow();
    Run r;
    for (auto _ : state) {
        state.PauseTiming();
        r.FreshDatabase();
        state.ResumeTiming();
        RunContext context{window, r.main.Link(), SystemClock(), r.run, r.values};
        benchmark::DoNotOptimize(loadDataset(context, 0, true));
    }
    // The rate is worked out per iteration: a pass of 8 s over 4000 files shows as 500 files per
    // second.
    state.counters["files_per_s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = r.run.sampleCount[0];
    state.SetLabel(library.standIn ? "stand-in view" : "pattern view");
}
// Arg(0) runs without thumbnails and Arg(1) with them. UseRealTime matters because the default is
// the CPU time of the main thread, which would leave out work done on other threads.
BENCHMARK(SamplePass)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The per-record step alone on the database the last pass left.
void PerRecordStep(benchmark::State& state) {
    // FreshDatabase must not be called here, as it would replace the filled database with an empty
    // one.
    Run r;
    for (auto _ : state) {
        DataArchive db;
        db.OpenFile(r.run.sampleDatabase[0], true);
        benchmark::DoNotOptimize(RunAmorphousRecordStep(db, r.run, 0, true));
        db.Flush();
        db.CloseArchive();
    }
    state.counters["records_per_s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
// Registered after SamplePass on purpose: benchmarks run in the order of registration, and this
// one opens the database that SamplePass fills.
BENCHMARK(PerRecordStep)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display. The final 1 overrides a platform already set in the
    // environment, and the call has to precede the QApplication, which reads the variable.
    setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
    fs::create_directories(BenchFolder() / "home");
    setenv("TROV_HOME", (BenchFolder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    SetEditionPatternLimit(kFiles);
    LoadPreferences();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
