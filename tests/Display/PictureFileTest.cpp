// Picture files of other programs read by our own readers: PNM, bit-field BMP and tiled TIFF.
// The expected samples are those the netpbm tools (pamdepth, pnmtoplainpnm, bmptopnm), Pillow
// and libtiff give for the same files.
#include "Display/BmpFile.h"
#include "Display/FltImg.h"
#include "Display/PictureFile.h"
#include "Display/PngFile.h"
#include "Display/PnmFile.h"
#include "Display/TiffFile.h"
#include "DisplayTestSupport.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/TempFiles.h"
#include "Mesh/Picture.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

std::vector<int> Bytes(const SPictureSamples& s) { return std::vector<int>(s.bytes.begin(), s.bytes.end()); }
std::vector<int> Words(const SPictureSamples& s) { return std::vector<int>(s.words.begin(), s.words.end()); }

std::string Be16(const std::vector<int>& values)
{
    std::string s;
    for (int v : values) {
        s += char(v >> 8);
        s += char(v & 255);
    }
    return s;
}

void PutLe(std::string* s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *s += char((v >> (8 * i)) & 255);
}

// A BMP of one row-major list of pixel values: info header of headerSize bytes (40, 108 or
// 124), bits 16 or 32, masks after a 40-byte header or inside a longer one.
std::string MakeBmp(int headerSize, int bits, uint32_t compression, const std::vector<uint32_t>& masks, int w, int h,
                    const std::vector<uint32_t>& pixels, bool topDown = false)
{
    const int rowBytes = (w * bits + 31) / 32 * 4;
    std::string data;
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        std::string row;
        for (int x = 0; x < w; ++x)
            PutLe(&row, pixels[size_t(y * w + x)], bits / 8);
        row.resize(size_t(rowBytes), '\0');
        data += row;
    }
    std::string info;
    PutLe(&info, uint32_t(headerSize), 4);
    PutLe(&info, uint32_t(w), 4);
    PutLe(&info, uint32_t(topDown ? -h : h), 4);
    PutLe(&info, 1, 2);
    PutLe(&info, uint32_t(bits), 2);
    PutLe(&info, compression, 4);
    PutLe(&info, uint32_t(data.size()), 4);
    for (int i = 0; i < 4; ++i)
        PutLe(&info, i < 2 ? 2835 : 0, 4);
    std::string extra;
    if (headerSize == 40 && compression != 0)
        for (uint32_t m : masks)
            PutLe(&extra, m, 4);
    if (headerSize > 40) {
        for (size_t i = 0; i < 4; ++i)
            PutLe(&info, i < masks.size() ? masks[i] : 0, 4);
        info.resize(size_t(headerSize), '\0');
    }
    const uint32_t offset = uint32_t(14 + info.size() + extra.size());
    std::string file = "BM";
    PutLe(&file, uint32_t(offset + data.size()), 4);
    PutLe(&file, 0, 4);
    PutLe(&file, offset, 4);
    return file + info + extra + data;
}

class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureColorTables();
        ASSERT_TRUE(dir.Ok());
    }
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.WPath(name), bytes);
        return dir.WPath(name);
    }
    TempFolder dir{"pictures"};
    FakeToolkit toolkit;   // knows no file: whatever reaches it fails
};

// A 37 x 21 picture of every sample a different value, in tiles of the given size; rows are
// cut to the picture in the partial tiles at the right and bottom.
struct STiffLayout {
    const char* what;
    uint16_t bits, samples, photometric, planar;
    uint32_t tileWidth, tileLength;   // 0: strips
    uint16_t extra = 0;               // extra samples (alpha) after the colours
};

constexpr int kTiffW = 37, kTiffH = 21;

uint32_t TiffSample(int x, int y, int c, int bits)
{
    const uint32_t v = uint32_t(x * 1709 + y * 9973 + c * 21011);
    return bits == 8 ? (v * 7 + (v >> 5)) & 255 : v & 0xFFFF;
}

