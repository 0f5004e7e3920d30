// Display image: colour mapping of a 4096^2 float image, pictures turned into floats, picture
// files opened into a display image beside OpenCV's imread, filtered back projection, the 2D
// transform (its first call in a session too), face detection and crafted DICOM files opened.
#include "BenchProgramStart.h"
#include "BenchSupport.h"
#include "../tests/Display/CraftedFiles.h"
#include "Display/DcmCraftedFiles.h"
#include "Display/DcmImg.h"
#include "Display/FaceDetection.h"
#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Filter/FftwPlanner.h"
#include "Filter/Projection.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Parallel.h"
#include "Foundation/SmallFunctions.h"
#include "VY/DispToolkitWx.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tiffio.h>
#include <wx/image.h>
#include <zlib.h>
#include <wx/init.h>

#ifdef WEXLO_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#endif

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// ---- Picture files opened into a display image, beside OpenCV's imread ----
// Each kind of file is written once, at 4096^2 and 15000^2, and opened in turn by a display image
// (as a window opens a file, the program's toolkit installed for what our readers leave) and by
// cv::imread(IMREAD_UNCHANGED), interleaved, each on one thread. Before each open the C library
// hands its free memory back to the system (malloc_trim), so that neither reader finds the
// buffers the other one freed still mapped: each opens into fresh memory, as the first picture
// of a session does. Counters: ours_ms and cv_ms (minimum and median), ratio (ours over
// OpenCV's, of the minima and of the medians).
// BM_PicturePeakMemory opens each file in a fresh process (this program started again with a
// hidden option) and gives the memory the open added to the process (open_MB: the peak resident
// set less that of a process that opened nothing) beside OpenCV's, and need_MB, what the float
// plane and the picture hold (4 bytes a pixel, and the grey samples, 1 or 2 bytes, or the 3 bytes
// of the 8-bit colour picture).
enum EBenchPicture {
    kPgm8, kPpm8, kPgm16, kPpm16, kBmp8, kBmp24,
    kTiffStrips8Grey, kTiffStrips8Rgb, kTiffStrips16Grey, kTiffStrips16Rgb,
    kTiffTiles8Grey, kTiffTiles8Rgb, kTiffTiles16Grey, kTiffTiles16Rgb, kBenchPictureKinds
};

struct SBenchPictureKind {
    const char* name;
    const char* extension;
    int channels, bits;
    bool tiles;
};

const SBenchPictureKind kBenchPictureKinds_[kBenchPictureKinds] = {
    {"pgm8", "pgm", 1, 8, false},        {"ppm8", "ppm", 3, 8, false},
    {"pgm16", "pgm", 1, 16, false},      {"ppm16", "ppm", 3, 16, false},
    {"bmp8", "bmp", 1, 8, false},        {"bmp24", "bmp", 3, 8, false},
    {"tif8grey", "tif", 1, 8, false},    {"tif8rgb", "tif", 3, 8, false},
    {"tif16grey", "tif", 1, 16, false},  {"tif16rgb", "tif", 3, 16, false},
    {"tile8grey", "tif", 1, 8, true},    {"tile8rgb", "tif", 3, 8, true},
    {"tile16grey", "tif", 1, 16, true},  {"tile16rgb", "tif", 3, 16, true},
};

// A sample of a photograph-like picture: smooth ramps with a fine texture, every channel apart.
inline uint32_t BenchPictureSample(uint32_t x, uint32_t y, uint32_t c, int bits)
{
    const uint32_t v = x * 7 + y * 13 + c * 85 + ((x * y) >> 7) + ((x ^ y) & 15);
    return bits == 8 ? v & 255 : (v * 251 + c * 7919) & 0xFFFF;
}

void PutBenchLe(std::string* s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *s += char((v >> (8 * i)) & 255);
}

std::string BenchPicturePath(int kind, int side)
{
    const SBenchPictureKind& k = kBenchPictureKinds_[kind];
    return (std::filesystem::temp_directory_path() /
            ("wexlo_bench_picture_" + std::string(k.name) + "_" + std::to_string(side) + "." + k.extension))
        .string();
}

