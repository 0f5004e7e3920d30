// Opening large DXF drawings: a drawing of 1,000,000 entities (the most a drawing may expand
// to), drawings of block insertions at two sizes, a small file of stacked outlines opened into
// parts, and a small file whose block insertions would expand far beyond that, each timed and
// with the peak memory of a process that opens it.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchSupport.h"
#include "Foundation/ColorTable.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"

using namespace QOR;

namespace {

// A drawing of 1,000,000 entities: 900,000 lines, 50,000 circles, 25,000 arcs and 25,000
// four-point polylines on a grid, in four layers, as an exported floor plan would hold.
const std::string& BigDxfPath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "wexlo_bench_shape_1M.dxf").string();
        std::ofstream out(p, std::ios::binary);
        out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
        for (int k = 0; k < 4; ++k) out << "0\nLAYER\n2\nL" << k << "\n62\n" << k + 1 << "\n";
        out << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        char text[256];
        for (int i = 0; i < 1000000; ++i) {
            const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
            const int layer = i % 4;
            if (i % 20 == 0)
                std::snprintf(text, sizeof text, "0\nCIRCLE\n8\nL%d\n10\n%.3f\n20\n%.3f\n40\n2.5\n", layer, x + 5, y + 5);
            else if (i % 40 == 1)
                std::snprintf(text, sizeof text, "0\nARC\n8\nL%d\n10\n%.3f\n20\n%.3f\n40\n3\n50\n0\n51\n90\n", layer, x, y);
            else if (i % 40 == 3)
                std::snprintf(text, sizeof text,
                              "0\nLWPOLYLINE\n8\nL%d\n90\n4\n70\n1\n10\n%.3f\n20\n%.3f\n10\n%.3f\n20\n%.3f\n10\n%.3f\n20\n"
                              "%.3f\n10\n%.3f\n20\n%.3f\n",
                              layer, x, y, x + 4, y, x + 4, y + 4, x, y + 4);
            else
                std::snprintf(text, sizeof text, "0\nLINE\n8\nL%d\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n", layer, x, y,
                              x + 7.5, y + 2.5);
            out << text;
        }
        out << "0\nENDSEC\n0\nEOF\n";
        return p;
    }();
    return path;
}

// A file of about 200 KB: a block of 3000 lines inserted 3000 times (9 million entities).
const std::string& BombDxfPath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "wexlo_bench_shape_bomb.dxf").string();
        std::ofstream out(p, std::ios::binary);
        out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
        for (int i = 0; i < 3000; ++i) out << "0\nLINE\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n1\n";
        out << "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < 3000; ++i) out << "0\nINSERT\n2\nB\n10\n0\n20\n" << 2 * i << "\n";
        out << "0\nENDSEC\n0\nEOF\n";
        return p;
    }();
    return path;
}

// A drawing of `entities` entities on a grid, written layer by layer as exporters write them:
// 70 % lines, 20 % circles, then 10 % insertions of one of four blocks of four lines and a circle
// (so the drawing expands to 1.4 times its entities), as a plan of repeated fittings holds them.
const std::string& InsertDxfPath(int entities)
{
    static std::map<int, std::string> paths;
    std::string& p = paths[entities];
    if (!p.empty())
        return p;
    p = (std::filesystem::temp_directory_path() / ("wexlo_bench_shape_inserts_" + std::to_string(entities) + ".dxf"))
            .string();
    std::ofstream out(p, std::ios::binary);
    out << "0\nSECTION\n2\nBLOCKS\n";
    for (int b = 0; b < 4; ++b) {
        out << "0\nBLOCK\n2\nFIT" << b << "\n70\n0\n10\n0\n20\n0\n";
        for (int k = 0; k < 4; ++k)
            out << "0\nLINE\n10\n" << k << "\n20\n0\n11\n" << k + 1 << "\n21\n" << b + 1 << "\n";
        out << "0\nCIRCLE\n10\n2\n20\n2\n40\n" << 0.5 + b << "\n0\nENDBLK\n";
    }
    out << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    char text[256];
    for (int i = 0; i < entities; ++i) {
        const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        if (i >= entities / 10 * 7 && i < entities / 10 * 9)
            std::snprintf(text, sizeof text, "0\nCIRCLE\n8\nHOLES\n10\n%.3f\n20\n%.3f\n40\n2.5\n", x + 5, y + 5);
        else if (i >= entities / 10 * 9)
            std::snprintf(text, sizeof text, "0\nINSERT\n8\nFITTINGS\n2\nFIT%d\n10\n%.3f\n20\n%.3f\n50\n%d\n",
                          i % 4, x, y, i % 4 * 90);
        else
            std::snprintf(text, sizeof text, "0\nLINE\n8\nWALLS\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n", x, y,
                          x + 7.5, y + 2.5);
        out << text;
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return p;
}

// A square of four lines stacked 100 times in a block, the block inserted 240 times over a
// sheet in 11 KB: 96,000 lines that joining turns into 24,000 stacked outlines, each a part.
const std::string& StackedDxfPath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "wexlo_bench_shape_stacked.dxf").string();
        std::ofstream out(p, std::ios::binary);
        out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSQ\n10\n0\n20\n0\n";
        const int square[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
        for (const auto& l : square)
            out << "0\nLINE\n8\nCUT\n10\n" << l[0] << "\n20\n" << l[1] << "\n11\n" << l[2] << "\n21\n" << l[3] << "\n";
        out << "0\nENDBLK\n0\nBLOCK\n2\nSTACK\n10\n0\n20\n0\n";
        for (int i = 0; i < 100; ++i) out << "0\nINSERT\n8\nCUT\n2\nSQ\n10\n0\n20\n0\n";
        out << "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < 240; ++i)
            out << "0\nINSERT\n8\nCUT\n2\nSTACK\n10\n" << 20 * (i % 20) << "\n20\n" << 20 * (i / 20) << "\n";
        out << "0\nENDSEC\n0\nEOF\n";
        return p;
    }();
    return path;
}

