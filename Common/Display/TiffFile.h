#pragma once
// TIFF pictures of 8 and 16 bits read through libtiff, tile by tile or a strip (or, for a strip
// larger than a few megabytes, a row) at a time, decoded straight into the samples, in place of
// the toolkit's reading through libtiff's RGBA path (which refuses small tiles, gives wrong
// pixels in partial tiles of 16-bit files, and copies every picture twice). Tiles of any size
// are read, the partial tiles at the right and bottom edges cut to the picture. Taken: unsigned
// 8- and 16-bit samples, grey (min-is-black or min-is-white), RGB and 8-bit palette, JPEG-
// compressed YCbCr (as RGB), contiguous or separate planes, rows from the top left; tiles with
// extra samples (alpha), which are passed over. The samples are those the RGBA path gives:
// min-is-white turned over, 16-bit grey reduced to its high byte, 16-bit colour to
// (v + 128) / 257, a palette of 16-bit entries reduced to their high bytes (of 8-bit entries
// taken as they stand); 16-bit grey kept wide as the file holds it, for the float plane, as the
// 16-bit grey reader keeps it. Other TIFF files (strips with extra samples, whose alpha the
// toolkit keeps; 1, 2 and 4 bits, signed and floating-point samples, other colour spaces and
// orientations) are left to the toolkit.
#include "Display/PictureFile.h"
#include "Foundation/Report.h"

#include <tiffio.h>

#include <string>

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

// libtiff's opening for reading (not mapped: a mapped file's pages count in the process's memory
// while it is open), with no single allocation of libtiff's own beyond the read budget. Null
// when libtiff cannot open the file.
TIFF* OpenTiffForReading(const char* name);

// True when the bytes start with a TIFF signature (either byte order, classic or BigTIFF).
bool IsTiffSignature(const unsigned char* head, size_t size);

// NotHandled for a file that is not a TIFF of the kinds above; Failed, with the reason
// reported, for a strip or tile that cannot be read or whose stored bytes cannot hold its
// samples (ReadTiffRows), a compression libtiff cannot decode, an uncompressed file cut short or
// a picture the memory or the read budget cannot hold with its buffers (maxPixels as
// ReadOwnPicture).
EPictureRead ReadTiff(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels = 0);

// Where the rows of a TIFF go as ReadTiffRows decodes them, top to bottom.
class CTiffRowSink {
public:
    virtual ~CTiffRowSink() = default;
    // Rows 0 .. rows - 1 are about to be written: room is made for them; false when it cannot.
    virtual bool Grow(uint32_t rows) = 0;
    // count pixels of row y from column x: src holds whole pixels of every sample of the file
    // (plane < 0) or the samples of one plane of a file of separate planes (plane >= 0).
    virtual void Put(uint32_t y, uint32_t x, uint32_t count, const unsigned char* src, int plane) = 0;
    // True when the sink keeps the file's samples as they stand: the strips of a file of
    // contiguous samples are then decoded straight into its grown rows (Direct).
    virtual bool InPlace() const { return false; }
    // Where the grown row y may be decoded straight into, the rows after it following it, when
    // InPlace; null otherwise (the rows then come through Put).
    virtual unsigned char* Direct(uint32_t /*y*/) { return nullptr; }
};

// The samples of an open TIFF of fileBytes bytes, of strips or tiles of width x height pixels of
// samplesPerPixel samples of bytesPerSample bytes (libtiff's host order), into the sink; of a
// file of separate planes only the first planes planes are read. sinkBytes, what the sink will
// hold for the whole picture, with the row or tile buffer and libtiff's largest stored strip or
// tile must fit the read budget, and no row or tile buffer may pass a fixed bound (256 MB),
// before anything is allocated. Memory follows the data: the
// sink grows a band of rows at a time once the band has been decoded (before, for a sink that is
// decoded into), and a strip decoded a row at a time or a tile larger than a few megabytes must
// be able to hold its samples in the bytes it has in the file by the largest expansion of its
// compression. False, with the reason in *why, when a strip or tile cannot be read or cannot hold
// its samples, their size or the memory they take is out of bounds or the sink cannot grow.
bool ReadTiffRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample, int planes,
                  uint64_t fileBytes, uint64_t sinkBytes, CTiffRowSink* sink, SReason* why);

}  // namespace QOR
