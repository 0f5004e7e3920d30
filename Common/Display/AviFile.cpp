/*
 * Writes uncompressed AVI files byte by byte, decodes AVI files through libavformat and
 * libavcodec, and re-encodes a video by joining that reader to an encoder. The writer puts down a
 * complete header with placeholder sizes, appends one chunk per frame while noting its offset, and
 * on closing adds the index and goes back to fill in the sizes. The reader pulls decoded frames
 * one at a time and feeds the decoder packets only when it asks for them. The AVI and BMP output
 * goes through CFileReplace, so the target is exchanged in a final Commit and not written in
 * place.
 */
#include "Display/AviFile.h"

#include "Foundation/ColorTable.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace QOR {

namespace {

// Frames the reader is given larger than this are refused before anything is allocated for them.
constexpr int64_t kAviMaxPixels = int64_t(1) << 25;

// RIFF and BMP store numbers low byte first, so the bytes are split by shifts and the result does
// not depend on the machine's own byte order: 0x1234 is appended as 34 12.
void AviPut16(std::vector<unsigned char>& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void AviPut32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// Takes exactly four characters and no terminator, so id must point to at least four, and shorter
// names need padding, as in "AVI ".
void AviPutId(std::vector<unsigned char>& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

// Overwrites four bytes that are already in the buffer; it does not grow it, so a placeholder has
// to be put at that position first.
void AviPatch32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// Header positions the writer patches at Close.
constexpr size_t kAviRiffSize = 4;
// RIFF head 12, LIST head with its type 12, avih id and size 8, then four 32-bit fields: 12 + 12 +
// 8 + 16 = 48. It moves if anything is put in front of that field in Create.
constexpr size_t kAviTotalFrames = 48;  // avih dwTotalFrames

std::string AviError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

// Only whole rates or whole seconds per frame come out, so other rates are rounded: 29.97 gives
// scale 1 and rate 30, 0.3 gives scale 3 and rate 1. fps must be above 0, since the lower branch
// divides by it.
void AviScaleRate(double fps, int* scale, int* rate)
{
    if (fps >= 1) {
        *scale = 1;
        *rate = static_cast<int>(fps + 0.5);
    } else {
        *scale = static_cast<int>(1 / fps + 0.5);
        *rate = 1;
    }
}

// Works in 64 bits so that wide rows do not overflow int. A 24-bit row of 3 pixels has 9 bytes and
// is stored in (9 + 3) / 4 * 4 = 12.
int64_t AviStride(int width, int bits)
{
    return (int64_t(width) * bits / 8 + 3) / 4 * 4;
}

// Completes a video that is still open, but the result is lost here; call Close directly to learn
// whether the file was replaced.
CGenAVI::~CGenAVI()
{
    Close();
}

bool CGenAVI::Create(const wchar_t* path, int width, int height, int bits, int table, double fps)
{
    // The table number is checked only at 8 bits, as the other depths have no palette. Writing the
    // rate test as !(fps > 0) refuses NaN as well as zero and negative rates.
    if (width <= 0 || height <= 0 || (bits == 8 && (table < 0 || table >= SColorTable::kTableCount)) ||
        (bits != 8 && bits != 16 && bits != 24) || !(fps > 0))
        return false;
    const int64_t stride = AviStride(width, bits);
    const int64_t frameBytes = stride * height;
    if (frameBytes > 0x7FFFFFFF) {
        ReportError("CGenAVI::Create", QOR_UI_TEXT("The frame size is too large for a video."));
        return false;
    }
    // Finishes a video this object still has open, since the members below are about to be reused.
    // Arguments refused above return before this point and leave that video open.
    Close();
    int scale = 1, rate = 1;
    AviScaleRate(fps, &scale, &rate);
    if (rate <= 0 || scale <= 0) {
        ReportError("CGenAVI::Create", QOR_UI_TEXT("The frame rate is out of range."));
        return false;
    }

    const bool palette = bits == 8;
    const uint32_t formatBytes = palette ? 40 + 1024 : 40;
    // The whole header is built in memory first, so sizes that are known only after the fact can
    // be patched in the vector and the file gets it in a single write.
    std::vector<unsigned char> h;
    AviPutId(h, "RIFF");
    AviPut32(h, 0);
    AviPutId(h, "AVI ");
    AviPutId(h, "LIST");
    const size_t hdrlSize = h.size();
    AviPut32(h, 0);
    AviPutId(h, "hdrl");
    AviPutId(h, "avih");
    AviPut32(h, 56);
    AviPut32(h, static_cast<uint32_t>(std::min(1e6 * scale / rate, 4294967295.0)));  // microseconds per frame
    // Bytes per second, for example 640 x 480 at 24 bits and 25 frames: 921600 * 25 = 23040000.
    // The value is capped because converting a double beyond the 32-bit range is undefined.
    AviPut32(h, static_cast<uint32_t>(std::min(double(frameBytes) * rate / scale, 4294967295.0)));
    AviPut32(h, 0);     // padding granularity
    AviPut32(h, 0x10);  // AVIF_HASINDEX
    AviPut32(h, 0);     // total frames, patched
    AviPut32(h, 0);     // initial frames
    AviPut32(h, 1);     // streams
    AviPut32(h, static_cast<uint32_t>(frameBytes));
    AviPut32(h, static_cast<uint32_t>(width));
    AviPut32(h, static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        AviPut32(h, 0);
    AviPutId(h, "LIST");
    // Size of the stream list, which leaves out its own id and size field: the type id 4, strh 8 +
    // 56, strf 8 + formatBytes. That is 116 without a palette and 1140 with one.
    AviPut32(h, 4 + 8 + 56 + 8 + formatBytes);
    AviPutId(h, "strl");
    AviPutId(h, "strh");
    AviPut32(h, 56);
    AviPutId(h, "vids");
    AviPut32(h, 0);  // handler
    AviPut32(h, 0);  // flags
    AviPut16(h, 0);  // priority
    AviPut16(h, 0);  // language
    AviPut32(h, 0);  // initial frames
    AviPut32(h, static_cast<uint32_t>(scale));
    AviPut32(h, static_cast<uint32_t>(rate));
    AviPut32(h, 0);  // start
    AviPut32(h, 0);  // length, patched
    AviPut32(h, static_cast<uint32_t>(frameBytes));
    AviPut32(h, 0);  // quality
    AviPut32(h, 0);  // sample size
    AviPut16(h, 0);
    AviPut16(h, 0);
    // The frame rectangle has 16-bit fields, so larger sizes are clamped here; the full width and
    // height are in avih and in the bitmap header.
    AviPut16(h, static_cast<uint32_t>(std::min(width, 0xFFFF)));
    AviPut16(h, static_cast<uint32_t>(std::min(height, 0xFFFF)));
    AviPutId(h, "strf");
    AviPut32(h, formatBytes);
    AviPut32(h, 40);
    AviPut32(h, static_cast<uint32_t>(width));
    AviPut32(h, static_cast<uint32_t>(height));  // positive: rows bottom-up
    AviPut16(h, 1);
    AviPut16(h, static_cast<uint32_t>(bits));
    AviPut32(h, 0);  // BI_RGB
    AviPut32(h, static_cast<uint32_t>(frameBytes));
    AviPut32(h, 0);
    AviPut32(h, 0);
    AviPut32(h, 0);
    AviPut32(h, 0);
    if (palette) {
        // A table whose entry is null gets a grey ramp, index i becoming (i, i, i). Palette
        // entries are stored blue, green, red and a zero byte.
        const SColor* ct = SColorTable::ppCT[table];
        for (int i = 0; i < 256; ++i) {
            const SColor c = ct ? ct[i] : SColor(static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                                 static_cast<unsigned char>(i));
            h.push_back(c.b);
            h.push_back(c.g);
            h.push_back(c.r);
            h.push_back(0);
        }
    }
    // Must run before the movi list is appended, because the size is taken from the current end of
    // the vector. Without a palette that end is 212 and the size field is at 16, giving 192.
    AviPatch32(h, hdrlSize, static_cast<uint32_t>(h.size() - hdrlSize - 4));
    AviPutId(h, "LIST");
    AviPut32(h, 0);  // movi size, patched
    // Position of the "movi" id, 220 without a palette. Index offsets count from here and the
    // list's size field lies four bytes before it, so Close and WriteFrame both depend on it.
    m_nMoviPos = h.size();
    AviPutId(h, "movi");

    if (!m_file.Begin(path, "CGenAVI::Create"))
        return false;
    // Cleared so that a failure which sets no errno is not passed on with the reason of some
    // earlier call.
    errno = 0;
    m_pFile = std::fopen(m_file.TempName().c_str(), "wb");
    if (!m_pFile) {
        m_file.Fail(errno);
        m_file.Commit();
        return false;
    }
    // The flush pushes the header out of the stdio buffer, so a write error can show up now and
    // not at a later frame.
    if (std::fwrite(h.data(), 1, h.size(), m_pFile) != h.size() || std::fflush(m_pFile) != 0) {
        m_file.Fail(errno);
        std::fclose(m_pFile);
        m_pFile = nullptr;
        m_file.Commit();
        return false;
    }
    // From here on the file is finished by Close, so later failures carry its name. The members
    // are set only now, once the header is in the temporary.
    m_file.SetFunction("CGenAVI::Close");
    m_nWidth = width;
    m_nHeight = height;
    m_nBits = bits;
    m_nFrames = 0;
    m_nSize = h.size();
    m_Index.clear();
    m_bWriteFailed = false;
    m_nWriteError = 0;
    // Zero-filled once per video. AddImage writes only the pixel bytes of each row, so the padding
    // at the row ends stays zero in every frame.
    m_Buffer.assign(size_t(frameBytes), 0);
    return true;
}

// Appends m_Buffer as one chunk, and both AddImage forms end here. The attempt is counted before
// anything is tested, so FrameCount includes refused frames, while the headers and the index use
// m_Index, which holds only written ones.
bool CGenAVI::WriteFrame()
{
    ++m_nFrames;
    const uint64_t chunk = 8 + m_Buffer.size();
    // What Close adds: the index with this frame's entry and its chunk head.
    const uint64_t closing = 8 + 16 * (uint64_t(m_Index.size()) + 1);
    // Room for the index is reserved before a frame is accepted, so Close cannot pass the limit.
    // At 640 x 480 and 24 bits a frame costs 921608 + 16 bytes on top of 224 + 8 fixed ones, so
    // 4660 frames fit below 0xFFFFFFFF and the next is refused. A refusal does not set
    // m_bWriteFailed, so the video can still be closed with the frames it has.
    if (m_nSize + chunk + closing > m_nLimit) {
        ReportError("CGenAVI::AddImage", QOR_UI_TEXT("The video would exceed 4 GiB; the frame is left out."));
        return false;
    }
    std::vector<unsigned char> head;
    AviPutId(head, "00db");
    AviPut32(head, static_cast<uint32_t>(m_Buffer.size()));
    errno = 0;
    // Head, pixels and flush count as one step: if any of them fails, the file may end in half a
    // chunk, so no further frames are taken. Flushing each time brings a write error out at the
    // frame concerned.
    if (std::fwrite(head.data(), 1, head.size(), m_pFile) != head.size() ||
        std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_pFile) != m_Buffer.size() || std::fflush(m_pFile) != 0) {
        // The video cannot be completed: Close reports it and leaves the old file.
        m_nWriteError = errno;
        m_bWriteFailed = true;
        return false;
    }
    // The offset must be taken before m_nSize grows, as it marks the start of the chunk. The first
    // frame always gets 4, the length of the "movi" id itself.
    m_Index.push_back(static_cast<uint32_t>(m_nSize - m_nMoviPos));
    m_nSize += chunk;
    return true;
}

// Turns the picture upside down and swaps red and blue, because the file keeps rows bottom-up and
// pixels as B, G, R. With 480 rows, source row 0 lands in stored row 479. rgb must hold width *
// height * 3 bytes without row padding.
bool CGenAVI::AddImage(const unsigned char* rgb)
{
    if (!m_pFile || m_bWriteFailed || m_nBits != 24)
        return false;
    const size_t stride = size_t(AviStride(m_nWidth, 24));
    for (int r = 0; r < m_nHeight; ++r) {
        const unsigned char* src = rgb + size_t(r) * size_t(m_nWidth) * 3;
        unsigned char* dst = m_Buffer.data() + size_t(m_nHeight - 1 - r) * stride;
        for (int x = 0; x < m_nWidth; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return WriteFrame();
}

// Maps floats linearly onto the whole range of the depth. Reversed limits are swapped, so low and
// high may come in either order.
bool CGenAVI::AddImage(const float* values, float low, float high)
{
    if (!m_pFile || m_bWriteFailed || (m_nBits != 8 && m_nBits != 16))
        return false;
    if (low > high)
        std::swap(low, high);
    // Equal limits would divide by zero below, so the range is widened by 1: with both at 5,
    // values up to 5 become 0 and values from 6 on become the maximum.
    if (low >= high)
        high = low + 1;
    const float top = m_nBits == 8 ? 255.0f : 65535.0f;
    const float m = top / (high - low);
    const size_t stride = size_t(AviStride(m_nWidth, m_nBits));
    for (int r = 0; r < m_nHeight; ++r) {
        const float* src = values + size_t(r) * size_t(m_nWidth);
        unsigned char* dst = m_Buffer.data() + size_t(m_nHeight - 1 - r) * stride;
        for (int x = 0; x < m_nWidth; ++x) {
            const float v = src[x];
            // Values outside the range are clamped before the conversion to int, which is
            // undefined for floats that do not fit. NaN fails every comparison, v == v included,
            // and stays 0. With 0 .. 10 at 8 bits, 2.5 gives 2.5 * 25.5 + 0.5 = 64.25, stored as
            // 64.
            int q = 0;
            if (v <= low)
                q = 0;
            else if (v >= high)
                q = static_cast<int>(top);
            else if (v == v)
                q = static_cast<int>((v - low) * m + 0.5f);
            if (m_nBits == 8) {
                dst[x] = static_cast<unsigned char>(q);
            } else {
                // Low byte first, two bytes per pixel.
                dst[2 * x] = static_cast<unsigned char>(q & 0xFF);
                dst[2 * x + 1] = static_cast<unsigned char>((q >> 8) & 0xFF);
            }
        }
    }
    return WriteFrame();
}

// Does nothing and returns true when no video is open, so calling it twice, or letting the
// destructor follow it, is harmless. A video without frames is completed too, with an empty index.
bool CGenAVI::Close()
{
    if (!m_pFile)
        return true;
    std::vector<unsigned char> idx;
    AviPutId(idx, "idx1");
    AviPut32(idx, static_cast<uint32_t>(16 * m_Index.size()));
    for (uint32_t offset : m_Index) {
        AviPutId(idx, "00db");
        AviPut32(idx, 0x10);  // AVIIF_KEYFRAME
        AviPut32(idx, offset);
        AviPut32(idx, static_cast<uint32_t>(m_Buffer.size()));
    }
    errno = 0;
    // After a failed frame nothing more is written, and ok stays false through all the patches
    // below. Otherwise the index goes right behind the last complete chunk.
    bool ok = !m_bWriteFailed && std::fseek(m_pFile, static_cast<long>(m_nSize), SEEK_SET) == 0 &&
              std::fwrite(idx.data(), 1, idx.size(), m_pFile) == idx.size();
    const uint64_t total = m_nSize + idx.size();
    const uint32_t frames = static_cast<uint32_t>(m_Index.size());
    // Writes one 32-bit value at an absolute position. The test of ok makes every later patch a
    // no-op after the first failure, so errno keeps that failure's reason.
    auto patch = [&](uint64_t at, uint32_t v) {
        std::vector<unsigned char> b;
        AviPut32(b, v);
        ok = ok && std::fseek(m_pFile, static_cast<long>(at), SEEK_SET) == 0 &&
             std::fwrite(b.data(), 1, 4, m_pFile) == 4;
    };
    // A RIFF size leaves out the 8 bytes of its own id and size field.
    patch(kAviRiffSize, static_cast<uint32_t>(total - 8));
    patch(kAviTotalFrames, frames);
    // strh dwLength: the stream header starts after RIFF(12) hdrl LIST(12) avih(8 + 56) strl LIST(12)
    // and its id and size (8); dwLength is 32 bytes into it.
    patch(12 + 12 + 64 + 12 + 8 + 32, frames);
    // Counts from the "movi" id to the end of the last chunk, without the index that follows: 4
    // for a video with no frames.
    patch(m_nMoviPos - 4, static_cast<uint32_t>(m_nSize - m_nMoviPos));
    ok = ok && std::fflush(m_pFile) == 0;
    // The reason is taken before fclose can change errno, and one kept from an earlier failed
    // frame is not overwritten.
    if (!ok && !m_nWriteError)
        m_nWriteError = errno;
    // fclose stands first in the condition so that it runs even when ok is already false; the
    // other order would leave the file open.
    ok = std::fclose(m_pFile) == 0 && ok;
    if (!ok && !m_nWriteError)
        m_nWriteError = errno;
    m_pFile = nullptr;
    m_Buffer.clear();
    m_Buffer.shrink_to_fit();
    if (!ok)
        m_file.Fail(m_nWriteError);
    // Reached on success and on failure alike. Fail has to come before it, as that is how m_file
    // learns that the temporary is incomplete.
    return m_file.Commit();
}

// Reading through libavformat and libavcodec.

struct CAviReader::SImpl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Index of the chosen video stream, -1 until Open finds one. Packets of other streams are
    // dropped by comparing with it.
    int stream = -1;
    // Set once the decoder has been told that no more input comes; from then on Next only collects
    // the frames it still holds.
    bool flushed = false;
    bool ended = false;

    // The free functions accept null pointers, so this also cleans up after an Open that stopped
    // halfway.
    ~SImpl()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Constructor and destructor are defined here because unique_ptr needs the complete SImpl to
// delete it, and the header only declares that type.
CAviReader::CAviReader() = default;
CAviReader::~CAviReader() = default;

// Everything is built in the local p and moved to m_p at the very end. A failed Open thus frees
// what it made and leaves a video opened earlier, with its frame count, as it was.
bool CAviReader::Open(const wchar_t* path)
{
    auto p = std::make_unique<SImpl>();
    const std::string file = WideToUtf8(path);
    // This setting belongs to the whole process, not to this reader: libav's own log output stays
    // off for all its users.
    av_log_set_level(AV_LOG_QUIET);
    int rc = avformat_open_input(&p->format, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Failed to open: %s (%s)"), {PathText(path), AviError(rc)});
        return false;
    }
    if (avformat_find_stream_info(p->format, nullptr) < 0) {
        ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("No stream information: %s"), {PathText(path)});
        return false;
    }
    for (unsigned i = 0; i < p->format->nb_streams; ++i)
        if (p->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            p->stream = static_cast<int>(i);
            break;
        }
    if (p->stream < 0) {
        ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("No video stream: %s"), {PathText(path)});
        return false;
    }
    AVStream* st = p->format->streams[p->stream];
    const AVCodecParameters* par = st->codecpar;
    // Multiplied in 64 bits, as two int sizes could overflow. The limit itself passes: 8192 x 4096
    // is exactly 2^25 pixels.
    if (par->width <= 0 || par->height <= 0 || int64_t(par->width) * par->height > kAviMaxPixels) {
        ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Invalid frame size: %s"), {PathText(path)});
        return false;
    }
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) {
        ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("No decoder for the video stream: %s"), {PathText(path)});
        return false;
    }
    p->codec = avcodec_alloc_context3(decoder);
    p->packet = av_packet_alloc();
    p->frame = av_frame_alloc();
    if (!p->codec || !p->packet || !p->frame || avcodec_parameters_to_context(p->codec, par) < 0) {
        ReportError("CImgBatch::ImportAVI", "Insufficient memory.");
        return false;
    }
    p->codec->thread_count = 1;
    // The data of a stream may state another size than its container, so the decoder gets the same
    // limit and refuses larger frames itself.
    p->codec->max_pixels = kAviMaxPixels;
    if ((rc = avcodec_open2(p->codec, decoder, nullptr)) < 0) {
        ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Failed to open the decoder: %s"), {AviError(rc)});
        return false;
    }
    // Zero when the container does not say. The count below is one of packets, not of decoded
    // frames, so Next may deliver a different number; take its return value for the end of the
    // video.
    int64_t frames = st->nb_frames;
    if (frames <= 0) {
        // Counted from the packets of the stream, then read again from the start.
        frames = 0;
        while (av_read_frame(p->format, p->packet) >= 0) {
            if (p->packet->stream_index == p->stream)
                ++frames;
            av_packet_unref(p->packet);
        }
        if (av_seek_frame(p->format, p->stream, 0, AVSEEK_FLAG_BACKWARD) < 0) {
            // Formats that cannot seek are opened afresh to get back to the start. This frees the
            // old context, so st and par, which point into it, must not be used from here on.
            avformat_close_input(&p->format);
            if (avformat_open_input(&p->format, file.c_str(), nullptr, nullptr) < 0 ||
                avformat_find_stream_info(p->format, nullptr) < 0) {
                ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
                return false;
            }
        }
    }
    m_nFrames = static_cast<int>(std::min<int64_t>(frames, 0x7FFFFFFF));
    m_p = std::move(p);
    return true;
}

bool CAviReader::IsEightBit() const
{
    return m_p && (m_p->codec->pix_fmt == AV_PIX_FMT_PAL8 || m_p->codec->pix_fmt == AV_PIX_FMT_GRAY8);
}

void CAviReader::FrameRate(int* num, int* den) const
{
    *num = 1;
    *den = 1;
    if (!m_p)
        return;
    const AVStream* st = m_p->format->streams[m_p->stream];
    // The average rate is preferred, then libavformat's guess, then the inverse of the time base,
    // so 1/25 s becomes 25 frames per second. If none is positive, the 1 / 1 set above remains.
    AVRational r = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        r = AVRational{st->time_base.den, st->time_base.num};
    if (r.num > 0 && r.den > 0) {
        *num = r.num;
        *den = r.den;
    }
}

// Each 5-bit part is shifted to the top of its byte and the low three bits stay zero, so full
// white 0x7FFF becomes 248, 248, 248 and not 255. 0x7C00 gives 248, 0, 0.
void CAviReader::Rgb555ToRgb(uint16_t v, unsigned char* rgb)
{
    rgb[0] = static_cast<unsigned char>((v >> 7) & 0xF8);
    rgb[1] = static_cast<unsigned char>((v >> 2) & 0xF8);
    rgb[2] = static_cast<unsigned char>((v & 0x1F) << 3);
}

// Asks the decoder for a frame first and feeds it only when it has none, because one packet may
// yield no frame or several. *out is changed only when 1 is returned.
int CAviReader::Next(SAviFrame* out)
{
    if (!m_p)
        return 0;
    SImpl& p = *m_p;
    for (;;) {
        int rc = avcodec_receive_frame(p.codec, p.frame);
        if (rc == 0) {
            AVFrame* f = p.frame;
            const int w = f->width, h = f->height;
            // Checked again for every frame, since the size can change within a stream and the
            // buffers below are allocated from it.
            if (w <= 0 || h <= 0 || int64_t(w) * h > kAviMaxPixels) {
                av_frame_unref(f);
                ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Invalid frame size."));
                return -1;
            }
            SAviFrame frame;
            frame.width = w;
            frame.height = h;
            const auto fmt = static_cast<AVPixelFormat>(f->format);
            if (!m_bColours && (fmt == AV_PIX_FMT_PAL8 || fmt == AV_PIX_FMT_GRAY8)) {
                frame.indexed = true;
                frame.data.resize(size_t(w) * size_t(h));
                // Copied row by row because the decoder's rows can be longer than w, and linesize
                // is signed. For a palette format only the indices are taken; the colours are not
                // passed on.
                for (int y = 0; y < h; ++y)
                    std::memcpy(frame.data.data() + size_t(y) * w, f->data[0] + ptrdiff_t(y) * f->linesize[0], size_t(w));
            } else if (!m_bColours && fmt == AV_PIX_FMT_RGB555LE) {
                frame.data.resize(size_t(w) * size_t(h) * 3);
                for (int y = 0; y < h; ++y) {
                    const unsigned char* row = f->data[0] + ptrdiff_t(y) * f->linesize[0];
                    for (int x = 0; x < w; ++x)
                        Rgb555ToRgb(static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8)),
                                    frame.data.data() + (size_t(y) * w + x) * 3);
                }
            } else {
                // The scaler is kept between frames and rebuilt only when size or format changes.
                // Source and target have the same size, so it converts the pixel format and does
                // not resize.
                p.sws = sws_getCachedContext(p.sws, w, h, fmt, w, h, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                             nullptr);
                if (!p.sws) {
                    av_frame_unref(f);
                    ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Unsupported pixel format."));
                    return -1;
                }
                frame.data.resize(size_t(w) * size_t(h) * 3);
                uint8_t* dst[4] = {frame.data.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {w * 3, 0, 0, 0};
                sws_scale(p.sws, f->data, f->linesize, 0, h, dst, dstStride);
            }
            av_frame_unref(f);
            *out = std::move(frame);
            return 1;
        }
        if (rc == AVERROR_EOF)
            return 0;
        if (rc != AVERROR(EAGAIN)) {
            ReportError("CImgBatch::ImportAVI", QOR_UI_TEXT("Failed to decode a frame: %s"), {AviError(rc)});
            return -1;
        }
        // A flushed decoder that still asks for input has nothing left to give; without this test
        // the loop would go on sending it the end mark.
        if (p.flushed)
            return 0;
        // The decoder wants input: the next packet of the stream, or the flush at the end.
        for (;;) {
            rc = av_read_frame(p.format, p.packet);
            // Any read error counts as the end of the file, so a truncated video still gives the
            // frames before the break. The null packet makes the decoder release the frames it has
            // been holding back.
            if (rc < 0) {
                avcodec_send_packet(p.codec, nullptr);
                p.flushed = true;
                break;
            }
            if (p.packet->stream_index != p.stream) {
                av_packet_unref(p.packet);
                continue;
            }
            rc = avcodec_send_packet(p.codec, p.packet);
            av_packet_unref(p.packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                // A broken packet is skipped; the next one may decode.
                continue;
            }
            break;
        }
    }
}

