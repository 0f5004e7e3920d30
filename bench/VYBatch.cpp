// The Batch menu's runs without a window: Export > PNG and Body > Resize over a folder of
// pictures (entries per second, bound by decoding and encoding: nothing is redrawn), and AVI
// video written and imported back (frames per second). WEXLO_BENCH_BATCH_COUNT sets the number
// of pictures (500 by default, 2048 x 1536 each); they are made once in a temporary folder.
// Filter > Median 5 x 5 and Transform > FFT run over a folder of float images
// (WEXLO_BENCH_BATCH_FLT_COUNT, 200 by default, of WEXLO_BENCH_BATCH_FLT_SIZE squared, 2048 by
// default) through the batch run, and beside it as the same load, kernel and save by hand: the
// two entries-per-second figures give the share of the batch machinery.
// Filter > Median 5 x 5 over a folder of grey PNG pictures (WEXLO_BENCH_BATCH_PNG_COUNT, 100 by
// default, 1024 x 1024) into an export folder, at one and eight threads, with the time per
// picture of each stage (reading, the median, writing); beside it, where libpng was found, the
// reference loop of an imaging library's read, median and write: libpng reading grey, our byte
// median, libpng writing grey at the reference library's PNG defaults (compression level 1,
// the Sub filter, run-length strategy). Two of its stages alone, each beside the reference's:
// reading one picture again and again, and the median of one picture's plane.
#include "BenchProgramStart.h"
#include "Display/AviFile.h"
#include "Display/FFTRecon.h"
#include "Filter/MedianFilter.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Parallel.h"
#include "Foundation/SmallFunctions.h"
#include "PictureLoader.h"
#include "Shape/ImgBatch.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYBatchLogic.h"

#include <benchmark/benchmark.h>
#include <wx/image.h>

#if WEXLO_BENCH_LIBPNG
#include <png.h>
#include <zlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void BatchBenchPrepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench_support::StartAsTheProgramDoes();
    InstallPictureLoader();
}

// A folder removed at exit.
struct SBenchFolder {
    fs::path path;
    explicit SBenchFolder(const char* name)
    {
        std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~SBenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

int BatchBenchCount()
{
    const char* n = std::getenv("WEXLO_BENCH_BATCH_COUNT");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 500;
}

// The batch of first and count - 1 copies of it beside it, named by the pattern (one %04d).
void BatchBenchAddCopies(QOR::CImgBatch& batch, const fs::path& first, const char* pattern, int count)
{
    batch.Add(wxString(first.wstring()));
    for (int i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, i);
        const fs::path p = first.parent_path() / name;
        fs::copy_file(first, p);
        batch.Add(wxString(p.wstring()));
    }
}

// The batch of pictures, made on first use.
QOR::CImgBatch& BatchBenchPictures()
{
    static SBenchFolder folder("wexlo-bench-batch");
    static QOR::CImgBatch batch;
    if (batch.GetCount() > 0)
        return batch;
    BatchBenchPrepare();
    const int w = 2048, h = 1536;
    wxImage picture(w, h);
    unsigned char* rgb = picture.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = rgb + (size_t(y) * w + x) * 3;
            p[0] = static_cast<unsigned char>(x / 8);
            p[1] = static_cast<unsigned char>(y / 6);
            p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
        }
    const wxString first(fs::path(folder.path / "p0000.png").wstring());
    picture.SaveFile(first, wxBITMAP_TYPE_PNG);
    BatchBenchAddCopies(batch, folder.path / "p0000.png", "p%04d.png", BatchBenchCount());
    return batch;
}

