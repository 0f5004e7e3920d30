// The fabrication panel's preview cycle as a slider step runs it, per method, on a model of
// 100k faces: the settings saved, the method's preview into the figure document, the view and
// limits set, and the scene rebuilt from the document (in a headless OpenGL context).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FabMethods/WOSettings.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Mesh/TriMesh.h"
#include "Neb/Fab/WOPanelLogic.h"
#include "Scene/Axis.h"
#include "Shape/GLContext.h"

using namespace QOR;

namespace {

// A closed UV sphere of radius 100 with 2 x 250 x 200 = 100k faces, box from the origin.
const CMesh<float>& FabSphere100k()
{
    static const CMesh<float> mesh = [] {
        const int nu = 250, nv = 201;
        const double r = 100;
        auto at = [&](int i, int j) {
            const double u = 2 * M_PI * (i % nu) / nu, v = M_PI * j / nv;
            if (j == 0) return CPt3D<float>(float(r), float(r), 0.0f);
            if (j == nv) return CPt3D<float>(float(r), float(r), float(2 * r));
            return CPt3D<float>(float(r + r * std::sin(v) * std::cos(u)), float(r + r * std::sin(v) * std::sin(u)),
                                float(r - r * std::cos(v)));
        };
        std::vector<float> tri;
        auto add = [&tri](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
            tri.insert(tri.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
        };
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                if (j > 0) add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                if (j + 1 < nv) add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        CMesh<float> m;
        m.SetMesh(tri.data(), int(tri.size()), nullptr);
        return m;
    }();
    return mesh;
}

const char* const kFabMethodNames[11] = {"Null", "Contour", "Stack", "Hash", "Plate", "Relief",
                                         "Module", "Spin", "Spring", "Wave", "Wireframe"};

void BM_FabDraw(benchmark::State& state)
{
    SColorTable::Initialize();
    const bool gl = shape_test::MakeGLCurrent(640, 480);
    const int method = int(state.range(0));
    state.SetLabel(std::string(kFabMethodNames[method]) + (gl ? "" : " (no GL: scene not rebuilt)"));
    const std::wstring settings =
        (std::filesystem::temp_directory_path() / ("wexlo_bench_fab_" + std::to_string(getpid()) + ".txt")).wstring();
    SWOSettings s;
    s.WO_METHOD = method;
    SWOModel model;
    CMesh<float> mesh = FabSphere100k();
    model.TakeMesh(&mesh);
    WOPrepareMethod(s, &model, {});
    CNebFile doc;
    CAxis axis;
    int step = 0;
    for (auto _ : state) {
        // A slider step of the method's own: the value changes a little every time.
        ++step;
        s.WO_PHASE = float(step % 36) / 36.0f;
        s.WO_TKT[0] = 0.5 + 0.01 * (step % 50);
        SaveWOSettings(settings, s);
        const SWODrawn drawn = WODrawPreview(s, &model, &doc, {});
        WOFinishDocument(s, model, &doc);
        if (gl)
            axis.SynNebFile(&doc);
        benchmark::DoNotOptimize(drawn.drawn);
    }
    state.counters["faces"] = double(model.mesh.FaceCount());
    std::filesystem::remove(settings);
}
BENCHMARK(BM_FabDraw)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
