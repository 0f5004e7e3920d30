// Fabrication benchmarks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Fabricate/PlaneSplit.h"
#include "Foundation/Parallel.h"
#include "Mesh/TriMesh.h"

using namespace QOR;

// ---- Mesh cutting: a plane cut of a 1M-facet mesh with capped halves ----

namespace {

// A closed torus of 2 nu nv facets.
const CMesh<float>& Torus1M()
{
    static const CMesh<float> mesh = [] {
        const int nu = 1000, nv = 500;
        auto at = [&](int i, int j) {
            const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
            return CPt3D<float>(float((30 + 10 * std::cos(v)) * std::cos(u)), float((30 + 10 * std::cos(v)) * std::sin(u)),
                                float(10 * std::sin(v)));
        };
        std::vector<float> tri;
        tri.reserve(size_t(nu) * nv * 18);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                const CPt3D<float> q[6] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)};
                for (const CPt3D<float>& p : q) tri.insert(tri.end(), {p.x, p.y, p.z});
            }
        CMesh<float> m;
        m.SetMesh(tri.data(), int(tri.size()), nullptr);
        return m;
    }();
    return mesh;
}

// state.range(0): 0 plain caps, 1 caps with square plugs; state.range(1) caps the threads.
// The reference, VTK's vtkClipClosedSurface run once per half on the same torus, took 0.45 to
// 0.49 s on the machine of this benchmark (VTK is not a dependency of the build).
void BM_PlaneCutWithCaps(benchmark::State& state)
{
    SetMaxThreads(int(state.range(1)));
    CMesh<float> mesh = Torus1M();
    if (state.range(0) == 1) mesh.SetConnector(CONNECTOR_TERRACE_PLUG, SHAPE_SQUARE, 4.0f, 0.5, 0.1f, 0.05f, 1);
    const CPt3D<float> normal(0.3f, 0.2f, 1), point(0.5f, 0.25f, 1);
    for (auto _ : state) {
        CMesh<float> first, second;
        const bool ok = Split(mesh, normal, point, false, true, true, state.range(0) == 1, nullptr, 0, &first, &second,
                              nullptr);
        if (!ok) state.SkipWithError("the cut failed");
        benchmark::DoNotOptimize(first.faces.data());
    }
    SetMaxThreads(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.FaceCount());
}
BENCHMARK(BM_PlaneCutWithCaps)->ArgsProduct({{0, 1}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
