// The flat and revolved lithophane kernels at the sizes users print: a 12-megapixel photo at the defaults and a
// 200 x 150 mm plate at 0.1 mm. Besides the time, each case reports the process's peak resident
// set while it ran (peak_MB, the high-water mark reset before the case) and the size of the four
// buffers it filled (buffers_MB). The panel's preview path (settings, kernel, figure, scene and one
// frame in the headless OpenGL context of the shape tests) and its backlight-intensity step.
#include "Litho/Litho.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BenchSupport.h"
#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Neb/Litho/LithoPanelModel.h"
#include "Scene/Axis.h"
#include "Shape/GLContext.h"
#include "Foundation/Parallel.h"

using namespace QOR;
using bench_support::PeakMiB;
using bench_support::ResetPeak;

namespace {

constexpr int kLithoCanvas = 512;

// A smooth 4000 x 3000 picture with some fine detail, made once.
const std::vector<CFltImg>& Photo12MP()
{
    static const std::vector<CFltImg> photos = [] {
        CFltImg img;
        const int w = 4000, h = 3000;
        img.Alloc(w, h);
        float* d = img.Data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                d[size_t(y) * w + size_t(x)] = 128 + 60 * std::sin(x * 0.003f) * std::cos(y * 0.004f) +
                                               20 * std::sin(float(x * y) * 1e-4f);
        return std::vector<CFltImg>{img};
    }();
    return photos;
}

// Runs one lithophane kernel (draw(photos, &buffers)) on the 12 MP photo on one thread and
// reports the peak resident set, the size of the buffers it filled and their vertex count
// (about one triangle per strip vertex).
template <class Draw>
void LithoCase(benchmark::State& state, Draw draw)
{
    SetMaxThreads(1);
    const std::vector<CFltImg>& photos = Photo12MP();
    double peak = 0, bytes = 0;
    size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        SLithoBuffers out;
        state.ResumeTiming();
        draw(photos, &out);
        state.PauseTiming();
        peak = std::max(peak, PeakMiB());
        bytes = double(out.vertices.capacity() + out.starts.capacity() + out.codes.capacity()) * sizeof(float) +
                double(out.colours.capacity()) * sizeof(SColor);
        vertices = out.vertices.size() / 3;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["buffers_MB"] = bytes / (1 << 20);
    state.counters["vertices"] = double(vertices);
}

// A flat plate at the defaults (0.1 mm grid, dark border with its ledge, foot with socket).
void FlatCase(benchmark::State& state, double modelZ)
{
    LithoCase(state, [modelZ](const std::vector<CFltImg>& photos, SLithoBuffers* out) {
        SLithoParams p;
        p.m_modelZ = modelZ;
        DrawFlat(&p, photos, nullptr, out, SLithoReport());
    });
}

// A revolved shell (6 cylinder, 7 cone, 8 vase) 50 mm across and high at 0.1 mm from the 12 MP
// photo: the panorama, the shell (about 1.6 million triangles) and the solid base.
void RevoCase(benchmark::State& state, int shape)
{
    LithoCase(state, [shape](const std::vector<CFltImg>& photos, SLithoBuffers* out) {
        SLithoParams p;
        p.m_shape = shape;
        DrawRevo(p, photos, out, SLithoReport());
    });
}

// The sphere at the defaults (D 50, 180 degrees, 0.1 mm) from the 12 MP photo, centred.
void SphereCase(benchmark::State& state)
{
    LithoCase(state, [](const std::vector<CFltImg>& photos, SLithoBuffers* out) {
        SLithoParams p;
        p.m_shape = LPSphere;
        SLithoSphereState sphere;
        DrawSphere(p, photos, &sphere, out, SLithoReport());
    });
}

// The spiral at the defaults (D 50, 50 mm high) from the 12 MP photo: the flat strip, its
// triangulation, the densify to 0.5 mm and the bend.
void SpiralCase(benchmark::State& state)
{
    LithoCase(state, [](const std::vector<CFltImg>& photos, SLithoBuffers* out) {
        SLithoParams p;
        p.m_shape = LPSpiral;
        std::string arc;
        DrawSpiral(p, photos, &arc, out, SLithoReport());
    });
}

}  // namespace

BENCHMARK(SpiralCase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SphereCase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RevoCase, Cylinder12MP, int(LPCylinder))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RevoCase, Cone12MP, int(LPCone))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RevoCase, Vase12MP, int(LPVase))->Unit(benchmark::kMillisecond)->Iterations(3);

