#include "FabMethods/FabMethods.h"
#include "FabMethods/WOCalc.h"
#include "FabMethods/WOSheetExport.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Pack/PackPy.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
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

// A model of n shells: boxes 20 mm wide on a grid, each with a fin 12 x 8 mm standing on its top
// (an open plate whose foot rests on the box: slots), as furniture and plant models bring them.
std::vector<float> BenchShells(int n)
{
    std::vector<float> t;
    auto quad = [&t](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, const CPt3D<float>& d) {
        t.insert(t.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
        t.insert(t.end(), {a.x, a.y, a.z, c.x, c.y, c.z, d.x, d.y, d.z});
    };
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int k = 0; k < n; ++k) {
        const float x0 = 35.0f * float(k % side), y0 = 35.0f * float(k / side);
        const float w = 20 + float(k % 7), h = 15 + float(k % 5);
        const float x1 = x0 + w, y1 = y0 + w;
        const CPt3D<float> p[8] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                                   {x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}};
        quad(p[0], p[3], p[2], p[1]);
        quad(p[4], p[5], p[6], p[7]);
        quad(p[0], p[1], p[5], p[4]);
        quad(p[1], p[2], p[6], p[5]);
        quad(p[2], p[3], p[7], p[6]);
        quad(p[3], p[0], p[4], p[7]);
        const float ym = (y0 + y1) / 2;
        quad({x0 + 4, ym, h}, {x0 + 16, ym, h}, {x0 + 16, ym, h + 8}, {x0 + 4, ym, h + 8});
    }
    return t;
}

// The plate preview (joints, slots and the plate figures) of a model of many shells, at several
// counts: the time per plate stays about the same as the count grows.
void PlatePreviewOfManyShells(benchmark::State& state)
{
    const std::vector<float> soup = BenchShells(int(state.range(0)));
    CMesh<float> mesh;
    mesh.SetMesh(soup.data(), int(soup.size()), nullptr);
    SWOModel model;
    model.TakeMesh(&mesh);
    model.mesh.ExportPolyFace(&model.plateFaces, 0);
    SWOSettings s;
    s.WO_METHOD = WO_Plate;
    CNebFile doc;
    for (auto _ : state) {
        const bool ok = DrawPlate(s, &model, &doc, SWOReport());
        benchmark::DoNotOptimize(ok);
    }
    size_t slots = 0;
    for (const CRing3D<float>& plate : model.m_plates)
        slots += plate.iRims.size();
    state.counters["plates"] = double(model.m_plates.size());
    state.counters["slots"] = double(slots);
    state.SetItemsProcessed(state.iterations() * int64_t(model.m_plates.size()));
}
BENCHMARK(PlatePreviewOfManyShells)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMillisecond);

