// The structure comparison on 500 generated structures of 300 residues: every pair paired,
// superposed and scored (ScoreMatrix), and the whole call that reads the files, writes the
// ".D" tables and the matrix (RcsbCompPdbs).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/protein_compare/protein_compare.h"
#include "app/protein_compare/tests/generated_structures.h"

namespace {

namespace fs = std::filesystem;
using namespace trov::protein;

constexpr int kStructures = 500;
constexpr int kResidues = 300;

// Derives structure k from one shared helix, with arguments that change with k and k itself as the
// last one. The same k is always asked for with the same arguments, so both benchmarks start from
// the same atoms.
std::vector<Eigen::Vector3d> Structure(int k) {
    static const std::vector<Eigen::Vector3d> helix = test::Helix(kResidues);
    return test::Moved(helix, 3.0 * k, {0.1 * k, -0.05 * k, 0.2}, 0.05 + 0.002 * k, static_cast<unsigned>(k));
}

// Residue i is left out where i + k divides by 37, so structure 0 lacks i = 0, 37, ... 296 and
// keeps 291 of 300. The others keep their original numbers, i + 1, so the gaps show in the
// numbering. Structures whose k differs by 37 miss the same residues.
const std::vector<std::vector<Residue>>& Structures() {
    static const std::vector<std::vector<Residue>> all = [] {
        std::vector<std::vector<Residue>> structures;
        for (int k = 0; k < kStructures; ++k) {
            std::vector<Residue> s;
            const auto atoms = Structure(k);
            // Each structure misses a few residues of its own, so the pairing has work to do.
            for (int i = 0; i < kResidues; ++i)
                if ((i + k) % 37 != 0) s.push_back({'A', i + 1, ' ', atoms[static_cast<std::size_t>(i)]});
            structures.push_back(std::move(s));
        }
        return structures;
    }();
    return all;
}

void BM_ScoreMatrix(benchmark::State& state) {
    const auto& structures = Structures();
    // The benchmark argument is the thread count, 1 or 8 below. Wall time is measured so that the
    // two can be compared.
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ScoreMatrix(structures, threads));
    // Each unordered pair counts once: 500 * 499 / 2 = 124,750.
    state.counters["pairs"] = kStructures * (kStructures - 1) / 2.0;
}
BENCHMARK(BM_ScoreMatrix)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RcsbCompPdbs(benchmark::State& state) {
    // The process number keeps runs at the same time apart, and the name contains spaces, so the
    // paths in the list do too.
    const fs::path folder = fs::temp_directory_path() / ("bench protein " + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string list;
    // Writes the complete structures, without the gaps of Structures(), and does so before the
    // timing starts.
    for (int k = 0; k < kStructures; ++k) {
        const std::string file = (folder / ("s" + std::to_string(k) + ".pdb")).string();
        test::WritePdb(file, Structure(k));
        list += file;
        // Each path is followed by a null character and a space. The list therefore can't be
        // measured as an ordinary C string, which would end after the first path; the count passed
        // with it tells how many there are.
        list += '\0';
        list += ' ';
    }
    const std::string matrix = (folder / "correlations.tmp").string();
    for (auto _ : state) {
        if (RcsbCompPdbs('i', kStructures, list.c_str(), matrix.c_str()) != 0) state.SkipWithError("comparison failed");
    }
    // The folder is removed only after the last iteration, since each one reads the same files
    // again.
    fs::remove_all(folder);
}
BENCHMARK(BM_RcsbCompPdbs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
