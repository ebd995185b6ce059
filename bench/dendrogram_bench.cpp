// One agglomeration of 2000 patterns per linkage method (a run makes up to fourteen of them:
// seven trial trees, six re-clusterings at the cut and the final tree), and the spanning tree
// of 2000 patterns. The matrix has twenty clusters with values of three decimals, so that equal
// distances are common, as in a real "correlations.txt".
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "cluster/engine/dendrogram.h"
#include "cluster/engine/mst.h"

namespace {

using trovclus::IntVector;
using trovclus::RealMatrix;

RealMatrix Distances(int n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    RealMatrix d(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const bool same = i % 20 == j % 20;
            const double r = same ? 0.8 + 0.15 * u(gen) : 0.1 + 0.5 * u(gen);
            d(i, j) = d(j, i) = 1.0f - static_cast<float>(std::round(r * 1000.0) / 1000.0);
        }
    return d;
}

void BM_Agglomeration(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int method = static_cast<int>(state.range(1));
    const RealMatrix start = Distances(n);
    for (auto _ : state) {
        state.PauseTiming();
        RealMatrix d = start;
        IntVector sizes(n, 1);
        state.ResumeTiming();
        trovclus::Agglomeration agg(d, n, method, sizes);
        int i = 0, j = 0;
        float dij = 0.0f;
        while (agg.ClosestPair(i, j, dij)) agg.Join(i, j, dij);
        benchmark::DoNotOptimize(sizes(1));
    }
}
BENCHMARK(BM_Agglomeration)
    ->ArgsProduct({{2000}, {1, 2, 3, 4, 5, 7}})
    ->Unit(benchmark::kMillisecond);

void BM_SpanningTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const RealMatrix d = Distances(n);
    std::vector<int> from, to;
    for (auto _ : state) benchmark::DoNotOptimize(trovclus::MIN_SPAN_TREE(d, n, from, to));
}
BENCHMARK(BM_SpanningTree)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
