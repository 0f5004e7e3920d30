#include "BenchSupport.h"
#include "Volume/Volume.h"
#include "Volume/VolumeReference.h"

#include "Foundation/Parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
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

// Volumes of 256^3 voxels, the size the Python references are timed on (bench/volume_reference.py):
// with WEXLO_BENCH_VOLUME_DIR set to a folder, each is also written there as raw bytes (x fastest,
// then y, then z), under the name given.
constexpr int kSmall = 256;

void WriteForReference(const std::vector<unsigned char>& v, const char* name)
{
    const char* dir = std::getenv("WEXLO_BENCH_VOLUME_DIR");
    if (!dir)
        return;
    const std::string path = std::string(dir) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(v.data(), 1, v.size(), f);
        std::fclose(f);
    }
}

// The balls volume above at 256^3: 30 balls of radius 5 to 34 on the noisy ground, a few
// objects with little surface.
const std::vector<unsigned char>& Balls256()
{
    static const std::vector<unsigned char> vol = [] {
        std::vector<unsigned char> v(size_t(kSmall) * kSmall * kSmall);
        std::mt19937 rng(13);
        for (unsigned char& c : v)
            c = (unsigned char)(rng() % 40);
        for (int k = 0; k < 30; ++k) {
            const int cx = int(rng() % kSmall), cy = int(rng() % kSmall), cz = int(rng() % kSmall);
            const int r = 5 + int(rng() % 30);
            for (int z = std::max(0, cz - r); z < std::min(kSmall, cz + r + 1); ++z)
                for (int y = std::max(0, cy - r); y < std::min(kSmall, cy + r + 1); ++y)
                    for (int x = std::max(0, cx - r); x < std::min(kSmall, cx + r + 1); ++x)
                        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                            v[size_t(x) + size_t(kSmall) * (size_t(y) + size_t(kSmall) * size_t(z))] = 200;
        }
        WriteForReference(v, "balls256.raw");
        return v;
    }();
    return vol;
}

// Smooth waves with a little noise about the level 128 everywhere: surface through the whole
// volume, and thousands of objects that touch one another.
const std::vector<unsigned char>& Waves256()
{
    static const std::vector<unsigned char> vol = [] {
        std::vector<unsigned char> v(size_t(kSmall) * kSmall * kSmall);
        std::mt19937 rng(17);
        size_t i = 0;
        for (int z = 0; z < kSmall; ++z)
            for (int y = 0; y < kSmall; ++y)
                for (int x = 0; x < kSmall; ++x, ++i) {
                    const double s = std::sin(0.21 * x) + std::sin(0.17 * y + 0.5) + std::sin(0.13 * z + 1.0);
                    v[i] = (unsigned char)std::clamp(int(128 + 40 * s) + int(rng() % 17) - 8, 0, 254);
                }
        WriteForReference(v, "waves256.raw");
        return v;
    }();
    return vol;
}

// Dense blobs: uniform noise under a 7^3 box mean, the 60th percentile of the means moved to the
// level 128, so that 40% of the voxels lie above 127 in tangled blobs a few voxels across: one
// object spanning the volume, tens of thousands of small ones, and runs a few voxels long.
const std::vector<unsigned char>& Blobs256()
{
    static const std::vector<unsigned char> vol = [] {
        const size_t n = size_t(kSmall) * kSmall * kSmall;
        std::vector<unsigned char> noise(n), mean(n);
        std::mt19937 rng(19);
        for (unsigned char& c : noise)
            c = (unsigned char)(rng() >> 24);
        const CCube<int> all(0, 0, 0, kSmall, kSmall, kSmall);
        ImgFltMean3D(noise.data(), kSmall, kSmall, kSmall, all, mean.data(), kSmall, kSmall, kSmall, all, 7, 7, 7);
        std::vector<size_t> histogram(256, 0);
        for (unsigned char c : mean)
            ++histogram[c];
        // The lowest level with at most 40% of the means at or above it.
        int level = 255;
        for (size_t above = histogram[255]; level > 0 && above + histogram[size_t(level - 1)] <= n * 2 / 5;)
            above += histogram[size_t(--level)];
        for (unsigned char& c : mean)
            c = (unsigned char)std::clamp(128 + 8 * (int(c) - level), 0, 255);
        WriteForReference(mean, "blobs256.raw");
        return mean;
    }();
    return vol;
}

const std::vector<unsigned char>& Volume256(int which)
{
    return which == 0 ? Balls256() : which == 1 ? Waves256() : Blobs256();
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
        const int64_t n = ImgIsoSurface(src.data(), kSide, kSide, kSide, all, (unsigned char)128, &triangles);
        benchmark::DoNotOptimize(n);
    }
    state.counters["triangles"] = double(triangles.size() / 9);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(IsoSurface3D)->Unit(benchmark::kMillisecond);

// The 256^3 volume at level 128, for the comparison with scikit-image's marching cubes (same
// volume, level 127.5: the same voxels inside). Arg: our threads.
void IsoSurface256(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Volume256(int(state.range(2)));
    const CCube<int> all(0, 0, 0, kSmall, kSmall, kSmall);
    std::vector<float> triangles;
    SetMaxThreads(int(state.range(0)));
    const bool plain = state.range(1) != 0;
    for (auto _ : state) {
        const int64_t n =
            plain ? ImgIsoSurfaceReference(src.data(), kSmall, kSmall, kSmall, all, (unsigned char)128, &triangles)
                  : ImgIsoSurface(src.data(), kSmall, kSmall, kSmall, all, (unsigned char)128, &triangles);
        benchmark::DoNotOptimize(n);
    }
    SetMaxThreads(0);
    state.counters["triangles"] = double(triangles.size() / 9);
}
// plain 1: the plain form the fast one is checked against, for the speed-up.
// data 0: the balls, 1: the waves.
BENCHMARK(IsoSurface256)
    ->ArgNames({"threads", "plain", "data"})
    ->ArgsProduct({{1, 8}, {0}, {0, 1}})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond);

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

