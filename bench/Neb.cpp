// The NEB File commands' computations: a 4000 x 3000 picture wrapped on a cylinder and added
// to a document (about 24M vertices), the regularised point cloud of a 1M-face mesh (about 1M
// points) and the progressive statistics of 10M numbers. The Batch menu: one entry of a batch
// STL export (read, scene rebuild, write) of a 100k-facet mesh beside its read and its write
// alone, and Load folder's listing of a 10,000-file tree. The Help menu: 100 copies of a
// 100k-facet mask strap stacked, with the memory they take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "Fabricate/MeshSeparate.h"
#include "Mesh/Mesh.h"
#include "Neb/NebCommands.h"
#include "Neb/NebHelp.h"
#include "Neb/NebMesh.h"
#include "Pack/PackMesh.h"
#include "Scene/Axis.h"

using namespace QOR;

namespace {

constexpr auto BenchTorus = bench_support::Torus;

void BM_ImageToCylinder(benchmark::State& state)
{
    const int w = 4000, h = 3000;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    std::mt19937 random(7);
    for (unsigned char& c : rgb)
        c = static_cast<unsigned char>(random());
    int64_t vertices = 0;
    for (auto _ : state) {
        SNebShapeBuffers buffers;
        BuildImageCylinder(rgb.data(), w, h, 10, 5, &buffers);
        vertices = int64_t(buffers.colors.size());
        CNebFile doc;
        const bool added = doc.AppendFloatFigure(NebBasicShape, buffers.x, buffers.y, buffers.z, buffers.colors, "bench");
        benchmark::DoNotOptimize(added);
    }
    state.counters["vertices"] = double(vertices);
    state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_ImageToCylinder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RegularisedCloud(benchmark::State& state)
{
    const std::vector<float> torus = BenchTorus(1000, 500);  // 1M faces
    const CMesh<float> mesh(torus.data(), int(torus.size()));
    std::vector<CPt3D<float>> points;
    for (auto _ : state) {
        mesh.GetRegPtc(0.087f, &points);  // about 1M points
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = double(points.size());
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_RegularisedCloud)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgressiveStatistics(benchmark::State& state)
{
    // 10M numbers, 100 to a line.
    std::string text;
    std::mt19937 random(3);
    for (int line = 0; line < 100000; ++line) {
        for (int k = 0; k < 100; ++k)
            text += std::to_string(100000000 + int(random() % 1000)) + ' ';
        text += '\n';
    }
    CToken table;
    table.SetString(text);
    std::vector<float> means, deviations;
    for (auto _ : state) {
        ProgressiveStatistics(table, &means, &deviations);
        benchmark::DoNotOptimize(deviations.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(means.size()));
}
BENCHMARK(BM_ProgressiveStatistics)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mesh > Hollow and Mesh > Box of a 1M-face model; Hollow offsets at the command's 300 voxels.
void BM_MeshHollow(benchmark::State& state)
{
    const std::vector<float> torus = BenchTorus(1000, 500);
    const CMesh<float> mesh(torus.data(), int(torus.size()));
    std::vector<float> shell;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HollowMesh(mesh, 2, &shell));
    }
    state.counters["faces"] = double(shell.size() / 9);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_MeshHollow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MeshBox(benchmark::State& state)
{
    const std::vector<float> torus = BenchTorus(1000, 500);
    const CMesh<float> mesh(torus.data(), int(torus.size()));
    std::vector<float> box;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildMeshBox(mesh, 10, "", &box));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_MeshBox)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mesh > Separate of a 1M-face model of 100 tori, 10 x 10 apart.
void BM_MeshSeparate(benchmark::State& state)
{
    const std::vector<float> torus = BenchTorus(100, 50);
    std::vector<float> all;
    all.reserve(torus.size() * 100);
    for (int k = 0; k < 100; ++k)
        for (size_t i = 0; i < torus.size(); i += 3) {
            all.push_back(torus[i] + float(100 * (k % 10)));
            all.push_back(torus[i + 1] + float(100 * (k / 10)));
            all.push_back(torus[i + 2]);
        }
    const CMesh<float> mesh(all.data(), int(all.size()));
    std::vector<CMesh<float>> parts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Separate(mesh, &parts, true));
    }
    state.counters["parts"] = double(parts.size());
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.FaceCount()));
}
BENCHMARK(BM_MeshSeparate)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 parts of the nesting dialog (tori and boxes of seeded sizes) in a 300 x 200 x 250 bin,
// placed one Pack(1) at a time as the dialog does (arg 1) or in one call (arg 0).
void BM_NestParts(benchmark::State& state)
{
    std::mt19937 random(50);
    std::uniform_real_distribution<float> size(0.6f, 2.0f);
    std::vector<std::vector<float>> soups;
    const std::vector<float> torus = BenchTorus(60, 30);
    for (int k = 0; k < 50; ++k) {
        const float s = size(random);
        std::vector<float> soup;
        if (k % 2 == 0) {
            for (size_t i = 0; i < torus.size(); i += 3) {
                soup.push_back((torus[i] + 40) * s);
                soup.push_back((torus[i + 1] + 40) * s);
                soup.push_back((torus[i + 2] + 10) * s);
            }
        } else {
            soup.resize(108);
            CCube<float>(0, 0, 0, 30 * s, 20 * size(random), 15 * size(random)).GetTri(soup.data());
        }
        soups.push_back(std::move(soup));
    }
    const bool partByPart = state.range(0) != 0;
    int bins = 0;
    for (auto _ : state) {
        CPackMesh<float> packer;
        packer.SetPackingInfo(ePackVolume, 300, 200, 250, true, true, 0, 0);
        for (const std::vector<float>& soup : soups)
            packer.AddMesh(soup.data(), int(soup.size()));
        if (partByPart) {
            for (int k = 0; k < packer.Count(); ++k)
                packer.Pack(1);
        } else {
            packer.Pack(packer.Count());
        }
        bins = packer.GetNumBin();
    }
    state.counters["bins"] = double(bins);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_NestParts)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// A scratch folder for the batch benchmarks, removed at the end.
