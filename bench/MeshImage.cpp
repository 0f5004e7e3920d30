// Mesh algorithms through rasters: the text imprint and the signature relief.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Mesh/Cube.h"
#include "Mesh/TriMesh.h"
#include "MeshImage/Imprint.h"
#include "MeshImage/Signature.h"

using namespace QOR;

namespace {

// A w x h raster with the look of rendered text: glyph cells 6 pixels wide with a blank column,
// about half of their pixels set.
std::vector<char> TextRaster(int w, int h)
{
    std::vector<char> r(size_t(w) * size_t(h), 0);
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % 6 != 5 && ((x * 7 + y * 3) % 5) < 3) r[size_t(y) * size_t(w) + size_t(x)] = 1;
    return r;
}

}  // namespace

// A text raster of 60 x 12 or 180 x 24 pixels engraved into a 100 x 40 x 10 block.
void BM_ImprintText(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<float> tri(108);
    CCube<float>(0, 0, 0, 100, 40, 10).GetTri(tri.data());
    const CMesh<float> block(tri.data(), int(tri.size()));
    const std::vector<char> raster = TextRaster(w, h);
    int faces = 0;
    for (auto _ : state) {
        CMesh<float> m = block;
        Imprint(&m, raster.data(), w, h);
        faces = m.FaceCount();
    }
    state.counters["facets_out"] = faces;
}
BENCHMARK(BM_ImprintText)->Args({60, 12})->Args({180, 24})->Unit(benchmark::kMillisecond);

// A 40 x 8 signature pressed into a 1M-facet torus.
void BM_Signature1M(benchmark::State& state)
{
    const int nu = 1000, nv = 500;
    std::vector<float> tri;
    tri.reserve(size_t(nu) * nv * 18);
    auto put = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        tri.insert(tri.end(), {float((30 + 10 * std::cos(v)) * std::cos(u)), float((30 + 10 * std::cos(v)) * std::sin(u)),
                               float(10 * std::sin(v))});
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            put(i, j); put(i + 1, j); put(i + 1, j + 1);
            put(i, j); put(i + 1, j + 1); put(i, j + 1);
        }
    const CMesh<float> torus(tri.data(), int(tri.size()));
    const std::vector<char> raster = TextRaster(40, 8);
    for (auto _ : state) {
        state.PauseTiming();
        CMesh<float> m = torus;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Signature(&m, raster.data(), 40, 8, 1));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(torus.VertexCount()));
}
BENCHMARK(BM_Signature1M)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