// Writes the file of that kind and side; false when it could not be written.
bool WriteBenchPicture(int kind, int side, const std::string& path)
{
    const SBenchPictureKind& k = kBenchPictureKinds_[kind];
    const uint32_t n = uint32_t(side);
    const int bytes = k.bits / 8;
    std::vector<unsigned char> row(size_t(n) * k.channels * bytes + 4);
    if (k.extension == std::string("tif")) {
        TIFF* tif = TIFFOpen(path.c_str(), "w8");   // BigTIFF: the 16-bit colour file passes 4 GB
        if (!tif)
            return false;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, n);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, n);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(k.bits));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(k.channels));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(k.channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        bool ok = true;
        if (k.tiles) {
            const uint32_t t = 256;
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, t);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, t);
            std::vector<unsigned char> tile(size_t(t) * t * k.channels * bytes);
            for (uint32_t y0 = 0; y0 < n && ok; y0 += t)
                for (uint32_t x0 = 0; x0 < n && ok; x0 += t) {
                    size_t i = 0;
                    for (uint32_t y = y0; y < y0 + t; ++y)
                        for (uint32_t x = x0; x < x0 + t; ++x)
                            for (int c = 0; c < k.channels; ++c, ++i) {
                                const uint32_t v = BenchPictureSample(x, y, uint32_t(c), k.bits);
                                if (bytes == 1)
                                    tile[i] = (unsigned char)v;
                                else
                                    reinterpret_cast<uint16_t*>(tile.data())[i] = uint16_t(v);
                            }
                    ok = TIFFWriteTile(tif, tile.data(), x0, y0, 0, 0) >= 0;
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
            for (uint32_t y = 0; y < n && ok; ++y) {
                size_t i = 0;
                for (uint32_t x = 0; x < n; ++x)
                    for (int c = 0; c < k.channels; ++c, ++i) {
                        const uint32_t v = BenchPictureSample(x, y, uint32_t(c), k.bits);
                        if (bytes == 1)
                            row[i] = (unsigned char)v;
                        else
                            reinterpret_cast<uint16_t*>(row.data())[i] = uint16_t(v);
                    }
                ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
            }
        }
        TIFFClose(tif);
        return ok;
    }
    std::ofstream out(path, std::ios::binary);
    const bool bmp = k.extension == std::string("bmp");
    const size_t rowBytes = bmp ? (size_t(n) * k.channels + 3) / 4 * 4 : size_t(n) * k.channels * bytes;
    if (bmp) {
        const uint32_t palette = k.channels == 1 ? 1024 : 0, offset = 54 + palette;
        std::string head = "BM";
        PutBenchLe(&head, uint32_t(offset + rowBytes * n), 4);
        PutBenchLe(&head, 0, 4);
        PutBenchLe(&head, offset, 4);
        PutBenchLe(&head, 40, 4);
        PutBenchLe(&head, n, 4);
        PutBenchLe(&head, n, 4);   // rows from the bottom
        PutBenchLe(&head, 1, 2);
        PutBenchLe(&head, uint32_t(k.channels * 8), 2);
        PutBenchLe(&head, 0, 4);
        PutBenchLe(&head, uint32_t(rowBytes * n), 4);
        for (int i = 0; i < 4; ++i)
            PutBenchLe(&head, i < 2 ? 2835 : 0, 4);
        for (uint32_t i = 0; palette && i < 256; ++i)
            PutBenchLe(&head, i | i << 8 | i << 16, 4);
        out << head;
    } else {
        out << (k.channels == 3 ? "P6\n" : "P5\n") << n << ' ' << n << '\n' << (k.bits == 8 ? 255 : 65535) << '\n';
    }
    for (uint32_t r = 0; r < n && out; ++r) {
        const uint32_t y = bmp ? n - 1 - r : r;
        std::fill(row.begin(), row.end(), 0);
        size_t i = 0;
        for (uint32_t x = 0; x < n; ++x)
            for (int c = 0; c < k.channels; ++c) {
                // BMP keeps blue, green, red; PNM red, green, blue, 16 bits big-endian.
                const uint32_t v = BenchPictureSample(x, y, uint32_t(bmp ? k.channels - 1 - c : c), k.bits);
                if (bytes == 2)
                    row[i++] = (unsigned char)(v >> 8);
                row[i++] = (unsigned char)v;
            }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(rowBytes));
    }
    return bool(out);
}

void PrepareBenchPictures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench_support::StartAsTheProgramDoes();
    TIFFSetWarningHandler(nullptr);
}

