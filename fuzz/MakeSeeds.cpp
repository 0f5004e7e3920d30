// Writes the seed corpus of every fuzz target with the system's own writers (round-trip
// files), plus small hand-made files in the formats that have no writer here (ASCII STL, PLY,
// MTL). Usage: make_seeds <corpus folder>; one sub-folder per target.
#include "Display/AviFile.h"
#include "Display/DcmCraftedFiles.h"
#include "Display/FaceDetection.h"
#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Token.h"
#include "Geom2D/Ring2D.h"
#include "Image/Img2D.h"
#include "Image/Img3D.h"
#include "Image/RawFile.h"
#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"
#include "Shape/Shape.h"

#include <tiffio.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// Each byte of the narrow path becomes one wide character with no decoding, so the result names
// the same file only for ASCII paths. The seed names below are ASCII, so the condition falls on
// the corpus folder given on the command line.
std::wstring Wide(const fs::path& p)
{
    const std::string s = p.string();
    return std::wstring(s.begin(), s.end());
}

// Binary mode keeps each \n a single byte on Windows too. The length comes from the string, so
// zero bytes inside it are written as well. The temporary stream closes at the end of the
// statement, so the file is complete on return; a path that can't be opened leaves no file and
// raises no error.
void Text(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// Same rules as Text, for content built as a byte vector. The parent folder must already exist,
// because an ofstream doesn't create folders.
void Bytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Appends the object bytes of v in the host's order, or reversed when bigEndian is set; on a
// little-endian host, int32_t 3 gives 03 00 00 00 or 00 00 00 03. The type of the argument sets
// the field's width, which is why callers cast each value to the exact type that the format
// stores.
template <class T>
void Put(std::vector<uint8_t>* out, T v, bool bigEndian = false)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i)
        out->push_back(bigEndian ? b[sizeof(T) - 1 - i] : b[i]);
}

// A closed tetrahedron as a soup.
std::vector<float> Tetrahedron()
{
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The corners are ordered so that each normal points outward: face 0 2 1 lies in z = 0 and its
    // normal is (0, 0, -1). Every edge is walked once in each direction by its two faces, which
    // keeps the surface closed and consistently oriented.
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<float> soup;
    // A soup has no indices, so shared corners are repeated: 4 faces x 3 corners x 3 coordinates
    // make 36 floats, nine per facet.
    for (const auto& t : f)
        for (int k : t)
            soup.insert(soup.end(), p[k], p[k] + 3);
    return soup;
}

// Only the body follows the byte order; the header is text in both variants. A vertex takes 3 * 4
// + 3 = 15 bytes and a face 1 + 3 * 4 = 13, so the body is 60 + 52 = 112 bytes. The loops must
// write exactly what the header declares, in the same order and types.
std::vector<uint8_t> BinaryPly(bool bigEndian)
{
    const std::string header = std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
                               " 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                               "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                               "element face 4\nproperty list uchar int vertex_indices\nend_header\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        for (float c : p[i])
            Put(&out, c, bigEndian);
        // Red climbs and blue falls with the vertex number while green stays at 200. Vertex 1 gets
        // 60, 200, 195, so a reader that swaps channels gives a visibly different colour.
        out.push_back(uint8_t(60 * i));
        out.push_back(200);
        out.push_back(uint8_t(255 - 60 * i));
    }
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& t : f) {
        // The list's own count, declared uchar, goes before its three int indices.
        out.push_back(3);
        for (int k : t)
            Put(&out, int32_t(k), bigEndian);
    }
    return out;
}


// PLY layouts of other programs: per-face colours after the index list, vertex properties in
// another order with a list among them, and other elements before and after.
std::string PlyLayoutHeader(const char* format)
{
    // The format word is the only part that varies, so the ASCII and both binary layout seeds
    // share one description. Any change to a property here needs the same change in
    // BinaryPlyLayout and in the ASCII body written in main.
    return std::string("ply\nformat ") + format +
           " 1.0\nelement material 1\nproperty uchar ambient_red\nproperty list uchar float coefficients\n"
           "element vertex 4\nproperty float nx\nproperty double z\nproperty double y\nproperty double x\n"
           "property list uchar float texcoord\nproperty uchar blue\nproperty uchar green\nproperty uchar red\n"
           "element face 4\nproperty float quality\nproperty list int uint vertex_indices\nproperty uchar red\n"
           "property uchar green\nproperty uchar blue\nelement edge 1\nproperty int vertex1\nproperty int vertex2\n"
           "end_header\n";
}

// Writes the elements in header order: material 10 bytes, four vertices of 40, four faces of 23
// and an edge of 8, 270 bytes after the header. Nothing is aligned or padded, so a reader that
// misjudges the size of one property loses its place for all that follows.
std::vector<uint8_t> BinaryPlyLayout(bool bigEndian)
{
    const std::string header = PlyLayoutHeader(bigEndian ? "binary_big_endian" : "binary_little_endian");
    std::vector<uint8_t> out(header.begin(), header.end());
    // The material element: ambient_red is 9, then the count 2 of the coefficients list and its
    // two floats. A reader that wants only vertices has to step over these 10 bytes, and can do so
    // only by reading the count.
    out.push_back(9);
    out.push_back(2);
    Put(&out, 0.5f, bigEndian);
    Put(&out, 0.25f, bigEndian);
    const double p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        Put(&out, 1.0f, bigEndian);
        // The header declares z, y, x, while the table holds x, y, z, so the loop runs backwards.
        // Vertex 1 at (1, 0, 0) is stored as 0, 0, 1.
        for (int k = 2; k >= 0; --k)
            Put(&out, p[i][k], bigEndian);
        out.push_back(2);
        Put(&out, 0.5f, bigEndian);
        Put(&out, 0.75f, bigEndian);
        // Stored as blue, green, red, following the header. Vertex 1 gets 200, 60, 195, the same
        // numbers as its line in the ASCII layout seed.
        out.insert(out.end(), {uint8_t(200), uint8_t(60 * i), uint8_t(255 - 60 * i)});
    }
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (int j = 0; j < 4; ++j) {
        Put(&out, float(j), bigEndian);
        // In this layout the list count is a four-byte int, not a uchar, so it also follows the
        // byte order.
        Put(&out, int32_t(3), bigEndian);
        for (int k : f[j])
            Put(&out, uint32_t(k), bigEndian);
        out.insert(out.end(), {uint8_t(40 * j), uint8_t(100), uint8_t(7)});
    }
    // The edge element comes after the faces and joins vertices 0 and 1.
    Put(&out, int32_t(0), bigEndian);
    Put(&out, int32_t(1), bigEndian);
    return out;
}

