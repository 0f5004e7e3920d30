#include "Display/PngFile.h"
#include "Display/PictureFile.h"

#include "Foundation/FileReplace.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <png.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace QOR {

namespace {

// libpng reports failures through a long jump back into the function that set it up: that
// function keeps every object with a destructor out of its frame (they live here, made before
// the jump is set) and the message is copied into a fixed buffer.
struct SPngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    bool writing = false;
    char message[160] = {};

    ~SPngSession()
    {
        if (png && writing)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        else if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

extern "C" void PngSessionFail(png_structp png, png_const_charp message)
{
    auto* session = static_cast<SPngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings (an unknown or damaged ancillary chunk that is skipped) change no pixel.
extern "C" void PngSessionWarn(png_structp, png_const_charp) {}

// The most a deflate stream can expand: a 258-byte match in two bits.
constexpr long long kDeflateMaxRatio = 1032;

// What the reader found in the header, filled in inside the jump's reach.
struct SPngLayout {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    bool transparency = false;
};

// Reads the header; false on a libpng failure (session->message says why).
bool ReadPngHeader(SPngSession* session, SPngLayout* layout)
{
    if (setjmp(png_jmpbuf(session->png)))
        return false;
    png_init_io(session->png, session->file);
    png_set_sig_bytes(session->png, 8);
    // Text and profile chunks are decompressed into memory of their own: bounded here, since a
    // small chunk can claim a large text.
    png_set_chunk_malloc_max(session->png, 8u << 20);
    // The zlib stream's own checksum over the inflated bytes is checked besides every chunk's
    // CRC (libpng's default): a stream written wrong, whose chunks were then given right CRCs,
    // is refused, as the toolkit's reader refuses it. It costs about 3% of the reading.
    png_read_info(session->png, session->info);
    png_get_IHDR(session->png, session->info, &layout->width, &layout->height, &layout->bitDepth,
                 &layout->colourType, &layout->interlace, nullptr, nullptr);
    layout->transparency = (layout->colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                           png_get_valid(session->png, session->info, PNG_INFO_tRNS) != 0;
    return true;
}

// Decodes the rows into rows[]; false on a libpng failure.
bool ReadPngRows(SPngSession* session, png_bytepp rows, size_t expectedRowBytes)
{
    if (setjmp(png_jmpbuf(session->png)))
        return false;
    // The toolkit's reading: palettes to colours and grey below 8 bits to 8 bits, 16 bits to
    // their high byte, samples one a byte.
    png_set_expand(session->png);
    png_set_strip_16(session->png);
    png_set_packing(session->png);
    png_set_interlace_handling(session->png);
    png_read_update_info(session->png, session->info);
    if (png_get_rowbytes(session->png, session->info) != expectedRowBytes)
        png_error(session->png, "unexpected row layout");
    png_read_image(session->png, rows);
    png_read_end(session->png, nullptr);
    return true;
}

inline std::uint32_t PngBe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// A chunk whose CRC matches; chunk points at its length, length bytes of data follow its type.
bool PngChunkSound(const unsigned char* chunk, std::uint32_t length)
{
    return crc32(0L, chunk + 4, uInt(length) + 4u) == PngBe32(chunk + 8 + length);
}

// The largest width and height libpng reads unless told otherwise.
constexpr std::uint32_t kPngSideLimit = 1000000;

// Paeth's predictor of a sample from its left (a), upper (b) and upper left (c) neighbours,
// without branches: the samples are photographs' noise, whose choices no branch predicts.
inline int PaethPredictor(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int takeA = -int(pa <= pb && pa <= pc), takeB = -int(pb <= pc);
    const int bOrC = c ^ ((b ^ c) & takeB);
    return bOrC ^ ((a ^ bOrC) & takeA);
}

// Undoes one row's Sub (1), Average (3) or Paeth (4) filter, Bpp bytes a pixel. Each channel's
// left neighbour is carried in a register: reading it back from the row just written would put
// a store and a load into the chain every byte waits on.
template <size_t Bpp, int Filter>
void UnfilterPngRow(const unsigned char* in, const unsigned char* up, unsigned char* row, size_t rowBytes)
{
    int left[Bpp] = {}, upLeft[Bpp] = {};
    for (size_t x = 0; x < rowBytes; x += Bpp)
        for (size_t c = 0; c < Bpp; ++c) {
            const int above = up[x + c];
            int predicted = left[c];
            if constexpr (Filter == 3)
                predicted = (left[c] + above) >> 1;
            else if constexpr (Filter == 4)
                predicted = PaethPredictor(left[c], above, upLeft[c]);
            left[c] = (in[x + c] + predicted) & 0xff;
            upLeft[c] = above;
            row[x + c] = static_cast<unsigned char>(left[c]);
        }
}

template <size_t Bpp>
void UnfilterPngRowOf(int filter, const unsigned char* in, const unsigned char* up, unsigned char* row,
                      size_t rowBytes)
{
    if (filter == 1)
        UnfilterPngRow<Bpp, 1>(in, up, row, rowBytes);
    else if (filter == 3)
        UnfilterPngRow<Bpp, 3>(in, up, row, rowBytes);
    else
        UnfilterPngRow<Bpp, 4>(in, up, row, rowBytes);
}

// Undoes the filter of one row of rowBytes samples, bpp (1 or 3) bytes a pixel: line holds the
// filter byte and the filtered samples, up the row above (zeros above the first); false at an
// unknown filter.
bool UnfilterPngRowInto(const unsigned char* line, const unsigned char* up, size_t rowBytes, size_t bpp,
                        unsigned char* out)
{
    const int filter = line[0];
    const unsigned char* in = line + 1;
    if (filter == 0) {
        std::memcpy(out, in, rowBytes);
    } else if (filter == 2) {
        for (size_t x = 0; x < rowBytes; ++x)
            out[x] = static_cast<unsigned char>(in[x] + up[x]);
    } else if (filter == 1 || filter == 3 || filter == 4) {
        if (bpp == 3)
            UnfilterPngRowOf<3>(filter, in, up, out, rowBytes);
        else
            UnfilterPngRowOf<1>(filter, in, up, out, rowBytes);
    } else {
        return false;
    }
    return true;
}

// The plain layout, read here without libpng's row by row decoding, whose unfiltering is most
// of a reading's time: 8 bits of grey or red, green and blue a pixel, not interlaced, every
// chunk's CRC and the stream's checksum right, no transparency, only chunks known to change no
// pixel besides. libpng gives these files the same samples. Anything else, sound or not, is
// left to libpng (false, *pixels unchanged), which reads or reports it as before; the file's
// position is then anywhere after the signature.
bool ReadPlainPng(std::FILE* file, long long fileSize, SPngPixels* pixels)
{
    unsigned char head[25];
    if (std::fread(head, 1, sizeof head, file) != sizeof head || PngBe32(head) != 13 ||
        std::memcmp(head + 4, "IHDR", 4) != 0 || !PngChunkSound(head, 13))
        return false;
    const std::uint32_t width = PngBe32(head + 8), height = PngBe32(head + 12);
    const int bitDepth = head[16], colourType = head[17];
    if (bitDepth != 8 || (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_RGB) || head[18] != 0 ||
        head[19] != 0 || head[20] != 0 || width == 0 || height == 0 || width > kPngSideLimit || height > kPngSideLimit)
        return false;
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const long long samples = (long long)width * height * channels;
    // Pictures libpng's path refuses, and files far larger than their pixels, go there.
    const long long rest = fileSize - 8 - (long long)sizeof head;
    const size_t rowBytes = size_t(width) * size_t(channels), lineBytes = rowBytes + 1;
    // The stream is inflated into a window of whole lines (a filter byte and a row) of about
    // 256 KB, each unfiltered into the samples as it completes.
    const size_t windowBytes = std::max<size_t>(1, (size_t(256) << 10) / lineBytes) * lineBytes;
    // The file's chunks, the samples, the window's plane, the window and a row of zeros.
    if (!PictureFitsMemory(width, height) || samples > kDeflateMaxRatio * fileSize || rest < 12 ||
        rest > 2 * samples + (1LL << 20) ||
        !PictureFitsBudget(width, height, channels, ReadBytes({rest}) + windowBytes + rowBytes))
        return false;
    std::unique_ptr<unsigned char[]> body;
    std::vector<unsigned char> out, window, zeros;
    try {
        // Every byte is written before it is read: no clearing.
        body.reset(new unsigned char[size_t(rest)]);
        window.resize(windowBytes);
        zeros.resize(rowBytes, 0);
        ReservePicture(&out, size_t(samples));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::fread(body.get(), 1, size_t(rest), file) != size_t(rest))
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // The rows inflated and unfiltered so far, and the inflated bytes not yet unfiltered (less
    // than a line) at the start of the window.
    std::uint32_t rows = 0;
    size_t filled = 0;
    bool streamEnded = false;
    // Inflates what the stream has into the window, unfiltering each whole line into out; false
    // at a damaged stream, an unknown filter or bytes beyond the last row.
    auto inflateRows = [&]() {
        while (stream.avail_in > 0) {
            unsigned char beyond = 0;
            const bool past = rows == height;
            // Never more than the rows left: what comes after them is the check below.
            const size_t room = past ? 1 : std::min(window.size(), size_t(height - rows) * lineBytes) - filled;
            stream.next_out = past ? &beyond : window.data() + filled;
            stream.avail_out = uInt(room);
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                return false;
            if (past && stream.avail_out == 0)
                return false;
            if (!past) {
                filled += room - stream.avail_out;
                size_t at = 0;
                for (; filled - at >= lineBytes; at += lineBytes, ++rows) {
                    const unsigned char* up = rows == 0 ? zeros.data() : out.data() + size_t(rows - 1) * rowBytes;
                    out.resize(out.size() + rowBytes);   // within the room reserved
                    if (!UnfilterPngRowInto(window.data() + at, up, rowBytes, size_t(channels),
                                            out.data() + size_t(rows) * rowBytes))
                        return false;
                }
                if (at > 0)
                    std::memmove(window.data(), window.data() + at, filled - at);
                filled -= at;
            }
            if (result == Z_STREAM_END) {
                streamEnded = true;
                return stream.avail_in == 0;
            }
        }
        return true;
    };
    enum class EData { Before, In, After } data = EData::Before;
    bool ended = false, plain = true, palette = false;
    for (size_t at = 0; plain && !ended && size_t(rest) - at >= 12;) {
        const unsigned char* chunk = body.get() + at;
        const std::uint32_t length = PngBe32(chunk);
        const unsigned char* type = chunk + 4;
        plain = length <= 0x7fffffffu && size_t(rest) - at - 12 >= length &&
                std::all_of(type, type + 4,
                            [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }) &&
                PngChunkSound(chunk, length);
        if (!plain)
            break;
        const bool pixelData = std::memcmp(type, "IDAT", 4) == 0;
        if (pixelData) {
            // One run of data chunks holding one stream and nothing after its end.
            plain = data != EData::After && !(streamEnded && length > 0);
            data = EData::In;
            if (plain && length > 0) {
                stream.next_in = body.get() + at + 8;
                stream.avail_in = length;
                plain = inflateRows();
            }
        } else {
            if (data == EData::In)
                data = EData::After;
            if (std::memcmp(type, "IEND", 4) == 0)
                ended = plain = length == 0;
            else if (std::memcmp(type, "PLTE", 4) == 0)  // one suggested palette, unused
                plain = colourType == PNG_COLOR_TYPE_RGB && data == EData::Before && !std::exchange(palette, true) &&
                        length > 0 && length <= 768 && length % 3 == 0;
            else  // transparency, and critical chunks this reader does not know, go to libpng
                plain = std::memcmp(type, "tRNS", 4) != 0 && (type[0] & 0x20) != 0;
        }
        at += 12 + size_t(length);
    }
    const bool whole = plain && ended && streamEnded && rows == height;
    inflateEnd(&stream);
    if (!whole)
        return false;
    pixels->width = int(width);
    pixels->height = int(height);
    pixels->channels = channels;
    pixels->samples.swap(out);
    return true;
}

// libpng's writes go into the file being replaced, which keeps the system's reason of a failure.
extern "C" void PngWriteToFile(png_structp png, png_bytep data, size_t length)
{
    if (!static_cast<CFileReplace*>(png_get_io_ptr(png))->Write(data, length))
        png_error(png, "write error");
}

extern "C" void PngFlushFile(png_structp) {}

bool WritePngRows(SPngSession* session, CFileReplace* file, int width, int height, int channels,
                  const std::function<const unsigned char*(int)>& row)
{
    if (setjmp(png_jmpbuf(session->png)))
        return false;
    png_set_write_fn(session->png, file, PngWriteToFile, PngFlushFile);
    png_set_filter(session->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(session->png, Z_BEST_SPEED);
    png_set_compression_strategy(session->png, Z_RLE);
    png_set_IHDR(session->png, session->info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(session->png, session->info);
    for (int y = 0; y < height; ++y)
        png_write_row(session->png, row(y));
    png_write_end(session->png, session->info);
    return true;
}

}  // namespace

EPngRead ReadPng(const wchar_t* path, SPngPixels* pixels)
{
    auto fail = [path](const SReason& why) {
        ReportReason("ReadPng", why, PathText(path));
        return EPngRead::Failed;
    };
    std::string name;
    if (!WidePathToNarrow(path, &name))
        return fail({QOR_UI_TEXT("Failed to open"), {}});
    SPngSession session;
    session.file = std::fopen(name.c_str(), "rb");
    struct stat status {};
    if (!session.file || fstat(fileno(session.file), &status) != 0 || !S_ISREG(status.st_mode))
        return EPngRead::NotHandled;
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, session.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return EPngRead::NotHandled;
    if (ReadPlainPng(session.file, static_cast<long long>(status.st_size), pixels))
        return EPngRead::Read;
    if (std::fseek(session.file, 8, SEEK_SET) != 0)
        return fail({QOR_UI_TEXT("Failed to open"), {}});
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, PngSessionFail, PngSessionWarn);
    if (session.png)
        session.info = png_create_info_struct(session.png);
    if (!session.png || !session.info)
        return fail({QOR_UI_TEXT("Insufficient memory"), {}});

    SPngLayout layout;
    if (!ReadPngHeader(&session, &layout))
        return fail({QOR_UI_TEXT("Damaged PNG file (%s)"), {session.message}});
    if (layout.transparency)
        return EPngRead::NotHandled;
    const long long width = layout.width, height = layout.height;
    const int channels = layout.colourType == PNG_COLOR_TYPE_GRAY ? 1 : 3;
    const size_t rowBytes = size_t(width) * size_t(channels);
    // The samples (palettes and low depths expanded), the row pointers, the window's plane and
    // libpng's own rows (the stored row, the one above it, the expanded one).
    const uint64_t buffers = AddReadBytes(ReadBytes({height, (long long)sizeof(png_bytep)}), ReadBytes({width, 3 * 8}));
    if (!PictureFitsMemory(width, height) || !PictureFitsBudget(width, height, channels, buffers)) {
        ReportError("ReadPng", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPngRead::Failed;
    }
    // The file's own sample bits, at least what its compressed stream must expand to.
    const int fileChannels = layout.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const long long packedBytes = width * height * fileChannels * layout.bitDepth / 8;
    if (packedBytes > kDeflateMaxRatio * static_cast<long long>(status.st_size))
        return fail({QOR_UI_TEXT("File length error"), {}});

    std::vector<unsigned char> samples;
    std::vector<png_bytep> rows;
    try {
        samples.resize(rowBytes * size_t(height));
        rows.resize(size_t(height));
    } catch (const std::bad_alloc&) {
        return fail({QOR_UI_TEXT("Insufficient memory"), {}});
    }
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = samples.data() + y * rowBytes;
    if (!ReadPngRows(&session, rows.data(), rowBytes))
        return fail({QOR_UI_TEXT("Damaged PNG file (%s)"), {session.message}});
    pixels->width = int(width);
    pixels->height = int(height);
    pixels->channels = channels;
    pixels->samples.swap(samples);
    return EPngRead::Read;
}

bool WritePng(const wchar_t* path, int width, int height, int channels,
              const std::function<const unsigned char*(int y)>& row)
{
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) || !row) {
        ReportError("WritePng", QOR_UI_TEXT("Failed to save: %s"), {PathText(path)});
        return false;
    }
    CFileReplace file;
    if (!file.Begin(path, "WritePng"))
        return false;
    {
        SPngSession session;
        session.writing = true;
        session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, PngSessionFail, PngSessionWarn);
        if (session.png)
            session.info = png_create_info_struct(session.png);
        if (!session.png || !session.info)
            file.Fail(ENOMEM);
        else if (!WritePngRows(&session, &file, width, height, channels, row))
            file.Fail(std::string(session.message));   // a failed write keeps the system's reason instead
    }
    return file.Commit();
}

}  // namespace QOR
