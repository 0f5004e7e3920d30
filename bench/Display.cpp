// Display image: colour mapping of a 4096^2 float image, pictures turned into floats, filtered
// back projection, the 2D transform (its first call in a session too) and face detection.
#include "BenchSupport.h"
#include "Display/DcmImg.h"
#include "Display/FaceDetection.h"
#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Filter/FftwPlanner.h"
#include "Filter/Projection.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Parallel.h"

#include <benchmark/benchmark.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

QOR::CFltImg RandomImage(int n)
{
    QOR::CFltImg img(n, n);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-100.0f, 1000.0f);
    float* p = img.Data();
    for (int i = 0; i < n * n; ++i)
        p[i] = value(random);
    img.FloatDataChanged();
    return img;
}

// Full-size mapping through a colour table; the argument is the display mode.
void BM_FltToPII(benchmark::State& state)
{
    QOR::SColorTable::Initialize();
    const int n = 4096;
    QOR::CFltImg img = RandomImage(n);
    img.SetDisplayMode(QOR::CFltImg::EDisplayMode(state.range(0)));
    img.SetDisplayLimit(0.0f, 500.0f);
    img.SetColorTable(9);
    for (auto _ : state) {
        img.FloatDataChanged();
        benchmark::DoNotOptimize(img.Flt_to_PII(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
    state.SetBytesProcessed(state.iterations() * int64_t(n) * n * 4);
}
BENCHMARK(BM_FltToPII)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 4096^2 picture turned into floats (every picture file opened goes through this): the
// argument 0 random colours, 1 random greys in red, green and blue.
void BM_PIIToFlt(benchmark::State& state)
{
    const int n = 4096;
    QOR::SDispPicture picture(n, n);
    std::mt19937 random(11);
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        const auto v = static_cast<unsigned char>(random());
        picture.rgb[i] = v;
        picture.rgb[i + 1] = state.range(0) == 1 ? v : static_cast<unsigned char>(random());
        picture.rgb[i + 2] = state.range(0) == 1 ? v : static_cast<unsigned char>(random());
    }
    QOR::CFltImg img;
    img.SetwxImage(picture, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(img.PII_to_Flt());
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
    state.SetBytesProcessed(state.iterations() * int64_t(n) * n * 3);
}
BENCHMARK(BM_PIIToFlt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 256 projections of 512 detector bins into a 512 x 512 slice, ramp filter.
void BM_FBP(benchmark::State& state)
{
    const int N = 512, P = 256;
    std::vector<float> sinogram(size_t(N) * P);
    std::vector<double> angles(P);
    for (int i = 0; i < P; ++i) {
        angles[size_t(i)] = i * 3.14159265358979 / P;
        for (int k = 0; k < N; ++k) {
            const double d = k - (N - 1) / 2.0;
            sinogram[size_t(i) * N + size_t(k)] = d * d < 150.0 * 150.0 ? float(2 * std::sqrt(150.0 * 150.0 - d * d)) : 0.0f;
        }
    }
    std::vector<float> slice(size_t(N) * N);
    for (auto _ : state) {
        QOR::ImgFBP<float, float>(sinogram.data(), N, P, QOR::CRect<int>(0, 0, N, P), slice.data(), N, N,
                                  QOR::CRect<int>(0, 0, N, N), angles.data(), 1);
        benchmark::DoNotOptimize(slice.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(N) * N * P);
}
BENCHMARK(BM_FBP)->Unit(benchmark::kMillisecond);

// The Tool > CT commands on a 512 x 512 disc phantom with 180 angles (1 degree steps): the Radon
// transform into a 512 x 180 sinogram, and its back projection with the ramp filter.
const std::vector<float>& CTPhantom512()
{
    static const std::vector<float> img = [] {
        const int n = 512;
        std::vector<float> v(size_t(n) * n, 0.0f);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double dx = x - 255.5, dy = y - 255.5;
                v[size_t(y) * n + size_t(x)] = dx * dx + dy * dy < 180.0 * 180.0 ? 1.0f : 0.0f;
            }
        return v;
    }();
    return img;
}

void BM_CTRadon512(benchmark::State& state)
{
    const int N = 512, P = 180;
    std::vector<float> sinogram(size_t(N) * P);
    for (auto _ : state) {
        QOR::ImgRadon<float, float>(CTPhantom512().data(), N, N, QOR::CRect<int>(0, 0, N, N), sinogram.data(), N, P,
                                    QOR::CRect<int>(0, 0, N, P), 0.0, 3.141592653589793 / 180);
        benchmark::DoNotOptimize(sinogram.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(N) * N * P);
}
BENCHMARK(BM_CTRadon512)->Unit(benchmark::kMillisecond);

void BM_CTFBP512(benchmark::State& state)
{
    const int N = 512, P = 180;
    std::vector<float> sinogram(size_t(N) * P), slice(size_t(N) * N);
    QOR::ImgRadon<float, float>(CTPhantom512().data(), N, N, QOR::CRect<int>(0, 0, N, N), sinogram.data(), N, P,
                                QOR::CRect<int>(0, 0, N, P), 0.0, 3.141592653589793 / 180);
    std::vector<double> angles(P);
    for (int i = 0; i < P; ++i)
        angles[size_t(i)] = i * 3.141592653589793 / P;
    for (auto _ : state) {
        QOR::ImgFBP<float, float>(sinogram.data(), N, P, QOR::CRect<int>(0, 0, N, P), slice.data(), N, N,
                                  QOR::CRect<int>(0, 0, N, N), angles.data(), 1);
        benchmark::DoNotOptimize(slice.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(N) * N * P);
}
BENCHMARK(BM_CTFBP512)->Unit(benchmark::kMillisecond);

// numpy's time for the same kernel on the same data, by bench/reference_numpy.py (median of
// its repetitions, in seconds); 0 when python3 with numpy is not there.
double NumpySeconds(const char* kernel, const std::vector<float>& img, int w, int h, int repetitions)
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "wexlo_bench_numpy.raw";
    {
        std::ofstream out(data, std::ios::binary);
        out.write(reinterpret_cast<const char*>(img.data()), std::streamsize(img.size() * sizeof(float)));
    }
    const double seconds = bench_support::PythonReferenceSeconds(
        WEXLO_BENCH_DIR "/reference_numpy.py", std::string(kernel) + " '" + data.string() + "' " + std::to_string(w) +
                                                   " " + std::to_string(h) + " " + std::to_string(repetitions));
    std::filesystem::remove(data);
    return seconds;
}

// The centred 2D transform of a 2048 x 2048 float image beside numpy's (numpy.fft.fft2, unitary,
// shifted; one thread, double precision inside). The plan of the size is made before the timing,
// as a program that transforms that size again has it. Arguments: side, our threads.
// Counters: ours_ms (median), ref_ms, ratio.
void BM_RefFFT2D(benchmark::State& state)
{
    const int n = int(state.range(0));
    QOR::SetMaxThreads(int(state.range(1)));
    QOR::CFltImg img = RandomImage(n);
    const std::vector<float> pixels(img.Data(), img.Data() + std::size_t(n) * n);
    std::vector<float> re(pixels.size()), im(pixels.size());
    QOR::FFT2D(pixels.data(), n, n, re.data(), im.data());
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QOR::FFT2D(pixels.data(), n, n, re.data(), im.data());
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        times.push_back(t);
        benchmark::DoNotOptimize(re.data());
    }
    QOR::SetMaxThreads(0);
    std::sort(times.begin(), times.end());
    const double ours = times[times.size() / 2];
    const double reference = NumpySeconds("fft2", pixels, n, n, 7);
    state.counters["ours_ms"] = 1e3 * ours;
    state.counters["ref_ms"] = 1e3 * reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_RefFFT2D)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{2048}, {1, 8}})
    ->UseManualTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

// The first transform of a size in a session: FFTW measures its plans (about a second for
// 2048 x 2048) unless the wisdom file of an earlier session knows the size. Each iteration plays
// a new session (the plans and FFTW's wisdom forgotten), with the cache folder in a temporary
// folder. Arguments: side, our threads, wisdom (0: no file, a new machine; 1: the file an earlier
// session wrote). Counters: first_ms (median), then_ms (the next call of the size) and ref_ms,
// numpy's time for the transform, which plans nothing.
void BM_FFT2DFirstCall(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool wisdom = state.range(2) != 0;
    QOR::SetMaxThreads(int(state.range(1)));
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / "wexlo-bench-fft-cache";
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string keptCache = oldCache ? oldCache : "";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    QOR::FftwfKeepWisdom(true);
    QOR::CFltImg img = RandomImage(n);
    const std::vector<float> pixels(img.Data(), img.Data() + std::size_t(n) * n);
    std::vector<float> re(pixels.size()), im(pixels.size());
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    if (wisdom) {
        QOR::FFTForgetPlans();
        QOR::FFT2D(pixels.data(), n, n, re.data(), im.data());
    }
    std::vector<double> first, then;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        QOR::FFTForgetPlans();
        if (!wisdom)
            std::filesystem::remove_all(cache, ec);
        const auto t0 = Clock::now();
        QOR::FFT2D(pixels.data(), n, n, re.data(), im.data());
        const auto t1 = Clock::now();
        QOR::FFT2D(pixels.data(), n, n, re.data(), im.data());
        const auto t2 = Clock::now();
        first.push_back(std::chrono::duration<double>(t1 - t0).count());
        then.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(first.back());
        benchmark::DoNotOptimize(re.data());
    }
    QOR::FftwfKeepWisdom(false);
    QOR::FFTForgetPlans();
    std::filesystem::remove_all(cache, ec);
    if (oldCache)
        setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    QOR::SetMaxThreads(0);
    std::sort(first.begin(), first.end());
    std::sort(then.begin(), then.end());
    state.counters["first_ms"] = 1e3 * first[first.size() / 2];
    state.counters["then_ms"] = 1e3 * then[then.size() / 2];
    state.counters["ref_ms"] = 1e3 * NumpySeconds("fft2", pixels, n, n, 3);
}
BENCHMARK(BM_FFT2DFirstCall)
    ->ArgNames({"n", "threads", "wisdom"})
    ->ArgsProduct({{2048}, {1, 8}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// DICOM import of a 512 x 512 x 300 series of signed 16-bit CT values (intercept -1024): the
// file is opened and every frame written as a rescaled float frame file.
void BM_DicomImport(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "wexlo-bench-dicom";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "CT.dcm";
    const int w = 512, h = 512, frames = 300;
    {
        DcmFileFormat dcm;
        DcmDataset* d = dcm.getDataset();
        d->putAndInsertUint16(DCM_Columns, w);
        d->putAndInsertUint16(DCM_Rows, h);
        d->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
        d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        d->putAndInsertUint16(DCM_BitsAllocated, 16);
        d->putAndInsertUint16(DCM_BitsStored, 12);
        d->putAndInsertUint16(DCM_HighBit, 11);
        d->putAndInsertUint16(DCM_PixelRepresentation, 1);
        d->putAndInsertString(DCM_RescaleIntercept, "-1024");
        d->putAndInsertString(DCM_RescaleSlope, "1");
        std::vector<Uint16> v(size_t(w) * h * frames);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = Uint16((i * 7) & 0x7FF);
        d->putAndInsertUint16Array(DCM_PixelData, v.data(), v.size());
        dcm.saveFile(file.string().c_str(), EXS_LittleEndianExplicit);
    }
    for (auto _ : state) {
        QOR::CDcmImg img;
        std::vector<std::string> written;
        QOR::CImg3D<unsigned char> volume;
        img.Open(file.string().c_str());
        img.ExportFiles(dir.string(), &written, &volume);
        benchmark::DoNotOptimize(written.size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DicomImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// Face detection on a camera frame (a smooth random texture; the cost is the detector's scan over
// the image pyramid): 640 x 480 is doubled to 1280 x 960 before the scan, 1280 x 960 is not.
// The first call in a thread makes the detector; later calls reuse it.
std::vector<float> FaceBenchFrame(int w, int h)
{
    std::vector<float> frame(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[size_t(y) * size_t(w) + size_t(x)] =
                float(127.5 + 60.0 * std::sin(x * 0.05) * std::cos(y * 0.07) + 40.0 * std::sin((x + y) * 0.013));
    return frame;
}

void BM_FaceDetection(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<float> frame = FaceBenchFrame(w, h);
    std::vector<QOR::CRect<int>> faces;
    const auto t0 = std::chrono::steady_clock::now();
    QOR::ImgFaceDetection<float>(frame.data(), w, h, QOR::CRect<int>(0, 0, w, h), &faces, nullptr, nullptr, nullptr,
                                 nullptr);
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (auto _ : state)
        benchmark::DoNotOptimize(QOR::ImgFaceDetection<float>(frame.data(), w, h, QOR::CRect<int>(0, 0, w, h), &faces,
                                                              nullptr, nullptr, nullptr, nullptr));
}
BENCHMARK(BM_FaceDetection)->Args({640, 480})->Args({1280, 960})->Unit(benchmark::kMillisecond);

// Loading Debian's 68-point landmark model (libdlib-data), checked and read: a copy whose time
// stamp changes every pass, so the detector reads it again.
void BM_FaceModelLoad(benchmark::State& state)
{
    const std::filesystem::path model = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
    if (!std::filesystem::exists(model)) {
        state.SkipWithError("libdlib-data is not installed");
        return;
    }
    const std::filesystem::path copy = std::filesystem::temp_directory_path() / "wexlo_bench_face68.dat";
    std::filesystem::copy_file(model, copy, std::filesystem::copy_options::overwrite_existing);
    const std::vector<float> frame = FaceBenchFrame(64, 48);
    std::vector<std::vector<QOR::CPt2D<int>>> landmarks;
    auto stamp = std::filesystem::last_write_time(copy);
    for (auto _ : state) {
        stamp += std::chrono::seconds(1);
        std::filesystem::last_write_time(copy, stamp);
        QOR::ImgFaceDetection<float>(frame.data(), 64, 48, QOR::CRect<int>(0, 0, 64, 48), nullptr, copy.c_str(), nullptr,
                                     &landmarks, nullptr);
    }
    std::filesystem::remove(copy);
}
BENCHMARK(BM_FaceModelLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