// The plate export (plates laid flat, one STL file per plate, the plates nested onto sheets and
// written as drawings) of a model of many shells, at counts 16 times apart: the time per plate
// grows no faster than log n. The files go to a fresh folder, removed afterwards.
void PlateExportOfManyShells(benchmark::State& state)
{
    SColorTable::Initialize();   // the drawings' layer colours
    const std::vector<float> soup = BenchShells(int(state.range(0)));
    CMesh<float> mesh;
    mesh.SetMesh(soup.data(), int(soup.size()), nullptr);
    SWOModel model;
    model.TakeMesh(&mesh);
    model.mesh.ExportPolyFace(&model.plateFaces, 0);
    SWOSettings s;
    s.WO_METHOD = WO_Plate;
    CNebFile doc;
    if (!DrawPlate(s, &model, &doc, SWOReport())) {
        state.SkipWithError("no plates");
        return;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wexlo_bench_plates_" + std::to_string(getpid()));
    size_t failed = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        state.ResumeTiming();
        SWOExportResult result;
        SWOProgress progress;
        progress.update = [&steps](int, int) {
            ++steps;
            return true;
        };
        ExportSheetMethod(s, &model, folder.wstring(), "shells", progress, &result);
        failed += result.failed.size();
    }
    std::filesystem::remove_all(folder);
    state.counters["plates"] = double(model.m_plates.size());
    state.counters["failed"] = double(failed);
    state.counters["progressSteps"] = double(steps) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(model.m_plates.size()));
}
BENCHMARK(PlateExportOfManyShells)->RangeMultiplier(4)->Range(256, 4096)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peak resident memory of the process so far, MiB (run one benchmark per process to read it
// for that benchmark).
double PeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The 3D wire sculpture at the panel's defaults (6, 6, 6 layers: 470 voxels across, a volume of
// about 491 cubed) from the wires of a sphere: the memory it adds to the process (addedMiB)
// beside that of the triangles it makes (sculptureMiB).
void WireSculptureAtDefaults(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 96, 48, 100);
    model.hash = model.mesh;
    SWOSettings s;
    s.WO_WF2D = false;
    CNebFile doc;
    DrawWireframe(s, &model, &doc, SWOReport());
    const CCube<float> b = model.mesh.BoundingCube();
    const double largest = std::max({b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0});
    const float scale = float(WF3DResolution(s) / largest);
    const int64_t size[3] = {int64_t((b.x1 - b.x0) * scale) + 21, int64_t((b.y1 - b.y0) * scale) + 21,
                             int64_t((b.z1 - b.z0) * scale) + 21};
    std::vector<float> tri;
    std::string message;
    const double before = PeakMiB();
    for (auto _ : state) {
        const bool ok = WF3DSolid(model.wires, scale, size, s.WO_WIRET, &tri, &message);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["addedMiB"] = PeakMiB() - before;
    state.counters["sculptureMiB"] = double(tri.size() * sizeof(float)) / 1048576.0;
    state.counters["voxels"] = double(size[0] * size[1] * size[2]);
    state.counters["triangles"] = double(tri.size() / 9);
    // A digest of the coordinates' bits, to tell that a faster kernel kept the result.
    uint32_t digest = 2166136261u;
    for (float v : tri) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        digest = (digest ^ bits) * 16777619u;
    }
    state.counters["digest"] = double(digest % 1000000);
    state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(WireSculptureAtDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);

// A relief from a 2000-pixel-wide height map (a dome, about 4 million grid points), without
// base (arg 0) and with base (arg 1).
void ReliefOfALargeMap(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 32, 16, 100);
    const int n = 2000;
    CImg2D<float> map(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0 - 4);
            map.Ptr()[size_t(y) * n + size_t(x)] = r < 1 ? float(100 * std::sqrt(1 - r * r)) : 0.0f;
        }
    model.reliefHeight[0] = map;
    model.reliefRect[0] = CRect<int>(3, 3, n - 3, n - 3);
    SWOSettings s;
    s.WO_RDIR = 4;
    s.WO_BASE_T = state.range(0) ? 5 : 0;
    CNebFile doc;
    SWOReliefSize size;
    for (auto _ : state) {
        const bool ok = DrawRelief(s, &model, &doc, &size, SWOReport());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["points"] = double(n - 6) * (n - 6);
    state.counters["peakMiB"] = PeakMiB();
    state.SetLabel(state.range(0) ? "with base" : "without base");
}
BENCHMARK(ReliefOfALargeMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A spin of 36 copies of a 100k-face body onto a cylinder with its base plate.
void SpinOfALargeBody(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 250, 201, 100);
    SWOSettings s;
    s.WO_RPT = 36;
    s.WO_ARA = 10;
    CalcSpin(s, &model);
    CNebFile doc;
    for (auto _ : state) {
        const bool ok = DrawSpin(s, &model, &doc, SWOReport());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bodyFaces"] = double(model.spinBody.size() / 9);
    state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(SpinOfALargeBody)->Unit(benchmark::kMillisecond);

// One wave step (the displacement of every vertex and the wave mesh renewed) on a model of
// about a million vertices, as a slider drag redraws it.
void WaveStepOnAMillionVertices(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 1000, 1001, 100);
    model.waveMesh = model.mesh;
    SWOSettings s;
    s.WO_WSRC = 2;
    std::vector<CPt3D<float>> pts;
    for (auto _ : state) {
        WaveDisplace(s, model.mesh, &pts);
        model.waveMesh.SetVtx(pts.data(), int(pts.size()));
        s.WO_PHASE += 0.01f;
    }
    state.counters["vertices"] = model.mesh.VertexCount();
    state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(WaveStepOnAMillionVertices)->Unit(benchmark::kMillisecond);

// The Stack generator against the layers it makes: a sphere 300 mm across cut at a pitch that
// gives 125 .. 2000 layers (a 16-fold range) at the panel's ring and dowel sizes. Each layer makes
// about the same outlines, so the time per layer (items per second) should stay about flat.
void StackAgainstLayers(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 96, 48, 150);
    model.stack = model.mesh;
    SWOSettings s;
    s.WO_SHEET_T = 300.0 / double(state.range(0));
    std::vector<float> values;
    for (auto _ : state) {
        const bool ok = model.stack.Gen(s.WO_SDIR, true, 1.0, s.WO_CONTOUR_W, s.WO_S_DOWEL,
                                        WOSheetSize(s, s.WO_SHEET_T), &model.m_sheetParts, &model.m_sheetPartIds,
                                        &values);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["parts"] = double(model.m_sheetParts.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StackAgainstLayers)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Stack generator on a model that grows: the same ball scaled so that its height holds
// 125 .. 2000 sheets of the panel's 3.2 (a 16-fold range), its sections broken to the 800 x 400
// sheet. The parts it makes grow faster than the layers; the time per part (items per second)
// should stay about flat.
void StackAgainstModelSize(benchmark::State& state)
{
    SWOModel model;
    LoadBenchModel(&model, 96, 48, 50);
    model.stack = model.mesh;
    SWOSettings s;
    const double scale = double(state.range(0)) * s.WO_SHEET_T / 100.0;   // the ball is 100 units high
    std::vector<float> values;
    for (auto _ : state) {
        const bool ok = model.stack.Gen(s.WO_SDIR, true, scale, s.WO_CONTOUR_W, s.WO_S_DOWEL,
                                        WOSheetSize(s, s.WO_SHEET_T), &model.m_sheetParts, &model.m_sheetPartIds,
                                        &values);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["parts"] = double(model.m_sheetParts.size());
    state.SetItemsProcessed(state.iterations() * int64_t(model.m_sheetParts.size()));
}
BENCHMARK(StackAgainstModelSize)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
