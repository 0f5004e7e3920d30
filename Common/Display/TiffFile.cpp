// TIFF files of 8 and 16 bits read through libtiff, strip by strip or tile by tile.
#include "Display/TiffFile.h"

#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace QOR {

namespace {

// Closes the file however the reading ends.
struct STiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// A tile may reach beyond the picture (one tile for a small picture), but at most half of a
// large tile may lie outside it.
constexpr uint64_t kTileBytesFloor = 64ull << 20;
// Strips up to this size are decoded whole; larger ones a row at a time, so that a header that
// promises one huge strip costs no huge buffer.
constexpr uint64_t kWholeStripBytes = 4ull << 20;
// A row or tile buffer larger than this is made only when the stored bytes of its strip or tile
// can decode to it, so that a small file cannot ask for gigabytes before a byte is decoded.
constexpr uint64_t kUncheckedBufferBytes = 4ull << 20;
// The largest row or tile buffer made whatever the compression says: a row of 22 million pixels
// of 16-bit colour, a tile of 6,600 x 6,600 of them. Real files' tiles are a few megabytes.
constexpr uint64_t kMaxRowBufferBytes = 256ull << 20;

// The most stored bytes of one strip or tile that lie inside the file: libtiff reads them whole
// into a buffer of its own before decoding.
uint64_t TiffLargestStoredStrile(TIFF* tif, uint64_t fileBytes)
{
    uint64_t largest = 0;
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t strile = 0; strile < count && largest < fileBytes; ++strile) {
        const uint64_t offset = TIFFGetStrileOffset(tif, strile);
        if (offset < fileBytes)
            largest = std::max(largest, std::min(TIFFGetStrileByteCount(tif, strile), fileBytes - offset));
    }
    return largest;
}

// The most bytes one stored byte decodes to, generously: PackBits repeats a byte at most 128
// times for two bytes; an LZW code of 9 bits or more adds at most one byte to the longest string
// before it and 4094 codes come between clears (at most about 1700); deflate gives at most 258
// bytes for two bits; a JPEG block of 64 samples takes at least a bit (at most 1024 with
// subsampled colour); LZMA's range coder gives a match of 273 bytes for no less than 0.3 bits
// (14 choices of at least 0.022 bits); a zstd block of 128 KB takes at least four bytes. Other
// compressions get zstd's.
uint64_t TiffExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_LZW:
        return 2048;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
    case COMPRESSION_PIXARLOG:
        return 4096;
    case COMPRESSION_LZMA:
        return 8192;
    default:
        return 32768;
    }
}

// Whether the stored bytes of strip or tile strile (those inside the file) can decode to bytes.
bool TiffStrileCanHold(TIFF* tif, uint32_t strile, uint64_t bytes, uint64_t fileBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t expansion = TiffExpansion(compression);
    const uint64_t offset = TIFFGetStrileOffset(tif, strile);
    const uint64_t stored = offset >= fileBytes ? 0 : std::min(TIFFGetStrileByteCount(tif, strile), fileBytes - offset);
    // A kilobyte besides, for the headers of the stored stream.
    const uint64_t needed = bytes > 1024 ? (bytes - 1024 + expansion - 1) / expansion : 0;
    return stored >= needed;
}

