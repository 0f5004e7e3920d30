// BMP pictures of bit-field colours read by our own reader.
#include "Display/BmpFile.h"

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Picture.h"

#include <cstdio>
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
constexpr uint32_t kBiRgb = 0, kBiBitFields = 3, kBiAlphaBitFields = 6;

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
    std::string name;
    if (!IsRegularFile(path, &fileBytes) || !WidePathToNarrow(path, &name))
        return EPictureRead::NotHandled;
    std::unique_ptr<std::FILE, SBmpFileCloser> file(std::fopen(name.c_str(), "rb"));
    if (!file)
        return EPictureRead::NotHandled;
    unsigned char head[kBmpHeadBytes] = {};
    const size_t got = std::fread(head, 1, sizeof head, file.get());
    if (!IsBitFieldBmp(head, got))
        return EPictureRead::NotHandled;
    auto fail = [path](const char* why) {
        ReportError("ReadBitFieldBmp", std::string(why) + ": " + PathText(path));
        return EPictureRead::Failed;
    };
    const uint32_t bits = BmpLe16(head + 28), compression = BmpLe32(head + 30);
    const long long width = int32_t(BmpLe32(head + 18));
    const long long rows = int32_t(BmpLe32(head + 22));
    const bool topDown = rows < 0;
    const long long height = topDown ? -rows : rows;
    if (width <= 0 || height <= 0)
        return fail("The BMP header gives no picture");
    const long long offset = BmpLe32(head + 10);
    const long long headerBytes = BmpLe32(head + 14);
    // After a 40-byte header the masks lie between the header and the pixels.
    if (compression != kBiRgb && headerBytes == 40 && offset < 14 + 40 + (compression == kBiAlphaBitFields ? 16 : 12))
        return fail("The BMP file lacks its bit-field masks");
    // The masks follow a 40-byte header and lie at the same place inside a longer one.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression != kBiRgb) {
        if (got < kBmpHeadBytes)
            return fail("The BMP file is cut short");
        for (int c = 0; c < 3; ++c)
            masks[c] = BmpLe32(head + 54 + 4 * c);
        const uint32_t pixelBits = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        if ((masks[0] | masks[1] | masks[2]) == 0 || ((masks[0] | masks[1] | masks[2]) & ~pixelBits) != 0)
            return fail("The BMP bit-field masks name no colour of the pixels");
    }
    const long long rowBytes = (width * bits + 31) / 32 * 4;
    if (offset < 54 || offset > fileBytes || rowBytes * height > fileBytes - offset)
        return fail("The BMP file is cut short");
    if (!PictureFitsMemory(width, height, maxPixels)) {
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
            return fail("The BMP file is cut short");
        for (long long r = 0; r < height; ++r) {
            if (std::fread(row.data(), 1, row.size(), file.get()) != row.size())
                return fail("The BMP file is cut short");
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
