// The automatic run's detailed report with graphics on a run of 2000 patterns: the cluster
// program run once on the correlations of planted profile families (four families of 500), the
// sample database of noisy, shifted mixtures of the real diffraction patterns. Each iteration
// reads the run's databases, writes the report into a fresh report page with the five views
// drawn in a graphics frame and their framebuffers taken, and saves it as rich text.
// Milliseconds per report. Run under xvfb-run -a.

#include <QApplication>
#include <QFrame>
#include <QTextEdit>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/settings.h"
#include "app/results/report_inputs.h"
#include "app/results/report_pane.h"
#include "app/results/report_pictures.h"
#include "app/results/tests/results_fixture.h"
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
        std::string t = (fs::temp_directory_path() / "trov_bench_autoreport_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// The run's folder with the cluster program's results; empty when the program failed.
fs::path Run() {
    static const fs::path run = [] {
        const fs::path folder = Folder() / "run";
        fs::create_directories(folder);
        views::testing::WriteClusterInput(folder,
                                          views::testing::ProfileFamilyCorrelations({500, 500, 500, 500}, 2000));
        if (!views::testing::RunClusterProgram(folder) || !fs::exists(folder / "dendrogram.dat")) return fs::path();
        const auto names = fixture::MakeSampleDatabase((folder / "samples.par").string(), kPatterns, 0, 40);
        std::string labels;
        for (const std::string& n : names) labels += n + "\r\n";
        fixture::WriteText(folder / "labels.dat", labels);
        fixture::WriteText(folder / "report_temp1.tmp", "Processing options of the benchmark run\r\n");
        return folder;
    }();
    return run;
}

void BM_DetailedReportWithGraphics(benchmark::State& state) {
    const fs::path run = Run();
    if (run.empty()) {
        state.SkipWithError("the cluster program made no results");
        return;
    }
    QWidget host;
    host.resize(1200, 900);
    host.show();
    int pictures = 0;
    for (auto _ : state) {
        auto* page = new ReportPage(&host);
        page->setGeometry(0, 0, 1200, 900);
        auto* frame = new QFrame(&host);
        frame->hide();
        RunReportInputs in;
        in.automaticRun = true;
        in.appTitle = "ZenTROV";
        in.fields = ReportFields();
        ReportDataSet set;
        set.folder = run;
        set.sampleCount = kPatterns;
        ReadReportDataSet(set, (run / "samples.par").string(), "");
        in.sets = {set};
        pictures = 0;
        in.picture = [&](const ReportDataSet& s, const ReportView& view) {
            ReportPictureFrame f;
            f.frame = frame;
            f.page = QRect(0, 0, 1100, 800);
            f.pane = page->ReportPane;
            f.patternCount = kPatterns;
            LoaderInputs loader;
            loader.numPatterns = kPatterns;
            auto picture = DrawReportViewPicture(f, loader, s, view);
            if (picture) ++pictures;
            return picture;
        };
        WriteRunReport(*page->Sink(), in, {false, true, true});
        ReportPage::SaveReport(*page->ReportPane->document(), (Folder() / "report").string(), 1);
        state.PauseTiming();
        delete page;
        delete frame;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pictures"] = pictures;
}

BENCHMARK(BM_DetailedReportWithGraphics)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("TROV_HOME", (Folder() / "home").c_str(), 1);
    QApplication app(argc, argv);
    LoadPreferences();
    SetPrompter(std::make_shared<ScriptedPrompter>());
    if (!fixture::HaveRealData()) {
        std::fprintf(stderr, "real data folder missing: %s\n", fixture::RealDataDir().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
