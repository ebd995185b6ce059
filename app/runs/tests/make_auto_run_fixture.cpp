// Runs the automatic pipeline once from a data folder through every stage of the program and
// keeps its folders for the tests of the automatic run's results:
//   make_auto_run_fixture ROOT
// ROOT/data/samples holds the measured samples as x-y text (noisy, shifted mixtures of three
// measured patterns), ROOT/data/phases the three known phases; ROOT/zentrov/out is a file run
// to the automatic-run results window, ROOT/qtrov/out a quality-control run to frmQdisplay.
// Both runs go through their set-up dialog, the import, the examination and the later stages
// with an unattended prompter and the project's cluster program.
// ROOT/<run>/handover.txt tells which window got the run and with which cut level,
// ROOT/<run>/stages.txt the stages called in order, ROOT/qtrov/qtrov.dat the quality-control
// index as the cluster program got it (the program deletes it).
// Exit status 0 when both runs reached their window; a missing real data folder prints
// "TROV_SKIP:" and ends with 0.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/options/modal_form.h"
#include "app/runs/auto_run.h"
#include "app/runs/auto_stages.h"
#include "app/runs/cluster_launch.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"
#include "real_mixtures.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

struct Sample {
    std::vector<double> shares;  // of the phases in the folder's name order
    int shift;
};

// Two of each phase, one shifted a point, and three 3:2 mixtures of the second and third phase.
const Sample kSamples[] = {
    {{1, 0, 0}, 0},      {{1, 0, 0}, 1},      {{0, 1, 0}, 0},       {{0, 1, 0}, -1},     {{0, 0, 1}, 0},
    {{0, 0, 1}, 1},      {{0, 0.6, 0.4}, 0}, {{0, 0.6, 0.4}, 1}, {{0, 0.6, 0.4}, -1},
};

// The known phases as the run lists them (name order) with the measured files they come from.
const char* const kPhaseFiles[][2] = {{"BT86.txt", "BT86.raw"}, {"CuAu.txt", "Cu3Au-2.raw"},
                                      {"Phase B.txt", "xy_text.txt"}};

void WriteXy(const fs::path& file, const std::vector<float>& y) {
    std::ofstream out(file, std::ios::binary);
    out.precision(7);
    const double step = static_cast<double>(kMixtureEnd - kMixtureStart) / (kMixturePoints - 1);
    for (std::size_t i = 0; i < y.size(); ++i)
        out << kMixtureStart + step * static_cast<double>(i) << ' ' << y[i] << "\r\n";
}

bool MakeData(const fs::path& samples, const fs::path& phases) {
    std::vector<std::vector<double>> refs;
    std::mt19937 random(52);
    for (const auto& phase : kPhaseFiles) {
        refs.push_back(Resampled(phase[1]));
        if (refs.back().empty()) return false;
        // Known phases are measured too, with counting noise of their own.
        WriteXy(phases / phase[0], NoisyMixture({refs.back()}, {1.0}, random));
    }
    int k = 0;
    for (const Sample& s : kSamples)
        WriteXy(samples / ("sample" + std::to_string(++k) + ".txt"), NoisyMixture(refs, s.shares, random, s.shift));
    return true;
}

void AnswerDialogs(const fs::path& samples, const fs::path& phases, const fs::path& out) {
    SetModalShower([=](ModalForm& form) {
        if (form.Name() != "AutoRunOptions" && form.Name() != "qRunOptions") return;
        form("lblDataLocation").SetCaption(samples.string());
        form("lblKnownLocation").SetCaption(phases.string());
        form("lblOutputLocation").SetCaption(out.string());
        if (form.Name() == "AutoRunOptions") {
            form("chkUseKnown").SetCheck(1);
            form("chkIncludeKnown").SetCheck(0);
            form("chkMatchRange").SetCheck(0);
            form("chkWait").SetCheck(0);
        }
        form("cmdOK").Click();
    });
}

// The program's stages; the quality-control index is copied as the cluster program gets it,
// since the program consumes it.
class FixtureStages : public AutoRunPipelineStages {
public:
    explicit FixtureStages(fs::path keep) : keep_(std::move(keep)) {}
    std::int16_t runClusterAnalysis(AutoRun& run) override {
        std::error_code ec;
        const fs::path index = fs::path(run.fileloc_trov) / "qtrov.dat";
        if (fs::exists(index, ec)) fs::copy_file(index, keep_, fs::copy_options::overwrite_existing, ec);
        return AutoRunPipelineStages::runClusterAnalysis(run);
    }

private:
    fs::path keep_;
};

// One launcher's run: its set-up dialog answered, then the whole pipeline.
bool RunOnce(const fs::path& samples, const fs::path& phases, const fs::path& root, const char* edition,
             const char* mode) {
    const fs::path out = root / "out";
    fs::create_directories(out);
    SetEdition(edition, edition);
    SetEditionPatternLimit(4000);
    ResetProgramValues();
    AutoRunValues() = AutoRunGlobals{};
    MDIMainValues() = MainWindowValues{};
    MDIMainValues().mode = mode;
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    // The import takes what the folder holds and waits no longer than its short time-out.
    Prefs().ZTdowait = 0;
    // The examination's peak counts and indicators go to the cluster program as extra information.
    Prefs().ZTextrasFileWeight = 0.1f;
    AnswerDialogs(samples, phases, out);

    RecordingAutoRunWindow window;
    RecordingAutoRunHost host;
    FixtureStages stages(root / "qtrov.dat");
    // The time-out after the last file counts sixty times faster than the clock.
    stages.elapsed = [] { return SteadySeconds() * 60.0; };
    AutoRun run(window, host, stages);
    FormLoad(run);
    SetModalShower({});

    std::ofstream handover(root / "handover.txt", std::ios::binary);
    for (std::size_t k = 0; k < host.windows.size(); ++k)
        handover << host.windows[k] << ' ' << host.handedOver[k].cutLevel << ' ' << host.handedOver[k].runType
                 << '\n';
    std::ofstream calls(root / "stages.txt", std::ios::binary);
    for (const std::string& call : stages.calls) calls << call << '\n';
    return !host.windows.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_auto_run_fixture ROOT\n");
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    if (!HaveRealData()) {
        std::printf("TROV_SKIP: the real data folder is absent\n");
        return 0;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    const fs::path samples = root / "data" / "samples", phases = root / "data" / "phases", home = root / "home";
    for (const fs::path& folder : {samples, phases, home}) fs::create_directories(folder);
    setenv("TROV_HOME", home.c_str(), 1);
    LoadPreferences();
    SetPrompter(std::make_shared<UnattendedPrompter>());
    SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    SetClusterWaitTimes(0.05f, 1.0f);
    if (!MakeData(samples, phases)) {
        std::fprintf(stderr, "the fixture's data folders could not be made\n");
        return 1;
    }
    const bool zentrov = RunOnce(samples, phases, root / "zentrov", "ZenTROV", "Auto_Files");
    const bool qtrov = RunOnce(samples, phases, root / "qtrov", "qTROV", "Auto_qTROV");
    std::printf("zentrov %s, qtrov %s\n", zentrov ? "shown" : "not shown", qtrov ? "shown" : "not shown");
    return zentrov && qtrov ? 0 : 1;
}
