// The reduced JPEG decode of the preview's thumbnails and the fitted size it aims at. Kept
// apart from the toolkit code so that its fuzz target builds with libjpeg alone.
#include "VY/VYPreviewLogic.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <jpeglib.h>

#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

QOR::CSize2D<int> VYPreviewFittedSize(int iw, int ih, int cw, int ch)
{
    int tw = cw, th = ch;
    if (iw > 0 && ih > 0) {
        // Products in 64 bits: a 12-megapixel side times a cell side passes 2^31 in none of the
        // uses, but a hostile header could.
        const long long wide = (long long)iw * ch, tall = (long long)ih * cw;
        if (wide < tall)
            tw = int(float(wide) / float(ih) + 0.5f);
        else if (tall < wide)
            th = int(float(tall) / float(iw) + 0.5f);
    }
    return QOR::CSize2D<int>(std::max(1, tw), std::max(1, th));
}

int VYPreviewJpegScale(int iw, int ih, int cw, int ch)
{
    const QOR::CSize2D<int> fit = VYPreviewFittedSize(iw, ih, cw, ch);
    int scale = 1;
    for (int s : {2, 4, 8}) {
        // libjpeg rounds a reduced side up.
        if ((iw + s - 1) / s < fit.width || (ih + s - 1) / s < fit.height)
            break;
        scale = s;
    }
    return scale;
}

namespace {

// Decoded pixels past which the reduced decode refuses a file (the toolkit's loader is tried):
// at the largest reduction that is a picture of 256 megapixels.
constexpr long long kPreviewJpegMaxPixels = 4LL << 20;
// Scans past which a progressive file is taken as hostile: real files have about ten. A scan
// passes over every block of its components, so a large picture is allowed fewer (at least
// kPreviewJpegMinScans): blocks of its largest component times scans at most
// kPreviewJpegMaxBlockScans, well under a second of decoding.
constexpr int kPreviewJpegMaxScans = 256;
constexpr int kPreviewJpegMinScans = 32;
constexpr long long kPreviewJpegMaxBlockScans = 1LL << 26;

// The progress monitor with the scans this file is allowed.
struct SPreviewJpegProgress {
    jpeg_progress_mgr base;
    int maxScans = kPreviewJpegMaxScans;
};

struct SPreviewJpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void PreviewJpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<SPreviewJpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

void PreviewJpegQuiet(j_common_ptr, int)
{
}

void PreviewJpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    const auto* progress = reinterpret_cast<const SPreviewJpegProgress*>(info->progress);
    if (decompress->input_scan_number > progress->maxScans) {
        auto* error = reinterpret_cast<SPreviewJpegError*>(info->err);
        std::snprintf(error->message, sizeof(error->message), "Too many scans.");
        std::longjmp(error->jump, 1);
    }
}

long long RoundUp(long long value, long long step)
{
    return step > 0 ? (value + step - 1) / step * step : value;
}

