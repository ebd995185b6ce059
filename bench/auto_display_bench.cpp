// The automatic-run and single-set results windows. BM_HandOverDatabaseRun (and its single-set
// form): a hand-over of a "DATABASE" run of 4000 records (noisy, shifted mixtures of the real
// diffraction patterns, 40 different ones repeated): the sample information of every record read
// once, the grid filled; about a second is the target. BM_ViewTab: each of the six view tabs
// selected on a run of 2000 patterns that the cluster program clustered (four planted profile
// families of 500), the previous views closed and the tab's view made from its files.
// BM_SingleSetGridTab: the single-set window's "Numerical Results" tab clicked on the 4000-record
// run, which closes the views and redraws sample 1. Milliseconds per hand-over or tab. Run under
// xvfb-run -a.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/settings.h"
#include "app/results/auto_display.h"
#include "app/results/basic_display.h"
#include "app/results/tests/results_fixture.h"
#include "app/runs/auto_run.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/scripted_prompter.h"
#include "views/testing/engine_fixture.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_auto_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

AutoRunResults Results(const fs::path& run, const std::string& database) {
    AutoRunResults r;
    r.db = std::make_shared<DataArchive>();
    r.db->OpenFile(database, true);
    r.phaseDB = std::make_shared<DataArchive>();
    r.outputFolder = run.string();
    r.runType = "AUTO_FILES";
    return r;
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

AutoRunResults DatabaseRunResults() { return Results(DatabaseRun(), (DatabaseRun() / "samples.par").string()); }

// The 4000-record run handed to the window show makes; after runs untimed.
template <typename Show, typename After>
void TimeHandOver(benchmark::State& state, Show show, After after) {
    MDIMainValues().ZT_DataSource = "DATABASE";
    for (auto _ : state) {
        state.PauseTiming();
        const AutoRunResults r = DatabaseRunResults();
        state.ResumeTiming();
        auto& w = show(r);
        state.PauseTiming();
        if (w.mNumberOfDataFiles != 4000) state.SkipWithError("not every record counted");
        after(w);
        state.ResumeTiming();
    }
    MDIMainValues().ZT_DataSource.clear();
}

void BM_HandOverDatabaseRun(benchmark::State& state) {
    TimeHandOver(state, ShowAutoDisplayRun, [](AutoDisplay& w) { w.SelectViewTab(9); });
}

void BM_SingleSetHandOverDatabaseRun(benchmark::State& state) {
    TimeHandOver(state, ShowBasicDisplayRun, [](BasicDisplay&) {});
}

void BM_SingleSetGridTab(benchmark::State& state) {
    BasicDisplay& w = ShowBasicDisplayRun(DatabaseRunResults());
    for (auto _ : state) {
        state.PauseTiming();
        w.SelectViewTab(8);
        state.ResumeTiming();
        w.SelectViewTab(7);
        QCoreApplication::processEvents();
    }
}

AutoDisplay* ClusteredRun() {
    static AutoDisplay* w = [] {
        const fs::path run = Folder() / "clustered";
        fs::create_directories(run);
        views::testing::WriteClusterInput(run, views::testing::ProfileFamilyCorrelations({500, 500, 500, 500}, 2000));
        if (!views::testing::RunClusterProgram(run) || !fs::exists(run / "dendrogram.dat"))
            return static_cast<AutoDisplay*>(nullptr);
        fixture::MakeSampleDatabase(run / "samples.par", 2000, 0, 40);
        AutoDisplay* window = &ShowAutoDisplayRun(Results(run, (run / "samples.par").string()));
        if (auto* sub = window->parentWidget()) sub->showMaximized();
        return window;
    }();
    return w;
}

void BM_ViewTab(benchmark::State& state) {
    AutoDisplay* w = ClusteredRun();
    if (!w) {
        state.SkipWithError("the cluster program made no results");
        return;
    }
    const int tab = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        w->SelectViewTab(9);
        w->CloseResultWindows();
        state.ResumeTiming();
        w->SelectViewTab(tab);
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_HandOverDatabaseRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SingleSetHandOverDatabaseRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SingleSetGridTab)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ViewTab)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    for (const char* kind : {"AutoDisplay", "BasicDisplay"})
        for (QWidget* w : LoadedForms(kind)) UnloadForm(w);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
