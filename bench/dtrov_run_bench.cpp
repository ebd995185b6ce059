// Whole runs of the fragment cluster program, timed stage by stage:
//   bench_dtrov_run [rows x columns ...]     (default: 4000x20 1000x10)
//   bench_dtrov_run 4000x20r40 ...           rows that cycle through 40 distinct ones
// Each data matrix holds noisy, shifted mixtures of the measured powder patterns of the
// real-data folder (synthetic peaks where it is absent), every profile averaged over as many
// windows as the matrix has columns, with three decimals. A stage lasts from the status text
// that announces it to the next one; the last one ends when the bar goes. Also the sizes of
// "correlations.txt" and of the variables' run log, and the peak memory of the process.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/engine/tests/realistic_matrix.h"
#include "cluster/fragment/run.h"
#include "platform/dialogs/dialogs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Notes when each status text arrives.
struct StageClock : trov::DialogsSink {
    std::vector<std::pair<std::string, Clock::time_point>> marks;
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view text) override {
        if (marks.empty() || marks.back().first != text) marks.emplace_back(std::string(text), Clock::now());
    }
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override { marks.emplace_back("(end)", Clock::now()); }
    void Message(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

std::vector<std::vector<double>> Profiles(int rows) {
    const auto phases = trovclus::testing::MeasuredPhases(TROV_REAL_DATA_DIR);
    if (!phases.empty()) return trovclus::testing::MixtureProfiles(phases, rows, 2024);
    std::printf("(the real-data folder is absent: synthetic peaks)\n");
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<double>> out(static_cast<std::size_t>(rows), std::vector<double>(2000, 0.0));
    for (auto& p : out)
        for (int peak = 0; peak < 12; ++peak) {
            const double centre = 2000.0 * u(gen), height = u(gen);
            for (int k = 0; k < 2000; ++k) p[k] += height * std::exp(-0.5 * std::pow((k - centre) / 8.0, 2));
        }
    return out;
}

void WriteDataMatrix(const fs::path& file, int rows, int columns, int distinct) {
    const auto profiles = Profiles(distinct);
    std::ostringstream out;
    out << "1\n2.0\n0\nfragment query\nRefcode";
    for (int j = 1; j <= columns; ++j) out << " W" << j;
    out << "\n";
    char buffer[32];
    for (int i = 0; i < rows; ++i) {
        const auto& p = profiles[static_cast<std::size_t>(i % distinct)];
        const std::size_t width = p.size() / static_cast<std::size_t>(columns);
        out << "S" << i + 1;
        for (int j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < width; ++k) sum += p[static_cast<std::size_t>(j) * width + k];
            std::snprintf(buffer, sizeof buffer, " %.3f", sum / static_cast<double>(width));
            out << buffer;
        }
        out << "\n";
    }
    std::ofstream(file, std::ios::binary) << out.str();
}

void RunOnce(int rows, int columns, int distinct) {
    std::string templ = (fs::temp_directory_path() / "dtrov_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    const fs::path folder = templ, previous = fs::current_path();
    WriteDataMatrix(folder / "generate_matrix.dat", rows, columns, distinct);
    std::ofstream(folder / "clustering.dat") << "bench\n7\n0\n0\n0.5\n0\n0\n0\n0\n0\n0.5\n0.5\n";
    fs::current_path(folder);
    auto clock = std::make_shared<StageClock>();
    auto old = trov::SetDialogsSink(clock);
    auto run = std::make_unique<dtrov::RunState>();
    run->E.StartWaitSeconds = 0.0;
    const auto start = Clock::now();
    dtrov::RunDtrov(*run);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    trov::SetDialogsSink(old);
    fs::current_path(previous);

    std::printf("\n%d x %d (%d distinct rows): %.2f s in all, %d clusters of the objects\n", rows, columns, distinct,
                total, run->NClust);
    // The objects' pass announces its stages, then the variables' pass repeats scaling and tree.
    int variablesStage = 0;
    for (std::size_t k = 0; k + 1 < clock->marks.size(); ++k) {
        std::string name = clock->marks[k].first;
        if (name == "Silhouette generation") {
            name = "Silhouettes, then the variables' matrix and correlations";
            variablesStage = 1;
        } else if (variablesStage > 0) {
            name = "Variables: " + name + (name == "Dendrogram generation" ? " and silhouettes" : "");
        }
        if (name == "Cluster analysis starting") continue;
        const double seconds = std::chrono::duration<double>(clock->marks[k + 1].second - clock->marks[k].second).count();
        std::printf("  %-62s %8.3f s\n", name.c_str(), seconds);
    }
    std::error_code ec;
    std::printf("  \"correlations.txt\": %.1f MB; \"Variables/TROVlog.txt\": %.1f kB (%d pairs of columns)\n",
                static_cast<double>(fs::file_size(folder / "correlations.txt", ec)) / 1e6,
                static_cast<double>(fs::file_size(folder / "Variables" / "TROVlog.txt", ec)) / 1e3,
                columns * (columns - 1) / 2);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak memory of the process so far: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    fs::remove_all(folder, ec);
}

}  // namespace

int main(int argc, char** argv) {
    struct Size {
        int rows, columns, distinct;
    };
    std::vector<Size> sizes;
    for (int a = 1; a < argc; ++a) {
        int rows = 0, columns = 0, distinct = 0;
        const int got = std::sscanf(argv[a], "%dx%dr%d", &rows, &columns, &distinct);
        if (got >= 2 && rows > 0 && columns > 0)
            sizes.push_back({rows, columns, got == 3 && distinct > 0 && distinct < rows ? distinct : rows});
    }
    if (sizes.empty()) sizes = {{4000, 20, 4000}, {1000, 10, 1000}};
    for (const Size& s : sizes) RunOnce(s.rows, s.columns, s.distinct);
    return 0;
}
