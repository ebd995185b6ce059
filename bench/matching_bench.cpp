// Times the matching commands on databases of noisy, shifted mixtures of real patterns:
//   bench_matching [n ...]     (default: 1000 4000)
// For each n: n patterns of 2,500 points (22 to 71.98 at 0.02) made from the real files' processed
// profiles, each peak-searched, in a database file; then match-all with all four tests on every
// hardware thread (the stages timed from the command's status texts) and, for the largest n,
// the single match of one pattern and the mixture analysis's screening against all of them.
// Needs the real data folder; without it the patterns are synthetic diffraction profiles.

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/settings.h"
#include "app/matching/match_all.h"
#include "app/matching/mixture_analysis.h"
#include "app/matching/peak_matching.h"
#include "app/matching/single_match.h"
#include "pattern/processing_exports.h"
#include "mixture_patterns.h"
#include "platform/scripted_prompter.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

using bench::Components;
using bench::Mixture;

using Clock = std::chrono::steady_clock;

// For each requested size, fills a database with generated mixtures, prints statistics on their
// peaks and times the match-all command over them, with a single match and a mixture screening
// added for the last size. StageTimes is handed to the commands as their progress object and
// stamps each status text with wall and CPU time; Report turns those stamps into a duration per
// stage. A scripted prompter stands in for the user, so answers have to be queued before the
// command that asks for them. Each database is closed and deleted before the next size begins.
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// CPU seconds of every thread of this process so far: on a busy machine the wall time says
// little, the CPU time divided by the cores says what an idle machine would take.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Adds user and system time, each given as whole seconds plus microseconds: 2 s and 500000 us
    // make 2.5.
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// Marks the wall and CPU time of every status change.
class StageTimes : public CommandProgress {
public:
    // A stamp marks the moment a text arrives, which is the end of the stretch before it and not
    // the end of the stage it names.
    void Status(const std::string& text) override { stages.push_back({text, Clock::now(), CpuSeconds()}); }
    struct Stage {
        std::string text;
        Clock::time_point at;
        double cpu;
    };
    std::vector<Stage> stages;
};