struct SBenchFolder {
    std::filesystem::path path;
    SBenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wexlo-bench-batch-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~SBenchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// A binary STL of the triangle list.
void BenchWriteSTL(const std::filesystem::path& path, const std::vector<float>& t)
{
    std::ofstream out(path, std::ios::binary);
    const char header[80] = {};
    out.write(header, 80);
    const uint32_t count = uint32_t(t.size() / 9);
    out.write(reinterpret_cast<const char*>(&count), 4);
    const float normal[3] = {0, 0, 0};
    const uint16_t attribute = 0;
    for (uint32_t i = 0; i < count; ++i) {
        out.write(reinterpret_cast<const char*>(normal), 12);
        out.write(reinterpret_cast<const char*>(&t[9 * size_t(i)]), 36);
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

// 0: read only, 1: write only (scene built once), 2: the whole entry of a batch STL export.
void BM_BatchEntrySTL(benchmark::State& state)
{
    const int mode = int(state.range(0));
    SBenchFolder folder;
    const std::filesystem::path source = folder.path / "entry.stl";
    BenchWriteSTL(source, BenchTorus(250, 200));  // 100k facets
    const std::filesystem::path out = folder.path / "out";
    std::filesystem::create_directory(out);
    CNebFile prepared;
    CAxis preparedScene;
    if (mode == 1) {
        prepared.ReadSTL(source.wstring().c_str());
        preparedScene.SynNebFile(&prepared);
    }
    bool ok = true;
    for (auto _ : state) {
        if (mode == 1) {
            ok = preparedScene.SaveSTL((out / "entry.stl").wstring().c_str()) && ok;
            continue;
        }
        CNebFile doc;
        ok = doc.ReadSTL(source.wstring().c_str()) && ok;
        if (mode == 0)
            continue;
        doc.EnableEdge(false);
        CAxis scene;
        scene.SynNebFile(&doc);
        std::set<std::filesystem::path> used;
        const std::filesystem::path path = BatchOutputPath(source, out, "stl", &used, nullptr);
        ok = scene.SaveSTL(path.wstring().c_str()) && ok;
    }
    if (!ok)
        state.SkipWithError("a read or write failed");
}
BENCHMARK(BM_BatchEntrySTL)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BatchListFolder(benchmark::State& state)
{
    SBenchFolder folder;
    for (int d = 0; d < 100; ++d) {
        const std::filesystem::path sub = folder.path / ("scan" + std::to_string(d)) / "parts";
        std::filesystem::create_directories(sub);
        for (int f = 0; f < 100; ++f)
            std::ofstream(sub / ("part" + std::to_string(f) + (f % 2 ? ".STL" : ".txt")));
    }
    size_t found = 0;
    for (auto _ : state) {
        found = ListBatchFolder(folder.path, "*.stl").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = double(found);
}
BENCHMARK(BM_BatchListFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// The Help menu's strap stacker up to the write: 100 copies of a 100k-facet strap with a tube
// (tube position, stacked document), and with Arg 1 the scene built from it as the window does.
// peak_MB is the memory taken on top of the strap while one stack is alive; result_MB the
// stacked vertex data alone.
void BM_MaskStrapStack(benchmark::State& state)
{
    const bool scene = state.range(0) != 0;
    const std::vector<float> strap = BenchTorus(250, 200);  // 100k facets
    double peak = 0, result = 0;
    for (auto _ : state) {
        bench_support::ResetPeak();
        const double before = bench_support::CurrentMiB();
        float tx = 0, ty = 0;
        StrapTubePosition(strap, &tx, &ty);
        CNebFile doc;
        const bool ok = StackMaskStraps(strap, 100, 0.2f, 0.25f, tx, ty, &doc);
        if (!ok) {
            state.SkipWithError("the stack was refused");
            break;
        }
        if (scene) {
            CAxis axis;
            axis.SynNebFile(&doc);
            benchmark::DoNotOptimize(axis);
        }
        peak = std::max(peak, bench_support::PeakMiB() - before);
        result = 100.0 * double(strap.size()) * sizeof(float) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peak;
    state.counters["result_MB"] = result;
    state.counters["strap_MB"] = double(strap.size()) * sizeof(float) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MaskStrapStack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