bool ReadTiffTileRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample,
                      int planes, uint64_t fileBytes, uint64_t sinkBytes, CTiffRowSink* sink, SReason* why)
{
    uint32_t tileWidth = 0, tileLength = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (tileWidth == 0 || tileLength == 0) {
        *why = {QOR_UI_TEXT("The TIFF tiles have no size"), {}};
        return false;
    }
    const bool separate = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;
    const uint64_t pixelBytes = uint64_t(bytesPerSample) * (separate ? 1u : uint64_t(samplesPerPixel));
    const uint64_t tileRowBytes = uint64_t(tileWidth) * pixelBytes;
    const uint64_t needed = tileRowBytes * tileLength;
    const uint64_t inside = uint64_t(std::min(tileWidth, width)) * std::min(tileLength, height) * pixelBytes;
    const tmsize_t tileBytes = TIFFTileSize(tif);
    if (needed > std::max(kTileBytesFloor, 2 * inside) || needed > kMaxRowBufferBytes) {
        *why = {QOR_UI_TEXT("The TIFF tiles are too large"), {}};
        return false;
    }
    if (tileBytes <= 0 || uint64_t(tileBytes) < needed) {
        *why = {QOR_UI_TEXT("The TIFF tiles are of a layout that cannot be read"), {}};
        return false;
    }
    if (uint64_t(tileBytes) > kMaxRowBufferBytes ||
        !FitsReadBudget(AddReadBytes(sinkBytes, uint64_t(tileBytes) + TiffLargestStoredStrile(tif, fileBytes)))) {
        *why = {QOR_UI_TEXT("The picture is too large"), {}};
        return false;
    }
    // Not cleared: only what libtiff decodes into it is read, and pages it never reaches cost
    // no memory.
    std::unique_ptr<unsigned char[]> tile;
    for (uint32_t y0 = 0; y0 < height; y0 += tileLength) {
        const uint32_t bandRows = std::min(tileLength, height - y0);
        bool grown = false;
        for (uint32_t x0 = 0; x0 < width; x0 += tileWidth) {
            const uint32_t columns = std::min(tileWidth, width - x0);
            for (int plane = 0; plane < (separate ? planes : 1); ++plane) {
                auto fail = [&](const char* text) {
                    *why = {text, {std::to_string(x0), std::to_string(y0)}};
                    return false;
                };
                if (uint64_t(tileBytes) > kUncheckedBufferBytes &&
                    !TiffStrileCanHold(tif, TIFFComputeTile(tif, x0, y0, 0, uint16_t(plane)), uint64_t(tileBytes),
                                       fileBytes))
                    return fail(QOR_UI_TEXT("The TIFF tile at %s, %s holds less data than its pixels need"));
                if (!tile)
                    tile.reset(new unsigned char[size_t(tileBytes)]);
                if (TIFFReadTile(tif, tile.get(), x0, y0, 0, uint16_t(plane)) != tileBytes)
                    return fail(QOR_UI_TEXT("The TIFF tile at %s, %s cannot be read"));
                // Room for the band's rows once its first tile has come.
                if (!grown && !sink->Grow(y0 + bandRows)) {
                    *why = {QOR_UI_TEXT("Insufficient memory"), {}};
                    return false;
                }
                grown = true;
                for (uint32_t r = 0; r < bandRows; ++r)
                    sink->Put(y0 + r, x0, columns, tile.get() + size_t(r) * size_t(tileRowBytes),
                              separate ? plane : -1);
            }
        }
    }
    return true;
}

