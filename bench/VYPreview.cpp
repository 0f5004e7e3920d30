// The multi-image preview's idle work without a window: one page of 12 thumbnails of
// 12-megapixel JPEGs (4000 x 3000) in 300 x 225 cells, through the reduced decode the preview
// uses and, beside it, through the toolkit's full decode and the same high-quality scaling.
// The preview reads only the visible page, so the time of a page does not grow with the batch
// (a 1000-entry batch fills its first page as fast as a 12-entry one). Items are thumbnails.
#include "../tests/Display/CraftedFiles.h"
#include "BenchSupport.h"
#include "VY/VYPreviewLogic.h"

#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPreviewBenchPage = 12;

struct SPreviewBenchFolder {
    fs::path path;
    std::vector<wxString> files;
    SPreviewBenchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "wexlo-preview-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~SPreviewBenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Twelve photo-like JPEGs (smooth shading with fine grain, quality 90), made on first use.
const SPreviewBenchFolder& PreviewBenchPage()
{
    static SPreviewBenchFolder folder;
    if (!folder.files.empty() || folder.path.empty())
        return folder;
    wxInitAllImageHandlers();
    const int w = 4000, h = 3000;
    for (int k = 0; k < kPreviewBenchPage; ++k) {
        wxImage image(w, h, false);
        unsigned char* p = image.GetData();
        unsigned state = 12345u + unsigned(k);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, p += 3) {
                state = state * 1664525u + 1013904223u;
                const int grain = (int(state >> 28) - 8) * 3 / 4;  // sensor-like grain: about 2.3 MB a file
                p[0] = static_cast<unsigned char>(std::clamp(x * 255 / w + grain, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(y * 255 / h + grain, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp((x + y + k * 300) % 256 + grain, 0, 255));
            }
        image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        const wxString file((folder.path / ("photo" + std::to_string(k) + ".jpg")).wstring());
        if (!image.SaveFile(file, wxBITMAP_TYPE_JPEG))
            return folder;
        folder.files.push_back(file);
    }
    return folder;
}

void BM_PreviewPageReducedDecode(benchmark::State& state)
{
    const SPreviewBenchFolder& page = PreviewBenchPage();
    if (page.files.size() != size_t(kPreviewBenchPage)) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    for (auto _ : state) {
        for (const wxString& file : page.files) {
            wxImage thumb;
            if (!VYPreviewPictureThumb(file, 300, 225, &thumb))
                state.SkipWithError("a thumbnail failed");
            benchmark::DoNotOptimize(thumb.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPreviewBenchPage);
    std::error_code ec;
    state.counters["file_MB"] = double(fs::file_size(fs::path(page.files[0].ToStdWstring()), ec)) / 1e6;
}
BENCHMARK(BM_PreviewPageReducedDecode)->Unit(benchmark::kMillisecond);

// The plain way: the whole 12-megapixel picture decoded, then scaled.
void BM_PreviewPageFullDecode(benchmark::State& state)
{
    const SPreviewBenchFolder& page = PreviewBenchPage();
    if (page.files.size() != size_t(kPreviewBenchPage)) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    for (auto _ : state) {
        for (const wxString& file : page.files) {
            wxImage image;
            if (!image.LoadFile(file, wxBITMAP_TYPE_JPEG))
                state.SkipWithError("a picture failed");
            const wxImage thumb = VYPreviewScale(image, 300, 225);
            benchmark::DoNotOptimize(thumb.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPreviewBenchPage);
}
BENCHMARK(BM_PreviewPageFullDecode)->Unit(benchmark::kMillisecond);

constexpr const char* kJpegPeakOption = "--wexlo-jpeg-peak";

// Headers of a few hundred bytes whose scans end early, each decoded for a default cell in a
// fresh process: progressive 16384^2 RGB (its coefficients alone 1.5 GB), the same of 256 scans,
// 1024^2 grey of 300 scans, and a baseline 16384^2 RGB that reads (one scan needs no coefficient
// buffer). open_MB: the memory the decode added; read: whether it gave a picture.
enum ECraftedJpeg { kJpegProgressive, kJpegScans, kJpegManyScans, kJpegBaseline, kJpegKinds };
const char* const kCraftedJpegNames[kJpegKinds] = {"progressive_16384_rgb", "progressive_16384_rgb_256scans",
                                                   "progressive_1024_grey_300scans", "baseline_16384_rgb"};

std::string CraftedJpeg(int kind)
{
    using QOR::Test::CraftedJpegBytes;
    switch (kind) {
    case kJpegProgressive: return CraftedJpegBytes(16384, 16384, 3, true);
    case kJpegScans: return CraftedJpegBytes(16384, 16384, 3, true, 255);
    case kJpegManyScans: return CraftedJpegBytes(1024, 1024, 1, true, 299);
    default: return CraftedJpegBytes(16384, 16384, 3, false);
    }
}

// In the child: decodes the file (or nothing, with an empty path) and reports its peak.
int RunJpegPeakChild(const char* path)
{
    SVYJpegPicture picture;
    const bool read = *path && VYReadJpegReduced(std::wstring(path, path + std::strlen(path)), 300, 225, &picture);
    return bench_support::ReportChildPeak(read ? 1 : 0);
}

void BM_CraftedPreviewJpegPeakMemory(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const fs::path path = fs::temp_directory_path() / ("wexlo_bench_crafted_" + std::string(kCraftedJpegNames[kind]) + ".jpg");
    const std::string bytes = CraftedJpeg(kind);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    long peak[2] = {-1, -1};
    int read = 0;
    for (auto _ : state) {
        int none = 0;
        peak[0] = bench_support::PeakOfChild({kJpegPeakOption, ""}, &none);
        peak[1] = bench_support::PeakOfChild({kJpegPeakOption, path.string()}, &read);
    }
    std::error_code ignored;
    fs::remove(path, ignored);
    if (peak[0] < 0 || peak[1] < 0)
        state.SkipWithError("the decoding process failed");
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["open_MB"] = double(peak[1] - peak[0]) / 1024;
    state.counters["read"] = read;
    state.SetLabel(kCraftedJpegNames[kind]);
}
BENCHMARK(BM_CraftedPreviewJpegPeakMemory)->DenseRange(0, kJpegKinds - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kJpegPeakOption) == 0)
        return RunJpegPeakChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