// Opens the file once: by a display image (which == 0) or by OpenCV (1); the pixel count read.
long long OpenBenchPicture(const std::string& path, int which)
{
    if (which == 0) {
        QOR::CFltImg img;
        const std::wstring wide(path.begin(), path.end());
        return img.Open(wide.c_str()) ? (long long)img.Width() * img.Height() : 0;
    }
#ifdef WEXLO_BENCH_OPENCV
    const cv::Mat mat = cv::imread(path, cv::IMREAD_UNCHANGED);
    return (long long)mat.cols * mat.rows;
#else
    return 0;
#endif
}

double BenchMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_OpenPicture(benchmark::State& state)
{
    PrepareBenchPictures();
    const int kind = int(state.range(0)), side = int(state.range(1));
    const std::string path = BenchPicturePath(kind, side);
    if (!WriteBenchPicture(kind, side, path)) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    QOR::SetMaxThreads(1);
#ifdef WEXLO_BENCH_OPENCV
    cv::setNumThreads(1);
#endif
    std::vector<double> ours, theirs;
    using Clock = std::chrono::steady_clock;
    auto timed = [&](int which) {
        malloc_trim(0);
        const auto t0 = Clock::now();
        const long long pixels = OpenBenchPicture(path, which);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        if (which == 0 && pixels != (long long)side * side)
            state.SkipWithError("the picture did not open");
        return t;
    };
    for (auto _ : state) {
        // Runs interleaved, in turns which goes first.
        const bool oursFirst = ours.size() % 2 == 0;
        double ourTime = 0, theirTime = 0;
        if (oursFirst)
            ourTime = timed(0);
#ifdef WEXLO_BENCH_OPENCV
        theirTime = timed(1);
#endif
        if (!oursFirst)
            ourTime = timed(0);
        ours.push_back(ourTime);
        theirs.push_back(theirTime);
        state.SetIterationTime(ourTime);
    }
    QOR::SetMaxThreads(0);
    std::filesystem::remove(path);
    const double oursMin = *std::min_element(ours.begin(), ours.end());
    const double theirsMin = *std::min_element(theirs.begin(), theirs.end());
    state.counters["ours_ms"] = 1e3 * oursMin;
    state.counters["ours_med_ms"] = 1e3 * BenchMedian(ours);
    state.counters["cv_ms"] = 1e3 * theirsMin;
    state.counters["cv_med_ms"] = 1e3 * BenchMedian(theirs);
    state.counters["ratio"] = theirsMin > 0 ? oursMin / theirsMin : 0;
    state.counters["ratio_med"] = BenchMedian(theirs) > 0 ? BenchMedian(ours) / BenchMedian(theirs) : 0;
    state.SetBytesProcessed(state.iterations() * int64_t(side) * side * kBenchPictureKinds_[kind].channels *
                            (kBenchPictureKinds_[kind].bits / 8));
    state.SetLabel(kBenchPictureKinds_[kind].name);
}

void OpenPictureArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "side"});
    for (int kind = 0; kind < kBenchPictureKinds; ++kind)
        b->Args({kind, 4096});
}

// Beyond the texture limit, and within the read budget's largest default for colour (seven
// bytes a pixel of samples and plane).
void OpenLargePictureArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "side"});
    for (int kind = 0; kind < kBenchPictureKinds; ++kind)
        b->Args({kind, 15000});
}

BENCHMARK(BM_OpenPicture)->Apply(OpenPictureArguments)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPicture)
    ->Apply(OpenLargePictureArguments)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

constexpr const char* kPicturePeakOption = "--wexlo-picture-peak";

// In the child: opens the file by `which` (0 ours, 1 OpenCV, -1 nothing) and reports its peak.
int RunPicturePeakChild(const char* path, int which)
{
    PrepareBenchPictures();
    QOR::SetMaxThreads(1);
#ifdef WEXLO_BENCH_OPENCV
    cv::setNumThreads(1);
#endif
    const long long pixels = which < 0 ? 0 : OpenBenchPicture(path, which);
    return bench_support::ReportChildPeak(int(pixels / 1000));
}