bool ReadTiffStripRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample,
                       int planes, uint64_t fileBytes, uint64_t sinkBytes, CTiffRowSink* sink, SReason* why)
{
    uint32_t rowsPerStrip = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const bool separate = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(bytesPerSample) * (separate ? 1u : uint64_t(samplesPerPixel));
    if (TIFFScanlineSize64(tif) != rowBytes) {
        *why = {QOR_UI_TEXT("The TIFF strips are of a layout that cannot be read"), {}};
        return false;
    }
    const bool wholeStrips = uint64_t(rowsPerStrip) * rowBytes <= kWholeStripBytes;
    const uint32_t band = wholeStrips ? rowsPerStrip : 1;
    const bool inPlace = !separate && sink->InPlace();
    // The band buffer (none when decoding in place, but counted) and libtiff's stored strip.
    const uint64_t bandBytes = uint64_t(band) * rowBytes;
    if (bandBytes > kMaxRowBufferBytes ||
        !FitsReadBudget(AddReadBytes(sinkBytes, bandBytes + TiffLargestStoredStrile(tif, fileBytes)))) {
        *why = {QOR_UI_TEXT("The picture is too large"), {}};
        return false;
    }
    std::unique_ptr<unsigned char[]> buffer;   // not cleared, as the tiles' buffer
    for (int plane = 0; plane < (separate ? planes : 1); ++plane)
        for (uint32_t y0 = 0; y0 < height; y0 += band) {
            const uint32_t rows = std::min(band, height - y0);
            // A strip decoded a row at a time must be able to hold its rows before room is made
            // for the first of them.
            if (!wholeStrips && y0 % rowsPerStrip == 0 && rowBytes > kUncheckedBufferBytes &&
                !TiffStrileCanHold(tif, TIFFComputeStrip(tif, y0, uint16_t(plane)),
                                   uint64_t(std::min(rowsPerStrip, height - y0)) * rowBytes, fileBytes)) {
                *why = {QOR_UI_TEXT("The TIFF strip of row %s holds less data than its rows need"), {std::to_string(y0)}};
                return false;
            }
            // The sink that keeps the samples as stored is decoded into; any other gets its room
            // once the rows have come.
            const bool grow = plane == 0;
            if (inPlace && grow && !sink->Grow(y0 + rows)) {
                *why = {QOR_UI_TEXT("Insufficient memory"), {}};
                return false;
            }
            unsigned char* into = inPlace ? sink->Direct(y0) : nullptr;
            if (!into) {
                if (!buffer)
                    buffer.reset(new unsigned char[size_t(band) * size_t(rowBytes)]);
                into = buffer.get();
            }
            const tmsize_t bytes = tmsize_t(uint64_t(rows) * rowBytes);
            const bool read = wholeStrips ? TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, uint16_t(plane)), into, bytes) == bytes
                                          : TIFFReadScanline(tif, into, y0, uint16_t(plane)) >= 0;
            if (!read) {
                *why = {QOR_UI_TEXT("The TIFF strip of row %s cannot be read"), {std::to_string(y0)}};
                return false;
            }
            if (inPlace)
                continue;
            if (grow && !sink->Grow(y0 + rows)) {
                *why = {QOR_UI_TEXT("Insufficient memory"), {}};
                return false;
            }
            for (uint32_t r = 0; r < rows; ++r)
                sink->Put(y0 + r, 0, width, into + size_t(r) * size_t(rowBytes), separate ? plane : -1);
        }
    return true;
}

// The samples of a picture as ReadTiff gives them, written as the rows come.
class CTiffPictureSink : public CTiffRowSink {
public:
    enum EKind { Grey8, Rgb8, Palette8, Grey16, Grey16Wide, Rgb16 };

    CTiffPictureSink(SPictureSamples* out, EKind kind, int samplesPerPixel, bool inverted, uint16_t* const map[3],
                     bool wideMap, bool sizeKnown)
        : m_out(out), m_kind(kind), m_samples(size_t(samplesPerPixel)), m_inverted(inverted), m_wideMap(wideMap),
          m_width(size_t(out->width)), m_full(size_t(out->width) * size_t(out->height) * size_t(out->channels))
    {
        for (int c = 0; c < 3; ++c)
            m_map[c] = map[c];
        // A file whose size vouches for its samples gets all its memory at once.
        if (sizeKnown) {
            if (kind == Grey16Wide)
                ReservePicture(&out->words, m_full);
            else
                ReservePicture(&out->bytes, m_full);
        }
    }

