// Tab changes of the multi-dataset results window on a run of 2000 patterns: the cluster
// program run once on the correlations of planted profile families (four families of 500), the
// sample database of noisy, shifted mixtures of the real diffraction patterns (40 different
// ones repeated), no reference database (the pies are pseudo pies). Each iteration selects the
// dendrogram tab with its group report pending (the view made, the groups fetched and written
// to the run log) or the pie tab (the dendrogram converted into "pseudo_pie.dat", the pies
// made). Milliseconds per tab change. Run under xvfb-run -a.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/settings.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/scripted_prompter.h"
#include "views/testing/engine_fixture.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

constexpr int kPatterns = 2000;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_views_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// The run's folder with the cluster program's results; empty when the program failed.
std::shared_ptr<ResultsRun> Run() {
    const fs::path run = Folder() / "run";
    fs::create_directories(run);
    views::testing::WriteClusterInput(run, views::testing::ProfileFamilyCorrelations({500, 500, 500, 500}, 2000));
    if (!views::testing::RunClusterProgram(run) || !fs::exists(run / "dendrogram.dat")) return nullptr;
    RunDescription r;
    r.numDataSets = 1;
    r.dataSetUsed = {1, 0, 0, 0};
    r.dataTypeName[0] = "Powder XRD";
    r.dataTypeLabel[0] = "PXRD";
    r.outputFolder = run.string() + "/";
    r.combinationFolder[0] = r.outputFolder;
    r.sampleDatabase[0] = (run / "samples.par").string();
    r.dataLocation[0] = "/data/";
    r.sourceKind[0] = "FILES";
    r.sampleCount[0] = kPatterns;
    const auto names = fixture::MakeSampleDatabase(r.sampleDatabase[0], kPatterns, 0, 40);
    std::string labels;
    for (const std::string& n : names) labels += n + "\r\n";
    fixture::WriteText(run / "labels.dat", labels);
    return MakeResultsRun(r, false);
}

multiDisplay2* Window() {
    static multiDisplay2* w = [] {
        auto run = Run();
        if (!run) return static_cast<multiDisplay2*>(nullptr);
        multiDisplay2* window = OpenRunResultsWindow(run);
        window->AskToSave = false;
        return window;
    }();
    return w;
}

void BM_DendrogramTab(benchmark::State& state) {
    multiDisplay2* w = Window();
    if (!w) {
        state.SkipWithError("the cluster program made no results");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w->SelectViewTab(9);  // away: the views go
        w->mGroupsPending = true;
        state.ResumeTiming();
        w->SelectViewTab(2);
        state.PauseTiming();
        if (w->mTreeWindow == 0 || w->mNumberOfClusters < 1) state.SkipWithError("no dendrogram or no groups");
        state.ResumeTiming();
    }
}

void BM_PseudoPieTab(benchmark::State& state) {
    multiDisplay2* w = Window();
    if (!w) {
        state.SkipWithError("the cluster program made no results");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w->SelectViewTab(9);
        fs::remove(fs::path(w->fileloc_trov) / "pseudo_pie.dat");
        state.ResumeTiming();
        w->SelectViewTab(1);
        state.PauseTiming();
        if (w->mPieWindow == 0 || !fs::exists(fs::path(w->fileloc_trov) / "pseudo_pie.dat"))
            state.SkipWithError("no pseudo pies");
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DendrogramTab)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PseudoPieTab)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    setenv("TROV_HOME", (Folder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    LoadPreferences();
    Prefs().ZTwarnPoorData = 0;
    SetPrompter(std::make_shared<ScriptedPrompter>());
    MDIMain::Instance().resize(1280, 960);
    MDIMain::Instance().show();
    if (!fixture::HaveRealData()) {
        std::fprintf(stderr, "real data folder missing: %s\n", fixture::RealDataDir().c_str());
        return 1;
    }
    if (!Window()) std::fprintf(stderr, "the cluster program made no results\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
