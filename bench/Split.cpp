// The mesh split panel's work: a 1M-face model cut by a 3 x 3 x 3 grid with plugs and by 12
// radial planes, and one cut preview as a slider step draws it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTorus.h"
#include "Figure/NebFile.h"
#include "Foundation/Parallel.h"
#include "Mesh/TriMesh.h"
#include "Neb/Split/SplitModel.h"
#include "Scene/GLShape.h"

using namespace QOR;

namespace {

// A closed torus of 2 nu nv = 1M faces, moved so that its box starts at the origin.
const CMesh<float>& SplitTorus1M()
{
    static const CMesh<float> mesh = BenchTorus(1000, 500, 40, 40, 10);
    return mesh;
}

const std::vector<float> kBenchNoOffsets[3];

}  // namespace

static void BM_SplitGrid3x3x3Plugs(benchmark::State& state)
{
    CMesh<float> mesh = SplitTorus1M();
    SSplitSettings s;
    s.m_method = 2;
    s.m_secX = s.m_secY = s.m_secZ = 3;
    const std::vector<float> offsets[3] = {{0, 0}, {0, 0}, {0, 0}};
    for (auto _ : state) {
        SSplitCut cut;
        benchmark::DoNotOptimize(CutSplitMesh(&mesh, s, 1.0, {}, {}, offsets, &cut));
        state.counters["parts"] = double(cut.parts.size());
    }
}
BENCHMARK(BM_SplitGrid3x3x3Plugs)->Unit(benchmark::kSecond)->Iterations(1);

static void BM_SplitRadial12(benchmark::State& state)
{
    CMesh<float> mesh = SplitTorus1M();
    SSplitSettings s;
    s.m_method = 3;
    s.m_radN = 12;
    s.m_plugDepth = 0;
    CPt3D<float> centre;
    SSplitPreview preview;
    SplitRadialPreview(mesh.BoundingCube(), s, &centre, &preview);
    for (auto _ : state) {
        SSplitCut cut;
        benchmark::DoNotOptimize(CutSplitMesh(&mesh, s, 1.0, centre, {}, kBenchNoOffsets, &cut));
        state.counters["parts"] = double(cut.parts.size());
    }
}
BENCHMARK(BM_SplitRadial12)->Unit(benchmark::kSecond)->Iterations(1);

// One slider step of each preview kind: the plate data of the cut drawn over the model.
static void BM_SplitPreviewStep(benchmark::State& state)
{
    const CCube<float> box = SplitDisplayBox(SplitTorus1M().BoundingCube(), 1.0f);
    SSplitSettings s;
    s.m_method = int(state.range(0));
    s.m_region = s.m_method == 1;
    s.m_secX = s.m_secY = s.m_secZ = 3;
    s.m_radN = 12;
    const std::vector<float> offsets[3] = {{0, 0}, {0, 0}, {0, 0}};
    CPt3D<float> centre;
    std::vector<CPt3D<float>> outline;
    int step = 0;
    for (auto _ : state) {
        s.m_d = float(step++ % 200 - 100) / 100.0f;
        SSplitPreview preview;
        if (s.m_method == 2)
            SplitGridPreview(box, s, offsets, &preview);
        else if (s.m_method == 3)
            SplitRadialPreview(box, s, &centre, &preview);
        else if (s.m_region)
            SplitRegionPreview(box, s, &centre, &outline, &preview);
        else
            SplitPlanePreview(box, s, &centre, &preview);
        benchmark::DoNotOptimize(preview.x.data());
    }
}
BENCHMARK(BM_SplitPreviewStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The Export button on a planar cut with the panel's defaults (square terrace plugs): the cut, the
// parts written as STL files, the assembly document that reads them and is saved beside them, and
// the new window's reopening of the assembly up to its scene objects (drawing needs a display).
// state.range(0) caps the threads. Counters: the four stages' times.
static void BM_SplitExportPlanar(benchmark::State& state)
{
    QOR::SetMaxThreads(int(state.range(0)));
    CMesh<float> mesh = SplitTorus1M();
    SSplitSettings s;
    CPt3D<float> centre;
    SSplitPreview preview;
    SplitPlanePreview(SplitDisplayBox(mesh.BoundingCube(), 1.0f), s, &centre, &preview);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wexlo_bench_split_" + std::to_string(getpid()));
    using Clock = std::chrono::steady_clock;
    double cutSeconds = 0, writeSeconds = 0, assemblySeconds = 0, reopenSeconds = 0;
    for (auto _ : state) {
        std::filesystem::create_directories(folder);
        const auto t0 = Clock::now();
        SSplitCut cut;
        if (!CutSplitMesh(&mesh, s, 1.0, centre, {}, kBenchNoOffsets, &cut))
            state.SkipWithError("the cut failed");
        const auto t1 = Clock::now();
        SSplitWritten written;
        WriteSplitParts(&cut, false, false, 1.0f, folder.wstring(), &written);
        const auto t2 = Clock::now();
        CNebFile assembly;
        ReadSplitAssembly(&cut, written, &assembly);
        assembly.Save((folder / "AllInOne.nbs").wstring().c_str());
        const auto t3 = Clock::now();
        {
            CNebFile reopened;
            if (!reopened.Open((folder / "AllInOne.nbs").wstring().c_str()))
                state.SkipWithError("the assembly did not open");
            std::vector<CglShape> shapes(size_t(reopened.NebCount()));
            for (int k = 0; k < reopened.NebCount(); ++k)
                shapes[size_t(k)].Read(k, reopened);
            benchmark::DoNotOptimize(shapes.data());
        }
        const auto t4 = Clock::now();
        cutSeconds += std::chrono::duration<double>(t1 - t0).count();
        writeSeconds += std::chrono::duration<double>(t2 - t1).count();
        assemblySeconds += std::chrono::duration<double>(t3 - t2).count();
        reopenSeconds += std::chrono::duration<double>(t4 - t3).count();
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    QOR::SetMaxThreads(0);
    const double n = double(state.iterations());
    state.counters["cut_ms"] = 1e3 * cutSeconds / n;
    state.counters["write_ms"] = 1e3 * writeSeconds / n;
    state.counters["assembly_ms"] = 1e3 * assemblySeconds / n;
    state.counters["reopen_ms"] = 1e3 * reopenSeconds / n;
}
BENCHMARK(BM_SplitExportPlanar)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