void WriteLayoutTiff(const std::string& path, const STiffLayout& l)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const int spp = l.samples + l.extra;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kTiffW));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kTiffH));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    if (l.extra) {
        // Associated alpha: libtiff's RGBA reader takes the colours as they stand then.
        const uint16_t kind = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
    }
    std::vector<uint16_t> map(256 * 3);
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                map[size_t(c * 256 + i)] = uint16_t((i * 257 + c * 7919) & 0xFFFF);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const int bytes = l.bits / 8;
    auto put = [&](unsigned char* dst, int x, int y, int c) {
        const uint32_t v = x < kTiffW && y < kTiffH ? TiffSample(x, y, c, l.bits) : 0;
        if (bytes == 1)
            *dst = (unsigned char)v;
        else {
            const uint16_t w = uint16_t(v);
            std::memcpy(dst, &w, 2);
        }
    };
    const bool separate = l.planar == PLANARCONFIG_SEPARATE;
    if (l.tileWidth == 0) {
        const int rowSamples = separate ? 1 : spp;
        std::vector<unsigned char> row(size_t(kTiffW) * rowSamples * bytes);
        for (int plane = 0; plane < (separate ? spp : 1); ++plane)
            for (int y = 0; y < kTiffH; ++y) {
                for (int x = 0; x < kTiffW; ++x)
                    for (int c = 0; c < rowSamples; ++c)
                        put(row.data() + (size_t(x) * rowSamples + c) * bytes, x, y, separate ? plane : c);
                ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)), 0);
            }
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tileWidth);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tileLength);
        const int tileSamples = separate ? 1 : spp;
        std::vector<unsigned char> tile(size_t(l.tileWidth) * l.tileLength * tileSamples * bytes);
        for (int plane = 0; plane < (separate ? spp : 1); ++plane)
            for (uint32_t y0 = 0; y0 < uint32_t(kTiffH); y0 += l.tileLength)
                for (uint32_t x0 = 0; x0 < uint32_t(kTiffW); x0 += l.tileWidth) {
                    for (uint32_t y = 0; y < l.tileLength; ++y)
                        for (uint32_t x = 0; x < l.tileWidth; ++x)
                            for (int c = 0; c < tileSamples; ++c)
                                put(tile.data() + ((size_t(y) * l.tileWidth + x) * tileSamples + c) * bytes,
                                    int(x0 + x), int(y0 + y), separate ? plane : c);
                    ASSERT_GE(TIFFWriteTile(tif, tile.data(), x0, y0, 0, uint16_t(plane)), 0);
                }
    }
    TIFFClose(tif);
}

// What libtiff's RGBA reader gives for a file (rows from the top): the reading of strips the
// toolkit does, the reference for the tiles.
std::vector<int> LibtiffRgba(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    std::vector<uint32_t> raster(size_t(kTiffW) * kTiffH);
    EXPECT_EQ(TIFFReadRGBAImageOriented(tif, kTiffW, kTiffH, raster.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(tif);
    std::vector<int> rgb;
    for (uint32_t p : raster)
        for (uint32_t v : {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)})
            rgb.push_back(int(v));
    return rgb;
}

}  // namespace

