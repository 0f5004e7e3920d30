// Copies, conversions and histograms on 4096 x 4096 images.
#include "Image/ImgCopy.h"
#include "Image/ImgHistogram.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace QOR;

namespace {

constexpr int kSide = 4096;

// Xorshift from a fixed nonzero seed: every call for a given T yields the same image, and the
// state can never get stuck at zero.
template <class T>
std::vector<T> Pattern()
{
    std::vector<T> img(size_t(kSide) * kSide);
    uint32_t state = 2463534242u;
    for (T& v : img) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // For bytes the cast wraps before the division: 999 becomes 231, then 57, so pixels stay
        // within 0 to 63. Floats run from 0 to 333.
        v = static_cast<T>(state % 1000) / static_cast<T>(sizeof(T) == 1 ? 4 : 3);
    }
    return img;
}

template <class S, class D>
void BM_ImgCopy(benchmark::State& state)
{
    const std::vector<S> src = Pattern<S>();
    // Allocated and zeroed before the loop, so first-touch page faults stay out of the timing.
    std::vector<D> dst(src.size());
    const CRect<int> whole(0, 0, kSide, kSide);
    // A region one pixel narrower than the image takes the row-by-row path.
    const CRect<int> roi = state.range(0) ? CRect<int>(1, 0, kSide, kSide) : whole;
    for (auto _ : state) {
        ImgCopy(src.data(), kSide, kSide, roi, dst.data(), kSide, kSide, roi);
        benchmark::DoNotOptimize(dst.data());
        // Makes the compiler treat the writes to dst as observed, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    // Counts bytes read plus written: 8 per pixel for float to float. Widening first matters, as
    // an int product would overflow within a few iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(roi.Width()) * roi.Height() *
                            int64_t(sizeof(S) + sizeof(D)));
}

template <class T>
void BM_ImgHistogram(benchmark::State& state)
{
    const std::vector<T> src = Pattern<T>();
    std::vector<int> bins(256);
    const CRect<int> whole(0, 0, kSide, kSide);
    for (auto _ : state) {
        // Float pixels reach past the upper limit of 250, while byte pixels fill only its lower
        // quarter.
        ImgHistogram(src.data(), kSide, kSide, whole, T(0), T(250), bins.data(), 256);
        benchmark::DoNotOptimize(bins.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(T)));
}

}  // namespace

BENCHMARK(BM_ImgCopy<float, float>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImgCopy<unsigned char, float>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Whole image only, with no row-by-row case for this pair.
BENCHMARK(BM_ImgCopy<float, unsigned char>)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImgHistogram<float>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImgHistogram<unsigned char>)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