void BM_PicturePeakMemory(benchmark::State& state)
{
    const int kind = int(state.range(0)), side = int(state.range(1));
    const std::string path = BenchPicturePath(kind, side);
    if (!WriteBenchPicture(kind, side, path)) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    long peak[3] = {-1, -1, -1};
    for (auto _ : state) {
        for (int which = -1; which <= 1; ++which) {
            int count = 0;
            peak[which + 1] = bench_support::PeakOfChild({kPicturePeakOption, path, std::to_string(which)}, &count);
        }
    }
    std::filesystem::remove(path);
    if (peak[0] < 0 || peak[1] < 0)
        state.SkipWithError("the opening process failed");
    const double pixels = double(side) * side;
    state.counters["open_MB"] = double(peak[1] - peak[0]) / 1024;
    state.counters["cv_MB"] = peak[2] < 0 ? 0 : double(peak[2] - peak[0]) / 1024;
    const SBenchPictureKind& k = kBenchPictureKinds_[kind];
    state.counters["need_MB"] = pixels * (4 + (k.channels == 3 ? 3 : k.bits / 8)) / (1 << 20);
    state.SetLabel(kBenchPictureKinds_[kind].name);
}
BENCHMARK(BM_PicturePeakMemory)->Apply(OpenLargePictureArguments)->Iterations(1)->Unit(benchmark::kMillisecond);

// Small files whose headers promise gigabytes (a few hundred bytes; 32 KB a strip of a whole
// row), each opened as a window opens it (by a TIFF's name, so that the 16-bit grey reader tries
// first) in a fresh process; all are refused. open_MB: the memory the open added, which may be
// at most 256 MB (twice the memory their pictures would need is far more): bound_MB.
// Besides, zstd TIFF (whose runs expand 32,768-fold) and PNG of tens of kilobytes to a
// megabyte: a row of 400 million 16-bit RGB pixels and a 19200 x 19200 tile (junk), runs of zeros
// (a 270 MB row, 23000^2 16-bit grey, 16000^2 RGB), a 1-bit palette of 65536 x 8191 and zeros of
// 23170^2 grey and 18000^2 RGB.
enum ECraftedPicture {
    kCraftedRgb16Row, kCraftedGrey8Row, kCraftedTile, kCraftedSharedStrips, kCraftedNarrowStrips, kCraftedBmp,
    kCraftedPnm, kCraftedZstdRow, kCraftedZstdTile, kCraftedZstdZeroRow, kCraftedZstdGrey16, kCraftedZstdRgb8,
    kCraftedPngPalette, kCraftedPngGrey, kCraftedPngRgb, kCraftedKinds
};
const char* const kCraftedPictureNames[kCraftedKinds] = {
    "strip_row_rgb16", "strip_row_grey8", "tile_wider_rgb16", "strips_2G_grey16", "strips_604M_grey16",
    "bmp_2^31_32bit", "ppm_2^31", "zstd_row_400M_rgb16", "zstd_tile_19200", "zstd_zeros_row_270MB",
    "zstd_zeros_23000_grey16", "zstd_zeros_16000_rgb8", "png_palette1_65536x8191", "png_zeros_23170_grey8",
    "png_zeros_18000_rgb8"};

std::string CraftedZstdTiff(uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint32_t rows, std::string block,
                            uint32_t tile = 0)
{
    QOR::Test::SCraftedTiff t;
    t.width = w;
    t.height = h;
    t.bits = bits;
    t.samples = samples;
    t.photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    t.compression = COMPRESSION_ZSTD;
    t.rowsPerStrip = rows;
    t.tileWidth = tile;
    t.tileLength = tile;
    t.blocks = {std::move(block)};
    t.pieces.assign(tile ? ((w + tile - 1) / tile) * ((h + tile - 1) / tile) : (h + rows - 1) / rows, 0);
    return QOR::Test::CraftedTiffBytes(t);
}

