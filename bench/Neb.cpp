// The NEB File commands' computations: a 4000 x 3000 picture wrapped on a cylinder and added
// to a document (about 24M vertices), the regularised point cloud of a 1M-face mesh (about 1M
// points) and the progressive statistics of 10M numbers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Figure/NebFile.h"
#include "Foundation/Token.h"
#include "Mesh/Mesh.h"
#include "Neb/NebCommands.h"

using namespace QOR;

namespace {

// A closed torus of 2 nu nv triangles, radii 30 and 10.
std::vector<float> BenchTorus(int nu, int nv)
{
    std::vector<float> tri;
    tri.reserve(size_t(nu) * nv * 18);
    auto at = [&](int i, int j, float* p) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        p[0] = float((30 + 10 * std::cos(v)) * std::cos(u));
        p[1] = float((30 + 10 * std::cos(v)) * std::sin(u));
        p[2] = float(10 * std::sin(v));
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            float q[4][3];
            at(i, j, q[0]);
            at(i + 1, j, q[1]);
            at(i + 1, j + 1, q[2]);
            at(i, j + 1, q[3]);
            for (int k : {0, 1, 2, 0, 2, 3})
                tri.insert(tri.end(), q[k], q[k] + 3);
        }
    return tri;
}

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

}  // namespace

BENCHMARK_MAIN();
