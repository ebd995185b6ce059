// Pattern files of many items (a CIF with a long list of data names, say): saving is one pass
// over the items, and loading must be too, however many items share one List.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pattern/talvex.h"

namespace fs = std::filesystem;
using namespace trov;

namespace {

fs::path BenchFolder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_items_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// A pattern file whose List "CIF Items" holds n text items.
std::string PatternFileOf(std::int64_t n) {
    const std::string path = (BenchFolder() / ("items_" + std::to_string(n) + ".pat")).string();
    if (fs::exists(path)) return path;
    PatternHandle h = Pattern_New();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string name = "CIF Items:_tag_" + std::to_string(i);
        const Variant v = Variant::Str(BStr("value " + std::to_string(i)));
        Pattern_SetItem(h, name.c_str(), &v);
    }
    Pattern_SavePAT(h, path.c_str());
    Pattern_Destroy(&h);
    return path;
}

void LoadItems(benchmark::State& state) {
    const std::string path = PatternFileOf(state.range(0));
    PatternHandle h = Pattern_New();
    for (auto _ : state) {
        if (Pattern_LoadPAT(h, path.c_str()) != 0) state.SkipWithError("load failed");
    }
    Pattern_Destroy(&h);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(LoadItems)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
