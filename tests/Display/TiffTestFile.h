#pragma once
// Grey TIFF files written with libtiff directly, of any sample width and format: the files of
// other programs that the readers must read or refuse with their reason.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QOR::Test {

// A w x h TIFF of one zero sample per pixel, of the given bits and sample format.
inline void WriteGreyTiff(const std::string& path, int w, int h, uint16_t bits, uint16_t format)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, format);
    std::vector<unsigned char> row((size_t(w) * bits + 7) / 8, 0);
    for (int y = 0; y < h; ++y)
        ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 0);
    TIFFClose(tif);
}

}  // namespace QOR::Test
