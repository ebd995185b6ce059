// A one-set control-file run of n patterns (1000 unless given) through the run driver, without a
// screen, then loading, match-all, clustering and the saved run (no archive). The files are made
// from the real patterns with a fixed seed as an instrument leaves them: 441 points of Poisson
// counts, mixtures of two patterns scaled by 0.6 .. 1.6, every file's 2θ range and peaks moved by
// up to 0.06° on their own (so most pairs meet over a window that is neither one's own range);
// with --same-range, mixtures that all share one range of 2500 points (the earlier files).
// Prints the time from each stage's first status text to the next, and the whole run; then the
// peer script (numpy, scipy, fastcluster on one BLAS thread) does the comparable work on the
// same files, and both times and their ratio are printed. With --write FOLDER it only writes
// the files there, for timing trov_classify and the peer by hand.
//
// Usage: bench_run_driver [n] [--same-range] [--write FOLDER]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/runs/recording_run_driver_host.h"
#include "app/runs/run_driver.h"
#include "app/runs/tests/run_driver_support.h"
#include "platform/prompter.h"

namespace fs = std::filesystem;
using namespace trov::app;
using Steady = std::chrono::steady_clock;

namespace {

// The run window that notes when each stage first speaks.
class TimingHost : public RecordingRunDriverHost {
public:
    struct TimingWindow : RecordingRunWindow {
        void SetStatus(const std::string& text) override {
            RecordingRunWindow::SetStatus(text);
            const std::string stage = text.substr(0, text.find_first_of("0123456789"));
            if (marks.empty() || marks.back().first != stage) marks.emplace_back(stage, Steady::now());
        }
        void Yield() override {}
        std::vector<std::pair<std::string, Steady::time_point>> marks;
    };
    RunWindow& Window() override { return timing; }
    TimingWindow timing;
};

}  // namespace

int main(int argc, char** argv) {
    int n = 1000;
    bool sameRange = false;
    fs::path writeOnly;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--same-range") {
            sameRange = true;
        } else if (a == "--write" && i + 1 < argc) {
            writeOnly = argv[++i];
        } else if (std::atoi(a.c_str()) > 0) {
            n = std::atoi(a.c_str());
        } else {
            std::fprintf(stderr, "Usage: bench_run_driver [n] [--same-range] [--write FOLDER]\n");
            return 2;
        }
    }
    std::string base = (fs::temp_directory_path() / "trov_bench_run_XXXXXX").string();
    if (!::mkdtemp(base.data())) return 1;
    const fs::path folder = base;
    setenv("TROV_HOME", (folder / "home").c_str(), 1);
    fs::create_directories(folder / "home");
    const auto parts = trov::app::test::RealMixtureParts();
    if (parts.parts.size() < 2) {
        std::fprintf(stderr, "bench_run_driver: the real data folder is absent\n");
        std::error_code ec;
        fs::remove_all(folder, ec);
        return 1;
    }
    const auto writeData = [&](const fs::path& data) {
        if (sameRange) {
            trov::app::test::WriteMixtureFolder(data, parts, n, 7, 3, 0.02f);
        } else {
            trov::app::test::MeasuredSet set;
            set.count = n;
            set.seed = 7;
            trov::app::test::WriteMeasuredFolder(data, parts, set);
        }
    };
    if (!writeOnly.empty()) {
        writeData(writeOnly);
        std::printf("%d files in %s\n", n, writeOnly.c_str());
        std::error_code ec;
        fs::remove_all(folder, ec);
        return 0;
    }
    SetEdition("dTROV", "dTROV");
    SetEditionPatternLimit(4000);
    SetPrompter(std::make_shared<trov::UnattendedPrompter>([](const std::string&) {}));
    SetClusterProgramFolder(fs::path(TROVCLUS_PROGRAM).parent_path());
    LoadPreferences();
    Prefs().ZTcreateThumbnails = 0;
    Prefs().MTsaveArchive = 0;

    writeData(folder / "data");
    trov::app::test::WriteControlFile(folder / "run.ctl", {{0, "", (folder / "data").string()}},
                                      (folder / "out").string(), "END");

    TimingHost host;
    MainWindowValuesOfRun main;
    main.mode = "Auto";
    RunDriverValues values;
    values.controlFilePath = (folder / "run.ctl").string();
    RunDriver driver(host, main.Link(), values);
    std::string kind = "Control";
    const Steady::time_point start = Steady::now();
    const RunEnd end = driver.ZTrunMultipleData(kind);
    const Steady::time_point stop = Steady::now();

    std::printf("One data set of %d patterns (%s): run %s in %.2f s\n", n,
                sameRange ? "one shared range" : "measured files, each its own range",
                end == RunEnd::ProgramEnd ? "ended" : "FAILED",
                std::chrono::duration<double>(stop - start).count());
    auto& marks = host.timing.marks;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Steady::time_point next = i + 1 < marks.size() ? marks[i + 1].second : stop;
        std::printf("  %-60s %8.2f s\n", marks[i].first.c_str(), std::chrono::duration<double>(next - marks[i].second).count());
    }
    std::printf("  (before the first status: %.2f s)\n",
                std::chrono::duration<double>((marks.empty() ? stop : marks.front().second) - start).count());

    const double ours = std::chrono::duration<double>(stop - start).count();
    // One BLAS thread; the old kernel the machine may pin for other programs is lifted for the peer.
    const std::string peer = "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 " TROV_PYTHON
                             " " TROV_PEER_SCRIPT " '" + (folder / "data").string() + "'";
    if (FILE* pipe = ::popen(peer.c_str(), "r")) {
        char line[256] = {};
        int count = 0;
        double load = 0, match = 0, cluster = 0, total = 0;
        const bool read = std::fgets(line, sizeof line, pipe) &&
                          std::sscanf(line, "peer %d %lf %lf %lf %lf", &count, &load, &match, &cluster, &total) == 5;
        char blas[256] = {};
        const bool named = std::fgets(blas, sizeof blas, pipe) != nullptr;
        if (::pclose(pipe) == 0 && read) {
            std::printf("Peer (numpy, scipy, fastcluster): %.2f s (loading %.2f, matching %.2f, clustering %.2f)\n",
                        total, load, match, cluster);
            if (named) std::printf("  peer's %s", blas);
            std::printf("Ours / peer: %.2f\n", ours / total);
        } else {
            std::printf("The peer script did not run (needs python3-numpy, -scipy and -fastcluster)\n");
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return end == RunEnd::ProgramEnd ? 0 : 1;
}
