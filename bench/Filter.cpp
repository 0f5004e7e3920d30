#include "Filter/Filter.h"
#include "Foundation/Parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace QOR;

namespace {

constexpr int kSide = 4096;

// A 4096 x 4096 picture: smooth shading plus noise. "Camera" images hold whole 12-bit levels
// (what 8- and 16-bit files load as); "fractional" ones arbitrary float values in [0, 1).
const std::vector<float>& CameraImage()
{
    static const std::vector<float> img = [] {
        std::vector<float> v(std::size_t(kSide) * kSide);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> noise(-64, 64);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                v[std::size_t(y) * kSide + x] =
                    float(std::max(0, std::min(4095, 2048 + int(1500 * std::sin(x * 0.003) * std::cos(y * 0.002)) +
                                                         noise(rng))));
        return v;
    }();
    return img;
}

const std::vector<float>& FractionalImage()
{
    static const std::vector<float> img = [] {
        std::vector<float> v(std::size_t(kSide) * kSide);
        std::mt19937 rng(12);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (float& p : v)
            p = value(rng);
        return v;
    }();
    return img;
}

const std::vector<unsigned char>& ByteImage()
{
    static const std::vector<unsigned char> img = [] {
        std::vector<unsigned char> v(std::size_t(kSide) * kSide);
        const auto& camera = CameraImage();
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = (unsigned char)(int(camera[i]) >> 4);
        return v;
    }();
    return img;
}

const CRect<int> kAll(0, 0, kSide, kSide);

void SetPixels(benchmark::State& state, std::int64_t pixels, std::int64_t bytesPerPixel)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * bytesPerPixel);
}

