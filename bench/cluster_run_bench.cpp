// Whole clusterF calls (method -1, everything the default control file turns on), timed once
// each, and R's comparable work on the same matrix side by side:
//   bench_cluster_run [n ...]     (default: 2000)
//   bench_cluster_run --no-r [n ...]    our runs only
//   bench_cluster_run --realistic-only [n ...]   without the eight-phase matrix (for profiles)
//   bench_cluster_run --matrix FILE n   writes the realistic matrix of n patterns only (for
//                                       runs of the cluster program outside the benchmark)
//   bench_cluster_run --run FILE [DIR]  our run alone on a matrix written so (for profiles);
//                                       with DIR, the result files are copied there
//   bench_cluster_run --tables [n]      tables of n rows (default 2000) as a control file's
//                                       road clusters them: of 40 distinct rows repeated, of 14,
//                                       and of n distinct rows; a table of repeated rows should
//                                       take at most 1.5 times as long as the distinct one
// For each n:
//   - the realistic matrix: n random mixtures of the measured powder patterns of the real-data
//     folder, with small shifts and counting noise, compared by Spearman's rank correlation;
//     our run with the time of each module, then Rscript doing seven hclust trees,
//     cmdscale(k = 3) and prcomp on the same "correlations.txt" (R's reading not counted), and
//     the ratio of the two. R runs with OPENBLAS_NUM_THREADS=1 (and OMP_NUM_THREADS=1), so that
//     its figure does not depend on how busy a shared machine is;
//   - the eight-phase matrix (profiles drawn around eight synthetic phases): our run.
// R is skipped with a message where Rscript is missing.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/engine/cluster.h"
#include "cluster/engine/gen_dist.h"
#include "cluster/engine/tests/realistic_matrix.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fixed_field.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kRscript = "/usr/bin/Rscript";

struct QuietSink : trov::DialogsSink {
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view) override {}
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override {}
    void Message(std::string_view, std::string_view) override {}
};

// Profiles of n patterns: each mostly one of eight phases with a little of the next one,
// its own noise, and 1200 points, so that the matrix has full rank as measured ones do.
void WriteEightPhases(const fs::path& file, int n) {
    constexpr int kPoints = 1200, kPhases = 8;
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<double>> phase(kPhases, std::vector<double>(kPoints, 0.0));
    for (auto& p : phase)
        for (int peak = 0; peak < 25; ++peak) {
            const double centre = u(gen) * kPoints, height = 0.2 + u(gen);
            for (int k = 0; k < kPoints; ++k) p[k] += height * std::exp(-0.5 * std::pow((k - centre) / 3.0, 2));
        }
    std::vector<std::vector<double>> x(n, std::vector<double>(kPoints));
    for (int i = 0; i < n; ++i) {
        const auto& main = phase[static_cast<std::size_t>(i % kPhases)];
        const auto& other = phase[static_cast<std::size_t>((i + 1) % kPhases)];
        const double fraction = 0.2 * u(gen), level = 0.02 + 0.06 * u(gen);
        double mean = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            x[i][k] = main[k] + fraction * other[k] + level * noise(gen);
            mean += x[i][k];
        }
        mean /= kPoints;
        double norm = 0.0;
        for (double& v : x[i]) {
            v -= mean;
            norm += v * v;
        }
        for (double& v : x[i]) v /= std::sqrt(norm);
    }
    std::vector<std::vector<double>> r(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < kPoints; ++k) s += x[i][k] * x[j][k];
            r[i][j] = i == j ? 1.0 : s;
        }
    std::ofstream(file, std::ios::binary) << trovclus::testing::CorrelationText(r);
}

// The similarities of a table of n rows as the control file's road writes them
// ("correlations.txt" after the range scaling and the Minkowski distances, F6.3): its rows
// cycle through `distinct` rows of three measures and a digit (distinct = n: every row its own).
void WriteTableSimilarities(const fs::path& file, int n, int distinct) {
    std::mt19937 gen(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<float>> kinds(static_cast<std::size_t>(distinct));
    for (int k = 0; k < distinct; ++k) {
        const double size = k % 2 == 0 ? 12.0 : 20.0;
        kinds[static_cast<std::size_t>(k)] = {static_cast<float>(size + u(gen)), static_cast<float>(size / 4 + u(gen)),
                                              static_cast<float>(size / 24 + 0.1 * u(gen)), static_cast<float>(k % 10)};
    }
    trovclus::DataMatrix m;
    m.rows = n;
    m.columns = 4;
    m.lambda = 2.0f;
    m.weights.assign(4, 0.25);
    for (int r = 0; r < n; ++r)
        for (float v : kinds[static_cast<std::size_t>(r % distinct)]) m.values.push_back(v);
    trovclus::RealMatrix s(n, n);
    trovclus::MinkowskiSimilarities(m, s);
    std::ofstream out(file, std::ios::binary);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        line.clear();
        for (int k = 1; k <= n; ++k) {
            trov::AppendFixedF(line, s(i, k), 6, 3);
            line += ' ';
        }
        out << line << "\r\n";
    }
}