// 12 MP photo, 50 mm high (66.7 x 50 mm at 0.1 mm).
BENCHMARK_CAPTURE(FlatCase, Default12MP, 50.0)->Unit(benchmark::kMillisecond)->Iterations(5);
// The same photo on a plate 150 mm high: 200 x 150 mm at 0.1 mm, about 6 million triangles.
BENCHMARK_CAPTURE(FlatCase, Plate200x150, 150.0)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// The lithophane panel's preview of a 1-million-triangle flat plate, as a parameter change runs
// it: the settings saved, the kernel, the figure added, the scene rebuilt and one frame drawn in
// the headless OpenGL context; and one backlight-intensity step on that preview (colours in
// place, one frame).
CFltImg PanelPhoto()
{
    CFltImg img;
    const int w = 1000, h = 500;
    img.Alloc(w, h);
    float* d = img.Data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[size_t(y) * w + size_t(x)] = 128 + 60 * std::sin(x * 0.03f) * std::cos(y * 0.04f);
    return img;
}

SLithoParams PanelParams()
{
    SLithoParams p;   // the defaults: 0.1 mm grid, dark border, foot with socket
    p.m_modelZ = 55;   // 110 x 55 mm: about a million triangles
    return p;
}

void PanelDraw(benchmark::State& state)
{
    if (!shape_test::MakeGLCurrent(kLithoCanvas, kLithoCanvas)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const std::filesystem::path setting = std::filesystem::temp_directory_path() / "bench_litho_XA_Setting.txt";
    SLithoParams p = PanelParams();
    SLithoInput in;
    in.photos = {PanelPhoto()};
    CNebFile doc;
    CAxis root;
    std::vector<std::vector<SColor>> backup;
    long long triangles = 0;
    for (auto _ : state) {
        const SLithoDrawn drawn = DrawLithoPreview(&p, &in, &doc, &root, setting.wstring(), &backup, nullptr,
                                                   SLithoReport());
        root.Draw(CSize2D<int>(kLithoCanvas, kLithoCanvas));
        glFinish();
        triangles = (drawn.stlBytes - 80) / 50;
    }
    std::filesystem::remove(setting);
    state.counters["triangles"] = double(triangles);
}

void PanelIntensityStep(benchmark::State& state)
{
    if (!shape_test::MakeGLCurrent(kLithoCanvas, kLithoCanvas)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    SLithoParams p = PanelParams();
    SLithoInput in;
    in.photos = {PanelPhoto()};
    CNebFile doc;
    CAxis root;
    std::vector<std::vector<SColor>> backup;
    DrawLithoPreview(&p, &in, &doc, &root, std::wstring(), &backup, nullptr, SLithoReport());
    root.Draw(CSize2D<int>(kLithoCanvas, kLithoCanvas));
    glFinish();
    int step = 0;
    double recolour = 0, frame = 0;
    for (auto _ : state) {
        const int intensity = 5 + (step++ % 4);
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<int> changed = ApplyLithoIntensity(&doc, backup, intensity);
        if (!RecolourLithoScene(&root, doc, changed)) {
            state.SkipWithError("the scene did not take the colours in place");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        root.Draw(CSize2D<int>(kLithoCanvas, kLithoCanvas));
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        recolour += std::chrono::duration<double, std::milli>(t1 - t0).count();
        frame += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    // The recolouring and the frame that records and draws the new colours, per step, beside a
    // frame of the unchanged preview drawn from its kept GL buffers.
    state.counters["recolour_ms"] = recolour / double(step);
    state.counters["frame_ms"] = frame / double(step);
    const auto t0 = std::chrono::steady_clock::now();
    root.Draw(CSize2D<int>(kLithoCanvas, kLithoCanvas));
    glFinish();
    state.counters["redraw_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

BENCHMARK(PanelDraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PanelIntensityStep)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

// A long strip photo (length x 100 pixels) through the panel's preview path (kernel, figure,
// scene, one frame), on the flat shape at 0.001 mm: the grid is the photo itself, so what the
// preview makes grows with the strip's length alone. Over a 16-fold range of lengths the time
// per vertex made should stay about flat (no worse than n log n).
void StripPreview(benchmark::State& state)
{
    if (!shape_test::MakeGLCurrent(kLithoCanvas, kLithoCanvas)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int w = int(state.range(0)), h = 100;
    CFltImg img;
    img.Alloc(w, h);
    float* d = img.Data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[size_t(y) * w + size_t(x)] = 128 + 60 * std::sin(x * 0.01f) * std::cos(y * 0.07f);
    SLithoParams p;
    p.m_resolution = 0.001;
    SLithoInput in;
    in.photos = {img};
    double vertices = 0;
    for (auto _ : state) {
        CNebFile doc;
        CAxis root;
        std::vector<std::vector<SColor>> backup;
        SLithoParams work = p;
        SLithoBuilt built;
        BuildLithoModel(&work, &in, SLithoReport(), &built);
        vertices = built.doc.NebCount() > 0 ? double(built.doc.DataByteSize(built.doc.NebCount() - 1)) / 12 : 0;
        ShowLithoModel(work, &built, &doc, &root, &backup, nullptr, nullptr);
        root.Draw(CSize2D<int>(kLithoCanvas, kLithoCanvas));
        glFinish();
    }
    state.counters["vertices"] = vertices;
    state.counters["us_per_kvertex"] =
        benchmark::Counter(vertices / 1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(StripPreview)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