bool WriteCraftedPicture(int kind, const std::string& path)
{
    if (kind >= kCraftedZstdRow) {
        using QOR::Test::ZstdRunFrame;
        std::string bytes;
        switch (kind) {
        case kCraftedZstdRow: bytes = CraftedZstdTiff(400000000, 1, 16, 3, 1, std::string(73300, '\0')); break;
        case kCraftedZstdTile: bytes = CraftedZstdTiff(19200, 9600, 16, 3, 1, std::string(67600, '\0'), 19200); break;
        case kCraftedZstdZeroRow: bytes = CraftedZstdTiff(45000000, 1, 16, 3, 1, ZstdRunFrame(270000000ull, 0)); break;
        case kCraftedZstdGrey16:
            bytes = CraftedZstdTiff(23000, 23000, 16, 1, 91, ZstdRunFrame(23000ull * 2 * 91, 0));
            break;
        case kCraftedZstdRgb8: bytes = CraftedZstdTiff(16000, 16000, 8, 3, 87, ZstdRunFrame(16000ull * 3 * 87, 0)); break;
        case kCraftedPngPalette: bytes = QOR::Test::CraftedPngBytes(65536, 8191, 1, 3); break;
        case kCraftedPngGrey: bytes = QOR::Test::CraftedPngBytes(23170, 23170, 8, 0); break;
        default: bytes = QOR::Test::CraftedPngBytes(18000, 18000, 8, 2); break;
        }
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return bool(out);
    }
    if (kind == kCraftedBmp || kind == kCraftedPnm) {
        std::string bytes;
        if (kind == kCraftedPnm) {
            bytes = "P6 2147483647 2147483647 255\n" + std::string(16, '\0');
        } else {
            bytes = "BM";
            PutBenchLe(&bytes, 70, 4);
            PutBenchLe(&bytes, 0, 4);
            PutBenchLe(&bytes, 54, 4);
            for (uint32_t v : {40u, 2147483646u, 2147483646u})
                PutBenchLe(&bytes, v, 4);
            PutBenchLe(&bytes, 1, 2);
            PutBenchLe(&bytes, 32, 2);
            bytes += std::string(24 + 16, '\0');
        }
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return bool(out);
    }
    // Every strip or tile holds one deflated stream: of 64 zero bytes, or for the strips of
    // 16,777,216 pixels of a whole row (32 KB), which the 16-bit grey reader read into its plane.
    const bool wholeRows = kind == kCraftedSharedStrips || kind == kCraftedNarrowStrips;
    const std::vector<unsigned char> zeros(wholeRows ? size_t(16777216) * 2 : 64, 0);
    std::vector<unsigned char> stream(compressBound(uLong(zeros.size())));
    uLongf streamBytes = uLongf(stream.size());
    if (compress2(stream.data(), &streamBytes, zeros.data(), uLong(zeros.size()), 9) != Z_OK)
        return false;
    const bool grey = kind != kCraftedRgb16Row && kind != kCraftedTile;
    const uint32_t width = kind == kCraftedTile ? 33554431 : kind <= kCraftedGrey8Row ? 536870911 : 16777216;
    const uint32_t height = kind == kCraftedTile           ? 16
                            : kind == kCraftedSharedStrips ? 127
                            : kind == kCraftedNarrowStrips ? 36
                                                           : 1;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(kind == kCraftedGrey8Row ? 8 : 16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(grey ? 1 : 3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    bool ok = true;
    if (kind == kCraftedTile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(33554432));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, height);
        ok = TIFFWriteRawTile(tif, 0, stream.data(), tmsize_t(streamBytes)) >= 0;
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
        for (uint32_t strip = 0; strip < height && ok; ++strip)
            ok = TIFFWriteRawStrip(tif, strip, stream.data(), tmsize_t(streamBytes)) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

void BM_CraftedPicturePeakMemory(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const std::string name = "wexlo_bench_crafted_" + std::string(kCraftedPictureNames[kind]) +
                             (kind >= kCraftedPngPalette ? ".png" : ".tif");
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    TIFFSetWarningHandler(nullptr);
    if (!WriteCraftedPicture(kind, path)) {
        state.SkipWithError("the file could not be written");
        return;
    }
    long peak[2] = {-1, -1};
    for (auto _ : state) {
        for (int which = -1; which <= 0; ++which) {
            int count = 0;
            peak[which + 1] = bench_support::PeakOfChild({kPicturePeakOption, path, std::to_string(which)}, &count);
        }
    }
    std::error_code ignored;
    state.counters["file_bytes"] = double(std::filesystem::file_size(path, ignored));
    std::filesystem::remove(path, ignored);
    if (peak[0] < 0 || peak[1] < 0)
        state.SkipWithError("the opening process failed");
    state.counters["open_MB"] = double(peak[1] - peak[0]) / 1024;
    state.counters["bound_MB"] = 256;
    state.SetLabel(kCraftedPictureNames[kind]);
}
BENCHMARK(BM_CraftedPicturePeakMemory)->DenseRange(0, kCraftedKinds - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// ---- Crafted DICOM files, each opened and exported in a fresh process ----
// The crafted kinds of the reader's tests at their full size: sequences nested 6,000 deep (120 KB)
// and 8,000 deep deflated (29 KB), a megabyte of deflated zeros as a 32768^2 picture and as a
// 1.5 GB private element beside a 4 x 4 image, a 156-byte JPEG frame claiming 32768^2 pixels
// (beside a 1 MiB private element) and 16384^2 pixels (beside 263 KB), and a dose grid of 60,000
// frame offsets. The child opens the file and exports its first frame as floats and as an 8-bit
// volume, as the fuzz target does. Counters: open_MB, the memory the child took beyond one that
// opened nothing; seconds, the child's time; opened, whether the file was read (1) or refused.
enum ECraftedDicom {
    kDicomNest6000, kDicomNest8000Deflated, kDicomDeflatedPicture, kDicomDeflatedPrivate, kDicomJpeg32768,
    kDicomJpeg16384, kDicomOffsets60000, kCraftedDicomKinds
};
const char* const kCraftedDicomNames[kCraftedDicomKinds] = {
    "nest6000", "nest8000_deflated", "deflated_32768^2", "deflated_1.5G_private", "jpeg_156B_32768^2",
    "jpeg_156B_16384^2", "offsets_60000"};

std::string CraftedDicom(int kind)
{
    using namespace QOR::Test;
    const std::string image = DcmSmallImage();
    switch (kind) {
    case kDicomNest6000:
        return DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(6000, true, true) + image);
    case kDicomNest8000Deflated:
        return DcmFileBytes(kDcmDeflated, DcmDeflate(DcmNestedSequences(8000, true, true) + image));
    case kDicomDeflatedPicture:
        return DcmFileBytes(kDcmDeflated, DcmDeflate(DcmGreyAttributes(32768, 32768) +
                                                         DcmExplicit(0x7FE0, 0x0010, "OB", "", 32768ll * 32768),
                                                     uint64_t(32768) * 32768));
    case kDicomDeflatedPrivate:
        return DcmFileBytes(kDcmDeflated, DcmDeflate(DcmExplicit(0x0009, 0x0010, "LO", "WEXLO TEST") +
                                                         DcmExplicit(0x0009, 0x1010, "OB", "", 1500000000),
                                                     1500000000, image));
    case kDicomJpeg32768:
        return DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(32768, 32768) + DcmPrivateZeros(1 << 20) +
                                                  DcmEncapsulated(DcmFlatJpeg(32768, 32768, 16)));
    case kDicomJpeg16384:
        return DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(16384, 16384) + DcmPrivateZeros(263 * 1024) +
                                                  DcmEncapsulated(DcmFlatJpeg(16384, 16384, 16)));
    default:
        return DcmOffsetVectorFile(60000, 60000);
    }
}

