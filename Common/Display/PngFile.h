#pragma once
// PNG files read and written through libpng itself, without the toolkit's picture in between:
// a grey file is read as one sample a pixel and a grey picture written as one. Sound grey and
// colour files of 8 bits, not interlaced and without transparency, are decoded here with zlib
// (libpng's row by row unfiltering is most of its reading time); the rest go through libpng,
// which also tells what is wrong with a damaged file. Both check every chunk's CRC and the
// compressed stream's Adler-32. The reader gives the samples the toolkit's PNG reader gives (16
// bits keep their high byte, grey of 1, 2 or 4 bits is scaled to 0 ... 255, a palette becomes
// its colours); files with transparency (an alpha channel or a transparent colour) are left to
// the toolkit, which turns them into a mask or an alpha plane by its own rules.
#include <functional>
#include <vector>

namespace QOR {

// Rows top to bottom of channels 8-bit samples a pixel: 1 grey, 3 red, green and blue.
struct SPngPixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> samples;
};

enum class EPngRead {
    Read,         // *pixels holds the picture
    NotHandled,   // no regular file to open, no PNG signature, or transparency: for the
                  // toolkit, which reads it or tells why not; nothing reported here
    Failed        // a PNG that cannot be read (damaged, cut short, too large): reported
};

// On Failed and NotHandled *pixels is unchanged. A picture the memory cannot hold
// (PictureFitsMemory), whose samples, decode rows and window plane pass the read budget
// (PictureFitsBudget), or whose pixels need more bytes than the file can hold compressed, fails
// before any pixel is allocated. The stream is inflated a row at a time into the samples.
EPngRead ReadPng(const wchar_t* path, SPngPixels* pixels);

// Writes a width x height picture of channels (1 or 3) samples a pixel; row(y) gives row y's
// samples. zlib's fastest level on rows through the Sub filter, matched as runs: the settings
// imaging libraries write PNG with. The file replaces the old one only once complete; false,
// reported, on failure, the old file left as it was.
bool WritePng(const wchar_t* path, int width, int height, int channels,
              const std::function<const unsigned char*(int y)>& row);

}  // namespace QOR