void BM_BatchExportPng(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchPictures();
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        const SVYBatchRun run = VYRunBatch(&batch, QOR::CDispMgr(), wxString(out.path.wstring()), true, nullptr,
                                           [](SVYBatchEntry& e) {
                                               VYExportEntry(6100, SVYExportParams(), e);
                                               return true;
                                           });
        entries += run.processed;
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_BatchExportPng)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_BatchResize(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchPictures();
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        const SVYBatchRun run =
            VYRunBatch(&batch, QOR::CDispMgr(), wxString(out.path.wstring()), false, nullptr, [](SVYBatchEntry& e) {
                QOR::CFltImg o;
                const int nw = static_cast<int>(0.5 * e.image->Width() + 0.5);
                const int nh = static_cast<int>(0.5 * e.image->Height() + 0.5);
                if (e.image->Resize(&o, nw, nh, 1)) {
                    const wxString path = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, true);
                    e.Wrote(o.Save(path.wc_str()), path);
                }
                return true;
            });
        entries += run.processed;
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_BatchResize)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The share of the resize itself in a Body > Resize entry: one loaded picture halved.
void BM_BatchResizeKernel(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchPictures();
    QOR::CFltImg image;
    QOR::CDispMgr mgr;
    batch.SetSel(0);
    batch.GetFltImg(&image, &mgr, nullptr);
    for (auto _ : state) {
        QOR::CFltImg o;
        image.Resize(&o, image.Width() / 2, image.Height() / 2, 1);
        benchmark::DoNotOptimize(o.Data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BatchResizeKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

int BatchBenchEnv(const char* name, int fallback)
{
    const char* n = std::getenv(name);
    return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

// The float images of the filter and transform runs, made on first use: one written, the rest
// copies of it.
QOR::CImgBatch& BatchBenchFloats()
{
    static SBenchFolder folder("wexlo-bench-batch-flt");
    static QOR::CImgBatch batch;
    if (batch.GetCount() > 0)
        return batch;
    BatchBenchPrepare();
    const int n = BatchBenchEnv("WEXLO_BENCH_BATCH_FLT_SIZE", 2048);
    QOR::CFltImg image(n, n, 0.0f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image.Data()[size_t(y) * size_t(n) + size_t(x)] = float((x * 37 + y * 11) % 255) + 0.25f * float(x ^ y);
    const fs::path first = folder.path / "f0000.flt";
    image.Save(first.wstring().c_str());
    BatchBenchAddCopies(batch, first, "f%04d.flt", BatchBenchEnv("WEXLO_BENCH_BATCH_FLT_COUNT", 200));
    return batch;
}

// The paths of the batch, for the runs by hand.
std::vector<wxString> BatchBenchPaths(QOR::CImgBatch& batch)
{
    std::vector<wxString> paths;
    const int sel = batch.GetSel();
    for (int i = 0; i < batch.GetCount(); ++i) {
        batch.SetSel(i);
        paths.push_back(batch.GetFullPath());
    }
    batch.SetSel(sel);
    return paths;
}

wxString BatchBenchOut(const SBenchFolder& out, const wxString& path, const char* suffix)
{
    return VYBatchOutputPath(path, wxString(out.path.wstring()), wxEmptyString, wxEmptyString, suffix, "flt");
}

// The transform of one image into its two spectrum files, as Transform > FFT writes them.
void BatchBenchFFT(QOR::CFltImg& image, const wxString& realPath, const wxString& imagPath)
{
    const int w = image.Width(), h = image.Height();
    QOR::CFltImg re(w, h), im(w, h);
    QOR::FFT2D(image.Data(), w, h, re.Data(), im.Data());
    re.FloatDataChanged();
    im.FloatDataChanged();
    re.Save(realPath.wc_str());
    im.Save(imagPath.wc_str());
}

// Filter > Median 5 x 5 over the batch into out, as the command runs it.
SVYBatchRun BatchBenchMedianRun(QOR::CImgBatch& batch, const SBenchFolder& out)
{
    return VYRunBatch(&batch, QOR::CDispMgr(), wxString(out.path.wstring()), false, nullptr, [](SVYBatchEntry& e) {
        if (VYBatchFilterImage(6121, *e.image, 5, 5)) {
            const wxString path = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
            e.Wrote(e.image->Save(path.wc_str()), path);
        }
        return true;
    });
}

void BM_BatchMedian5(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchFloats();
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        const SVYBatchRun run = BatchBenchMedianRun(batch, out);
        entries += run.processed;
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_BatchMedian5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The same files opened, filtered by the median kernel and saved without the batch run.
void BM_BatchMedian5ByHand(benchmark::State& state)
{
    const std::vector<wxString> paths = BatchBenchPaths(BatchBenchFloats());
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        for (const wxString& path : paths) {
            QOR::CFltImg image;
            if (!image.Open(path.wc_str()))
                continue;
            const int w = image.Width(), h = image.Height();
            const QOR::CRect<int> all(0, 0, w, h);
            const std::vector<float> source(image.Data(), image.Data() + size_t(w) * size_t(h));
            QOR::ImgFltMedian<float>(source.data(), w, h, all, image.Data(), w, h, all, 5, 5);
            image.FloatDataChanged();
            image.Save(BatchBenchOut(out, path, "").wc_str());
            ++entries;
        }
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_BatchMedian5ByHand)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_BatchFFT(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchFloats();
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        const SVYBatchRun run =
            VYRunBatch(&batch, QOR::CDispMgr(), wxString(out.path.wstring()), false, nullptr, [](SVYBatchEntry& e) {
                BatchBenchFFT(*e.image, e.OutPath(wxEmptyString, "_real", "flt", false),
                              e.OutPath(wxEmptyString, "_imaginary", "flt", false));
                return true;
            });
        entries += run.processed;
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_BatchFFT)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_BatchFFTByHand(benchmark::State& state)
{
    const std::vector<wxString> paths = BatchBenchPaths(BatchBenchFloats());
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        for (const wxString& path : paths) {
            QOR::CFltImg image;
            if (!image.Open(path.wc_str()))
                continue;
            BatchBenchFFT(image, BatchBenchOut(out, path, "_real"), BatchBenchOut(out, path, "_imaginary"));
            ++entries;
        }
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_BatchFFTByHand)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The grey pictures of the PNG median run, made on first use: a smooth scene with fine texture
// and a little noise, so the files compress as photographs do; one written, the rest copies.
QOR::CImgBatch& BatchBenchGreyPngs()
{
    static SBenchFolder folder("wexlo-bench-batch-png");
    static QOR::CImgBatch batch = [] {
        BatchBenchPrepare();
        const int n = 1024;
        wxImage picture(n, n, false);
        unsigned char* rgb = picture.GetData();
        uint32_t seed = 12345;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const double scene = 128 + 60 * std::sin(x / 90.0) * std::cos(y / 70.0) +
                                     30 * std::sin((x + y) / 9.0) + double(seed >> 29);
                unsigned char* p = rgb + (size_t(y) * n + x) * 3;
                p[0] = p[1] = p[2] = static_cast<unsigned char>(std::clamp(scene, 0.0, 255.0));
            }
        picture.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_GREY_RED);
        const fs::path first = folder.path / "g0000.png";
        picture.SaveFile(wxString(first.wstring()), wxBITMAP_TYPE_PNG);
        QOR::CImgBatch made;
        BatchBenchAddCopies(made, first, "g%04d.png", BatchBenchEnv("WEXLO_BENCH_BATCH_PNG_COUNT", 100));
        return made;
    }();
    return batch;
}

#if WEXLO_BENCH_LIBPNG
// The reference loop over the pictures: read as grey, median, write as grey; the seconds of each
// stage are added to stages[0 .. 2].
void BatchBenchReferenceLoop(const std::vector<wxString>& paths, const SBenchFolder& out, double* stages)
{
    using Clock = std::chrono::steady_clock;
    for (const wxString& path : paths) {
        const auto t0 = Clock::now();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.utf8_str()))
            continue;
        image.format = PNG_FORMAT_GRAY;
        const int w = int(image.width), h = int(image.height);
        std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image)), median(grey.size());
        if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
            continue;
        const auto t1 = Clock::now();
        const QOR::CRect<int> all(0, 0, w, h);
        QOR::ImgFltMedian<unsigned char>(grey.data(), w, h, all, median.data(), w, h, all, 5, 5);
        const auto t2 = Clock::now();
        const wxString target = VYBatchOutputPath(path, wxString(out.path.wstring()), wxEmptyString, wxEmptyString,
                                                  "_ref", wxEmptyString);
        FILE* file = std::fopen(target.utf8_str(), "wb");
        if (!file)
            continue;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
            png_set_compression_level(png, Z_BEST_SPEED);
            png_set_compression_strategy(png, Z_RLE);
            png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
            png_write_info(png, info);
            for (int y = 0; y < h; ++y)
                png_write_row(png, median.data() + size_t(y) * size_t(w));
            png_write_end(png, info);
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        stages[0] += std::chrono::duration<double>(t1 - t0).count();
        stages[1] += std::chrono::duration<double>(t2 - t1).count();
        stages[2] += std::chrono::duration<double>(Clock::now() - t2).count();
    }
}
#endif

