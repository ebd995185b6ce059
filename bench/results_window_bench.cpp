// Opening a multi-dataset results window on a data set of a "DATABASE" run of 4000 records,
// offscreen: the databases opened, the list and tabs filled, the low-signal test over every
// record, the labels read and each record's sample information read once. The records are
// noisy, shifted mixtures of the real diffraction patterns (40 different ones repeated).
// Milliseconds per window; the target is about a second.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "platform/scripted_prompter.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

constexpr int kRecords = 4000;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_results_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

std::shared_ptr<ResultsRun> Run() {
    static const RunDescription description = [] {
        RunDescription r;
        r.numDataSets = 1;
        r.dataSetUsed = {1, 0, 0, 0};
        r.dataTypeName[0] = "Powder XRD";
        r.dataTypeLabel[0] = "PXRD";
        r.outputFolder = (Folder() / "run").string() + "/";
        r.combinationFolder[0] = r.outputFolder;
        r.sampleDatabase[0] = (Folder() / "run" / "samples.par").string();
        r.dataLocation[0] = "/data/";
        r.sourceKind[0] = "DATABASE";
        r.sampleCount[0] = kRecords;
        const auto names = fixture::MakeSampleDatabase(r.sampleDatabase[0], kRecords, 0, 40);
        fixture::MakeDataSetFolder(Folder() / "run", names);
        return r;
    }();
    return MakeResultsRun(description, false);
}

void BM_OpenDatabaseRunWindow(benchmark::State& state) {
    auto run = Run();
    for (auto _ : state) {
        multiDisplay2* w = OpenRunResultsWindow(run);
        state.PauseTiming();
        if (w->mNumPatterns != kRecords) state.SkipWithError("not every record counted");
        w->AskToSave = false;
        UnloadForm(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenDatabaseRunWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TROV_HOME", (Folder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    LoadPreferences();
    Prefs().ZTwarnPoorData = 1;
    MDIMainValues().ZT_DataSource = "DATABASE";
    SetPrompter(std::make_shared<ScriptedPrompter>());
    MDIMain::Instance();
    if (!fixture::HaveRealData()) {
        std::fprintf(stderr, "real data folder missing: %s\n", fixture::RealDataDir().c_str());
        return 1;
    }
    Run();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
