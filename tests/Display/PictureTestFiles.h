#pragma once
// Picture files of other programs, written byte by byte or through libtiff: TIFF of every layout
// the readers take (strips or tiles, every sample a different value) and plain BMP (palettes,
// 24 and 32 bits, run-length codes as given). Shared by the reader tests and the tests that
// compare the readers with the toolkit's.
#include "CraftedFiles.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace QOR::Test {

// A picture of every sample a different value, in tiles of the given size or in strips; rows
// are cut to the picture in the partial tiles at the right and bottom.
struct STiffLayout {
    const char* what;
    uint16_t bits, samples, photometric, planar;
    uint32_t tileWidth, tileLength;   // 0: strips
    uint16_t extra = 0;               // extra samples (alpha) after the colours
    uint32_t rowsPerStrip = 0;        // 0: libtiff's choice
    uint16_t compression = COMPRESSION_NONE;
    int width = 37, height = 21;
};

inline uint32_t TiffSample(int x, int y, int c, int bits)
{
    const uint32_t v = uint32_t(x * 1709 + y * 9973 + c * 21011);
    return bits == 8 ? (v * 7 + (v >> 5)) & 255 : v & 0xFFFF;
}

inline void WriteLayoutTiff(const std::string& path, const STiffLayout& l)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const int spp = l.samples + l.extra;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(l.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(l.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    if (l.rowsPerStrip)
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
    if (l.extra) {
        // Associated alpha: libtiff's RGBA reader takes the colours as they stand then.
        const uint16_t kind = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
    }
    std::vector<uint16_t> map(256 * 3);
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                map[size_t(c * 256 + i)] = uint16_t((i * 257 + c * 7919) & 0xFFFF);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const int bytes = l.bits / 8;
    auto put = [&](unsigned char* dst, int x, int y, int c) {
        const uint32_t v = x < l.width && y < l.height ? TiffSample(x, y, c, l.bits) : 0;
        if (bytes == 1)
            *dst = (unsigned char)v;
        else {
            const uint16_t w = uint16_t(v);
            std::memcpy(dst, &w, 2);
        }
    };
    const bool separate = l.planar == PLANARCONFIG_SEPARATE;
    if (l.tileWidth == 0) {
        // Written sample by sample through a pointer: the large layouts hold millions of samples.
        const int rowSamples = separate ? 1 : spp;
        std::vector<unsigned char> row(size_t(l.width) * rowSamples * bytes);
        for (int plane = 0; plane < (separate ? spp : 1); ++plane)
            for (int y = 0; y < l.height; ++y) {
                unsigned char* p = row.data();
                for (int x = 0; x < l.width; ++x)
                    for (int c = 0; c < rowSamples; ++c, p += bytes) {
                        const uint32_t v = TiffSample(x, y, separate ? plane : c, l.bits);
                        if (bytes == 1)
                            *p = (unsigned char)v;
                        else {
                            const uint16_t w = uint16_t(v);
                            std::memcpy(p, &w, 2);
                        }
                    }
                ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)), 0);
            }
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tileWidth);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tileLength);
        const int tileSamples = separate ? 1 : spp;
        std::vector<unsigned char> tile(size_t(l.tileWidth) * l.tileLength * tileSamples * bytes);
        for (int plane = 0; plane < (separate ? spp : 1); ++plane)
            for (uint32_t y0 = 0; y0 < uint32_t(l.height); y0 += l.tileLength)
                for (uint32_t x0 = 0; x0 < uint32_t(l.width); x0 += l.tileWidth) {
                    for (uint32_t y = 0; y < l.tileLength; ++y)
                        for (uint32_t x = 0; x < l.tileWidth; ++x)
                            for (int c = 0; c < tileSamples; ++c)
                                put(tile.data() + ((size_t(y) * l.tileWidth + x) * tileSamples + c) * bytes,
                                    int(x0 + x), int(y0 + y), separate ? plane : c);
                    ASSERT_GE(TIFFWriteTile(tif, tile.data(), x0, y0, 0, uint16_t(plane)), 0);
                }
    }
    TIFFClose(tif);
}