// Builds the complete file in memory and writes it in one go. The pixels start at byte 54, after a
// 14-byte file header and the 40-byte bitmap header. A 3 x 2 picture has rows of 12 bytes, so 24
// bytes of pixels and a file of 78.
bool AviSaveBmp24(const wchar_t* path, const unsigned char* rgb, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const int64_t stride = AviStride(width, 24);
    const int64_t image = stride * height;
    if (image + 54 > 0x7FFFFFFF) {
        ReportError("AviSaveBmp24", QOR_UI_TEXT("The picture is too large for a BMP file."));
        return false;
    }
    std::vector<unsigned char> b;
    b.reserve(size_t(54 + image));
    b.push_back('B');
    b.push_back('M');
    AviPut32(b, static_cast<uint32_t>(54 + image));
    AviPut32(b, 0);
    AviPut32(b, 54);
    AviPut32(b, 40);
    AviPut32(b, static_cast<uint32_t>(width));
    AviPut32(b, static_cast<uint32_t>(height));
    AviPut16(b, 1);
    AviPut16(b, 24);
    AviPut32(b, 0);
    AviPut32(b, static_cast<uint32_t>(image));
    AviPut32(b, 2835);
    AviPut32(b, 2835);
    AviPut32(b, 0);
    AviPut32(b, 0);
    for (int r = height - 1; r >= 0; --r) {
        const unsigned char* src = rgb + size_t(r) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            b.push_back(src[3 * x + 2]);
            b.push_back(src[3 * x + 1]);
            b.push_back(src[3 * x]);
        }
        // Fills the row up to the stride with zeros: three bytes for a width of 3, none for a
        // width of 4.
        for (int64_t pad = int64_t(width) * 3; pad < stride; ++pad)
            b.push_back(0);
    }
    CFileReplace file;
    if (!file.Begin(path, "AviSaveBmp24"))
        return false;
    file.Write(b.data(), b.size());
    return file.Commit();
}

