/*
 * Times polygon tests, triangulation, inward offsetting and convex hulls on synthetic shapes.
 * Three generators supply the input: a jagged star for the point and line tests, a pixel-stepped
 * outline for ear clipping and offsetting, and scattered points for the hull and Delaunay runs.
 * Each generator seeds its own random engine or uses none, so benchmarks sharing one get the same
 * shape whatever order they run in. Input is built before the timed loop, and results go through
 * DoNotOptimize so the work is not discarded.
 */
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
        // Radii run from 0.55 * 1024 = 563 to 0.98 * 1024 = 1003, so every vertex stays within the
        // grid, between about 20 and 2028 on both axes.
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
    // A nominal rate: each pixel counts as 1000 edges, about 4.2 billion per round, however many
    // edges the test really looks at.
    state.counters["edges/s"] =
        benchmark::Counter(double(state.iterations()) * kGrid * kGrid * kVertices, benchmark::Counter::kIsRate);
}

// Segments across the polygon: the allocation-free first-crossing test of LineInPolygon.
void BM_LineInPolygon(benchmark::State& state)
{
    const std::vector<CPt2D<double>> poly = StarPolygon<double>();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(0, kGrid);
    // Both ends are drawn from the whole grid, so segments vary in length and in where they meet
    // the star.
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

// Region algorithms: a traced outline (every edge one pixel long) of about n vertices, and
// random point sets.
std::vector<CPt2D<float>> TracedOutline(int n)
{
    std::vector<CPt2D<float>> out;
    // A staircase of unit steps around a circle of radius R is 8R long, so n = 10000 gives R =
    // 1250. The waves added to the radius make the real count differ from n.
    const double R = n / 8.0;
    // Fine enough that the target moves less than a pixel per step: on a plain circle, 2 * pi * R
    // / (4n) is about 0.2.
    const int steps = n * 4;
    int px = 0, py = 0;
    for (int k = 0; k <= steps; ++k) {
        const double a = kTwoPi * k / steps;
        const double r = R * (1 + 0.15 * std::sin(3 * a + 0.4) + 0.08 * std::sin(7 * a + 1.3) + 0.05 * std::sin(13 * a));
        const int tx = static_cast<int>(std::lround(r * std::cos(a))), ty = static_cast<int>(std::lround(r * std::sin(a)));
        if (k == 0) {
            px = tx;
            py = ty;
            out.push_back(CPt2D<float>(float(px), float(py)));
            continue;
        }
        // Moves one axis at a time, x first, so going from (5, 5) to (6, 6) adds (6, 5) and then
        // (6, 6). An unchanged target adds nothing, so no vertex directly repeats the one before
        // it.
        while (px != tx || py != ty) {
            if (px != tx)
                px += tx > px ? 1 : -1;
            else
                py += ty > py ? 1 : -1;
            out.push_back(CPt2D<float>(float(px), float(py)));
        }
    }
    // The last step returns to angle zero; the repeated start is dropped because the closing edge
    // is implied.
    if (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    return out;
}

void BM_EarClipTracedOutline(benchmark::State& state)
{
    const std::vector<CPt2D<float>> outline = TracedOutline(static_cast<int>(state.range(0)));
    std::vector<int> tris;
    for (auto _ : state)
        benchmark::DoNotOptimize(TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), &tris));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(outline.size()));
    // The true size of the outline, since the argument is only a target.
    state.counters["vertices"] = double(outline.size());
}

void BM_InwardOffsetTracedOutline(benchmark::State& state)
{
    const std::vector<CPt2D<float>> outline = TracedOutline(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made anew each round so that every offset starts from the untouched outline; building
        // the ring is therefore part of the measured time.
        CRing2D<float> ring(outline);
        benchmark::DoNotOptimize(ring.GenIRim(4.0f, true, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(outline.size()));
    state.counters["vertices"] = double(outline.size());
}

// The fixed seed gives the hull and Delaunay benchmarks the same points for the same n.
std::vector<CPt2D<float>> RandomPoints(int n)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(0, 10000);
    std::vector<CPt2D<float>> pts(static_cast<size_t>(n));
    for (CPt2D<float>& p : pts)
        p = CPt2D<float>(u(rng), u(rng));
    return pts;
}

void BM_ConvexHullPoints(benchmark::State& state)
{
    const std::vector<CPt2D<float>> pts = RandomPoints(static_cast<int>(state.range(0)));
    std::vector<int> hull;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvexHull(pts.data(), static_cast<int>(pts.size()), &hull));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DelaunayPoints(benchmark::State& state)
{
    const std::vector<CPt2D<float>> pts = RandomPoints(static_cast<int>(state.range(0)));
    std::vector<int> tris;
    for (auto _ : state)
        benchmark::DoNotOptimize(DelaunayTriangulation(pts.data(), static_cast<int>(pts.size()), &tris));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The template arguments are the vertex type, then the pixel type. MinTime asks for at least two
// seconds of measuring, as each round covers over four million pixels.
BENCHMARK(BM_PointInPolygonGrid<double, int>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PointInPolygonGrid<float, float>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PointInPolygonGrid<int, int>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LineInPolygon)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_EarClipTracedOutline)->Arg(10000)->Unit(benchmark::kMillisecond);
// Two sizes a factor of ten apart show how the cost grows with the vertex count, at an unchanged
// offset of 4.
BENCHMARK(BM_InwardOffsetTracedOutline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHullPoints)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelaunayPoints)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