struct SPreviewFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The decode itself, apart from the objects that must survive a jump out of libjpeg.
bool PreviewJpegDecode(jpeg_decompress_struct* info, SPreviewJpegError* error, std::FILE* file, int cw, int ch,
                       SVYJpegPicture* out, std::vector<JSAMPROW>* rows, bool* overBudget)
{
    if (setjmp(error->jump))
        return false;
    jpeg_stdio_src(info, file);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(error->message, sizeof(error->message), "No image.");
        return false;
    }
    const int fullWidth = int(info->image_width), fullHeight = int(info->image_height);
    if (fullWidth <= 0 || fullHeight <= 0) {
        std::snprintf(error->message, sizeof(error->message), "Empty image.");
        return false;
    }
    const int scale = VYPreviewJpegScale(fullWidth, fullHeight, cw, ch);
    info->scale_num = 1;
    info->scale_denom = unsigned(scale);
    info->out_color_space = JCS_RGB;
    info->dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(info);
    const long long pixels = (long long)info->output_width * info->output_height;
    if (pixels <= 0 || pixels > kPreviewJpegMaxPixels) {
        std::snprintf(error->message, sizeof(error->message), "Too large: %u x %u.", info->output_width,
                      info->output_height);
        return false;
    }
    // A file of several scans is decoded through a buffer of every coefficient of the picture,
    // at full size whatever the reduction: it, the reduced picture and its rows must fit the read
    // budget before jpeg_start_decompress makes the buffer. libjpeg is held to the budget besides
    // (it refuses what would need more rather than use temporary files).
    const uint64_t budget = QOR::ReadMemoryBudget();
    uint64_t needed = QOR::AddReadBytes(QOR::ReadBytes({pixels, 3}), QOR::ReadBytes({info->output_height, 8}));
    long long largestBlocks = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& component = info->comp_info[c];
        const long long across = RoundUp(component.width_in_blocks, component.h_samp_factor);
        const long long down = RoundUp(component.height_in_blocks, component.v_samp_factor);
        largestBlocks = std::max(largestBlocks, across * down);
        if (jpeg_has_multiple_scans(info))
            needed = QOR::AddReadBytes(needed, QOR::ReadBytes({across, down, (long long)sizeof(JBLOCK)}));
    }
    if (!QOR::FitsReadBudget(needed)) {
        std::snprintf(error->message, sizeof(error->message), "Too large for the memory: %u x %u.",
                      info->image_width, info->image_height);
        *overBudget = true;
        return false;
    }
    info->mem->max_memory_to_use = long(std::min<uint64_t>(budget, uint64_t(LONG_MAX)));
    reinterpret_cast<SPreviewJpegProgress*>(info->progress)->maxScans = int(std::clamp<long long>(
        kPreviewJpegMaxBlockScans / std::max(1LL, largestBlocks), kPreviewJpegMinScans, kPreviewJpegMaxScans));
    jpeg_start_decompress(info);
    if (info->output_components != 3) {
        std::snprintf(error->message, sizeof(error->message), "Unsupported colour layout.");
        return false;
    }
    out->width = int(info->output_width);
    out->height = int(info->output_height);
    out->fullWidth = fullWidth;
    out->fullHeight = fullHeight;
    out->scale = scale;
    out->rgb.assign(size_t(pixels) * 3, 0);
    rows->resize(size_t(out->height));
    for (int y = 0; y < out->height; ++y)
        (*rows)[size_t(y)] = out->rgb.data() + size_t(y) * size_t(out->width) * 3;
    while (info->output_scanline < info->output_height) {
        if (jpeg_read_scanlines(info, rows->data() + info->output_scanline,
                                info->output_height - info->output_scanline) == 0) {
            std::snprintf(error->message, sizeof(error->message), "Truncated data.");
            return false;
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

bool VYReadJpegReduced(const std::wstring& path, int cw, int ch, SVYJpegPicture* picture, bool* overBudget)
{
    if (overBudget)
        *overBudget = false;
    std::unique_ptr<std::FILE, SPreviewFileCloser> file(std::fopen(QOR::PathFromWide(path).c_str(), "rb"));
    if (!file) {
        QOR::ReportError("VYReadJpegReduced", "Failed to open: " + QOR::PathFromWide(path).string());
        return false;
    }
    jpeg_decompress_struct info {};
    SPreviewJpegError error {};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = PreviewJpegErrorExit;
    error.base.emit_message = PreviewJpegQuiet;
    SPreviewJpegProgress progress {};
    progress.base.progress_monitor = PreviewJpegProgress;
    jpeg_create_decompress(&info);
    info.progress = &progress.base;
    SVYJpegPicture out;
    std::vector<JSAMPROW> rows;
    bool refused = false;
    const bool ok = PreviewJpegDecode(&info, &error, file.get(), cw, ch, &out, &rows, &refused);
    if (overBudget)
        *overBudget = refused;
    jpeg_destroy_decompress(&info);
    if (!ok) {
        QOR::ReportError("VYReadJpegReduced",
                         std::string(error.message) + " " + QOR::PathFromWide(path).string());
        return false;
    }
    std::swap(*picture, out);
    return true;
}