constexpr const char* kDicomPeakOption = "--wexlo-dicom-peak";

// In the child: opens and exports the file (unless path is "-") and reports its peak, with 1 when
// the file opened.
int RunDicomPeakChild(const char* path)
{
    int opened = 0;
    if (std::strcmp(path, "-") != 0) {
        QOR::CDcmImg dicom;
        if (dicom.Open(path) && dicom.Frames() > 0) {
            opened = 1;
            QOR::CFltImg image;
            bool rescaled = false;
            dicom.Export(0, &image, &rescaled);
            QOR::CImg3D<unsigned char> volume;
            dicom.Export(0, &volume);
        }
    }
    return bench_support::ReportChildPeak(opened);
}

void BM_CraftedDicomPeakMemory(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("wexlo_bench_crafted_dicom_" + std::to_string(kind) + ".dcm")).string();
    {
        const std::string bytes = CraftedDicom(kind);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    long peak[2] = {-1, -1};
    int opened = 0;
    double seconds = 0;
    for (auto _ : state) {
        int nothing = 0;
        peak[0] = bench_support::PeakOfChild({kDicomPeakOption, "-"}, &nothing);
        const auto t0 = std::chrono::steady_clock::now();
        peak[1] = bench_support::PeakOfChild({kDicomPeakOption, path}, &opened);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::error_code ignored;
    state.counters["file_bytes"] = double(std::filesystem::file_size(path, ignored));
    std::filesystem::remove(path, ignored);
    if (peak[0] < 0 || peak[1] < 0)
        state.SkipWithError("the opening process failed");
    state.counters["open_MB"] = double(peak[1] - peak[0]) / 1024;
    state.counters["seconds"] = seconds;
    state.counters["opened"] = opened;
    state.SetLabel(kCraftedDicomNames[kind]);
}
BENCHMARK(BM_CraftedDicomPeakMemory)->DenseRange(0, kCraftedDicomKinds - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv)
{
    // The toolkit's picture handlers need it initialised (no application object).
    wxInitializer toolkit;
    if (argc == 4 && std::strcmp(argv[1], kPicturePeakOption) == 0)
        return RunPicturePeakChild(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], kDicomPeakOption) == 0)
        return RunDicomPeakChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
