// The group listing and the well-label files of the results window on a run of 4000 patterns:
// the cluster program run once on the correlations of four planted families of 1000. Each
// ListGroups iteration hands the view's groups (from "membership.dat") through one kept table
// as the view writes it, takes them back and makes the listing and the "grid.dat" export; each
// WriteWellIndexFiles iteration writes "indexes.dat" and relabels "pie.dat" and
// "dendrogram.dat" for 4000 plate file names. Milliseconds per iteration.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/results/core/group_listing.h"
#include "app/results/core/well_labels.h"
#include "views/testing/engine_fixture.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

constexpr int kPatterns = 4000;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_groups_XXXXXX").string();
        const fs::path f(::mkdtemp(t.data()));
        trov::views::testing::WriteClusterInput(
            f, trov::views::testing::ProfileFamilyCorrelations({1000, 1000, 1000, 1000}, 4000));
        trov::views::testing::RunClusterProgram(f);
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
        benchmark::DoNotOptimize(WriteWellIndexFiles(in, settings, labels, fromFile));
    }
}
BENCHMARK(BM_WriteWellIndexFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