TEST_F(PictureFileTest, PnmSamplesAsNetpbmScalesThem)
{
    struct Case {
        const char* what;
        std::string bytes;
        int w, h, channels;
        std::vector<int> bytesOut;   // 8 bits, as pamdepth 255 gives them
        std::vector<int> wideOut;    // grey kept wide (empty: the same as bytesOut, 8 bits)
    };
    const std::vector<int> m1000 = {0, 1, 2, 3, 499, 500, 501, 998, 999, 1000};
    const std::vector<int> m65535 = {0, 1, 2, 32767, 32768, 65534, 65535, 256, 255, 4660};
    const std::vector<int> m4095 = {0, 1, 2, 3, 2047, 2048, 4094, 4095, 100, 4000};
    const Case cases[] = {
        {"raw 8-bit", "P5\n3 1\n255\n\x01\x02\xFF", 3, 1, 1, {1, 2, 255}, {}},
        {"raw maxval 9", std::string("P5\n10 1\n9\n") + std::string("\0\1\2\3\4\5\6\7\x08\x09", 10), 10, 1, 1,
         {0, 28, 57, 85, 113, 142, 170, 198, 227, 255}, {}},
        {"plain maxval 9", "P2\n10 1\n9\n0 1 2 3 4 5 6 7 8 9\n", 10, 1, 1, {0, 28, 57, 85, 113, 142, 170, 198, 227, 255}, {}},
        {"raw maxval 1000", "P5\n10 1\n1000\n" + Be16(m1000), 10, 1, 1, {0, 0, 1, 1, 127, 128, 128, 254, 255, 255},
         {0, 66, 131, 197, 32702, 32768, 32833, 65404, 65469, 65535}},
        {"raw maxval 65535", "P5\n10 1\n65535\n" + Be16(m65535), 10, 1, 1, {0, 0, 0, 127, 128, 255, 255, 1, 1, 18}, m65535},
        {"raw maxval 4095", "P5 10 1 4095\n" + Be16(m4095), 10, 1, 1, {0, 0, 0, 0, 127, 128, 255, 255, 6, 249},
         {0, 16, 32, 48, 32759, 32776, 65519, 65535, 1600, 64015}},
        {"plain maxval 65535", "P2\n3 1\n65535\n0 32768 65535\n", 3, 1, 1, {0, 128, 255}, {0, 32768, 65535}},
        {"raw 16-bit colour", "P6\n2 1\n65535\n" + Be16({65535, 32768, 0, 256, 4660, 65534}), 2, 1, 3,
         {255, 128, 0, 1, 18, 255}, {}},
        {"plain colour maxval 7", "P3\n2 1\n7\n7 0 3 1 6 4\n", 2, 1, 3, {255, 0, 109, 36, 219, 146}, {}},
        {"plain PBM, digits with and without blanks", "P1\n5 2\n10101\n0 1 0 1 0\n", 5, 2, 1,
         {0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, {}},
        {"raw PBM", std::string("P4\n10 2\n\xAA\x40\x55\x80", 12), 10, 2, 1,
         {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255}, {}},
        {"comments after header numbers", "P2 3 1#c\n9#x\n1 2 9\n", 3, 1, 1, {28, 57, 255}, {}},
        {"comment after the size on its line", "P5\n3 1 # made by a camera\n255\n\x01\x02\x03", 3, 1, 1, {1, 2, 3}, {}},
        {"comments between the numbers", "P6 1#w\n1 #h\n255#m\n\x01\x02\x03", 1, 1, 3, {1, 2, 3}, {}},
        {"carriage return after the maxval", "P5\n3 1\n255\r\x01\x02\x03", 3, 1, 1, {1, 2, 3}, {}},
        {"a second picture after the first", "P5\n1 1\n255\n\x07P5\n1 1\n255\n\x08", 1, 1, 1, {7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("p.pnm", c.bytes);
        for (bool wide : {false, true}) {
            SPictureSamples s;
            testing::internal::CaptureStderr();
            ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, wide), EPictureRead::Read);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(s.width, c.w);
            EXPECT_EQ(s.height, c.h);
            EXPECT_EQ(s.channels, c.channels);
            if (wide && !c.wideOut.empty()) {
                EXPECT_TRUE(s.bytes.empty());
                EXPECT_EQ(Words(s), c.wideOut);
            } else {
                EXPECT_TRUE(s.words.empty());
                EXPECT_EQ(Bytes(s), c.bytesOut);
            }
        }
    }
}

TEST_F(PictureFileTest, DamagedPnmIsRefusedWithItsReason)
{
    struct Case { const char* what; std::string bytes; const char* reason; };
    const Case cases[] = {
        {"sample above the maxval", "P5\n3 1\n9\n\x01\x0C\x09", "A sample of the PNM file exceeds its maxval"},
        {"plain sample above the maxval", "P2\n3 1\n9\n1 12 9\n", "A sample of the PNM file exceeds its maxval"},
        {"16-bit sample above the maxval", "P5\n1 1\n1000\n" + Be16({1001}), "A sample of the PNM file exceeds its maxval"},
        {"raw raster cut short", "P5\n3 2\n255\n\x01\x02\x03", "The PNM file is cut short"},
        {"16-bit raster cut short", "P6\n1 1\n65535\n" + Be16({1, 2}), "The PNM file is cut short"},
        {"plain raster shorter than its size", "P2\n3 2\n255\n1 2 3 4 5\n", "The PNM file is cut short"},
        {"plain raster cut short", "P2\n3 2\n255\n1 2 3 4 5         \n", "The PNM raster is damaged or cut short"},
        {"plain raster not numbers", "P3\n1 1\n255\n1 x 3\n", "The PNM raster is damaged or cut short"},
        {"PBM digit 2", "P1\n3 1\n012\n", "The PBM raster is damaged or cut short"},
        {"letter in the size", "P5\n3x 1\n255\n\x01\x02\x03", "The PNM header is damaged"},
        {"maxval above 65535", "P5\n1 1\n65536\n\0\0\0", "The PNM header is damaged"},
        {"maxval 0", "P5\n1 1\n0\n\0", "The PNM header gives no picture"},
        {"no width", "P5\n\n", "The PNM header is damaged"},
        {"zero width", "P5\n0 1\n255\n", "The PNM header gives no picture"},
        {"a huge size in a small file", "P5\n100000 100000\n255\n\0\0\0", "The PNM file is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("bad.pgm", c.bytes);
        SPictureSamples s;
        s.width = 99;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Failed);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("[ReadPnm] ") + c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("bad.pgm"), std::string::npos) << said;
        EXPECT_EQ(s.width, 99);   // unchanged
        // Opening it in a window fails too, without the toolkit.
        CFltImg img(1, 1, 4.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(img.Open(path.c_str()));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(img.Data()[0], 4.0f);
    }
    // A caller's own pixel limit is met before anything is allocated.
    const std::wstring small = Write("six.pgm", "P5\n3 2\n255\n\x01\x02\x03\x04\x05\x06");
    SPictureSamples s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOwnPicture(small.c_str(), &s, false, 5), EPictureRead::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The picture is too large: "), std::string::npos);
    EXPECT_EQ(ReadOwnPicture(small.c_str(), &s, false, 6), EPictureRead::Read);
    // Other files are the toolkit's.
    const std::wstring png = Write("x.png", "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(ReadOwnPicture(png.c_str(), &s, false), EPictureRead::NotHandled);
    EXPECT_EQ(ReadOwnPicture(dir.WPath("absent.pgm").c_str(), &s, false), EPictureRead::NotHandled);
}

// The pixels of the 565 and 555 tests hold every 5- and 6-bit value: pixel k has red k % 32,
// green k (565) or k / 2 (555) and blue 31 - k % 32; Pillow and bmptopnm give v * 255 / 31 and
// v * 255 / 63 rounded down.
TEST_F(PictureFileTest, BitFieldBmpAsNetpbmAndPillowReadIt)
{
    std::vector<uint32_t> p565, p555, p8888, p1010;
    for (uint32_t k = 0; k < 64; ++k) {
        p565.push_back((k % 32) << 11 | k << 5 | (31 - k % 32));
        p555.push_back((k % 32) << 10 | (k / 2) << 5 | (31 - k % 32));
        p8888.push_back((k * 3) << 16 | (k * 2) << 8 | (255 - k) | 0x80000000u);
        p1010.push_back((k * 16) << 20 | (1023 - k) << 10 | (k * 5));
    }
    auto expected565 = [](bool six) {
        std::vector<int> rgb;
        for (int k = 0; k < 64; ++k) {
            rgb.push_back((k % 32) * 255 / 31);
            rgb.push_back(six ? k * 255 / 63 : (k / 2) * 255 / 31);
            rgb.push_back((31 - k % 32) * 255 / 31);
        }
        return rgb;
    };
    std::vector<int> rgb8888, rgb1010;
    for (int k = 0; k < 64; ++k) {
        rgb8888.insert(rgb8888.end(), {k * 3, k * 2, 255 - k});
        rgb1010.insert(rgb1010.end(), {k * 16 * 255 / 1023, (1023 - k) * 255 / 1023, k * 5 * 255 / 1023});
    }
    // The first pixels as Pillow shows them, the table's own check.
    const std::vector<int> first565 = expected565(true);
    EXPECT_EQ(std::vector<int>(first565.begin(), first565.begin() + 18),
              (std::vector<int>{0, 0, 255, 8, 4, 246, 16, 8, 238, 24, 12, 230, 32, 16, 222, 41, 20, 213}));
    const std::vector<uint32_t> m565 = {0xF800, 0x07E0, 0x001F}, m555 = {0x7C00, 0x03E0, 0x001F};
    const std::vector<uint32_t> m8888 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    struct Case { const char* what; std::string bytes; int w, h; std::vector<int> rgb; };
    const Case cases[] = {
        {"565, masks after a 40-byte header", MakeBmp(40, 16, 3, m565, 64, 1, p565), 64, 1, expected565(true)},
        {"555, masks after a 40-byte header", MakeBmp(40, 16, 3, m555, 64, 1, p555), 64, 1, expected565(false)},
        {"16-bit without masks is 555", MakeBmp(40, 16, 0, {}, 64, 1, p555), 64, 1, expected565(false)},
        {"565 in a V4 header", MakeBmp(108, 16, 3, m565, 64, 1, p565), 64, 1, expected565(true)},
        {"565 in a V5 header, rows from the top", MakeBmp(124, 16, 3, m565, 8, 8, p565, true), 8, 8, expected565(true)},
        {"565 in a V5 header, rows from the bottom", MakeBmp(124, 16, 3, m565, 8, 8, p565), 8, 8, expected565(true)},
        {"32-bit masks after a 40-byte header", MakeBmp(40, 32, 3, {m8888.begin(), m8888.begin() + 3}, 64, 1, p8888), 64,
         1, rgb8888},
        {"32-bit with alpha mask, V5", MakeBmp(124, 32, 3, m8888, 64, 1, p8888), 64, 1, rgb8888},
        {"alpha bit fields after a 40-byte header", MakeBmp(40, 32, 6, m8888, 64, 1, p8888), 64, 1, rgb8888},
        {"10-bit fields", MakeBmp(40, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 64, 1, p1010), 64, 1, rgb1010},
        {"odd width pads its rows", MakeBmp(40, 16, 3, m565, 3, 2, p565), 3, 2, expected565(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("b.bmp", c.bytes);
        SPictureSamples s;
        ASSERT_EQ(ReadOwnPicture(path.c_str(), &s, true), EPictureRead::Read);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.channels, 3);
        EXPECT_EQ(Bytes(s), std::vector<int>(c.rgb.begin(), c.rgb.begin() + 3 * c.w * c.h));
        // A window opens it as true colour.
        CFltImg img;
        ASSERT_TRUE(img.Open(path.c_str()));
        EXPECT_TRUE(img.HasTrueColor());
        float value = 0;
        unsigned char r = 0, g = 0, b = 0;
        ASSERT_TRUE(img.GetPixelInfo(1, 0, &value, &r, &g, &b));
        EXPECT_EQ(SColor(r, g, b), SColor((unsigned char)c.rgb[3], (unsigned char)c.rgb[4], (unsigned char)c.rgb[5]));
    }
}

TEST_F(PictureFileTest, OtherBmpIsTheToolkitsAndDamagedBitFieldsAreRefused)
{
    std::vector<uint32_t> pixels(12, 0x1234);
    std::string cut = MakeBmp(40, 16, 3, {0xF800, 0x07E0, 0x001F}, 4, 3, pixels);
    cut.resize(cut.size() - 3);
    struct Case { const char* what; std::string bytes; EPictureRead read; const char* reason; };
    const Case cases[] = {
        {"24-bit", MakeBmp(40, 24, 0, {}, 4, 3, pixels), EPictureRead::NotHandled, ""},
        {"OS/2 header", "BM" + std::string(12, '\0') + std::string("\x0C\0\0\0\x04\0\x03\0\x01\0\x18\0", 12) +
                            std::string(40, '\0'), EPictureRead::NotHandled, ""},
        {"cut short", cut, EPictureRead::Failed, "The BMP file is cut short"},
        {"masks left out, the pixels right after the header",
         MakeBmp(40, 16, 0, {}, 4, 3, pixels).replace(30, 1, 1, '\x03'), EPictureRead::Failed,
         "The BMP file lacks its bit-field masks"},
        {"no masks", MakeBmp(40, 16, 3, {0, 0, 0}, 4, 3, pixels), EPictureRead::Failed,
         "The BMP bit-field masks name no colour of the pixels"},
        {"masks beyond 16 bits", MakeBmp(40, 16, 3, {0xF8000, 0x07E0, 0x001F}, 4, 3, pixels), EPictureRead::Failed,
         "The BMP bit-field masks name no colour"},
        {"no width", MakeBmp(40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, 3, {}), EPictureRead::Failed,
         "The BMP header gives no picture"},
        {"huge in a small file", MakeBmp(40, 32, 3, {0xFF0000, 0xFF00, 0xFF}, 1, 1, {1}).replace(18, 8,
                                 std::string("\xA0\x86\x01\0\xA0\x86\x01\0", 8)), EPictureRead::Failed,
         "The BMP file is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Write("o.bmp", c.bytes);
        SPictureSamples s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadOwnPicture(path.c_str(), &s, false), c.read);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.read == EPictureRead::Failed)
            EXPECT_NE(said.find(std::string("[ReadBitFieldBmp] ") + c.reason), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

TEST_F(PictureFileTest, TiledTiffReadsAsLibtiffGivesItsStrips)
{
    const uint16_t contig = PLANARCONFIG_CONTIG, separate = PLANARCONFIG_SEPARATE;
    const STiffLayout layouts[] = {
        {"8-bit grey, 16 x 16 tiles", 8, 1, PHOTOMETRIC_MINISBLACK, contig, 16, 16},
        {"8-bit grey, 32 x 16 tiles", 8, 1, PHOTOMETRIC_MINISBLACK, contig, 32, 16},
        {"8-bit min-is-white, one tile larger than the picture", 8, 1, PHOTOMETRIC_MINISWHITE, contig, 48, 32},
        {"16-bit grey, 16 x 16 tiles", 16, 1, PHOTOMETRIC_MINISBLACK, contig, 16, 16},
        {"16-bit grey, 32 x 16 tiles", 16, 1, PHOTOMETRIC_MINISBLACK, contig, 32, 16},
        {"8-bit RGB, 16 x 16 tiles", 8, 3, PHOTOMETRIC_RGB, contig, 16, 16},
        {"8-bit RGB, separate planes", 8, 3, PHOTOMETRIC_RGB, separate, 16, 32},
        {"16-bit RGB, 16 x 16 tiles", 16, 3, PHOTOMETRIC_RGB, contig, 16, 16},
        {"16-bit RGB, separate planes, 64 x 16 tiles", 16, 3, PHOTOMETRIC_RGB, separate, 64, 16},
        {"8-bit RGB with alpha", 8, 3, PHOTOMETRIC_RGB, contig, 16, 16, 1},
        {"8-bit grey with alpha, separate planes", 8, 1, PHOTOMETRIC_MINISBLACK, separate, 16, 16, 1},
        {"8-bit palette of 16-bit entries", 8, 1, PHOTOMETRIC_PALETTE, contig, 16, 16},
    };
    for (const STiffLayout& l : layouts) {
        SCOPED_TRACE(l.what);
        const std::string tiles = dir.Path("tiles.tif").string(), strips = dir.Path("strips.tif").string();
        WriteLayoutTiff(tiles, l);
        STiffLayout asStrips = l;
        asStrips.tileWidth = asStrips.tileLength = 0;
        WriteLayoutTiff(strips, asStrips);
        const std::vector<int> reference = LibtiffRgba(strips);
        SPictureSamples s;
        testing::internal::CaptureStderr();
        ASSERT_EQ(ReadOwnPicture(dir.WPath("tiles.tif").c_str(), &s, false), EPictureRead::Read);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(s.width, kTiffW);
        ASSERT_EQ(s.height, kTiffH);
        const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
        ASSERT_EQ(s.channels, grey ? 1 : 3);
        const SDispPicture picture = SamplesToPicture(s);
        EXPECT_EQ(std::vector<int>(picture.rgb.begin(), picture.rgb.end()), reference);
        // 16-bit grey kept wide holds the file's samples, as the float plane takes them.
        if (grey && l.bits == 16) {
            ASSERT_EQ(ReadOwnPicture(dir.WPath("tiles.tif").c_str(), &s, true), EPictureRead::Read);
            ASSERT_EQ(s.words.size(), size_t(kTiffW * kTiffH));
            for (int y = 0; y < kTiffH; ++y)
                for (int x = 0; x < kTiffW; ++x)
                    ASSERT_EQ(int(s.words[size_t(y * kTiffW + x)]), int(TiffSample(x, y, 0, 16))) << x << "," << y;
            CFltImg img;
            ASSERT_TRUE(img.Open(dir.WPath("tiles.tif").c_str()));
            EXPECT_EQ(img.Data()[36], float(TiffSample(36, 0, 0, 16)));   // in the partial tile
            EXPECT_EQ(img.Data()[kTiffW * kTiffH - 1], float(TiffSample(36, 20, 0, 16)));
            EXPECT_FALSE(img.HasTrueColor());
        }
    }
    // Strips stay with the 16-bit reader and the toolkit.
    SPictureSamples s;
    EXPECT_EQ(ReadOwnPicture(dir.WPath("strips.tif").c_str(), &s, false), EPictureRead::NotHandled);
}

TEST_F(PictureFileTest, DamagedTiledTiffIsRefusedWithItsReason)
{
    const STiffLayout grey16 = {"", 16, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16, 16};
    const std::string path = dir.Path("t.tif").string();
    WriteLayoutTiff(path, grey16);
    const std::string bytes = ReadBytes(dir.WPath("t.tif"));
    uint32_t directory = 0;
    std::memcpy(&directory, bytes.data() + 4, 4);
    // Tile 2's offset points beyond the file.
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint64_t* offsets = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_TILEOFFSETS, &offsets), 1);
    const uint32_t second = uint32_t(offsets[1]);
    TIFFClose(tif);
    std::string beyond = bytes;
    const size_t at = beyond.find(std::string(reinterpret_cast<const char*>(&second), 4), directory);
    ASSERT_NE(at, std::string::npos);
    const uint32_t far = 0x7FFFFFF0u;
    beyond.replace(at, 4, reinterpret_cast<const char*>(&far), 4);
    WriteBytes(dir.WPath("beyond.tif"), beyond);
    SPictureSamples s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOwnPicture(dir.WPath("beyond.tif").c_str(), &s, true), EPictureRead::Failed);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[ReadTiledTiff] The TIFF tile at 16, 0 cannot be read"), std::string::npos) << said;
    CFltImg img(1, 1, 2.0f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(img.Open(dir.WPath("beyond.tif").c_str()));
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    EXPECT_EQ(img.Data()[0], 2.0f);
    // A caller's own limit.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOwnPicture(dir.WPath("t.tif").c_str(), &s, true, 100), EPictureRead::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The picture is too large"), std::string::npos);
}

// A window opens the pictures of these readers as it opens the toolkit's: 16-bit grey as
// numbers with the display settings kept, 8-bit grey as levels, colour as true colour; named
// by any extension, as the toolkit finds its formats by their contents.
TEST_F(PictureFileTest, WindowsOpenThemWithoutTheToolkit)
{
    const std::wstring pgm16 = Write("depth.pgm", "P5\n3 1\n65535\n" + Be16({0, 40000, 65535}));
    CFltImg img(2, 2, 1.0f);
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(-5, 70000);
    ASSERT_TRUE(img.Open(pgm16.c_str()));
    ASSERT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Data()[1], 40000.0f);
    EXPECT_EQ(img.GetDisplayMode(), CFltImg::FixedLimits);
    EXPECT_EQ(img.GetColorTable(), 0);
    EXPECT_FALSE(img.HasTrueColor());

    const std::wstring pgm8 = Write("levels.data", "P2\n2 1\n255\n7 200\n");
    ASSERT_TRUE(img.Open(pgm8.c_str()));
    EXPECT_EQ(img.Data()[1], 200.0f);
    EXPECT_FALSE(img.HasTrueColor());

    const std::wstring ppm = Write("colour.png", "P6\n1 1\n255\n\x0A\x14\x1E");
    ASSERT_TRUE(img.Open(ppm.c_str()));
    EXPECT_TRUE(img.HasTrueColor());
    EXPECT_EQ(img.Data()[0], Luminance(10, 20, 30));
    EXPECT_EQ(img.GetColorTable(), CFltImg::kTrueColor);

    const std::wstring pbm = Write("mask.pbm", "P1\n2 1\n01\n");
    ASSERT_TRUE(img.Open(pbm.c_str()));
    EXPECT_EQ(img.Data()[0], 255.0f);
    EXPECT_EQ(img.Data()[1], 0.0f);
    EXPECT_TRUE(toolkit.files.empty());
}

// A window opens a picture beyond the texture limit: a grey PNG of 8193 x 8192 pixels.
TEST_F(PictureFileTest, PicturesBeyondTheTextureLimitOpenInAWindow)
{
    const int w = 8193, h = 8192;
    ASSERT_GT((long long)w * h, kMaxPicturePixels);
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        row[size_t(x)] = (unsigned char)(x % 251);
    const std::wstring path = dir.WPath("large.png");
    ASSERT_TRUE(WritePng(path.c_str(), w, h, 1, [&row](int) { return row.data(); }));
    CFltImg img;
    ASSERT_TRUE(img.Open(path.c_str()));
    ASSERT_EQ(img.Width(), w);
    ASSERT_EQ(img.Height(), h);
    EXPECT_EQ(img.Data()[size_t(h - 1) * w + 8192], float(8192 % 251));
}

TEST(PictureFitsMemory, HoldsWhatTheMemoryAndTheToolkitHold)
{
    EXPECT_TRUE(PictureFitsMemory(16000, 16000));   // beyond the texture limit
    EXPECT_GT(16000LL * 16000, kMaxPicturePixels);
    EXPECT_FALSE(PictureFitsMemory(0, 5));
    EXPECT_FALSE(PictureFitsMemory(5, -1));
    EXPECT_FALSE(PictureFitsMemory(100000, 100000));
    EXPECT_FALSE(PictureFitsMemory(1LL << 40, 1));
    EXPECT_TRUE(PictureFitsMemory(3, 2, 6));
    EXPECT_FALSE(PictureFitsMemory(3, 2, 5));
    const long long pixels = static_cast<long long>(PhysicalMemoryBytes() / uint64_t(kOpenBytesPerPixel)) + 1;
    EXPECT_FALSE(PictureFitsMemory(pixels, 1));
}
