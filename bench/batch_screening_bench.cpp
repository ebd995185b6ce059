// Batch screening of a generated tree of 10,000 pattern files of 1000 points (ten folders of
// noisy, shifted mixtures of the real patterns, the output folder inside the tree): the walk,
// loading, matching by the match-all's weighted rank and linear correlations, the sort and the
// best-results database of the best 50.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/runs/batch_screening.h"
#include "bench/real_profiles.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

// Ten folders of 1000 files give the 10,000 candidates.
constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 1000;
constexpr int kPoints = 1000;

fs::path BenchFolder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_screen_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// Built once, on the first call. BM_ScreenTree makes that call before its loop, so writing the
// files is not timed.
const fs::path& Tree() {
    static const fs::path tree = [] {
        const fs::path root = BenchFolder() / "tree";
        const std::vector<trov::bench::Profile> real = trov::bench::RealProfiles(
            {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw", "1517474.cif"}, "bench_batch_screening");
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = root / ("set" + std::to_string(f)) / "scans";
            fs::create_directories(folder);
            // The last part of the expression 5500u + f gives each folder its own value, while the
            // file names repeat from folder to folder.
            trov::bench::WriteMixtureFiles(folder, real, kFilesPerFolder, kPoints, 5500u + f, ".txt", true);
        }
        fs::create_directories(root / "out");
        // The reference is a copy placed outside the tree, so the walk does not meet it. Its
        // original stays in set0, so one candidate is identical to the reference.
        fs::copy_file(root / "set0" / "scans" / "sample_0000.txt", BenchFolder() / "reference.txt");
        return root;
    }();
    return tree;
}

// The pre-screening window's controls without a window.
class BenchWindow : public ScreeningWindow {
public:
    // The getters supply the whole input of a screening; the setters and grid calls do nothing, so
    // no display work enters the timing.
    std::string ReferenceFile() override { return (BenchFolder() / "reference.txt").string(); }
    std::string DataFolder() override { return Tree().string() + "/"; }
    std::string OutputFolder() override { return (Tree() / "out").string() + "/"; }
    // Must agree with the 50 results that BM_ScreenTree checks for.
    std::string MaxBestText() override { return "50"; }
    void SetMaxBestText(const std::string&) override {}
    std::string MinText() override { return "0.02"; }
    // Needed because the data files lie two levels down, as in set0/scans, with none directly in
    // the root.
    bool Recursive() override { return true; }
    void SetTotalFileCountText(const std::string&) override {}
    void SetNumMatchedText(const std::string&) override {}
    void SetMatchedText(const std::string&) override {}
    void SetProgressMaximum(std::int32_t) override {}
    void SetProgressValue(std::int32_t) override {}
    void SetBusy(bool) override {}
    void SetRunning(bool) override {}
    void AddGridRow(const std::string&) override {}
    void FinishGrid(std::int32_t) override {}
    void PumpEvents() override {}
};

void BM_ScreenTree(benchmark::State& state) {
    Tree();
    SetEventPump([] {});
    BenchWindow window;
    std::int32_t files = 0;
    for (auto _ : state) {
        // Each pass starts from a new state, so nothing is carried over from the one before.
        ScreeningState s;
        const ScreeningOutcome out = runScreening(window, s);
        // A pass counts only if it ended without error and returned the full 50 results. Otherwise
        // the message gives the counts, for instance "screened 10000 files, matched 30, kept 30",
        // which show at what stage files dropped out.
        if (out.endedInError || out.returned != 50) {
            const std::string why = "screened " + std::to_string(out.fileCount) + " files, matched " +
                                    std::to_string(out.matched) + ", kept " + std::to_string(out.kept) +
                                    (out.endedInError ? ", ended in error" : "");
            state.SkipWithError(why.c_str());
        }
        files = out.matched;
        // The output folder lies inside the tree that is walked, so the results and logs are
        // removed to give the next pass the same tree.
        fs::remove(s.bestResultsDatabase);
        fs::remove(Tree() / "out" / "pre-processlog.txt");
        fs::remove(Tree() / "out" / "pre-processlog-errors.txt");
    }
    state.counters["files"] = files;
    // kIsRate divides by the time of all iterations together, so the count has to be multiplied by
    // the iterations here: 10,000 files in one pass of 25 s give 400 per second.
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(files) * state.iterations(),
                                                        benchmark::Counter::kIsRate);
    // Takes the empty pump away again, so it does not outlast this benchmark.
    SetEventPump({});
}
BENCHMARK(BM_ScreenTree)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before LoadPreferences, so that the settings are looked for in the benchmark's
    // own new folder and not in the user's.
    setenv("TROV_HOME", (BenchFolder() / "home").c_str(), 1);
    fs::create_directories(BenchFolder() / "home");
    // The match-all switches and weights as a new user has them.
    LoadPreferences();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With the error code a failed removal does not throw, so it cannot turn a finished run into a
    // failed one.
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
