#include "Geom2D/Geom2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace QOR;

namespace {

constexpr int kGrid = 2048;
constexpr int kVertices = 1000;

// A star-shaped outline of 1000 vertices with random radii, spanning most of the grid, so that
// every row crosses it many times (the polygon-mask case).
template <class T>
std::vector<CPt2D<T>> StarPolygon()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> radius(0.55, 0.98);
    std::vector<CPt2D<T>> poly;
    poly.reserve(kVertices);
    const double c = kGrid / 2.0;
    for (int k = 0; k < kVertices; ++k) {
        const double a = kTwoPi * k / kVertices;
        const double r = radius(rng) * c;
        poly.push_back(CPt2D<T>(static_cast<T>(c + r * std::cos(a)), static_cast<T>(c - r * std::sin(a))));
    }
    return poly;
}

// Every pixel of a 2048 x 2048 grid against the polygon.
template <class T, class P>
void BM_PointInPolygonGrid(benchmark::State& state)
{
    const std::vector<CPt2D<T>> poly = StarPolygon<T>();
    for (auto _ : state) {
        long long inside = 0;
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x)
                inside += PointInPolygon(CPt2D<P>(static_cast<P>(x), static_cast<P>(y)), poly.data(), kVertices) == 1;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
    state.counters["edges/s"] =
        benchmark::Counter(double(state.iterations()) * kGrid * kGrid * kVertices, benchmark::Counter::kIsRate);
}

// Segments across the polygon: the allocation-free first-crossing test of LineInPolygon.
void BM_LineInPolygon(benchmark::State& state)
{
    const std::vector<CPt2D<double>> poly = StarPolygon<double>();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(0, kGrid);
    std::vector<CLine2D<double>> segments(4096);
    for (auto& s : segments)
        s.SetLine(coord(rng), coord(rng), coord(rng), coord(rng));
    for (auto _ : state) {
        int crossing = 0;
        for (const auto& s : segments)
            crossing += LineInPolygon(s, poly.data(), kVertices) == 2;
        benchmark::DoNotOptimize(crossing);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(segments.size()));
}

}  // namespace

BENCHMARK(BM_PointInPolygonGrid<double, int>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PointInPolygonGrid<float, float>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PointInPolygonGrid<int, int>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LineInPolygon)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