// Times filter(source, destination, n) on a 4096 x 4096 image, n the benchmark's argument.
template <class T, class Filter>
void RunWindowFilter(benchmark::State& state, const std::vector<T>& src, Filter filter)
{
    const int n = int(state.range(0));
    std::vector<T> dst(src.size());
    for (auto _ : state) {
        filter(src.data(), dst.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    SetPixels(state, std::int64_t(kSide) * kSide, sizeof(T));
}

// ---- Box frame: mean, weighted mean and variance, 3 x 3 against 31 x 31

void Mean(const float* src, float* dst, int n)
{
    ImgFltMean(src, kSide, kSide, kAll, dst, kSide, kSide, kAll, n, n);
}
void Variance(const float* src, float* dst, int n)
{
    ImgFltVariance(src, kSide, kSide, kAll, dst, kSide, kSide, kAll, n, n);
}
template <class T>
void Median(const T* src, T* dst, int n)
{
    ImgFltMedian(src, kSide, kSide, kAll, dst, kSide, kSide, kAll, n, n);
}

void BM_MeanCamera(benchmark::State& state) { RunWindowFilter(state, CameraImage(), Mean); }
BENCHMARK(BM_MeanCamera)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_MeanFractional(benchmark::State& state) { RunWindowFilter(state, FractionalImage(), Mean); }
BENCHMARK(BM_MeanFractional)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_WeightedMean(benchmark::State& state)
{
    const std::vector<float> weights(std::size_t(kSide) * kSide, 1.0f);
    RunWindowFilter(state, CameraImage(), [&](const float* src, float* dst, int n) {
        ImgFltMean(src, kSide, kSide, kAll, weights.data(), kSide, kSide, kAll, dst, kSide, kSide, kAll, n, n);
    });
}
BENCHMARK(BM_WeightedMean)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_VarianceCamera(benchmark::State& state) { RunWindowFilter(state, CameraImage(), Variance); }
BENCHMARK(BM_VarianceCamera)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_VarianceFractional(benchmark::State& state) { RunWindowFilter(state, FractionalImage(), Variance); }
BENCHMARK(BM_VarianceFractional)->Arg(3)->Arg(31)->Unit(benchmark::kMillisecond);

// ---- Median

void BM_MedianBytes(benchmark::State& state) { RunWindowFilter(state, ByteImage(), Median<unsigned char>); }
BENCHMARK(BM_MedianBytes)->Arg(3)->Arg(5)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_MedianFloat(benchmark::State& state) { RunWindowFilter(state, FractionalImage(), Median<float>); }
BENCHMARK(BM_MedianFloat)->Arg(3)->Arg(5)->Arg(31)->Unit(benchmark::kMillisecond);

// Floats holding the byte image's whole numbers, as 8-bit pictures load: the byte kernels' path.
void BM_MedianFloatOfBytes(benchmark::State& state)
{
    static const std::vector<float> img(ByteImage().begin(), ByteImage().end());
    RunWindowFilter(state, img, Median<float>);
}
BENCHMARK(BM_MedianFloatOfBytes)->Arg(3)->Arg(5)->Arg(31)->Unit(benchmark::kMillisecond);

// ---- Gaussian and separable convolution, in place

void BM_Gauss(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> img(CameraImage());
    for (auto _ : state) {
        state.PauseTiming();
        img = CameraImage();
        state.ResumeTiming();
        ImgFltGauss(img.data(), kSide, kSide, kAll, n, n);
        benchmark::DoNotOptimize(img.data());
    }
    SetPixels(state, std::int64_t(kSide) * kSide, 4);
}
BENCHMARK(BM_Gauss)->Arg(3)->Arg(9)->Arg(31)->Unit(benchmark::kMillisecond);

// A box mask along the rows (axis 0) or the columns (axis 1), in place.
void BM_Conv(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool columns = state.range(1) != 0;
    std::vector<float> mask(std::size_t(n), 1.0f / float(n));
    std::vector<float> img(CameraImage());
    for (auto _ : state) {
        if (columns)
            ImgConvY(img.data(), kSide, kSide, kAll, mask.data(), n);
        else
            ImgConvX(img.data(), kSide, kSide, kAll, mask.data(), n);
        benchmark::DoNotOptimize(img.data());
    }
    SetPixels(state, std::int64_t(kSide) * kSide, 4);
}
BENCHMARK(BM_Conv)->ArgNames({"taps", "axis"})->ArgsProduct({{3, 31}, {0, 1}})->Unit(benchmark::kMillisecond);

// ---- Resampling of the 4096 x 4096 float image, per method, down to 3000 and up to 5000

void BM_Resize(benchmark::State& state)
{
    const int method = int(state.range(0)), side = int(state.range(1));
    const auto& src = CameraImage();
    std::vector<float> dst(std::size_t(side) * side);
    for (auto _ : state) {
        ImgResize(src.data(), kSide, kSide, kAll, dst.data(), side, side, CRect<int>(0, 0, side, side),
                  method);
        benchmark::DoNotOptimize(dst.data());
    }
    SetPixels(state, std::int64_t(side) * side, 4);
}
BENCHMARK(BM_Resize)
    ->ArgNames({"method", "side"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {3000, 5000}})
    ->Unit(benchmark::kMillisecond);

// ---- Rotation: a general angle by nearest neighbour and bilinear sampling, and a quarter turn

void BM_Rotate(benchmark::State& state)
{
    const int angle = int(state.range(0));
    const bool linear = state.range(1) != 0;
    const auto& src = CameraImage();
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        ImgRotate(src.data(), kSide, kSide, kAll, dst.data(), kSide, kSide, kAll, angle, linear);
        benchmark::DoNotOptimize(dst.data());
    }
    SetPixels(state, std::int64_t(kSide) * kSide, 4);
}
BENCHMARK(BM_Rotate)
    ->ArgNames({"angle", "linear"})
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Args({9000, 0})
    ->Unit(benchmark::kMillisecond);

// ---- Template matching: a 64 x 64 template cut out of a 2048 x 2048 image, searched coarse to
// fine from the downsampling gap given (1 scores every placement at full resolution).
void BM_MatchTemplate(benchmark::State& state)
{
    const int side = 2048, tw = 64;
    const auto& camera = CameraImage();
    std::vector<float> mother(std::size_t(side) * side), child(std::size_t(tw) * tw);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mother[std::size_t(y) * side + x] = camera[std::size_t(y) * kSide + x];
    for (int y = 0; y < tw; ++y)
        for (int x = 0; x < tw; ++x)
            child[std::size_t(y) * tw + x] = mother[std::size_t(y + 1200) * side + std::size_t(x + 700)];
    const int gap = int(state.range(0));
    CPt2D<int> pos;
    float score = 0;
    for (auto _ : state) {
        ImgMatch(mother.data(), side, side, CRect<int>(0, 0, side, side), child.data(), tw, tw, CRect<int>(0, 0, tw, tw),
                 gap, gap, &pos, &score);
        benchmark::DoNotOptimize(score);
    }
    state.counters["found"] = (pos.x == 700 && pos.y == 1200) ? 1 : 0;
    SetPixels(state, std::int64_t(side) * side, 4);
}
BENCHMARK(BM_MatchTemplate)->ArgName("gap")->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// ---- A small image, on one thread and on several: the threads must not cost more than they
// save (they are kept from call to call; starting them at each call cost more than a 512 x 512
// filter). Arguments: kernel (0 median 3 x 3 of floats, 1 Gaussian 5 x 5), threads.
void BM_Small512(benchmark::State& state)
{
    constexpr int side = 512;
    const bool gauss = state.range(0) != 0;
    SetMaxThreads(int(state.range(1)));
    const auto& camera = FractionalImage();
    std::vector<float> src(std::size_t(side) * side), dst(src.size());
    for (int y = 0; y < side; ++y)
        std::copy_n(camera.data() + std::size_t(y) * kSide, side, src.data() + std::size_t(y) * side);
    const CRect<int> all(0, 0, side, side);
    for (auto _ : state) {
        if (gauss) {
            dst = src;
            ImgFltGauss(dst.data(), side, side, all, 5, 5);
        } else {
            ImgFltMedian(src.data(), side, side, all, dst.data(), side, side, all, 3, 3);
        }
        benchmark::DoNotOptimize(dst.data());
    }
    SetMaxThreads(0);
    SetPixels(state, std::int64_t(side) * side, 4);
}
BENCHMARK(BM_Small512)->ArgNames({"gauss", "threads"})->ArgsProduct({{0, 1}, {1, 8}})->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- Running minimum of a 4096 x 4096 64-bit distance map, small and label-sized windows

void BM_MinFilter(benchmark::State& state)
{
    constexpr int side = 4096;
    static const std::vector<int64_t> src = [] {
        std::vector<int64_t> px(size_t(side) * side);
        std::mt19937 rng(5);
        for (int64_t& v : px)
            v = int64_t(rng() % 200001) - 100000;
        return px;
    }();
    std::vector<int64_t> dst(src.size());
    const CRect<int> all(0, 0, side, side);
    for (auto _ : state) {
        ImgFltMin(src.data(), side, side, all, dst.data(), side, side, all, int(state.range(0)), int(state.range(1)));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * int64_t(sizeof(int64_t)));
}
BENCHMARK(BM_MinFilter)->ArgNames({"ww", "wh"})->Args({3, 3})->Args({301, 61})->Unit(benchmark::kMillisecond);

// ---- Against the reference imaging library, in the same run: each kernel on a 4096 x 4096
// image beside the reference's same operation on one thread. "ratio" is our time over the
// reference's; the second argument caps our threads (the reference keeps one).
#ifdef WEXLO_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ReferenceTiming.h"

#include <algorithm>

namespace {

template <class T>
void MedianAgainstReference(benchmark::State& state, const std::vector<T>& img, int cvType)
{
    const int n = int(state.range(0));
    std::vector<T> dst(img.size()), ref(img.size());
    const cv::Mat in(kSide, kSide, cvType, const_cast<T*>(img.data()));
    cv::Mat out(kSide, kSide, cvType, ref.data());
    RunAgainstReference(
        state, [&] { Median<T>(img.data(), dst.data(), n); }, [&] { cv::medianBlur(in, out, n); });
}

void BM_RefMedianBytes(benchmark::State& state) { MedianAgainstReference(state, ByteImage(), CV_8UC1); }
void BM_RefMedianFloat(benchmark::State& state) { MedianAgainstReference(state, FractionalImage(), CV_32FC1); }

// Erosion (0) or dilation (1) of the float image by an n x n square.
void BM_RefMorphologyFloat(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool dilate = state.range(2) != 0;
    const auto& img = FractionalImage();
    std::vector<CPt2D<int>> element;
    for (int dy = -(n - 1) / 2; dy <= n / 2; ++dy)
        for (int dx = -(n - 1) / 2; dx <= n / 2; ++dx)
            element.emplace_back(dx, dy);
    std::vector<float> dst(img.size()), ref(img.size());
    const cv::Mat in(kSide, kSide, CV_32FC1, const_cast<float*>(img.data()));
    cv::Mat out(kSide, kSide, CV_32FC1, ref.data());
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n));
    RunAgainstReference(
        state,
        [&] {
            if (dilate)
                ImgDilation(img.data(), kSide, kSide, kAll, dst.data(), kSide, kSide, kAll, element.data(),
                            int(element.size()));
            else
                ImgErosion(img.data(), kSide, kSide, kAll, dst.data(), kSide, kSide, kAll, element.data(),
                           int(element.size()));
        },
        [&] {
            if (dilate)
                cv::dilate(in, out, square);
            else
                cv::erode(in, out, square);
        });
}

}  // namespace

