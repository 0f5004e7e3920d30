// Projective carving as the visual-hull command runs it: a block of 600 x 450 x 600 voxels (its
// default size) carved by 36 silhouettes of a ball over half a turn, seen by one calibrated
// camera of 640 x 480 pixels, on one core. Besides the time, peak_MiB is the process's resident
// high-water mark over the case (the volume and the silhouettes included) and kept_voxels the
// voxels left set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchSupport.h"
#include "VY/VYMetroInstrLogic.h"

namespace {

const double kHullBenchPi = 3.141592653589793;

// Silhouette k of n: the ball (centre off the axis) after turning by k pi / n, white on black.
std::vector<float> HullBenchSilhouette(const SVYCarveParams& p, const double* cam, double f, int w, int h, int k,
                                       int n)
{
    const double r = 4.5, centre[3] = {11.5, 11.0, 14.5};
    const double a = k * kHullBenchPi / n;
    const double cx = p.axis.x + (centre[0] - p.axis.x) * std::cos(a) - (centre[2] - p.axis.y) * std::sin(a);
    const double cz = p.axis.y + (centre[0] - p.axis.x) * std::sin(a) + (centre[2] - p.axis.y) * std::cos(a);
    std::vector<float> img(size_t(w) * size_t(h), 0.0f);
    const double o[3] = {cx - cam[0], centre[1] - cam[1], cz - cam[2]};
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            const double d[3] = {(u - w / 2.0) / f, (v - h / 2.0) / f, 1};
            const double t = (o[0] * d[0] + o[1] * d[1] + o[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + 1);
            const double e0 = o[0] - t * d[0], e1 = o[1] - t * d[1], e2 = o[2] - t * d[2];
            if (e0 * e0 + e1 * e1 + e2 * e2 <= r * r)
                img[size_t(v) * size_t(w) + size_t(u)] = 255;
        }
    return img;
}

void CarveBlock(benchmark::State& state)
{
    SVYCarveParams p;
    VYCarveParse(L"127 1 10 14.5 0 0 1 7 20 21 22 600 600 450", &p);
    const int w = 640, h = 480, views = 36;
    const double f = 900, cam[3] = {10, 11, -30};
    const double P[12] = {f, 0, w / 2.0, -(f * cam[0] + w / 2.0 * cam[2]), 0, f, h / 2.0,
                          -(f * cam[1] + h / 2.0 * cam[2]), 0, 0, 1, -cam[2]};
    std::vector<std::vector<float>> silhouettes;
    for (int k = 0; k < views; ++k)
        silhouettes.push_back(HullBenchSilhouette(p, cam, f, w, h, k, views));
    double peak = 0;
    int64_t kept = 0;
    for (auto _ : state) {
        bench_support::ResetPeak();
        std::vector<unsigned char> vol(size_t(VYCarveVoxels(p)), 200);
        for (int k = 0; k < views; ++k)
            VYCarve(silhouettes[size_t(k)].data(), w, h, vol.data(), p, P, k, views);
        state.PauseTiming();
        peak = std::max(peak, bench_support::PeakMiB());
        kept = std::count_if(vol.begin(), vol.end(), [](unsigned char v) { return v != 0; });
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    state.counters["kept_voxels"] = double(kept);
}

}  // namespace

BENCHMARK(CarveBlock)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
