// Photo-magic benchmarks: the balloon at the default resolution, a cutter around a long outline,
// a morph of two 640 x 480 photos and a 10 x 10 puzzle of a 1000 x 1000 photo, with their time
// and the peak resident memory of the run; and the panel's preview of every method at its
// defaults (settings saved, generator, figures added, scene rebuilt), what one Enter costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Parallel.h"
#include "Neb/PhotoMagic/PMPanelModel.h"
#include "Scene/Axis.h"
#include "PhotoMagic/PMBalloon.h"
#include "PhotoMagic/PMCutter.h"
#include "PhotoMagic/PMMorphing.h"
#include "PhotoMagic/PMPuzzle.h"

using namespace QOR;

namespace {

// A 4000 x 3000 photo of a bright blob with two lobes on a dark ground.
const CFltImg& BalloonPhoto()
{
    static const CFltImg photo = [] {
        CFltImg img;
        const int w = 4000, h = 3000;
        img.Alloc(w, h, 0.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double a = std::hypot((x - 1500) / 1100.0, (y - 1500) / 1000.0);
                const double b = std::hypot((x - 2700) / 800.0, (y - 1400) / 900.0);
                img.Data()[size_t(y) * w + x] = (a < 1 || b < 1) ? 1.0f : 0.0f;
            }
        return img;
    }();
    return photo;
}

void BM_BalloonDefaults(benchmark::State& state)
{
    const CFltImg& photo = BalloonPhoto();
    bench_support::ResetPeak();
    size_t triangles = 0;
    for (auto _ : state) {
        SPMParams p;
        SPMBalloon bal;
        SPMFigure fig;
        if (!CalcBalloon(&p, &photo, &bal, SPMReport()) || !DrawBalloon(p, bal, &fig))
            state.SkipWithError("no balloon");
        triangles = 0;
        for (const auto& s : bal.surfaces)
            triangles += 2 * s.size() / 3;
        benchmark::DoNotOptimize(fig.x.data());
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = bench_support::PeakMiB();
}
BENCHMARK(BM_BalloonDefaults)->Unit(benchmark::kMillisecond)->Iterations(3);

// A wavy closed outline of n points about a circle of radius 500 pixels.
std::vector<std::vector<CPt2D<float>>> WavyOutline(int n)
{
    std::vector<CPt2D<float>> o;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n, r = 500 + 40 * std::sin(12 * a);
        o.emplace_back(float(600 + r * std::cos(a)), float(600 + r * std::sin(a)));
    }
    return {o};
}

// state.range(0): 0 the defaults, 1 with the inner pattern and base holes.
void BM_Cutter2000(benchmark::State& state)
{
    const auto outlines = WavyOutline(2000);
    SPMParams p;
    p.m_cutIN = p.m_cutBH = state.range(0) == 1;
    bench_support::ResetPeak();
    for (auto _ : state) {
        SPMFigure fig;
        if (!DrawCutter(p, outlines, &fig, SPMReport()))
            state.SkipWithError("no cutter");
        benchmark::DoNotOptimize(fig.x.data());
    }
    state.counters["peak_MB"] = bench_support::PeakMiB();
}
BENCHMARK(BM_Cutter2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Two 640 x 480 photos whose objects fill most of the frame: an ellipse and a rounded cross: the
// whole photo morph (surface, welding, simplification to a tenth). Arg: threads.
void BM_Morph640(benchmark::State& state)
{
    SetMaxThreads(int(state.range(0)));
    CFltImg a, b;
    a.Alloc(640, 480, 0.0f);
    b.Alloc(640, 480, 0.0f);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            a.Data()[size_t(y) * 640 + size_t(x)] = std::hypot((x - 320) / 300.0, (y - 240) / 225.0) < 1 ? 1.0f : 0.0f;
            const bool cross = (std::abs(x - 320) < 120 && y > 10 && y < 470) || (std::abs(y - 240) < 90 && x > 10 && x < 630);
            b.Data()[size_t(y) * 640 + size_t(x)] = cross ? 1.0f : 0.0f;
        }
    bench_support::ResetPeak();
    size_t triangles = 0;
    for (auto _ : state) {
        SPMParams p;
        SPMMorph morph;
        if (!MorphPhoto(&p, &a, &b, &morph, SPMProgress(), SPMReport()))
            state.SkipWithError("no morph");
        triangles = morph.soup.size() / 9;
        benchmark::DoNotOptimize(morph.soup.data());
    }
    SetMaxThreads(0);
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = bench_support::PeakMiB();
}
BENCHMARK(BM_Morph640)->ArgNames({"threads"})->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

// A 1000 x 1000 photo cut into 10 x 10 pieces at its full size, with the preview figures.
void BM_Puzzle1000(benchmark::State& state)
{
    CFltImg photo;
    photo.Alloc(1000, 1000, 0.0f);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            photo.Data()[size_t(y) * 1000 + size_t(x)] = float(std::sin(x * 0.01) * std::cos(y * 0.013));
    bench_support::ResetPeak();
    size_t triangles = 0;
    for (auto _ : state) {
        SPMParams p;
        p.m_reso = 0;
        p.m_puzXS = p.m_puzYS = 10;
        PMRandom rng(1);
        SPMPuzzle puz;
        std::vector<SPMFigure> figures;
        if (!CalcPuzzle(&p, &photo, &rng, &puz, SPMReport()) || !DrawPuzzle(p, puz, &photo, &figures))
            state.SkipWithError("no puzzle");
        triangles = 0;
        for (const auto& s : puz.surfaces)
            triangles += s.size() / 3;
        benchmark::DoNotOptimize(figures.data());
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = bench_support::PeakMiB();
}
BENCHMARK(BM_Puzzle1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A 640 x 480 photo: a bright disc and a bar beside it on a dark ground, grey with a gentle ramp.
CFltImg PreviewPhoto(bool second)
{
    CFltImg img;
    img.Alloc(640, 480, 0.0f);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool disc = std::hypot(x - (second ? 300 : 260), y - 240.0) < 170;
            const bool bar = x > 470 && x < 560 && y > 80 && y < 400;
            img.Data()[size_t(y) * 640 + size_t(x)] = disc || bar ? 0.6f + 0.4f * float(x) / 640 : 0.05f;
        }
    return img;
}

// state.range(0): the method. The object is computed once; the loop times the Draw path.
void BM_PanelPreview(benchmark::State& state)
{
    SColorTable::Initialize();
    CPMPanelModel model;
    model.p.m_method = int(state.range(0));
    model.photos.push_back(PreviewPhoto(false));
    model.photos.push_back(PreviewPhoto(true));
    model.photoName = L"bench";
    static const EPMCalc calcs[7] = {EPMCalc::Balloon, EPMCalc::Cutter, EPMCalc::ExtrusionRetrace,
                                     EPMCalc::Morphing, EPMCalc::Painting, EPMCalc::Balloon, EPMCalc::Puzzle};
    if (model.p.m_method != 5)
        model.Calc(calcs[model.p.m_method], SPMReport(), SPMProgress());
    const std::wstring settings = (std::filesystem::temp_directory_path() / "wexlo-bench-pm-setting.txt").wstring();
    CNebFile doc;
    CAxis scene;
    long long bytes = 0;
    for (auto _ : state) {
        SavePMSetting(settings, model.p);
        bytes = model.Preview(&doc, scene, [&]() { scene.SynNebFile(&doc); }, SPMReport()).stlBytes;
        if (doc.NebCount() == 0)
            state.SkipWithError("no preview");
    }
    std::filesystem::remove(std::filesystem::path(settings));
    state.counters["stl_MB"] = double(bytes) / 1048576.0;
    state.SetLabel(std::to_string(doc.NebCount()) + " figures");
}
BENCHMARK(BM_PanelPreview)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
