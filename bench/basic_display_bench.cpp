// The single-set results window. BM_HandOverDatabaseRun: a hand-over of a "DATABASE" run of
// 4000 records (noisy, shifted mixtures of the real diffraction patterns, 40 different ones
// repeated): the sample information of every record read once, the grid filled; about a
// second is the target. BM_GridTab: the "Numerical Results" tab clicked on that run, which
// closes the views and redraws sample 1. Milliseconds. Run under xvfb-run -a.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/settings.h"
#include "app/results/basic_display.h"
#include "app/results/tests/results_fixture.h"
#include "app/runs/auto_run.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/scripted_prompter.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_basic_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

const fs::path& DatabaseRun() {
    static const fs::path run = [] {
        const fs::path folder = Folder() / "database";
        const auto names = fixture::MakeSampleDatabase(folder / "samples.par", 4000, 0, 40);
        fixture::MakeDataSetFolder(folder, names);
        return folder;
    }();
    return run;
}

AutoRunResults Results() {
    AutoRunResults r;
    r.db = std::make_shared<DataArchive>();
    r.db->OpenFile((DatabaseRun() / "samples.par").string(), true);
    r.phaseDB = std::make_shared<DataArchive>();
    r.outputFolder = DatabaseRun().string();
    r.runType = "AUTO_FILES";
    return r;
}

void BM_HandOverDatabaseRun(benchmark::State& state) {
    MDIMainValues().ZT_DataSource = "DATABASE";
    for (auto _ : state) {
        state.PauseTiming();
        const AutoRunResults r = Results();
        state.ResumeTiming();
        BasicDisplay& w = ShowBasicDisplayRun(r);
        state.PauseTiming();
        if (w.mNumberOfDataFiles != 4000) state.SkipWithError("not every record counted");
        state.ResumeTiming();
    }
    MDIMainValues().ZT_DataSource.clear();
}

void BM_GridTab(benchmark::State& state) {
    BasicDisplay& w = ShowBasicDisplayRun(Results());
    for (auto _ : state) {
        state.PauseTiming();
        w.SelectViewTab(8);
        state.ResumeTiming();
        w.SelectViewTab(7);
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_HandOverDatabaseRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridTab)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    setenv("TROV_HOME", (Folder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    LoadPreferences();
    Prefs().ZTwarnPoorData = 0;
    Prefs().ZTextractWellIDs = 0;
    SetPrompter(std::make_shared<ScriptedPrompter>());
    MDIMain::Instance().resize(1280, 960);
    MDIMain::Instance().show();
    if (!fixture::HaveRealData()) {
        std::fprintf(stderr, "real data folder missing: %s\n", fixture::RealDataDir().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (QWidget* w : LoadedForms("BasicDisplay")) UnloadForm(w);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
