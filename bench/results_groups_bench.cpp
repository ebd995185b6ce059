// The group listing and the well-label files of the results window on a run of 4000 patterns:
// two runs of the cluster program on 2000 patterns each (four planted families of 500), the
// most it takes at once, put side by side. Each
// ListGroups iteration hands the view's groups (from "membership.dat") through one kept table
// as the view writes it, takes them back and makes the listing and the "grid.dat" export; each
// WriteWellIndexFiles iteration writes "indexes.dat" and relabels "pie.dat" and
// "dendrogram.dat" for 4000 plate file names; each AutoRunTearDown iteration lists the groups
// taken back from the kept table and takes a saved tree over as the automatic-run window does
// when its views close. Milliseconds per iteration.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/results/core/cluster_file_rules.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/well_labels.h"
#include "views/testing/engine_fixture.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

constexpr int kPatterns = 4000;
constexpr int kPerRun = 2000;  // the most the cluster program takes in one run

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Two runs of the cluster program on 2000 patterns each (four planted families of 500) side by
// side as one run of 4000: the second run's patterns and groups follow the first's, its
// dendrogram joined to the first's by one last merge.
fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_groups_XXXXXX").string();
        const fs::path f(::mkdtemp(t.data()));
        std::vector<std::vector<std::string>> trees, members;
        for (unsigned seed : {4000u, 4001u}) {
            const fs::path part = f / ("part" + std::to_string(seed));
            fs::create_directories(part);
            trov::views::testing::WriteClusterInput(
                part, trov::views::testing::ProfileFamilyCorrelations({500, 500, 500, 500}, seed));
            if (!trov::views::testing::RunClusterProgram(part)) return f;
            trees.push_back(Lines(part / "dendrogram.dat"));
            members.push_back(Lines(part / "membership.dat"));
        }
        if (trees[0].size() < 2 + kPerRun || trees[1].size() < 2 + kPerRun) return f;
        std::ofstream tree(f / "dendrogram.dat", std::ios::binary);
        tree << trees[0][0] << "\r\n" << kPatterns << "\r\n";
        for (int k = 1; k <= kPatterns; ++k) tree << k << "\r\n";
        int merges = 0;
        for (int r = 0; r < 2; ++r)
            for (std::size_t m = 2 + kPerRun; m < trees[static_cast<std::size_t>(r)].size(); ++m) {
                std::istringstream merge(trees[static_cast<std::size_t>(r)][m]);
                long a = 0, b = 0;
                std::string level;
                if (!(merge >> a >> b >> level)) continue;
                tree << a + r * kPerRun << " " << b + r * kPerRun << " " << level << "\r\n";
                ++merges;
            }
        // The program leaves out the merges of identical profiles; top-level joins complete the
        // tree to its n - 1 merges, which the relabelling copies.
        for (int m = merges; m < kPatterns - 1; ++m) tree << "1 " << kPerRun + 1 << " 1.0000\r\n";
        std::ofstream membership(f / "membership.dat", std::ios::binary);
        for (int r = 0; r < 2; ++r)
            for (const std::string& line : members[static_cast<std::size_t>(r)]) {
                std::istringstream fields(line);
                long index = 0, group = 0;
                if (fields >> index >> group) membership << index + r * kPerRun << " " << group + r * 1000 << "\n";
            }
        std::ofstream pie(f / "pie.dat", std::ios::binary);
        pie << "KEYTABLE  RefA RefB Other Amorph.\r\n";
        for (int k = 1; k <= kPatterns; ++k) pie << k << " 1\t " << (k % 2 + 1) << " 1.0\r\n";
        return f;
    }();
    return folder;
}

GroupLists Membership() {
    std::map<long, std::vector<std::int32_t>> byGroup;
    std::ifstream in(Folder() / "membership.dat");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long index = 0, group = 0;
        if (fields >> index >> group) byGroup[group].push_back(static_cast<std::int32_t>(index));
    }
    GroupLists groups;
    for (auto& [g, members] : byGroup) groups.push_back(std::move(members));
    return groups;
}