    bool Grow(uint32_t rows) override
    {
        const size_t size = size_t(rows) * m_width * size_t(m_out->channels);
        try {
            if (m_kind == Grey16Wide)
                GrowPicture(&m_out->words, size, m_full);
            else
                GrowPicture(&m_out->bytes, size, m_full);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    bool InPlace() const override
    {
        return (m_kind == Grey8 && m_samples == 1 && !m_inverted) || (m_kind == Rgb8 && m_samples == 3);
    }

    unsigned char* Direct(uint32_t y) override
    {
        return InPlace() ? m_out->bytes.data() + size_t(y) * m_width * size_t(m_out->channels) : nullptr;
    }

    void Put(uint32_t y, uint32_t x, uint32_t count, const unsigned char* src, int plane) override
    {
        const size_t at = size_t(y) * m_width + x, n = count;
        // Between the pixels of the source: every sample of a pixel, or one of a plane.
        const size_t step = plane < 0 ? m_samples : 1;
        const size_t first = plane < 0 ? 0 : size_t(plane);
        if ((m_kind != Rgb8 && m_kind != Rgb16 && first > 0) || first > 2)
            return;   // a plane this picture does not use
        unsigned char* bytes = m_out->bytes.data();
        auto word = [src](size_t k) {
            uint16_t v;
            std::memcpy(&v, src + 2 * k, 2);
            return v;
        };
        switch (m_kind) {
        case Grey8:
            if (step == 1 && !m_inverted)
                std::memcpy(bytes + at, src, n);
            else
                for (size_t i = 0; i < n; ++i)
                    bytes[at + i] = m_inverted ? (unsigned char)(255 - src[i * step]) : src[i * step];
            break;
        case Rgb8:
            if (plane < 0 && m_samples == 3)
                std::memcpy(bytes + 3 * at, src, 3 * n);
            else if (plane < 0)
                for (size_t i = 0; i < n; ++i)
                    for (size_t c = 0; c < 3; ++c)
                        bytes[3 * (at + i) + c] = src[i * step + c];
            else
                for (size_t i = 0; i < n; ++i)
                    bytes[3 * (at + i) + first] = src[i];
            break;
        case Palette8:
            for (size_t i = 0; i < n; ++i)
                for (size_t c = 0; c < 3; ++c) {
                    const uint16_t entry = m_map[c][src[i * step]];
                    bytes[3 * (at + i) + c] = (unsigned char)(m_wideMap ? entry >> 8 : entry);
                }
            break;
        case Grey16:
            for (size_t i = 0; i < n; ++i) {
                const uint16_t v = word(i * step);
                bytes[at + i] = (unsigned char)((m_inverted ? 65535 - v : v) >> 8);
            }
            break;
        case Grey16Wide:
            for (size_t i = 0; i < n; ++i)
                m_out->words[at + i] = word(i * step);   // as the file holds it, as the 16-bit grey reader keeps it
            break;
        case Rgb16:
            for (size_t i = 0; i < n; ++i)
                for (size_t c = plane < 0 ? 0 : first; c < (plane < 0 ? 3 : first + 1); ++c)
                    bytes[3 * (at + i) + c] = (unsigned char)((word(i * step + (plane < 0 ? c : 0)) + 128) / 257);
            break;
        }
    }

private:
    SPictureSamples* m_out;
    EKind m_kind;
    size_t m_samples;
    bool m_inverted;
    bool m_wideMap;
    size_t m_width;
    size_t m_full;
    const uint16_t* m_map[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

CQuietTiff::CQuietTiff() : m_error(TIFFSetErrorHandler(nullptr)), m_warning(TIFFSetWarningHandler(nullptr)) {}

CQuietTiff::~CQuietTiff()
{
    TIFFSetErrorHandler(m_error);
    TIFFSetWarningHandler(m_warning);
}

TIFF* OpenTiffForReading(const char* name)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    // No single buffer of libtiff's own (offsets of strips, a stored strip) beyond the whole budget.
    const uint64_t budget = ReadMemoryBudget();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<uint64_t>(budget, uint64_t(INT64_MAX))));
    TIFF* tif = TIFFOpenExt(name, "rm", options);
    TIFFOpenOptionsFree(options);
    return tif;
}

bool IsTiffSignature(const unsigned char* head, size_t size)
{
    return size >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
}

bool ReadTiffRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample, int planes,
                  uint64_t fileBytes, uint64_t sinkBytes, CTiffRowSink* sink, SReason* why)
{
    if (width == 0 || height == 0 || samplesPerPixel < 1 || (bytesPerSample != 1 && bytesPerSample != 2)) {
        *why = {QOR_UI_TEXT("The TIFF picture has no size"), {}};
        return false;
    }
    planes = std::clamp(planes, 1, samplesPerPixel);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression)) {
        *why = {QOR_UI_TEXT("The TIFF compression cannot be decoded"), {}};
        return false;
    }
    try {
        return TIFFIsTiled(tif)
                   ? ReadTiffTileRows(tif, width, height, samplesPerPixel, bytesPerSample, planes, fileBytes, sinkBytes,
                                      sink, why)
                   : ReadTiffStripRows(tif, width, height, samplesPerPixel, bytesPerSample, planes, fileBytes,
                                       sinkBytes, sink, why);
    } catch (const std::bad_alloc&) {
        *why = {QOR_UI_TEXT("Insufficient memory"), {}};
        return false;
    }
}

