// Display image: colour mapping of a 4096^2 float image and filtered back projection.
#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

QOR::CFltImg RandomImage(int n)
{
    QOR::CFltImg img(n, n);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-100.0f, 1000.0f);
    float* p = img.Data();
    for (int i = 0; i < n * n; ++i)
        p[i] = value(random);
    img.FloatDataChanged();
    return img;
}

// Full-size mapping through a colour table; the argument is the display mode.
void BM_FltToPII(benchmark::State& state)
{
    QOR::SColorTable::Initialize();
    const int n = 4096;
    QOR::CFltImg img = RandomImage(n);
    img.SetDisplayMode(QOR::CFltImg::EDisplayMode(state.range(0)));
    img.SetDisplayLimit(0.0f, 500.0f);
    img.SetColorTable(9);
    for (auto _ : state) {
        img.FloatDataChanged();
        benchmark::DoNotOptimize(img.Flt_to_PII(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
    state.SetBytesProcessed(state.iterations() * int64_t(n) * n * 4);
}
BENCHMARK(BM_FltToPII)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 256 projections of 512 detector bins into a 512 x 512 slice, ramp filter.
void BM_FBP(benchmark::State& state)
{
    const int N = 512, P = 256;
    std::vector<float> sinogram(size_t(N) * P);
    std::vector<double> angles(P);
    for (int i = 0; i < P; ++i) {
        angles[size_t(i)] = i * 3.14159265358979 / P;
        for (int k = 0; k < N; ++k) {
            const double d = k - (N - 1) / 2.0;
            sinogram[size_t(i) * N + size_t(k)] = d * d < 150.0 * 150.0 ? float(2 * std::sqrt(150.0 * 150.0 - d * d)) : 0.0f;
        }
    }
    std::vector<float> slice(size_t(N) * N);
    for (auto _ : state) {
        QOR::ImgFBP<float, float>(sinogram.data(), N, P, QOR::CRect<int>(0, 0, N, P), slice.data(), N, N,
                                  QOR::CRect<int>(0, 0, N, N), angles.data(), 1);
        benchmark::DoNotOptimize(slice.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(N) * N * P);
}
BENCHMARK(BM_FBP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