void BM_ListGroups(benchmark::State& state) {
    const GroupLists groups = Membership();
    if (groups.empty()) {
        state.SkipWithError("the cluster program wrote no membership.dat");
        return;
    }
    const std::size_t n = kPatterns;
    std::vector<std::int32_t> table(n * n, 0);  // kept between calls, as the window keeps it
    std::vector<std::string> names;
    for (int k = 1; k <= kPatterns; ++k) names.push_back("P" + std::to_string(k % 9) + "_AB12_C" + std::to_string(k) + ".raw");
    auto name = [&](std::int32_t m) { return names[static_cast<std::size_t>(m) - 1]; };
    for (auto _ : state) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t k = 0; k < groups[g].size(); ++k) table[g * n + k] = groups[g][k];
        const GroupLists taken = TakeGroups(table.data(), n, n);
        const GroupListingResult listing = GroupListing(0.3f, taken, name);
        const std::string grid = GroupExportText(taken, name);
        benchmark::DoNotOptimize(listing.text.size() + grid.size());
    }
    state.counters["groups"] = static_cast<double>(groups.size());
}
BENCHMARK(BM_ListGroups)->Unit(benchmark::kMillisecond);

void BM_WriteWellIndexFiles(benchmark::State& state) {
    if (!fs::exists(Folder() / "dendrogram.dat")) {
        state.SkipWithError("the cluster program wrote no dendrogram.dat");
        return;
    }
    WellFilesInput in;
    in.folder = Folder();
    for (int k = 1; k <= kPatterns; ++k)
        in.fileNames.push_back("/plates/Plate" + std::to_string(k / 96) + "_B_W" + std::to_string(k) + ".raw");
    in.numPatterns = kPatterns;
    for (auto _ : state) {
        WellLabelSettings settings;
        settings.format = 1;
        std::vector<std::string> labels;
        bool fromFile = false;
        if (!WriteWellIndexFiles(in, settings, labels, fromFile)) {
            state.SkipWithError("the files were not all written");
            return;
        }
    }
}
BENCHMARK(BM_WriteWellIndexFiles)->Unit(benchmark::kMillisecond);

// The automatic-run window's tear-down on the same run: the view's groups taken back from the
// kept table and listed, "update.dat" written, the tree saved by the view ("tree_mod.dat",
// titled) taken over with its copies and index file and the listing logged.
void BM_AutoRunTearDown(benchmark::State& state) {
    const GroupLists groups = Membership();
    const std::vector<std::string> tree = Lines(Folder() / "dendrogram.dat");
    if (groups.empty() || tree.empty()) {
        state.SkipWithError("the cluster program wrote no membership.dat");
        return;
    }
    const fs::path folder = Folder() / "auto";
    fs::create_directories(folder);
    std::string saved = "TITLE Saved tree\r\n";
    for (const std::string& line : tree) saved += line + "\n";
    {
        std::ofstream(folder / "dendrogram.dat", std::ios::binary) << saved;
    }
    const std::size_t n = kPatterns;
    std::vector<std::int32_t> table(n * n, 0);  // one buffer for every tear-down
    const ClusterFileRules rules = AutoRunClusterFileRules(kPatterns);
    auto name = [](std::int32_t m) { return "sample_" + std::to_string(m) + ".raw"; };
    bool stale = false;
    float cutoff = 0;
    for (auto _ : state) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t k = 0; k < groups[g].size(); ++k) table[g * n + k] = groups[g][k];
        const GroupLists taken = TakeGroups(table.data(), n, n);
        const GroupListingResult listing = GroupListing(0.3f, taken, name);
        {
            std::ofstream(folder / "tree_mod.dat", std::ios::binary) << saved;
        }
        DendrogramBookkeepingHooks hooks;
        hooks.writeUpdateFile = [&] { WriteUpdateFile(folder, taken); };
        hooks.listGroups = [&] { AppendLogLines(folder / "TROVlog.txt", {"", listing.text}); };
        RecordDendrogramEdit(folder, false, stale, cutoff, hooks, {}, rules.dendrogram);
        fs::remove(folder / "TROVlog.txt");
    }
    state.counters["groups"] = static_cast<double>(groups.size());
}
BENCHMARK(BM_AutoRunTearDown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    if (!std::getenv("TROV_KEEP_BENCH")) fs::remove_all(Folder(), ec);
    else std::printf("%s\n", Folder().c_str());
    return 0;
}
