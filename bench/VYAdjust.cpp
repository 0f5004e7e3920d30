// The live steps of the VY adjustment dialogs and the heavy Tool commands at full size: one
// Wiener slider step, one gamma slider step, one rotation slider step, median 31 x 31 and local
// extrema at radius 30.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Filter/LocalExtrema.h"
#include "VY/Dlg_Rotate.h"
#include "VY/VYAdjust.h"

namespace {

// A smooth picture with fine detail, side x side.
std::vector<float> AdjustScene(int side)
{
    std::vector<float> img(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img[size_t(y) * side + x] =
                float(100 + 60 * std::sin(x * 0.013) * std::cos(y * 0.017) + 20 * std::sin((x + 3 * y) * 0.41));
    return img;
}

// One NSR step of the Wiener dialog: the filter over the spectrum and one inverse transform (the
// image's spectrum and the PSF's are made once, as at opening and after an alpha step).
void BM_WienerStep(benchmark::State& state)
{
    const int side = int(state.range(0));
    const size_t n = size_t(side) * side;
    const std::vector<float> img = AdjustScene(side);
    std::vector<float> gr(n), gi(n), psf(n), hr(n), hi(n), rr(n), ri(n), out(n);
    QOR::FFT2D(img.data(), side, side, gr.data(), gi.data());
    VYWienerPSF(VYWienerAlpha(20), side, side, psf.data());
    QOR::FFT2D(psf.data(), side, side, hr.data(), hi.data());
    VYWienerNormalise(hr.data(), hi.data(), side, side);
    // The inverse transform of this size is planned before the timing.
    QOR::IFFT2DReal(gr.data(), gi.data(), side, side, out.data());
    int position = 0;
    for (auto _ : state) {
        VYWienerFilter(hr.data(), hi.data(), gr.data(), gi.data(), VYWienerNSR(position++ % 50), n, rr.data(), ri.data());
        QOR::IFFT2DReal(rr.data(), ri.data(), side, side, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WienerStep)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// One intensity step of the gamma dialog on a true-colour image: the backup copied back and bent.
void BM_GammaStepTrueColour(benchmark::State& state)
{
    const int side = int(state.range(0));
    QOR::CFltImg backup(side, side);
    const std::vector<float> img = AdjustScene(side);
    std::copy(img.begin(), img.end(), backup.Data());
    backup.FloatDataChanged();
    backup.AllocRGB();
    QOR::CFltImg image;
    int position = 2;
    for (auto _ : state) {
        image = backup;
        image.Gamma(VYMapGamma(position));
        position = position == 20 ? 2 : position + 1;
        benchmark::DoNotOptimize(image.Data());
    }
}
BENCHMARK(BM_GammaStepTrueColour)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// One intensity step on a grey image: a new colour table and the display picture made again.
void BM_GammaStepGrey(benchmark::State& state)
{
    const int side = int(state.range(0));
    QOR::CFltImg image(side, side);
    const std::vector<float> img = AdjustScene(side);
    std::copy(img.begin(), img.end(), image.Data());
    image.FloatDataChanged();
    int position = 2;
    for (auto _ : state) {
        QOR::SColor table[256];
        VYGammaTable(VYMapGamma(position), table);
        image.SetColorTable(table);
        benchmark::DoNotOptimize(image.GetwxImage());
        position = position == 20 ? 2 : position + 1;
    }
}
BENCHMARK(BM_GammaStepGrey)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// One slider step of the rotation dialog on 4096 x 4096, as the dialog computes its preview: the
// compact size of the angle, the window's image sized to it and the kept source turned into it
// (linear or nearest; +-90 degrees is the quarter turn). The redisplay is not included.
void BM_RotateStep(benchmark::State& state)
{
    const int side = 4096, degrees = int(state.range(0));
    const bool linear = state.range(1) != 0;
    QOR::CFltImg source(side, side);
    const std::vector<float> img = AdjustScene(side);
    std::copy(img.begin(), img.end(), source.Data());
    source.FloatDataChanged();
    QOR::CFltImg image;
    for (auto _ : state) {
        int W = 0, H = 0;
        VYRotateTargetSize(degrees, side, side, EVYRotateSize::Compact, &W, &H);
        image.Alloc(W, H, 0.0f);
        source.Rotate(&image, degrees * 100, linear);
        benchmark::DoNotOptimize(image.Data());
    }
}
BENCHMARK(BM_RotateStep)
    ->ArgNames({"degrees", "linear"})
    ->Args({30, 1})
    ->Args({30, 0})
    ->Args({90, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Tool > Filter > Median 31 x 31 on 4096 x 4096.
void BM_MedianCommand(benchmark::State& state)
{
    const int side = 4096;
    QOR::CFltImg image(side, side);
    const std::vector<float> img = AdjustScene(side);
    std::copy(img.begin(), img.end(), image.Data());
    image.FloatDataChanged();
    QOR::CFltImg result;
    for (auto _ : state) {
        image.FltMedian(&result, int(state.range(0)), int(state.range(0)));
        benchmark::DoNotOptimize(result.Data());
    }
}
BENCHMARK(BM_MedianCommand)->Arg(31)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Tool > Data > Find local extrema, maxima in circles of radius 30 on 4096 x 4096.
void BM_LocalExtremaCommand(benchmark::State& state)
{
    const int side = 4096;
    const std::vector<float> img = AdjustScene(side);
    std::vector<char> map(img.size());
    const QOR::CRect<int> all(0, 0, side, side);
    for (auto _ : state) {
        const int n = QOR::ImgLocalExtrema(img.data(), side, side, all, map.data(), side, side, all,
                                           int(state.range(0)), false);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_LocalExtremaCommand)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
