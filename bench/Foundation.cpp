#include "Foundation/Foundation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace QOR;

// ---- k-d tree: 1M random 3D points in a 100-unit cube (the size of a dense scanned mesh)

namespace {

std::vector<SIdPt<float, 3>> RandomCloud(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    std::vector<SIdPt<float, 3>> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        points[static_cast<size_t>(i)].id = i;
        for (float& c : points[static_cast<size_t>(i)].pt)
            c = coord(rng);
    }
    return points;
}

void BM_KDTreeBuild3D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<SIdPt<float, 3>> cloud = RandomCloud(n, 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SIdPt<float, 3>> points = cloud;
        state.ResumeTiming();
        std::unique_ptr<CKDNode<float, 3>> root(CKDNode<float, 3>::ConstructKDTree(nullptr, points, 0, n - 1, 0));
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_KDTreeBuild3D)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_KDTreeClosestNode3D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<SIdPt<float, 3>> points = RandomCloud(n, 1);
    std::unique_ptr<CKDNode<float, 3>> root(CKDNode<float, 3>::ConstructKDTree(nullptr, points, 0, n - 1, 0));
    const std::vector<SIdPt<float, 3>> queries = RandomCloud(1000000, 2);
    for (auto _ : state) {
        long long idSum = 0;
        for (const SIdPt<float, 3>& q : queries)
            idSum += root->ClosestNode(q.pt)->id;
        benchmark::DoNotOptimize(idSum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_KDTreeClosestNode3D)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
