// The VY nesting and collage computations: 200 mixed parts nested onto 1000 x 500 plates with 8
// and 90 test angles, the collage layout of 50 photos and one overlay build of 50 photos of 12
// megapixels on a 3000 x 2000 canvas.
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/PolyDisp.h"
#include "VY/Dlg_Nest.h"
#include "VY/Panel_CL.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Builds deterministic inputs with fixed random seeds, so runs can be compared, and times three
// computations on them. The nesting benchmark fills one display manager with parts before its
// loop, then reads and nests them in a new job per iteration. The two collage benchmarks share the
// photo sizes and the seeded random source: one times the layout itself, the other computes a
// layout once and times only the drawing of it.
QOR::CPolyDisp* BenchNestPoly(const std::vector<QOR::CPt2D<double>>& pts)
{
    return new QOR::CPolyDisp(pts, true, QOR::SColor(255, 0, 0), true);
}

// Rectangles, circles, L shapes and squares with a square hole, 20 to 150 units across.
void BenchNestParts(QOR::CDispMgr* mgr)
{
    std::mt19937 random(54);
    std::uniform_real_distribution<double> size(20, 150);
    for (int i = 0; i < 200; ++i) {
        // Both sizes are drawn for every part, even for circles and squares, which use only a, so
        // changing one shape leaves the sizes of later parts as they were.
        const double a = size(random), b = size(random);
        // A grid of 20 columns at a pitch of 200, wider than the largest part of 150, so parts
        // start apart. Part 45 lands at x = 1000, y = 400.
        const double x = (i % 20) * 200.0, y = (i / 20) * 200.0;
        switch (i % 4) {
        case 0: mgr->AddRect(QOR::CRect<double>(x, y, x + a, y + b), QOR::SColor(), true); break;
        case 1: mgr->AddCircle(QOR::CCircle<double>(x + a / 2, y + a / 2, a / 2), QOR::SColor(), true); break;
        case 2:
            mgr->Add(BenchNestPoly({{x, y}, {x + a, y}, {x + a, y + b / 3}, {x + a / 3, y + b / 3}, {x + a / 3, y + b},
                                    {x, y + b}}));
            break;
        default: {
            auto* holed = new QOR::CGroupDisp();
            holed->Add(BenchNestPoly({{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}}));
            // The margin is a quarter of the side, so for a = 100 the inner square runs from 25 to
            // 75.
            const double m = a / 4;
            holed->Add(BenchNestPoly({{x + m, y + m}, {x + a - m, y + m}, {x + a - m, y + a - m}, {x + m, y + a - m}}));
            mgr->Add(holed);
        }
        }
    }
}

void BM_Nest(benchmark::State& state)
{
    QOR::CDispMgr parts;
    BenchNestParts(&parts);
    double usage = 0;
    int plates = 0;
    // The new job keeps placements of an earlier pass out of this one; reading the parts counts in
    // the time.
    for (auto _ : state) {
        CNestJob job;
        job.m_Set.m_nBinW = 1000;
        job.m_Set.m_nBinH = 500;
        job.m_Set.m_nAngles = int(state.range(0));
        job.m_Set.m_dItoI = 2;
        job.ReadItem(parts);
        job.Nest(nullptr);
        usage = job.m_Packer.GetUsage(nullptr, nullptr);
        plates = int(job.m_vPlates.size());
    }
    state.counters["usage_pct"] = usage * 100;
    state.counters["plates"] = plates;
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Nest)->Arg(8)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<QOR::CSize2D<int>> BenchCollageSizes()
{
    std::vector<QOR::CSize2D<int>> sizes;
    for (int i = 0; i < 50; ++i)
        sizes.push_back(i % 3 == 0 ? QOR::CSize2D<int>(3000, 4000) : QOR::CSize2D<int>(4000, 3000));
    return sizes;
}

FCollageRandom BenchCollageRandom()
{
    // Copies of the returned callable share this engine and so continue one sequence, while each
    // new call of this function starts again from the seed.
    auto engine = std::make_shared<std::mt19937>(7);
    return [engine]() { return static_cast<uint32_t>((*engine)()); };
}

void BM_CollageLayout(benchmark::State& state)
{
    SCollageSettings s;
    s.m_nAR = int(state.range(0));
    std::vector<int> angles;
    std::vector<QOR::CRect<int>> places;
    int passes = 0;
    for (auto _ : state)
        CalcCollage(BenchCollageSizes(), 5, s, BenchCollageRandom(), &angles, &places, &passes);
    state.counters["passes"] = passes;
}
BENCHMARK(BM_CollageLayout)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// Four distinct 12-megapixel colour photos fill the 50 places (each place scales its own copy,
// so the work is that of 50 photos; the memory that of four).
void BM_CollageDraw(benchmark::State& state)
{
    std::vector<QOR::CFltImg> distinct(4);
    for (int k = 0; k < 4; ++k) {
        // Image 3 is the portrait one, matching the size listed for every index divisible by 3.
        const bool tall = k == 3;
        distinct[size_t(k)].Alloc(tall ? 3000 : 4000, tall ? 4000 : 3000,
                                  QOR::SColor(static_cast<unsigned char>(40 * k), 128, 200));
    }
    const std::vector<QOR::CSize2D<int>> sizes = BenchCollageSizes();
    std::vector<const QOR::CFltImg*> photos;
    for (int i = 0; i < 50; ++i)
        photos.push_back(&distinct[i % 3 == 0 ? 3 : size_t(i % 3)]);
    SCollageSettings s;
    s.m_nAR = int(state.range(0));
    // Arg 0 draws with frame 0, Arg 10 with frame 1.
    s.m_nFrame = s.m_nAR > 0 ? 1 : 0;
    std::vector<int> angles;
    std::vector<QOR::CRect<int>> places;
    CalcCollage(sizes, 5, s, BenchCollageRandom(), &angles, &places);
    for (auto _ : state) {
        // A new overlay per iteration, so shapes don't pile up; its destruction is timed too.
        QOR::CDispMgr overlay;
        DrawCollage(photos, angles, places, s, &overlay);
        benchmark::DoNotOptimize(overlay.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_CollageDraw)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
