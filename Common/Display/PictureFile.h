#pragma once
// Picture files read here rather than by the toolkit: the PNM family (PnmFile.h), BMP
// (BmpFile.h) and TIFF of 8 and 16 bits (TiffFile.h). Where the toolkit gives other values than
// the file holds or refuses a sound file (PNM, bit-field BMP, tiled TIFF), each reader gives the
// samples the netpbm tools, libtiff and the common image readers give; for the rest (plain BMP,
// TIFF of strips) the samples the toolkit gave, decoded straight into the picture without the
// toolkit's reading a byte at a time and its copies. Every other file is left to the toolkit.
// A window opens pictures as large as the machine's memory holds (PictureFitsMemory); the
// texture limit of the mesh files (kMaxPicturePixels) is the NEB texture loader's own.
#include "Display/DispToolkit.h"

#include <cstdint>
#include <vector>

namespace QOR {

// Rows top to bottom, channels samples a pixel (1 grey; 3 red, green and blue), of 8 bits in
// bytes or of 16 bits in words (the other vector empty).
struct SPictureSamples {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> bytes;
    std::vector<uint16_t> words;
    // Empty, or one byte a pixel: the picture's own alpha (a BMP of 32 bits a pixel whose fourth
    // bytes are not all 0, as the toolkit keeps it).
    std::vector<unsigned char> alpha;

    bool IsWide() const { return !words.empty(); }
};

enum class EPictureRead {
    Read,         // the samples hold the picture
    NotHandled,   // not a file for these readers: for the toolkit; nothing reported
    Failed        // a file of theirs that cannot be read: reported with its reason
};

// Bytes of memory that opening a picture takes per pixel in an image window: the decoded
// picture, the float plane, the colour planes and the display picture.
constexpr long long kOpenBytesPerPixel = 16;

// Whether a picture of that size can be opened in an image window: positive sides, at most
// the machine's memory at kOpenBytesPerPixel, few enough pixels that the toolkit's images
// (int byte counts, three a pixel and one of alpha) and the float plane (int pixel count) hold
// them, and the least an opening takes (one byte a pixel of samples) within the read budget
// (PictureFitsBudget); maxPixels, when not 0, is the caller's own limit besides.
bool PictureFitsMemory(long long width, long long height, long long maxPixels = 0);

// The bytes of the read budget (Foundation/ReadBudget.h) that opening a width x height picture in
// an image window takes: the samples its reader gives, sampleBytes a pixel (colour samples of 8
// bits become the toolkit's picture as they stand; grey goes to the plane without one), the
// window's float plane of four bytes a pixel, and the reader's own buffers. Saturated.
uint64_t PictureOpenBytes(long long width, long long height, long long sampleBytes, uint64_t buffers = 0);
// True when PictureOpenBytes fits the read budget.
bool PictureFitsBudget(long long width, long long height, long long sampleBytes, uint64_t buffers = 0);

// The readers above by the file's contents (not its name). wideGrey keeps 16-bit grey as 16
// bits; otherwise, and for colour always, 16-bit samples come out as 8 bits by the format's
// rule. A picture beyond PictureFitsMemory(width, height, maxPixels), or whose samples, float
// plane and decode buffers pass the read budget (PictureFitsBudget), fails before anything is
// allocated. On NotHandled and Failed *samples is unchanged.
EPictureRead ReadOwnPicture(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels = 0);

// 8-bit samples as the toolkit's kind of picture (grey spread over red, green and blue, the
// alpha kept); wide samples keep their high byte. std::bad_alloc when it cannot be held.
SDispPicture SamplesToPicture(const SPictureSamples& samples);
// The same, taking the samples' memory over where they are 8-bit colour already: no copy.
SDispPicture SamplesToPicture(SPictureSamples&& samples);

// Makes room for count elements in a vector of a picture being decoded and asks the system to
// back the room not yet written with huge pages where it allows them (Linux's transparent huge
// pages): the first write to each 2 MB then costs one fault instead of 512, which took most of
// the time of reading a large picture into fresh memory. The reader then appends rows without
// the vector moving. std::bad_alloc when it cannot be held.
template <class T>
void ReservePicture(std::vector<T>* v, size_t count);
// Grows such a vector to size elements (the new ones 0) on the way to at most full: when it
// must move, its room at least doubles, up to full, again asking for huge pages. For pictures
// whose size the file cannot vouch for (compressed data), so that memory follows what decodes.
template <class T>
void GrowPicture(std::vector<T>* v, size_t size, size_t full);

}  // namespace QOR
