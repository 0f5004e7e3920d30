// PNM pictures read by our own reader: the toolkit ignores the maxval of raw files, reads no
// PBM and stops on a comment after a header number.
#include "Display/PnmFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace QOR {

namespace {

struct SPnmFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool IsPnmSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The characters of a header or a plain raster, a comment read as the line end that ends it.
class CPnmText {
public:
    explicit CPnmText(std::FILE* file) : m_file(file) {}

    int Get()
    {
        int c = std::getc(m_file);
        if (c == '#') {
            do
                c = std::getc(m_file);
            while (c != '\n' && c != '\r' && c != EOF);
            if (c == EOF)
                return EOF;
            return '\n';
        }
        return c;
    }

    // An unsigned decimal number after any blanks and comments, ended by one blank (taken
    // with it) or the end of the file; false for anything else or a value above limit.
    bool Number(unsigned long long limit, unsigned long long* value)
    {
        int c = Get();
        while (IsPnmSpace(c))
            c = Get();
        if (c < '0' || c > '9')
            return false;
        unsigned long long v = 0;
        while (c >= '0' && c <= '9') {
            v = v * 10 + unsigned(c - '0');
            if (v > limit)
                return false;
            c = Get();
        }
        if (c != EOF && !IsPnmSpace(c))
            return false;
        *value = v;
        return true;
    }

    // The next 0 or 1 of a plain PBM raster, blanks and comments passed over; -1 otherwise.
    int Bit()
    {
        int c = Get();
        while (IsPnmSpace(c))
            c = Get();
        return c == '0' ? 0 : c == '1' ? 1 : -1;
    }

private:
    std::FILE* m_file;
};

// One row of n raw samples of kBytes bytes (big-endian) through the scale table; true when one
// of them exceeds the maxval. The row and the samples never overlap, which the compiler must be
// told to make the loop fast.
template <int kBytes, class T>
bool PnmScaleRow(const unsigned char* __restrict row, const uint16_t* __restrict scale, unsigned maxval,
                 T* __restrict dst, size_t n)
{
    unsigned over = 0;
    for (size_t k = 0; k < n; ++k) {
        const unsigned v = kBytes == 2 ? (unsigned(row[2 * k]) << 8) | row[2 * k + 1] : row[k];
        over |= unsigned(v > maxval);
        dst[k] = T(scale[v]);
    }
    return over != 0;
}

}  // namespace

bool IsPnmSignature(const unsigned char* head, size_t size)
{
    return size >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
}

