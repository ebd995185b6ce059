// Runs the automatic pipeline once over a filled sample database and keeps its folders for the
// tests of the automatic run's results:
//   make_auto_run_fixture ROOT
// ROOT/data holds the samples (noisy, shifted mixtures of three measured patterns, screened as
// the examination leaves them) and the three known phases; ROOT/zentrov/out is a whole run to
// the automatic-run results window, ROOT/qtrov/out a quality-control run to frmQdisplay.
// ROOT/<run>/handover.txt tells which window got the run and with which cut level.
// Exit status 0 when both runs reached their window; a missing real data folder prints
// "TROV_SKIP:" and ends with 0.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/options/current_options.h"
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
    std::vector<double> shares;
    int shift;
    const char* verdict;  // "nearestKnownPhase" as the examination leaves it
};

// Two of each phase, shifted a little, and three 3:1 mixtures of the first two.
const Sample kSamples[] = {
    {{1, 0, 0}, 0, "1"},        {{1, 0, 0}, 2, "1"},        {{0, 1, 0}, 0, "2"},
    {{0, 1, 0}, -2, "2"},       {{0, 0, 1}, 0, "3"},        {{0, 0, 1}, 1, "3"},
    {{0.75, 0.25, 0}, 0, "0"}, {{0.75, 0.25, 0}, 1, "0"}, {{0.75, 0.25, 0}, -1, "0"},
};

bool MakeData(const fs::path& data) {
    const std::vector<std::vector<double>> refs{Resampled("Cu3Au-2.raw"), Resampled("xy_text.txt"),
                                                Resampled("BT86.raw")};
    for (const auto& r : refs)
        if (r.empty()) return false;
    DataArchive phases;
    if (phases.NewFile((data / "knownPhaseDB.par").string()) != 0) return false;
    const char* names[] = {"CuAu.raw", "Phase B.raw", "BT86.raw"};
    for (std::size_t j = 0; j < refs.size(); ++j) {
        auto p = MeasuredPattern(std::vector<float>(refs[j].begin(), refs[j].end()), names[j]);
        if (phases.AddPattern(*p, names[j]) != 0) return false;
    }
    phases.Flush();
    DataArchive samples;
    if (samples.NewFile((data / "samples.par").string()) != 0) return false;
    std::mt19937 random(52);
    int k = 0;
    for (const Sample& s : kSamples) {
        const std::string name = "sample" + std::to_string(++k) + ".raw";
        auto p = MeasuredPattern(NoisyMixture(refs, s.shares, random, s.shift), name);
        p->item("nearestKnownPhase", Variant::Str(BStr(s.verdict)));
        p->item("possMixture", Variant::I2(std::string(s.verdict) == "0" ? 1 : 0));
        p->item("crystalline", Variant::I2(1));
        if (samples.AddPattern(*p, name) != 0) return false;
    }
    samples.Flush();
    return true;
}

// One launcher's run: the known-phase set-up on the sample database, then the pipeline.
bool RunOnce(const fs::path& data, const fs::path& root, const char* edition) {
    const fs::path out = root / "out";
    fs::create_directories(out);
    SetEdition(edition, edition);
    SetEditionPatternLimit(4000);
    ResetProgramValues();
    AutoRunValues() = AutoRunGlobals{};
    MDIMainValues().mode = "Auto";
    MDIMainValues().ZT_SelectedZenTROV = "TRUE";
    SetRunDataLocation((data / "samples.par").string());
    SetRunReferenceLocation((data / "knownPhaseDB.par").string());
    SetRunOutputFolder(out.string());

    RecordingAutoRunWindow window;
    RecordingAutoRunHost host;
    AutoRunComputingStages stages;
    AutoRun run(window, host, stages);
    FormLoad(run);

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
    const fs::path data = root / "data", home = root / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    setenv("TROV_HOME", home.c_str(), 1);
    LoadPreferences();
    SetPrompter(std::make_shared<UnattendedPrompter>());
    SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    SetClusterWaitTimes(0.05f, 1.0f);
    if (!MakeData(data)) {
        std::fprintf(stderr, "the fixture's databases could not be made\n");
        return 1;
    }
    const bool zentrov = RunOnce(data, root / "zentrov", "ZenTROV");
    const bool qtrov = RunOnce(data, root / "qtrov", "qTROV");
    std::printf("zentrov %s, qtrov %s\n", zentrov ? "shown" : "not shown", qtrov ? "shown" : "not shown");
    return zentrov && qtrov ? 0 : 1;
}
