/*
 * Times polygon nesting, rectangle packing and cuboid packing, each on a fixed-seed set of parts
 * built before timing starts, so runs of one build are comparable. Polygon nesting builds a fresh
 * packer in each iteration and reads the layout back inside the timed loop, while the other two
 * reuse one packer and read it after the loop. Bin counts and usage go out as counters beside the
 * times, so a faster run that packs worse shows up.
 */
#include "Pack/Pack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// ---- Raster nesting ------------------------------------------------------------------------

// 100 parts of laser-cut size (radius 20 to 110): two in three concave stars, the rest convex
// polygons, every fourth with a square hole. Fixed seed.
const std::vector<CRing2D<double>>& Parts()
{
    // Built on the first call and then shared, so all argument sets nest the same parts.
    static const std::vector<CRing2D<double>> rings = [] {
        std::mt19937 rng(2024);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<CRing2D<double>> out;
        for (int i = 0; i < 100; ++i) {
            const double r = 20 + 90 * u(rng);
            const bool concave = i % 3 != 0;
            // Stars get an even count, 8 to 14, so tips and notches still alternate where the rim
            // closes.
            const int n = concave ? 8 + 2 * int(rng() % 4) : 3 + int(rng() % 6);
            const double phase = u(rng) * 6.283185307179586;
            std::vector<CPt2D<double>> rim;
            for (int k = 0; k < n; ++k) {
                const double a = phase + k * 6.283185307179586 / n;
                const double rr = concave && (k % 2) ? r * (0.35 + 0.3 * u(rng)) : r * (0.75 + 0.25 * u(rng));
                // Since rr never exceeds r, centring on (r, r) keeps all coordinates at or above
                // zero.
                rim.emplace_back(r + rr * std::cos(a), r + rr * std::sin(a));
            }
            CRing2D<double> ring(rim);
            if (i % 4 == 1) {
                // The hole's corners lie 0.212 r from the centre. The tightest star, 14 points
                // with a 0.35 r notch beside a full r tip, has its edge 0.217 r away, so the hole
                // stays inside the rim.
                const double h = r * 0.15;
                ring.AddIRim(std::vector<CPt2D<double>>{{r - h, r - h}, {r + h, r - h}, {r + h, r + h}, {r - h, r + h}});
            }
            out.push_back(std::move(ring));
        }
        return out;
    }();
    return rings;
}

// Nests the 100 parts onto 1000 x 500 sheets with the given number of test angles and
// clearances (part-to-plate, part-to-part), in slices of 10 as the nesting dialog does.
void NestPolygons(benchmark::State& state)
{
    const std::vector<CRing2D<double>>& rings = Parts();
    const int angles = int(state.range(0));
    const double gap = double(state.range(1));
    double usage = 0, lastSheet = 0;
    int sheets = 0, unplaced = 0;
    for (auto _ : state) {
        CPackPy<double> p;
        p.SetPackingInfo(ePackArea, 1000, 500, angles, gap, gap, rings.data(), int(rings.size()), nullptr);
        for (int step = 0; 10 * step < int(rings.size()); ++step)
            p.Pack(10);
        std::vector<double> perSheet;
        usage = p.GetUsage(nullptr, &perSheet);
        sheets = p.GetNumBin();
        // The guard matters because back() on an empty vector is undefined.
        lastSheet = perSheet.empty() ? 0 : perSheet.back();
        std::vector<CPt2D<int>> binOf;
        p.GetPackedInfo(&binOf, nullptr, nullptr);
        // Reset in each iteration, so the counter describes one nesting and not a running sum.
        unplaced = 0;
        for (const CPt2D<int>& b : binOf)
            unplaced += b.y < 0;
    }
    state.counters["sheets"] = sheets;
    state.counters["usage"] = usage;
    state.counters["lastSheetUsage"] = lastSheet;
    state.counters["unplaced"] = unplaced;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rings.size()));
}
// Neighbouring rows differ in one argument: first the angles double, then the clearance goes from
// 0 to 4.
BENCHMARK(NestPolygons)->Args({4, 0})->Args({8, 0})->Args({8, 4})->Unit(benchmark::kMillisecond);

// ---- Rectangle and cuboid packing ----------------------------------------------------------

void PackRectangles(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::vector<CSize2D<int>> sizes;
    for (int i = 0; i < 500; ++i)
        sizes.emplace_back(5 + int(rng() % 60), 5 + int(rng() % 60));
    CPackRc p;
    for (auto _ : state)
        p.Pack(ePackRows, 400, 250, true, 0, 0, sizes.data(), int(sizes.size()), nullptr);
    state.counters["bins"] = p.GetNumBin();
    state.counters["usage"] = p.GetUsage();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
}
BENCHMARK(PackRectangles)->Unit(benchmark::kMillisecond);

void PackCuboids(benchmark::State& state)
{
    std::mt19937 rng(7);
    // Edges run from 5 to 64, below the bin's shortest side of 100, so each cuboid fits in any
    // axis-aligned orientation.
    std::vector<CSize3D<int>> sizes;
    for (int i = 0; i < 300; ++i)
        sizes.emplace_back(5 + int(rng() % 60), 5 + int(rng() % 60), 5 + int(rng() % 60));
    CPackCb p;
    for (auto _ : state)
        p.Pack(ePackInput, 300, 200, 100, sizes.data(), int(sizes.size()));
    state.counters["bins"] = p.GetNumBin();
    state.counters["usage"] = p.GetUsage();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
}
BENCHMARK(PackCuboids)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