// A BMP of 16 or 32 bits a pixel: masks after a 40-byte header, or inside a longer one.
std::vector<uint8_t> BitFieldBmp(int headerSize, int bits, uint32_t compression, const std::vector<uint32_t>& masks,
                                 int w, int h, bool topDown)
{
    // BMP rows are padded to a multiple of four bytes. Five pixels of 16 bits are 80 bits: (80 +
    // 31) / 32 * 4 = 12 bytes, of which 10 hold pixels.
    const int rowBytes = (w * bits + 31) / 32 * 4;
    // With a 40-byte header the masks stand between header and pixels and push the pixel offset
    // on: three masks give 14 + 40 + 12 = 66. Longer headers hold the masks inside their own size,
    // and compression 0 has none, so in both cases nothing is added.
    const size_t extra = headerSize == 40 && compression != 0 ? 4 * masks.size() : 0;
    const uint32_t offset = uint32_t(14 + headerSize + extra);
    std::vector<uint8_t> out = {'B', 'M'};
    Put(&out, uint32_t(offset + rowBytes * h));
    Put(&out, uint32_t(0));
    Put(&out, offset);
    Put(&out, uint32_t(headerSize));
    Put(&out, int32_t(w));
    // A negative height is how BMP marks rows stored from the top down. The size fields use the
    // positive h.
    Put(&out, int32_t(topDown ? -h : h));
    Put(&out, uint16_t(1));
    Put(&out, uint16_t(bits));
    Put(&out, compression);
    Put(&out, uint32_t(rowBytes * h));
    // Horizontal and vertical resolution in pixels per metre, then the two palette counts, which
    // stay zero.
    for (int i = 0; i < 4; ++i)
        Put(&out, uint32_t(i < 2 ? 2835 : 0));
    // A longer header continues with the four masks right after its first 40 bytes. A missing
    // fourth mask is written as 0, meaning no alpha bits. The resize then fills the remaining
    // header fields with zeros, up to byte 122 for a 108-byte header, so the pixels start exactly
    // at the stored offset.
    if (headerSize > 40) {
        for (size_t i = 0; i < 4; ++i)
            Put(&out, i < masks.size() ? masks[i] : 0u);
        out.resize(14 + size_t(headerSize), 0);
    } else if (extra) {
        for (uint32_t m : masks)
            Put(&out, m);
    }
    for (int y = 0; y < h; ++y) {
        const size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            // The product is unsigned and wraps modulo 2^32, which is well defined, so the picture
            // is scattered yet the same on each run. A 16-bit pixel keeps the low half.
            const uint32_t v = uint32_t(x * 2654435761u + y * 40503u);
            if (bits == 16)
                Put(&out, uint16_t(v));
            else
                Put(&out, v);
        }
        // Pads the row from where it started, not from the file's start, since the header lengths
        // needn't be a multiple of four.
        out.resize(start + size_t(rowBytes), 0);
    }
    return out;
}

// A tiled TIFF of 20 x 13 pixels (partial tiles at the right and bottom) written by libtiff.
// A 20 x 13 TIFF opened for writing with the fields both layouts share (a palette when asked);
// null when it cannot be made.
TIFF* SeedTiff(const fs::path& path, uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t planar)
{
    TIFF* tif = TIFFOpen(path.string().c_str(), "w");
    if (!tif)
        return nullptr;
    // TIFFSetField takes variable arguments and can't convert them, so the constants are cast to
    // the 32-bit type libtiff reads for these tags.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(20));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(13));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
    // Three channels of 256 entries each, laid end to end, the size an 8-bit palette needs. The
    // values wrap at 16 bits: the last, 767 * 97 = 74399, is stored as 8863.
    std::vector<uint16_t> map(3 * 256);
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = uint16_t(i * 97);
    // The number of entries libtiff takes per channel follows from the bits per sample, so that
    // tag has to be set before this one. libtiff keeps its own copy, so map may go out of scope on
    // return.
    if (photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    return tif;
}

// SeedTiff hands over an open file, which this function must close. If the file couldn't be
// created, the seed is left out and the run goes on.
void TiledTiff(const fs::path& path, uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t planar,
               uint32_t tileWidth, uint32_t tileLength)
{
    TIFF* tif = SeedTiff(path, bits, samples, photometric, planar);
    if (!tif)
        return;
    const uint32_t w = 20, h = 13;
    // Both tile sizes must be set before TIFFTileSize, which computes from them. TIFF requires
    // multiples of 16, so a 20 x 13 picture can't be divided evenly into tiles.
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileWidth);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, tileLength);
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    // With separate planes a tile holds one sample per pixel, otherwise all of them: 16 x 16 tiles
    // of 16 bits in separate planes take 512 bytes, whatever the number of samples.
    const size_t tileBytes = size_t(TIFFTileSize(tif));
    std::vector<uint8_t> tile(tileBytes);
    for (size_t i = 0; i < tileBytes; ++i)
        tile[i] = uint8_t(i * 13 + 5);
    // Separate planes need a full set of tiles per sample; interleaved samples need one pass with
    // plane 0. For 16 x 16 tiles x takes 0 and 16 and y only 0, so three separate planes make six
    // tiles. Tiles at the border are written at full size, including the part outside the picture.
    for (uint16_t plane = 0; plane < (separate ? samples : 1); ++plane)
        for (uint32_t y = 0; y < h; y += tileLength)
            for (uint32_t x = 0; x < w; x += tileWidth)
                TIFFWriteTile(tif, tile.data(), x, y, 0, plane);
    // Closing writes the directory with the tags; without it the file would hold no readable
    // picture.
    TIFFClose(tif);
}

// A 20 x 13 TIFF of strips of `rows` rows (the last one partial), compressed as asked.
void StripTiff(const fs::path& path, uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t planar,
               uint32_t rows, uint16_t compression)
{
    TIFF* tif = SeedTiff(path, bits, samples, photometric, planar);
    if (!tif)
        return;
    const uint32_t h = 13;
    // 13 rows in strips of 4 give 4, 4, 4 and 1. With 13 rows a strip the whole picture is a
    // single full strip. Both this and the compression have to be set before the first row is
    // written.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    // For separate planes this is the row of one plane: 20 pixels of 16 bits are 40 bytes.
    // Interleaved 8-bit RGB gives 60.
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
    // Rows go in from top to bottom, one plane after the other, because the compressed schemes
    // encode a strip in sequence and can't go back to an earlier row.
    for (uint16_t plane = 0; plane < (separate ? samples : 1); ++plane)
        for (uint32_t y = 0; y < h; ++y) {
            // The row and plane numbers enter each byte, so exchanged rows or planes change the
            // picture: byte 0 of row 2 in plane 1 is 14 + 31 = 45.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(i * 13 + y * 7 + plane * 31);
            TIFFWriteScanline(tif, row.data(), y, plane);
        }
    TIFFClose(tif);
}

