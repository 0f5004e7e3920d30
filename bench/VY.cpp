// The VY window's computations that live in the program's library.
#include "VY/VYImportLogic.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A closed UV sphere of one million triangles.
std::vector<float> BenchSphere()
{
    const int nu = 1000, nv = 500;
    std::vector<float> t;
    t.reserve(size_t(nu) * nv * 18);
    auto at = [&](int i, int j, float* o) {
        const double th = M_PI * j / nv, ph = 2 * M_PI * i / nu;
        o[0] = float(std::sin(th) * std::cos(ph));
        o[1] = float(std::sin(th) * std::sin(ph));
        o[2] = float(std::cos(th));
    };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            float a[3], b[3], c[3], d[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, d);
            t.insert(t.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
            t.insert(t.end(), {a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
        }
    return t;
}

// File > Import > Rasterize STL mesh with filling, longest side N.
void BM_RasterizeStl(benchmark::State& state)
{
    static const std::vector<float> sphere = BenchSphere();
    SStlRaster size;
    StlRasterSize(sphere, int(state.range(0)), &size);
    for (auto _ : state) {
        QOR::CImg3D<unsigned char> volume;
        RasterizeStl(sphere, size, true, &volume);
        benchmark::DoNotOptimize(volume.Ptr());
    }
}
BENCHMARK(BM_RasterizeStl)->Arg(256)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