struct OurRun {
    double seconds = 0.0;
    double cpuSeconds = 0.0;  // user + system time of every thread, which load does not change
    long pageFaults = 0;      // minor faults: first touches of fresh memory, costly on a virtual machine
    long peakKilobytes = 0;   // the process's peak resident size so far
    int clusters = 0;
    std::vector<std::pair<std::string, double>> modules;
};

rusage ProcessUsage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u;
}

double CpuSeconds(const rusage& u) {
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// One run in a fresh folder holding only the matrix, as the host makes it.
OurRun RunOurs(const fs::path& matrix, const fs::path& keep = {}) {
    std::string templ = (fs::temp_directory_path() / "trovclus_run_XXXXXX").string();
    if (!mkdtemp(templ.data())) return {};
    const fs::path folder = templ, previous = fs::current_path();
    fs::copy_file(matrix, folder / "correlations.txt");
    fs::current_path(folder);
    auto old = trov::SetDialogsSink(std::make_shared<QuietSink>());
    auto engine = std::make_unique<trovclus::EngineState>();
    engine->StartWaitSeconds = 0.0;
    trovclus::ClusterArguments a;
    a.method = -1;
    a.fullAnalysis = 1;
    a.fuzzyOwnLimit = 0.5f;
    a.fuzzyOtherLimit = 0.3f;
    const rusage before = ProcessUsage();
    const auto start = std::chrono::steady_clock::now();
    trovclus::RunClusterF(*engine, a);
    OurRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const rusage after = ProcessUsage();
    run.cpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    run.pageFaults = after.ru_minflt - before.ru_minflt;
    run.peakKilobytes = after.ru_maxrss;
    run.clusters = a.clusters;
    run.modules = engine->ModuleSeconds;
    trov::SetDialogsSink(old);
    fs::current_path(previous);
    std::error_code ec;
    if (!keep.empty()) fs::copy(folder, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    fs::remove_all(folder, ec);
    return run;
}

// Our environment with R's linear algebra held to one thread.
std::vector<std::string> OneThreadEnvironment() {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string entry = *p;
        if (entry.rfind("OPENBLAS_NUM_THREADS=", 0) == 0 || entry.rfind("OMP_NUM_THREADS=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.emplace_back("OPENBLAS_NUM_THREADS=1");
    env.emplace_back("OMP_NUM_THREADS=1");
    return env;
}

// Rscript's standard output, started with an argument vector; empty when it fails.
std::string RunR(const fs::path& script) {
    if (access(kRscript, X_OK) != 0) return {};
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = kRscript, vanilla = "--vanilla", path = script.string();
    char* argv[] = {program.data(), vanilla.data(), path.data(), nullptr};
    std::vector<std::string> env = OneThreadEnvironment();
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kRscript, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t got; rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

// Seconds R takes for the comparable work: the seven trees, the scaling and the components.
struct RRun {
    double read = 0.0, trees = 0.0, scaling = 0.0, components = 0.0;
    double Work() const { return trees + scaling + components; }
};

bool TimeR(const fs::path& matrix, RRun& r) {
    const fs::path script = fs::temp_directory_path() / ("trovclus_bench_" + std::to_string(getpid()) + ".R");
    {
        std::ofstream s(script);
        s << "t0 <- proc.time()[[\"elapsed\"]]\n"
          << "x <- scan(\"" << matrix.string() << "\", quiet = TRUE)\n"
          << "n <- as.integer(round(sqrt(length(x))))\n"
          << "r <- matrix(x, n, n, byrow = TRUE)\n"
          << "t1 <- proc.time()[[\"elapsed\"]]\n"
          << "d <- as.dist(1 - abs(r))\n"
          << "methods <- c(\"single\", \"complete\", \"average\", \"mcquitty\", \"centroid\", \"median\", \"ward.D\")\n"
          << "th <- system.time(for (m in methods) hclust(d, method = m))[[\"elapsed\"]]\n"
          << "tc <- system.time(cmdscale(d, k = 3))[[\"elapsed\"]]\n"
          << "tp <- system.time(prcomp(r))[[\"elapsed\"]]\n"
          << "cat(t1 - t0, th, tc, tp, \"\\n\")\n";
    }
    const std::string out = RunR(script);
    fs::remove(script);
    std::istringstream in(out);
    return static_cast<bool>(in >> r.read >> r.trees >> r.scaling >> r.components);
}

// The first three figures of /proc/loadavg, so that a table says how busy the machine was.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen)) return "unknown";
    return one + " " + five + " " + fifteen;
}

void PrintModules(const OurRun& run) {
    std::printf("  %-32s %9s\n", "module", "seconds");
    double sum = 0.0;
    for (const auto& [name, seconds] : run.modules) {
        std::printf("  %-32s %9.3f\n", name.c_str(), seconds);
        sum += seconds;
    }
    std::printf("  %-32s %9.3f\n", "opening, closing and the rest", run.seconds - sum);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--matrix")
        return trovclus::testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, argv[2], std::atoi(argv[3])) ? 0 : 1;
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--run") {
        const OurRun ours = RunOurs(argv[2], argc == 4 ? fs::path(argv[3]) : fs::path());
        std::printf("%s: ours %.2f s (%d clusters; CPU time of all threads %.2f s; %ld page faults; peak resident "
                    "%ld MB; load average %s)\n",
                    argv[2], ours.seconds, ours.clusters, ours.cpuSeconds, ours.pageFaults, ours.peakKilobytes / 1024,
                    LoadAverage().c_str());
        PrintModules(ours);
        return 0;
    }
    if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--tables") {
        const int n = argc == 3 ? std::atoi(argv[2]) : 2000;
        const fs::path work = fs::temp_directory_path() / ("trovclus_bench_" + std::to_string(getpid()));
        fs::create_directories(work);
        std::printf("Tables of %d rows (load average %s):\n", n, LoadAverage().c_str());
        double distinctSeconds = 0.0;
        for (int distinct : {n, 40, 14}) {
            const fs::path matrix = work / ("table_" + std::to_string(distinct) + ".txt");
            WriteTableSimilarities(matrix, n, distinct);
            const OurRun ours = RunOurs(matrix);
            if (distinct == n) distinctSeconds = ours.seconds;
            std::printf("  %4d distinct rows: %7.2f s (%d clusters; CPU time %.2f s; %.2f x the distinct rows' time)\n",
                        distinct, ours.seconds, ours.clusters, ours.cpuSeconds,
                        distinctSeconds > 0.0 ? ours.seconds / distinctSeconds : 0.0);
            PrintModules(ours);
            std::fflush(stdout);
        }
        std::error_code ec;
        fs::remove_all(work, ec);
        return 0;
    }
    std::vector<int> sizes;
    bool withR = true, phases = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-r") withR = false;
        else if (std::string(argv[i]) == "--realistic-only") phases = false;
        else sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {2000};
    const fs::path work = fs::temp_directory_path() / ("trovclus_bench_" + std::to_string(getpid()));
    fs::create_directories(work);
    for (int n : sizes) {
        const fs::path realistic = work / ("realistic_" + std::to_string(n) + ".txt");
        if (trovclus::testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, realistic, n)) {
            const OurRun ours = RunOurs(realistic);
            std::printf("Realistic matrix, N = %d (mixtures of the measured patterns; load average %s):\n", n,
                        LoadAverage().c_str());
            std::printf("  ours: %.2f s (%d clusters; CPU time of all threads %.2f s; %ld page faults; peak resident "
                        "%ld MB)\n",
                        ours.seconds, ours.clusters, ours.cpuSeconds, ours.pageFaults, ours.peakKilobytes / 1024);
            PrintModules(ours);
            RRun r;
            if (!withR) {
            } else if (TimeR(realistic, r)) {
                std::printf("  R (one BLAS thread): %.2f s (hclust x 7 %.2f s, cmdscale %.2f s, prcomp %.2f s; reading %.2f s not counted)\n",
                            r.Work(), r.trees, r.scaling, r.components, r.read);
                std::printf("  ratio ours / R: %.3f (target at most 0.36; load average after R %s)\n",
                            ours.seconds / r.Work(), LoadAverage().c_str());
            } else {
                std::printf("  R: skipped (%s is missing or failed)\n", kRscript);
            }
        } else {
            std::printf("Realistic matrix, N = %d: skipped (no measured patterns in %s)\n", n, TROV_REAL_DATA_DIR);
        }
        std::fflush(stdout);
        if (!phases) continue;
        const fs::path phaseMatrix = work / ("phases_" + std::to_string(n) + ".txt");
        WriteEightPhases(phaseMatrix, n);
        const OurRun eight = RunOurs(phaseMatrix);
        std::printf("Eight-phase matrix, N = %d: ours %.2f s (%d clusters; CPU time %.2f s)\n", n, eight.seconds,
                    eight.clusters, eight.cpuSeconds);
        PrintModules(eight);
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
