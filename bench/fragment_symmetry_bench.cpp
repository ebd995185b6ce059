// The symmetry correction and the symmetry mapping at the sizes of a large search, timed once:
//   bench_fragment_symmetry [hits]     (default: 4000)
//   - DO_TRANSFORM of the hits of hexamethylbenzene (12 atoms, 12 symmetry possibilities, mode 1:
//     726 parameters), each hit numbered by a random possibility, in a random triclinic cell
//     with noise; target under 5 s;
//   - SYMMAP from "search.fgd" and "search.cor" to "processed.dat" (and the selected files) for
//     the hits of a 20-atom chain (2 possibilities, mode 1: 3610 parameters), half of them
//     numbered from the other end;
//   - DO_TRANSFORM of the hits of a 30-atom chain (12,615 parameters), for its memory.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fragment/geometry.h"
#include "fragment/messages.h"
#include "fragment/symmetry_correction.h"
#include "fragment/symmetry_mapping.h"
#include "fragment/symmetry_possibilities.h"
#include "fragment/tests/hit_geometry.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text_lines.h"

namespace fs = std::filesystem;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

struct QuietSink : trov::DialogsSink {
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view) override {}
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override {}
    void Message(std::string_view, std::string_view) override {}
};

// Wall-clock and processor seconds since a start: on a busy machine the wall clock says little.
struct Clock {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    std::string Took() const {
        const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        const double c = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        char text[64];
        std::snprintf(text, sizeof text, "%.2f s (processor %.2f s)", w, c);
        return text;
    }
};

// The line of the log that begins with text, or "(none)".
std::string LineWith(const fs::path& log, const std::string& text) {
    for (const std::string& line : trov::ReadTextLines(log).value_or(std::vector<std::string>{}))
        if (line.find(text) != std::string::npos) return line;
    return "(none)";
}

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "trov_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void BenchTransform(int count) {
    std::mt19937 gen(1);
    MSYMMAP m;
    LoadSearch(m, Hexamethylbenzene());
    std::int32_t status = 0;
    FILL_SYM_FRAG2(m, status);
    std::vector<Hit> hits;
    std::uniform_int_distribution<int> pick(1, m.NSYMPOSS);
    for (int h = 1; h <= count; ++h) {
        Hit hit = PlaceInRandomCell(HexamethylbenzeneShape(), gen, 0.01, "HMB" + std::to_string(h));
        const int s = pick(gen);
        std::vector<CorAtom> renumbered(hit.atoms.size());
        for (int j = 1; j <= m.NATOM; ++j)
            renumbered[static_cast<std::size_t>(m.Symposs(s, j) - 1)] = hit.atoms[static_cast<std::size_t>(j - 1)];
        hit.atoms = renumbered;
        hits.push_back(hit);
    }
    LoadHits(m, hits);
    DefineParameters(m, 1);
    CELL_ORTHOG(m);
    Folder folder;
    OPEN_LOG(m.runLog, (folder.path / "run.txt").string());
    OPEN_LOG(m.preprocessingLog, (folder.path / "pre.txt").string(), kPreprocessingLogUnit);
    const Clock clock;
    DO_TRANSFORM(m, 0, 0, true);
    const std::string took = clock.Took();
    m.FREE_ALL();
    std::printf("DO_TRANSFORM: %d hits x %d possibilities x 12 atoms, %d parameters: %s (target < 5 s)\n", count,
                m.NSYMPOSS, m.NPARAM, took.c_str());
    std::printf("  %s\n", LineWith(folder.path / "run.txt", "minimised after").c_str());
    std::fflush(stdout);
}

// The largest fragment the mapping takes: a chain of 30 atoms (2 possibilities, 12,615
// parameters), half of the hits numbered from the other end; the resident set shows what the
// correction holds.
void BenchTransformLargest(int count) {
    const int n = 30;
    std::mt19937 gen(3);
    MSYMMAP m;
    LoadSearch(m, Chain(n));
    std::int32_t status = 0;
    FILL_SYM_FRAG2(m, status);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) {
        Hit hit = PlaceInRandomCell(ChainShape(n), gen, 0.01, "CH" + std::to_string(h));
        if (h % 2 == 0) std::reverse(hit.atoms.begin(), hit.atoms.end());
        hits.push_back(hit);
    }
    LoadHits(m, hits);
    DefineParameters(m, 1);
    CELL_ORTHOG(m);
    const Clock clock;
    DO_TRANSFORM(m, 0, 0, false);
    const std::string took = clock.Took();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("DO_TRANSFORM: %d hits x %d possibilities x %d atoms, %d parameters: %s, resident set so far %.0f MB\n",
                count, m.NSYMPOSS, n, m.NPARAM, took.c_str(), static_cast<double>(usage.ru_maxrss) / 1024);
    std::fflush(stdout);
}

void BenchSymMap(int count) {
    const int n = 20;
    std::mt19937 gen(2);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) {
        Hit hit = PlaceInRandomCell(ChainShape(n), gen, 0.01, "CH" + std::to_string(h));
        if (h % 2 == 0) std::reverse(hit.atoms.begin(), hit.atoms.end());
        hits.push_back(hit);
    }
    Folder folder;
    const fs::path& d = folder.path;
    std::ofstream(d / "search.fgd") << FgdText(Chain(n));
    std::ofstream(d / "search.cor") << CorText(hits);
    MSYMMAP m;
    const Clock clock;
    const std::int32_t result = SYMMAP(m, (d / "search.fgd").string(), (d / "search.cor").string(),
                                       (d / "search_selected.fgd").string(), (d / "search_selected.cor").string(),
                                       (d / "processed.dat").string(), (d / "TROVlog.txt").string(), 0, 1,
                                       (d / "pre_processing_log.txt").string(), 1);
    const std::string took = clock.Took();
    std::error_code ec;
    std::printf("SYMMAP: %d hits of %d atoms, %d parameters: result %d, %s, processed.dat %.1f MB\n", count, n,
                m.NPARAM, result, took.c_str(), static_cast<double>(fs::file_size(d / "processed.dat", ec)) / 1e6);
    std::printf("  %s\n", LineWith(d / "TROVlog.txt", "minimised after").c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 4000;
    trov::SetDialogsSink(std::make_shared<QuietSink>());
    BenchTransform(count);
    BenchSymMap(count);
    BenchTransformLargest(count);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("largest resident set: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