// A plain BMP: a Windows (40 or longer) or OS/2 (12) header, a palette of 2^bits entries for up
// to 8 bits, then the stored pixels or run codes as given.
std::vector<uint8_t> PlainBmp(int headerSize, int bits, uint32_t compression, int w, int h, bool topDown,
                              const std::vector<uint8_t>& pixels)
{
    // OS/2 palette entries have three bytes, Windows ones four. An 8-bit picture therefore starts
    // its pixels at 14 + 40 + 1024 = 1078, or at 14 + 12 + 768 = 794 with the short header. Above
    // 8 bits there is no palette.
    const int entries = bits <= 8 ? 1 << bits : 0, entryBytes = headerSize == 12 ? 3 : 4;
    const uint32_t offset = uint32_t(14 + headerSize + entries * entryBytes);
    std::vector<uint8_t> out = {'B', 'M'};
    Put(&out, uint32_t(offset + pixels.size()));
    Put(&out, uint32_t(0));
    Put(&out, offset);
    Put(&out, uint32_t(headerSize));
    // The short header has 16-bit sizes and no compression field, so compression and topDown have
    // no effect here.
    if (headerSize == 12) {
        Put(&out, uint16_t(w));
        Put(&out, uint16_t(h));
        Put(&out, uint16_t(1));
        Put(&out, uint16_t(bits));
    } else {
        Put(&out, int32_t(w));
        Put(&out, int32_t(topDown ? -h : h));
        Put(&out, uint16_t(1));
        Put(&out, uint16_t(bits));
        Put(&out, compression);
        // The size is taken from the given bytes, since for run codes it can't be derived from
        // width and height.
        Put(&out, uint32_t(pixels.size()));
        for (int i = 0; i < 4; ++i)
            Put(&out, uint32_t(i < 2 ? 2835 : 0));
        // Adds nothing to a 40-byte header, which is already complete at byte 54; a 124-byte one
        // is filled with zeros up to byte 138.
        out.resize(14 + size_t(headerSize), 0);
    }
    // Each channel climbs at its own rate from its own start, so mixed-up channels or a wrong
    // entry size show in the colours. Entry 1 is 3, 44, 85 and, in a four-byte entry, 126.
    for (int i = 0; i < entries; ++i)
        for (int k = 0; k < entryBytes; ++k)
            out.push_back(uint8_t(i * (k + 3) + k * 40));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The stored rows of a w x h picture of bits a pixel, each padded to four bytes.
std::vector<uint8_t> BmpPixelRows(int bits, int w, int h)
{
    // Thirteen 1-bit pixels need two bytes and are stored in four; five 24-bit pixels need 15 and
    // are stored in 16.
    const size_t rowBytes = (size_t(w) * size_t(bits) + 31) / 32 * 4;
    std::vector<uint8_t> rows(rowBytes * size_t(h));
    // The pattern runs through the padding too, so padding bytes mostly aren't zero and a reader
    // that takes them for pixels gives a wrong picture.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 37 + (i >> 3));
    return rows;
}

// DICOM seeds, written through DCMTK: a signed 12-bit CT frame with rescale values, an 8-bit
// multi-frame series, planar colour, a JPEG-LS copy of the CT frame, a big-endian 32-bit dose
// grid and a deflated 8-bit image. 16- and 32-bit data go in as words, two per 32-bit sample in
// the transfer syntax's byte order.
void DicomSeed(const fs::path& path, Uint16 columns, Uint16 rows, int frames, Uint16 allocated, Uint16 stored,
               Uint16 high, Uint16 repr, Uint16 samples, const std::vector<Uint8>& bytes,
               const std::vector<Uint16>& words, E_TransferSyntax xfer = EXS_LittleEndianExplicit,
               const std::function<void(DcmDataset*)>& more = nullptr)
{
    // Callers fill only one of the two data vectors: words from 16 bits allocated upwards, bytes
    // below that. The other is passed empty and isn't looked at.
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5");
    d->putAndInsertUint16(DCM_Columns, columns);
    d->putAndInsertUint16(DCM_Rows, rows);
    d->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    d->putAndInsertUint16(DCM_BitsAllocated, allocated);
    d->putAndInsertUint16(DCM_BitsStored, stored);
    d->putAndInsertUint16(DCM_HighBit, high);
    d->putAndInsertUint16(DCM_PixelRepresentation, repr);
    d->putAndInsertUint16(DCM_SamplesPerPixel, samples);
    d->putAndInsertString(DCM_PhotometricInterpretation, samples == 3 ? "RGB" : "MONOCHROME2");
    // Value 1 means whole planes: all the red samples, then all the green, then all the blue.
    if (samples == 3)
        d->putAndInsertUint16(DCM_PlanarConfiguration, 1);
    // Every seed made here carries these rescale values, so a stored 0 stands for -1024.
    d->putAndInsertString(DCM_RescaleSlope, "1");
    d->putAndInsertString(DCM_RescaleIntercept, "-1024");
    // Runs after the common attributes, so a caller can add to them or replace them. The default
    // is an empty function, which tests false.
    if (more)
        more(d);
    // The count is in 16-bit words, not samples: a dose grid of 6 x 4 x 3 = 72 samples passes 144
    // words.
    if (allocated >= 16)
        d->putAndInsertUint16Array(DCM_PixelData, words.data(), words.size());
    else
        d->putAndInsertUint8Array(DCM_PixelData, bytes.data(), bytes.size());
    // JPEG-LS has to be encoded explicitly before saving. The encoder must be registered when
    // chooseRepresentation runs, and the pixel data must already be in the dataset. For the other
    // syntaxes used here, saveFile does the byte swapping or deflating itself.
    if (xfer == EXS_JPEGLSLossless) {
        DJLSEncoderRegistration::registerCodecs();
        DJLSRepresentationParameter params;
        d->chooseRepresentation(xfer, &params);
        DJLSEncoderRegistration::cleanup();
    }
    file.saveFile(path.string().c_str(), xfer);
}

void DicomSeeds(const fs::path& dir)
{
    std::vector<Uint16> ct(16 * 8);
    // The mask keeps the values within the 12 stored bits. They wrap once, at sample 111: 111 * 37
    // = 4107 becomes 11.
    for (size_t i = 0; i < ct.size(); ++i)
        ct[i] = Uint16((i * 37) & 0x0FFF);
    // The signed variant: with 12 stored bits, values from 0x800 up are negative. Sample 56 is
    // stored as 2072 and reads as 2072 - 4096 = -2024. The JPEG-LS file takes the same samples as
    // unsigned.
    DicomSeed(dir / "ct.dcm", 16, 8, 1, 16, 12, 11, 1, 1, {}, ct);
    DicomSeed(dir / "ct_jpegls.dcm", 16, 8, 1, 16, 12, 11, 0, 1, {}, ct, EXS_JPEGLSLossless);
    // 96 bytes serve two seeds: three grey frames of 8 x 4 in one, and the three colour planes of
    // a single 8 x 4 frame in the other.
    std::vector<Uint8> mr(8 * 4 * 3);
    for (size_t i = 0; i < mr.size(); ++i)
        mr[i] = Uint8(i * 5);
    DicomSeed(dir / "mr.dcm", 8, 4, 3, 8, 8, 7, 0, 1, mr, {});
    DicomSeed(dir / "us.dcm", 8, 4, 1, 8, 8, 7, 0, 3, std::vector<Uint8>(mr.begin(), mr.end()), {});
    std::vector<Uint16> dose;
    for (Uint32 i = 0; i < 6 * 4 * 3; ++i) {
        // Every value needs more than 16 bits, so a reader can't get by with half a sample. The
        // first, 795000, splits into the high word 12 and the low word 8568.
        const Uint32 v = 795000 + i * 6500;
        dose.push_back(Uint16(v >> 16));
        dose.push_back(Uint16(v & 0xFFFF));
    }
    DicomSeed(dir / "dose32_big.dcm", 6, 4, 3, 32, 32, 31, 0, 1, {}, dose, EXS_BigEndianExplicit);
    // The spacings: a dose grid's Pixel Spacing and frame offsets, an enhanced file's shared
    // pixel measures.
    DicomSeed(dir / "dose_spacing.dcm", 6, 4, 3, 32, 32, 31, 0, 1, {}, dose, EXS_LittleEndianExplicit,
              [](DcmDataset* d) {
                  // DICOM separates the values of one attribute with a backslash, doubled here
                  // only for C++. So this is two values, row and column spacing.
                  d->putAndInsertString(DCM_PixelSpacing, "10\\10");
                  // The thickness is present but empty, so the distance between frames, 5, can be
                  // found only from the offsets below, one for each of the three frames.
                  d->putAndInsertString(DCM_SliceThickness, "");
                  d->putAndInsertString(DCM_GridFrameOffsetVector, "0\\5\\10");
              });
    DicomSeed(dir / "enhanced_spacing.dcm", 16, 8, 1, 16, 12, 11, 1, 1, {}, ct, EXS_LittleEndianExplicit,
              [](DcmDataset* d) {
                  DcmItem* shared = nullptr;
                  DcmItem* measures = nullptr;
                  // Both calls create item 0 if it isn't there. The second goes through the
                  // pointer set by the first, so the order and the && matter: when the first
                  // fails, shared is never used and the file is written without spacings.
                  if (d->findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).good() &&
                      shared->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, measures, 0).good()) {
                      measures->putAndInsertString(DCM_PixelSpacing, "0.8\\0.7");
                      measures->putAndInsertString(DCM_SliceThickness, "1.5");
                  }
              });
    // Four vertical bands, each 8 columns wide, of 0, 64, 128 and 192: column 10 gives 10 / 8 * 64
    // = 64. The integer division has to come before the multiplication.
    std::vector<Uint8> bands(32 * 32);
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = Uint8((i % 32) / 8 * 64);
    DicomSeed(dir / "bands_deflated.dcm", 32, 32, 1, 8, 8, 7, 0, 1, bands, {}, EXS_DeflatedLittleEndianExplicit);

    // The crafted kinds, written byte by byte, smaller than in the reader's tests where their
    // size is no part of the attack: sequences nested beyond the bound (explicit of defined
    // lengths, implicit of undefined ones, deflated) and just within it, deflated zeros as a picture
    // and as a private element, pixel data longer than their attributes, a JPEG frame claiming
    // 32768^2 pixels, one ending early and a whole flat one, and a long frame offset vector.
    using namespace QOR::Test;
    // A small picture put behind the nested sequences, so that a reader has to get past them to
    // reach it.
    const std::string image = DcmSmallImage();
    auto put = [&](const char* name, const std::string& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    put("crafted_nest70.dcm", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(70, true, true) + image));
    put("crafted_nest64.dcm", DcmFileBytes(kDcmExplicitLittle, DcmNestedSequences(64, true, false) + image));
    put("crafted_nest200_implicit.dcm", DcmFileBytes(kDcmImplicitLittle, DcmNestedSequences(200, false, false)));
    // The data set is deflated first and the file built around the result, since DICOM leaves the
    // meta header in front uncompressed.
    put("crafted_nest8000_deflated.dcm", DcmFileBytes(kDcmDeflated, DcmDeflate(DcmNestedSequences(8000, true, true) + image)));
    put("crafted_deflated_zeros.dcm",
        DcmFileBytes(kDcmDeflated, DcmDeflate(DcmGreyAttributes(512, 512) + DcmExplicit(0x7FE0, 0x0010, "OB", "", 512 * 512),
                                              512 * 512)));
    put("crafted_deflated_private.dcm",
        DcmFileBytes(kDcmDeflated, DcmDeflate(DcmExplicit(0x0009, 0x0010, "LO", "WEXLO TEST") +
                                                  DcmExplicit(0x0009, 0x1010, "OB", "", 1 << 18),
                                              1 << 18, image)));
    // The attributes describe 4 x 4 = 16 pixels, while the pixel element is made with 16 * 65536 +
    // 16 = 1048592. That number goes to both DcmExplicit and DcmDeflate and must be the same in
    // the two places.
    put("crafted_pixels_too_long.dcm",
        DcmFileBytes(kDcmDeflated, DcmDeflate(DcmGreyAttributes(4, 4) + DcmExplicit(0x7FE0, 0x0010, "OB", "", 16 * 65536 + 16),
                                              16 * 65536 + 16)));
    put("crafted_jpeg_32768.dcm", DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(32768, 32768) + DcmPrivateZeros(1024) +
                                                                     DcmEncapsulated(DcmFlatJpeg(32768, 32768, 16))));
    // This frame and the flat one below are built with the same last argument, 2; the picture size
    // alone, 64 x 64 against 16 x 16, makes the one end early and the other whole.
    put("crafted_jpeg_ends_early.dcm",
        DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(64, 64) + DcmEncapsulated(DcmFlatJpeg(64, 64, 2))));
    put("crafted_jpeg_flat.dcm", DcmFileBytes(kDcmJpegBaseline, DcmGreyAttributes(16, 16) + DcmEncapsulated(DcmFlatJpeg(16, 16, 2))));
    put("crafted_offsets_5000.dcm", DcmOffsetVectorFile(5000, 5000));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    // The folders have to exist before any writer runs. Existing ones are accepted, so a second
    // run overwrites its seeds in place. A folder that can't be created throws and ends the
    // program.
    for (const char* t : {"token", "settings", "raw_image", "plain_image", "ring", "stl", "obj", "ply", "display_image",
                          "figure", "shp", "dicom", "avi", "picture", "vrml"})
        fs::create_directories(root / t);

    CToken table;
    // Mixes a comment line, plain, exponent and hexadecimal numbers, nan and inf, and comma,
    // semicolon and space as separators.
    table.SetString("# numbers\n1 2.5 -3e4 0x10 nan inf\nname, value; 7\n");
    table.Save(Wide(root / "token" / "table.txt").c_str());
    Text(root / "settings" / "XA_Setting.txt", "XA_LANGUAGE French\nVY_COLOR 1 2 3\nNEB_3D 0.5 1e9\n");

    // The values run from -1 to 6 in steps of a half, so negative and fractional numbers occur and
    // all are exact in a float.
    CImg2D<float> image(5, 3);
    for (int i = 0; i < image.Area(); ++i)
        image[i] = float(i) * 0.5f - 1.0f;
    image.Save(Wide(root / "raw_image" / "float.vi3").c_str());
    CImg2D<unsigned char> bytes(4, 4);
    for (int i = 0; i < bytes.Area(); ++i)
        bytes[i] = uint8_t(i * 16);
    bytes.Save(Wide(root / "raw_image" / "bytes.vi3").c_str());
    CImg3D<short> volume;
    const std::vector<short> slice = {1, -2, 3, -4, 5, -6};
    // Each call adds one 3 x 2 slice of six values; two calls make the volume two slices deep.
    volume.AddXYImg(slice.data(), 3, 2);
    volume.AddXYImg(slice.data(), 3, 2);
    volume.Save(Wide(root / "raw_image" / "volume.im3").c_str());

    ImgSaveRaw(image.Ptr(), 5, 3, CRect<int>(0, 0, 5, 3), Wide(root / "plain_image" / "float.raw").c_str());
    ImgSaveASCII(image.Ptr(), 5, 3, CRect<int>(0, 0, 5, 3), Wide(root / "plain_image" / "matrix.txt").c_str());
    Text(root / "plain_image" / "heading.txt", "values:\n1,2,3\n-4 5e-1\t6\n");

    CRing2D<float> ringF;
    CRing2D<double> ringD;
    {
        // The outer rim runs counter-clockwise with y upwards and the hole clockwise, and the hole
        // lies inside the rim. The double ring below has no hole, so both cases are in the corpus.
        std::vector<CPt2D<float>> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        std::vector<CPt2D<float>> hole = {{2, 2}, {2, 4}, {4, 4}};
        ringF.SetORim(outer);
        ringF.AddIRim(hole);
        ringF.Save(Wide(root / "ring" / "float.rg").c_str());
        std::vector<CPt2D<double>> outerD = {{0, 0}, {3, 0}, {0, 3}};
        ringD.SetORim(outerD);
        ringD.Save(Wide(root / "ring" / "double.rg").c_str());
    }

    const std::vector<float> soup = Tetrahedron();
    // The count is the number of floats, 36, not of facets or corners.
    SaveSTL(Wide(root / "stl" / "binary.stl").c_str(), soup.data(), int(soup.size()));
    std::string ascii = "solid t\n";
    // Nine floats make a facet, and corner k starts at i + 3 * k: the second facet, i = 9, has its
    // corners at 9, 12 and 15.
    for (size_t i = 0; i < soup.size(); i += 9) {
        ascii += "facet normal 0 0 0\nouter loop\n";
        for (int k = 0; k < 3; ++k)
            ascii += "vertex " + std::to_string(soup[i + 3 * k]) + " " + std::to_string(soup[i + 3 * k + 1]) + " " +
                     std::to_string(soup[i + 3 * k + 2]) + "\n";
        ascii += "endloop\nendfacet\n";
    }
    Text(root / "stl" / "ascii.stl", ascii + "endsolid t\n");
    // One triangle repeated in both orientations: every side is shared by all the facets.
    {
        std::vector<float> repeated;
        // Every third facet, starting with the first, is the reversed one, which gives 14 reversed
        // and 27 forward out of 41. The two orders differ only in their first two corners, so both
        // use the same three edges.
        for (int i = 0; i < 41; ++i) {
            const float up[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, down[9] = {1, 0, 0, 0, 0, 0, 0, 1, 0};
            repeated.insert(repeated.end(), i % 3 ? up : down, (i % 3 ? up : down) + 9);
        }
        SaveSTL(Wide(root / "stl" / "repeated-facet.stl").c_str(), repeated.data(), int(repeated.size()));
    }

    CMesh<float> mesh;
    mesh.SetMesh(soup.data(), int(soup.size()), nullptr);
    mesh.SaveOBJ(Wide(root / "obj" / "mesh.obj").c_str());
    // Covers the forms a face line can take: with and without a texture index, a quad, and
    // negative indices, which count back from the last vertex. With four vertices, -4 -3 -1 means
    // 1, 2 and 4. The last vertex carries a colour after its position.
    Text(root / "obj" / "material.obj",
         "mtllib m.mtl\nnewmtl red\nKd 1 0 0\nmap_Kd none.png\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1 0.5 0.5 0.5\n"
         "vt 0 0\nusemtl red\nf 1/1 3 2\nf -4 -3 -1\nf 2 3 4 1\n");
    // Library and texture named with Windows separators; the input is its own library and texture.
    Text(root / "obj" / "windows-paths.obj",
         "mtllib .\\m.mtl\nnewmtl skin\nKd 0.2 0.4 0.6\nmap_Kd .\\m.obj\nnewmtl gone\nmap_Ka sub\\..\\none.png\n"
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nusemtl skin\nf 1/1 2/1 3/1\nusemtl gone\nf 3/1 2/1 1/1\n");

    // The second face has four corners, so the lists differ in length and each count has to be
    // read.
    Text(root / "ply" / "ascii.ply",
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 2\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
         "3 0 2 1\n4 0 1 3 2\n");
    Bytes(root / "ply" / "little.ply", BinaryPly(false));
    Bytes(root / "ply" / "big.ply", BinaryPly(true));
    Bytes(root / "ply" / "layout_little.ply", BinaryPlyLayout(false));
    Bytes(root / "ply" / "layout_big.ply", BinaryPlyLayout(true));
    // The same values as BinaryPlyLayout writes, as text under the same header, so the three files
    // describe one mesh. A change to either body needs the same change in the other.
    Text(root / "ply" / "layout_ascii.ply",
         PlyLayoutHeader("ascii") + "9 2 0.5 0.25\n1 0 0 0 2 0.5 0.75 200 0 255\n1 0 0 1 2 0.5 0.75 200 60 195\n"
                                    "1 0 1 0 2 0.5 0.75 200 120 135\n1 1 0 0 2 0.5 0.75 200 180 75\n"
                                    "0 3 0 2 1 0 100 7\n1 3 0 1 3 40 100 7\n2 3 0 3 2 80 100 7\n3 3 1 2 3 120 100 7\n0 1\n");
    {
        // Takes 12 bytes off the end: the 8 of the edge, the 3 colour bytes of the last face and
        // one byte of its last index. The data so stops inside a value, not between two elements.
        std::vector<uint8_t> cut = BinaryPlyLayout(false);
        cut.resize(cut.size() - 12);
        Bytes(root / "ply" / "layout_truncated.ply", cut);
    }

    Text(root / "vrml" / "v1.wrl",
         "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
         "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n");
    // Two shapes in one file, each with its own points, so the second shape's indices start again
    // at 0. Its index list ends without the closing -1.
    Text(root / "vrml" / "v2_nested.wrl",
         "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [\n0 0 0,\n1 0 0,\n0 1 0\n] }\n"
         "coordIndex [ 0 1 2 -1 ] } }\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 1 1 1, 2 1 1, "
         "1 2 1, 2 2 2 ] }\ncoordIndex [ 0 1 2 3 ] } }\n");
    // No space around braces or brackets, and a comment starting directly after a closing brace,
    // so tokens can't be found by splitting at spaces.
    Text(root / "vrml" / "glued.wrl",
         "#VRML V2.0 utf8\nShape{geometry IndexedFaceSet{coord Coordinate{point[0 0 0,1 0 0,0 1 0,5 5 5]}#c\n"
         "coordIndex[0,1,2,-1,3,2,1,0]}}\n");

    // Pictures of other programs for our own readers.
    Text(root / "picture" / "grey8.pgm", std::string("P5\n3 2\n255\n") + std::string("\x01\x02\x03\xFD\xFE\xFF"));
    // The explicit length is needed because the data starts with a zero byte, where a plain
    // literal would end. 2 x 2 samples of two bytes make the 8 bytes; samples are stored high byte
    // first.
    Text(root / "picture" / "grey16_comments.pgm",
         std::string("P5 2 # width\n2 4095#maxval\n") + std::string("\x00\x01\x0F\xFF\x08\x00\x00\x00", 8));
    Text(root / "picture" / "colour16.ppm", std::string("P6\n1 2\n65535\n") + std::string("\xFF\xFF\x80\x00\x00\x00\x01\x00\x12\x34\xFF\xFE", 12));
    Text(root / "picture" / "plain.ppm", "P3\n2 1\n7 # seven\n7 0 3 1 6 4\n");
    Text(root / "picture" / "plain.pgm", "P2 3 1#c\n9#x\n1 2 9\n");
    // Plain bitmap digits need no space between them: the first row is written as one run, the
    // second spaced out.
    Text(root / "picture" / "plain.pbm", "P1\n5 2\n10101\n0 1 0 1 0\n");
    // The length 12 covers 8 header bytes and 4 of pixels. Each row of 10 pixels starts on a new
    // byte and so takes two, the last six bits unused.
    Text(root / "picture" / "raw.pbm", std::string("P4\n10 2\n\xAA\x40\x55\x80", 12));
    Bytes(root / "picture" / "rgb565_v3.bmp", BitFieldBmp(40, 16, 3, {0xF800, 0x07E0, 0x001F}, 5, 3, false));
    // Compression 0 at 16 bits carries no masks, so the reader has to fall back on the format's
    // fixed 5-5-5 layout.
    Bytes(root / "picture" / "rgb555_plain.bmp", BitFieldBmp(40, 16, 0, {}, 4, 2, false));
    Bytes(root / "picture" / "rgb565_v4.bmp", BitFieldBmp(108, 16, 3, {0xF800, 0x07E0, 0x001F}, 3, 3, true));
    Bytes(root / "picture" / "argb8888_v5.bmp", BitFieldBmp(124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 3, 2, false));
    // Four masks are passed, the last one zero, so 16 bytes stand between header and pixels and
    // the offset is 70.
    Bytes(root / "picture" / "rgb101010_v3.bmp", BitFieldBmp(40, 32, 6, {0x3FF00000, 0xFFC00, 0x3FF, 0}, 2, 2, true));
    TiledTiff(root / "picture" / "grey8_tiles16.tif", 8, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16, 16);
    TiledTiff(root / "picture" / "rgb16_separate.tif", 16, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 16, 16);
    // One 32 x 16 tile is larger than the picture in both directions, so every row and column end
    // lies inside it.
    TiledTiff(root / "picture" / "palette_tiles.tif", 8, 1, PHOTOMETRIC_PALETTE, PLANARCONFIG_CONTIG, 32, 16);
    TiledTiff(root / "picture" / "white16_tiles.tif", 16, 1, PHOTOMETRIC_MINISWHITE, PLANARCONFIG_CONTIG, 16, 32);
    StripTiff(root / "picture" / "grey8_strips.tif", 8, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 4, COMPRESSION_NONE);
    StripTiff(root / "picture" / "rgb16_strips_separate.tif", 16, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 5,
              COMPRESSION_NONE);
    StripTiff(root / "picture" / "palette_strips_lzw.tif", 8, 1, PHOTOMETRIC_PALETTE, PLANARCONFIG_CONTIG, 3, COMPRESSION_LZW);
    StripTiff(root / "picture" / "white8_strips_deflate.tif", 8, 1, PHOTOMETRIC_MINISWHITE, PLANARCONFIG_CONTIG, 13,
              COMPRESSION_ADOBE_DEFLATE);
    StripTiff(root / "picture" / "rgb8_strips.tif", 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 2, COMPRESSION_NONE);
    // The bits and sizes given to BmpPixelRows must repeat those given to PlainBmp, which stores
    // the rows without checking their length.
    Bytes(root / "picture" / "p1.bmp", PlainBmp(40, 1, 0, 13, 3, false, BmpPixelRows(1, 13, 3)));
    Bytes(root / "picture" / "p4_top.bmp", PlainBmp(40, 4, 0, 7, 3, true, BmpPixelRows(4, 7, 3)));
    Bytes(root / "picture" / "p8_v5.bmp", PlainBmp(124, 8, 0, 5, 3, false, BmpPixelRows(8, 5, 3)));
    Bytes(root / "picture" / "p8_os2.bmp", PlainBmp(12, 8, 0, 5, 3, false, BmpPixelRows(8, 5, 3)));
    Bytes(root / "picture" / "rgb24.bmp", PlainBmp(40, 24, 0, 5, 3, false, BmpPixelRows(24, 5, 3)));
    Bytes(root / "picture" / "rgba32_top.bmp", PlainBmp(40, 32, 0, 3, 2, true, BmpPixelRows(32, 3, 2)));
    // A pair is a count and a colour; a leading 0 is an escape. So 3 1 is three pixels of colour
    // 1, and 0 4 5 6 7 8 is four literal pixels, filling a row of 7. Then 0 0 ends a line, 0 2 2 1
    // moves by 2 and 1, and 0 1 ends the picture.
    Bytes(root / "picture" / "rle8.bmp",
          PlainBmp(40, 8, 1, 7, 4, false, {3, 1, 0, 4, 5, 6, 7, 8, 0, 0, 7, 2, 0, 2, 2, 1, 2, 9, 0, 0, 0, 1}));
    // Each byte holds two colours: 7 0x12 gives 1 2 1 2 1 2 1. The literal run 0 5 packs 3 4 5 6 7
    // into three bytes, and the 0 after 0x70 pads it to an even length; it isn't the start of the
    // end-of-line code that follows.
    Bytes(root / "picture" / "rle4.bmp",
          PlainBmp(40, 4, 2, 7, 4, false, {7, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 2, 1, 1, 3, 0xAB, 0, 1}));
    TiledTiff(root / "display_image" / "grey16_tiles16.tif", 16, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16, 16);
    CFltImg display(6, 4);
    // The values run from -3000 to 20000. They are written straight into the buffer, so
    // FloatDataChanged has to follow before the image is saved.
    for (int i = 0; i < 24; ++i)
        display.Data()[i] = float(i * 1000 - 3000);
    display.FloatDataChanged();
    display.SaveTIFF16((root / "display_image" / "grey16.tif").string().c_str());
    display.Save(Wide(root / "display_image" / "plane.flt").c_str());
    // The 16 characters after the dashes are the frame data: 4 x 2 pixels x 2 frames, one byte
    // each. The RF file below holds 128 bytes, two for each of its 32 x 2 samples.
    Text(root / "display_image" / "frames.sw",
         "RES_BUF_WIDTH 4\nRES_BUF_HEIGHT 2\nRES_BUF_FRAMES 2\nRES_RF_SAMPLES 64\nRES_RF_VECTORS 2\n"
         "RES_BIN_IM_FILENAME frames.bin\nRES_BUF_RF false\n---\n0123456789abcdef");
    Text(root / "display_image" / "rf.sw",
         "RES_BUF_WIDTH 2\nRES_BUF_HEIGHT 2\nRES_BUF_FRAMES 1\nRES_RF_SAMPLES 32\nRES_RF_VECTORS 2\n"
         "RES_BIN_IM_FILENAME frames.bin\nRES_BUF_RF TRUE\n---\n" + std::string(128, '\x7f'));
    // Figure files written by the figure document: a data file holding figures of several
    // types with their text file, and a text file of inline curves and bars only.
    {
        CNebFile doc;
        const float h[6] = {0, 1, 2, 3, 4, 5};
        doc.ReadHMap(h, 3, 2);
        doc.ReadCurve(h, h, nullptr, 6, true);
        doc.SetTicks(0, "a;b");
        doc.Save(Wide(root / "figure" / "doc.nbs").c_str());
        CNebFile bars;
        const int ints[3] = {-1, 0, 7};
        const SColor colors[3] = {SColor(255, 0, 0), SColor(0, 255, 0), SColor(0, 0, 255)};
        bars.ReadBuffer<int, float, int>(NebBar3D, ints, 3, h, 3, ints, 3, colors, 3);
        bars.SaveNBD(Wide(root / "figure" / "bars.nbd").c_str());
        CNebFile curves;
        curves.ReadCurve(h, h, h, 6, false);
        // SetString is a separate call, so a lambda run on the spot builds the filled token table
        // in the middle of the argument list.
        curves.ReadHisto1V([] { CToken t; t.SetString("1 2 2 3"); return t; }(), 3, 0, 0, true);
        curves.ReadCurve(nullptr, h, nullptr, 2, true);
        curves.Save(Wide(root / "figure" / "curves.nbs").c_str());
    }
    // Colour channels far beyond 0..255, on the shared keys and a figure's.
    Text(root / "figure" / "wide-colours.nbs",
         "QOR++ NEB token file\n\nBKRGB 2147483647 -2147483648 300\nAxis 1 -5 128 2147483647\n"
         "BEGIN_CURVE\nY 1 2\nPointRGB 2147483647 0 255\nEdgeRGB -1 256 17\nSurfRGB 1000 -1000 2147483647\n"
         "END_CURVE\n");

    // Shape files written by the shape manager: one shape of every kind with layers, styles,
    // info texts and every container, and a drawing of nested groups.
    {
        SColorTable::Initialize();
        CDispMgr mgr;
        mgr.SetCanvSize(200, 100);
        mgr.SetCanvColor(10, 20, 30);
        const SLayer layers[] = {SLayer(true, 7, "0"), SLayer(false, 1, "cut lines 3mm")};
        mgr.SetLayerTable(layers, 2);
        const SColor red(255, 0, 0), blue(0, 0, 255);
        mgr.AddPoint(CPt2D<double>(1.5, 2.25), 3, 4.5f, red, true);
        mgr.AddArrow(CLine2D<double>(10, 10, 60, 20), blue, true);
        mgr.SetInfo(1, wxString("info\nover two lines"));
        mgr.AddRuler(CLine2D<double>(0, 90, 150, 90), red, false);
        mgr.AddRect(CRect<double>(5, 6, 40, 30), red, true);
        // The shape is picked by its index, which follows from the order of the calls above.
        // Adding a shape earlier would move the layer and line style to a different one.
        mgr.GetPtr(3)->SetLayer(1);
        mgr.GetPtr(3)->SetLineStyle(2);
        // Shapes made with new are handed to the manager and not deleted here. Members of a group,
        // colour bar, legend or part are handed to their container in the same way.
        mgr.Add(new CImgDisp(CRectDisp(CRect<double>(100, 10, 140, 40), blue, true), true, "picture.png"));
        mgr.AddRectRot(CRectRot<double>(50, 50, 30, 10, 0.5), blue, true);
        mgr.AddGridRuler(CRectRot<double>(120, 60, 40, 20, -0.25), red, true);
        mgr.Add(new CArcDisp(CArc<double>(30, 70, 12, 0.1, 2.5), blue, true));
        mgr.AddFan(CFan<double>(70, 70, 9, 1, 4), blue, true);
        mgr.AddProtractor(CFan<double>(160, 30, 20, 0, 1.2), red, true);
        mgr.AddCircle(CCircle<double>(180, 80, 6.5), red, true);
        mgr.AddEllipse(CEllipse<double>(90, 30, 20, 8, 0.75), blue, true);
        const std::vector<CPt2D<double>> square = {{10, 40}, {30, 40}, {30, 60}, {10, 60}};
        mgr.Add(new CPolyDisp(square, false, red, true));
        mgr.Add(new CPolyDisp(square, {0, 0.5, 0, -0.25}, true, blue, true));
        const std::vector<CPt2D<double>> ring = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {5, 15}, {15, 15}};
        // Splits the seven points into rims: the first four are the outer square, the last three
        // the hole. The sizes have to add up to the number of points.
        const int sizes[] = {4, 3};
        mgr.Add(new CRingDisp(ring, sizes, 2, blue, true));
        mgr.Add(new CNCSplDisp(std::vector<CPt2D<double>>{{0, 0}, {10, 5}, {20, 0}}, red, true, false, true, 5));
        // The literal is split after \x9f because a hexadecimal escape takes in every hex digit
        // that follows, and the e of the next piece is one.
        mgr.AddText(wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f""e, text\nsecond  line"), CPt2D<double>(20, 80), 0.5,
                    HorAlignRight, VerAlignMiddle, red, true);
        CGroupDisp* group = new CGroupDisp;
        group->Add(new CLineDisp(CLine2D<double>(1, 1, 5, 5), red, true));
        group->SetInfo(wxString("group"), 0);
        mgr.Add(group);
        CColorbar* bar = new CColorbar;
        bar->Add(new CRectDisp(CRect<double>(190, 10, 195, 20), blue, false));
        mgr.Add(bar);
        CLegend* legend = new CLegend;
        legend->Add(new CPtDisp(CPt2D<double>(3, 97), 1, 2, blue, false));
        mgr.Add(legend);
        CPart* part = new CPart;
        part->Add(new CRingDisp(CRing2D<double>(square), red, true));
        mgr.Add(part);
        SaveSHP(Wide(root / "shp" / "every_kind.shp").c_str(), &mgr);

        CDispMgr nested;
        nested.SetCanvSize(50, 50);
        CGroupDisp* outer = new CGroupDisp;
        CGroupDisp* inner = new CGroupDisp;
        inner->Add(new CCircleDisp(CCircle<double>(5, 5, 2), red, true));
        inner->Add(new CPolyDisp(square, true, blue, true));
        // The inner group goes into the outer one and only the outer one into the drawing, so the
        // shapes sit at two different depths.
        outer->Add(inner);
        outer->Add(new CPtDisp(CPt2D<double>(9, 9), 2, 3, red, true));
        nested.Add(outer);
        SaveSHP(Wide(root / "shp" / "nested.shp").c_str(), &nested);
    }

    DicomSeeds(root / "dicom");

    {
        // AVI videos of our own writer: 8-bit with a palette, 24-bit with odd rows, 16-bit.
        SColorTable::Initialize();
        const float values[12] = {0, 1, 2, 3, 40, 50, 60, 70, 200, 210, 220, 255};
        // Only the first row of five pixels is given; the other 30 bytes are zero, which makes two
        // black rows. A row of 5 x 3 = 15 bytes isn't a multiple of four, so it needs padding in
        // the video.
        const unsigned char rgb[5 * 3 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 100, 50};
        CGenAVI pal;
        if (pal.Create(Wide(root / "avi" / "pal8.avi").c_str(), 4, 3, 8, 3, 10)) {
            pal.AddImage(values, 0, 255);
            // The same picture with the two limits exchanged, as a second frame.
            pal.AddImage(values, 255, 0);
            pal.Close();
        }
        CGenAVI colour;
        if (colour.Create(Wide(root / "avi" / "bgr24.avi").c_str(), 5, 3, 24, 0, 0.2)) {
            colour.AddImage(rgb);
            colour.Close();
        }
        CGenAVI deep;
        if (deep.Create(Wide(root / "avi" / "grey16.avi").c_str(), 4, 3, 16, 0, 30)) {
            deep.AddImage(values, 0, 255);
            deep.Close();
        }
    }

    {
        // A written face-recognition network is some 30 MB of weights: the seed keeps its first
        // 64 KB (every layer's version, the input and the first convolution) behind the byte that
        // makes the target read the rest as a network.
        fs::create_directories(root / "face_model");
        const fs::path net = root / "face_model" / "net_random.tmp";
        if (SaveRandomFaceNetwork(net.string().c_str())) {
            std::ifstream in(net, std::ios::binary);
            // One byte for the marker and 65536 for the network's start, which is read in behind
            // it.
            std::vector<uint8_t> head(1 + 65536, 0);
            head[0] = 1;
            in.read(reinterpret_cast<char*>(head.data() + 1), 65536);
            // Cuts the buffer to what was really read, so a network file shorter than 64 KB
            // doesn't leave a tail of zeros in the seed.
            head.resize(1 + size_t(in.gcount()));
            Bytes(root / "face_model" / "net_random_head.bin", head);
        }
        // Stands outside the if so that a file left by a failed save goes too; removing a file
        // that doesn't exist isn't an error. The input stream has closed with its block by now,
        // which Windows needs before the file can be deleted.
        fs::remove(net);
    }

    return 0;
}
