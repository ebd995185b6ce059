// Times matchAllFullProf on whole databases and scipy's Spearman matrix of the same compared
// runs, side by side:
//   bench_full_profile_match [n ...]     (default: 1000 4000)
// For each n: n synthetic patterns of 2000 points (10 to 49.98 at 0.02) in a database file,
// the export without shift search (Spearman only) on all hardware threads and on one, then
// /usr/bin/python3 bench/spearman_scipy.py on the same runs (with OPENBLAS_CORETYPE and
// OPENBLAS_L2_SIZE removed from its environment only). Last, a shift search of 200 patterns.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/full_profile_match.h"
#include "pattern/parallel_work.h"
#include "pattern/pattern_archive.h"
#include "pattern/similarity.h"
#include "pattern/similarity_exports.h"
#include "pattern/talvex.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::pattern;

namespace {

constexpr std::int32_t kPoints = 2000;
constexpr float kStart = 10.0f;
// Fifty points per unit of x, a step of 0.02: the last point is 10 + 1999 / 50 = 49.98.
const float kEnd = kStart + (kPoints - 1) / 50.0f;

// A diffraction-like profile: peaks from a small family of phases (so that patterns resemble
// each other in groups) on a sloping background, with counting noise.
std::vector<float> Profile(unsigned seed) {
    // Two generators: this one is the pattern's own and drives jitter and noise.
    std::mt19937 random(seed);
    // Seeded by the family, so seeds 1, 26 and 51 draw the same fifteen peaks. There are 25
    // families, which makes 40 patterns in each for n = 1000.
    std::mt19937 phaseRandom(seed % 25);
    std::uniform_real_distribution<float> position(kStart, kEnd), height(50.0f, 1000.0f), width(0.05f, 0.3f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    std::vector<float> y(kPoints);
    float peaks[15][3];
    for (auto& p : peaks) {
        p[0] = position(phaseRandom) + jitter(random);
        // The jitter is at most 0.05 in size, so the factor runs from 0.7 to 1.0 of the family's
        // height.
        p[1] = height(phaseRandom) * (0.7f + 0.6f * std::abs(jitter(random)) * 10.0f);
        p[2] = width(phaseRandom);
    }
    for (std::int32_t k = 0; k < kPoints; ++k) {
        const float x = kStart + k / 50.0f;
        // The background falls from 200 to about 120 at the last point. It stays positive and the
        // peaks only add to it, so the square root below is defined.
        float v = 200.0f - 2.0f * (x - kStart);
        for (const auto& p : peaks) v += p[1] * std::exp(-0.5f * (x - p[0]) * (x - p[0]) / (p[2] * p[2]));
        y[k] = std::round(v + std::sqrt(v) * noise(random));
    }
    return y;
}

// Owns the archive and its folder. The destructor closes the archive before it deletes the files.
// Pass it by reference: a copy would destroy the same handle and folder a second time.
struct Database {
    ArchiveHandle h = 0;
    fs::path folder;
    std::vector<std::vector<float>> profiles;
    ~Database() {
        Archive_Destroy(&h);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Fills the archive with n patterns and keeps their profiles in memory too, because main writes
// the same values for scipy. Seeds start at 1, so a database of 200 holds the first 200 patterns
// of a larger one.
void Build(Database& db, std::int32_t n) {
    char name[] = "/tmp/trov_bench_XXXXXX";
    db.folder = ::mkdtemp(name);
    db.h = Archive_New();
    Archive_NewFile(db.h, (db.folder / "bench.par").c_str());
    for (std::int32_t i = 0; i < n; ++i) {
        db.profiles.push_back(Profile(static_cast<unsigned>(i) + 1));
        PatternHandle p = Pattern_New();
        const Variant start = Variant::R4(kStart), end = Variant::R4(kEnd);
        const Variant y = Variant::Array(SafeArray::FromValues(VT_R4, db.profiles.back().data(), kPoints));
        Pattern_SetItem(p, "Start Angle", &start);
        Pattern_SetItem(p, "End Angle", &end);
        Pattern_SetItem(p, "Processed Profile", &y);
        Archive_AddPattern(db.h, p, ("p" + std::to_string(i)).c_str());
        // Each pattern handle is released in its own round, after the archive has been given the
        // pattern.
        Pattern_Destroy(&p);
    }
    Archive_Flush(db.h);
}

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Returns the seconds and hands the export's own result back through the reference. A maxShift of
// 0 means no shift search; the other settings are the same for every call, so the timings differ
// only by database, threads and shift.
double MatchAll(Database& db, const fs::path& file, float maxShift, std::int32_t& result) {
    return Seconds([&] {
        float pearson = 0;
        result = matchAllFullProf(db.h, 0, file.c_str(), &pearson, 0.0f, 0.0f, maxShift, 1, 0, 0, 1.0f, 0.0f, 0.0f, 0);
    });
}

// Output of the scipy script; empty when it could not run.
std::string RunScipy(const fs::path& runs, std::int32_t n, std::int32_t c, const fs::path& matrix) {
    const fs::path out = runs.parent_path() / "scipy.txt";
    std::vector<std::string> args = {TROV_PYTHON, TROV_BENCH_SCRIPT, runs.string(), std::to_string(n),
                                     std::to_string(c), matrix.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The machine pins an old OpenBLAS kernel for other programs; scipy gets the current one.
    std::vector<std::string> env;
    // Copies the environment without the two variables instead of unsetting them, so this process
    // keeps its own. rfind with position 0 tests for a prefix only.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("OPENBLAS_CORETYPE=", 0) == 0 || entry.rfind("OPENBLAS_L2_SIZE=", 0) == 0) continue;
        env.push_back(entry);
    }
    // The pointers are taken in a second loop, when env is complete: a push_back that reallocates
    // moves the strings and would leave earlier pointers dangling. The list ends with a null
    // pointer, as posix_spawn requires.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends only standard output to the file; the script's error messages still reach the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = 0;
    const int spawned = posix_spawn(&pid, TROV_PYTHON, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    // Waits for the script to end before opening its output, which is complete only then.
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text.str() : std::string();
}

// Reads the value from a line "key value": with "scipy_seconds 1.25" the key scipy_seconds gives
// "1.25". The first match counts, wherever it stands in a line. A missing key gives "?", which
// atof turns into 0.
std::string Field(const std::string& text, const std::string& key) {
    const auto at = text.find(key + " ");
    if (at == std::string::npos) return "?";
    const auto end = text.find('\n', at);
    return text.substr(at + key.size() + 1, end - at - key.size() - 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::int32_t> sizes;
    bool withScipy = true;  // --no-scipy: only our side (for profiling)
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--no-scipy") == 0) withScipy = false;
        else sizes.push_back(std::atoi(argv[k]));
    }
    if (sizes.empty()) sizes = {1000, 4000};
    const int threads = WorkerThreads();
    std::printf("matchAllFullProf without shift (Spearman only) against scipy.stats.spearmanr, %d-point profiles\n",
                kPoints);
    std::printf("%6s %14s %14s %14s %10s %12s\n", "n", "ours", "ours 1 thread", "scipy", "ratio", "max |diff|");
    for (std::int32_t n : sizes) {
        // One database per size, deleted at the end of the round, so that the sizes do not pile up
        // on the disk.
        Database db;
        Build(db, n);
        const fs::path matrix = db.folder / "TROVtemp001.tmp";
        std::int32_t result = 0;
        MatchAll(db, matrix, 0.0f, result);  // warm the file cache once
        const double ours = MatchAll(db, matrix, 0.0f, result);
        SetWorkerThreads(1);
        // Writes to a file of its own, so that the matrix handed to scipy stays the one from the
        // run on all threads.
        const double single = MatchAll(db, db.folder / "single.tmp", 0.0f, result);
        // Ends the one-thread setting before the stage timings below and the next size.
        SetWorkerThreads(0);

        // scipy gets exactly the runs the export compared: the common range of two patterns of
        // this x range.
        const auto w = CommonRange(kStart, kEnd, kStart, kEnd, {});
        // A plain block of 32-bit floats without a header, n runs of w->count values; the script
        // therefore gets both numbers as arguments.
        const fs::path runs = db.folder / "runs.f32";
        {
            std::ofstream out(runs, std::ios::binary);
            for (const auto& y : db.profiles)
                out.write(reinterpret_cast<const char*>(y.data() + w->first1),
                          static_cast<std::streamsize>(w->count * sizeof(float)));
        }
        const std::string scipy = withScipy ? RunScipy(runs, n, w->count, matrix) : std::string();
        // Stays 0 without scipy, and the ratio is then printed as 0 instead of being computed.
        // Otherwise 6 s against our 1.5 s prints 4.0x.
        const double scipySeconds = scipy.empty() ? 0.0 : std::atof(Field(scipy, "scipy_seconds").c_str());
        std::printf("%6d %12.3f s %12.3f s %12.3f s %9.1fx %12s   (result %d, %d threads, %d compared points)\n", n,
                    ours, single, scipySeconds, scipySeconds > 0 ? scipySeconds / ours : 0.0,
                    scipy.empty() ? "no scipy" : Field(scipy, "max_difference").c_str(), result, threads, w->count);
        if (!scipy.empty()) std::printf("       scipy's BLAS: %s\n", Field(scipy, "blas").c_str());
        // Where the export's time goes: reading the records, the matrix, the file.
        std::vector<MatchPattern> patterns;
        // The three stages feed each other: this one fills patterns, the next turns them into m,
        // and the last writes m. They are a separate pass, so their sum need not equal the time
        // printed above. Archive records count from 1.
        const double load = Seconds([&] {
            PatternArchive& archive = *ArchiveOf(db.h);
            for (std::int32_t i = 1; i <= n; ++i) patterns.push_back(MatchPatternFrom(*LoadArchivePattern(archive, i)));
        });
        MatchMatrix m;
        const double compute = Seconds([&] { m = MatchAllFullProfile(patterns, FullProfileSettings{}); });
        const double write = Seconds([&] { WriteMatchMatrixFile(db.folder / "parts.tmp", m); });
        std::printf("       of which: reading %.3f s, matrix %.3f s, file %.3f s\n", load, compute, write);
        std::fflush(stdout);
    }

    Database db;
    Build(db, 200);
    std::int32_t result = 0;
    for (float maxShift : {0.5f, 2.0f}) {
        const double t = MatchAll(db, db.folder / "shift.tmp", maxShift, result);
        // Only a label for the printed line, valid for these two values: 1.0 / 0.02 + 1 = 51 and
        // 4.0 / 0.1 + 1 = 41. Another maximum shift in the list needs its own count here. The
        // comparison is exact because 0.5 has an exact binary form.
        const auto shifts = maxShift == 0.5f ? 51 : 41;
        std::printf("shift search, 200 patterns, maximum shift %.1f (%d shifts): %.3f s on %d threads (result %d)\n",
                    maxShift, shifts, t, threads, result);
    }
    return 0;
}
