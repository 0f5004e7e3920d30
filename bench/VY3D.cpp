// The VY 3D menu's filters and maps on 8-bit volumes of soft balls on a noisy ground (256^3 and
// 512^3): mean 3 x 3 x 3, Gauss 5, labeling above 128 with face neighbours, and the distance map,
// each as the command computes it (source/VY/VY3DFilter.h). Besides the time, peak_MiB is the
// process's resident high-water mark over the case (the source volume included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "BenchSupport.h"
#include "Image/Img3D.h"
#include "VY/VY3DFilter.h"

using namespace QOR;

namespace {

// Returns a reference into a static cache, so all cases of one side share one volume and it is
// built once per process. The generator is seeded with a constant, which makes the volume the same
// in every run.
const CImg3D<unsigned char>& Balls(int side)
{
    static CImg3D<unsigned char> cache[2];
    // One slot serves sides up to 256 and the other larger ones. Asking for a second side in the
    // same slot refills it, which also changes the volume behind references handed out earlier.
    CImg3D<unsigned char>& v = cache[side > 256 ? 1 : 0];
    if (v.Width() == side)
        return v;
    v.Alloc(side, side, side);
    std::mt19937 rng(11);
    unsigned char* d = v.Ptr();
    const size_t n = size_t(side) * size_t(side) * size_t(side);
    // The ground stays within 0 to 39 and the balls are 200, so a threshold of 128 separates them
    // cleanly.
    for (size_t i = 0; i < n; ++i)
        d[i] = (unsigned char)(rng() % 40);
    for (int k = 0; k < 60; ++k) {
        const int cx = int(rng() % unsigned(side)), cy = int(rng() % unsigned(side)), cz = int(rng() % unsigned(side));
        // Side 256 gives radii 5 to 29, side 512 gives 10 to 60. The side must be at least 10, or
        // the modulus would be zero.
        const int r = side / 50 + int(rng() % unsigned(side / 10));
        // The bounds are clipped to the volume, so a ball centred near a face is cut off there.
        for (int z = std::max(0, cz - r); z < std::min(side, cz + r + 1); ++z)
            for (int y = std::max(0, cy - r); y < std::min(side, cy + r + 1); ++y)
                for (int x = std::max(0, cx - r); x < std::min(side, cx + r + 1); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                        d[size_t(x) + size_t(side) * (size_t(y) + size_t(side) * size_t(z))] = 200;
    }
    return v;
}

template <class Run>
void VolumeCase(benchmark::State& state, Run run)
{
    // Fetched before the loop, so building the volume is not timed.
    const CImg3D<unsigned char>& src = Balls(int(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Allocated while the clock is stopped, and before the peak is reset.
        CImg3D<unsigned char> dst(src.Width(), src.Height(), src.Depth());
        bench_support::ResetPeak();
        state.ResumeTiming();
        run(src, &dst);
        state.PauseTiming();
        // Keeps the highest peak of all iterations.
        peak = std::max(peak, bench_support::PeakMiB());
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
}

void Mean3(benchmark::State& state)
{
    VolumeCase(state, [](const CImg3D<unsigned char>& s, CImg3D<unsigned char>* d) { VY3DMean(s, 3, d); });
}
BENCHMARK(Mean3)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

void Gauss5(benchmark::State& state)
{
    VolumeCase(state, [](const CImg3D<unsigned char>& s, CImg3D<unsigned char>* d) { VY3DGauss(s, 5, d); });
}
BENCHMARK(Gauss5)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

void Labeling(benchmark::State& state)
{
    VolumeCase(state, [](const CImg3D<unsigned char>& s, CImg3D<unsigned char>* d) {
        bool memory = true;
        benchmark::DoNotOptimize(VY3DLabel(s, 128, 0, 0, 0, d, &memory));
    });
}
BENCHMARK(Labeling)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

void DistanceMap(benchmark::State& state)
{
    VolumeCase(state, [](const CImg3D<unsigned char>& s, CImg3D<unsigned char>* d) { VY3DDistance(s, 128, 1.0, d); });
}
BENCHMARK(DistanceMap)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