// Keeps the order of the list below and leaves out what libavcodec was built without, so the
// result can be empty. The first of each pair is the name AviCompress takes.
std::vector<std::pair<std::string, std::string>> AviCompressEncoders()
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::pair<const char*, const char*> offered[] = {
        {"mjpeg", "Motion JPEG"}, {"mpeg4", "MPEG-4 Part 2"}, {"ffv1", "FFV1 lossless"}};
    for (const auto& [name, label] : offered)
        if (avcodec_find_encoder_by_name(name))
            out.emplace_back(name, label);
    return out;
}

namespace {

// Owns everything one encoding pass allocates, so AviCompressAs can return at any point without
// freeing by hand.
struct SAviOutput {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // True while format->pb is a file opened by avio_open. avformat_free_context does not close
    // it, so the destructor does, and code that closes it earlier has to clear this flag.
    bool opened = false;
    ~SAviOutput()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (opened)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Moves all packets the encoder has ready into the file. Wanting more input and having reached the
// end after the flush both mean there is nothing left for now, so both count as success.
bool AviDrain(SAviOutput& o, AVStream* st)
{
    for (;;) {
        const int rc = avcodec_receive_packet(o.codec, o.packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // The encoder stamps packets in its own time base, while the muxer may have chosen another
        // one when the header was written; unscaled stamps would play at the wrong speed.
        av_packet_rescale_ts(o.packet, o.codec->time_base, st->time_base);
        o.packet->stream_index = st->index;
        // This call takes over the packet's data and leaves the packet blank, so it is ready for
        // the next round without an unref.
        if (av_interleaved_write_frame(o.format, o.packet) < 0)
            return false;
    }
}

// A frame the grey encoding met that has colours: the copy is made again in colour.
constexpr int kAviNotGrey = -1;
// A write that failed: the replacement of the copy reports it.
constexpr int kAviWriteFailed = -2;

// The system's reason (an errno value) in a libav result; 0 for libav's own codes.
int AviErrno(int code)
{
    // On systems with positive errno values libav returns them negated, so -28 gives 28. Its own
    // codes, such as AVERROR_EOF, are far below -4096 and give 0.
    return code < 0 && code > -4096 ? -code : 0;
}

// Expects R, G, B triples, not palette indices. The first pixel with unequal parts ends the
// search; a picture without data counts as grey.
bool AviIsGrey(const SAviFrame& picture)
{
    const unsigned char* p = picture.data.data();
    for (size_t i = 0; i + 2 < picture.data.size(); i += 3)
        if (p[i] != p[i + 1] || p[i] != p[i + 2])
            return false;
    return true;
}

bool AviEncoderHas(const AVCodec* enc, AVPixelFormat format)
{
    // The list ends with AV_PIX_FMT_NONE and must not be null, which AviCompress checks before any
    // of this runs.
    for (const AVPixelFormat* f = enc->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == format)
            return true;
    return false;
}

bool AviIsLossless(const AVCodec* enc)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(enc->id);
    return d && (d->props & AV_CODEC_PROP_LOSSLESS);
}

// The pixel format frames are encoded in. A lossy encoder takes its first; a lossless one a format
// that holds the R, G, B bytes unchanged (8-bit grey when every frame is grey), so the copy decodes
// to exactly the frames of the source. AV_PIX_FMT_NONE when a lossless encoder has no such format.
AVPixelFormat AviEncodeFormat(const AVCodec* enc, bool grey)
{
    // The grey request plays no part for a lossy encoder.
    if (!AviIsLossless(enc))
        return enc->pix_fmts[0];
    if (grey && AviEncoderHas(enc, AV_PIX_FMT_GRAY8))
        return AV_PIX_FMT_GRAY8;
    // Tried in this order, and the first one the encoder takes is used.
    for (AVPixelFormat f : {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA, AV_PIX_FMT_GBRP, AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24})
        if (AviEncoderHas(enc, f))
            return f;
    return AV_PIX_FMT_NONE;
}

// The copy in one pixel format, into the temporary of the file being replaced: 1, 0 on a failure
// (reported), kAviWriteFailed on a failed write (out holds its reason), kAviNotGrey when grey
// was asked for and a frame has colours (nothing reported; the file is written again).
int AviCompressAs(const wchar_t* source, CFileReplace& out, const AVCodec* enc, bool grey)
{
    CAviReader reader;
    // Makes the reader hand out R, G, B bytes for palette and grey videos too, which AviIsGrey,
    // the grey copy and the scaler below all rely on.
    reader.SetColoursOnly(true);
    if (!reader.Open(source))
        return 0;
    SAviFrame picture;
    // One frame is decoded before the output is set up: it supplies the size, and IsEightBit may
    // know the pixel format only after it.
    int got = reader.Next(&picture);
    if (got <= 0) {
        ReportError("CGenAVI::CompressAVI", QOR_UI_TEXT("The video holds no frame: %s"), {PathText(source)});
        return 0;
    }
    // The 8-bit frames of a grey palette stay 8-bit grey; colours the source shows stay colours.
    grey = grey && reader.IsEightBit() && AviIsGrey(picture);
    const AVPixelFormat format = AviEncodeFormat(enc, grey);
    if (format == AV_PIX_FMT_NONE) {
        ReportError("CGenAVI::CompressAVI", "The encoder refused the video: " + std::string(enc->name));
        return 0;
    }
    // From here grey means that the output really is 8-bit grey. It turns false when the encoder
    // settled on another format, which sends the frames through the scaler and switches off the
    // test for colours.
    grey = format == AV_PIX_FMT_GRAY8;
    int num = 1, den = 1;
    reader.FrameRate(&num, &den);
    const int w = picture.width, h = picture.height;

    SAviOutput o;
    const std::string& file = out.TempName();
    if (avformat_alloc_output_context2(&o.format, nullptr, "avi", file.c_str()) < 0 || !o.format) {
        ReportError("CGenAVI::CompressAVI", QOR_UI_TEXT("Failed to create: %s"), {PathText(out.Target().c_str())});
        return 0;
    }
    AVStream* st = avformat_new_stream(o.format, nullptr);
    o.codec = avcodec_alloc_context3(enc);
    o.frame = av_frame_alloc();
    o.packet = av_packet_alloc();
    if (!st || !o.codec || !o.frame || !o.packet) {
        ReportError("CGenAVI::CompressAVI", "Insufficient memory.");
        return 0;
    }
    o.codec->width = w;
    o.codec->height = h;
    o.codec->pix_fmt = format;
    // The time base is the inverse of the frame rate, 1/25 for 25 frames per second, so one tick
    // is one frame and pts can simply count 0, 1, 2.
    o.codec->time_base = AVRational{den, num};
    o.codec->framerate = AVRational{num, den};
    o.codec->gop_size = 12;
    o.codec->thread_count = 1;
    const std::string encoder = enc->name;
    if (encoder == "mjpeg" || encoder == "mpeg4") {
        o.codec->flags |= AV_CODEC_FLAG_QSCALE;
        o.codec->global_quality = FF_QP2LAMBDA * 3;
    }
    // Has to be set before avcodec_open2, as the encoder decides there whether its headers go into
    // the extradata or into the stream.
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER)
        o.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(o.codec, enc, nullptr);
    if (rc < 0) {
        ReportError("CGenAVI::CompressAVI", "The encoder refused the video: " + AviError(rc));
        return 0;
    }
    if (avcodec_parameters_from_context(st->codecpar, o.codec) < 0)
        return 0;
    st->time_base = o.codec->time_base;
    rc = avio_open(&o.format->pb, file.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        out.Fail(AviErrno(rc));
        return kAviWriteFailed;
    }
    o.opened = true;
    rc = avformat_write_header(o.format, nullptr);
    if (rc < 0) {
        out.Fail(AviErrno(rc));
        return kAviWriteFailed;
    }
    // Format and size must be filled in before av_frame_get_buffer, which works out the planes and
    // row lengths from them.
    o.frame->format = o.codec->pix_fmt;
    o.frame->width = w;
    o.frame->height = h;
    if (av_frame_get_buffer(o.frame, 0) < 0)
        return 0;
    // Grey frames are copied byte by byte; the lossless colour formats only reorder bytes, which
    // the scaler does exactly at the same size.
    if (!grey) {
        o.sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, o.codec->pix_fmt,
                               AviIsLossless(enc) ? SWS_POINT : SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!o.sws)
            return 0;
    }
    bool ok = true;
    for (int64_t pts = 0; got > 0 && ok; ++pts) {
        if (picture.width != w || picture.height != h || picture.indexed)
            break;
        if (grey && !AviIsGrey(picture)) {
            // Closes the temporary so that the second pass can open it again from the start. The
            // frames encoded so far are thrown away.
            avio_closep(&o.format->pb);
            o.opened = false;
            return kAviNotGrey;
        }
        // The encoder may still refer to the buffers of the frame sent before; in that case this
        // gives the frame new ones, so that frame is not overwritten while in use.
        ok = av_frame_make_writable(o.frame) >= 0;
        if (ok && grey) {
            for (int y = 0; y < h; ++y) {
                const unsigned char* src = picture.data.data() + size_t(y) * size_t(w) * 3;
                // R, G and B are equal at this point, so taking R alone loses nothing. linesize
                // can be larger than w, hence the separate row starts.
                unsigned char* dst = o.frame->data[0] + ptrdiff_t(y) * o.frame->linesize[0];
                for (int x = 0; x < w; ++x)
                    dst[x] = src[3 * x];
            }
        } else if (ok) {
            const uint8_t* src[4] = {picture.data.data(), nullptr, nullptr, nullptr};
            const int srcStride[4] = {w * 3, 0, 0, 0};
            sws_scale(o.sws, src, srcStride, 0, h, o.frame->data, o.frame->linesize);
        }
        o.frame->pts = pts;
        ok = ok && avcodec_send_frame(o.codec, o.frame) >= 0 && AviDrain(o, st);
        got = reader.Next(&picture);
    }
    // Sending null flushes the encoder, and the last drain writes the packets it was holding back.
    // A decoding failure, got below 0, also makes the copy fail.
    ok = ok && got >= 0 && avcodec_send_frame(o.codec, nullptr) >= 0 && AviDrain(o, st);
    // The trailer is written even after a failure, because ok is tested last; the order does not
    // let it turn a failed copy into a good one.
    ok = av_write_trailer(o.format) >= 0 && ok;
    // The last buffered bytes reach the file only here.
    const int pending = o.format->pb ? o.format->pb->error : 0;
    // The error state was read just before because avio_closep sets pb to null. If both report an
    // error, the earlier one is passed on.
    const int closed = avio_closep(&o.format->pb);
    o.opened = false;
    if (!ok || pending < 0 || closed < 0) {
        out.Fail(AviErrno(pending < 0 ? pending : closed));
        return kAviWriteFailed;
    }
    return 1;
}

}  // namespace

