/*
 * Times image segmentation, phase measurement and text placement routines on synthetic input with
 * Google Benchmark. The two 4096-pixel pictures and the 2048-pixel surface are built once on first
 * use and shared read-only, so a routine that works in place gets its own copy. The benchmark
 * functions set up buffers ahead of their timed loop, pass results to DoNotOptimize so that the
 * calls are kept, and mostly report pixels or objects as items. With WEXLO_BENCH_OPENCV defined,
 * labeling and Canny also run beside OpenCV on the same pictures, and the comparison appears as
 * counters.
 */
#include "Segment/Segment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace QOR;

namespace {

constexpr int kSide = 4096;

// A 4096 x 4096 binary float image of overlapping random discs (about 45 % object pixels,
// some thousand objects of all sizes), made once.
const std::vector<float>& Blobs()
{
    // The lambda runs on the first call only, so the cost of drawing falls into the setup of
    // whichever benchmark asks first, outside its timed loop.
    static const std::vector<float> img = [] {
        std::vector<float> px(size_t(kSide) * kSide, 0.0f);
        // The fixed seed and the plain modulo below keep the picture the same from run to run and
        // between standard libraries. The output of mt19937 is specified by the standard, while
        // that of the std distributions is not.
        std::mt19937 rng(42);
        for (int k = 0; k < 6000; ++k) {
            // The order of the three draws is part of the picture: swapping them changes every
            // disc. The radius runs from 3 to 42.
            const int cx = int(rng() % kSide), cy = int(rng() % kSide), r = 3 + int(rng() % 40);
            // The box around the disc is clipped to the image, since centres may lie at the
            // border. With cy = 10 and r = 42, y runs from 0 to 52 instead of starting at -32.
            for (int y = std::max(0, cy - r); y < std::min(kSide, cy + r + 1); ++y)
                for (int x = std::max(0, cx - r); x < std::min(kSide, cx + r + 1); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        px[size_t(y) * kSide + size_t(x)] = 255.0f;
        }
        return px;
    }();
    return img;
}

// The same size of uniform noise, half the pixels object: the worst case for run-based labeling.
const std::vector<float>& Noise()
{
    static const std::vector<float> img = [] {
        std::vector<float> px(size_t(kSide) * kSide);
        std::mt19937 rng(3);
        for (float& v : px)
            v = (rng() & 1) ? 255.0f : 0.0f;
        return px;
    }();
    return img;
}

void Labeling8(benchmark::State& state, const std::vector<float>& img)
{
    // One label per pixel, allocated outside the loop so that the passes reuse the buffer and its
    // allocation is not timed.
    std::vector<int> labels(img.size());
    const CRect<int> all(0, 0, kSide, kSide);
    for (auto _ : state) {
        // A pixel counts as object when it is greater than 127, which splits the two values 0 and
        // 255 that the pictures hold.
        const int n = ImgLabeling(img.data(), kSide, kSide, all, labels.data(), kSide, kSide, all,
                                  bind2nd(std::greater<float>(), 127.0f), 1, 0, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(n);
    }
    // The product is formed in 64 bits from its first factor on. One pass is 2^24 pixels, so 128
    // passes already reach 2^31, one more than a 32-bit int holds.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(float)));
}

void BM_Labeling8_Blobs(benchmark::State& state) { Labeling8(state, Blobs()); }
void BM_Labeling8_Noise(benchmark::State& state) { Labeling8(state, Noise()); }

void BM_DistTrans_Blobs(benchmark::State& state)
{
    const std::vector<float>& img = Blobs();
    // Eight bytes per pixel make this buffer 128 MiB, twice the size of the float picture.
    std::vector<int64_t> dist(img.size());
    const CRect<int> all(0, 0, kSide, kSide);
    for (auto _ : state) {
        ImgDistTrans(img.data(), kSide, kSide, all, dist.data(), kSide, kSide, all,
                     bind2nd(std::greater<float>(), 127.0f));
        benchmark::DoNotOptimize(dist.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(float)));
}

// One 2000 x 2000 hole in a 2200 x 2200 float image: 4 million hole pixels against a rim of
// 8004 pixels.
void BM_Complete_2000Hole(benchmark::State& state)
{
    // The hole covers 100 to 2099 in x and y, which leaves a border of 100 known pixels on each
    // side. The rim is the one-pixel ring around it: 2002 * 2002 - 2000 * 2000 = 8004.
    const int side = 2200, hole = 2000, at = 100;
    std::vector<float> data(size_t(side) * side), mask(size_t(side) * side, 1.0f);
    // A repeatable pattern that varies in both directions. Pixel (10, 20) gets (70 + 260) % 256 =
    // 74.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            data[size_t(y) * side + size_t(x)] = float((x * 7 + y * 13) % 256);
    // The mask is 0 inside the hole and stays 1 elsewhere.
    for (int y = at; y < at + hole; ++y)
        std::fill(mask.begin() + y * side + at, mask.begin() + y * side + at + hole, 0.0f);
    for (auto _ : state) {
        ImgComplete(data.data(), mask.data(), side, side, CRect<int>(0, 0, side, side));
        benchmark::DoNotOptimize(data.data());
    }
    // Items are the hole pixels, 4 million a pass, not the 4.84 million of the whole image.
    state.SetItemsProcessed(int64_t(state.iterations()) * hole * hole);
}

// Canny (size 5, thresholds 20 and 50) over the 4096 x 4096 disc picture, in place on a copy.
void BM_CannyEdge_Blobs(benchmark::State& state)
{
    const std::vector<float>& img = Blobs();
    std::vector<float> work(img.size());
    const CRect<int> all(0, 0, kSide, kSide);
    for (auto _ : state) {
        // The call overwrites its input, so work is refilled before each pass; otherwise the
        // second pass would start from the output of the first. The sizes match, so the assignment
        // does not reallocate, and the pause keeps the copy out of the result.
        state.PauseTiming();
        work = img;
        state.ResumeTiming();
        ImgCannyEdge(work.data(), kSide, kSide, all, 20.0f, 50.0f, 5);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(float)));
}

// Outlines of 10^4 objects: a 100 x 100 grid of discs of radius 5 to 7 on a 1600 x 1600 image,
// traced with 5 smoothing passes. Items are objects.
void BM_TraceBoundary_10kObjects(benchmark::State& state)
{
    const int side = 1600, pitch = 16;
    std::vector<float> img(size_t(side) * side, 0.0f);
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 100; ++i) {
            // Centres lie at 8, 24, up to 1592, and the radius cycles through 5, 6 and 7. The
            // largest disc reaches 1592 + 7 = 1599, the last column, so the loops need no
            // clipping. Neighbours stay apart: discs centred at 8 and 24 reach at most 15 and at
            // least 17.
            const int cx = i * pitch + 8, cy = j * pitch + 8, r = 5 + (i + j) % 3;
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        img[size_t(y) * side + size_t(x)] = 255.0f;
        }
    std::vector<std::vector<CPt2D<float>>> outlines;
    for (auto _ : state) {
        const int n = ImgTraceBoundary(img.data(), side, side, CRect<int>(0, 0, side, side), 127.0f, 5, &outlines);
        benchmark::DoNotOptimize(n);
    }
    // Read after the loop, this is the size left by the last pass, to be held against the 10,000
    // discs drawn.
    state.counters["outlines"] = double(outlines.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

}  // namespace

BENCHMARK(BM_Labeling8_Blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Labeling8_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistTrans_Blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Complete_2000Hole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CannyEdge_Blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceBoundary_10kObjects)->Unit(benchmark::kMillisecond);

// ---- Metrology: polynomial surface fit, phase shifting, quality-guided unwrapping, label placement

// A smooth 2048 x 2048 surface with a wrapped phase ramp, made once.
constexpr int kPhaseSide = 2048;

const std::vector<float>& Surface()
{
    static const std::vector<float> img = [] {
        std::vector<float> px(size_t(kPhaseSide) * kPhaseSide);
        for (int y = 0; y < kPhaseSide; ++y)
            for (int x = 0; x < kPhaseSide; ++x) {
                // Maps pixels 0 to 2047 to the range from -1 up to just below 1, with pixel 1024
                // at exactly 0.
                const double u = x / 1024.0 - 1, v = y / 1024.0 - 1;
                // A polynomial with a cubic term in u. Pixel (0, 0) has u = v = -1 and gets -3 - 2
                // + 1 + 0.5 = -3.5; the pixel at (1024, 1024) gets 0.5.
                px[size_t(y) * kPhaseSide + size_t(x)] = static_cast<float>(3 * u * u * u - 2 * u * v + v * v + 0.5);
            }
        return px;
    }();
    return img;
}

void BM_FitPolynomialSurf(benchmark::State& state)
{
    const std::vector<float>& img = Surface();
    const CRect<int> all(0, 0, kPhaseSide, kPhaseSide);
    // The result vectors live outside the loop, so they can keep their capacity from pass to pass.
    std::vector<double> c;
    std::vector<int> px, py;
    for (auto _ : state) {
        const bool ok = ImgFitPolynomialSurf(img.data(), kPhaseSide, kPhaseSide, all, int(state.range(0)), 1, &c, &px,
                                             &py);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPhaseSide * kPhaseSide);
}
BENCHMARK(BM_FitPolynomialSurf)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PhaseShiftFourStep(benchmark::State& state)
{
    const size_t plane = size_t(kPhaseSide) * kPhaseSide;
    // Shifts of 0, a quarter, a half and three quarters of a turn, in radians. Their order must
    // match the order of the frames below.
    const float shifts[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
    std::vector<float> frames(4 * plane);
    const std::vector<float>& phase = Surface();
    // The four frames lie one after another in a single buffer, frame k starting at k * plane.
    // Each value is a background of 100 plus a fringe of amplitude 50, so it stays between 50 and
    // 150. At pixel (0, 0) the angle is 10 * -3.5 = -35, which gives about 54.8 in frame 0 and
    // 78.6 in frame 1.
    for (int k = 0; k < 4; ++k)
        for (size_t i = 0; i < plane; ++i)
            frames[size_t(k) * plane + i] = 100.0f + 50.0f * std::cos(10.0f * phase[i] + shifts[k]);
    std::vector<float> out(plane), bg(plane), mod(plane);
    const CRect<int> all(0, 0, kPhaseSide, kPhaseSide);
    for (auto _ : state) {
        // Argument 0 picks the routine that is told the shifts and their count, 1 the Carré
        // method, which takes none and relies on equal steps between frames. The shifts above are
        // equally spaced, so the same frames suit both.
        const float r = state.range(0) == 0
                            ? ImgPhaseShifting(frames.data(), kPhaseSide, kPhaseSide, all, out.data(), kPhaseSide,
                                               kPhaseSide, all, bg.data(), kPhaseSide, kPhaseSide, all, mod.data(),
                                               kPhaseSide, kPhaseSide, all, true, shifts, 4)
                            : ImgPhaseShifting_Carre(frames.data(), kPhaseSide, kPhaseSide, all, out.data(),
                                                     kPhaseSide, kPhaseSide, all, bg.data(), kPhaseSide, kPhaseSide,
                                                     all, mod.data(), kPhaseSide, kPhaseSide, all);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(plane));
}
BENCHMARK(BM_PhaseShiftFourStep)->ArgName("carre")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UnwrapQualityGuided(benchmark::State& state)
{
    const size_t plane = size_t(kPhaseSide) * kPhaseSide;
    const std::vector<float>& surface = Surface();
    std::vector<float> wrapped(plane), quality(plane), out(plane);
    // Folds the phase into -pi to pi by taking off the nearest whole number of turns: at pixel (0,
    // 0), -70 plus 11 turns is about -0.885. Neighbouring pixels of the unfolded phase differ by
    // less than about 0.22, far below pi, so a jump near a full turn can only come from the
    // folding.
    for (size_t i = 0; i < plane; ++i)
        wrapped[i] = std::remainder(20.0f * surface[i], 6.2831855f);
    const CRect<int> all(0, 0, kPhaseSide, kPhaseSide);
    for (auto _ : state) {
        // The quality map is an input of the unwrapping, so it has to be computed first. Both
        // calls lie inside the timed loop and the result is their sum.
        ImgPhaseGradVar(wrapped.data(), kPhaseSide, kPhaseSide, all, quality.data(), kPhaseSide, kPhaseSide, all);
        ImgPhaseUnwrapping_QG(wrapped.data(), kPhaseSide, kPhaseSide, all, quality.data(), kPhaseSide, kPhaseSide, all,
                              out.data(), kPhaseSide, kPhaseSide, all);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(plane));
}
BENCHMARK(BM_UnwrapQualityGuided)->Unit(benchmark::kMillisecond);

// A 3000 x 2000 unit plate with a hole: a 1000 x 667 raster, the box filters at 3 characters.
void BM_GetBestTextPos(benchmark::State& state)
{
    CRing2D<float> ring(std::vector<CPt2D<float>>{{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}});
    // The hole leaves bands 600 units high above and below it and 800 units wide at its left and
    // right.
    ring.AddIRim(std::vector<CPt2D<float>>{{800, 600}, {2200, 600}, {2200, 1400}, {800, 1400}});
    for (auto _ : state) {
        // The size goes in by pointer, so it is set afresh on each pass; otherwise a value changed
        // by the call would carry over into the next one.
        int size = int(state.range(0));
        bool vertical = false;
        const CPt2D<double> p = GetBestTextPos(ring, 3, &size, &vertical);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_GetBestTextPos)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// ---- Against the reference imaging library: 8-connected labeling of the 4096 x 4096 images
// (ours from the float picture with its threshold, the reference from the same mask in bytes).
#ifdef WEXLO_BENCH_OPENCV
#include <opencv2/imgproc.hpp>

#include "ReferenceTiming.h"

#include <chrono>
#include <ctime>

namespace {

void LabelingAgainstReference(benchmark::State& state, const std::vector<float>& img)
{
    std::vector<int> labels(img.size()), ref(img.size());
    std::vector<unsigned char> mask(img.size());
    // Uses the same threshold as the predicate below, so both libraries label the same object
    // pixels.
    for (size_t i = 0; i < img.size(); ++i)
        mask[i] = img[i] > 127.0f ? 255 : 0;
    const CRect<int> all(0, 0, kSide, kSide);
    // Both Mat headers wrap the vectors without copying or owning them, so the vectors must
    // outlive them. As out already has the size and type that OpenCV asks for, the labels are
    // written into ref and no new buffer is allocated.
    const cv::Mat in(kSide, kSide, CV_8UC1, mask.data());
    cv::Mat out(kSide, kSide, CV_32SC1, ref.data());
    int n = 0, m = 0;
    RunAgainstReference(
        state,
        [&] {
            n = ImgLabeling(img.data(), kSide, kSide, all, labels.data(), kSide, kSide, all,
                            bind2nd(std::greater<float>(), 127.0f), 1, 0, 0, nullptr, nullptr);
        },
        [&] { m = cv::connectedComponents(in, out, 8, CV_32S); });
    // OpenCV counts the background as a label and ImgLabeling's count is taken without it, hence
    // the 1: 3 objects would give n = 3 and m = 4. The lambdas capture n and m by reference, so
    // the counts are still here after the runs.
    state.counters["same_count"] = (n + 1 == m) ? 1 : 0;
}

void BM_RefLabeling8_Blobs(benchmark::State& state) { LabelingAgainstReference(state, Blobs()); }
void BM_RefLabeling8_Noise(benchmark::State& state) { LabelingAgainstReference(state, Noise()); }

// Canny on the 4096 x 4096 disc picture: ours (size 5, thresholds 20 and 50, in place on a copy
// made outside the timing) against the reference's 5 x 5 Gaussian of the same variance and its
// Canny (L2 gradient) on the same picture in bytes.
void BM_RefCannyEdge_Blobs(benchmark::State& state)
{
    const std::vector<float>& img = Blobs();
    std::vector<float> work(img.size());
    std::vector<unsigned char> bytes(img.size());
    for (size_t i = 0; i < img.size(); ++i)
        bytes[i] = (unsigned char)img[i];
    const CRect<int> all(0, 0, kSide, kSide);
    const cv::Mat in(kSide, kSide, CV_8UC1, bytes.data());
    cv::Mat smooth, edges;
    // About 1.166, a variance of about 1.36.
    const double sigma = 5 / std::sqrt(18.4);
    // OpenCV stays on one thread in both runs, while the benchmark argument goes to SetMaxThreads.
    // The row with 8 therefore compares against a single-threaded reference.
    cv::setNumThreads(1);
    QOR::SetMaxThreads(int(state.range(0)));
    double ours = 0, ref = 0, oursCpu = 0, refCpu = 0;
    using Clock = std::chrono::steady_clock;
    // The calling thread's processor time beside the wall time: on a busy machine it shows the
    // one-thread costs without the waits for a processor.
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    for (auto _ : state) {
        work = img;
        // The picture is copied before the first clock reading, so the copy is in neither figure.
        // The readings t1 and c1 close our part and open the reference's, so the two parts must
        // stay in this order with nothing else between them.
        const double c0 = cpu();
        const auto t0 = Clock::now();
        ImgCannyEdge(work.data(), kSide, kSide, all, 20.0f, 50.0f, 5);
        const auto t1 = Clock::now();
        const double c1 = cpu();
        cv::GaussianBlur(in, smooth, cv::Size(5, 5), sigma, sigma, cv::BORDER_REPLICATE);
        cv::Canny(smooth, edges, 20, 50, 3, true);
        const auto t2 = Clock::now();
        const double c2 = cpu();
        ours += std::chrono::duration<double>(t1 - t0).count();
        ref += std::chrono::duration<double>(t2 - t1).count();
        oursCpu += c1 - c0;
        refCpu += c2 - c1;
        // Only our time becomes the benchmark's reported time; the reference shows up in the
        // counters alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // Replaces the limit set from the argument, so that it does not stay in force for benchmarks
    // that run later.
    QOR::SetMaxThreads(0);
    state.counters["ours_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["ref_ms"] = 1e3 * ref / double(state.iterations());
    // Below 1 means ours is faster: 30 ms against 60 ms gives 0.5. A reference time of zero yields
    // 0 instead of a division by zero.
    state.counters["ratio"] = ref > 0 ? ours / ref : 0;
    // The processor clock covers the calling thread only. With more threads it would miss the work
    // done on the others, so the ratio is given for one thread alone.
    if (state.range(0) == 1)
        state.counters["cpu_ratio"] = refCpu > 0 ? oursCpu / refCpu : 0;
}

}  // namespace

// The product of the two lists gives two runs, with threads 1 and 8. Here threads is the second
// argument, range(1), while the Canny benchmark reads it from range(0).
BENCHMARK(BM_RefLabeling8_Blobs)->ArgNames({"c", "threads"})->ArgsProduct({{8}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefCannyEdge_Blobs)->ArgNames({"threads"})->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefLabeling8_Noise)->ArgNames({"c", "threads"})->ArgsProduct({{8}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// Supplies main, which reads the command line and runs the registered benchmarks that match its
// filter. Pictures are built only when a benchmark that uses them runs.
BENCHMARK_MAIN();