void Report(const char* what, const StageTimes& times, Clock::time_point t0, double cpu0, Clock::time_point t1,
            double cpu1) {
    // hardware_concurrency may return 0 when the number is unknown; the max keeps the division
    // below defined.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("  %s: %.2f s wall, %.2f s CPU (%.2f s on %u idle cores)\n", what,
                std::chrono::duration<double>(t1 - t0).count(), cpu1 - cpu0, (cpu1 - cpu0) / cores, cores);
    auto previous = t0;
    double previousCpu = cpu0;
    for (const auto& stage : times.stages) {
        std::printf("    %-34s %8.3f s wall %8.3f s CPU\n", ("until \"" + stage.text + "\"").c_str(),
                    std::chrono::duration<double>(stage.at - previous).count(), stage.cpu - previousCpu);
        previous = stage.at;
        previousCpu = stage.cpu;
    }
    std::printf("    %-34s %8.3f s wall %8.3f s CPU\n", "to the end",
                std::chrono::duration<double>(t1 - previous).count(), cpu1 - previousCpu);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::int32_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 4000};

    // A writable array, because mkdtemp puts the final folder name into it.
    char home[] = "/tmp/trov_bench_matching_XXXXXX";
    const fs::path folder = ::mkdtemp(home);
    // Set before LoadPreferences, so the variable already points to the new, empty folder when the
    // preferences are loaded.
    setenv("TROV_HOME", folder.c_str(), 1);
    LoadPreferences();
    SetEdition("dTROV", "dTROV");
    SetEditionPatternLimit(4000);
    // Kept in a variable as well as handed over, because answers are queued on it further down.
    auto prompter = std::make_shared<ScriptedPrompter>();
    SetPrompter(prompter);

    const auto parts = Components();
    std::printf("%zu component profiles; %u hardware threads\n", parts.size(), std::thread::hardware_concurrency());
    for (std::int32_t n : sizes) {
        const fs::path dbFile = folder / ("bench" + std::to_string(n) + ".par");
        auto t0 = Clock::now();
        DataArchive db;
        db.NewFile(dbFile.string());
        std::unique_ptr<Pattern> first;
        for (std::int32_t i = 0; i < n; ++i) {
            // The number passed depends on i alone, so pattern 17 is asked for in the same way in
            // a database of 1000 as in one of 4000.
            auto p = Mixture(parts, static_cast<unsigned>(i + 1));
            db.AddPattern(*p, "mix" + std::to_string(i + 1) + ".raw");
            // Keeps pattern 1 in memory as the sample for the later single match and screening.
            // The move has to follow AddPattern, which still uses the pattern.
            if (i == 0) first = std::move(p);
        }
        db.Flush();
        std::printf("n = %d: database made in %.1f s\n", n, Since(t0));
        {
            double peaks = 0, width = 0, windows = 0;
            // Records count from 1 here, unlike i in the loop above. At most 50 are looked at,
            // which keeps this check short for large databases.
            for (std::int32_t i = 1; i <= std::min(n, 50); ++i) {
                auto p = db.GetPattern(i);
                PeakPattern pp(*p, 5);
                peaks += pp.windows().size();
                // Sums the widths for a mean over all windows: 10 to 16 and 30 to 34 give (6 + 4)
                // / 2 = 5 points.
                for (const auto& w : pp.windows()) { width += w.right - w.left; ++windows; }
            }
            std::printf("  peaks per pattern %.1f, window width %.1f points\n", peaks / std::min(n, 50), windows ? width / windows : 0.0);
        }

        // When the variable is set, to whatever value, match-all first runs with only the last two
        // tests on 1, 2, 4 and 8 threads, which shows how they scale. The full run below still
        // follows.
        if (getenv("BENCH_PEAKS_ONLY")) {
            for (int th : {1, 2, 4, 8}) {
                MatchAllInput pin;
                pin.tests = {0, 0, 1, 1};
                pin.matchAllLimit = 4000;
                pin.threads = th;
                auto q0 = Clock::now();
                RunMatchAll(pin, db, SilentProgress());
                std::printf("  peaks only, %d threads: %.2f s\n", th, Since(q0));
            }
        }
        MatchAllInput in;
        in.tests = {1, 1, 1, 1};
        in.weightTexts = {"0.25", "0.25", "0.25", "0.25"};
        in.matchAllLimit = 4000;
        const fs::path results = folder / "matchall.txt";
        // Above 250 patterns the run is given an OK and then a file choice, in that order, so its
        // results go to matchall.txt. The limit has to agree with the size at which the command
        // starts to ask: an answer not used would stay queued for a later command.
        if (n > 250) {
            prompter->QueueMessage(MsgAnswer::OK);
            FileDialogResult chosen;
            chosen.accepted = true;
            chosen.files = {results.string()};
            prompter->QueueFile(chosen);
        }
        StageTimes times;
        t0 = Clock::now();
        const double cpu0 = CpuSeconds();
        const MatchAllOutcome out = RunMatchAll(in, db, times);
        const auto t1 = Clock::now();
        // The end time was read just before, so building this title is not part of the wall time.
        // The temporary string lives until Report returns, which keeps its c_str() valid.
        Report(("match-all, all four tests, " + std::to_string(n) + " patterns").c_str(), times, t0, cpu0, t1,
               CpuSeconds());
        std::printf("    result: %s%s\n", out.failed ? "failed" : "done",
                    out.output == MatchAllOutcome::Output::File ? " (written to a file)" : "");

        // True for the size equal to the last one listed, which is 4000 with the default sizes.
        if (n == sizes.back()) {
            SingleMatchInput single;
            single.sampleIndex = 1;
            single.rankWeights.spearman = single.rankWeights.parametric = 0.5f;
            StageTimes st;
            t0 = Clock::now();
            // The sample passed is the pattern kept as first, which is record 1 of the database
            // and so agrees with sampleIndex.
            const SingleMatchOutcome s = RunSingleMatch(single, *first, db, st);
            std::printf("  single match against %d references: %.2f s (%zu rows)\n", n, Since(t0), s.table.rows.size());

            QuantInput quant;
            quant.sampleIndex = 1;
            // Replaces the decomposition with a stub that returns 1 at once, so the time measured
            // is that of the screening.
            quant.decompose = [](Pattern&, std::int32_t, DataArchive&, float&, float&, std::int32_t, std::int16_t,
                                 float, float, std::int16_t, std::int16_t) { return 1; };
            QuantSession session;
            StageTimes qt;
            prompter->QueueMessage(MsgAnswer::OK);
            t0 = Clock::now();
            RunQuantitativeAnalysis(quant, *first, db, session, qt);
            std::printf("  mixture screening against %d references (decomposition left out): %.2f s\n", n, Since(t0));
        }
        // The archive is closed before its file is deleted, and deleting it here means only one
        // database takes up disk space at a time.
        db.CloseArchive();
        fs::remove(dbFile);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
