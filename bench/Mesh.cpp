// Reading and building large meshes: the 1M-facet binary STL read, weld and topology.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Mesh/Ring3D.h"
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

// 1,000,000 facets that all repeat one triangle, in both orientations: three vertices, each
// side shared by every facet.
const std::wstring& RepeatedFacetPath()
{
    static const std::wstring path = [] {
        std::vector<float> tri;
        tri.reserve(size_t(9) * 1000000);
        const float up[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, down[9] = {1, 0, 0, 0, 0, 0, 0, 1, 0};
        for (int i = 0; i < 1000000; ++i) tri.insert(tri.end(), i % 3 ? up : down, (i % 3 ? up : down) + 9);
        const std::wstring p = (std::filesystem::temp_directory_path() / "wexlo_bench_mesh_repeated_1M.stl").wstring();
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
void ReadAndBuild(benchmark::State& state, const std::wstring& path)
{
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

void BM_ReadAndBuildSTL(benchmark::State& state) { ReadAndBuild(state, StlPath()); }
BENCHMARK(BM_ReadAndBuildSTL)->Unit(benchmark::kMillisecond);

// The same import of the repeated facet: as fast as the torus of as many facets.
void BM_ReadAndBuildRepeatedFacetSTL(benchmark::State& state) { ReadAndBuild(state, RepeatedFacetPath()); }
BENCHMARK(BM_ReadAndBuildRepeatedFacetSTL)->Unit(benchmark::kMillisecond);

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

// A closed UV sphere of radius 1, 2 nu (nv - 1) facets wound outward.
std::vector<float> Sphere(int nu, int nv)
{
    auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = -M_PI / 2 + M_PI * j / nv;
        if (j == 0 || j == nv) return CPt3D<float>(0, 0, float(j == 0 ? -1 : 1));
        return CPt3D<float>(float(std::cos(v) * std::cos(u)), float(std::cos(v) * std::sin(u)), float(std::sin(v)));
    };
    std::vector<float> tri;
    auto add = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
        tri.insert(tri.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (j > 0) add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            if (j + 1 < nv) add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return tri;
}

// A 200k-facet sphere simplified to a tenth, with the result's quality: open sides (0 for a
// closed result) and its largest distance from the sphere, at the vertices (outward) and at the
// face centres (inward, the deepest points of a face of a convex surface).
void BM_Simplify200kSphereToTenth(benchmark::State& state)
{
    const std::vector<float> tri = Sphere(400, 251);
    const CMesh<float> mesh(tri.data(), int(tri.size()));
    std::vector<float> out;
    for (auto _ : state) {
        mesh.Simplify(mesh.FaceCount() / 10, &out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    const CMesh<float> result(out.data(), int(out.size()));
    int open = 0;
    for (const auto& e : result.edges) open += e.IsOpen();
    double outward = 0, inward = 0;
    for (const auto& v : result.vertices) outward = std::max(outward, std::fabs(v.pos.Norm() - 1));
    for (const auto& f : result.faces) {
        const CPt3D<double> c((double(result.Corner(f, 0).x) + result.Corner(f, 1).x + result.Corner(f, 2).x) / 3,
                              (double(result.Corner(f, 0).y) + result.Corner(f, 1).y + result.Corner(f, 2).y) / 3,
                              (double(result.Corner(f, 0).z) + result.Corner(f, 1).z + result.Corner(f, 2).z) / 3);
        inward = std::max(inward, 1 - c.Norm());
    }
    state.counters["facets_out"] = double(result.FaceCount());
    state.counters["open_sides"] = open;
    state.counters["vertex_dev"] = outward;
    state.counters["centre_depth"] = inward;
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_Simplify200kSphereToTenth)->Unit(benchmark::kMillisecond);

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

// ---- Surface measures and planar regions ----

// Angle-weighted vertex normals of the 1M-facet torus.
void BM_VertexNormals1M(benchmark::State& state)
{
    const std::vector<float> tri = Torus(1000, 500);
    const CMesh<float> mesh(tri.data(), int(tri.size()));
    std::vector<CPt3D<float>> normals;
    for (auto _ : state) {
        mesh.CalcVertexNormal(&normals);
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_VertexNormals1M)->Unit(benchmark::kMillisecond);

// Distance from every vertex of a 100k-facet torus to a slightly larger copy of 1M facets.
void BM_DistToMesh(benchmark::State& state)
{
    std::vector<float> fine = Torus(1000, 500), coarse = Torus(250, 200);
    for (float& v : fine) v *= 1.01f;
    const CMesh<float> target(fine.data(), int(fine.size())), probe(coarse.data(), int(coarse.size()));
    std::vector<double> dist, dist2;
    for (auto _ : state) benchmark::DoNotOptimize(probe.DistToMesh(target, 1, &dist, &dist2));
    state.SetItemsProcessed(state.iterations() * int64_t(probe.VertexCount()));
}
BENCHMARK(BM_DistToMesh)->Unit(benchmark::kMillisecond);

// Planar regions of the 1M-facet torus: no two facets are coplanar, so every facet is a region.
void BM_ExportPolyFace1M(benchmark::State& state)
{
    const std::vector<float> tri = Torus(1000, 500);
    const CMesh<float> mesh(tri.data(), int(tri.size()));
    std::vector<CRing3D<float>> regions;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.ExportPolyFace(&regions, 0));
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_ExportPolyFace1M)->Unit(benchmark::kMillisecond);

// Planar regions of a flat 300 x 300 grid of 180,000 facets: one region grown over the whole sheet.
void BM_ExportPolyFaceFlat(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> tri;
    tri.reserve(size_t(n) * n * 18);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float a = float(i), b = float(j);
            tri.insert(tri.end(), {a, b, 0, a + 1, b, 0, a + 1, b + 1, 0, a, b, 0, a + 1, b + 1, 0, a, b + 1, 0});
        }
    const CMesh<float> mesh(tri.data(), int(tri.size()));
    std::vector<CRing3D<float>> regions;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.ExportPolyFace(&regions, 0));
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_ExportPolyFaceFlat)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// ---- Peak memory of an STL import ----
// Each import runs in a fresh process (this program started again with a hidden option), which
// reports its peak resident set through a pipe: the figure includes the program itself, as a
// command-line tool's would. The peak is the address space's high-water mark (VmHWM): getrusage's
// ru_maxrss would also carry the parent's peak across the spawn.

constexpr const char* kPeakOption = "--wexlo-stl-peak";

// In the child: the import the mode names, then the peak in kilobytes on standard output.
int RunPeakChild(const char* mode, const char* path)
{
    const std::wstring wpath(path, path + std::strlen(path));
    CMesh<float> mesh;
    if (std::strcmp(mode, "soup") == 0) {
        std::vector<float> tri;
        if (!ReadSTL(wpath.c_str(), &tri)) return 1;
        mesh.SetMesh(tri.data(), int(tri.size()), nullptr);
    } else if (!mesh.ReadSTL(wpath.c_str())) {
        return 1;
    }
    return bench_support::ReportChildPeak(mesh.FaceCount());
}

// Starts the child for one import of the file and returns its peak in kilobytes, -1 on failure.
long PeakOfChild(const char* mode, const std::wstring& wpath, int* faces)
{
    return bench_support::PeakOfChild({kPeakOption, mode, std::string(wpath.begin(), wpath.end())}, faces);
}

void PeakMemory(benchmark::State& state, const char* mode, const std::wstring& path = StlPath())
{
    long peak = -1;
    int faces = 0;
    for (auto _ : state) peak = PeakOfChild(mode, path, &faces);
    if (peak < 0) state.SkipWithError("the import process failed");
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["facets"] = faces;
}

// The triangle list read whole, then built: the soup and the mesh live together.
void BM_STLPeakMemory_ReadThenBuild(benchmark::State& state) { PeakMemory(state, "soup"); }
BENCHMARK(BM_STLPeakMemory_ReadThenBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// CMesh::ReadSTL: welded while read.
void BM_STLPeakMemory_MeshRead(benchmark::State& state) { PeakMemory(state, "mesh"); }
BENCHMARK(BM_STLPeakMemory_MeshRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// The repeated facet, welded while read: no more than the torus needs.
void BM_STLPeakMemory_RepeatedFacetMeshRead(benchmark::State& state) { PeakMemory(state, "mesh", RepeatedFacetPath()); }
BENCHMARK(BM_STLPeakMemory_RepeatedFacetMeshRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// The welding read's time beside the list read and build above.
void BM_MeshReadSTL(benchmark::State& state)
{
    const std::wstring& path = StlPath();
    size_t facets = 0;
    for (auto _ : state) {
        CMesh<float> mesh;
        mesh.ReadSTL(path.c_str());
        facets = mesh.faces.size();
        benchmark::DoNotOptimize(mesh.faces.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(facets));
    state.SetBytesProcessed(state.iterations() * int64_t(84 + 50 * facets));
}
BENCHMARK(BM_MeshReadSTL)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kPeakOption) == 0) return RunPeakChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
