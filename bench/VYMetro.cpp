// The metrology commands' computations as the commands run them, without a window: phase
// shifting of a batch of four 2048 x 2048 fringe frames (read through the scratch image; calc_ms
// is the computation alone, the "Time" the command shows), quality-guided unwrapping of a
// 2048 x 2048 wrapped phase (gradient-variance quality, then the flood), image correlation of a
// 640 x 480 speckle pair at the 10-pixel grid (the correlation alone, and with the five maps
// written as float, picture and shape files), and a near-field series of 30 distances of a
// 1024 x 1024 hologram into the 8-bit volume. The transforms are planned once per size for the
// life of the process: first_series_s is the first series of the process, planning included,
// beside the steady time of every later one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/image.h>

#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Geom2D/Rect.h"
#include "PictureLoader.h"
#include "Segment/CorrelationStrain.h"
#include "Segment/PhaseUnwrap.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYMetroFieldLogic.h"
#include "VY/VYMetroLogic.h"
#include "VY/VYMetroMaps.h"

namespace fs = std::filesystem;

namespace {

// A folder removed at exit.
struct SMetroBenchFolder {
    fs::path path;
    explicit SMetroBenchFolder(const char* name)
    {
        std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~SMetroBenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A smooth surface of several turns over a w x h image.
float MetroBenchPhase(int x, int y, int w, int h)
{
    const double u = double(x) / w - 0.5, v = double(y) / h - 0.3;
    return float(60.0 * (u * u + 0.7 * v * v) + 9.0 * u * v + 25.0 * u);
}

void PhaseShiftBatch(benchmark::State& state)
{
    const int side = 2048;
    static SMetroBenchFolder folder("wexlo-bench-metro");
    static QOR::CImgBatch batch;
    if (batch.GetCount() == 0) {
        QOR::CFltImg frame(side, side);
        for (int k = 0; k < 4; ++k) {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    frame.Data()[size_t(y) * side + x] =
                        float(120 + 80 * std::cos(MetroBenchPhase(x, y, side, side) + k * 1.5707963267948966));
            const fs::path file = folder.path / ("f" + std::to_string(k) + ".flt");
            frame.Save(file.wstring().c_str());
            batch.Add(wxString(file.wstring()));
        }
    }
    double calc = 0;
    for (auto _ : state) {
        SVYPhaseParams params;
        params.bBackground = state.range(0) != 0;
        params.bModulation = state.range(0) != 0;
        QOR::CImg2D<float> out[3];
        int ms = 0;
        if (VYComputePhase(&batch, 0, &params, out, &ms) != EVYPhaseResult::Ok)
            state.SkipWithError("phase shifting failed");
        calc = ms;
        benchmark::DoNotOptimize(out[0].Ptr());
    }
    state.counters["calc_ms"] = calc;
}
BENCHMARK(PhaseShiftBatch)->ArgName("background_modulation")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void UnwrapQualityGuided(benchmark::State& state)
{
    const int side = 2048;
    const size_t n = size_t(side) * side;
    std::vector<float> wrapped(n), quality(n), out(n);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            wrapped[size_t(y) * side + x] = std::remainder(MetroBenchPhase(x, y, side, side), 6.2831855f);
    const QOR::CRect<int> all(0, 0, side, side);
    for (auto _ : state) {
        QOR::ImgPhaseGradVar(wrapped.data(), side, side, all, quality.data(), side, side, all);
        QOR::ImgPhaseUnwrapping_QG(wrapped.data(), side, side, all, quality.data(), side, side, all, out.data(), side,
                                   side, all);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(UnwrapQualityGuided)->Unit(benchmark::kMillisecond);

// A 640 x 480 speckle pair, the second moved by (0.4, -0.3) pixel and stretched 0.1 % along x,
// and a mask sparing a 20-pixel border.
struct SMetroBenchDIC {
    int w = 640, h = 480;
    QOR::CFltImg img1, img2, mask;
    SMetroBenchDIC() : img1(w, h), img2(w, h), mask(w, h)
    {
        std::vector<double> spots;
        unsigned state = 12345;
        auto next = [&state](double range) {
            state = state * 1103515245u + 12345u;
            return range * ((state >> 8) & 0xFFFF) / 65536.0;
        };
        for (int i = 0; i < 22000; ++i) {
            spots.push_back(next(w + 10) - 5);
            spots.push_back(next(h + 10) - 5);
        }
        std::vector<float> a(size_t(w) * h, 20.0f), b(size_t(w) * h, 20.0f);
        for (size_t i = 0; i < spots.size(); i += 2)
            for (int y = std::max(0, int(spots[i + 1]) - 6); y < std::min(h, int(spots[i + 1]) + 7); ++y)
                for (int x = std::max(0, int(spots[i]) - 6); x < std::min(w, int(spots[i]) + 7); ++x) {
                    const double dx = x - spots[i], dy = y - spots[i + 1];
                    a[size_t(y) * w + x] += float(120 * std::exp(-(dx * dx + dy * dy) / 4.0));
                    const double u = 320 + (x - 320) / 1.001 - 0.4 - spots[i], v = y + 0.3 - spots[i + 1];
                    b[size_t(y) * w + x] += float(120 * std::exp(-(u * u + v * v) / 4.0));
                }
        std::copy(a.begin(), a.end(), img1.Data());
        std::copy(b.begin(), b.end(), img2.Data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask.Data()[size_t(y) * w + x] = x >= 20 && x < w - 20 && y >= 20 && y < h - 20 ? 1.0f : 0.0f;
    }
};

const SMetroBenchDIC& MetroBenchPair()
{
    static const SMetroBenchDIC pair;
    return pair;
}

void CorrelationStrain640x480(benchmark::State& state)
{
    const SMetroBenchDIC& p = MetroBenchPair();
    float dispX = 0;
    for (auto _ : state) {
        std::vector<float> maps[5];
        float low[5], high[5];
        if (!QOR::ImgDICStrain(p.img1.Data(), p.img2.Data(), p.mask.Data(), p.w, p.h, VYDICSubsetSize(p.w, p.h), 10, 3,
                               maps, low, high))
            state.SkipWithError("correlation failed");
        else
            dispX = maps[0][size_t(24) * size_t(p.w / 10) + 32];
    }
    state.counters["dispX_centre"] = dispX;
}
BENCHMARK(CorrelationStrain640x480)->Unit(benchmark::kMillisecond);

void CorrelationWithFiles640x480(benchmark::State& state)
{
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        QOR::SColorTable::Initialize();
        wxInitAllImageHandlers();
        InstallPictureLoader();
        InstallDispToolkit();
    }
    const SMetroBenchDIC& p = MetroBenchPair();
    QOR::CFltImg current = p.img2;
    SMetroBenchFolder folder("wexlo-bench-dic");
    for (auto _ : state) {
        QOR::CFltImg target;
        QOR::CDispMgr shapes;
        std::vector<wxString> files;
        if (!VYDICRun(p.img1, current, p.mask, wxString(folder.path.wstring()), "_1_2", &target, &shapes, &files) ||
            files.size() != 5)
            state.SkipWithError("correlation failed");
    }
}
BENCHMARK(CorrelationWithFiles640x480)->Unit(benchmark::kMillisecond);

// A point source 1 mm in front of a 1024 x 1024 sensor: its interference with a plane reference.
void NearFieldSeries(benchmark::State& state)
{
    const int side = 1024;
    std::vector<float> holo(size_t(side) * side);
    const double pixel = 5.0, lambda = 0.6328, z = 1000.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double rx = (x - side / 2) * pixel, ry = (y - side / 2) * pixel;
            const double chirp = 3.141592653589793 * (rx * rx + ry * ry) / (lambda * z);
            holo[size_t(y) * side + x] = float(2 + 2 * std::cos(chirp));
        }
    SVYHoloParams params;
    params.fPixel = float(pixel);
    params.fWavelength = float(lambda);
    params.fDistance1 = 700.0f;
    params.fDistance2 = 1300.0f;
    params.nFrames = 30;
    std::vector<unsigned char> volume(size_t(side) * side * 30);
    static double first = -1;
    if (first < 0) {
        const auto start = std::chrono::steady_clock::now();
        VYHoloSeries(holo.data(), side, side, params, false, volume.data(), nullptr);
        first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    for (auto _ : state) {
        if (!VYHoloSeries(holo.data(), side, side, params, false, volume.data(), nullptr))
            state.SkipWithError("series failed");
        benchmark::DoNotOptimize(volume.data());
    }
    state.counters["first_series_s"] = first;
    state.counters["slices"] = benchmark::Counter(double(state.iterations()) * 30, benchmark::Counter::kIsRate);
}
BENCHMARK(NearFieldSeries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
