// TIFF files of 8 and 16 bits read through libtiff, strip by strip or tile by tile.
#include "Display/TiffFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace QOR {

namespace {

// Closes the file however the reading ends.
struct STiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// A tile may be larger than the picture (one tile for a small picture), but not without bound.
constexpr uint64_t kTileBytesFloor = 64ull << 20;
// Strips up to this size are decoded whole; larger ones a row at a time, so that a header that
// promises one huge strip costs no huge buffer.
constexpr uint64_t kWholeStripBytes = 4ull << 20;

bool ReadTiffTileRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample,
                      int planes, CTiffRowSink* sink, SReason* why)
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
    const uint64_t pixelBytes = uint64_t(samplesPerPixel) * uint64_t(bytesPerSample);
    const uint64_t tileRowBytes = uint64_t(tileWidth) * (separate ? uint64_t(bytesPerSample) : pixelBytes);
    const uint64_t needed = tileRowBytes * tileLength;
    const uint64_t pictureBytes = uint64_t(width) * height * pixelBytes;
    const tmsize_t tileBytes = TIFFTileSize(tif);
    if (needed > std::max(kTileBytesFloor, 2 * pictureBytes)) {
        *why = {QOR_UI_TEXT("The TIFF tiles are too large"), {}};
        return false;
    }
    if (tileBytes <= 0 || uint64_t(tileBytes) < needed) {
        *why = {QOR_UI_TEXT("The TIFF tiles are of a layout that cannot be read"), {}};
        return false;
    }
    std::vector<unsigned char> tile(static_cast<size_t>(tileBytes));
    for (uint32_t y0 = 0; y0 < height; y0 += tileLength) {
        const uint32_t bandRows = std::min(tileLength, height - y0);
        if (!sink->Grow(y0 + bandRows)) {
            *why = {QOR_UI_TEXT("Insufficient memory"), {}};
            return false;
        }
        for (uint32_t x0 = 0; x0 < width; x0 += tileWidth) {
            const uint32_t columns = std::min(tileWidth, width - x0);
            for (int plane = 0; plane < (separate ? planes : 1); ++plane) {
                if (TIFFReadTile(tif, tile.data(), x0, y0, 0, uint16_t(plane)) < 0) {
                    *why = {QOR_UI_TEXT("The TIFF tile at %s, %s cannot be read"),
                            {std::to_string(x0), std::to_string(y0)}};
                    return false;
                }
                for (uint32_t r = 0; r < bandRows; ++r)
                    sink->Put(y0 + r, x0, columns, tile.data() + size_t(r) * size_t(tileRowBytes), separate ? plane : -1);
            }
        }
    }
    return true;
}

bool ReadTiffStripRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample,
                       int planes, CTiffRowSink* sink, SReason* why)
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
    std::vector<unsigned char> buffer;
    for (int plane = 0; plane < (separate ? planes : 1); ++plane)
        for (uint32_t y0 = 0; y0 < height; y0 += band) {
            const uint32_t rows = std::min(band, height - y0);
            if (plane == 0 && !sink->Grow(y0 + rows)) {
                *why = {QOR_UI_TEXT("Insufficient memory"), {}};
                return false;
            }
            unsigned char* direct = separate ? nullptr : sink->Direct(y0);
            if (!direct && buffer.empty())
                buffer.resize(size_t(band) * size_t(rowBytes));
            unsigned char* into = direct ? direct : buffer.data();
            const tmsize_t bytes = tmsize_t(uint64_t(rows) * rowBytes);
            const bool read = wholeStrips ? TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, uint16_t(plane)), into, bytes) == bytes
                                          : TIFFReadScanline(tif, into, y0, uint16_t(plane)) >= 0;
            if (!read) {
                *why = {QOR_UI_TEXT("The TIFF strip of row %s cannot be read"), {std::to_string(y0)}};
                return false;
            }
            if (!direct)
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

    unsigned char* Direct(uint32_t y) override
    {
        const bool asStored = (m_kind == Grey8 && m_samples == 1 && !m_inverted) || (m_kind == Rgb8 && m_samples == 3);
        return asStored ? m_out->bytes.data() + size_t(y) * m_width * size_t(m_out->channels) : nullptr;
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

bool IsTiffSignature(const unsigned char* head, size_t size)
{
    return size >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
}

bool ReadTiffRows(TIFF* tif, uint32_t width, uint32_t height, int samplesPerPixel, int bytesPerSample, int planes,
                  CTiffRowSink* sink, SReason* why)
{
    if (width == 0 || height == 0 || samplesPerPixel < 1 || (bytesPerSample != 1 && bytesPerSample != 2)) {
        *why = {QOR_UI_TEXT("The TIFF picture has no size"), {}};
        return false;
    }
    planes = std::clamp(planes, 1, samplesPerPixel);
    try {
        return TIFFIsTiled(tif) ? ReadTiffTileRows(tif, width, height, samplesPerPixel, bytesPerSample, planes, sink, why)
                                : ReadTiffStripRows(tif, width, height, samplesPerPixel, bytesPerSample, planes, sink, why);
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
    std::unique_ptr<TIFF, STiffCloser> tif(TIFFOpen(name.c_str(), "rm"));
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
    if (!PictureFitsMemory(width, height, maxPixels)) {
        ReportError("ReadTiff", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPictureRead::Failed;
    }
    const int bytesPerSample = bits / 8;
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
        if (!ReadTiffRows(tif.get(), width, height, samplesPerPixel, bytesPerSample, colourSamples, &sink, &why))
            return fail(why);
    } catch (const std::bad_alloc&) {
        return fail({QOR_UI_TEXT("Insufficient memory"), {}});
    }
    *samples = std::move(out);
    return EPictureRead::Read;
}

}  // namespace QOR