BENCHMARK(BM_RefMedianBytes)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{3, 5}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefMedianFloat)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{3, 5}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefMorphologyFloat)
    ->ArgNames({"n", "threads", "dilate"})
    ->ArgsProduct({{3, 5, 15}, {1, 8}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

// ---- Against the reference imaging library: smoothing, separable convolution, rotation and
// resampling of float images (same timing and "ratio" as above).
#ifdef WEXLO_BENCH_OPENCV
namespace {

// Gaussian smoothing with n x n taps, ours in place (the picture smooths a little more each
// round, which changes nothing of the work), the reference from a source to a destination with
// the same variance n^2/18.4.
void BM_RefGaussFloat(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> img(CameraImage()), ref(img.size());
    const cv::Mat in(kSide, kSide, CV_32FC1, const_cast<float*>(CameraImage().data()));
    cv::Mat out(kSide, kSide, CV_32FC1, ref.data());
    const double sigma = n / std::sqrt(18.4);
    RunAgainstReference(
        state, [&] { ImgFltGauss(img.data(), kSide, kSide, kAll, n, n); },
        [&] { cv::GaussianBlur(in, out, cv::Size(n, n), sigma, sigma, cv::BORDER_REPLICATE); });
}

// A separable convolution with an n-tap mask that is not symmetric, along rows then columns.
void BM_RefSepConvFloat(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> mask(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        mask[std::size_t(i)] = float(i + 1) / float(n * (n + 1) / 2);
    std::vector<float> img(CameraImage()), ref(img.size());
    const cv::Mat in(kSide, kSide, CV_32FC1, const_cast<float*>(CameraImage().data()));
    cv::Mat out(kSide, kSide, CV_32FC1, ref.data());
    const cv::Mat kernel(1, n, CV_32FC1, mask.data());
    RunAgainstReference(
        state,
        [&] {
            ImgConvX(img.data(), kSide, kSide, kAll, mask.data(), n);
            ImgConvY(img.data(), kSide, kSide, kAll, mask.data(), n);
        },
        [&] { cv::sepFilter2D(in, out, CV_32F, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); });
}

// Rotation by 30 degrees about the centre, bilinear.
void BM_RefRotateFloat(benchmark::State& state)
{
    const auto& img = CameraImage();
    std::vector<float> dst(img.size()), ref(img.size());
    const cv::Mat in(kSide, kSide, CV_32FC1, const_cast<float*>(img.data()));
    cv::Mat out(kSide, kSide, CV_32FC1, ref.data());
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f((kSide - 1) / 2.0f, (kSide - 1) / 2.0f), 30.0, 1.0);
    RunAgainstReference(
        state, [&] { ImgRotate(img.data(), kSide, kSide, kAll, dst.data(), kSide, kSide, kAll, 3000, true); },
        [&] { cv::warpAffine(in, out, turn, out.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT); });
}

// Linear enlargement by two: the top-left 2048 x 2048 of the picture to 4096 x 4096.
void BM_RefResize2xFloat(benchmark::State& state)
{
    constexpr int half = kSide / 2;
    const auto& img = CameraImage();
    std::vector<float> small(std::size_t(half) * half), dst(img.size()), ref(img.size());
    for (int y = 0; y < half; ++y)
        std::copy_n(img.data() + std::size_t(y) * kSide, half, small.data() + std::size_t(y) * half);
    const cv::Mat in(half, half, CV_32FC1, small.data());
    cv::Mat out(kSide, kSide, CV_32FC1, ref.data());
    RunAgainstReference(
        state,
        [&] {
            ImgResize(small.data(), half, half, CRect<int>(0, 0, half, half), dst.data(), kSide, kSide, kAll, 1);
        },
        [&] { cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR); });
}

// Template matching with gap 1: the 64 x 64 piece at (700, 1200) of the top-left 2048 x 2048 of
// the camera picture, against the reference's normalised correlation coefficient and the search
// of its maximum.
void BM_RefMatchTemplate(benchmark::State& state)
{
    const int side = 2048, tw = 64;
    const auto& camera = CameraImage();
    std::vector<float> mother(std::size_t(side) * side), child(std::size_t(tw) * tw);
    for (int y = 0; y < side; ++y)
        std::copy_n(camera.data() + std::size_t(y) * kSide, side, mother.data() + std::size_t(y) * side);
    for (int y = 0; y < tw; ++y)
        std::copy_n(mother.data() + std::size_t(y + 1200) * side + 700, tw, child.data() + std::size_t(y) * tw);
    const cv::Mat in(side, side, CV_32FC1, mother.data()), templ(tw, tw, CV_32FC1, child.data());
    cv::Mat result;
    CPt2D<int> pos;
    cv::Point refPos;
    float score = 0;
    RunAgainstReference(
        state,
        [&] {
            ImgMatch(mother.data(), side, side, CRect<int>(0, 0, side, side), child.data(), tw, tw,
                     CRect<int>(0, 0, tw, tw), 1, 1, &pos, &score);
        },
        [&] {
            cv::matchTemplate(in, templ, result, cv::TM_CCOEFF_NORMED);
            cv::minMaxLoc(result, nullptr, nullptr, nullptr, &refPos);
        });
    state.counters["same_pos"] = (pos.x == refPos.x && pos.y == refPos.y) ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_RefMatchTemplate)->ArgNames({"gap", "threads"})->ArgsProduct({{1}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RefGaussFloat)->ArgNames({"n", "threads"})->ArgsProduct({{15}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefSepConvFloat)->ArgNames({"n", "threads"})->ArgsProduct({{15}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefRotateFloat)->ArgNames({"angle", "threads"})->ArgsProduct({{30}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefResize2xFloat)->ArgNames({"scale", "threads"})->ArgsProduct({{2}, {1, 8}})->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
