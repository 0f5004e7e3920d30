// Fabrication benchmarks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchTorus.h"
#include "Fabricate/GridCut.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Foundation/Parallel.h"
#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"

#ifdef WEXLO_BENCH_VTK
#include <vtkCellArray.h>
#include <vtkClipClosedSurface.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#endif

using namespace QOR;

// ---- Mesh cutting: a plane cut of a 1M- or 5M-facet mesh with capped halves ----

namespace {

// A closed torus of about `millions` million facets (2 nu nv, nu = 2 nv), built once per size.
const CMesh<float>& Torus(int millions)
{
    static std::map<int, CMesh<float>> made;
    const auto found = made.find(millions);
    if (found != made.end()) return found->second;
    const int nv = int(std::lround(std::sqrt(millions * 1e6 / 4)));
    return made[millions] = BenchTorus(2 * nv, nv);
}

const CPt3D<float> kCutNormal(0.3f, 0.2f, 1), kCutPoint(0.5f, 0.25f, 1);

// state.range(0): 0 plain caps, 1 caps with square plugs; state.range(1) caps the threads;
// state.range(2): millions of facets of the torus.
void BM_PlaneCutWithCaps(benchmark::State& state)
{
    SetMaxThreads(int(state.range(1)));
    CMesh<float> mesh = Torus(int(state.range(2)));
    if (state.range(0) == 1) mesh.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 4.0f, 0.5, 0.1f, 0.05f, 1);
    for (auto _ : state) {
        CMesh<float> first, second;
        const bool ok = Split(mesh, kCutNormal, kCutPoint, false, true, true, state.range(0) == 1, nullptr, 0, &first,
                              &second, nullptr);
        if (!ok) state.SkipWithError("the cut failed");
        benchmark::DoNotOptimize(first.faces.data());
    }
    SetMaxThreads(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.FaceCount());
}
BENCHMARK(BM_PlaneCutWithCaps)->ArgsProduct({{0, 1}, {1, 8}, {1, 5}})->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef WEXLO_BENCH_VTK
// The reference: VTK's vtkClipClosedSurface, which clips a closed surface by a plane and caps
// the cut, run once for each half (the plane and its reverse) on the same torus, one thread.
// state.range(0): millions of facets.
void BM_PlaneCutVtkReference(benchmark::State& state)
{
    const CMesh<float>& mesh = Torus(int(state.range(0)));
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(vtkIdType(mesh.vertices.size()));
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const CPt3D<float>& p = mesh.vertices[i].pos;
        points->SetPoint(vtkIdType(i), p.x, p.y, p.z);
    }
    vtkNew<vtkCellArray> triangles;
    triangles->AllocateExact(vtkIdType(mesh.faces.size()), vtkIdType(3 * mesh.faces.size()));
    for (const auto& f : mesh.faces) {
        const vtkIdType ids[3] = {vtkIdType(f.vtx[0]), vtkIdType(f.vtx[1]), vtkIdType(f.vtx[2])};
        triangles->InsertNextCell(3, ids);
    }
    vtkNew<vtkPolyData> surface;
    surface->SetPoints(points);
    surface->SetPolys(triangles);
    const CPt3D<double> n(kCutNormal.x, kCutNormal.y, kCutNormal.z);
    for (auto _ : state) {
        for (double sign : {1.0, -1.0}) {
            vtkNew<vtkPlane> plane;
            plane->SetOrigin(kCutPoint.x, kCutPoint.y, kCutPoint.z);
            plane->SetNormal(sign * n.x, sign * n.y, sign * n.z);
            vtkNew<vtkPlaneCollection> planes;
            planes->AddItem(plane);
            vtkNew<vtkClipClosedSurface> clip;
            clip->SetInputData(surface);
            clip->SetClippingPlanes(planes);
            clip->SetGenerateFaces(1);
            clip->Update();
            if (clip->GetOutput()->GetNumberOfCells() == 0) state.SkipWithError("the clip made nothing");
            benchmark::DoNotOptimize(clip->GetOutput()->GetNumberOfCells());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.FaceCount());
}
BENCHMARK(BM_PlaneCutVtkReference)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// ---- Module cuts: pieces that fit a printer, as the fabrication panel exports them ----

