/*
 * Measures two things: how fast CToken reads a large numeric text file, and how fast a CKDNode
 * tree is built and searched. The text file is generated on first use and shared by both token
 * benchmarks, which parse it into a new table each round. The tree benchmarks draw their points
 * from fixed seeds, so repeated runs work on the same data. Inputs are prepared before the timed
 * loops or with the clock paused.
 */
#include "Foundation/Foundation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace QOR;

// ---- CToken: reading a 50 MB numeric text file (a point list: ten numbers per line)

namespace {

// The test file, written once into the temporary folder and removed at exit.
class NumericTextFile {
public:
    NumericTextFile()
    {
        // The process id keeps two benchmark processes running at once from overwriting or
        // deleting each other's file.
        m_path = std::filesystem::temp_directory_path() / ("wexlo_bench_numbers_" + std::to_string(getpid()) + ".txt");
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> value(-1000.0, 1000.0);
        std::string text;
        // The loop stops after the line that crosses kBytes. A line takes at most 12 + 9 * 13 + 1
        // = 130 bytes ("-1000.000000" has 12 characters), so the spare 256 absorb the overshoot
        // without a reallocation.
        text.reserve(kBytes + 256);
        char number[32];
        while (text.size() < kBytes) {
            for (int i = 0; i < 10; ++i) {
                const int n = std::snprintf(number, sizeof(number), i ? " %.6f" : "%.6f", value(rng));
                text.append(number, static_cast<size_t>(n));
            }
            text += '\n';
        }
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (file) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        m_bytes = static_cast<int64_t>(text.size());
        // Kept as a member because Path() hands out a pointer into it, valid as long as this
        // object lives.
        m_widePath = m_path.wstring();
    }
    ~NumericTextFile() { std::filesystem::remove(m_path); }

    const wchar_t* Path() const { return m_widePath.c_str(); }
    int64_t Bytes() const { return m_bytes; }

private:
    static constexpr size_t kBytes = 50u << 20;
    std::filesystem::path m_path;
    std::wstring m_widePath;
    int64_t m_bytes = 0;
};

const NumericTextFile& TestFile()
{
    // Built on the first call, so a run that selects no token benchmark writes no file.
    static const NumericTextFile file;
    return file;
}

bool OpenTestFile(benchmark::State& state, CToken* table)
{
    if (table->Open(TestFile().Path()))
        return true;
    // SkipWithError does not leave the benchmark loop by itself, so callers must break when this
    // returns false.
    state.SkipWithError("cannot read the test file");
    return false;
}

void BM_TokenOpen(benchmark::State& state)
{
    // Fetched before the loop so that generating the file is not timed in the first round.
    const NumericTextFile& file = TestFile();
    for (auto _ : state) {
        CToken table;
        if (!OpenTestFile(state, &table))
            break;
        benchmark::DoNotOptimize(table.LineCount());
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_TokenOpen)->Unit(benchmark::kMillisecond);

// Reading and converting every token, as the point-list readers do.
void BM_TokenOpenAndConvert(benchmark::State& state)
{
    const NumericTextFile& file = TestFile();
    for (auto _ : state) {
        CToken table;
        if (!OpenTestFile(state, &table))
            break;
        double sum = 0;
        for (int row = 0; row < table.LineCount(); ++row)
            for (int col = 0; col < table.TokenCount(row); ++col)
                sum += table.ToDouble(row, col);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_TokenOpenAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- k-d tree: 1M random 3D points in a 100-unit cube (the size of a dense scanned mesh)

namespace {

// Ids equal the index, and equal seeds give equal clouds: both tree benchmarks use seed 1.
std::vector<SIdPt<float, 3>> RandomCloud(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    std::vector<SIdPt<float, 3>> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        points[static_cast<size_t>(i)].id = i;
        for (float& c : points[static_cast<size_t>(i)].pt)
            c = coord(rng);
    }
    return points;
}

void BM_KDTreeBuild3D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<SIdPt<float, 3>> cloud = RandomCloud(n, 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SIdPt<float, 3>> points = cloud;
        state.ResumeTiming();
        std::unique_ptr<CKDNode<float, 3>> root(CKDNode<float, 3>::ConstructKDTree(nullptr, points, 0, n - 1, 0));
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        // Freed here, while the clock is stopped; left to the end of the scope, the tree would be
        // destroyed after ResumeTiming and be counted.
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_KDTreeBuild3D)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_KDTreeClosestNode3D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<SIdPt<float, 3>> points = RandomCloud(n, 1);
    std::unique_ptr<CKDNode<float, 3>> root(CKDNode<float, 3>::ConstructKDTree(nullptr, points, 0, n - 1, 0));
    const std::vector<SIdPt<float, 3>> queries = RandomCloud(1000000, 2);
    for (auto _ : state) {
        // A million ids below 1,000,000 can add up to nearly 10^12, too much for 32 bits.
        long long idSum = 0;
        for (const SIdPt<float, 3>& q : queries)
            idSum += root->ClosestNode(q.pt)->id;
        benchmark::DoNotOptimize(idSum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_KDTreeClosestNode3D)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