EPictureRead ReadPnm(const wchar_t* path, SPictureSamples* samples, bool wideGrey, long long maxPixels)
{
    long long fileBytes = 0;
    std::string name;
    if (!IsRegularFile(path, &fileBytes) || !WidePathToNarrow(path, &name))
        return EPictureRead::NotHandled;
    std::unique_ptr<std::FILE, SPnmFileCloser> file(std::fopen(name.c_str(), "rb"));
    if (!file)
        return EPictureRead::NotHandled;
    unsigned char magic[2] = {};
    if (std::fread(magic, 1, 2, file.get()) != 2 || !IsPnmSignature(magic, 2))
        return EPictureRead::NotHandled;
    auto fail = [path](const char* why) {
        ReportReason("ReadPnm", {why, {}}, PathText(path));
        return EPictureRead::Failed;
    };
    const int kind = magic[1] - '0';
    const bool plain = kind <= 3, bitmap = kind == 1 || kind == 4;
    const int channels = kind == 3 || kind == 6 ? 3 : 1;
    CPnmText text(file.get());
    unsigned long long width = 0, height = 0, maxval = 1;
    if (!text.Number(0x7FFFFFFF, &width) || !text.Number(0x7FFFFFFF, &height) ||
        (!bitmap && !text.Number(65535, &maxval)))
        return fail(QOR_UI_TEXT("The PNM header is damaged"));
    if (width == 0 || height == 0 || maxval == 0)
        return fail(QOR_UI_TEXT("The PNM header gives no picture"));
    // What the raster needs at least: its bytes, or a character a sample and blanks between.
    // Sizes of up to 2^31 - 1 each: their products are taken in 128 bits.
    using Wide = __int128;
    const long long rest = fileBytes - std::ftell(file.get());
    const Wide samplesWanted = Wide(width) * height * channels;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    const long long rowBytes = kind == 4 ? ((long long)width + 7) / 8 : (long long)width * channels * sampleBytes;
    const bool fits = plain ? (kind == 1 ? samplesWanted <= rest : samplesWanted <= (rest + 1) / 2)
                            : Wide(rowBytes) * height <= rest;
    if (!fits)
        return fail(QOR_UI_TEXT("The PNM file is cut short"));
    // The samples (grey perhaps kept wide, colour of a byte) with the window's plane.
    if (!PictureFitsMemory((long long)width, (long long)height, maxPixels) ||
        !PictureFitsBudget((long long)width, (long long)height, channels == 1 ? sampleBytes : 3)) {
        ReportError("ReadPnm", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return EPictureRead::Failed;
    }
    const size_t count = size_t(samplesWanted);   // within the memory now
    // Grey of more than 8 bits stays wide when asked; everything else is scaled to 8 bits.
    const bool wide = wideGrey && channels == 1 && maxval > 255;
    const unsigned outMax = wide ? 65535 : 255;
    SPictureSamples out;
    out.width = int(width);
    out.height = int(height);
    out.channels = channels;
    try {
        // Every sample's scaled value, looked up instead of divided for; any index, so that a
        // sample above the maxval reads a value before it is refused.
        std::vector<uint16_t> scale(size_t(maxval > 255 ? 65536 : 256), 0);
        for (unsigned long long v = 0; v <= maxval; ++v)
            scale[size_t(v)] = uint16_t(maxval == outMax ? v : (v * outMax + maxval / 2) / maxval);
        if (wide)
            ReservePicture(&out.words, count);
        else
            ReservePicture(&out.bytes, count);
        auto put = [&](size_t i, unsigned long long v) {
            if (wide)
                out.words[i] = scale[size_t(v)];
            else
                out.bytes[i] = (unsigned char)scale[size_t(v)];
        };
        if (kind == 1) {
            out.bytes.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const int bit = text.Bit();
                if (bit < 0)
                    return fail(QOR_UI_TEXT("The PBM raster is damaged or cut short"));
                out.bytes[i] = bit ? 0 : 255;
            }
        } else if (plain) {
            if (wide)
                out.words.resize(count);
            else
                out.bytes.resize(count);
            for (size_t i = 0; i < count; ++i) {
                unsigned long long v = 0;
                if (!text.Number(0xFFFFFFFF, &v))
                    return fail(QOR_UI_TEXT("The PNM raster is damaged or cut short"));
                if (v > maxval)
                    return fail(QOR_UI_TEXT("A sample of the PNM file exceeds its maxval"));
                put(i, v);
            }
        } else if (sampleBytes == 1 && maxval == 255 && kind != 4) {
            // The samples as they stand: read straight into place, a cache-sized piece at a time.
            constexpr size_t kPiece = 1 << 18;
            for (size_t first = 0; first < count; first += kPiece) {
                const size_t n = std::min(kPiece, count - first);
                out.bytes.resize(first + n);
                if (std::fread(out.bytes.data() + first, 1, n, file.get()) != n)
                    return fail(QOR_UI_TEXT("The PNM file is cut short"));
            }
        } else {
            std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
            const size_t n = kind == 4 ? size_t(width) : size_t(width) * size_t(channels);
            for (size_t y = 0; y < size_t(height); ++y) {
                if (std::fread(row.data(), 1, row.size(), file.get()) != row.size())
                    return fail(QOR_UI_TEXT("The PNM file is cut short"));
                const size_t first = y * n;
                if (wide)
                    out.words.resize(first + n);
                else
                    out.bytes.resize(first + n);
                if (kind == 4) {
                    for (size_t x = 0; x < n; ++x)
                        out.bytes[first + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                    continue;
                }
                const bool over = sampleBytes == 2 && wide
                                      ? PnmScaleRow<2>(row.data(), scale.data(), unsigned(maxval), out.words.data() + first, n)
                                  : sampleBytes == 2
                                      ? PnmScaleRow<2>(row.data(), scale.data(), unsigned(maxval), out.bytes.data() + first, n)
                                      : PnmScaleRow<1>(row.data(), scale.data(), unsigned(maxval), out.bytes.data() + first, n);
                if (over)
                    return fail(QOR_UI_TEXT("A sample of the PNM file exceeds its maxval"));
            }
        }
    } catch (const std::bad_alloc&) {
        ReportError("ReadPnm", "Insufficient memory.");
        return EPictureRead::Failed;
    }
    *samples = std::move(out);
    return EPictureRead::Read;
}

}  // namespace QOR
