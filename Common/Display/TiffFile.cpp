// Tiled TIFF files read tile by tile through libtiff.
#include "Display/TiffFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace QOR {

namespace {

// Closes the file however the reading ends.
struct STiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// A tile may be larger than the picture (one tile for a small picture), but not without bound.
constexpr uint64_t kTileBytesFloor = 64ull << 20;

}  // namespace

CQuietTiff::CQuietTiff() : m_error(TIFFSetErrorHandler(nullptr)), m_warning(TIFFSetWarningHandler(nullptr)) {}

CQuietTiff::~CQuietTiff()
{
    TIFFSetErrorHandler(m_error);
    TIFFSetWarningHandler(m_warning);
}

bool IsTiffSignature(const unsigned char* head, size_t size)
{
    return size >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
}

bool ReadTiffTiles(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample,
                   std::vector<unsigned char>* rows, std::string* why)
{
    uint32_t tileWidth = 0, tileLength = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (tileWidth == 0 || tileLength == 0 || width == 0 || height == 0 || samplesPerPixel < 1) {
        *why = "The TIFF tiles have no size";
        return false;
    }
    const bool separate = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;
    const int planes = separate ? samplesPerPixel : 1;
    const uint64_t pixelBytes = uint64_t(samplesPerPixel) * uint64_t(bytesPerSample);
    const uint64_t tileRowBytes = uint64_t(tileWidth) * (separate ? uint64_t(bytesPerSample) : pixelBytes);
    const uint64_t needed = tileRowBytes * tileLength;
    const uint64_t pictureBytes = uint64_t(width) * height * pixelBytes;
    const tmsize_t tileBytes = TIFFTileSize(tif);
    if (needed > std::max(kTileBytesFloor, 2 * pictureBytes)) {
        *why = "The TIFF tiles are too large";
        return false;
    }
    if (tileBytes <= 0 || uint64_t(tileBytes) < needed) {
        *why = "The TIFF tiles are of a layout that cannot be read";
        return false;
    }
    const size_t rowBytes = size_t(width) * size_t(pixelBytes);
    try {
        std::vector<unsigned char> tile(static_cast<size_t>(tileBytes));
        for (uint32_t y0 = 0; y0 < height; y0 += tileLength) {
            const uint32_t bandRows = std::min(tileLength, height - y0);
            rows->resize((size_t(y0) + bandRows) * rowBytes);
            for (uint32_t x0 = 0; x0 < width; x0 += tileWidth) {
                const uint32_t columns = std::min(tileWidth, width - x0);
                for (int plane = 0; plane < planes; ++plane) {
                    if (TIFFReadTile(tif, tile.data(), x0, y0, 0, uint16_t(plane)) < 0) {
                        *why = "The TIFF tile at " + std::to_string(x0) + ", " + std::to_string(y0) +
                               " cannot be read";
                        return false;
                    }
                    for (uint32_t r = 0; r < bandRows; ++r) {
                        const unsigned char* src = tile.data() + size_t(r) * size_t(tileRowBytes);
                        unsigned char* dst = rows->data() + (size_t(y0) + r) * rowBytes + size_t(x0) * size_t(pixelBytes);
                        if (!separate) {
                            std::memcpy(dst, src, size_t(columns) * size_t(pixelBytes));
                            continue;
                        }
                        for (uint32_t x = 0; x < columns; ++x)
                            std::memcpy(dst + size_t(x) * size_t(pixelBytes) + size_t(plane) * size_t(bytesPerSample),
                                        src + size_t(x) * size_t(bytesPerSample), size_t(bytesPerSample));
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        *why = "Insufficient memory";
        return false;
    }
    return true;
}

EPictureRead ReadTiledTiff(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels)
{
    long long fileBytes = 0;
    std::string name;
    if (!IsRegularFile(path, &fileBytes) || !WidePathToNarrow(path, &name))
        return EPictureRead::NotHandled;
    CQuietTiff quiet;
    std::unique_ptr<TIFF, STiffCloser> tif(TIFFOpen(name.c_str(), "r"));
    if (!tif || !TIFFIsTiled(tif.get()))
        return EPictureRead::NotHandled;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samplesPerPixel = 1, sampleFormat = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if ((bits != 8 && bits != 16) || sampleFormat != SAMPLEFORMAT_UINT || orientation != ORIENTATION_TOPLEFT ||
        width == 0 || height == 0)
        return EPictureRead::NotHandled;
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && bits == 8 && samplesPerPixel == 3) {
        // libtiff's JPEG codec gives the tiles as RGB.
        if (TIFFSetField(tif.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) != 1)
            return EPictureRead::NotHandled;
        photometric = PHOTOMETRIC_RGB;
    }
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool palette = photometric == PHOTOMETRIC_PALETTE;
    const int colourSamples = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    if ((!grey && !palette && photometric != PHOTOMETRIC_RGB) || (palette && bits != 8) ||
        samplesPerPixel < colourSamples)
        return EPictureRead::NotHandled;
    uint16_t* map[3] = {nullptr, nullptr, nullptr};
    if (palette && TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) != 1)
        return EPictureRead::NotHandled;
    auto fail = [path](const std::string& why) {
        ReportError("ReadTiledTiff", why + ": " + PathText(path));
        return EPictureRead::Failed;
    };
    if (!PictureFitsMemory(width, height, maxPixels)) {
        ReportError("ReadTiledTiff", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPictureRead::Failed;
    }
    const int bytesPerSample = bits / 8;
    if (compression == COMPRESSION_NONE &&
        (long long)width * height * samplesPerPixel * bytesPerSample > fileBytes)
        return fail("The TIFF file is cut short");
    std::vector<unsigned char> rows;
    std::string why;
    if (!ReadTiffTiles(tif.get(), width, height, samplesPerPixel, bytesPerSample, &rows, &why))
        return fail(why);
    // Palette entries of 16 bits keep their high bytes; a palette of 8-bit entries stands.
    bool wideMap = false;
    for (int i = 0; palette && i < 256; ++i)
        wideMap = wideMap || map[0][i] > 255 || map[1][i] > 255 || map[2][i] > 255;
    SPictureSamples out;
    out.width = int(width);
    out.height = int(height);
    out.channels = grey ? 1 : 3;
    const bool wide = grey && bits == 16 && wideGrey;
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
    const size_t pixels = size_t(width) * size_t(height);
    try {
        if (wide)
            out.words.resize(pixels);
        else
            out.bytes.resize(pixels * size_t(out.channels));
    } catch (const std::bad_alloc&) {
        return fail("Insufficient memory");
    }
    const size_t stride = size_t(samplesPerPixel);
    for (size_t i = 0; i < pixels; ++i) {
        if (bits == 8) {
            const unsigned char* p = rows.data() + i * stride;
            if (palette) {
                for (int c = 0; c < 3; ++c)
                    out.bytes[3 * i + size_t(c)] = (unsigned char)(wideMap ? map[c][p[0]] >> 8 : map[c][p[0]]);
            } else {
                for (int c = 0; c < out.channels; ++c)
                    out.bytes[i * size_t(out.channels) + size_t(c)] = inverted ? (unsigned char)(255 - p[c]) : p[c];
            }
            continue;
        }
        uint16_t p[3] = {};
        std::memcpy(p, rows.data() + 2 * i * stride, 2 * size_t(out.channels));
        if (wide) {
            out.words[i] = p[0];   // as the file holds it, as strips are read
            continue;
        }
        if (grey)
            out.bytes[i] = (unsigned char)((inverted ? 65535 - p[0] : p[0]) >> 8);
        else
            for (int c = 0; c < 3; ++c)
                out.bytes[3 * i + size_t(c)] = (unsigned char)((p[c] + 128) / 257);
    }
    *samples = std::move(out);
    return EPictureRead::Read;
}

}  // namespace QOR