// The model as the panel holds it: repaired when it is not closed, turned outward when its
// volume is negative, moved to the origin (which can bring its vertices out of their build order)
// and given the plugs of the module export (a fifth of the printer's size, tolerance 0.2 mm on a
// model of 120 mm); its shells of no volume left out, its shells inside out turned round.
CMesh<float> ModuleModel(std::vector<float> soup, double printer)
{
    CMesh<float> mesh;
    if (!mesh.SetMesh(soup.data(), int(soup.size()), nullptr)) return mesh;
    if (!SurfaceClosed(mesh)) Repair(&mesh);
    if (mesh.Volume() < 0) mesh.Reverse();
    const CCube<float> box = mesh.BoundingCube();
    mesh.Offset(CPt3D<float>(-box.x0, -box.y0, -box.z0));
    const double scale = 120 / double(mesh.BoundingCube().MaxDim());
    mesh.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, float(0.2 * printer / scale), 1.5, float(0.2 / scale),
                      float(0.2 / scale), 1);
    CMesh<float> ready;
    if (ShellsForCut(mesh, &ready).flat > 0 || !ready.IsEmpty()) mesh.Swap(ready);
    return mesh;
}

// Modules of the model for a printer cube of printer mm on the model of 120 mm.
void RunModule(benchmark::State& state, const CMesh<float>& mesh, double printer)
{
    const float bed = float(printer * double(mesh.BoundingCube().MaxDim()) / 120);
    size_t pieceCount = 0;
    for (auto _ : state) {
        std::vector<CMesh<float>> pieces;
        std::vector<float> dowels;
        std::vector<std::vector<int>> paths;
        if (Module(mesh, false, false, CSize3D<float>(bed, bed, bed), &pieces, &dowels, &paths) < 1)
            state.SkipWithError("no module");
        pieceCount = pieces.size();
    }
    state.counters["pieces"] = double(pieceCount);
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.FaceCount());
}

// The module cut of the plane of issue 95 (a game model of shells pushed into each other, one
// mirrored inside out, fins of two faces), read from the STL file that WEXLO_BENCH_PLANE names;
// 80 mm printer cube, plugs. Skipped without the file.
void BM_ModuleOfThePlane(benchmark::State& state)
{
    const char* path = std::getenv("WEXLO_BENCH_PLANE");
    std::vector<float> soup;
    if (!path || !ReadSTL(std::wstring(path, path + std::strlen(path)).c_str(), &soup)) {
        state.SkipWithError("WEXLO_BENCH_PLANE names no STL file");
        return;
    }
    RunModule(state, ModuleModel(soup, 80), 80);
}
BENCHMARK(BM_ModuleOfThePlane)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field of n x n posts 0.6 thick, 1 apart and 230 to 246 high, as plants and furniture of many
// parts bring them: the module's first cut passes through every post, n^2 contours in one cap
// (a furniture model's cut held 27,322). 80 mm printer cube, plugs.
void BM_ModuleOfManyShells(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> soup;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x0 = float(i), y0 = float(j), x1 = x0 + 0.6f, y1 = y0 + 0.6f;
            const float z1 = 230 + 4 * float((i * 7 + j * 3) % 5);
            const float p[8][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                                   {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
            const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                      {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
            for (const auto& f : faces)
                for (int k : f) soup.insert(soup.end(), {p[k][0], p[k][1], p[k][2]});
        }
    RunModule(state, ModuleModel(soup, 80), 80);
    state.counters["shells"] = double(n) * n;
}
BENCHMARK(BM_ModuleOfManyShells)->Arg(40)->Arg(80)->Arg(166)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
