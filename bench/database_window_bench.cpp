// The database window over a database of 4000 records of 2500 points each, drawn offscreen:
//   Bind/FirstTime   binding a database whose records all need normalising (each is rewritten),
//   Bind/Again       binding it once more (nothing left to rewrite),
//   Remove100Rows    removing a block of 100 rows of the bound window.
// The records are noisy, shifted mixtures of the real diffraction patterns (synthetic peaks when
// those are absent). Times are milliseconds per operation; the targets are 2 s and 1 s.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/database/db_info.h"
#include "app/shell/mdi_main.h"
#include "app/options/current_options.h"
#include "bench/mixture_database.h"
#include "pattern/archive_exports.h"
#include "platform/scripted_prompter.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

constexpr int kRecords = 4000;
constexpr int kPoints = 2500;
// With 2500 points the angles run from 5.0 to 5.0 + 2499 * 0.02 = 54.98.
constexpr double kStart = 5.0, kStep = 0.02;

// The folder object is made on the first call, which main makes before QApplication exists because
// TROV_HOME needs its path; every later call shares it.
trov::bench::MixtureDatabaseFolder& Data() {
    static trov::bench::MixtureDatabaseFolder data("bench_database_window", 7, kRecords, kPoints, kStart, kStep);
    return data;
}

// The benchmarks close the window through parentWidget(), so it has to go through ShowChild before
// it is used.
DBInfo* NewWindow() {
    auto* w = new DBInfo;
    MDIMain::Instance().ShowChild(w);
    return w;
}

// Binding rewrites the records, so each pass needs its own fresh copy; a reused one would measure
// the second case instead. Copying, opening and closing happen while the clock is stopped. The
// grid has one row more than the records: 4001 for 4000.
void BM_Bind_FirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<DataArchive> db = Data().FreshCopy("first.par");
        DBInfo* w = NewWindow();
        state.ResumeTiming();
        w->SetDB(db);
        state.PauseTiming();
        if (w->GridRows() != kRecords + 1) state.SkipWithError("not every record listed");
        w->parentWidget()->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_Bind_Again(benchmark::State& state) {
    std::shared_ptr<DataArchive> db = Data().FreshCopy("again.par");
    DBInfo* first = NewWindow();
    // This untimed binding does the rewriting, so the timed ones below find the same archive
    // already normalised.
    first->SetDB(db);
    for (auto _ : state) {
        state.PauseTiming();
        DBInfo* w = NewWindow();
        state.ResumeTiming();
        w->SetDB(db);
        state.PauseTiming();
        w->parentWidget()->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    first->parentWidget()->close();
}

void BM_Remove100Rows(benchmark::State& state) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    // Takes the place of the prompter main installed, so that the answer queued in each pass is
    // the one the removal gets.
    SetPrompter(prompter);
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<DataArchive> db = Data().FreshCopy("remove.par");
        DBInfo* w = NewWindow();
        w->SetDB(db);
        // Both ends count: 1001 to 1100 is 100 rows, which leaves 3900 records and 3901 grid rows
        // in the check below.
        w->SelectGridRows(1001, 1100);
        // Must be queued before the click, since nobody is there to answer a question during the
        // run.
        prompter->QueueMessage(MsgAnswer::Yes);
        state.ResumeTiming();
        w->cmdRemove_Click();
        state.PauseTiming();
        if (db->count() != kRecords - 100 || w->GridRows() != kRecords - 99) state.SkipWithError("rows not removed");
        w->parentWidget()->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    SetPrompter(nullptr);
}

// The fixed count keeps the library from choosing its own number of passes, each of which has a
// costly untimed setup.
BENCHMARK(BM_Bind_FirstTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bind_Again)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Remove100Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so this comes first; a value already
    // set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TROV_HOME", (Data().Folder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    LoadPreferences();
    InstallOptionsAsLiveOptions();
    SetEventPump([] { QCoreApplication::processEvents(); });
    SetPrompter(std::make_shared<ScriptedPrompter>());
    MDIMain::Instance();
    // Called ahead of the benchmarks so that its work stays out of their times.
    Data().Source();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error code a failed removal does not throw, and the exit status stays 0.
    fs::remove_all(Data().Folder(), ec);
    return 0;
}