// `blocks` blocks of one line each, then 500 insertions spread over them: the reader looks a
// block up by name for every definition and insertion.
const std::string& ManyBlocksDxfPath(int blocks)
{
    static std::map<int, std::string> paths;
    std::string& p = paths[blocks];
    if (!p.empty())
        return p;
    p = (std::filesystem::temp_directory_path() / ("wexlo_bench_shape_blocks_" + std::to_string(blocks) + ".dxf"))
            .string();
    std::ofstream out(p, std::ios::binary);
    out << "0\nSECTION\n2\nBLOCKS\n";
    for (int b = 0; b < blocks; ++b)
        out << "0\nBLOCK\n2\nB" << b << "\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n" << b % 97 + 1
            << "\n21\n1\n0\nENDBLK\n";
    out << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < 500; ++k)
        out << "0\nINSERT\n2\nB" << (k * 7919LL) % blocks << "\n10\n" << k << "\n20\n0\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return p;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

void OpenDrawing(benchmark::State& state, const std::string& path, bool opens, bool steps = false)
{
    SColorTable::Initialize();
    const std::wstring wpath = Wide(path);
    int shapes = 0;
    // A refusal's message, once per opening, goes nowhere while timed.
    const int savedErr = opens ? -1 : dup(STDERR_FILENO);
    const int null = opens ? -1 : open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    for (auto _ : state) {
        CDispMgr mgr;
        if (mgr.OpenDXF(wpath.c_str(), steps, steps, steps, steps) != opens) state.SkipWithError("unexpected result");
        shapes = mgr.GetCount();
    }
    if (savedErr >= 0) {
        dup2(savedErr, STDERR_FILENO);
        close(savedErr);
    }
    if (null >= 0) close(null);
    state.counters["shapes"] = shapes;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1 << 20);
}

void BM_OpenDXF_1M(benchmark::State& state) { OpenDrawing(state, BigDxfPath(), true); }
BENCHMARK(BM_OpenDXF_1M)->Unit(benchmark::kMillisecond)->Iterations(2);

// Lines, circles and block insertions at two sizes: the time per entity stays the same as the
// drawing doubles (items are the entities of the file).
void BM_OpenDXF_Inserts(benchmark::State& state)
{
    OpenDrawing(state, InsertDxfPath(int(state.range(0))), true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenDXF_Inserts)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Opened with every preparation step, as the import command's advanced method opens it: the
// stacked outlines are tested once per kind and formed into parts.
void BM_OpenDXF_StackedParts(benchmark::State& state) { OpenDrawing(state, StackedDxfPath(), true, true); }
BENCHMARK(BM_OpenDXF_StackedParts)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Block counts over a 16-fold range: the time per block stays about the same (items are the
// blocks of the file).
void BM_OpenDXF_ManyBlocks(benchmark::State& state)
{
    OpenDrawing(state, ManyBlocksDxfPath(int(state.range(0))), true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenDXF_ManyBlocks)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Refused with one message before any shape is made.
void BM_OpenDXF_InsertBomb(benchmark::State& state) { OpenDrawing(state, BombDxfPath(), false); }
BENCHMARK(BM_OpenDXF_InsertBomb)->Unit(benchmark::kMillisecond);

// ---- Peak memory of an open ----
// Each open runs in a fresh process (this program started again with a hidden option), which
// reports its peak resident set (VmHWM) through a pipe; the figure includes the program itself.

constexpr const char* kPeakOption = "--wexlo-dxf-peak";

int RunPeakChild(const char* path)
{
    SColorTable::Initialize();
    const std::wstring wpath = Wide(path);
    CDispMgr mgr;
    mgr.OpenDXF(wpath.c_str(), false, false, false, false);
    return bench_support::ReportChildPeak(mgr.GetCount());
}

// Starts the child for one open and returns its peak in kilobytes, -1 on failure.
long PeakOfChild(const std::string& path, int* shapes)
{
    return bench_support::PeakOfChild({kPeakOption, path}, shapes);
}

void PeakMemory(benchmark::State& state, const std::string& path)
{
    long peak = -1;
    int shapes = 0;
    for (auto _ : state) peak = PeakOfChild(path, &shapes);
    if (peak < 0) state.SkipWithError("the opening process failed");
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["shapes"] = shapes;
}

void BM_DXFPeakMemory_1M(benchmark::State& state) { PeakMemory(state, BigDxfPath()); }
BENCHMARK(BM_DXFPeakMemory_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DXFPeakMemory_InsertBomb(benchmark::State& state) { PeakMemory(state, BombDxfPath()); }
BENCHMARK(BM_DXFPeakMemory_InsertBomb)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kPeakOption) == 0) return RunPeakChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
