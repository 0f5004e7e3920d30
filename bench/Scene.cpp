// The scene root's whole-scene output: the binary STL of a 1M-triangle figure, beside the plain
// triangle-list writer of the mesh files as the reference for the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Mesh/StlFile.h"
#include "Scene/Axis.h"
#include "Scene/MeshObject.h"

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

}  // namespace

BENCHMARK_MAIN();