EPictureRead ReadTiff(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels)
{
    long long fileBytes = 0;
    std::string name;
    if (!IsRegularFile(path, &fileBytes) || !WidePathToNarrow(path, &name))
        return EPictureRead::NotHandled;
    CQuietTiff quiet;
    // Read, not mapped ("m"): a mapped file's pages count in the process's memory while it is open.
    std::unique_ptr<TIFF, STiffCloser> tif(OpenTiffForReading(name.c_str()));
    if (!tif)
        return EPictureRead::NotHandled;
    const bool tiled = TIFFIsTiled(tif.get()) != 0;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samplesPerPixel = 1, sampleFormat = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT, extraSamples = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraSamples, &extraKinds);
    if (TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        // As libtiff's RGBA reader takes a file without the tag: by its count of colour samples.
        const int colours = int(samplesPerPixel) - int(extraSamples);
        if (colours != 1 && colours != 3)
            return EPictureRead::NotHandled;
        photometric = colours == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    }
    if ((bits != 8 && bits != 16) || sampleFormat != SAMPLEFORMAT_UINT || orientation != ORIENTATION_TOPLEFT ||
        width == 0 || height == 0)
        return EPictureRead::NotHandled;
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && bits == 8 && samplesPerPixel == 3) {
        // libtiff's JPEG codec gives the strips and tiles as RGB.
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
    // The toolkit keeps the alpha of strips with extra samples: they stay its own.
    if (!tiled && samplesPerPixel > colourSamples)
        return EPictureRead::NotHandled;
    uint16_t* map[3] = {nullptr, nullptr, nullptr};
    if (palette && TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) != 1)
        return EPictureRead::NotHandled;
    auto fail = [path](const SReason& why) {
        ReportReason("ReadTiff", why, PathText(path));
        return EPictureRead::Failed;
    };
    const int bytesPerSample = bits / 8;
    const bool wideOut = grey && bits == 16 && wideGrey;
    // The samples as given (one or three a pixel, 16-bit grey kept wide) and the window's plane.
    const uint64_t sinkBytes = PictureOpenBytes(width, height, (grey ? 1 : 3) * (wideOut ? 2 : 1));
    if (!PictureFitsMemory(width, height, maxPixels) || !FitsReadBudget(sinkBytes)) {
        ReportError("ReadTiff", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPictureRead::Failed;
    }
    const bool uncompressed = compression == COMPRESSION_NONE;
    if (uncompressed && (long long)width * height * samplesPerPixel * bytesPerSample > fileBytes)
        return fail({QOR_UI_TEXT("The TIFF file is cut short"), {}});
    // Palette entries of 16 bits keep their high bytes; a palette of 8-bit entries stands.
    bool wideMap = false;
    for (int i = 0; palette && i < 256; ++i)
        wideMap = wideMap || map[0][i] > 255 || map[1][i] > 255 || map[2][i] > 255;
    SPictureSamples out;
    out.width = int(width);
    out.height = int(height);
    out.channels = grey ? 1 : 3;
    CTiffPictureSink::EKind kind = CTiffPictureSink::Rgb8;
    if (palette)
        kind = CTiffPictureSink::Palette8;
    else if (grey)
        kind = bits == 8 ? CTiffPictureSink::Grey8 : wideGrey ? CTiffPictureSink::Grey16Wide : CTiffPictureSink::Grey16;
    else if (bits == 16)
        kind = CTiffPictureSink::Rgb16;
    SReason why;
    try {
        CTiffPictureSink sink(&out, kind, samplesPerPixel, photometric == PHOTOMETRIC_MINISWHITE, map, wideMap,
                              uncompressed);
        if (!ReadTiffRows(tif.get(), width, height, samplesPerPixel, bytesPerSample, colourSamples, uint64_t(fileBytes),
                          sinkBytes, &sink, &why))
            return fail(why);
    } catch (const std::bad_alloc&) {
        return fail({QOR_UI_TEXT("Insufficient memory"), {}});
    }
    *samples = std::move(out);
    return EPictureRead::Read;
}

}  // namespace QOR