// The 256^3 volume above 127, for the comparison with scipy.ndimage.label (connectivity 0: face
// neighbours, its default structure; 1: all 26 neighbours, a 3 x 3 x 3 structure of ones).
void Labeling256(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Volume256(int(state.range(3)));
    std::vector<unsigned short> dst(src.size());
    const CCube<int> all(0, 0, 0, kSmall, kSmall, kSmall);
    int labels = 0;
    SetMaxThreads(int(state.range(1)));
    const auto pred = bind2nd(std::greater<unsigned char>(), 127);
    const int c = int(state.range(0));
    for (auto _ : state) {
        if (state.range(2) != 0)
            labels = ImgLabeling3DReference(src.data(), kSmall, kSmall, kSmall, all, dst.data(), kSmall, kSmall, kSmall,
                                            all, pred, c, 0, 0, nullptr, nullptr);
        else
            labels = ImgLabeling3D(src.data(), kSmall, kSmall, kSmall, all, dst.data(), kSmall, kSmall, kSmall, all, pred,
                                   c, 0, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    SetMaxThreads(0);
    state.counters["labels"] = labels;
}
// plain 1: the plain form the fast one is checked against; data 0: the balls, 1: the waves, 2: the
// dense blobs.
BENCHMARK(Labeling256)
    ->ArgNames({"c", "threads", "plain", "data"})
    ->ArgsProduct({{0, 1}, {1, 8}, {0}, {0, 1, 2}})
    ->ArgsProduct({{0, 1}, {1}, {1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// scipy's time for the labelling of the same volume, by bench/reference_numpy.py (median of its
// repetitions, in seconds); 0 when python3 with scipy is not there.
double ScipyLabelSeconds(const std::vector<unsigned char>& volume, int connectivity, int repetitions)
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "wexlo_bench_scipy.raw";
    if (FILE* f = std::fopen(data.string().c_str(), "wb")) {
        std::fwrite(volume.data(), 1, volume.size(), f);
        std::fclose(f);
    }
    const double seconds = bench_support::PythonReferenceSeconds(
        WEXLO_BENCH_DIR "/reference_numpy.py", "label '" + data.string() + "' " + std::to_string(kSmall) + " " +
                                                   std::to_string(connectivity) + " " + std::to_string(repetitions));
    std::filesystem::remove(data);
    return seconds;
}

// Labeling256 beside scipy.ndimage.label on the same volume (its mask made beforehand; one
// thread). Counters: ours_ms (median), ref_ms (0 without scipy) and ratio, ours over scipy's.
void RefLabeling256(benchmark::State& state)
{
    const std::vector<unsigned char>& src = Volume256(int(state.range(2)));
    std::vector<unsigned short> dst(src.size());
    const CCube<int> all(0, 0, 0, kSmall, kSmall, kSmall);
    const int c = int(state.range(0));
    SetMaxThreads(int(state.range(1)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int labels = ImgLabeling3D(src.data(), kSmall, kSmall, kSmall, all, dst.data(), kSmall, kSmall, kSmall,
                                         all, bind2nd(std::greater<unsigned char>(), 127), c, 0, 0, nullptr, nullptr);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        times.push_back(t);
        benchmark::DoNotOptimize(labels);
    }
    SetMaxThreads(0);
    std::sort(times.begin(), times.end());
    const double ours = times[times.size() / 2];
    const double reference = ScipyLabelSeconds(src, c, 7);
    state.counters["ours_ms"] = 1e3 * ours;
    state.counters["ref_ms"] = 1e3 * reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(RefLabeling256)
    ->ArgNames({"c", "threads", "data"})
    ->ArgsProduct({{0, 1}, {1, 8}, {0, 1, 2}})
    ->UseManualTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

// ---- Morphing ------------------------------------------------------------------------------

// The photo morph's surface (ImgMorphing, mesh form) of two 640 x 480 photos whose objects fill
// most of the frame, an ellipse and a rounded cross, at the photo morph's sampling gap 6 and
// window 3: a padded block of 618 x 618 x 468 voxels sampled to 103 x 103 x 78.
// plain 1: the plain form that carves the whole block. Arg: threads.
void Morphing640(benchmark::State& state)
{
    std::vector<float> a(640 * 480), b(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            a[size_t(y) * 640 + size_t(x)] = std::hypot((x - 320) / 300.0, (y - 240) / 225.0) < 1 ? 1.0f : 0.0f;
            const bool cross =
                (std::abs(x - 320) < 120 && y > 10 && y < 470) || (std::abs(y - 240) < 90 && x > 10 && x < 630);
            b[size_t(y) * 640 + size_t(x)] = cross ? 1.0f : 0.0f;
        }
    const CRect<int> all(0, 0, 640, 480);
    std::vector<float> triangles;
    SetMaxThreads(int(state.range(0)));
    for (auto _ : state) {
        const bool made = state.range(1) != 0
                              ? ImgMorphingReference<float>(a.data(), 640, 480, all, b.data(), 640, 480, all, true, 6,
                                                            3, &triangles)
                              : ImgMorphing<float>(a.data(), 640, 480, all, b.data(), 640, 480, all, true, 6, 3,
                                                   &triangles);
        if (!made)
            state.SkipWithError("no morph");
        benchmark::DoNotOptimize(triangles.data());
    }
    SetMaxThreads(0);
    state.counters["triangles"] = double(triangles.size() / 9);
}
BENCHMARK(Morphing640)
    ->ArgNames({"threads", "plain"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
