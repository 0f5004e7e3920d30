#include "Display/PngFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <png.h>
#include <zlib.h>

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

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

bool WritePngRows(SPngSession* session, int width, int height, int channels,
                  const std::function<const unsigned char*(int)>& row)
{
    if (setjmp(png_jmpbuf(session->png)))
        return false;
    png_init_io(session->png, session->file);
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
    auto fail = [path](const std::string& why) {
        ReportError("ReadPng", why + ": " + PathText(path));
        return EPngRead::Failed;
    };
    std::string name;
    if (!WidePathToNarrow(path, &name))
        return fail("Failed to open");
    SPngSession session;
    session.file = std::fopen(name.c_str(), "rb");
    struct stat status {};
    if (!session.file || fstat(fileno(session.file), &status) != 0 || !S_ISREG(status.st_mode))
        return EPngRead::NotHandled;
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, session.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return EPngRead::NotHandled;
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, PngSessionFail, PngSessionWarn);
    if (session.png)
        session.info = png_create_info_struct(session.png);
    if (!session.png || !session.info)
        return fail("Insufficient memory");

    SPngLayout layout;
    if (!ReadPngHeader(&session, &layout))
        return fail(std::string("Damaged PNG file (") + session.message + ")");
    if (layout.transparency)
        return EPngRead::NotHandled;
    const long long width = layout.width, height = layout.height;
    if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels)
        return fail("The picture is too large");
    // The file's own sample bits, at least what its compressed stream must expand to.
    const int fileChannels = layout.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const long long packedBytes = width * height * fileChannels * layout.bitDepth / 8;
    if (packedBytes > kDeflateMaxRatio * static_cast<long long>(status.st_size))
        return fail("File length error");

    const int channels = layout.colourType == PNG_COLOR_TYPE_GRAY ? 1 : 3;
    const size_t rowBytes = size_t(width) * size_t(channels);
    std::vector<unsigned char> samples;
    std::vector<png_bytep> rows;
    try {
        samples.resize(rowBytes * size_t(height));
        rows.resize(size_t(height));
    } catch (const std::bad_alloc&) {
        return fail("Insufficient memory");
    }
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = samples.data() + y * rowBytes;
    if (!ReadPngRows(&session, rows.data(), rowBytes))
        return fail(std::string("Damaged PNG file (") + session.message + ")");
    pixels->width = int(width);
    pixels->height = int(height);
    pixels->channels = channels;
    pixels->samples.swap(samples);
    return EPngRead::Read;
}

bool WritePng(const wchar_t* path, int width, int height, int channels,
              const std::function<const unsigned char*(int y)>& row)
{
    std::string name;
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) || !row || !WidePathToNarrow(path, &name)) {
        ReportError("WritePng", "Failed to save: " + PathText(path));
        return false;
    }
    bool written = false;
    std::string why;
    {
        SPngSession session;
        session.writing = true;
        session.file = std::fopen(name.c_str(), "wb");
        if (!session.file) {
            ReportError("WritePng", "Failed to save: " + PathText(path));
            return false;
        }
        session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, PngSessionFail, PngSessionWarn);
        if (session.png)
            session.info = png_create_info_struct(session.png);
        if (session.png && session.info) {
            written = WritePngRows(&session, width, height, channels, row);
            why = session.message;
        }
        std::FILE* file = session.file;
        session.file = nullptr;
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        std::remove(name.c_str());
        ReportError("WritePng", "Failed to save" + (why.empty() ? std::string() : " (" + why + ")") + ": " +
                                    PathText(path));
    }
    return written;
}

}  // namespace QOR
