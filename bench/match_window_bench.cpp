// Opening the matching window on a database of 4000 records of 2500 points each, offscreen:
//   Open/FirstTime   no record has "Ignore" or "maxIntensity" yet, so each is rewritten,
//   Open/Again       a further window on the same database (nothing left to rewrite).
// The records are noisy, shifted mixtures of the real diffraction patterns (synthetic peaks when
// those are absent). Times are milliseconds per opening; the target is about a second.

#include <QApplication>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/matching/qt/frm_match.h"
#include "app/shell/mdi_main.h"
#include "bench/mixture_database.h"
#include "pattern/archive_exports.h"
#include "platform/scripted_prompter.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

constexpr int kRecords = 4000;
constexpr int kPoints = 2500;
constexpr double kStart = 5.0, kStep = 0.02;

trov::bench::MixtureDatabaseFolder& Data() {
    static trov::bench::MixtureDatabaseFolder data("bench_match_window", 11, kRecords, kPoints, kStart, kStep);
    return data;
}

// Opens a window on record 17 of the database as the database window's Match command does.
frmMatch* Open(std::shared_ptr<DataArchive>& db) {
    std::shared_ptr<Pattern> sample = db->GetPattern(17);
    short index = 17;
    auto* w = new frmMatch;
    w->setDataSources(sample, db, index);
    MDIMain::Instance().ShowChild(w);
    return w;
}

void Close(frmMatch* w) {
    w->parentWidget()->close();
    QCoreApplication::processEvents();
}

void BM_Open_FirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<DataArchive> db = Data().FreshCopy("first.par");
        state.ResumeTiming();
        frmMatch* w = Open(db);
        state.PauseTiming();
        if (db->GetPattern(kRecords)->item("Ignore").deref().isNull()) state.SkipWithError("records not prepared");
        Close(w);
        state.ResumeTiming();
    }
}

void BM_Open_Again(benchmark::State& state) {
    std::shared_ptr<DataArchive> db = Data().FreshCopy("again.par");
    Close(Open(db));
    for (auto _ : state) {
        frmMatch* w = Open(db);
        state.PauseTiming();
        Close(w);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Open_FirstTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open_Again)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TROV_HOME", (Data().Folder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    LoadPreferences();
    SetEventPump([] { QCoreApplication::processEvents(); });
    SetPrompter(std::make_shared<ScriptedPrompter>());
    MDIMain::Instance();
    Data().Source();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Data().Folder(), ec);
    return 0;
}
