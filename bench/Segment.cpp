#include "Segment/Segment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace QOR;

namespace {

constexpr int kSide = 4096;

// A 4096 x 4096 binary float image of overlapping random discs (about 45 % object pixels,
// some thousand objects of all sizes), made once.
const std::vector<float>& Blobs()
{
    static const std::vector<float> img = [] {
        std::vector<float> px(size_t(kSide) * kSide, 0.0f);
        std::mt19937 rng(42);
        for (int k = 0; k < 6000; ++k) {
            const int cx = int(rng() % kSide), cy = int(rng() % kSide), r = 3 + int(rng() % 40);
            for (int y = std::max(0, cy - r); y < std::min(kSide, cy + r + 1); ++y)
                for (int x = std::max(0, cx - r); x < std::min(kSide, cx + r + 1); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        px[size_t(y) * kSide + size_t(x)] = 255.0f;
        }
        return px;
    }();
    return img;
}

// The same size of uniform noise, half the pixels object: the worst case for run-based labeling.
const std::vector<float>& Noise()
{
    static const std::vector<float> img = [] {
        std::vector<float> px(size_t(kSide) * kSide);
        std::mt19937 rng(3);
        for (float& v : px)
            v = (rng() & 1) ? 255.0f : 0.0f;
        return px;
    }();
    return img;
}

void Labeling8(benchmark::State& state, const std::vector<float>& img)
{
    std::vector<int> labels(img.size());
    const CRect<int> all(0, 0, kSide, kSide);
    for (auto _ : state) {
        const int n = ImgLabeling(img.data(), kSide, kSide, all, labels.data(), kSide, kSide, all,
                                  bind2nd(std::greater<float>(), 127.0f), 1, 0, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(float)));
}

void BM_Labeling8_Blobs(benchmark::State& state) { Labeling8(state, Blobs()); }
void BM_Labeling8_Noise(benchmark::State& state) { Labeling8(state, Noise()); }

void BM_DistTrans_Blobs(benchmark::State& state)
{
    const std::vector<float>& img = Blobs();
    std::vector<int64_t> dist(img.size());
    const CRect<int> all(0, 0, kSide, kSide);
    for (auto _ : state) {
        ImgDistTrans(img.data(), kSide, kSide, all, dist.data(), kSide, kSide, all,
                     bind2nd(std::greater<float>(), 127.0f));
        benchmark::DoNotOptimize(dist.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(float)));
}

// One 2000 x 2000 hole in a 2200 x 2200 float image: 4 million hole pixels against a rim of
// 8004 pixels.
void BM_Complete_2000Hole(benchmark::State& state)
{
    const int side = 2200, hole = 2000, at = 100;
    std::vector<float> data(size_t(side) * side), mask(size_t(side) * side, 1.0f);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            data[size_t(y) * side + size_t(x)] = float((x * 7 + y * 13) % 256);
    for (int y = at; y < at + hole; ++y)
        std::fill(mask.begin() + y * side + at, mask.begin() + y * side + at + hole, 0.0f);
    for (auto _ : state) {
        ImgComplete(data.data(), mask.data(), side, side, CRect<int>(0, 0, side, side));
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * hole * hole);
}

// Canny (size 5, thresholds 20 and 50) over the 4096 x 4096 disc picture, in place on a copy.
void BM_CannyEdge_Blobs(benchmark::State& state)
{
    const std::vector<float>& img = Blobs();
    std::vector<float> work(img.size());
    const CRect<int> all(0, 0, kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        work = img;
        state.ResumeTiming();
        ImgCannyEdge(work.data(), kSide, kSide, all, 20.0f, 50.0f, 5);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(float)));
}

// Outlines of 10^4 objects: a 100 x 100 grid of discs of radius 5 to 7 on a 1600 x 1600 image,
// traced with 5 smoothing passes. Items are objects.
void BM_TraceBoundary_10kObjects(benchmark::State& state)
{
    const int side = 1600, pitch = 16;
    std::vector<float> img(size_t(side) * side, 0.0f);
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 100; ++i) {
            const int cx = i * pitch + 8, cy = j * pitch + 8, r = 5 + (i + j) % 3;
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        img[size_t(y) * side + size_t(x)] = 255.0f;
        }
    std::vector<std::vector<CPt2D<float>>> outlines;
    for (auto _ : state) {
        const int n = ImgTraceBoundary(img.data(), side, side, CRect<int>(0, 0, side, side), 127.0f, 5, &outlines);
        benchmark::DoNotOptimize(n);
    }
    state.counters["outlines"] = double(outlines.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

}  // namespace

BENCHMARK(BM_Labeling8_Blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Labeling8_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistTrans_Blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Complete_2000Hole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CannyEdge_Blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceBoundary_10kObjects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