// Argument: the threads. Counters: ms_per_image of the batch run, the stages of one entry as
// the run does them (read_ms: open and convert to floats; median_ms; write_ms: convert to the
// picture and write) and, with libpng, ref_ms per image of the reference loop with its stages
// and the ratio; cpu_ms and ref_cpu_ms: the processor time per image of the run and the loop.
void BM_BatchMedian5Png(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchGreyPngs();
    const std::vector<wxString> paths = BatchBenchPaths(batch);
    SBenchFolder out("wexlo-bench-out");
    QOR::SetMaxThreads(int(state.range(0)));
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    // The processor time of the whole process beside the wall time: on a machine shared with
    // other work it moves less with the load (the time spent waiting for a core is left out).
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    double runCpu = 0, referenceCpu = 0;
    double runSeconds = 0, readSeconds = 0, medianSeconds = 0, writeSeconds = 0, referenceSeconds = 0;
    double referenceStages[3] = {0, 0, 0};
    int64_t entries = 0, staged = 0;
    for (auto _ : state) {
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        const SVYBatchRun run = BatchBenchMedianRun(batch, out);
        const auto t1 = Clock::now();
        runCpu += cpuSeconds() - c0;
        runSeconds += seconds(t0, t1);
        entries += run.processed;
        state.SetIterationTime(seconds(t0, t1));
        // The stages of the first ten entries, one at a time, read into one image as the run does.
        QOR::CFltImg image;
        for (size_t k = 0; k < std::min<size_t>(10, paths.size()); ++k) {
            const auto a = Clock::now();
            if (!image.Open(paths[k].wc_str()))
                continue;
            const auto b = Clock::now();
            VYBatchFilterImage(6121, image, 5, 5);
            const auto c = Clock::now();
            image.Save(VYBatchOutputPath(paths[k], wxString(out.path.wstring()), wxEmptyString, wxEmptyString,
                                         "_stage", wxEmptyString)
                           .wc_str());
            const auto d = Clock::now();
            readSeconds += seconds(a, b);
            medianSeconds += seconds(b, c);
            writeSeconds += seconds(c, d);
            ++staged;
        }
#if WEXLO_BENCH_LIBPNG
        const double rc0 = cpuSeconds();
        const auto r0 = Clock::now();
        BatchBenchReferenceLoop(paths, out, referenceStages);
        referenceSeconds += seconds(r0, Clock::now());
        referenceCpu += cpuSeconds() - rc0;
#endif
    }
    QOR::SetMaxThreads(0);
    state.SetItemsProcessed(entries);
    const double perImage = entries > 0 ? 1e3 * runSeconds / double(entries) : 0;
    state.counters["ms_per_image"] = perImage;
    if (staged > 0) {
        state.counters["read_ms"] = 1e3 * readSeconds / double(staged);
        state.counters["median_ms"] = 1e3 * medianSeconds / double(staged);
        state.counters["write_ms"] = 1e3 * writeSeconds / double(staged);
    }
    if (referenceSeconds > 0 && entries > 0) {
        const double reference = 1e3 * referenceSeconds / double(entries);
        state.counters["ref_ms"] = reference;
        state.counters["ratio"] = perImage / reference;
        state.counters["cpu_ms"] = 1e3 * runCpu / double(entries);
        state.counters["ref_cpu_ms"] = 1e3 * referenceCpu / double(entries);
        state.counters["ref_read_ms"] = 1e3 * referenceStages[0] / double(entries);
        state.counters["ref_median_ms"] = 1e3 * referenceStages[1] / double(entries);
        state.counters["ref_write_ms"] = 1e3 * referenceStages[2] / double(entries);
    }
}
BENCHMARK(BM_BatchMedian5Png)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// The median stage alone, on the plane of one grey picture as opening leaves it: Filter >
// Median 5 x 5 on the float image (argument 0), against the byte median of the picture's bytes
// the reference loop runs (argument 1). The plane is put back before each pass, outside the
// timing. Argument 2: the threads.
void BM_BatchMedianStage(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchGreyPngs();
    QOR::CFltImg image;
    batch.SetSel(0);
    image.Open(batch.GetFullPath().wc_str());
    const int w = image.Width(), h = image.Height();
    const std::vector<float> opened(image.Data(), image.Data() + size_t(w) * size_t(h));
    std::vector<unsigned char> bytes(opened.size()), median(opened.size());
    for (size_t i = 0; i < opened.size(); ++i)
        bytes[i] = static_cast<unsigned char>(int(opened[i] + 0.5f));
    const bool onFloats = state.range(0) == 0;
    QOR::SetMaxThreads(int(state.range(1)));
    const QOR::CRect<int> all(0, 0, w, h);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(opened.begin(), opened.end(), image.Data());
        state.ResumeTiming();
        if (onFloats)
            VYBatchFilterImage(6121, image, 5, 5);
        else
            QOR::ImgFltMedian<unsigned char>(bytes.data(), w, h, all, median.data(), w, h, all, 5, 5);
    }
    QOR::SetMaxThreads(0);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(onFloats ? "float image" : "bytes");
}
BENCHMARK(BM_BatchMedianStage)->ArgsProduct({{0, 1}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The read stage alone: one grey picture opened into the float image again and again
// (argument 0), against the reference loop's libpng reading of it as grey (argument 1).
void BM_BatchPngRead(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchGreyPngs();
    batch.SetSel(0);
    const wxString path = batch.GetFullPath();
    QOR::CFltImg image;
    std::vector<unsigned char> grey;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(image.Open(path.wc_str()));
            continue;
        }
#if WEXLO_BENCH_LIBPNG
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, path.utf8_str()))
            continue;
        png.format = PNG_FORMAT_GRAY;
        grey.resize(PNG_IMAGE_SIZE(png));
        benchmark::DoNotOptimize(png_image_finish_read(&png, nullptr, grey.data(), 0, nullptr));
