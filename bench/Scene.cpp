#include "Scene/Scene.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <random>
#include <vector>

#include "Figure/NebFile.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

constexpr int kCanvas = 256;   // the headless context's drawing surface

// ---- Volume redraw ------------------------------------------------------------------------

// A side^3 CT-like volume: soft random balls of value 200 on a noisy ground below 40.
std::vector<unsigned char> CTVolume(int side)
{
    std::vector<unsigned char> v(size_t(side) * side * side);
    std::mt19937 rng(5);
    for (unsigned char& c : v)
        c = (unsigned char)(rng() % 40);
    for (int k = 0; k < 30; ++k) {
        const int cx = int(rng() % side), cy = int(rng() % side), cz = int(rng() % side);
        const int r = side / 20 + int(rng() % (side / 6));
        for (int z = std::max(0, cz - r); z < std::min(side, cz + r + 1); ++z)
            for (int y = std::max(0, cy - r); y < std::min(side, cy + r + 1); ++y)
                for (int x = std::max(0, cx - r); x < std::min(side, cx + r + 1); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                        v[size_t(x) + size_t(side) * (size_t(y) + size_t(side) * size_t(z))] = 200;
    }
    return v;
}

// Redraws a side^3 volume seen obliquely, filling the 256 x 256 surface, as the canvas does on
// every paint: clear, then the volume's slices with blending. Arguments: side, lit (0/1),
// render mode (1 full, 2 triplane), Sample (3 is a new volume figure's).
void VolumeRedraw(benchmark::State& state)
{
    if (!shape_test::MakeGLCurrent(kCanvas, kCanvas)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int side = int(state.range(0));
    const bool lit = state.range(1) != 0;
    CNebFile doc;
    const std::vector<unsigned char> voxels = CTVolume(side);
    const int sizes[3] = {side, side, side};
    const float spacing[3] = {1, 1, 1};
    doc.ReadBuffer<int, float, unsigned char>(NebVolume, sizes, 3, spacing, 3, voxels.data(), int(voxels.size()),
                                              nullptr, 0);
    SNebInfo& info = doc.GetInfo(0);
    info.bShowSurf = true;
    info.nSurfColorTable = -1;
    info.vrMode = EVolumeRenderMode(state.range(2));
    info.volRGBPos = {0, 255};
    info.volRGB = {{0.2f, 0.2f, 1}, {1, 1, 0.6f}};
    info.volAlphaPos = {{0, 0}, {60, 0}, {255, 200}};
    info.nClipDir = -1;
    info.nSample = int(state.range(3));
    doc.GetSharedInfo().bLighting = lit;

    CVolume volume;
    if (!volume.Read(0, doc) || !volume.HasShader()) {
        state.SkipWithError("no volume rendering on this OpenGL");
        return;
    }
    glViewport(0, 0, kCanvas, kCanvas);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double half = 0.9 * side;
    glOrtho(-half, half, -half, half, -4.0 * side, 4.0 * side);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(25, 1, 0, 0);
    glRotatef(35, 0, 1, 0);
    glTranslatef(-side / 2.0f, -side / 2.0f, -side / 2.0f);
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1}, position[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        volume.Draw(CSize2D<int>(kCanvas, kCanvas));
        glFinish();
    }
    glDisable(GL_BLEND);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["slices"] = double(volume.GetSlices().size());
    state.SetItemsProcessed(state.iterations() * int64_t(voxels.size()));
}
BENCHMARK(VolumeRedraw)
    ->ArgNames({"side", "lit", "mode", "sample"})
    ->Args({256, 0, 1, 3})
    ->Args({256, 1, 1, 3})
    ->Args({256, 0, 1, 1})
    ->Args({256, 1, 1, 1})
    ->Args({256, 0, 2, 3})
    ->Args({128, 0, 1, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
