// The scene root's whole-scene output: the binary STL of a 1M-triangle figure, beside the plain
// triangle-list writer of the mesh files as the reference for the same bytes. The redraw of a
// 1M-triangle basic-shape figure from kept GL buffers and vertex by vertex.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Mesh/StlFile.h"
#include "Scene/Axis.h"
#include "Scene/GLShape.h"
#include "Scene/MeshObject.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// A closed torus soup of 2 nu nv triangles.
std::vector<float> Torus(int nu, int nv)
{
    std::vector<float> tri;
    tri.reserve(size_t(nu) * nv * 18);
    auto at = [&](int i, int j, float* p) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        p[0] = float((30 + 10 * std::cos(v)) * std::cos(u));
        p[1] = float((30 + 10 * std::cos(v)) * std::sin(u));
        p[2] = float(10 * std::sin(v));
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            float q[4][3];
            at(i, j, q[0]);
            at(i + 1, j, q[1]);
            at(i + 1, j + 1, q[2]);
            at(i, j + 1, q[3]);
            for (int k : {0, 1, 2, 0, 2, 3})
                tri.insert(tri.end(), q[k], q[k] + 3);
        }
    return tri;
}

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