#endif
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "CFltImg::Open" : "libpng reference");
}
BENCHMARK(BM_BatchPngRead)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One entry's picture written in each picture format the batch writes (the median run's grey
// picture, 1024 x 1024, through CFltImg::Save). Argument: the format's index in kBatchBenchFormats.
// Counters: kb, the file's size.
const char* const kBatchBenchFormats[] = {"png", "bmp", "tif", "jpg", "pcx", "pnm", "xpm"};

void BM_BatchPictureWrite(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchGreyPngs();
    SBenchFolder out("wexlo-bench-out");
    QOR::CFltImg image;
    batch.SetSel(0);
    image.Open(batch.GetFullPath().wc_str());
    VYBatchFilterImage(6121, image, 5, 5);
    const char* format = kBatchBenchFormats[state.range(0)];
    const fs::path path = out.path / (std::string("picture.") + format);
    for (auto _ : state) {
        image.FloatDataChanged();
        benchmark::DoNotOptimize(image.Save(path.wstring().c_str()));
    }
    std::error_code ec;
    state.counters["kb"] = double(fs::file_size(path, ec)) / 1024.0;
    state.SetLabel(format);
}
BENCHMARK(BM_BatchPictureWrite)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1000 frames of 640 x 480 at 8 bits.
void BM_AviWrite(benchmark::State& state)
{
    BatchBenchPrepare();
    SBenchFolder dir("wexlo-bench-avi");
    const int w = 640, h = 480;
    std::vector<float> frame(size_t(w) * h);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = float(i % 1021);
    int64_t frames = 0;
    for (auto _ : state) {
        QOR::CGenAVI avi;
        avi.Create((dir.path / "v.avi").wstring().c_str(), w, h, 8, 0, 25);
        for (int k = 0; k < 1000; ++k)
            avi.AddImage(frame.data(), 0, 1020);
        avi.Close();
        frames += 1000;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_AviWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AviImport(benchmark::State& state)
{
    BatchBenchPrepare();
    SBenchFolder dir("wexlo-bench-avi");
    const int w = 640, h = 480;
    {
        std::vector<float> frame(size_t(w) * h);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = float(i % 1021);
        QOR::CGenAVI avi;
        avi.Create((dir.path / "v.avi").wstring().c_str(), w, h, 8, 0, 25);
        for (int k = 0; k < 1000; ++k)
            avi.AddImage(frame.data(), 0, 1020);
        avi.Close();
    }
    fs::create_directory(dir.path / "frames");
    int64_t frames = 0;
    for (auto _ : state) {
        QOR::CImgBatch batch;
        batch.ImportAVI(wxString((dir.path / "v.avi").wstring()), wxString((dir.path / "frames").wstring()));
        frames += batch.GetCount();
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_AviImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