// Tries an 8-bit grey copy first and repeats the work in colour only if a later frame turns out to
// have colours. If frame 60 is the first such frame, the 59 before it are encoded twice.
bool AviCompress(const wchar_t* source, const wchar_t* destination, const std::string& encoder)
{
    const AVCodec* enc = avcodec_find_encoder_by_name(encoder.c_str());
    // An encoder without a list of pixel formats is refused, since the choice of format reads that
    // list without testing it.
    if (!enc || !enc->pix_fmts) {
        ReportError("CGenAVI::CompressAVI", "No encoder " + encoder + ".");
        return false;
    }
    CFileReplace out;
    if (!out.Begin(destination, "CGenAVI::CompressAVI"))
        return false;
    int rc = AviCompressAs(source, out, enc, true);
    if (rc == kAviNotGrey)
        rc = AviCompressAs(source, out, enc, false);
    if (rc == 0) {
        out.Abandon();   // reported already
        return false;
    }
    // Only kAviWriteFailed arrives here with a value other than 1: the second pass runs with grey
    // false and cannot return kAviNotGrey.
    if (rc != 1)
        out.Fail();
    // The reader and the output were local to AviCompressAs, so both files are closed by the time
    // the target is replaced.
    return out.Commit();
}

}  // namespace QOR