// What libtiff's RGBA reader gives for a w x h file (rows from the top, red, green, blue): the
// reading of strips the toolkit did, the reference for our readers.
inline std::vector<unsigned char> LibtiffRgba(const std::string& path, int w, int h)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    std::vector<uint32_t> raster(size_t(w) * size_t(h));
    EXPECT_EQ(TIFFReadRGBAImageOriented(tif, uint32_t(w), uint32_t(h), raster.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(tif);
    std::vector<unsigned char> rgb(raster.size() * 3);
    unsigned char* out = rgb.data();
    for (const uint32_t* p = raster.data(), *end = p + raster.size(); p != end; ++p, out += 3) {
        out[0] = (unsigned char)TIFFGetR(*p);
        out[1] = (unsigned char)TIFFGetG(*p);
        out[2] = (unsigned char)TIFFGetB(*p);
    }
    return rgb;
}

// A plain BMP as its fields say, whatever they say.
struct SPlainBmp {
    int headerSize = 40;                 // 12: OS/2, else a Windows header of that size
    int bits = 8;
    uint32_t compression = 0;            // 0 none, 1 RLE8, 2 RLE4
    int width = 0, height = 0;
    bool topDown = false;                // a negative height in the header
    std::vector<uint32_t> palette;       // 0xRRGGBB, written as the header's kind writes them
    uint32_t colours = 0;                // the header's colour count
    std::string pixels;                  // the stored pixels: rows (BmpRows) or run codes
    long long offset = -1;               // of the pixels; -1: right after the palette
};

inline std::string PlainBmpBytes(const SPlainBmp& b)
{
    std::string info;
    PutLittleBytes(&info, uint32_t(b.headerSize), 4);
    if (b.headerSize == 12) {
        PutLittleBytes(&info, uint32_t(b.width), 2);
        PutLittleBytes(&info, uint32_t(b.height), 2);
        PutLittleBytes(&info, 1, 2);
        PutLittleBytes(&info, uint32_t(b.bits), 2);
    } else {
        PutLittleBytes(&info, uint32_t(b.width), 4);
        PutLittleBytes(&info, uint32_t(b.topDown ? -b.height : b.height), 4);
        PutLittleBytes(&info, 1, 2);
        PutLittleBytes(&info, uint32_t(b.bits), 2);
        PutLittleBytes(&info, b.compression, 4);
        PutLittleBytes(&info, uint32_t(b.pixels.size()), 4);
        PutLittleBytes(&info, 2835, 4);
        PutLittleBytes(&info, 2835, 4);
        PutLittleBytes(&info, b.colours, 4);
        PutLittleBytes(&info, 0, 4);
        info.resize(size_t(b.headerSize), '\0');
    }
    for (uint32_t c : b.palette) {
        info += char(c & 255);
        info += char((c >> 8) & 255);
        info += char((c >> 16) & 255);
        if (b.headerSize != 12)
            info += char(0x5A);   // the reserved byte, never read
    }
    const long long after = 14 + (long long)info.size();
    const uint32_t offset = uint32_t(b.offset < 0 ? after : b.offset);
    if (b.offset > after)
        info.resize(size_t(b.offset - 14), '\x77');   // a gap the reader passes over
    std::string file = "BM";
    PutLittleBytes(&file, uint32_t(14 + info.size() + b.pixels.size()), 4);
    PutLittleBytes(&file, 0, 4);
    PutLittleBytes(&file, offset, 4);
    return file + info + b.pixels;
}

// The stored rows of a w x h picture of values given top row first: palette indices for 1, 4
// and 8 bits, 0xRRGGBB for 24 and 0xAARRGGBB for 32; rows bottom first unless topDown, each
// padded to four bytes.
inline std::string BmpRows(int bits, int w, int h, const std::vector<uint32_t>& values, bool topDown)
{
    const size_t rowBytes = (size_t(w) * size_t(bits) + 31) / 32 * 4;
    std::string data;
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        std::string row(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const uint32_t v = values[size_t(y) * size_t(w) + size_t(x)];
            if (bits < 8)
                row[size_t(x * bits / 8)] = char(row[size_t(x * bits / 8)] | char(v << (8 - bits - x * bits % 8)));
            else
                for (int k = 0; k < bits / 8; ++k)
                    row[size_t(x * bits / 8 + k)] = char((v >> (8 * k)) & 255);
        }
        data += row;
    }
    return data;
}

// Palettes for BMP tests, 0xRRGGBB: n colours all different, or n greys from black to white.
inline std::vector<uint32_t> BmpColourPalette(int n)
{
    std::vector<uint32_t> palette;
    for (int i = 0; i < n; ++i)
        palette.push_back(uint32_t(i * 0x0B0305 + 0x102030) & 0xFFFFFF);
    return palette;
}

inline std::vector<uint32_t> BmpGreyPalette(int n)
{
    std::vector<uint32_t> palette;
    for (int i = 0; i < n; ++i)
        palette.push_back(uint32_t(i * 255 / (n - 1)) * 0x010101u);
    return palette;
}

// A w x h table of values, top row first: indices below range, or (range 0) colours 0xRRGGBB
// with an alpha byte on top that is 0 throughout for alpha 0.
inline std::vector<uint32_t> BmpValues(int w, int h, uint32_t range, uint32_t alpha = 0)
{
    std::vector<uint32_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t k = uint32_t(x * 7 + y * 13);
            v.push_back(range ? k % range : ((k * 0x9E3779B1u) & 0xFFFFFF) | ((k * alpha) & 255) << 24);
        }
    return v;
}

// An uncompressed plain BMP of those values.
inline SPlainBmp PlainBmpOf(int header, int bits, int w, int h, std::vector<uint32_t> palette,
                            const std::vector<uint32_t>& values, bool topDown = false)
{
    SPlainBmp b;
    b.headerSize = header;
    b.bits = bits;
    b.width = w;
    b.height = h;
    b.topDown = topDown;
    b.palette = std::move(palette);
    b.pixels = BmpRows(bits, w, h, values, topDown);
    return b;
}

}  // namespace QOR::Test
