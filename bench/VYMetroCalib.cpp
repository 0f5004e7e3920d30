// The multi-view camera calibration of the VY window (6362) on 20 rendered 640 x 480 views of a
// target of 12 x 9 black squares (24 x 18 corners): the grid detection of every view plus the
// calibration, and the calibration alone from the detected grids. The reports the calibration
// writes to standard output are swallowed while timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "VYMetroRender.h"
#include "VY/VYMetro3DCalib.h"

namespace {

constexpr int kBenchCalibW = 640, kBenchCalibH = 480, kBenchCalibViews = 20;
constexpr int kBenchCalibSquaresX = 12, kBenchCalibSquaresY = 9;
constexpr double kBenchCalibS = 10;

const std::vector<std::vector<float>>& BenchCalibViews()
{
    static std::vector<std::vector<float>> views;
    if (!views.empty())
        return views;
    const double target[3] = {kBenchCalibS * (2 * kBenchCalibSquaresX - 1) / 2,
                              kBenchCalibS * (2 * kBenchCalibSquaresY - 1) / 2, 0};
    for (int v = 0; v < kBenchCalibViews; ++v) {
        // Poses on a ring of tilts up to about 16 degrees; the squares stay above the 20 pixels
        // the square detection looks for in pictures of this size.
        const double a = 2 * 3.14159265358979 * v / kBenchCalibViews, tilt = 0.12 + 0.16 * (v % 2);
        const VYMetroTest::SRenderCamera cam = VYMetroTest::SRenderCamera::Looking(
            target, 400, tilt * std::sin(a), tilt * std::cos(a), 800, 322, 238);
        views.push_back(VYMetroTest::RenderSquareTarget(cam, kBenchCalibW, kBenchCalibH, kBenchCalibSquaresX,
                                                        kBenchCalibSquaresY, kBenchCalibS, 0));
    }
    return views;
}

// Silences standard output for the lifetime of the object.
struct SBenchCalibQuiet {
    std::ostringstream sink;
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    ~SBenchCalibQuiet() { std::cout.rdbuf(old); }
};

void DetectAndCalibrate(benchmark::State& state)
{
    const auto& views = BenchCalibViews();
    int accepted = 0;
    for (auto _ : state) {
        SBenchCalibQuiet quiet;
        CVYCalibMultiView cali{static_cast<float>(kBenchCalibS)};
        accepted = 0;
        for (const std::vector<float>& v : views) {
            SVYCalibGrid grid;
            accepted += cali.AddView({v.data(), kBenchCalibW, kBenchCalibH}, kBenchCalibW, kBenchCalibH, 50, &grid);
        }
        if (!cali.Calibrate(kBenchCalibW, kBenchCalibH))
            state.SkipWithError("calibration failed");
        QOR::SCameraInfo info;
        benchmark::DoNotOptimize(cali.CameraInfo(0, &info));
    }
    state.counters["views"] = accepted;
}

void CalibrateOnly(benchmark::State& state)
{
    std::vector<SVYCalibGrid> grids;
    for (const std::vector<float>& v : BenchCalibViews()) {
        SVYCalibGrid grid;
        if (VYCalibFindGrid(v.data(), kBenchCalibW, kBenchCalibH, 50, &grid))
            grids.push_back(grid);
    }
    for (auto _ : state) {
        SBenchCalibQuiet quiet;
        QOR::CCaliMV cali;
        const std::vector<QOR::CPt2D<double>> world =
            VYCalibWorldGrid(grids[0].cols, grids[0].rows, static_cast<float>(kBenchCalibS));
        cali.SetWorldPoints(world.data(), grids[0].cols, grids[0].rows);
        for (const SVYCalibGrid& g : grids)
            cali.AddImagePoints(g.points.data(), g.cols, g.rows);
        if (!cali.Calibrate(kBenchCalibW, kBenchCalibH))
            state.SkipWithError("calibration failed");
    }
    state.counters["views"] = double(grids.size());
}

}  // namespace

BENCHMARK(DetectAndCalibrate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CalibrateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
