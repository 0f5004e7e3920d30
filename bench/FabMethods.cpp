#include "FabMethods/FabMethods.h"
#include "Figure/NebFile.h"
#include "Pack/PackPy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// A closed UV sphere of radius r centred at (r, r, r): 2 nu (nv - 1) triangles.
std::vector<float> BenchSphere(int nu, int nv, double r)
{
    auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = M_PI * j / nv;
        if (j == 0) return CPt3D<float>(float(r), float(r), 0.0f);
        if (j == nv) return CPt3D<float>(float(r), float(r), float(2 * r));
        return CPt3D<float>(float(r + r * std::sin(v) * std::cos(u)), float(r + r * std::sin(v) * std::sin(u)),
                            float(r - r * std::cos(v)));
    };
    std::vector<float> t;
    auto add = [&t](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
        t.insert(t.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (j > 0) add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            if (j + 1 < nv) add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return t;
}

void LoadBenchModel(SWOModel* model, int nu, int nv, double r)
{
    const std::vector<float> soup = BenchSphere(nu, nv, r);
    CMesh<float> mesh;
    mesh.SetMesh(soup.data(), int(soup.size()), nullptr);
    model->TakeMesh(&mesh);
}

// 200 stack parts: the slices of a sphere of radius 200 at a 2 mm pitch, in millimetres.
const std::vector<CRing2D<float>>& StackParts()
{
    static const std::vector<CRing2D<float>> parts = [] {
        SWOModel model;
        LoadBenchModel(&model, 96, 48, 200);
        model.stack = model.mesh;
        SWOSettings s;
        s.WO_SHEET_T = 2;
        s.WO_CONTOUR_W = 15;
        std::vector<CRing2D<float>> out;
        std::vector<CPt3D<int>> ids;
        std::vector<float> values;
        model.stack.Gen(2, true, 1.0, s.WO_CONTOUR_W, s.WO_S_DOWEL, WOSheetSize(s, s.WO_SHEET_T), &out, &ids, &values);
        out.resize(std::min<size_t>(out.size(), 200));
        return out;
    }();
    return parts;
}

// The nesting of the sheet export: 800 x 400 sheets, 8 test angles, no clearance, 10 parts a step.
void NestStackParts(benchmark::State& state)
{
    const std::vector<CRing2D<float>>& parts = StackParts();
    double usage = 0;
    int sheets = 0;
    for (auto _ : state) {
        CPackPy<float> nester;
        nester.SetPackingInfo(ePackArea, 800, 400, 8, 0, 0, parts.data(), int(parts.size()), nullptr);
        for (int done = 0; done < int(parts.size()); done += 10)
            nester.Pack(10);
        nester.CalcUsage();
        usage = nester.GetUsage(nullptr, nullptr);
        sheets = nester.GetNumBin();
    }
    state.counters["parts"] = double(parts.size());
    state.counters["sheets"] = sheets;
    state.counters["usage"] = usage;
    state.SetItemsProcessed(state.iterations() * int64_t(parts.size()));
}
BENCHMARK(NestStackParts)->Unit(benchmark::kMillisecond);

// One preview of a 100k-face model at the panel's defaults, as every slider step redraws it.
void PreviewOfALargeModel(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 250, 201, 100);   // 100 000 faces
    const bool hash = state.range(0) != 0;
    if (hash)
        model.hash = model.mesh;
    else
        model.stack = model.mesh;
    SWOSettings s;
    CNebFile doc;
    for (auto _ : state) {
        const bool ok = hash ? DrawHash(s, &model, &doc, SWOReport()) : DrawStack(s, &model, &doc, SWOReport());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["faces"] = model.mesh.FaceCount();
    state.counters["figures"] = doc.NebCount();
    state.SetLabel(hash ? "Hash" : "Stack");
}
BENCHMARK(PreviewOfALargeModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The Stack generator alone on the same model, to tell its share of the preview.
void StackGeneratorOfALargeModel(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 250, 201, 100);
    model.stack = model.mesh;
    SWOSettings s;
    std::vector<float> values;
    for (auto _ : state) {
        const bool ok = model.stack.Gen(s.WO_SDIR, true, 1.0, s.WO_CONTOUR_W, s.WO_S_DOWEL, WOSheetSize(s, s.WO_SHEET_T),
                                        &model.m_sheetParts, &model.m_sheetPartIds, &values);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(StackGeneratorOfALargeModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
