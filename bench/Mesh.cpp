// Reading and building large meshes: the 1M-facet binary STL read, weld and topology.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"

using namespace QOR;

namespace {

// A closed torus of 2 nu nv facets, as a real scanned part would be: every vertex shared by
// six facets.
std::vector<float> Torus(int nu, int nv)
{
    std::vector<float> pts;
    pts.reserve(size_t(nu) * nv * 3);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
            pts.push_back(float((30 + 10 * std::cos(v)) * std::cos(u)));
            pts.push_back(float((30 + 10 * std::cos(v)) * std::sin(u)));
            pts.push_back(float(10 * std::sin(v)));
        }
    auto at = [&](int i, int j) { return &pts[3 * (size_t((i % nu)) * nv + (j % nv))]; };
    std::vector<float> tri;
    tri.reserve(size_t(nu) * nv * 18);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const float* q[6] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            for (const float* p : q) tri.insert(tri.end(), p, p + 3);
        }
    return tri;
}

const std::wstring& StlPath()
{
    static const std::wstring path = [] {
        const std::vector<float> tri = Torus(1000, 500);   // 1,000,000 facets
        const std::wstring p = (std::filesystem::temp_directory_path() / "wexlo_bench_mesh_1M.stl").wstring();
        SaveSTL(p.c_str(), tri.data(), int(tri.size()));
        return p;
    }();
    return path;
}

void BM_ReadBinarySTL(benchmark::State& state)
{
    const std::wstring& path = StlPath();
    std::vector<float> tri;
    for (auto _ : state) {
        ReadSTL(path.c_str(), &tri);
        benchmark::DoNotOptimize(tri.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(tri.size() / 9));
    state.SetBytesProcessed(state.iterations() * int64_t(84 + 50 * (tri.size() / 9)));
}
BENCHMARK(BM_ReadBinarySTL)->Unit(benchmark::kMillisecond);

void BM_BuildMesh(benchmark::State& state)
{
    const std::vector<float> tri = Torus(1000, 500);
    for (auto _ : state) {
        CMesh<float> mesh;
        mesh.SetMesh(tri.data(), int(tri.size()), nullptr);
        benchmark::DoNotOptimize(mesh.faces.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(tri.size() / 9));
}
BENCHMARK(BM_BuildMesh)->Unit(benchmark::kMillisecond);

// The whole import: read the 1M-facet binary STL, weld, pair the edges, orient.
void BM_ReadAndBuildSTL(benchmark::State& state)
{
    const std::wstring& path = StlPath();
    size_t facets = 0;
    for (auto _ : state) {
        std::vector<float> tri;
        ReadSTL(path.c_str(), &tri);
        CMesh<float> mesh;
        mesh.SetMesh(tri.data(), int(tri.size()), nullptr);
        facets = mesh.faces.size();
        benchmark::DoNotOptimize(mesh.faces.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(facets));
    state.SetBytesProcessed(state.iterations() * int64_t(84 + 50 * facets));
}
BENCHMARK(BM_ReadAndBuildSTL)->Unit(benchmark::kMillisecond);

// ---- Shape changes: quadric simplification and densification ----

// The 1M-facet torus simplified to a tenth of its facets.
void BM_Simplify1MToTenth(benchmark::State& state)
{
    const std::vector<float> tri = Torus(1000, 500);
    const CMesh<float> mesh(tri.data(), int(tri.size()));
    std::vector<float> out;
    for (auto _ : state) {
        mesh.Simplify(mesh.FaceCount() / 10, &out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["facets_out"] = double(out.size() / 9);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_Simplify1MToTenth)->Unit(benchmark::kMillisecond);

// A 100k-facet torus densified to sides of half its typical side (about four times the facets).
void BM_Densify100k(benchmark::State& state)
{
    const std::vector<float> tri = Torus(250, 200);
    const CMesh<float> mesh(tri.data(), int(tri.size()));
    // The torus's sides run about 2 pi 40 / 250 = 1.0 around and 2 pi 10 / 200 = 0.31 across.
    std::vector<float> out;
    for (auto _ : state) {
        mesh.Densify(0.5, &out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["facets_out"] = double(out.size() / 9);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_Densify100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
