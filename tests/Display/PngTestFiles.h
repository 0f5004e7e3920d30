#pragma once
// PNG files of any layout written through libpng, for the tests of the PNG reader and of the
// pictures the batch writes from them.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace QOR::Test {

struct SPngLayoutCase {
    const char* name;
    int colourType;  // PNG_COLOR_TYPE_...
    int bitDepth;
    bool interlaced;
    int transparentEntries;  // palette entries (or one grey/colour value) given a tRNS entry; 0 none
};

inline int PngChannels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Writes a w x h file of the layout with random samples (palette indices within its palette,
// alpha random); true when written. filters: the rows' filters (PNG_FILTER_...), or -1 for
// libpng's choice.
inline bool WriteTestPng(const std::string& path, int w, int h, const SPngLayoutCase& layout, unsigned seed,
                         int filters = -1)
{
    const size_t rowBytes = (size_t(w) * size_t(PngChannels(layout.colourType)) * size_t(layout.bitDepth) + 7) / 8;
    std::vector<unsigned char> samples(rowBytes * size_t(h));
    std::mt19937 random(seed);
    for (unsigned char& s : samples)
        s = static_cast<unsigned char>(random());
    const int paletteSize = 1 << std::min(layout.bitDepth, 8);
    std::vector<png_color> palette(static_cast<size_t>(paletteSize));
    for (png_color& c : palette)
        c = png_color{static_cast<png_byte>(random()), static_cast<png_byte>(random()), static_cast<png_byte>(random())};
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = samples.data() + size_t(y) * rowBytes;
    std::vector<png_byte> alphas(size_t(std::max(layout.transparentEntries, 1)), 0);
    png_color_16 transparentColour{};
    transparentColour.gray = transparentColour.red = 1;

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    volatile bool ok = false;  // set after the jump point
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), layout.bitDepth, layout.colourType,
                     layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_PLTE(png, info, palette.data(), paletteSize);
        if (layout.transparentEntries > 0)
            png_set_tRNS(png, info, alphas.data(), layout.transparentEntries, &transparentColour);
        if (filters >= 0)
            png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace QOR::Test
