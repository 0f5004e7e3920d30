// The scene benchmarks. The scene root's whole-scene output: the binary STL of a 1M-triangle
// figure, beside the plain triangle-list writer of the mesh files as the reference for the same
// bytes. The volume, height-map and 1M-triangle basic-shape redraws in the headless OpenGL
// context of the shape tests (the basic shape from kept GL buffers and vertex by vertex).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Mesh/StlFile.h"
#include "Scene/Axis.h"
#include "Scene/MeshObject.h"
#include "Scene/Volume.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Scene/GLShape.h"
#include "Scene/Scene.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

using bench_support::Torus;

// A figure object that holds its triangles and writes them as STL records.
class CTriFigure : public CMeshObject {
public:
    explicit CTriFigure(std::vector<float> tri) : m_vTri(std::move(tri)) {}
    CGLObject* Clone() const override { return new CTriFigure(*this); }
    long long GetNumTri() const override { return static_cast<long long>(m_vTri.size() / 9); }
    void WriteSTL(std::ostream& os) const override
    {
        QOR::WriteSTL(os, m_vTri.data(), static_cast<int>(m_vTri.size()));
    }

private:
    std::vector<float> m_vTri;
};

std::wstring TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).wstring();
}

void BM_SceneSaveSTL_1M(benchmark::State& state)
{
    CAxis root;
    root.AddChild(new CTriFigure(Torus(1000, 500)));  // 1,000,000 triangles
    const std::wstring path = TempPath("wexlo_bench_scene_1M.stl");
    for (auto _ : state)
        benchmark::DoNotOptimize(root.SaveSTL(path.c_str()));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.SetBytesProcessed(state.iterations() * (root.GetSTLFileSize() + 4));
}
BENCHMARK(BM_SceneSaveSTL_1M)->Unit(benchmark::kMillisecond);

// The same triangles through the mesh files' writer: the floor for the scene's frame around it.
void BM_MeshSaveSTL_1M(benchmark::State& state)
{
    const std::vector<float> tri = Torus(1000, 500);
    const std::wstring path = TempPath("wexlo_bench_mesh_write_1M.stl");
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveSTL(path.c_str(), tri.data(), static_cast<int>(tri.size())));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.SetBytesProcessed(state.iterations() * (84 + 50 * 1000000LL));
}
BENCHMARK(BM_MeshSaveSTL_1M)->Unit(benchmark::kMillisecond);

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

// ---- Height-map redraw --------------------------------------------------------------------

// Redraws a side x side height map (a smooth landscape) seen obliquely and lit, as the canvas
// does on every paint. Arguments: side, Sample, edges shown (0/1), and rebuild (1: every frame
// after a change of colour, so the GL buffers are recorded and uploaded again; 0: drawn from
// them).
void HeightMapRedraw(benchmark::State& state)
{
    if (!shape_test::MakeGLCurrent(kCanvas, kCanvas)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int side = int(state.range(0));
    const size_t n = size_t(side);
    std::vector<float> x(n), z(n), y(n * n);
    for (int i = 0; i < side; ++i)
        x[size_t(i)] = z[size_t(i)] = float(i);
    for (int iv = 0; iv < side; ++iv)
        for (int iu = 0; iu < side; ++iu)
            y[size_t(iv) * size_t(side) + size_t(iu)] =
                float(side) / 8 * std::sin(float(iu) * 0.02f) * std::cos(float(iv) * 0.015f);
    CNebFile doc;
    doc.ReadBuffer<float, float, float>(NebHeightMap, x.data(), side, y.data(), int(y.size()), z.data(), side,
                                        nullptr, 0);
    SNebInfo& info = doc.GetInfo(0);
    info.nSample = int(state.range(1));
    info.bShowSurf = true;
    info.bShowEdge = state.range(2) != 0;
    info.bShowPoint = false;
    info.nSurfColorTable = 7;   // a colour per vertex from the rainbow table
    info.nEdgeColorTable = -1;
    info.nClipDir = -1;
    doc.GetSharedInfo().bLighting = true;
    const bool rebuild = state.range(3) != 0;

    CHeightMap map;
    if (!map.Read(0, doc)) {
        state.SkipWithError("height map not read");
        return;
    }
    glViewport(0, 0, kCanvas, kCanvas);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.8 * side, 0.8 * side, -0.8 * side, 0.8 * side, -4.0 * side, 4.0 * side);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glRotatef(40, 0, 1, 0);
    glTranslatef(-side / 2.0f, 0, -side / 2.0f);
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1}, position[4] = {0, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    int frame = 0;
    for (auto _ : state) {
        if (rebuild) {
            // A new edge colour every frame: the recording is made and uploaded again.
            info.edgeRGB[0] = float(++frame % 2);
            map.Update(0, doc);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        map.Draw(CSize2D<int>(kCanvas, kCanvas));
        glFinish();
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    glDepthRange(0, 1);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * int64_t(y.size()));
}
BENCHMARK(HeightMapRedraw)
    ->ArgNames({"side", "sample", "edges", "rebuild"})
    ->Args({1024, 1, 0, 0})
    ->Args({1024, 1, 1, 0})
    ->Args({1024, 4, 1, 0})
    ->Args({1024, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();



// ---- Basic-shape redraw ----------------------------------------------------------------------

// A BasicShape figure of one triangles primitive holding the torus (1M triangles), lit, with
// the surface coloured by height through a colour table and the edges off, as an imported mesh
// is shown; redrawn into a 256 x 256 surface with depth testing, each frame finished. Argument:
// 1 repaints from the kept GL buffers, 0 sends every vertex.
void BM_BasicShapeRedraw_1M(benchmark::State& state)
{
    constexpr int kCanvas = 256;
    if (!shape_test::MakeGLCurrent(kCanvas, kCanvas)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    SColorTable::Initialize();
    const std::vector<float> model = Torus(1000, 500);
    std::vector<float> drawn(model.size());
    for (size_t i = 0; i < model.size(); i += 3) {  // drawing order (x, z, y)
        drawn[i] = model[i];
        drawn[i + 1] = model[i + 2];
        drawn[i + 2] = model[i + 1];
    }
    const float start = IndexToFloat(0), code = 5;
    CNebFile doc;
    doc.ReadBuffer<float, float, float>(NebBasicShape, drawn.data(), int(drawn.size()), &start, 1, &code, 1, nullptr, 0);
    SNebInfo& info = doc.GetInfo(0);
    info.bShowEdge = false;
    info.bShowSurf = true;
    info.nSurfColorTable = 7;
    info.nClipDir = -1;
    doc.GetSharedInfo().bLighting = true;
    CglShape shape;
    if (!shape.Read(0, doc)) {
        state.SkipWithError("figure not read");
        return;
    }
    shape.UseGLBuffers(state.range(0) != 0);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-45, 45, -45, 45, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    const CSize2D<int> canvas(kCanvas, kCanvas);
    shape.Draw(canvas);  // the first draw records the buffers
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shape.Draw(canvas);
        glFinish();
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_BasicShapeRedraw_1M)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
