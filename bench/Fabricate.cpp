// Fabrication benchmarks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <vector>

#include "BenchTorus.h"
#include "Fabricate/PlaneSplit.h"
#include "Foundation/Parallel.h"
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

}  // namespace

BENCHMARK_MAIN();
