#pragma once
// Tiled TIFF read tile by tile through libtiff's tile interface, in place of the toolkit's
// reading through libtiff's RGBA path, which refuses small tiles and gives wrong pixels in
// partial tiles of 16-bit files. Tiles of any size are read, the partial tiles at the right
// and bottom edges cut to the picture. Taken: unsigned 8- and 16-bit samples, grey (min-is-
// black or min-is-white), RGB and 8-bit palette, JPEG-compressed YCbCr (as RGB), contiguous or
// separate planes, extra samples (alpha) passed over, rows from the top left. The samples are
// those the RGBA path gives a picture of strips: min-is-white turned over, 16-bit grey reduced
// to its high byte, 16-bit colour to (v + 128) / 257, a palette of 16-bit entries reduced to
// their high bytes (of 8-bit entries taken as they stand); 16-bit grey kept wide as the file
// holds it, for the float plane, as the 16-bit grey reader keeps strips. Other TIFF files are left to the toolkit.
#include "Display/PictureFile.h"

#include <tiffio.h>

#include <string>
#include <vector>

namespace QOR {

// libtiff's messages are switched off while a file is only being tried.
class CQuietTiff {
public:
    CQuietTiff();
    ~CQuietTiff();
    CQuietTiff(const CQuietTiff&) = delete;
    CQuietTiff& operator=(const CQuietTiff&) = delete;

private:
    TIFFErrorHandler m_error;
    TIFFErrorHandler m_warning;
};

// True when the bytes start with a TIFF signature (either byte order, classic or BigTIFF).
bool IsTiffSignature(const unsigned char* head, size_t size);

// NotHandled for a file that is not a tiled TIFF of the kinds above; Failed, with the reason
// reported, for tiles that cannot be read or a picture the memory cannot hold (maxPixels as
// ReadOwnPicture).
EPictureRead ReadTiledTiff(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels = 0);

// The samples of every tile of an open tiled TIFF: rows of width pixels of samplesPerPixel
// samples of bytesPerSample bytes each (libtiff's host order), the planes of a file of separate
// planes interleaved. The rows grow a band of tiles at a time, so a header that promises more
// than the file holds costs one band. False, with the reason in *why, when a tile cannot be read
// or the tiles' size is out of bounds.
bool ReadTiffTiles(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample,
                   std::vector<unsigned char>* rows, std::string* why);

}  // namespace QOR
