// BMP pictures read by our own readers: plain (palette, 24 and 32 bits, run-length encoded) and
// bit-field colours.
#include "Display/BmpFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace QOR {

namespace {

struct SBmpFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

uint32_t BmpLe32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t BmpLe16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

constexpr size_t kBmpHeadBytes = 66;   // file header, 40-byte info header and three masks
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiAlphaBitFields = 6;

// Sizes from a header multiplied before they are checked: rows of 2^33 bytes times 2^31 rows.
using BmpWide = __int128;

// The most pixels a run-length picture may have whatever the length of its runs.
constexpr long long kRunPicturePixels = 1LL << 24;

// The file opened for reading with its first kBmpHeadBytes bytes (or fewer, *got) read into
// head; null for a path that is no regular file or cannot be opened.
std::unique_ptr<std::FILE, SBmpFileCloser> OpenBmpFile(const wchar_t* path, unsigned char* head, size_t* got,
                                                      long long* fileBytes)
{
    std::string name;
    if (!IsRegularFile(path, fileBytes) || !WidePathToNarrow(path, &name))
        return nullptr;
    std::unique_ptr<std::FILE, SBmpFileCloser> file(std::fopen(name.c_str(), "rb"));
    if (file)
        *got = std::fread(head, 1, kBmpHeadBytes, file.get());
    return file;
}

bool IsPlainBmpDepth(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// What a plain BMP's headers say, from either kind of info header.
struct SPlainBmpLayout {
    bool os2 = false;
    uint32_t headerBytes = 0;
    uint32_t offset = 0;        // of the pixels, from the file header
    uint32_t bits = 0;
    uint32_t compression = kBiRgb;
    uint32_t colours = 0;       // the header's colour count, 0 for all 2^bits
    long long width = 0;
    long long height = 0;       // rows, positive
    bool topDown = false;
};

// False for a file that is not a plain BMP of the layouts the reader takes.
bool ReadPlainBmpLayout(const unsigned char* head, size_t size, SPlainBmpLayout* l)
{
    if (size < 26 || head[0] != 'B' || head[1] != 'M')
        return false;
    l->headerBytes = BmpLe32(head + 14);
    l->offset = BmpLe32(head + 10);
    if (l->headerBytes == 12) {
        // OS/2: unsigned 16-bit sizes, rows always from the bottom, no compression. Heights
        // that would be negative as 16-bit numbers are left to the toolkit.
        l->os2 = true;
        l->width = BmpLe16(head + 18);
        l->height = BmpLe16(head + 20);
        l->bits = BmpLe16(head + 24);
        return l->height <= 32767 && IsPlainBmpDepth(l->bits);
    }
    if (l->headerBytes < 40 || size < 54)
        return false;
    l->width = int32_t(BmpLe32(head + 18));
    const long long rows = int32_t(BmpLe32(head + 22));
    l->topDown = rows < 0;
    l->height = rows < 0 ? -rows : rows;
    l->bits = BmpLe16(head + 28);
    l->compression = BmpLe32(head + 30);
    l->colours = BmpLe32(head + 46);
    return l->compression == kBiRle8 || l->compression == kBiRle4 ||
           (l->compression == kBiRgb && IsPlainBmpDepth(l->bits));
}

// The bytes of a file from a position on, read in blocks; -1 past the end.
class CBmpByteSource {
public:
    CBmpByteSource(std::FILE* file, long long bytes) : m_file(file), m_left(bytes) {}
    int Next()
    {
        if (m_at == m_count) {
            m_at = 0;
            m_count = m_left > 0 ? std::fread(m_buffer, 1, size_t(std::min<long long>(m_left, sizeof m_buffer)), m_file) : 0;
            m_left -= (long long)m_count;
            if (m_count == 0)
                return -1;
        }
        return m_buffer[m_at++];
    }

private:
    std::FILE* m_file;
    long long m_left;
    unsigned char m_buffer[1 << 16];
    size_t m_at = 0;
    size_t m_count = 0;
};

// The palette as the pixels use it: 256 entries, black beyond those of the file.
struct SBmpPalette {
    unsigned char rgb[256][3] = {};
    bool grey = true;   // every entry an index of the picture's bits can reach is grey
};

// Row conversions: the source (a block of the file) and the samples never overlap, which the
// compiler must be told to make these loops several times faster.
template <size_t kStep>   // bytes a pixel of the file: 3 or 4
void BmpBlueFirstToRgb(const unsigned char* __restrict src, unsigned char* __restrict dst, size_t pixels)
{
    for (size_t x = 0; x < pixels; ++x) {
        dst[3 * x] = src[kStep * x + 2];
        dst[3 * x + 1] = src[kStep * x + 1];
        dst[3 * x + 2] = src[kStep * x];
    }
}

void BmpIndicesToRgb(const unsigned char* __restrict src, const SBmpPalette& palette, unsigned char* __restrict dst,
                     size_t pixels)
{
    for (size_t x = 0; x < pixels; ++x) {
        const unsigned char* c = palette.rgb[src[x]];
        dst[3 * x] = c[0];
        dst[3 * x + 1] = c[1];
        dst[3 * x + 2] = c[2];
    }
}

void BmpIndicesToGrey(const unsigned char* __restrict src, const unsigned char* __restrict greyOf,
                      unsigned char* __restrict dst, size_t pixels)
{
    for (size_t x = 0; x < pixels; ++x)
        dst[x] = greyOf[src[x]];
}

// Decodes RLE8 or RLE4 codes into samples already filled with palette entry 0's colour, as the
// toolkit decodes them but for the cuts BmpFile.h tells; false when the codes end before the
// picture does.
bool DecodeBmpRuns(CBmpByteSource* in, const SPlainBmpLayout& l, const SBmpPalette& palette, int channels,
                   unsigned char* samples)
{
    const long long width = l.width, height = l.height;
    const bool four = l.compression == kBiRle4;
    long long row = 0, column = 0;   // in the file's row order
    auto put = [&](int index) {
        if (column < width && row < height) {
            const long long y = l.topDown ? row : height - 1 - row;
            unsigned char* dst = samples + (size_t(y) * size_t(width) + size_t(column)) * size_t(channels);
            std::memcpy(dst, palette.rgb[index], size_t(channels));
        }
        if (column < width)
            ++column;
    };
    // A code pair read ahead, given out again by the next call (-1 for the end of the codes).
    int held[2] = {0, 0};
    bool holding = false;
    auto nextPair = [&](int* count, int* second) {
        if (holding) {
            holding = false;
            *count = held[0];
            *second = held[1];
        } else {
            *count = in->Next();
            *second = in->Next();
        }
        return *count >= 0 && *second >= 0;
    };
    // The indices of a run (count > 0: one index, or two alternating ones in RLE4) or of an
    // absolute run of `second` indices padded to an even count of bytes; false when the codes end.
    unsigned char indices[255];
    auto runIndices = [&](int count, int second, int* n) {
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                indices[k] = (unsigned char)(four ? (k % 2 == 0 ? second >> 4 : second & 15) : second);
            *n = count;
            return true;
        }
        int value = 0;
        for (int k = 0; k < second; ++k) {
            if (!four || k % 2 == 0) {
                value = in->Next();
                if (value < 0)
                    return false;
            }
            indices[k] = (unsigned char)(four ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
        }
        *n = second;
        const int bytes = four ? (second + 1) / 2 : second;
        return bytes % 2 == 0 || in->Next() >= 0;
    };
    // Pixels after the picture's in a stored row of whole four-byte words.
    const long long paddingPixels = ((width * (four ? 4 : 8) + 31) / 32 * 32) / (four ? 4 : 8) - width;
    bool filledByRun = false;   // the last run filled its row, so this row has just begun
    for (;;) {
        int count = 0, second = 0;
        if (!nextPair(&count, &second))
            return false;
        const bool afterFill = filledByRun;
        filledByRun = false;
        if (count > 0 || second >= 3) {
            int n = 0;
            if (!runIndices(count, second, &n))
                return false;
            // A run that begins at the right edge of the row the last run filled, no longer than
            // the padding of a stored row and followed by an end of line, is that row's padding
            // (some writers encode it for every row): it is cut there, with the end of line that
            // ends the row.
            if (afterFill && column == 0 && n <= paddingPixels) {
                int after = 0, afterSecond = 0;
                const bool more = nextPair(&after, &afterSecond);
                if (more && after == 0 && afterSecond == 0)
                    continue;
                held[0] = more ? after : -1;
                held[1] = more ? afterSecond : -1;
                holding = true;
            }
            for (int k = 0; k < n && column < width; ++k)
                put(indices[k]);
        } else if (second == 0) {
            if (column > 0) {   // end of line; at a row's start it changes nothing
                ++row;
                column = 0;
                if (row >= height)
                    return true;
            }
            continue;
        } else if (second == 1) {
            return true;   // end of the picture: the rest keeps entry 0
        } else {
            const int dx = in->Next(), dy = in->Next();
            if (dx < 0 || dy < 0)
                return false;
            column = std::min(column + dx, width);
            row = std::min(row + dy, height);
        }
        if (column >= width) {
            // A full row ends: the next code begins the next one.
            filledByRun = count > 0 || second >= 3;
            ++row;
            column = 0;
            if (row >= height)
                return true;
        }
    }
}

// One colour field: its mask shifted down to bit 0 gives the largest value.
struct SBmpField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t largest = 0;

    explicit SBmpField(uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (!((mask >> shift) & 1u))
            ++shift;
        largest = mask >> shift;
    }
    unsigned char Value(uint32_t pixel) const
    {
        if (largest == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        return largest == 255 ? (unsigned char)v : (unsigned char)(uint64_t(v) * 255 / largest);
    }
};

}  // namespace

bool IsPlainBmp(const unsigned char* head, size_t size)
{
    SPlainBmpLayout layout;
    return ReadPlainBmpLayout(head, size, &layout);
}

EPictureRead ReadPlainBmp(const wchar_t* path, SPictureSamples* samples, long long maxPixels)
{
    long long fileBytes = 0;
    unsigned char head[kBmpHeadBytes] = {};
    size_t got = 0;
    std::unique_ptr<std::FILE, SBmpFileCloser> file = OpenBmpFile(path, head, &got, &fileBytes);
    if (!file)
        return EPictureRead::NotHandled;
    SPlainBmpLayout l;
    if (!ReadPlainBmpLayout(head, got, &l))
        return EPictureRead::NotHandled;
    const bool runs = l.compression == kBiRle8 || l.compression == kBiRle4;
    // The palette lies right after the info header, the pixels at the file header's offset or,
    // when that points before the palette's end, right after the palette.
    const long long entries = l.bits <= 8 && l.colours == 0 ? 1LL << l.bits : (long long)l.colours;
    const long long entryBytes = l.os2 ? 3 : 4;
    const long long paletteAt = 14 + (long long)l.headerBytes;
    const long long pixelsAt = std::max((long long)l.offset, paletteAt + entries * entryBytes);
    auto fail = [path](const char* why) {
        ReportReason("ReadPlainBmp", {why, {}}, PathText(path));
        return EPictureRead::Failed;
    };
    if (l.width <= 0 || l.height <= 0)
        return fail(QOR_UI_TEXT("The BMP header gives no picture"));
    // Runs fill at most 255 pixels with every two bytes. A picture of far more pixels than that
    // (mostly passed over by moves and ends) is refused beyond 16 megapixels, so that a small file
    // cannot make this reader allocate a huge picture; it is not left to the toolkit, whose
    // decoder of runs writes outside its picture for moves beyond the edges.
    if (runs && l.width * l.height > std::max(kRunPicturePixels, 128 * (fileBytes - pixelsAt)))
        return fail(QOR_UI_TEXT("The BMP runs are too few for the size of the picture"));
    if ((l.compression == kBiRle8 && l.bits != 8) || (l.compression == kBiRle4 && l.bits != 4))
        return fail(QOR_UI_TEXT("The BMP compression does not fit its bits a pixel"));
    if (l.colours > 256)
        return fail(QOR_UI_TEXT("The BMP palette holds more than 256 colours"));
    const long long rowBytes = (l.width * l.bits + 31) / 32 * 4;
    const long long lastRowBytes = (l.width * l.bits + 7) / 8;
    // The palette must be there; so must the pixels, but for the padding of the last row.
    if (pixelsAt > fileBytes || (!runs && BmpWide(rowBytes) * (l.height - 1) + lastRowBytes > fileBytes - pixelsAt))
        return fail(QOR_UI_TEXT("The BMP file is cut short"));
    // Colour samples, and the alpha of 32 bits a pixel, with the window's plane.
    if (!PictureFitsMemory(l.width, l.height, maxPixels) || !PictureFitsBudget(l.width, l.height, l.bits == 32 ? 4 : 3)) {
        ReportError("ReadPlainBmp", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPictureRead::Failed;
    }
    SBmpPalette palette;
    unsigned char entry[4] = {};
    if (entries > 0 && fseeko(file.get(), off_t(paletteAt), SEEK_SET) != 0)
        return fail(QOR_UI_TEXT("The BMP file is cut short"));
    for (long long i = 0; i < entries; ++i) {
        if (std::fread(entry, 1, size_t(entryBytes), file.get()) != size_t(entryBytes))
            return fail(QOR_UI_TEXT("The BMP file is cut short"));
        palette.rgb[i][0] = entry[2];
        palette.rgb[i][1] = entry[1];
        palette.rgb[i][2] = entry[0];
    }
    for (int i = 0; l.bits <= 8 && i < (1 << l.bits); ++i)
        palette.grey = palette.grey && palette.rgb[i][0] == palette.rgb[i][1] && palette.rgb[i][1] == palette.rgb[i][2];
    SPictureSamples out;
    out.width = int(l.width);
    out.height = int(l.height);
    out.channels = l.bits <= 8 && palette.grey ? 1 : 3;
    const size_t width = size_t(l.width), pixels = width * size_t(l.height), channels = size_t(out.channels);
    try {
        ReservePicture(&out.bytes, pixels * channels);
        if (fseeko(file.get(), off_t(pixelsAt), SEEK_SET) != 0)
            return fail(QOR_UI_TEXT("The BMP file is cut short"));
        if (runs) {
            out.bytes.resize(pixels * channels);
            for (size_t i = 0; i < pixels; ++i)
                std::memcpy(out.bytes.data() + i * channels, palette.rgb[0], channels);
            CBmpByteSource codes(file.get(), fileBytes - pixelsAt);
            if (!DecodeBmpRuns(&codes, l, palette, out.channels, out.bytes.data()))
                return fail(QOR_UI_TEXT("The BMP file is cut short"));
            *samples = std::move(out);
            return EPictureRead::Read;
        }
        // Rows are read a block at a time in the order they are shown, top first: a picture
        // stored from the bottom is read from the end of its pixels backwards.
        const long long blockRows = std::max(1LL, (1LL << 20) / rowBytes);
        std::vector<unsigned char> block(size_t(std::min(blockRows, l.height) * rowBytes));
        bool keepAlpha = false;
        // A grey palette of every level in order maps the indices to themselves.
        unsigned char greyOf[256];
        bool identityGrey = true;
        for (int i = 0; i < 256; ++i) {
            greyOf[i] = palette.rgb[i][0];
            identityGrey = identityGrey && greyOf[i] == i;
        }
        for (long long y0 = 0; y0 < l.height; y0 += blockRows) {
            const long long n = std::min(blockRows, l.height - y0);
            const long long firstFileRow = l.topDown ? y0 : l.height - (y0 + n);
            const long long at = pixelsAt + firstFileRow * rowBytes;
            const size_t wanted = size_t(std::min(n * rowBytes, fileBytes - at));
            if (fseeko(file.get(), off_t(at), SEEK_SET) != 0 || std::fread(block.data(), 1, wanted, file.get()) != wanted)
                return fail(QOR_UI_TEXT("The BMP file is cut short"));
            std::fill(block.begin() + std::ptrdiff_t(wanted), block.begin() + std::ptrdiff_t(n * rowBytes), 0);
            for (long long k = 0; k < n; ++k) {
                const unsigned char* src = block.data() + size_t(l.topDown ? k : n - 1 - k) * size_t(rowBytes);
                const size_t first = out.bytes.size();
                out.bytes.resize(first + width * channels);
                unsigned char* dst = out.bytes.data() + first;
                switch (l.bits) {
                case 8:
                    if (channels == 1 && identityGrey) {
                        std::memcpy(dst, src, width);
                    } else if (channels == 1) {
                        BmpIndicesToGrey(src, greyOf, dst, width);
                    } else {
                        BmpIndicesToRgb(src, palette, dst, width);
                    }
                    break;
                case 1:
                case 4: {
                    const int bits = int(l.bits), perByte = 8 / bits, mask = (1 << bits) - 1;
                    for (size_t x = 0; x < width; ++x) {
                        const int index = (src[x / size_t(perByte)] >> (8 - bits * (int(x % size_t(perByte)) + 1))) & mask;
                        if (channels == 1)
                            dst[x] = greyOf[index];
                        else
                            std::memcpy(dst + 3 * x, palette.rgb[index], 3);
                    }
                    break;
                }
                case 24:
                    BmpBlueFirstToRgb<3>(src, dst, width);
                    break;
                default: {
                    BmpBlueFirstToRgb<4>(src, dst, width);
                    unsigned char anyAlpha = 0;
                    for (size_t x = 0; x < width; ++x)
                        anyAlpha |= src[4 * x + 3];
                    // The fourth bytes become the alpha once one of them is not 0.
                    if (!keepAlpha && anyAlpha) {
                        keepAlpha = true;
                        ReservePicture(&out.alpha, pixels);
                        out.alpha.resize(size_t(y0 + k) * width, 0);
                    }
                    if (keepAlpha) {
                        const size_t done = out.alpha.size();
                        out.alpha.resize(done + width);
                        for (size_t x = 0; x < width; ++x)
                            out.alpha[done + x] = src[4 * x + 3];
                    }
                    break;
                }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        ReportError("ReadPlainBmp", "Insufficient memory.");
        return EPictureRead::Failed;
    }
    *samples = std::move(out);
    return EPictureRead::Read;
}

bool IsBitFieldBmp(const unsigned char* head, size_t size)
{
    if (size < 54 || head[0] != 'B' || head[1] != 'M' || BmpLe32(head + 14) < 40)
        return false;
    const uint32_t bits = BmpLe16(head + 28), compression = BmpLe32(head + 30);
    return ((compression == kBiBitFields || compression == kBiAlphaBitFields) && (bits == 16 || bits == 32)) ||
           (compression == kBiRgb && bits == 16);
}

EPictureRead ReadBitFieldBmp(const wchar_t* path, SPictureSamples* samples, long long maxPixels)
{
    long long fileBytes = 0;
    unsigned char head[kBmpHeadBytes] = {};
    size_t got = 0;
    std::unique_ptr<std::FILE, SBmpFileCloser> file = OpenBmpFile(path, head, &got, &fileBytes);
    if (!file || !IsBitFieldBmp(head, got))
        return EPictureRead::NotHandled;
    auto fail = [path](const char* why) {
        ReportReason("ReadBitFieldBmp", {why, {}}, PathText(path));
        return EPictureRead::Failed;
    };
    const uint32_t bits = BmpLe16(head + 28), compression = BmpLe32(head + 30);
    const long long width = int32_t(BmpLe32(head + 18));
    const long long rows = int32_t(BmpLe32(head + 22));
    const bool topDown = rows < 0;
    const long long height = topDown ? -rows : rows;
    if (width <= 0 || height <= 0)
        return fail(QOR_UI_TEXT("The BMP header gives no picture"));
    const long long offset = BmpLe32(head + 10);
    const long long headerBytes = BmpLe32(head + 14);
    // After a 40-byte header the masks lie between the header and the pixels.
    if (compression != kBiRgb && headerBytes == 40 && offset < 14 + 40 + (compression == kBiAlphaBitFields ? 16 : 12))
        return fail(QOR_UI_TEXT("The BMP file lacks its bit-field masks"));
    // The masks follow a 40-byte header and lie at the same place inside a longer one.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression != kBiRgb) {
        if (got < kBmpHeadBytes)
            return fail(QOR_UI_TEXT("The BMP file is cut short"));
        for (int c = 0; c < 3; ++c)
            masks[c] = BmpLe32(head + 54 + 4 * c);
        const uint32_t pixelBits = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        if ((masks[0] | masks[1] | masks[2]) == 0 || ((masks[0] | masks[1] | masks[2]) & ~pixelBits) != 0)
            return fail(QOR_UI_TEXT("The BMP bit-field masks name no colour of the pixels"));
    }
    const long long rowBytes = (width * bits + 31) / 32 * 4;
    if (offset < 54 || offset > fileBytes || BmpWide(rowBytes) * height > fileBytes - offset)
        return fail(QOR_UI_TEXT("The BMP file is cut short"));
    if (!PictureFitsMemory(width, height, maxPixels) || !PictureFitsBudget(width, height, bits == 32 ? 4 : 3)) {
        ReportError("ReadBitFieldBmp", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPictureRead::Failed;
    }
    const SBmpField fields[3] = {SBmpField(masks[0]), SBmpField(masks[1]), SBmpField(masks[2])};
    SPictureSamples out;
    out.width = int(width);
    out.height = int(height);
    out.channels = 3;
    try {
        out.bytes.resize(size_t(width) * size_t(height) * 3);
        std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
        if (std::fseek(file.get(), long(offset), SEEK_SET) != 0)
            return fail(QOR_UI_TEXT("The BMP file is cut short"));
        for (long long r = 0; r < height; ++r) {
            if (std::fread(row.data(), 1, row.size(), file.get()) != row.size())
                return fail(QOR_UI_TEXT("The BMP file is cut short"));
            const long long y = topDown ? r : height - 1 - r;
            unsigned char* dst = out.bytes.data() + size_t(y) * size_t(width) * 3;
            for (long long x = 0; x < width; ++x) {
                const uint32_t pixel = bits == 16 ? BmpLe16(row.data() + 2 * x) : BmpLe32(row.data() + 4 * x);
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = fields[c].Value(pixel);
            }
        }
    } catch (const std::bad_alloc&) {
        ReportError("ReadBitFieldBmp", "Insufficient memory.");
        return EPictureRead::Failed;
    }
    *samples = std::move(out);
    return EPictureRead::Read;
}

}  // namespace QOR
