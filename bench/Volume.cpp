#include "Volume/Volume.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace QOR;

namespace {

constexpr int kSide = 512;

// A 512^3 8-bit volume of soft random balls on a noisy ground, made once: CT-like grey values.
const std::vector<unsigned char>& Balls()
{
    static const std::vector<unsigned char> vol = [] {
        std::vector<unsigned char> v(size_t(kSide) * kSide * kSide);
        std::mt19937 rng(11);
        for (unsigned char& c : v)
            c = (unsigned char)(rng() % 40);
        for (int k = 0; k < 60; ++k) {
            const int cx = int(rng() % kSide), cy = int(rng() % kSide), cz = int(rng() % kSide);
            const int r = 10 + int(rng() % 50);
            for (int z = std::max(0, cz - r); z < std::min(kSide, cz + r + 1); ++z)
                for (int y = std::max(0, cy - r); y < std::min(kSide, cy + r + 1); ++y)
                    for (int x = std::max(0, cx - r); x < std::min(kSide, cx + r + 1); ++x)
                        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                            v[size_t(x) + size_t(kSide) * (size_t(y) + size_t(kSide) * size_t(z))] = 200;
        }
        return v;
    }();
    return vol;
}

// ---- Filters -------------------------------------------------------------------------------

void MeanFilter3D(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Balls();
    std::vector<unsigned char> dst(src.size());
    const CCube<int> all(0, 0, 0, kSide, kSide, kSide);
    const int window = int(state.range(0));
    for (auto _ : state) {
        ImgFltMean3D(src.data(), kSide, kSide, kSide, all, dst.data(), kSide, kSide, kSide, all, window, window,
                     window);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(MeanFilter3D)->Arg(3)->Arg(15)->Unit(benchmark::kMillisecond);

// ---- Iso-surface ---------------------------------------------------------------------------

void IsoSurface3D(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Balls();
    const CCube<int> all(0, 0, 0, kSide, kSide, kSide);
    std::vector<float> triangles;
    for (auto _ : state) {
        const int n = ImgIsoSurface(src.data(), kSide, kSide, kSide, all, (unsigned char)128, &triangles);
        benchmark::DoNotOptimize(n);
    }
    state.counters["triangles"] = double(triangles.size() / 9);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(IsoSurface3D)->Unit(benchmark::kMillisecond);

}  // namespace


// ---- Distance transform and labeling -------------------------------------------------------

namespace {

void DistTrans3D(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Balls();
    std::vector<long> dst(src.size());
    const CCube<int> all(0, 0, 0, kSide, kSide, kSide);
    for (auto _ : state) {
        ImgDistTrans3D(src.data(), kSide, kSide, kSide, all, dst.data(), kSide, kSide, kSide, all,
                       bind2nd(std::greater<unsigned char>(), 127), 1.0);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(DistTrans3D)->Unit(benchmark::kMillisecond);

// Arg: the connectivity (0 faces, 1 all 26 neighbours). The noisy ground below 127 is background.
void Labeling3D(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Balls();
    std::vector<unsigned short> dst(src.size());
    const CCube<int> all(0, 0, 0, kSide, kSide, kSide);
    int labels = 0;
    for (auto _ : state) {
        labels = ImgLabeling3D(src.data(), kSide, kSide, kSide, all, dst.data(), kSide, kSide, kSide, all,
                               bind2nd(std::greater<unsigned char>(), 127), int(state.range(0)), 0, 0, nullptr,
                               nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    state.counters["labels"] = labels;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(Labeling3D)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
