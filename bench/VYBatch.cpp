// The Batch menu's runs without a window: Export > PNG and Body > Resize over a folder of
// pictures (entries per second, bound by decoding and encoding: nothing is redrawn), and AVI
// video written and imported back (frames per second). WEXLO_BENCH_BATCH_COUNT sets the number
// of pictures (500 by default, 2048 x 1536 each); they are made once in a temporary folder.
// Filter > Median 5 x 5 and Transform > FFT run over a folder of float images
// (WEXLO_BENCH_BATCH_FLT_COUNT, 200 by default, of WEXLO_BENCH_BATCH_FLT_SIZE squared, 2048 by
// default) through the batch run, and beside it as the same load, kernel and save by hand: the
// two entries-per-second figures give the share of the batch machinery.
#include "Display/AviFile.h"
#include "Display/FFTRecon.h"
#include "Filter/MedianFilter.h"
#include "Foundation/ColorTable.h"
#include "PictureLoader.h"
#include "Shape/ImgBatch.h"
#include "VY/DispToolkitWx.h"
#include "VY/VYBatchLogic.h"

#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <cstdlib>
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
    QOR::SColorTable::Initialize();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    wxInitAllImageHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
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
    batch.Add(first);
    for (int i = 1; i < BatchBenchCount(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.png", i);
        const fs::path p = folder.path / name;
        fs::copy_file(folder.path / "p0000.png", p);
        batch.Add(wxString(p.wstring()));
    }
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
    batch.Add(wxString(first.wstring()));
    for (int i = 1; i < BatchBenchEnv("WEXLO_BENCH_BATCH_FLT_COUNT", 200); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.flt", i);
        const fs::path p = folder.path / name;
        fs::copy_file(first, p);
        batch.Add(wxString(p.wstring()));
    }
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

void BM_BatchMedian5(benchmark::State& state)
{
    QOR::CImgBatch& batch = BatchBenchFloats();
    SBenchFolder out("wexlo-bench-out");
    int64_t entries = 0;
    for (auto _ : state) {
        const SVYBatchRun run =
            VYRunBatch(&batch, QOR::CDispMgr(), wxString(out.path.wstring()), false, nullptr, [](SVYBatchEntry& e) {
                if (VYBatchFilterImage(6121, *e.image, 5, 5)) {
                    const wxString path = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
                    e.Wrote(e.image->Save(path.wc_str()), path);
                }
                return true;
            });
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
